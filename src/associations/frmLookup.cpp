/*
 * Edits one of three lookup tables in a grid and hands a picked value back to the caller.
 * Lookup().strLookupTable selects the row of kTables that supplies the SQL names, prompts and
 * limits, and Lookup().strLookupResult carries the pick out. Picture2 is a panel laid over the
 * grid for adding; while it is open the grid and the main buttons are disabled. Adding and
 * deleting both check the rights, run inside RunDatabaseOperation, and then use ReloadLists to
 * bring the lists that show the table up to date.
 */
#include "associations/frmLookup.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/lookup_handover.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/stored_text.h"
#include "companies/lookup_lists.h"
#include "data/frame.h"
#include "data/record_rows.h"
#include "platform/vb/variant.h"

#include <array>

namespace {

constexpr forms::Color kNavy = forms::RGB(0, 0, 128);

// What the editor knows of each lookup table.
struct LookupTable {
    // The table and column names are placed into the SQL text, since names cannot be bound as
    // parameters. They come from this fixed list, while the values are bound with "?".
    const char* table;
    const char* column;
    const char* prompt;
    // Applied to Text1 when the adding panel opens; the save itself does not measure the length.
    int maxLength;
    const char* inUse;  // the refusal while a company holds the value
    const char* kind;   // what a value is called when another user has deleted it
};

const std::array<LookupTable, 3> kTables{{
    {"gState", "State", "Enter new State:", 50,
     "There are entries that are currently assigned to this STATE. You must re-assign these entries to a new "
     "state before you can remove this item.",
     "state"},
    {"gCountry", "Country", "Enter new Country:", 50,
     "There are entries that are currently assigned to this COUNTRY. You must re-assign these entries to a new "
     "country before you can remove this item.",
     "country"},
    {"Categories", "Category", "Enter new Category:", 35,
     "There are entries that are currently assigned to this CATEGORY. You must re-assign these entries to a new "
     "category before you can remove this item.",
     "category"},
}};

// The table strLookupTable names; an editor opened on anything else changes nothing.
const LookupTable* currentTable()
{
    // The comparison is case-sensitive, so "gstate" matches no row and the result is null. The
    // add, save and delete handlers return at once on null.
    for (const LookupTable& t : kTables)
        if (Lookup().strLookupTable == QLatin1String(t.table))
            return &t;
    return nullptr;
}

// Adding and deleting: level 2, or any level with the administrator's Lookup flag.
bool mayChangeLookups() { return AccessLevelOf(Host().strAccessLevel) == 2 || AppSettings().bytLookup == 1; }

void glyphButton(forms::CommandButton& b, const char* glyph, const char* tip)
{
    artwork::GlyphButton(b, QString::fromLatin1(glyph), 33, 26);
    b.setToolTipText(QString::fromLatin1(tip));
}

}  // namespace

