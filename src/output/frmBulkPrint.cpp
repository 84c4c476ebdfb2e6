/*
 * Fills a check box list with company names from the database and prints a sheet for each ticked
 * one by driving the main window's selection. OpenBulkPrint loads the list before the modal window
 * appears, and the check box for inactive records loads it again. The print run first copies the
 * ticked names, then selects, verifies and prints them one by one, collecting failures for a
 * single closing message. It borrows state shared with the rest of the program, the preview
 * setting and the selected company, and puts both back after the loop.
 */
#include "output/frmBulkPrint.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "data/frame.h"
#include "output/printouts.h"
#include "platform/forms/web_browser.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

namespace {
// The leading space is part of the value, which is compared with FilterCategory() and passed to
// SetFilterCategory() exactly as it stands.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

frmBulkPrint::frmBulkPrint()
{
    FORMS_NAME_CONTROLS(Picture2, Picture4, picFade, Label12, List1, Label2, Check1, Command10, Command4, Command3,
                        Command5, Picture3, Label4, Picture1, Picture5, Label3, Label1, Shape1);
    setCaption(QStringLiteral("Bulk Print"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::vbWhite);
    move(0, 0, 6165, 7200);

    band::BlackHeader(Picture2, Picture4, picFade, 6165, QStringLiteral("BULK PRINT"), 144, 3735, 2160);

    Label12.setCaption(QStringLiteral("Select Companies to Print:"));
    Label12.setBackStyle(forms::vbTransparent);
    Label12.setFontBold(true);
    Label12.move(120, 1080, 3600, 255);
    List1.setStyle(forms::vbListBoxCheckbox);
    // Sorting also sets the print order, since the run walks the list from top to bottom.
    List1.setSorted(true);
    List1.setToolTipText(QStringLiteral("Company listing."));
    List1.move(120, 1380, 5835, 4155);
    Label2.setCaption(QStringLiteral("0"));
    Label2.setAlignment(forms::vbRightJustify);
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setToolTipText(QStringLiteral("Displays number of available items to print."));
    Label2.move(4755, 1080, 1200, 255);
    Check1.setCaption(QStringLiteral("&Include inactive records."));
    Check1.setToolTipText(QStringLiteral("Select to include inactive records."));
    Check1.setBackColor(forms::vbWhite);
    Check1.move(120, 5640, 3600, 255);

    const std::initializer_list<std::tuple<forms::CommandButton*, double, const char*, const char*>> buttons{
        {&Command4, 2715, "ALL", "Click to select all companies."},
        {&Command3, 3375, "NONE", "Click to deselect all companies."},
        {&Command10, 4035, "PRINT", "Start bulk printing."},
        {&Command5, 5375, "X", "Click here to close the bulk printing screen."},
    };
    for (const auto& [button, left, glyph, tip] : buttons) {
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 39, 32);
        button->setToolTipText(QString::fromLatin1(tip));
        button->move(left, 6120, 580, 480);
    }
    // Lets Esc close the window as a click on this button does.
    Command5.setCancel(true);

    Picture3.setBorderStyle(forms::vbBSNoBorder);
    Picture3.setPicture(artwork::ButtonFace(QStringLiteral("..."), 16, 16));
    Picture3.move(120, 6240, 240, 240);
    // Hidden together with Label4 until Check1_Click reloads the list.
    Picture3.setVisible(false);
    Label4.setCaption(QStringLiteral("Retrieving entries... please wait."));
    Label4.setBackStyle(forms::vbTransparent);
    Label4.move(420, 6240, 2235, 255);
    Label4.setVisible(false);

    Picture1.setBorderStyle(forms::vbBSNoBorder);
    Picture1.setBackColor(forms::vbWhite);
    Picture1.move(1080, 2520, 4005, 1335);
    Picture1.setVisible(false);
    // Controls contained in Picture1 are placed relative to it and appear and vanish with it, so
    // the run only has to switch the panel itself.
    Shape1.setContainer(Picture1);
    Shape1.move(0, 0, 4005, 1335);
    Picture5.setContainer(Picture1);
    Picture5.setBorderStyle(forms::vbBSNoBorder);
    Picture5.setPicture(artwork::ProductLogo());
    Picture5.move(120, 120, 1275, 930);
    Label3.setContainer(Picture1);
    Label3.setCaption(QStringLiteral("Now Printing..."));
    Label3.setFontBold(true);
    Label3.setBackStyle(forms::vbTransparent);
    Label3.move(1515, 240, 2370, 255);
    Label1.setContainer(Picture1);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.move(1515, 600, 2370, 255);

    Load.connect(this, &frmBulkPrint::Form_Load);
    Check1.Click.connect(this, &frmBulkPrint::Check1_Click);
    Command4.Click.connect(this, &frmBulkPrint::Command4_Click);
    Command3.Click.connect(this, &frmBulkPrint::Command3_Click);
    Command5.Click.connect(this, &frmBulkPrint::Command5_Click);
    Command10.Click.connect(this, &frmBulkPrint::Command10_Click);
}

void frmBulkPrint::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture4, *this, width() - Picture4.width() - 190, 360);
}

