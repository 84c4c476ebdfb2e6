/*
 * Builds the administration window and answers its controls. ShowAdministration is the way in: it
 * turns away anyone but an administrator, loads the settings, notes in `shown` the values the
 * screen starts from, and opens the window modally. The boxes are then edited freely and nothing
 * is stored until Command16_Click has checked both folders and called SaveAdminSettings; it and
 * Command15_Click then reload the settings, tell the rest of the program what changed and unload
 * the window. The hub buttons leave these edits alone: they open other windows, handing on the
 * header picture held in Picture1, or compact the databases in use.
 */
#include "admin/frmAdmin.h"

#include "common/header_band.h"
#include "admin/admin_neighbours.h"
#include "admin/admin_settings.h"
#include "admin/admin_windows.h"
#include "admin/database_files.h"
#include "admin/frmAlerts.h"
#include "admin/frmBackup.h"
#include "admin/frmDefaults.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/paths.h"
#include "data/settings_store.h"
#include "platform/vb/variant.h"

#include <algorithm>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Tells whether a folder box holds the marker for the program folder, ignoring case and outer
// spaces, so " $app " counts too. Browsing, separator cutting and the save's folder check all ask
// here, so that they agree on what is a marker and what is a real path.
bool isAppFolder(const QString& text) { return vb::UCase(vb::Trim(text)) == QStringLiteral("$APP"); }

// One line of the System Parameters frame. The line's place on the screen comes from its position
// in the table, not from the check box's number. In a caption "&&" shows as one ampersand, while a
// single "&" would mark an access key.
struct CheckRow {
    forms::CheckBox* box;
    const char* caption;
    const char* tooltip;
};

// One button of the Administrative Functions grid, with `row` and `column` counted from 0. A
// single "&" in the caption marks the access key, as in "SUM&MARY REPORT" for Alt+M.
struct HubButton {
    forms::CommandButton* button;
    int row;
    int column;
    const char* caption;
    const char* tooltip;
};

}  // namespace

