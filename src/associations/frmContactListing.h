#pragma once
#include "platform/forms/forms.h"

// "Company Listing": every other company with a tick for each one associated with the shown
// company; saving rewrites the shown company's associations.
class frmContactListing : public forms::Form {
public:
    frmContactListing();
    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};   // header picture, the associations window's
    forms::PictureBox Picture1{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::ListBox List1{this};         // with check boxes, in the order filled
    forms::CommandButton Command17{this};  // save
    forms::CommandButton Command5{this};   // close

private:
    void Form_Load();
    void Form_Resize();
    void Command17_Click();
    void Command5_Click();
};
