/*
 * Loads the administrator's settings from database files into the shared AppSettings() and Retry()
 * state, shows them on the settings windows, and writes edited ones back. A load runs its steps as
 * one database operation: the gSecurity row, the folders, the Keys table, then the rights in the
 * main window. Conversions raise an error on unfit values, which ends the attempt at that point,
 * so what was assigned before it stays assigned. Control writes for the administration, defaults
 * and output windows go through their SettingsScreen, which keeps them while the window is not
 * built; the main window is written directly. Storing touches only the database, so AppSettings()
 * shows the new values after another load.
 */
#include "data/settings_store.h"
#include "data/next_company_code.h"

#include "common/access_level.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/paths.h"
#include "data/settings_screens.h"
#include "common/file_names.h"
#include "common/registry_settings.h"
#include "platform/vb/error.h"
#include "platform/dao/text_order.h"
#include "platform/forms/grid.h"
#include "platform/vb/variant.h"

#include <algorithm>
#include <utility>
#include <vector>

// Built at the first call and shared from then on, so the layers that set the accessors and the
// load that uses them meet in the same object. Writes waiting for an unbuilt window live in it
// too.
SettingsScreenNeighbours& SettingsScreenHooks()
{
    static SettingsScreenNeighbours screens;
    return screens;
}