frmLookup::frmLookup()
{
    setCaption(QStringLiteral("Lookup Table"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 6510, 6705);

    Data1.setOpener([](const QString& databaseName, const QString&) { return OpenDatabaseFile(databaseName); });

    band::Logo(Picture3);
    Picture3.setPicture(artwork::ProductLogo());
    band::TitlePicture(Picture1, 4920, 310, 1275, 285, QStringLiteral("LOOKUP"), 85, 19);
    band::Fade(picFade, -100, 960, 6710);
    Shape2.move(1380, 120, 3420, 735);
    Shape2.setBorderColor(forms::RGB(192, 192, 192));
    Shape3.move(1440, 180, 3300, 615);
    Shape3.setBorderColor(forms::RGB(160, 160, 160));

    MSFlexGrid1.move(120, 1080, 6255, 4575);
    // Without fixed columns the values stand in column 0, the one Pick reads.
    MSFlexGrid1.setFixedCols(0);
    MSFlexGrid1.setDataSource(&Data1);
    MSFlexGrid1.setBuddyName(QStringLiteral("Lookup Table"));  // no label stands before it

    Label20.setBackStyle(forms::vbTransparent);
    Label20.setForeColor(kNavy);
    Label20.setFontName(QStringLiteral("Arial"));
    Label20.setFontBold(true);
    Label20.setCaption(QStringLiteral("0"));
    Label20.move(120, 5840, 2000, 255);
    Label20.setToolTipText(QStringLiteral("Displays the number of records."));

    Command14.move(4380, 5760, 580, 480);
    glyphButton(Command14, "ADD", "Click to ADD a new entry to the lookup table.");
    Command13.move(5040, 5760, 580, 480);
    glyphButton(Command13, "DEL", "Click to DELETE the selected entry from the lookup table.");
    Command1.move(5700, 5760, 580, 480);
    glyphButton(Command1, "X", "Click to close the lookup table.");
    Command1.setCancel(true);

    Picture2.move(120, 1080, 6255, 2055);
    Picture2.setBorderStyle(forms::vbBSFixedSingle);
    Picture2.setBackColor(forms::RGB(224, 224, 224));
    // The panel has the grid's position and width and stays hidden until Command14_Click shows it.
    Picture2.setVisible(false);
    // These controls are moved into the panel before they are placed, so the coordinates below
    // count from the panel's corner.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Label1, &Label2, &Text1, &Command16, &Command5})
        c->setContainer(Picture2);
    for (forms::Label* l : {&Label1, &Label2}) {
        l->setBackStyle(forms::vbTransparent);
        l->setForeColor(kNavy);
        l->setFontName(QStringLiteral("Arial"));
        l->setFontBold(true);
    }
    Label1.setCaption(QStringLiteral("Add Lookup Value"));
    Label1.setFontSize(10);
    Label1.move(120, 120, 4000, 300);
    Label2.setCaption(QStringLiteral("Enter New Value:"));
    Label2.move(120, 600, 4000, 255);
    Text1.move(120, 900, 5955, 315);
    Text1.setToolTipText(QStringLiteral("Enter new lookup value."));
    Command16.move(4860, 1380, 580, 480);
    glyphButton(Command16, "SAVE", "Click to SAVE entry to the lookup table.");
    Command5.move(5520, 1380, 580, 480);
    glyphButton(Command5, "X", "Click to close the lookup addition window.");

    Load.connect(this, &frmLookup::Form_Load);
    Activate.connect(this, &frmLookup::Form_Activate);
    MSFlexGrid1.DblClick.connect(this, &frmLookup::Pick);
    MSFlexGrid1.KeyDown.connect(this, &frmLookup::MSFlexGrid1_KeyDown);
    Command14.Click.connect(this, &frmLookup::Command14_Click);
    Text1.KeyPress.connect(this, &frmLookup::Text1_KeyPress);
    Command16.Click.connect(this, &frmLookup::Command16_Click);
    Command5.Click.connect(this, &frmLookup::Command5_Click);
    Command13.Click.connect(this, &frmLookup::Command13_Click);
    Command1.Click.connect(this, &frmLookup::Command1_Click);
}

void frmLookup::Form_Load()
{
    // Emptied on every load, so closing without a pick does not hand the caller the value of an
    // earlier visit.
    Lookup().strLookupResult.clear();
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, width() - Picture1.width() - 190, 360);
}

// The rights are read again at each activation. The state of Command13 set here also decides
// whether the Delete key works.
void frmLookup::Form_Activate()
{
    const bool may = mayChangeLookups();
    resume([&] { Command13.setEnabled(may); });
    resume([&] { Command14.setEnabled(may); });
    ShowCount();
}

void frmLookup::ShowCount()
{
    // The heading row is counted by rows(), so a grid of 13 rows shows 12.
    resume([&] { Label20.setCaption(QString::number(MSFlexGrid1.rows() - 1)); });
}

// ---- Picking ----------------------------------------------------------------------------------------------

void frmLookup::MSFlexGrid1_KeyDown(int& KeyCode, int)
{
    if (KeyCode == forms::vbKeyDelete) {
        // The key calls the handler directly and would get past a greyed button, so the button's
        // state is tested here. That also covers the time the adding panel is open.
        if (Command13.enabled())
            Command13_Click();
    } else if (KeyCode == forms::vbKeyReturn) {
        Pick();
    }
}

void frmLookup::Pick()
{
    resume([&] { MSFlexGrid1.setCol(0); });
    // The value must be stored before the unload, while the grid still has its current row.
    resume([&] { Lookup().strLookupResult = MSFlexGrid1.textMatrix(MSFlexGrid1.row(), 0); });
    unload();
}

void frmLookup::Command1_Click() { unload(); }

// ---- Adding --------------------------------------------------------------------------------------------------

void frmLookup::Command14_Click()
{
    const LookupTable* table = currentTable();
    // Asked again here and in the save and delete handlers, so the rule does not rest on the
    // buttons being disabled.
    if (!mayChangeLookups() || !table)
        return;
    resume([&] { Text1.setText(QString()); });
    resume([&] { MSFlexGrid1.setEnabled(false); });
    // Escape now closes the panel instead of the whole window; each way out of the panel gives the
    // role back to Command1.
    resume([&] { Command5.setCancel(true); });
    for (forms::CommandButton* b : {&Command1, &Command13, &Command14})
        resume([&] { b->setEnabled(false); });
    resume([&] { Label2.setCaption(QString::fromLatin1(table->prompt)); });
    resume([&] { Text1.setMaxLength(table->maxLength); });
    resume([&] { Picture2.setVisible(true); });
    // Focus comes last because a control inside a hidden panel cannot take it.
    resume([&] { Text1.setFocus(); });
}

