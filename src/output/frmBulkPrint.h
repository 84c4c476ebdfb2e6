#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// Bulk printing: the companies listed with check boxes; the ticked ones are printed one after the
// other, each selected in the main window and its company sheet printed at once.
class frmBulkPrint : public forms::Form {
public:
    frmBulkPrint();

    forms::PictureBox Picture2{this};      // header picture, set by the opener
    forms::PictureBox Picture4{this};      // title picture
    forms::PictureBox picFade{this};       // fade strip
    forms::Label Label12{this};            // "Select Companies to Print:"
    forms::ListBox List1{this};            // the companies, with check boxes
    forms::Label Label2{this};             // the number of entries in the list
    forms::CheckBox Check1{this};          // include inactive companies
    // In the order they stand on the screen, which Tab follows.
    forms::CommandButton Command4{this};   // tick all
    forms::CommandButton Command3{this};   // clear all
    forms::CommandButton Command10{this};  // start
    forms::CommandButton Command5{this};   // close
    forms::PictureBox Picture3{this};      // wait indicator
    forms::Label Label4{this};             // "Retrieving entries... please wait."
    forms::PictureBox Picture1{this};      // progress panel
    forms::PictureBox Picture5{this};      // its logo
    forms::Label Label3{this};             // "Now Printing..."
    forms::Label Label1{this};             // progress: "1 of 3  (33%)"
    forms::Shape Shape1{this};             // its frame

private:
    void Form_Load();
    void Check1_Click();
    void Command4_Click();
    void Command3_Click();
    void Command5_Click();
    void Command10_Click();
    void tickAll(bool ticked);

    QStringList notPrinted_;  // the companies that the last run could not print, in the order tried
};

// Fills the bulk print list with the companies, inactive ones only when asked, and its count.
// Reports its own failure (PL370).
void LoadBulkPrintCompanies(bool includeInactive);

// The main window's bulk print button: the active companies listed, the header picture taken over,
// the window shown modally.
void OpenBulkPrint();