namespace {

using vb::Variant;

// The leading space belongs to the value: a comparison with strStCat has to include it.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");
// 0xFFFFFF in decimal, kept as text because the report colour variables hold text.
const QString kWhite = QStringLiteral("16777215");

// ---- ways of reading a stored text -------------------------------------------------------------

bool isBlank(const Variant& v) { return v.isNull() || v.isEmpty() || vb::Trim(v.toText()).isEmpty(); }

// On when the number the text begins with is exactly 1. A Null flag ends the attempt.
bool flag(const Variant& v) { return vb::Val(v.toText()) == 1; }

// Gives 1 or 0 and nothing else: "1" and "1 x" give 1, while "2", "10" and "-1" give 0. Callers
// can therefore test for == 1.
uint8_t flagByte(const Variant& v) { return flag(v) ? 1 : 0; }

// The whole text as one number, a fraction going to the nearest whole number; no number is an error.
int32_t wholeNumber(const Variant& v) { return Variant(v.toText()).toLong(); }

// On when the number the text begins with is not 0; Null counts as 0.
bool switchOn(const Variant& v) { return vb::Val(v.textOrEmpty()) != 0; }

// A colour swatch takes colour values only.
forms::Color swatchColour(int32_t value)
{
    // Accepts 0 to 16777215. Negative numbers, which is how VB's system colours look in a Long,
    // are refused like those above the range.
    if (value < 0 || value > 0xFFFFFF)
        vb::raise(vb::err::InvalidPropertyValue);
    return value;
}

void setCheck(forms::CheckBox& box, bool on) { box.setValue(on ? forms::vbChecked : forms::vbUnchecked); }

SettingsScreen<AdminSettingsControls>& adminScreen() { return SettingsScreenHooks().admin; }
SettingsScreen<DefaultsSettingsControls>& defaultsScreen() { return SettingsScreenHooks().defaults; }

// `number` is the N of CheckN, 1 to 18, and is not checked here. The array holds addresses of the
// window's own boxes, so the reference returned outlives the array.
forms::CheckBox& adminCheck(const AdminSettingsControls& c, int number)
{
    forms::CheckBox* const boxes[] = {&c.Check1,  &c.Check2,  &c.Check3,  &c.Check4,  &c.Check5,  &c.Check6,
                                      &c.Check7,  &c.Check8,  &c.Check9,  &c.Check10, &c.Check11, &c.Check12,
                                      &c.Check13, &c.Check14, &c.Check15, &c.Check16, &c.Check17, &c.Check18};
    return *boxes[number - 1];
}

// `number` is the N of PictureN and starts at 3: 3 picks the first entry and 9 the seventh.
forms::PictureBox& defaultsSwatch(const DefaultsSettingsControls& c, int number)
{
    forms::PictureBox* const swatches[] = {&c.Picture3, &c.Picture4, &c.Picture5, &c.Picture6,
                                           &c.Picture7, &c.Picture8, &c.Picture9};
    return *swatches[number - 3];
}

// Keys for the pending writes, in the same order as the boxes in adminCheck. With one key per box,
// two loads before the window is built leave one write for each box, the later one.
const char* const kCheckKeys[] = {"Check1",  "Check2",  "Check3",  "Check4",  "Check5",  "Check6",
                                  "Check7",  "Check8",  "Check9",  "Check10", "Check11", "Check12",
                                  "Check13", "Check14", "Check15", "Check16", "Check17", "Check18"};
const char* const kSwatchKeys[] = {"Picture3", "Picture4", "Picture5", "Picture6", "Picture7", "Picture8", "Picture9"};

// The administration window's CheckN.
void writeAdminCheck(int number, bool on)
{
    // The number and state are captured by value, because the write may run long after this call,
    // when the window is first built.
    adminScreen().write(kCheckKeys[number - 1],
                        [number, on](const AdminSettingsControls& c) { setCheck(adminCheck(c, number), on); });
}

// ---- gSecurity -----------------------------------------------------------------------------------

void readFlag(const dao::Recordset& rs, const char* column, uint8_t Settings::*variable, int check)
{
    // Converted before anything is assigned: a Null column raises here and leaves both the
    // variable and the check box as they were.
    const uint8_t on = flagByte(rs[QString::fromLatin1(column)]);
    AppSettings().*variable = on;
    writeAdminCheck(check, on == 1);
}

// The defaults window's PictureN, a colour swatch.
void setSwatch(int number, forms::Color colour)
{
    // The callers check the colour beforehand, so a bad one fails the load itself and not the
    // later building of the window.
    defaultsScreen().write(kSwatchKeys[number - 3], [number, colour](const DefaultsSettingsControls& c) {
        defaultsSwatch(c, number).setBackColor(colour);
    });
}

// A report colour: the variable keeps the text as stored, the swatch shows its number; blank is white.
void readReportColour(const dao::Recordset& rs, const char* column, QString Settings::*variable,
                      int swatch)
{
    // Null counts as blank here and gives white, whereas a Null flag column ends the load.
    const Variant v = rs[QString::fromLatin1(column)];
    if (isBlank(v)) {
        AppSettings().*variable = kWhite;
        setSwatch(swatch, forms::vbWhite);
    } else {
        AppSettings().*variable = v.toText();
        // The whole text has to be a number within the colour range: "255" shows colour 255, while
        // "16777216" is one too high and raises.
        setSwatch(swatch, swatchColour(wholeNumber(v)));
    }
}

// A call-timer colour: its number; blank is black.
void readCallColour(const dao::Recordset& rs, const char* column, int32_t Settings::*variable,
                    int swatch)
{
    const Variant v = rs[QString::fromLatin1(column)];
    // The blank test has to come first, since wholeNumber raises on text that holds no number.
    const int32_t colour = isBlank(v) ? 0 : wholeNumber(v);
    AppSettings().*variable = colour;
    setSwatch(swatch, swatchColour(colour));
}

// The user's notes font size: the number at the start of "0" followed by the registry value.
int16_t userNoteFontSize()
{
    // The result comes back through RegVars().varRegValue, so no other registry read may come
    // between this call and the next line.
    GetRegistryValue(QStringLiteral("Software\\") + QStringLiteral("MorvConsole"), QStringLiteral("PL_FntSz"));
    // The "0" in front makes a missing value read as 0 and leaves a plain number alone: "12"
    // becomes "012", which is 12. "-5" becomes "0-5", where Val stops at the sign and gives 0. A
    // number too large for 16 bits overflows in CInt and raises.
    return vb::CInt(vb::Val(QStringLiteral("0") + RegVars().varRegValue.textOrEmpty()));
}

// Takes the first row of gSecurity column by column. An error in one column leaves the settings of
// the columns after it at their former values.
void readSecurity(DbSession& s)
{
    Settings& st = AppSettings();
    dao::Database& db = s.open(DataFile(QStringLiteral("gSecplg.mdb")));
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from gSecurity"));
    // An empty table is an error, not a reason to use defaults; LoadNextCompanyCode raises the
    // same one.
    if (rs.eof())
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 11, QStringLiteral("Division by zero"));