// Sets up the controls frame by frame and connects the events last. Positions and sizes are in
// twips, 15 to a pixel at 96 dpi, so the client area of 10560 by 7785 is 704 by 519 pixels there.
frmAdmin::frmAdmin()
{
    FORMS_NAME_CONTROLS(Shape1, Picture1, Picture2, picFade, Frame2, Option1, Option2, Line1, Line2, Label45, Text5,
                        Frame3, Command2, Command5, Command3, Command8, Command7, Command9, Command18, Command10,
                        Command4, Command11, Command12, Command13, Frame1, Check10, Check5, Check2, Check7, Check8,
                        Check6, Check3, Check1, Check9, Check4, Check11, Check12, Check13, Check15, Check14, Check16,
                        Check17, Check18, Frame4, Label24, Text6, Command1, Label34, Text2, Command6, Command16,
                        Command15);
    setCaption(QStringLiteral("Pellorin Administration"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    SetClientSize(*this, 10560, 7785);

    // ---- header ----
    band::NavyTitleHeader(Shape1, Picture1, Picture2, picFade, 10560, QStringLiteral("ADMINISTRATION"), 7800, 330, 2520, forms::vbBlue);

    // Gives a group frame its bold navy caption and its place on the form. The grey repeats the
    // form's own background, so a change to one needs the other changed as well.
    const auto frame = [](forms::Frame& f, const char* caption, double left, double top, double width, double height) {
        f.setCaption(QString::fromLatin1(caption));
        f.setFontName(QStringLiteral("Arial"));
        f.setFontSize(8.25);
        f.setFontBold(true);
        f.setForeColor(kHeaderNavy);
        f.setBackColor(forms::RGB(224, 224, 224));
        f.move(left, top, width, height);
    };
    // Sets the small Arial face on a single control. It is called for each control that needs it,
    // since Text5 has a larger size of its own.
    const auto plain = [](forms::Control& c) {
        c.setFontName(QStringLiteral("Arial"));
        c.setFontSize(8.25);
    };

    // ---- Company Code Assignment ----
    frame(Frame2, " Company Code Assignment ", 120, 1200, 4815, 1440);
    // The container is set before the moves below because their coordinates count from the frame's
    // corner, not the form's: Option1 at 240 stands 360 from the form's left edge, the frame
    // itself being at 120.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Option1, &Option2, &Line1, &Line2, &Label45, &Text5})
        c->setContainer(Frame2);
    plain(Option1);
    Option1.setCaption(QStringLiteral("Assign Company Codes manually."));
    Option1.setToolTipText(QStringLiteral("Allows you to assign each company code."));
    Option1.move(240, 300, 4400, 255);
    plain(Option2);
    Option2.setCaption(QStringLiteral("Let System automatically assign Company Codes:"));
    Option2.setToolTipText(QStringLiteral("The system will assign company codes automatically."));
    Option2.move(240, 600, 4400, 255);
    // The two lines form an elbow that ties the next code to Option2: down from that button's
    // lower edge (600 + 255 = 855) to 1080, then right to 600, just short of Label45 at 720.
    // Moving Option2 or the label means moving these points too.
    Line1.setPoints(360, 855, 360, 1080);
    Line2.setPoints(360, 1080, 600, 1080);
    plain(Label45);
    Label45.setBackStyle(forms::vbTransparent);
    Label45.setCaption(QStringLiteral("Next Company Code:"));
    Label45.move(720, 990, 1800, 255);
    Text5.setFontName(QStringLiteral("Arial"));
    Text5.setFontSize(9);
    // With the digit filter in Text5_KeyPress, typing can reach 999999 at most.
    Text5.setMaxLength(6);
    Text5.setToolTipText(QStringLiteral("The next company code that will be used."));
    Text5.move(2640, 930, 1335, 330);

    // ---- Administrative Functions ----
    frame(Frame3, " Administrative Functions", 120, 2760, 4815, 2895);
    const HubButton hub[] = {
        {&Command2, 0, 0, "REPAIR &DATABASES", "Repairs the current database."},
        {&Command5, 0, 1, "BUL&K DELETE", "Allows you to peform a bulk delete of records."},
        {&Command3, 1, 0, "DATA &EXPORT", "Allows you to export your data."},
        {&Command8, 1, 1, "DATA &IMPORT", "Allows you to import data."},
        {&Command7, 2, 0, "SET DE&FAULTS", "View the default settings."},
        {&Command9, 2, 1, "ALERT CONDITIONS", "Sets alert conditions."},
        {&Command18, 3, 0, "REPORTING &OPTIONS", "Opens the reporting menu."},
        {&Command10, 3, 1, "RE&PORT EDITOR", "Opens up the report editor."},
        {&Command4, 4, 0, "B&ACKUP / RESTORE DB", "Allows you to backup and restore your database."},
        {&Command11, 4, 1, "SUM&MARY REPORT", "View the summary report."},
        {&Command12, 5, 0, "ATTRIBUTE DEFINITIONS", "Set up attribute definitions."},
        {&Command13, 5, 1, "", ""},
    };
    for (const HubButton& b : hub) {
        b.button->setContainer(Frame3);
        plain(*b.button);
        b.button->setCaption(QString::fromLatin1(b.caption));
        b.button->setToolTipText(QString::fromLatin1(b.tooltip));
        // Columns are 2370 apart for buttons 2295 wide, and rows 435 apart for buttons 375 high,
        // leaving gaps of 75 and 60. The last row, 5, starts at 270 + 5 * 435 = 2445 and ends at
        // 2820, inside the frame's height of 2895; a seventh row would need a taller frame.
        b.button->move(75 + b.column * 2370, 270 + b.row * 435, 2295, 375);
    }
    Command13.setEnabled(false);

    // ---- System Parameters ----
    frame(Frame1, " System Parameters ", 5040, 1200, 5295, 4455);
    // The order here is the order on the screen, which differs from that of the numbers: Check10
    // comes first. Rows can be moved freely, as checks() and settingsControls() name the boxes
    // themselves.
    const CheckRow rows[] = {
        {&Check10, "Close system to all non-administrator accounts.", "Closes to system to non-system administrators."},
        {&Check5, "Allow non-administrator accounts to add / delete lookup values.",
         "Prevents non-admins to add / delete lookup values."},
        {&Check2, "Display last update date to non-administrator accounts.", "Displays update information to non-admins."},
        {&Check7, "Regular accounts may ADD / COPY a new record.", "Allows regular accounts to add records."},
        {&Check8, "Regular accounts may EDIT an existing record.", "Allows regular accounts to edit records."},
        {&Check6, "Regular accounts may DELETE records.", "Allows regular accounts to delete records."},
        {&Check3, "Allow read-only accounts to PRINT records.", "Allows read-only accounts to print records."},
        {&Check1, "Allow non-admininistrators to utilize E-Mail / Web Links.",
         "Allows non-system admins to utilize web & e-mail links."},
        {&Check9, "Regular accounts may add notes && contacts.", "Allows regular accounts to add notes / contacts."},
        {&Check4, "Maximize to full screen on startup.", "Allows you to maximize to full screen on startup."},
        {&Check11, "Bypass Print Preview screen when printing.", "Bypasses the print preview screen when printing."},
        {&Check12, "Allow non-administrator accounts to utilize links menu.",
         "Allows non-administrator accounts to utilize links menu."},
        {&Check13, "Allow non-administrator accounts to view category breakdown.",
         "Allows non-administrator accounts to view category breakdown."},
        {&Check15, "Allow regular accounts to perform category transfers.",
         "Allows regular accounts to perform category transfers."},
        {&Check14, "Allow regular accounts to modify company associations.",
         "Allows regular accounts to modify company associations."},
        {&Check16, "Allow regular accounts to modify company ratings.", "Allows regular accounts to modify company ratings."},
        {&Check17, "Allow non-administrator accounts to access reports.",
         "Allows non-administrator accounts to access reports."},
        {&Check18, "Bypass confirmation messages.", "Bypass confirmation messages."},
    };
    int line = 0;
    for (const CheckRow& r : rows) {
        r.box->setContainer(Frame1);
        plain(*r.box);
        r.box->setCaption(QString::fromLatin1(r.caption));
        r.box->setToolTipText(QString::fromLatin1(r.tooltip));
        // `line` steps on once for each row. The 18th box starts at 255 + 17 * 230 = 4165 and ends
        // at 4395, in a frame 4455 high, so one more row would not fit without enlarging Frame1.
        r.box->move(150, 255 + line++ * 230, 5040, 230);
    }

    // ---- Databases ----
    frame(Frame4, " Databases ", 120, 5760, 10215, 975);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Label24, &Text6, &Command1, &Label34, &Text2, &Command6})
        c->setContainer(Frame4);
    plain(Label24);
    Label24.setBackStyle(forms::vbTransparent);
    Label24.setCaption(QStringLiteral("Path of Active Database: (RIVEDOR.MDB)"));
    Label24.move(120, 270, 4395, 210);
    plain(Text6);
    Text6.setMaxLength(255);
    Text6.setToolTipText(QStringLiteral("The path of the active database."));
    Text6.move(120, 510, 4395, 315);
    Command1.setCaption(QStringLiteral("..."));
    Command1.setToolTipText(QStringLiteral("Click to select the location of the active database."));
    Command1.move(4560, 510, 375, 315);
    plain(Label34);
    Label34.setBackStyle(forms::vbTransparent);
    Label34.setCaption(QStringLiteral("Path to Backup Database: (RIVEDOR.BAK)"));
    Label34.move(5160, 270, 4455, 210);
    plain(Text2);
    Text2.setMaxLength(255);
    Text2.setToolTipText(QStringLiteral("The path where the backup database will be saved."));
    Text2.move(5160, 510, 4455, 315);
    Command6.setCaption(QStringLiteral("..."));
    Command6.setToolTipText(QStringLiteral("Click to select the location to store the backup database."));
    Command6.move(9660, 510, 375, 315);

    artwork::GlyphButton(Command16, QStringLiteral("SAVE"), 33, 26);
    Command16.setToolTipText(QStringLiteral("Click to save the current administrative options."));
    Command16.move(120, 6840, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setToolTipText(QStringLiteral("Click to close the administrative menu."));
    // Makes Escape press this button, so that key leaves the window without saving.
    Command15.setCancel(true);
    Command15.move(9810, 6840, 580, 480);

    // Connected after everything above is set, so no handler can run on a half-built window.
    Load.connect(this, &frmAdmin::Form_Load);
    Option1.Click.connect(this, &frmAdmin::Option1_Click);
    Option2.Click.connect(this, &frmAdmin::Option2_Click);
    Text5.KeyPress.connect(this, &frmAdmin::Text5_KeyPress);
    Command1.Click.connect(this, &frmAdmin::Command1_Click);
    Command6.Click.connect(this, &frmAdmin::Command6_Click);
    Command16.Click.connect(this, &frmAdmin::Command16_Click);
    Command15.Click.connect(this, &frmAdmin::Command15_Click);
    Command2.Click.connect(this, &frmAdmin::Command2_Click);
    Command5.Click.connect(this, &frmAdmin::Command5_Click);
    Command3.Click.connect(this, &frmAdmin::Command3_Click);
    Command8.Click.connect(this, &frmAdmin::Command8_Click);
    Command7.Click.connect(this, &frmAdmin::Command7_Click);
    Command9.Click.connect(this, &frmAdmin::Command9_Click);
    Command18.Click.connect(this, &frmAdmin::Command18_Click);
    Command10.Click.connect(this, &frmAdmin::Command10_Click);
    Command4.Click.connect(this, &frmAdmin::Command4_Click);
    Command11.Click.connect(this, &frmAdmin::Command11_Click);
    Command12.Click.connect(this, &frmAdmin::Command12_Click);
}

// Index and number differ by one: element 0 is Check1 and element 17 is Check18. Code that walks
// the array relies on that, so a new box belongs at the end.
std::array<forms::CheckBox*, 18> frmAdmin::checks()
{
    return {&Check1,  &Check2,  &Check3,  &Check4,  &Check5,  &Check6,  &Check7,  &Check8,  &Check9,
            &Check10, &Check11, &Check12, &Check13, &Check14, &Check15, &Check16, &Check17, &Check18};
}

// The list is matched by position. Two check boxes exchanged here would still compile, but each
// would then carry the other's setting.
AdminSettingsControls frmAdmin::settingsControls()
{
    return {Option1, Option2, Text5,   Check1,  Check2,  Check3,  Check4, Check5, Check6,   Check7,  Check8,
            Check9,  Check10, Check11, Check12, Check13, Check14, Check15, Check16, Check17, Check18, Text6,
            Command1, Text2,  Command6};
}

// Finishes what has to wait until the window is loaded: the header artwork, the adjustment for
// large fonts, and the settings that were held back for the controls.
void frmAdmin::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, scaleWidth() - Picture2.width() - 190, 360);
    // 1440 twips to the inch at 12 twips per pixel is 120 dpi, the large fonts setting. Text5
    // moves 320 twips to the right there, from 2640 to 2960, which leaves its label more room.
    if (forms::twipsPerPixelX() == 12)
        resume([&] { Text5.setLeft(2960); });
    // what the settings load wrote while the window was not built
    SettingsScreenHooks().admin.pending.applyTo(settingsControls());
}

