#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "common/hook.h"
#include "platform/forms/forms.h"
#include "platform/forms/grid.h"

#include <QByteArray>

// The report output window: the result grid of a report, the copy of its current cell, the
// spreadsheet and CSV exports and the print button.
class frmOutput : public forms::Form {
public:
    frmOutput();

    forms::PictureBox Picture1{this};   // header, set by the run
    forms::PictureBox Picture2{this};   // title picture
    forms::Shape Shape1{this};
    forms::FlexGrid MFG1{this};
    forms::Label Label1{this};          // spreadsheet export's progress
    forms::Label Label2{this};
    forms::Label Label3{this};          // the print button's notice
    forms::PictureBox Picture4{this};
    // In the order they stand on the screen, which Tab follows.
    forms::CommandButton Command1{this};   // spreadsheet export
    forms::CommandButton Command3{this};   // CSV export
    forms::CommandButton Command2{this};   // copy the current cell
    forms::CommandButton Command10{this};  // print
    forms::CommandButton Command5{this};   // close
    forms::CommonDialog CD1{this};

private:
    void Form_Load();
    void Form_Resize();
    void MFG1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command5_Click();
    void Command10_Click();
};

// The grid as CSV lines: every row from the headings, columns from 1, CR LF inside a cell as one
// blank, a cell holding a comma, an apostrophe, a double quote, CR or LF between double quotes with
// inner double quotes doubled, each field followed by a comma, each line by CR LF; Windows-1252.
QByteArray ReportCsv(const forms::FlexGrid& grid);

// The report printout behind the print button; the printing module sets it.
struct OutputWindowNeighbours {
    Hook<void(frmOutput& output)> printReport;
};
OutputWindowNeighbours& OutputWindowHooks();
