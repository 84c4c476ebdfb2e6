/*
 * Runs three modal dialogs around the report editor: one creates a report under a new title, and
 * two display reference lists of report variables and database fields. Free functions open them:
 * each takes the form from forms::get, sets what this call needs and shows it last, because a
 * modal show returns only when the dialog closes. The creating dialog writes the title to the
 * database, then reloads the editor's list and selects the new entry before it closes. Both
 * reference lists are fixed text in the code, so a change to the database does not reach them by
 * itself.
 */
#include "output/frmRepDialogs.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "data/frame.h"
#include "output/frmRepEdit.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
#include "platform/vb/variant.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

frmInputBox::frmInputBox()
{
    FORMS_NAME_CONTROLS(picFade, Label1, Text2, Command2, Command1);
    setCaption(QStringLiteral("New Report"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 5430, 1440);
    band::Fade(picFade, -60, 0, 5550);
    Label1.move(120, 180, 4000, 255);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.setFontName(QStringLiteral("Arial"));
    Label1.setCaption(QStringLiteral("Enter the name of the report:"));
    Text2.move(120, 480, 3900, 315);
    // The form's own limit; ShowNewReportDialog raises it to 60 before the dialog appears.
    Text2.setMaxLength(30);
    Text2.setToolTipText(QStringLiteral("Enter the name of the report here."));
    Command2.move(4140, 420, 580, 480);
    artwork::GlyphButton(Command2, QStringLiteral("OK"), 33, 26);
    Command2.setToolTipText(QStringLiteral("Save report."));
    Command1.move(4740, 420, 580, 480);
    artwork::GlyphButton(Command1, QStringLiteral("X"), 33, 26);
    Command1.setToolTipText(QStringLiteral("Cancel report."));
    // Escape presses this button and so leaves without saving.
    Command1.setCancel(true);

    Load.connect(this, &frmInputBox::Form_Load);
    Text2.KeyPress.connect(this, &frmInputBox::Text2_KeyPress);
    Command2.Click.connect(this, &frmInputBox::Command2_Click);
    Command1.Click.connect(this, &frmInputBox::Command1_Click);
}

void frmInputBox::Form_Load() { band::CopyFade<frmMain>(picFade); }

void frmInputBox::Text2_KeyPress(int& keyAscii)
{
    // 124 is the vertical bar. Setting the code to 0 discards the key, so the bar cannot be typed
    // into a title.
    if (keyAscii == 124)
        keyAscii = 0;
    else if (keyAscii == 13) {
        // Enter saves just as the OK button does. The key is cleared before the call, because a
        // successful save unloads this form.
        keyAscii = 0;
        Command2_Click();
    }
}

// Stores the title and then brings the editor to it. The dialog closes only on success: after a
// blank title, a database failure or a duplicate it stays open for another try.
void frmInputBox::Command2_Click()
{
    if (vb::Trim(Text2.text()).isEmpty()) {
        resume([&] { Text2.setFocus(); });
        return;
    }
    // Apostrophes turn into backticks in the box itself, so the user sees the change. The stored
    // title is also trimmed and upper-cased: bob's list shows as bob`s list and is stored as BOB`S
    // LIST.
    Text2.setText(QString(Text2.text()).replace(QLatin1Char('\''), QLatin1Char('`')));
    const QString title = vb::UCase(vb::Trim(Text2.text()));
    // Set inside the database operation but read after it, so the duplicate message does not wait
    // for an answer while the database is in use.
    bool duplicate = false;
    const bool ok = RunDatabaseOperation(
        QStringLiteral("PL357"), QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            // The search and the insert use the same opened database. The title is passed as a
            // parameter, so its characters do not become part of the SQL.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            // Titles are compared as they are stored: trimmed and upper-cased.
            duplicate = !db.openRecordset(QStringLiteral("Select RepTitle from Reports where UCase(Trim(RepTitle)) = ?"),
                                          {title})
                             .eof();
            // A new report starts with a single blank as its RepSQL and '0' as its MinAccess.
            if (!duplicate)
                db.execute(QStringLiteral("Insert into Reports (RepTitle, RepSQL, MinAccess) values (?, ' ', '0')"), {title});
        });
    // Checked before the duplicate flag, which means nothing if the operation failed before the
    // search had finished.
    if (!ok)
        return;
    if (duplicate) {
        forms::MsgBox(QStringLiteral("This report already exists. Please enter a different report name."),
                      forms::vbCritical, QStringLiteral("Duplicate Report"));
        return;
    }
    // The reload has to come first, or the search below would miss the new title. The comparison
    // is exact, which works because title already has the form that was stored.
    LoadReportEditorTitles();
    frmRepEdit& editor = forms::get<frmRepEdit>();
    for (int i = 0; i < editor.List1.listCount(); ++i)
        if (editor.List1.list(i) == title) {
            // If the reload has already left this entry selected, the report is loaded directly;
            // otherwise the index is moved to it. If no entry matches, the selection stays as it
            // was and the dialog still closes.
            if (editor.List1.listIndex() == i)
                editor.loadSelectedReport();
            else
                editor.List1.setListIndex(i);
            break;
        }
    WriteHostLog(QStringLiteral("Created Report: ") + title);
    unload();
}