// With manual codes the next code has no use, so its box is locked; Option2_Click opens it again.
// The text in it stays.
void frmAdmin::Option1_Click() { Text5.setEnabled(false); }

void frmAdmin::Option2_Click() { Text5.setEnabled(true); }

// Setting KeyAscii to 0 drops the key. Codes up to 10 pass so that Backspace (8) still works, and
// 48 to 57 are the digits; a letter such as "A" (65) is dropped, and so is Enter (13).
void frmAdmin::Text5_KeyPress(int& KeyAscii)
{
    if (KeyAscii > 10 && (KeyAscii < 48 || KeyAscii > 57))
        KeyAscii = 0;
}

// ---- folders --------------------------------------------------------------------------------------------

void frmAdmin::browseFor(forms::TextBox& box, const QString& filter, const QString& preset, const QString& title,
                         const QString& required)
{
    // Both browse buttons share CD1, so each call sets all of its properties again; setting the
    // file name also clears what the last call chose.
    resume([&] {
        CD1.setFilter(filter);
        CD1.setFileName(preset);
        CD1.setDialogTitle(title);
        // The marker is not a path the dialog could open, so the real program folder stands in for
        // it.
        CD1.setInitDir(isAppFolder(box.text()) ? ProgramFolder() : box.text());
        CD1.showSave();
    });
    const QString chosen = CD1.fileName();
    // The dialog gives the preset back when nothing was chosen, and nothing when it was cancelled.
    if (vb::Trim(chosen).isEmpty() || vb::UCase(vb::Trim(chosen)) == preset)
        return;
    if (vb::UCase(chosen.right(11)) != required) {
        forms::MsgBox(QStringLiteral("Invalid Database. You must select a ") + required + QStringLiteral(" file."),
                      forms::vbOKOnly | forms::vbCritical, QStringLiteral("Invalid Database"));
        return;
    }
    // Cuts the 11 characters of the name and the separator before it: "C:/DATA/RIVEDOR.MDB" has
    // 19, and the first 7 give "C:/DATA". The lower limit of 0 matters for a bare name, where 11 -
    // 12 is negative and QString::left would return the whole text.
    resume([&] { box.setText(vb::UCase(chosen.left(std::max<qsizetype>(0, chosen.size() - 12)))); });
}

