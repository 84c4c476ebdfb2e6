#pragma once
#include "platform/forms/forms.h"

// "Bar-Code Input Scan": a scanned company code shows that company under all categories.
class frmBarCode : public forms::Form {
public:
    frmBarCode();
    forms::PictureBox Picture1{this};
    forms::Label Label4{this};
    forms::TextBox Text1{this};
    forms::CommandButton Command1{this};
    forms::CommandButton Command5{this};

private:
    void Text1_KeyPress(int& KeyAscii);
    void Command1_Click();
    void Command5_Click();
};