void frmInputBox::Command1_Click() { unload(); }

// Lays out the window without its contents: ShowReportVariables fills in the text, the count and
// the header picture before each showing.
frmRepVar::frmRepVar()
{
    FORMS_NAME_CONTROLS(Picture1, picFade, Picture4, Label7, Text1, Label20, Command5);
    setCaption(QStringLiteral("Report Variables"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    // The design's 6225 twips end above its close button's bottom: a little taller shows it whole.
    move(0, 0, 6135, 6390);
    band::GreyHeader(Picture1, Picture4, picFade, 6255, QStringLiteral("VARIABLES"), 193, 3000, 2895);
    Label7.move(120, 1140, 3000, 255);
    Label7.setBackStyle(forms::vbTransparent);
    Label7.setFontName(QStringLiteral("Arial"));
    Label7.setFontBold(true);
    Label7.setCaption(QStringLiteral("Report Variables:"));
    Text1.setMultiLine(true);
    Text1.setScrollBars(forms::vbVertical);
    // Locked rather than disabled: the text cannot be edited, but it can still be scrolled,
    // selected and copied.
    Text1.setLocked(true);
    Text1.move(120, 1440, 5775, 3900);
    Text1.setFontName(QStringLiteral("Courier New"));
    Text1.setFontSize(9);
    Label20.move(120, 5520, 1000, 255);
    Label20.setBackStyle(forms::vbTransparent);
    Label20.setToolTipText(QStringLiteral("Displays the number of available report variables."));
    Command5.move(5320, 5400, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Click to close the variables screen."));
    Command5.setCancel(true);
    Load.connect(this, &frmRepVar::Form_Load);
    Command5.Click.connect([this] { unload(); });
}

void frmRepVar::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    // The position follows the form's width: 6135 - 1990 gives 4145.
    band::LargeFontsTitle(Picture4, *this, width() - 1990, 380);
}

void ShowNewReportDialog()
{
    frmInputBox& dialog = forms::get<frmInputBox>();
    // Has to come after forms::get, as the constructor sets 30, and before the modal show, which
    // holds this function until the dialog closes.
    dialog.Text2.setMaxLength(60);
    dialog.show(forms::vbModal);
}

void ShowReportVariables(const forms::Picture& header)
{
    frmRepVar& list = forms::get<frmRepVar>();
    // Kept in a resume of its own, so the list still opens if the picture cannot be set.
    resume([&] { list.Picture1.setPicture(header); });
    list.Text1.setText(QString());
    list.Text1.setText(QStringList({QStringLiteral("_!DF_ = Current Date Format"), QStringLiteral("_!CD_ = Current Date"),
                                    QStringLiteral("_!CT_ = Current Time"),
                                    QStringLiteral("_!CU_ = User Account Name / Number"),
                                    QStringLiteral("_!UN_ = User's Full Name"), QStringLiteral("_!UT_ = User's Title"),
                                    QStringLiteral("_!UC_ = User's Class")})
                           .join(kCrLf));
    // The count is written by hand and matches the seven lines above; a variable added there needs
    // this number raised as well.
    list.Label20.setCaption(QStringLiteral("7"));
    list.show(forms::vbModal);
}

namespace {

// One row of the field list. The texts are shown as they stand, and tabs is the number of tab
// characters between the type and the legend, set by hand for each row because the names differ in
// length.
struct FieldLine {
    const char* table;
    const char* column;
    const char* type;
    int tabs;
    const char* legend;
};
// The rows appear in the window in this order, grouped by table. Nothing compares them with the
// database, so a column added or renamed there has to be entered here too.
constexpr FieldLine kFields[] = {
    {"listing", "Vendor_Number", "T12", 2, "Company Code"},
    {"listing", "Company_Name", "T75", 2, "Company Name"},
    {"listing", "Address1", "T120", 3, "Address (1)"},
    {"listing", "Address2", "T120", 3, "Address (2)"},
    {"listing", "City", "T50", 4, "City"},
    {"listing", "State", "T50", 3, "State / Province"},
    {"listing", "ZipCode", "T20", 3, "Zip (Postal) Code"},
    {"listing", "Country", "T50", 3, "Country"},
    {"listing", "Website", "T80", 3, "Web site address"},
    {"listing", "EMail", "T80", 3, "E-Mail address"},
    {"listing", "Telephone", "T30", 3, "Telephone number"},
    {"listing", "Fax", "T30", 4, "Fax number"},
    {"listing", "Cell", "T30", 4, "Cellular number"},
    {"listing", "AltPhone", "T30", 3, "Alternate phone number"},
    {"listing", "Pager", "T30", 3, "Pager number"},
    {"listing", "Notes", "M", 4, "Notes"},
    {"listing", "Last_Update", "T30", 3, "Last updated date"},
    {"listing", "Last_By", "T30", 3, "Last updated by"},
    {"listing", "Logo_Path", "T255", 3, "Logo path"},
    {"listing", "Category", "T35", 3, "Category"},
    {"listing", "Rating", "T1", 3, "Rating"},
    {"listing", "xField1", "T255", 3, "Attribute (1)"},
    {"listing", "xField2", "T255", 3, "Attribute (2)"},
    {"listing", "xField3", "T255", 3, "Attribute (3)"},
    {"listing", "xField4", "T255", 3, "Attribute (4)"},
    {"listing", "xField5", "T255", 3, "Attribute (5)"},
    {"listing", "xField6", "T255", 3, "Attribute (6)"},
    {"categories", "Category", "T35", 3, "Category name"},
    {"gcountry", "Country", "T50", 3, "Country name"},
    {"gstate", "State", "T50", 3, "State/Province name"},
    {"ratings", "rValue", "T2", 3, "Rating value"},
    {"ratings", "rText", "T50", 3, "Rating description"},
    {"relatives", "Parent", "T15", 3, "Parent company"},
    {"relatives", "Child", "T15", 3, "Child company"},
    {"dozudi_g", "VNum", "T12", 3, "Vendor number"},
    {"dozudi_g", "Connum", "AN", 3, "Contact number"},
    {"dozudi_g", "Name", "T50", 3, "Contact name"},
    {"dozudi_g", "Title", "T50", 3, "Contact title"},
    {"dozudi_g", "Home", "T30", 3, "Contact home number"},
    {"dozudi_g", "Work", "T30", 3, "Contact work number"},
    {"dozudi_g", "Cellular", "T30", 3, "Contact cellular number"},
    {"dozudi_g", "Pager", "T30", 3, "Contact pager number"},
    {"dozudi_g", "E-Mail", "T80", 3, "Contact e-mail address"},
    {"dozudi_g", "xField1", "T255", 3, "Contact image path"},
    {"dozudi_g", "Notes", "M", 3, "Contact notes"},
};

}  // namespace

frmFieldMap::frmFieldMap()
{
    FORMS_NAME_CONTROLS(Picture3, picFade, Picture4, Label2, Picture1, List1, Command15);
    setCaption(QStringLiteral("Report Fields"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 7290, 8160);
    band::GreyHeader(Picture3, Picture4, picFade, 7410, QStringLiteral("REPORT FIELDS"), 193, 4200, 2895);
    Label2.move(120, 1140, 3000, 255);
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setFontName(QStringLiteral("Arial"));
    Label2.setFontBold(true);
    Label2.setCaption(QStringLiteral("Active Database Fields:"));
    Picture1.move(120, 1440, 6975, 5640);
    Picture1.setBorderStyle(forms::vbBSNoBorder);
    List1.setContainer(Picture1);
    // Positions count from Picture1, the container set just before. A rim of 60 twips stays free
    // on each side: 6855 + 120 gives the picture's width of 6975, and 5520 + 120 its height of
    // 5640.
    List1.move(60, 60, 6855, 5520);
    List1.setToolTipText(QStringLiteral("Fields available within active database."));
    Command15.move(6520, 7260, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setToolTipText(QStringLiteral("Click to close the field mapping screen."));
    Command15.setCancel(true);
    Load.connect(this, &frmFieldMap::Form_Load);
    Command15.Click.connect([this] { unload(); });
}

void frmFieldMap::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    // Gives the frame around the list the main window's fade, which shows in the rim that List1
    // leaves free.
    resume([&] { Picture1.setPicture(forms::get<frmMain>().picFade.picture()); });
    band::LargeFontsTitle(Picture4, *this, width() - 1960, 365);
    // Emptied before filling, so a second load of the same form does not list each field twice.
    List1.clear();
    // The row for City becomes "[listing] - City (T50)", four tabs and the legend "City".
    for (const FieldLine& f : kFields)
        List1.addItem(QStringLiteral("[%1] - %2 (%3)").arg(QLatin1String(f.table), QLatin1String(f.column), QLatin1String(f.type)) +
                      QString(f.tabs, QLatin1Char('\t')) + QLatin1String(f.legend));
}

// Sets only the header picture, since Form_Load fills the list itself; the variables window
// instead gets its text from the function that opens it.
void ShowReportFields(const forms::Picture& header)
{
    frmFieldMap& list = forms::get<frmFieldMap>();
    resume([&] { list.Picture3.setPicture(header); });
    list.show(forms::vbModal);
}