void LoadBulkPrintCompanies(bool includeInactive)
{
    // Fills the same form instance that OpenBulkPrint shows, which is why the list can be loaded
    // before the window is visible.
    frmBulkPrint& form = forms::get<frmBulkPrint>();
    const bool loaded = RunDatabaseOperation(
        QStringLiteral("PL370"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            dao::Recordset rs = db.openRecordset(
                includeInactive ? QStringLiteral("Select Company_Name from Listing;")
                                : QStringLiteral("Select Company_Name from Listing where CATEGORY <> 'INACTIVE';"));
            // Hidden to avoid a repaint for each added row. Clearing comes after the query has
            // opened, so a database that cannot be opened leaves the earlier entries standing, and
            // a reload does not append to them.
            form.List1.setVisible(false);
            form.List1.clear();
            for (; !rs.eof(); rs.moveNext())
                form.List1.addItem(vb::Trim(rs[QStringLiteral("Company_Name")].textOrEmpty()));
            form.List1.setVisible(true);
            rs.close();
            db.close();
        });
    // A failure after the list was hidden skips the line that shows it again, so it is made
    // visible here whatever the outcome.
    resume([&] { form.List1.setVisible(true); });
    // The count changes only after a complete load; after a failed one the label keeps its former
    // number.
    if (loaded)
        form.Label2.setCaption(QString::number(form.List1.listCount()));
}

void OpenBulkPrint()
{
    // Each step stands in its own resume, so a failed load or header picture does not keep the
    // window from opening. The modal show must come last because it returns only when the window
    // is closed.
    resume([] { LoadBulkPrintCompanies(false); });
    resume([] { band::CopyLogo<frmMain>(forms::get<frmBulkPrint>().Picture2); });
    resume([] { forms::get<frmBulkPrint>().show(forms::vbModal); });
}

void frmBulkPrint::Check1_Click()
{
    resume([&] { Picture3.setVisible(true); });
    resume([&] { Label4.setVisible(true); });
    // Lets the wait indicator paint before the load keeps the thread busy.
    forms::DoEvents();
    resume([&] { LoadBulkPrintCompanies(Check1.value() == forms::vbChecked); });
    resume([&] { Picture3.setVisible(false); });
    resume([&] { Label4.setVisible(false); });
    forms::DoEvents();
}

void frmBulkPrint::tickAll(bool ticked)
{
    // Remembered so that the highlighted row is the same after all the ticks have been changed.
    const int current = List1.listIndex();
    resume([&] { List1.setVisible(false); });
    for (int i = 0; i < List1.listCount(); ++i)
        resume([&] { List1.setSelected(i, ticked); });
    resume([&] { List1.setVisible(true); });
    resume([&] { List1.setListIndex(current); });
}

void frmBulkPrint::Command4_Click() { tickAll(true); }

void frmBulkPrint::Command3_Click() { tickAll(false); }

void frmBulkPrint::Command5_Click() { unload(); }

