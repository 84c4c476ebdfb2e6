#pragma once
#include "data/record_rows.h"
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

#include <functional>

// The administrator's editor of the stored reports. It is either saved (Save off, Run on: the box and
// the options show what is stored) or changed (Save on, Run off).
class frmRepEdit : public forms::Form {
public:
    frmRepEdit();

    forms::PictureBox Picture1{this};  // header, given by the opener
    forms::PictureBox picFade{this};
    forms::PictureBox Picture4{this};  // title picture
    forms::Label Label1{this};
    forms::ListBox List1{this};
    forms::Label Label4{this};         // the number of reports
    forms::Label Label2{this};         // "SQL Command:", zooms the SQL
    forms::TextBox Text1{this};
    forms::Label Label3{this};
    forms::OptionButton Option1{this};  // '0'
    forms::OptionButton Option2{this};  // '1'
    forms::OptionButton Option3{this};  // '2'
    forms::CommandButton Command14{this};  // new report
    forms::CommandButton Command13{this};  // delete
    forms::CommandButton Command17{this};  // save
    forms::CommandButton Command1{this};   // field list
    forms::CommandButton Command2{this};   // variables list
    forms::CommandButton Command4{this};   // test run
    forms::CommandButton Command5{this};   // close

    // Loads the selected report into the box and the options; true when it was read.
    bool loadSelectedReport();

private:
    void Form_Load();
    void List1_Click();
    void List1_KeyDown(int& keyCode, int shift);
    void markChanged();
    void setSaved();
    SeenRecord seen_;        // the report the box shows, as loaded
    QString loadedSql_;      // what a save of the box as loaded would store, and the level it showed
    QString loadedLevel_;
    QString levelShown() const;
    bool loaded_ = false;  // the SQL box holds a report's stored SQL: only then may Save write it
    void Label2_Click();
    void Command13_Click();
    void Command17_Click();
    void Command4_Click();
    void Command5_Click();
    void Command14_Click();
    void Command1_Click();
    void Command2_Click();
    bool mayEdit();
    int loading_ = 0;
};

// Refills the editor's list from the Reports table and selects (and so loads) the first report.
void LoadReportEditorTitles();
// The administration screen's report editor button: the list loaded, `header` shown, modal.
void ShowReportEditor(const forms::Picture& header);