    st.bytAutoInc = flagByte(rs[QStringLiteral("AutoInc")]);
    // The key names the column because this one write sets several controls: the option button and
    // whether the next code can be edited change together.
    adminScreen().write("AutoInc", [automatic = st.bytAutoInc == 1](const AdminSettingsControls& admin) {
        if (automatic) {
            admin.Option2.setValue(true);
            admin.Text5.setEnabled(true);
        } else {
            admin.Option1.setValue(true);
            admin.Text5.setEnabled(false);
        }
    });
    // The text is read and trimmed now, in the capture, since the recordset is closed by the time
    // a kept write runs.
    adminScreen().write("Text5", [next = vb::Trim(rs[QStringLiteral("NextNum")].textOrEmpty())](
                                     const AdminSettingsControls& admin) { admin.Text5.setText(next); });
    // The last argument is the N of the administration window's CheckN. The numbers do not follow
    // the column order, so each pair has to be kept as it is.
    readFlag(rs, "DispInfo", &Settings::bytDispInfo, 2);

    const Variant sysClose = rs[QStringLiteral("SysClose")];
    const bool closed = flag(sysClose);
    // Keeps the number itself, unlike the other flags: a stored "2" gives 2 here while Check10
    // stays off, because only exactly 1 counts as on.
    st.bytSysClose = vb::CByte(vb::Val(sysClose.toText()));  // 0 to 255, else an error
    // Set once the byte is in place. As LoadSecuritySettings clears it first, true means that this
    // load read SysClose, even if a later column fails.
    st.sysCloseRead = true;
    writeAdminCheck(10, closed);

    readFlag(rs, "RegAdd", &Settings::bytRegAdd, 7);
    readFlag(rs, "RegEdit", &Settings::bytRegEdit, 8);
    readFlag(rs, "RegDel", &Settings::bytRegDel, 6);
    readFlag(rs, "Lookup", &Settings::bytLookup, 5);
    readFlag(rs, "ROPrint", &Settings::bytROPrint, 3);
    readFlag(rs, "WebLinks", &Settings::bytWebLinks, 1);
    readFlag(rs, "AddNotes", &Settings::bytAddNotes, 9);
    readFlag(rs, "MaxScreen", &Settings::bytMaxScreen, 4);
    readFlag(rs, "ConAssoc", &Settings::bytConAssoc, 14);
    readFlag(rs, "XLinks", &Settings::bytXLinks, 12);
    readFlag(rs, "CatBK", &Settings::bytCatBK, 13);
    readFlag(rs, "CatTrans", &Settings::bytCatTrans, 15);
    readFlag(rs, "PPreview", &Settings::bytPPreview, 11);

    const Variant category = rs[QStringLiteral("Stcat")];
    st.strStCat = isBlank(category) ? kAllCategories : category.toText();

    const Variant noteFont = rs[QStringLiteral("noteFont")];
    // Null, text without a leading number, and sizes outside 1 to 255 leave strNoteFont as it was.
    // "12pt" is taken as 12 and kept as "12".
    if (!noteFont.isNull()) {
        const double size = vb::Val(noteFont.toText());
        if (size >= 1 && size <= 255)
            st.strNoteFont = Variant(size).toText();
    }
    // the registry value alone decides the user's size; NoteFont is only the administrator's default
    st.intNoteFontSize = userNoteFontSize();

    const Variant country = rs[QStringLiteral("stCountry")];
    st.strStCountry = isBlank(country) ? QString() : vb::Trim(country.toText());

