#pragma once
#include "common/hook.h"
#include "output/print_page.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace forms {
class Form;
class FlexGrid;
}
class frmOutput;

// The HTML printouts: a template of the program folder copied into the page tbltmp.htm with the
// replacement tags filled in, then shown in the print window for preview or printed at once.

// The print mode flags. bytPPreview (print without preview) lives with the settings.
struct PrintState {
    bool blnMailRender = false;  // true only while the e-mail send runs a printout: the page alone
    uint8_t bytPrintNow = 0;     // 1: the print window prints at once and closes; 0: preview
    bool blnLastPrinted = false; // whether the print window's last print went to a printer
    // The moment the printouts stamp (current date and time); unset: the clock's.
    std::function<QDateTime()> clock;
};
PrintState& Printing();
void ResetPrintState();  // tests

// What the printouts and the e-mail form read of the contact entry form while it is loaded.
struct ContactFormView {
    QString Text1{};  // name
    QString Text2{};  // title / position
    QString Text3{};  // home telephone
    QString Text4{};  // work number / extension
    QString Text5{};  // cellular
    QString Text6{};  // pager / PIN
    QString Text7{};  // e-mail address
    QString Text8{};  // notes
    QString strContactImagePath{};
    forms::Form* form = nullptr;  // its mouse pointer follows the printing
};
struct OutputNeighbours {
    // The contact form's values; nullopt while it is not loaded (its values then read empty).
    Hook<std::optional<ContactFormView>()> contactForm;
};
OutputNeighbours& OutputHooks();

// How a printout ended.
struct PrintoutResult {
    bool pageWritten = false;  // this run wrote tbltmp.htm afresh
    bool printed = false;      // printing at once: the page went to a printer
};

// One member of the printout family: what differs between the company sheet, the contact card and
// the report printout.
struct PrintoutMember {
    QString templateName;                      // "tblpnt.htm"
    QString failureCode;                       // "PL312"
    std::function<bool()> entryTest;           // false: the printout does nothing at all
    std::optional<QString> reportTitle;        // _F57!; nullopt: the tag stays
    QString recordCount = QStringLiteral("1"); // _F58!
    bool peopleList = true;                    // _F17! from the main window's people list, else empty
    bool honoursMailRender = true;             // in mail mode the page alone is written
    bool letMessagesRunBeforePrintNow = false;
    double printNowTop = -5000;                // print at once: the window's place off the screen
    std::optional<double> printNowHeight = 200;
    std::function<void(TagTable&)> moreTags;   // tags of the member's own (the report's record table)
    // The member's wait notice: shown (true) before the pointer turns to the hourglass, hidden (false)
    // once the page is written and laid out in the print window, or the printout failed. Messages run once after each change but the
    // last (a failure goes straight on to its box).
    std::function<void(bool shown)> waitNotice;
};
PrintoutResult RunPrintout(const PrintoutMember& member);

// The tags every printout fills, with the values of this moment (the shown company, the contact
// form, the user, the host library's site details, the header choice).
TagTable PrintoutTags(const PrintoutMember& member);

// The company sheet of the shown company: frmMain.Command10_Click. Nothing when no company is shown.
PrintoutResult PrintCompanySheet();
// The contact card of the person in the contact form: frmAddContact.Command10_Click. Nothing when
// the form's name box is blank.
PrintoutResult PrintContactCard();

// The report printout of the output window's grid: frmOutput.Command10_Click. The report's title is
// the selected entry of the window that ran it (the catalogue, else the editor, whichever is shown).
PrintoutResult PrintReport(frmOutput& output);
PrintoutMember ReportPrintout(frmOutput& output);

// The record table of a report grid, the value of "_!_": for every record, one row per grid column
// (column 0 included, so that a record opens with an empty row) holding the heading and the record's
// value, then a rule row. Headings and values are escaped. `progress` hears after each record the
// records done so far out of every grid row, headings included (the percentage the window shows).
void WriteRecordTable(const forms::FlexGrid& grid, const QString& evenColour, const PageSink& sink,
                      const std::function<void(qsizetype done, qsizetype rows)>& progress = {});

// The page every printout writes: the program folder's tbltmp.htm.
QString PrintPagePath();