void frmAdmin::Command1_Click()
{
    browseFor(Text6, QStringLiteral("Active Database (RIVEDOR.MDB)"), QStringLiteral("*.MDB"),
              QStringLiteral("Select Active Database:"), QStringLiteral("RIVEDOR.MDB"));
}

void frmAdmin::Command6_Click()
{
    browseFor(Text2, QStringLiteral("Backup Database (RIVEDOR.BAK)"), QStringLiteral("*.BAK"),
              QStringLiteral("Select Backup Database:"), QStringLiteral("RIVEDOR.BAK"));
}

// ---- save and close -------------------------------------------------------------------------------------

bool frmAdmin::cutTrailingSeparator(forms::TextBox& box, const QString& message)
{
    const QString text = box.text();
    if (isAppFolder(text))
        return true;
    // The double ending has to be tested first, as the single test below would also match it and
    // cut just one of the two.
    if (text.endsWith(QStringLiteral("//"))) {
        forms::MsgBox(message, forms::vbOKOnly | forms::vbCritical, QStringLiteral("Invalid Path"));
        resume([&] { box.setFocus(); });
        return false;
    }
    if (text.endsWith(QLatin1Char('/')))
        box.setText(vb::Trim(text.chopped(1)));
    return true;
}

// Every check comes before the save, and each early return leaves the window open with the entries
// in place.
void frmAdmin::Command16_Click()
{
    if (!cutTrailingSeparator(Text6, QStringLiteral("Invalid active database path. Please re-enter correct path.")))
        return;
    if (!cutTrailingSeparator(Text2, QStringLiteral("Invalid backup database path. Please re-enter correct path.")))
        return;
    // An answer of 0 from ValidateDatabaseFolder refuses the folder. The marker is not a path to
    // check, so it skips the call. The backup folder gets only the separator check above.
    if (!isAppFolder(Text6.text()) && ValidateDatabaseFolder(Text6.text()) == 0) {
        resume([&] { Text6.setFocus(); });
        return;
    }
    // A save that did not go through has shown its own box; what was typed stays on the screen.
    if (!SaveAdminSettings())
        return;
    WriteHostLog(QStringLiteral("Administrative Options Updated"));
    // The flag is read before the settings are reloaded below.
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Administrative options updated."), forms::vbOKOnly | forms::vbInformation,
                      QStringLiteral("Success"));
    resume([] { LoadSecuritySettings(); });
    // The saved folder may name another database, hence the notice for replaced data;
    // Command15_Click, which saves nothing, sends the one for changed rights.
    RefreshAfterCompanyChange(CompanyChange::dataReplaced());
    resume([&] { unload(); });
}

