#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The data export: all companies, one category's companies or all contacts, in one of the four
// formats, to a file the user names.
class frmExport : public forms::Form {
public:
    frmExport();

    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};   // header picture, set by the opener
    forms::PictureBox Picture1{this};   // the screen's title picture
    forms::PictureBox picFade{this};
    forms::Frame Frame1{this};
    forms::OptionButton Option1{this};  // companies
    forms::OptionButton Option2{this};  // contacts
    forms::Label Label2{this};
    forms::ComboBox Combo1{this};       // category of the company export
    forms::Frame Frame2{this};
    forms::Label Label3{this};
    forms::TextBox Text1{this};         // the file to write, as typed
    forms::CommandButton Command1{this};  // browse
    forms::Frame Frame3{this};
    forms::Label Label4{this};
    forms::ComboBox Combo2{this};       // export type
    forms::CommandButton Command3{this};  // run
    forms::CommandButton Command15{this}; // close
    forms::CommonDialog cd1{this};

private:
    void Form_Load();
    void Form_Activate();
    void Option1_Click();
    void Option2_Click();
    void Command1_Click();
    void Text1_KeyDown(int& KeyCode, int Shift);
    void Command3_Click();
    void Command15_Click();

    bool activated_ = false;
};