    st.intWMark = flagByte(rs[QStringLiteral("WMark")]);
    // This "Check1" is in the defaults window's own list of pending writes, so it does not replace
    // the administration window's write of the same key.
    defaultsScreen().write("Check1", [on = st.intWMark == 1](const DefaultsSettingsControls& c) { setCheck(c.Check1, on); });
    // The last arguments pair each colour column with one of Picture3 to Picture9, each used once.
    readCallColour(rs, "CallBG", &Settings::lngCallBG, 3);
    readCallColour(rs, "CallFG", &Settings::lngCallFG, 4);
    readReportColour(rs, "OutBG", &Settings::strOutBG, 5);
    readReportColour(rs, "RepBG", &Settings::strRepBG, 9);
    readReportColour(rs, "OutBG2", &Settings::strOutBG2, 7);
    readReportColour(rs, "OutFG", &Settings::strOutFG, 6);
    readReportColour(rs, "OutFG2", &Settings::strOutFG2, 8);

    const Variant outFont = rs[QStringLiteral("OutFont")];
    const auto setOutputFontSize = [](double points) {
        SettingsScreenHooks().output.write("MFG1", [points](const OutputSettingsControls& c) { c.MFG1.setFontSize(points); });
    };
    if (isBlank(outFont)) {
        st.strOutFont = QStringLiteral("8");
        setOutputFontSize(8);
    } else {
        st.strOutFont = outFont.toText();
        // Stricter than the note size: the whole text must be a number, so "9.5" sets 9.5 points
        // and "9pt" raises.
        setOutputFontSize(Variant(outFont.toText()).toDouble());
    }
    const Variant cellWidth = rs[QStringLiteral("OutCellWidth")];
    // Kept as text and not checked here, so a reader of strOutCellWidth has to expect whatever was
    // stored.
    st.strOutCellWidth = isBlank(cellWidth) ? QStringLiteral("2500") : cellWidth.toText();

    // With these two, gSecurity has set Check1 to Check17; Check18 follows from BCONF in readKeys.
    readFlag(rs, "ModRate", &Settings::bytModRate, 16);
    readFlag(rs, "RepCreate", &Settings::bytRepCreate, 17);

    rs.close();
    db.close();
}

// ---- folders ---------------------------------------------------------------------------------------

bool isUnsetFolder(const Variant& v) { return isBlank(v) || vb::UCase(vb::Trim(v.toText())) == QStringLiteral("NONE"); }

// Cuts one separator at most, then trims what stood before it: "/DATA /" gives "/DATA", and
// "/DATA//" keeps one slash. A folder without a separator at its end comes back unchanged.
QString cutTrailingSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? vb::Trim(folder.chopped(1)) : folder;
}

