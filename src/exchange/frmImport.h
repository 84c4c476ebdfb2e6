#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The data import: companies or contacts from a middle-dot export file, line by line, each line
// reported in the status list.
class frmImport : public forms::Form {
public:
    frmImport();

    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};   // header picture, set by the opener
    forms::PictureBox Picture1{this};   // the screen's title picture
    forms::PictureBox picFade{this};
    forms::Frame Frame1{this};
    forms::OptionButton Option1{this};  // companies
    forms::OptionButton Option2{this};  // contacts
    forms::Label Label2{this};
    forms::ComboBox Combo1{this};       // the format: "Morv export file"
    forms::Label Label3{this};
    forms::TextBox Text1{this};         // the file to read
    forms::CommandButton Command1{this};  // browse
    forms::ListBox List1{this};         // status lines, in the order added
    forms::CommandButton Command3{this};  // run
    forms::CommandButton Command15{this}; // close
    forms::CommonDialog cd1{this};

private:
    void Form_Load();
    void Command1_Click();
    void Text1_KeyDown(int& KeyCode, int Shift);
    void Command3_Click();
    void Command15_Click();
    void List1_DblClick();
};
