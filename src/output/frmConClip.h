#pragma once
#include "output/clipboard_copy.h"
#include "platform/forms/forms.h"

#include <array>
#include <vector>

// Copies fields of the person in the contact form, with the shown company's name and code, to the
// clipboard, one a line.
class frmConClip : public forms::Form {
public:
    frmConClip();
    forms::PictureBox Picture1{this};   // header, set by the opener
    forms::PictureBox Picture2{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label2{this};
    forms::CheckBox Check1{this};
    forms::CheckBox Check2{this};
    forms::CheckBox Check3{this};
    forms::CheckBox Check4{this};
    forms::CheckBox Check5{this};
    forms::CheckBox Check6{this};
    forms::CheckBox Check7{this};
    forms::CheckBox Check8{this};
    forms::CheckBox Check9{this};
    forms::CheckBox Check10{this};
    forms::CommandButton Command4{this};   // tick all
    forms::CommandButton Command3{this};   // clear all
    forms::CommandButton Command20{this};  // copy
    forms::CommandButton Command5{this};   // close

    // The contact form's boxes, name to notes, set by the opener and read at every copy.
    std::array<const forms::TextBox*, 8> contactBoxes{};

private:
    void Form_Load();
    void Command4_Click();
    void Command3_Click();
    void Command20_Click();
    void Command5_Click();

    std::vector<ClipField> fields_;
};