// Sets the data folder in Retry() and what both folder boxes show. An override path from the host
// wins over the folders in gConfig.
void setFolders(DbSession& s)
{
    RetryState& retry = Retry();
    SettingsScreen<AdminSettingsControls>& admin = adminScreen();
    // Text6 the active folder, Text2 the backup folder.
    const auto setText = [&admin](const char* key, bool active, const QString& text) {
        // The text is copied into the write, because strDataPath may change after the box's text
        // has been settled.
        admin.write(key, [active, text](const AdminSettingsControls& c) { (active ? c.Text6 : c.Text2).setText(text); });
    };
    const QString& overridePath = Host().strSiteOverridePath;
    // The override is used exactly as given, with no upper case, $APP or cutting of a separator.
    // It serves as both folders, and gConfig is not opened at all.
    if (!vb::Trim(overridePath).isEmpty()) {
        retry.strDataPath = overridePath;
        // Each property has a key of its own. Under a shared key, setting the text would replace
        // the pending lock while the window is not built.
        admin.write("Text6.Locked", [](const AdminSettingsControls& c) { c.Text6.setLocked(true); });
        admin.write("Text2.Locked", [](const AdminSettingsControls& c) { c.Text2.setLocked(true); });
        setText("Text6", true, retry.strDataPath);
        setText("Text2", false, retry.strDataPath);
        admin.write("Command1.Enabled", [](const AdminSettingsControls& c) { c.Command1.setEnabled(false); });
        admin.write("Command6.Enabled", [](const AdminSettingsControls& c) { c.Command6.setEnabled(false); });
        return;
    }

    const QString platformFolder = forms::app().path();
    // Read from the program folder, since this file is what tells where the data folder is.
    dao::Database& db = s.open(JoinPath(ProgramFolder(), QStringLiteral("gConfig.mdb")));
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from gConfig"));
    const Variant dataFolder = rs[QStringLiteral("DozudiPath")];
    const Variant backupFolder = rs[QStringLiteral("DozudiBackup")];

    // What the boxes show is worked out here and written once: their window may not be built yet.
    retry.strDataPath =
        cutTrailingSeparator(vb::UCase(vb::Trim(isUnsetFolder(dataFolder) ? platformFolder : dataFolder.toText())));
    // Written before $APP is replaced or the name resolved, so the box shows the setting and not
    // the folder it leads to.
    setText("Text6", true, vb::UCase(vb::Trim(retry.strDataPath)));
    // A stored " $app/ " matches: trimmed and put in upper case it is "$APP/", and cutting the
    // separator leaves "$APP".
    if (vb::UCase(vb::Trim(retry.strDataPath)) == QStringLiteral("$APP")) {
        // The platform's path is taken in its own case here. An unset folder goes the other way:
        // the same path was put in upper case above and has to be resolved back.
        retry.strDataPath = platformFolder;
        admin.write("Text6.ToolTipText", [tip = QStringLiteral("The path of the active database. $APP = ") +
                                                platformFolder](const AdminSettingsControls& c) {
            c.Text6.setToolTipText(tip);
        });
    } else {
        // The folder is kept in upper case, as the box shows it; here names are case-sensitive, so the
        // data folder is the existing folder whose names fold equal to it.
        retry.strDataPath = ResolveFileName(retry.strDataPath);
    }

    // The backup folder is only worked out for display: it is neither kept in Retry() nor resolved
    // to an existing folder, and $APP stays as written.
    QString backup = vb::UCase(vb::Trim(isUnsetFolder(backupFolder) ? platformFolder : backupFolder.toText()));
    if (backup.endsWith(QLatin1Char('/')))
        backup = vb::UCase(cutTrailingSeparator(backup));
    setText("Text2", false, backup);
    if (backup == QStringLiteral("$APP"))
        admin.write("Text2.ToolTipText",
                    [tip = QStringLiteral("The path where the backup database will be saved. $APP = ") +
                           platformFolder](const AdminSettingsControls& c) { c.Text2.setToolTipText(tip); });
    rs.close();
    db.close();
}

// ---- Keys ----------------------------------------------------------------------------------------

