#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The search over the companies' and their people's fields; choosing a result shows that company in
// the main window. It can be detached into a top-most window of its own.
class frmSearch : public forms::Form {
public:
    frmSearch();

    forms::Shape Shape1{this};
    forms::PictureBox Picture2{this};   // header picture (the main window's)
    forms::PictureBox Picture1{this};   // banner
    forms::PictureBox picFade{this};
    forms::Label Label2{this};
    forms::TextBox Text1{this};         // the search text
    forms::CommandButton Command1{this};  // search
    forms::CheckBox Check1{this};       // include inactive companies
    forms::CheckBox Check2{this};       // skip the country
    forms::Label Label1{this};
    forms::ListBox List1{this};         // the names of the companies found
    forms::Label Label4{this};          // the count of results
    forms::Label Label3{this};          // wait display
    forms::PictureBox Picture4{this};   // wait display
    forms::CommandButton Command2{this};  // detach
    forms::CommandButton Command15{this}; // close

private:
    void Form_Load();
    void Command1_Click();
    void Text1_KeyDown(int& KeyCode, int Shift);
    void List1_Click();
    void Command2_Click();
    void Command15_Click();
    void hideWaitDisplay();
};
