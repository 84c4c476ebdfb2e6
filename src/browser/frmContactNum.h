#pragma once
#include "platform/forms/forms.h"

#include <cstdint>

// "Company Codes": every company code; going to one shows that company in the main window.
class frmContactNum : public forms::Form {
public:
    frmContactNum();
    forms::PictureBox Picture3{this};
    forms::PictureBox Picture1{this};
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::ListBox List1{this};
    forms::Label Label2{this};
    forms::TextBox Text1{this};
    forms::PictureBox Picture2{this};
    forms::Label Label3{this};
    forms::Label Label4{this};
    forms::Label Label7{this};
    forms::Label Label8{this};
    forms::Label Label5{this};
    forms::Label Label6{this};
    forms::Label Label9{this};
    forms::Label Label11{this};
    forms::Label Label10{this};
    forms::Label Label12{this};
    forms::CommandButton Command2{this};
    forms::CommandButton Command5{this};

private:
    void Form_Load();
    void Form_Activate();
    void List1_Click();
    void Command2_Click();
    void Command5_Click();
    void Zoom(const forms::Label& value);

    uint8_t bytShowing = 0;  // set by the first activation of a showing
    // The entry after a code whose company another user deleted is being selected: the click that
    // took the gone code out reads it.
    bool takingOutGone_ = false;
};