void readKeys(DbSession& s)
{
    Settings& st = AppSettings();
    dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
    // The table is read once; a key's row is its first in the table's order whose name the text
    // columns' collation takes as equal, the row a lookup by the name finds.
    std::vector<std::pair<QString, Variant>> rows;
    for (dao::Recordset rs = db.openRecordset(QStringLiteral("Select * from Keys")); !rs.eof(); rs.moveNext()) {
        const Variant name = rs[QStringLiteral("Key")];
        // Rows without a name can match no key and are left out. A Null Val is kept, and each
        // reader below decides what it means.
        if (!name.isNull())
            rows.emplace_back(name.toText(), rs[QStringLiteral("Val")]);
    }
    // Runs `read` on the key's Val, or `missing` when the key has no row.
    const auto key = [&rows](const char* name, const auto& read, const auto& missing) {
        const QString wanted = QString::fromLatin1(name);
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&](const auto& r) { return dao::compareText(r.first, wanted) == 0; });
        // Exactly one of the two runs. `missing` is for a key with no row; a row whose Val is Null
        // or blank still goes to `read`.
        if (row == rows.cend())
            missing();
        else
            read(row->second);
    };
    // The fallback stands in for a missing row only: a PRINTBGCOL row with a blank Val gives empty
    // text, not "#EBEBEB".
    const auto text = [&](const char* name, QString Settings::*variable, const QString& fallback) {
        key(name, [&](const Variant& v) { st.*variable = vb::Trim(v.textOrEmpty()); },
            [&] { st.*variable = fallback; });
    };
    // A Null or blank Val is off whatever the fallback: ALLOWREGML is true without a row but false
    // with an empty one.
    const auto switchKey = [&](const char* name, bool Settings::*variable, bool fallback) {
        key(name, [&](const Variant& v) { st.*variable = switchOn(v); }, [&] { st.*variable = fallback; });
    };

    text("PRINTBGCOL", &Settings::strPrintBgColor, QStringLiteral("#EBEBEB"));
    text("DEFMAPPV", &Settings::strDefMapPV, QString());
    text("MAPSS", &Settings::strMapSS, QString());
    // Converts the whole trimmed text to a Boolean. switchOn would not do for a word such as
    // "True", which Val reads as 0.
    key("USEMAPS", [&](const Variant& v) { st.blnUseMaps = Variant(vb::Trim(v.toText())).toBool(); },
        [&] { st.blnUseMaps = false; });

    key("BCONF",
        [&](const Variant& v) {
            st.blnBypassConfirm = Variant(vb::Trim(v.toText())).toDouble() == 1;  // no number is an error
            writeAdminCheck(18, st.blnBypassConfirm);
        },
        [&] {
            // The box is cleared explicitly, or it would keep the tick of an earlier load or of a
            // write still waiting.
            st.blnBypassConfirm = false;
            writeAdminCheck(18, false);
        });

    const MainSettingsControls main = SettingsScreenHooks().main();
    switchKey("DISABLML", &Settings::blnDisableMail, false);
    // A first state from the general switch alone; applyMailAndNotesRules narrows it by access
    // level at the end of the load.
    main.cmdMail.setEnabled(!st.blnDisableMail);
    switchKey("DISABLEMLSUPP", &Settings::blnDisableMailSupp, false);
    switchKey("DISABLEMLACCT", &Settings::blnDisableMailAcct, false);
    switchKey("DISABLEMLFREE", &Settings::blnDisableMailFree, false);
    // These two permissions are on when their key is missing; the other switches are off.
    switchKey("ALLOWREGML", &Settings::blnAllowRegMail, true);
    switchKey("ALLOWROML", &Settings::blnAllowROMail, true);
    switchKey("MLDEFACCOUNT", &Settings::blnMailDefAccount, false);
    switchKey("MLDEFFREE", &Settings::blnMailDefFree, false);
    switchKey("MLDEFHTML", &Settings::blnMailDefHtml, false);
    switchKey("MLDEFATTACH", &Settings::blnMailDefAttach, false);
    // Uses the stricter flag test: "2" is off here, though a switchKey would take it as on, and a
    // Null Val ends the load.
    key("USECONSTRAINTS", [&](const Variant& v) { st.blnUseConstraints = flag(v); },
        [&] { st.blnUseConstraints = false; });
    db.close();
}

// ---- the main window's e-mail button and notes box ---------------------------------------------------

void applyMailAndNotesRules()
{
    const Settings& st = AppSettings();
    const MainSettingsControls main = SettingsScreenHooks().main();
    const QString& levelText = Host().strAccessLevel;
    if (!AccessLevelIsNumeric(levelText)) {
        // no number: the load fails here, leaving no level-dependent right behind
        main.cmdMail.setEnabled(false);
        main.Text1.setLocked(true);
        vb::raise(vb::err::TypeMismatch);
    }
    // May hold no level even though the text is numeric. The comparisons below then treat it as
    // neither 0, 1 nor 2, which disables mail and locks the notes.
    const std::optional<int> level = AccessLevelOf(levelText);

    // Level 2 keeps the state readKeys set, and with mail disabled the button is already off.
    // Otherwise the level's own switch decides: level 0 with ALLOWROML stored as "0" gets a
    // disabled button.
    if (level != 2 && !st.blnDisableMail)
        main.cmdMail.setEnabled((level == 1 && st.blnAllowRegMail) || (level == 0 && st.blnAllowROMail));

    // Level 2 may edit the notes, and level 1 when AddNotes is 1; level 0 finds them locked
    // whatever the settings say.
    main.Text1.setLocked(!(level == 2 || (level == 1 && st.bytAddNotes == 1)));
    // What the user may save may have changed with the rights; a load of them changes no notes.
    main.showNotesSaveState();
}

}  // namespace

