#pragma once
#include "platform/forms/forms.h"

// "Category Transfer": every company of one category moved into another.
class frmXFer : public forms::Form {
public:
    frmXFer();
    forms::Shape Shape1{this};
    forms::PictureBox Picture1{this};   // header picture, the chart's
    forms::PictureBox Picture2{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label2{this};
    forms::ComboBox Combo1{this};       // FROM
    forms::Label Label1{this};
    forms::ComboBox Combo2{this};       // TO
    forms::CommandButton Command2{this};   // transfer
    forms::CommandButton Command5{this};   // close

    // Moves the companies of the FROM category into the TO category, then shows the chart anew.
    void TransferCategory();

private:
    void Form_Load();
    void Combo1_KeyPress(int& KeyAscii);
    void Combo2_KeyPress(int& KeyAscii);
    void Command2_Click();
    void Command5_Click();
};
