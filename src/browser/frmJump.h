/*
 * Declares a dialog whose controls are members built with the form itself as argument, so they
 * exist before the constructor body runs; the key handler takes its code by reference and can
 * change it.
 */
#pragma once
#include "platform/forms/forms.h"

// Jump to a record number of the main window's company selector.
class frmJump : public forms::Form {
public:
    frmJump();
    forms::Label Label1{this};
    forms::PictureBox picFade{this};
    forms::TextBox Text1{this};
    forms::HScrollBar HScroll1{this};
    forms::Shape Shape1{this};
    forms::Label Label2{this};
    forms::CommandButton Command1{this};
    forms::CommandButton Command5{this};

private:
    void Form_Load();
    void HScroll1_Change();
    void Text1_GotFocus();
    void Text1_KeyPress(int& KeyAscii);
    void Label2_DblClick();
    void Command1_Click();
    void Command5_Click();
};