void LoadSecuritySettings()
{
    // Cleared outside the operation, so that it stays false when the database cannot even be
    // opened.
    AppSettings().sysCloseRead = false;
    const bool loaded = RunDatabaseOperation(
        QStringLiteral("PL321"), QStringLiteral("Retrieval Failure"), QStringLiteral("Cannot retrieve security information."),
        [](DbSession& s) {
            readSecurity(s);
            setFolders(s);
            readKeys(s);
            // Has to come last: it needs AddNotes from readSecurity and the mail switches from
            // readKeys, and it overrides the button state readKeys left.
            applyMailAndNotesRules();
        });
    // Skipped after a failed load, when the settings may be only partly read.
    if (loaded)
        SettingsScreenHooks().loadReportHeaderSettings();
}

// Reads the next company code again without the rest of the load: AppSettings() and whether the
// box can be edited stay as they are.
void LoadNextCompanyCode()
{
    RunDatabaseOperation(
        QStringLiteral("PL321"), QStringLiteral("Retrieval Failure"), QStringLiteral("Cannot retrieve security information."),
        [](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("gSecplg.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT NextNum from gSecurity"));
            if (rs.eof())
                throw vb::RuntimeError(QStringLiteral("Pellorin"), 11, QStringLiteral("Division by zero"));
            const QString next = vb::Trim(rs[QStringLiteral("NextNum")].textOrEmpty());
            rs.close();
            db.close();
            // Uses the full load's key for this box, so of two codes waiting for an unbuilt window
            // the newer one is shown.
            adminScreen().write("Text5", [next](const AdminSettingsControls& admin) { admin.Text5.setText(next); });
        });
}

// Returns the entries of `now` that are new or differ, in the order of `now`. With A=1, B=2 shown
// and B=3, C=4, A=1 now, it gives B=3, C=4. A name found only in `shown` is not reported, so a
// removed setting goes unnoticed.
SettingValues ChangedSettings(const SettingValues& shown, const SettingValues& now)
{
    SettingValues changed;
    for (const auto& [name, value] : now) {
        const auto was = std::find_if(shown.begin(), shown.end(), [&](const auto& v) { return v.first == name; });
        if (was == shown.end() || was->second != value)
            changed.emplace_back(name, value);
    }
    return changed;
}

bool StoreSettings(SettingsTable table, const SettingValues& values, const QString& code, const QString& title,
                   const QString& sentence, FailureReport report)
{
    // With nothing to store, it succeeds without opening a file for writing.
    if (values.empty())
        return true;
    return RunDatabaseOperation(
        code, title, sentence,
        [&](DbSession& s) {
            if (table == SettingsTable::Security) {
                dao::Database& db = s.openForWrite(DataFile(QStringLiteral("gSecplg.mdb")));
                // A column name cannot be a bound parameter, so it goes into the statement's text
                // and must be a gSecurity column written as SQL expects it. The value is bound.
                for (const auto& [column, value] : values)
                    db.execute(QStringLiteral("Update gSecurity Set %1 = ?").arg(column), {value});
                return;
            }
            dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
            for (const auto& [key, value] : values) {
                // A count of 0 means that no row has this key yet, so it is inserted. The two
                // statements take their parameters in opposite order: value then key, and key then
                // value.
                if (db.execute(QStringLiteral("Update Keys set [Val] = ? where Key = ?"), {value, key}) == 0)
                    db.execute(QStringLiteral("INSERT INTO Keys ([Key], [Val]) VALUES (?, ?)"), {key, value});
            }
        },
        report);
}
