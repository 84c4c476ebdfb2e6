#pragma once
#include "platform/forms/forms.h"

// The shared viewer of one text value with its length and a copy to the clipboard.
class frmDataZoom : public forms::Form {
public:
    frmDataZoom();
    forms::PictureBox picFade{this};
    forms::TextBox Text1{this};
    forms::Label Label1{this};
    forms::Label Label2{this};
    forms::CommandButton Command17{this};
    forms::CommandButton Command1{this};
    forms::CommandButton cmdCancel{this};

private:
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Command1_Click();
    void Command17_Click();
    void cmdCancel_Click();
};