// Each ticked company is tried once: one that cannot be selected or printed is passed over and named
// at the end, so the others are printed once each and the user learns which were not.
void frmBulkPrint::Command10_Click()
{
    // Emptied before the check for ticked rows, so a click with nothing ticked also forgets the
    // failures of the run before.
    notPrinted_.clear();
    forms::DoEvents();
    // The ticked companies can belong to different categories, so a main window filtered to one of
    // them is widened first; otherwise SelectCompany could miss some.
    if (FilterCategory() != kAllCategories)
        resume([&] { SetFilterCategory(kAllCategories); });

    // Collected before the first sheet is printed, so the total n stays fixed and the loop no
    // longer depends on the list. At most 76 characters of a name are taken.
    QStringList names;
    for (int i = 0; i < List1.listCount(); ++i)
        if (List1.selected(i))
            names << vb::Left(List1.list(i), 76);
    if (names.isEmpty())
        return;

    resume([&] { Picture1.setVisible(true); });
    Settings& settings = AppSettings();
    // The setting and the selection are shared with the main window, so both are kept here.
    // Standard exceptions thrown for one company are caught inside the loop, which lets the run
    // reach the lines that restore them.
    const uint8_t keptPreview = settings.bytPPreview;
    const QString keptCompany = SelectedCompany();
    settings.bytPPreview = 1;
    const qsizetype n = names.size();
    QStringList reasons;  // why the printer took no page, once each
    for (qsizetype k = 1; k <= n; ++k) {
        const QString name = vb::Trim(names[k - 1]);
        resume([&] {
            // Set before the company is tried, so it counts the current one: the second of three
            // shows "2 of 3  (67%)". The refresh paints it at once, as the loop does not process
            // events.
            Label1.setCaption(QStringLiteral("%1 of %2  (").arg(k).arg(n) +
                              vb::Format(double(k) / double(n), QStringLiteral("0%")) + QStringLiteral(")"));
            Label1.refresh();
        });
        // Starts as false, so an exception or a selection that did not take counts as not printed
        // without further handling.
        bool done = false;
        QString reason;
        try {
            SelectCompany(name);
            // a company another user deleted leaves the main window's list, which then shows another
            if (SelectedCompany() == name) {
                const PrintoutResult result = PrintCompanySheet();
                done = result.pageWritten && result.printed;
                // The printer service is asked for a reason only when the page was written but not
                // printed; in the other failures reason stays empty and just the name is reported.
                if (result.pageWritten && !result.printed)
                    reason = forms::printerService().lastFailure();
            }
        } catch (const vb::RuntimeError& e) {
            Retry().strLastError = e.joined();
        } catch (const std::exception& e) {
            Retry().strLastError = QString::fromLocal8Bit(e.what());
        }
        if (!done) {
            notPrinted_ << name;
            // Ten companies stopped by the same printer fault give ten names but one reason.
            if (!reason.isEmpty() && !reasons.contains(reason))
                reasons << reason;
        }
    }
    settings.bytPPreview = keptPreview;
    resume([&] { SelectCompany(keptCompany); });
    resume([&] { Picture1.setVisible(false); });

    // With 5 ticked and 2 failed, the message says "(2 of 5 not printed)", then lists the two
    // names one a line and, after a blank line, the reasons if there are any.
    if (!notPrinted_.isEmpty()) {
        WriteHostLog(QStringLiteral("ERROR: PL346 : Printing Failed"));
        forms::MsgBox(QStringLiteral("Error in printing selected items.") + kCrLf +
                          QStringLiteral("(%1 of %2 not printed)").arg(notPrinted_.size()).arg(n) + kCrLf + kCrLf +
                          notPrinted_.join(kCrLf) + (reasons.isEmpty() ? QString() : kCrLf + kCrLf + reasons.join(kCrLf)),
                      forms::vbCritical, QStringLiteral("PL346 : Printing Failed"));
    } else if (!settings.blnBypassConfirm) {
        // The bypass setting silences only this success message; failures are reported regardless.
        forms::MsgBox(QStringLiteral("All selections have been printed."), forms::vbInformation, QStringLiteral("Success"));
    }
}
