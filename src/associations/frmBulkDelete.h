#pragma once
#include "platform/forms/forms.h"

// "Bulk Delete": every company of one category, with its people and its associations, deleted in one
// step by a system administrator.
class frmBulkDelete : public forms::Form {
public:
    frmBulkDelete();
    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};   // header picture, the administration screen's
    forms::PictureBox Picture2{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::ComboBox Combo1{this};       // every category, sorted, no " ALL CATEGORIES"
    forms::PictureBox Picture1{this};   // the red warning panel
    forms::Label Label2{this};
    forms::Label Label3{this};
    forms::CommandButton Command1{this};   // delete
    forms::CommandButton Command5{this};   // close

private:
    void Form_Load();
    void Command1_Click();
    void Command5_Click();
};
