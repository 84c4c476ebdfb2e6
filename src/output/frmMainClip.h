#pragma once
#include "output/clipboard_copy.h"
#include "platform/forms/forms.h"

#include <vector>

// Copies fields of the company shown in the main window to the clipboard, one a line.
class frmMainClip : public forms::Form {
public:
    frmMainClip();
    forms::PictureBox Picture1{this};   // header, set by the opener
    forms::PictureBox Picture2{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label2{this};
    forms::CheckBox Check1{this};
    forms::CheckBox Check17{this};
    forms::CheckBox Check2{this};
    forms::CheckBox Check3{this};
    forms::CheckBox Check4{this};
    forms::CheckBox Check5{this};
    forms::CheckBox Check6{this};
    forms::CheckBox Check7{this};
    forms::CheckBox Check8{this};
    forms::CheckBox Check9{this};
    forms::CheckBox Check10{this};
    forms::CheckBox Check11{this};
    forms::CheckBox Check12{this};
    forms::CheckBox Check13{this};
    forms::CheckBox Check14{this};
    forms::CheckBox Check15{this};
    forms::CheckBox Check16{this};
    forms::CheckBox Check18{this};      // the attributes
    forms::CommandButton Command4{this};   // tick all
    forms::CommandButton Command3{this};   // clear all
    forms::CommandButton Command20{this};  // copy
    forms::CommandButton Command5{this};   // close

private:
    void Form_Load();
    void Command4_Click();
    void Command3_Click();
    void Command20_Click();
    void Command5_Click();
    QString attributeLines(bool titled);

    std::vector<ClipField> fields_;
};

// The main window's clipboard button: the dialog with the main window's header picture, modal.
void ShowCompanyClipboard();
