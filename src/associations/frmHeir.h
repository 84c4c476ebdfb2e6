#pragma once
#include "platform/forms/forms.h"
#include "platform/forms/tree.h"

// "Association Listing": every company with the companies associated with it, as a tree that can
// be expanded, collapsed, jumped from and copied to the clipboard as text.
class frmHeir : public forms::Form {
public:
    frmHeir();
    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};   // header picture, the associations window's
    forms::PictureBox Picture1{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::Label Label3{this};          // how many entries the tree could not place
    forms::ImageList ImageList1{this};
    forms::TreeView tv1{this};
    forms::CommandButton Command1{this};   // expand all
    forms::CommandButton Command2{this};   // collapse all
    forms::CommandButton Command3{this};   // jump
    forms::CommandButton Command4{this};   // copy
    forms::CommandButton Command15{this};  // close
    forms::PictureBox Picture2{this};   // wait notice
    forms::Label Label2{this};

    // Says how many companies or association rows the tree left out; nothing when none.
    void ShowSkipped(int skipped);
    // The wait notice of the copy, hidden again by CopyHierarchyToClipboard.
    void HideWaitNotice();

private:
    void Form_Load();
    void Form_Resize();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command15_Click();
    void SetEveryNodeExpanded(bool expanded);
};
