#pragma once
#include "data/company_rows.h"
#include "platform/forms/forms.h"

#include <vector>

// "Associated Companies": the companies associated with the shown company; the jump to one of them,
// the picker that edits them and the tree of every association.
class frmRelative : public forms::Form {
public:
    frmRelative();
    forms::Shape Shape1{this};
    forms::PictureBox Picture1{this};   // header picture, the main window's
    forms::PictureBox Picture2{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::ListBox List1{this};
    forms::CommandButton Command12{this};  // edit
    forms::CommandButton Command2{this};   // the tree
    forms::CommandButton Command5{this};   // close
    forms::PictureBox Picture3{this};   // wait notice
    forms::Label Label2{this};

    // What the list was read from, for the picker: the shown company and its associated companies.
    SeenCompany company;
    std::vector<SeenCompany> associated;

private:
    void Form_Load();
    void Form_Resize();
    void List1_DblClick();
    void Command12_Click();
    void Command2_Click();
    void Command5_Click();
    void ShowWaitNotice(const QString& text);
    void HideWaitNotice();
};