void frmAdmin::Command15_Click()
{
    resume([] { LoadSecuritySettings(); });
    RefreshAfterCompanyChange(CompanyChange::rightsChanged());
    resume([&] { unload(); });
}

// ---- the hub ----------------------------------------------------------------------------------------------

namespace {

// The shared way to the windows reached through AdminHooks. The right is checked again at each
// press, not just when the administration window opens, and a refused user never reaches the
// opener.
void openNeighbour(const AdminNeighbours::Opener& opener, const forms::Picture& header)
{
    if (!RequireAdministrator())
        return;
    resume([&] { opener(header); });
}

}  // namespace

void frmAdmin::Command2_Click()
{
    if (!RequireAdministrator())
        return;
    // The databases in use, not a folder typed into the box and not saved.
    const QString data = Retry().strDataPath;
    // gConfig.mdb is looked for in the program folder, unless a site override path is set; then it
    // is taken from the data folder, like the other two.
    const QString config = vb::Trim(Host().strSiteOverridePath).isEmpty() ? ProgramFolder() : data;
    try {
        CompactDatabases(data, config);
    } catch (const std::exception& e) {
        // Stored first because the box below reads the text back from there, in brackets under its
        // message.
        Retry().strLastError = FailureText(e);
        WriteHostLog(QStringLiteral("ERROR: PL314 : Repair Failed"));
        forms::MsgBox(QStringLiteral("Could not repair databases.") + kCrLf + QStringLiteral("(") + Retry().strLastError +
                          QStringLiteral(")"),
                      forms::vbOKOnly | forms::vbInformation, QStringLiteral("PL314 : Repair Failed"));
        return;
    }
    WriteHostLog(QStringLiteral("Repaired Databases."));
    forms::MsgBox(QStringLiteral("Databases succesfully compacted & repaired."), forms::vbOKOnly | forms::vbInformation,
                  QStringLiteral("Success"));
}