// Undoes what Command14_Click set up. The buttons are switched on without asking for rights,
// because the panel opens only for users who have them.
void frmLookup::Command5_Click()
{
    resume([&] { MSFlexGrid1.setEnabled(true); });
    for (forms::CommandButton* b : {&Command1, &Command13, &Command14})
        resume([&] { b->setEnabled(true); });
    resume([&] { Command1.setCancel(true); });
    resume([&] { Picture2.setVisible(false); });
}

void frmLookup::Text1_KeyPress(int& KeyAscii)
{
    // 124 is the "|" character, which is swallowed so it cannot be typed into a value. 13 is
    // Enter, which is swallowed too and then saves like the button.
    if (KeyAscii == 124) {
        KeyAscii = 0;
    } else if (KeyAscii == 13) {
        KeyAscii = 0;
        Command16_Click();
    }
}

void frmLookup::Command16_Click()
{
    const LookupTable* table = currentTable();
    if (!mayChangeLookups() || !table)
        return;
    // Only the test is trimmed here, so an entry of nothing but spaces counts as empty. The panel
    // stays open for another try, as it does after a refused control character.
    if (vb::Trim(Text1.text()).isEmpty()) {
        resume([&] { Text1.setFocus(); });
        return;
    }
    if (HoldsRefusedControlCharacter(Text1.text(), false)) {
        RefuseControlCharacter(QString::fromLatin1(table->column));
        resume([&] { Text1.setFocus(); });
        return;
    }
    QString typed = Text1.text();
    // Apostrophes are stored as backquotes, and the box is updated to show it. Together with the
    // trimming and upper-casing below, " o'fallon " is stored as "O`FALLON".
    typed.replace(QLatin1Char('\''), QLatin1Char('`'));
    resume([&] { Text1.setText(typed); });
    resume([&] { MSFlexGrid1.setEnabled(true); });
    for (forms::CommandButton* b : {&Command1, &Command13, &Command14})
        resume([&] { b->setEnabled(true); });

    const QString value = vb::UCase(vb::Trim(typed));
    const bool added = RunDatabaseOperation(
        QStringLiteral("PL306"), QStringLiteral("Unable to Add Entry"), QStringLiteral("System could not add entry. "),
        [&](DbSession& s) {
            s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")))
                .execute(QStringLiteral("Insert into %1 (%2) values(?)")
                             .arg(QString::fromLatin1(table->table), QString::fromLatin1(table->column)),
                         {value});
        });
    // After a failed insert the panel stays visible with the typed text, and no list is reloaded.
    if (!added) {
        resume([&] { Command1.setCancel(true); });
        return;
    }
    ReloadLists(false, value);
    resume([&] { Picture2.setVisible(false); });
    // ReloadLists refreshes the grid's data only after a delete, so adding does it here. ShowCount
    // comes last because it counts the refreshed rows.
    resume([&] { Data1.refresh(); });
    resume([&] { Command1.setCancel(true); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Entry has been successfully added."), forms::vbInformation, QStringLiteral("Success"));
    ShowCount();
}

// ---- Deleting ------------------------------------------------------------------------------------------------

void frmLookup::Command13_Click()
{
    const LookupTable* table = currentTable();
    if (!mayChangeLookups() || !table)
        return;
    QString value;
    // Kept as read, without trimming, because the SQL below must match the stored text exactly.
    // Only the tests trim it.
    resume([&] { value = MSFlexGrid1.text(); });
    const bool categories = Lookup().strLookupTable == QLatin1String("Categories");

    if (vb::Trim(value).isEmpty())
        return;
    // These two names are protected in Categories only; a state or country of the same name can be
    // deleted. They are compared in upper case, the form Command16_Click stores.
    for (const char* reserved : {"GENERAL", "INACTIVE"}) {
        if (categories && vb::Trim(value) == QLatin1String(reserved)) {
            forms::MsgBox(QStringLiteral("You cannot delete the %1 category.").arg(QLatin1String(reserved)),
                          forms::vbCritical, QStringLiteral("Denied"));
            return;
        }
    }
    // Asked once, before the work the frame may repeat.
    if (forms::MsgBox(QStringLiteral("Are you sure you want to delete ") + vb::UCase(value) +
                          QStringLiteral(" from the lookup?"),
                      forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2,
                      QStringLiteral("Delete Item?")) != forms::vbYes)
        return;

    // Stopped is the starting value and remains if the work ends early. The lambda only records
    // its verdict, and the messages wait until the operation has returned, so a repeated run does
    // not show them twice.
    enum class Outcome { Stopped, Gone, InUse, Deleted };
    Outcome outcome = Outcome::Stopped;
    const RecordTable records{QString::fromLatin1(table->table), {QString::fromLatin1(table->column)}, true};
    RunDatabaseOperation(
        QStringLiteral("PL305"), QStringLiteral("Unable to Delete Entry"), QStringLiteral("System could not delete entry. "),
        [&](DbSession& s) {
            // Reset on each run, so a repeat does not inherit the verdict of an earlier attempt.
            outcome = Outcome::Stopped;
            const QString tableName = QString::fromLatin1(table->table);
            const QString column = QString::fromLatin1(table->column);
            // the check and the delete under one lock: no company takes the value in between
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            // No matching row means the value vanished after the grid was filled. This is tested
            // first, so a value already gone is reported as gone even if a company still holds it.
            if (SeenRecordRows(db, records, SeenRecord{records.table, {value}, {}}).isEmpty()) {
                outcome = Outcome::Gone;
                return;
            }
            // The search in listing runs only with blnUseConstraints on; otherwise a value in use
            // is deleted as well. Not being at eof means at least one company holds it. The query
            // relies on listing having a column of the same name as the lookup table.
            if (AppSettings().blnUseConstraints &&
                !db.openRecordset(QStringLiteral("SELECT %1 FROM listing WHERE %1 = ?").arg(column), {value}).eof()) {
                outcome = Outcome::InUse;
                return;
            }
            // Removes every row equal to the value, so duplicates go together.
            db.execute(QStringLiteral("DELETE * from %1 where %2 = ?").arg(tableName, column), {value});
            outcome = Outcome::Deleted;
        });
    if (outcome == Outcome::Gone) {
        ShowRecordGone(QString::fromLatin1(table->kind), vb::UCase(value), QStringLiteral("Nothing was deleted."));
        // the list, and the lists the value fills, lose it as a delete would have taken it out
        ReloadLists(true, value);
        ShowCount();
        return;
    }
    if (outcome == Outcome::InUse) {
        forms::MsgBox(QString::fromLatin1(table->inUse), forms::vbCritical, QStringLiteral("Associations Exist"));
        return;
    }
    // Only Stopped is left to catch here: no verdict was reached, so the lists and the count stay
    // as they are.
    if (outcome != Outcome::Deleted)
        return;
    ReloadLists(true, value);
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Entry Successfully Deleted."), forms::vbInformation, QStringLiteral("Successful"));
    ShowCount();
}

// The entry form's list of the changed table; after a category change also the main window's
// category lists, with its category shown again (" ALL CATEGORIES" after deleting the one it showed).
void frmLookup::ReloadLists(bool afterDelete, const QString& changed)
{
    const QString& table = Lookup().strLookupTable;
    if (table == QLatin1String("gState")) {
        // Only a delete refreshes the grid here; after an insert Command16_Click does it.
        if (afterDelete)
            resume([&] { Data1.refresh(); });
        resume([] { LoadStateList(); });
        return;
    }
    if (table == QLatin1String("gCountry")) {
        if (afterDelete)
            resume([&] { Data1.refresh(); });
        resume([] { LoadCountryList(); });
        return;
    }
    // Reached for every name other than the two above, so a new lookup table needs its own branch
    // or it would be treated as categories.
    resume([] { LoadCategoryList(); });
    // A delete passes the removed name and an insert passes none. Removing "RETAIL" hands over
    // "RETAIL", so a window showing that category can move off it; adding "RETAIL" hands over
    // nullopt.
    RefreshAfterCompanyChange(CompanyChange::categoriesChanged(afterDelete ? std::optional(changed) : std::nullopt));
    if (afterDelete)
        resume([&] { Data1.refresh(); });
}

// The caller must set Lookup().strLookupTable first, and to the table that recordSource reads. It
// is not set here, yet it decides which table the add and delete handlers change.
void ShowLookupEditor(const QString& recordSource)
{
    frmLookup& f = forms::get<frmLookup>();
    resume([&] { f.Data1.setDatabaseName(DataFile(QStringLiteral("rivedor.mdb"))); });
    resume([&] { f.Data1.setRecordSource(recordSource); });
    // The refresh uses the database name and the record source, so both must be set before it.
    resume([&] { f.Data1.refresh(); });
    resume([&] { f.MSFlexGrid1.setColWidth(0, 6300); });
    // The modal call returns once the window has closed, and the caller can then read
    // strLookupResult, which is empty if nothing was picked.
    resume([&] { f.show(forms::vbModal); });
}
