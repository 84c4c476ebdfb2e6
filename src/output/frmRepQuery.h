#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

namespace forms {
class FlexGrid;
}

// The report catalogue: the titles the signed-in user may run.
class frmRepQuery : public forms::Form {
public:
    frmRepQuery();

    forms::PictureBox Picture3{this};  // header, set by the opener
    forms::PictureBox Picture4{this};  // title picture
    forms::PictureBox picFade{this};
    forms::Shape Shape1{this};
    forms::Label Label7{this};
    forms::Label Label2{this};         // the number of listed reports
    forms::ListBox List1{this};
    forms::CheckBox Check1{this};      // maximise the output window
    forms::CommandButton Command4{this};  // run
    forms::CommandButton Command5{this};  // close

private:
    void Form_Load();
    void Check1_Click();
    void Command4_Click();
    void Command5_Click();
};

// Fills frmRepQuery.List1 with the titles the access level may run.
void LoadReportTitles();
// Runs the report named by frmRepQuery.List1 into frmOutput without showing it.
void RunReport();
// Runs report SQL as stored (apostrophes as "~") into frmOutput's grid on a read-only connection, and
// sets the widths of its columns. Reports its own failure; true when the rows are shown.
bool RunReportSqlIntoOutput(const QString& storedSql, const QString& failureCode = QStringLiteral("PL372"));
// Widens each result column of the report grid to its heading and values, within a maximum.
void FitReportColumns(forms::FlexGrid& grid);
// Styles frmOutput's grid from the report settings, each step on its own.
void StyleReportGrid();
// The main window's report button: the catalogue with its titles, shown modally.
void ShowReports(bool maximise);
