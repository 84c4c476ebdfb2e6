#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The links into the sibling add-ins: the shown company's equipment, inventory, work orders and
// purchase orders, each opened in its sibling's own view.
class frmLinks : public forms::Form {
public:
    frmLinks();

    forms::PictureBox Picture3{this};  // header, set by the opener
    forms::PictureBox Picture1{this};  // small header picture, top right
    forms::PictureBox picFade{this};
    forms::CommandButton Command1{this};  // equipment
    forms::CommandButton Command2{this};  // inventory
    forms::CommandButton Command3{this};  // work orders
    forms::CommandButton Command4{this};  // purchase orders
    forms::CommandButton Command5{this};  // close

    // The links, also run by the main window's right-click menu while this window is not shown. They
    // read the shown company from the main window; the callers have checked that one is shown and
    // that the user may use links. Each reports its own failure.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

private:
    void Form_Load();
    void Command5_Click();
};

// The main window's links button: the window shown modally under the main window's header picture.
void ShowLinks();
// A link of the right-click menu (1 equipment .. 4 purchase orders), run without showing the window.
void ViewInSiblingAddIn(int addIn);
