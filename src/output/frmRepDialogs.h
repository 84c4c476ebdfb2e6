#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The report editor's new-report dialog.
class frmInputBox : public forms::Form {
public:
    frmInputBox();
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::TextBox Text2{this};
    forms::CommandButton Command2{this};  // create
    forms::CommandButton Command1{this};  // cancel

private:
    void Form_Load();
    void Text2_KeyPress(int& keyAscii);
    void Command2_Click();
    void Command1_Click();
};

// The list of report variables.
class frmRepVar : public forms::Form {
public:
    frmRepVar();
    forms::PictureBox Picture1{this};  // the editor's header
    forms::PictureBox picFade{this};
    forms::PictureBox Picture4{this};
    forms::Label Label7{this};
    forms::TextBox Text1{this};
    forms::Label Label20{this};        // the number of variables
    forms::CommandButton Command5{this};

private:
    void Form_Load();
};

// The field list: every table and column report SQL may name, with its type and legend.
class frmFieldMap : public forms::Form {
public:
    frmFieldMap();
    forms::PictureBox Picture3{this};  // the editor's header
    forms::PictureBox picFade{this};
    forms::PictureBox Picture4{this};
    forms::Label Label2{this};
    forms::PictureBox Picture1{this};  // frame of the list
    forms::ListBox List1{this};
    forms::CommandButton Command15{this};

private:
    void Form_Load();
};
void ShowReportFields(const forms::Picture& header);

// The editor's dialogs: the new-report dialog (the name box limited to 60 characters) and the
// variables list with `header`.
void ShowNewReportDialog();
void ShowReportVariables(const forms::Picture& header);