void frmAdmin::Command5_Click()
{
    // Checked here as well as in openNeighbour, so that a refused user does not set off the
    // category refresh that comes before the window.
    if (!RequireAdministrator())
        return;
    RefreshAfterCompanyChange(CompanyChange::categoriesWanted());
    openNeighbour(AdminHooks().bulkDelete, Picture1.picture());
}

void frmAdmin::Command3_Click() { openNeighbour(AdminHooks().dataExport, Picture1.picture()); }
void frmAdmin::Command8_Click() { openNeighbour(AdminHooks().dataImport, Picture1.picture()); }
void frmAdmin::Command7_Click() { resume([&] { ShowDefaults(Picture1.picture()); }); }
void frmAdmin::Command9_Click() { resume([&] { ShowAlertConditions(Picture1.picture()); }); }
void frmAdmin::Command18_Click() { openNeighbour(AdminHooks().reportingOptions, Picture1.picture()); }
void frmAdmin::Command10_Click() { openNeighbour(AdminHooks().reportEditor, Picture1.picture()); }
// Passes the folders as they now stand in the boxes, saved or not, whereas the repair works on the
// data folder in use.
void frmAdmin::Command4_Click() { resume([&] { ShowBackupRestore(Picture1.picture(), Text6.text(), Text2.text()); }); }
void frmAdmin::Command11_Click() { openNeighbour(AdminHooks().summaryReport, Picture1.picture()); }

void frmAdmin::Command12_Click()
{
    // The attribute headers' load reports its own failures.
    if (RequireAdministrator())
        AdminHooks().attributeDefinitions(Picture1.picture());
}

// The order matters: the load comes before `shown` is taken, or a save would compare with outdated
// values, and the logo is copied before the window opens, as the hub buttons pass that picture on.
void ShowAdministration()
{
    if (!RequireAdministrator())
        return;
    resume([] { LoadSecuritySettings(); });
    // The settings as loaded, which the screen shows: a save stores the values that differ from them.
    resume([] { forms::get<frmAdmin>().shown = AdminScreenValues(); });
    resume([] { band::CopyLogo<frmMain>(forms::get<frmAdmin>().Picture1); });
    // Modal, so this returns only once the window has closed; anything the window needs must be
    // done above.
    resume([] { forms::get<frmAdmin>().show(forms::vbModal); });
}
