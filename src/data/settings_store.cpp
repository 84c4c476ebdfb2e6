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
#include "platform/vb/variant.h"

#include <algorithm>
#include <utility>
#include <vector>

SettingsScreenNeighbours& SettingsScreenHooks()
{
    static SettingsScreenNeighbours screens;
    return screens;
}

namespace {

using vb::Variant;

const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");
const QString kWhite = QStringLiteral("16777215");

// ---- ways of reading a stored text -------------------------------------------------------------

bool isBlank(const Variant& v) { return v.isNull() || v.isEmpty() || vb::Trim(v.toText()).isEmpty(); }

// On when the number the text begins with is exactly 1. A Null flag ends the attempt.
bool flag(const Variant& v) { return vb::Val(v.toText()) == 1; }

uint8_t flagByte(const Variant& v) { return flag(v) ? 1 : 0; }

// The whole text as one number, a fraction going to the nearest whole number; no number is an error.
int32_t wholeNumber(const Variant& v) { return Variant(v.toText()).toLong(); }

// On when the number the text begins with is not 0; Null counts as 0.
bool switchOn(const Variant& v) { return vb::Val(v.textOrEmpty()) != 0; }

// A colour swatch takes colour values only.
forms::Color swatchColour(int32_t value)
{
    if (value < 0 || value > 0xFFFFFF)
        vb::raise(vb::err::InvalidPropertyValue);
    return value;
}

void setCheck(forms::CheckBox& box, bool on) { box.setValue(on ? forms::vbChecked : forms::vbUnchecked); }

// ---- gSecurity -----------------------------------------------------------------------------------

void readFlag(const dao::Recordset& rs, const char* column, uint8_t Settings::*variable, forms::CheckBox& box)
{
    const uint8_t on = flagByte(rs[QString::fromLatin1(column)]);
    AppSettings().*variable = on;
    setCheck(box, on == 1);
}

// A report colour: the variable keeps the text as stored, the swatch shows its number; blank is white.
void readReportColour(const dao::Recordset& rs, const char* column, QString Settings::*variable,
                      forms::PictureBox& swatch)
{
    const Variant v = rs[QString::fromLatin1(column)];
    if (isBlank(v)) {
        AppSettings().*variable = kWhite;
        swatch.setBackColor(forms::vbWhite);
    } else {
        AppSettings().*variable = v.toText();
        swatch.setBackColor(swatchColour(wholeNumber(v)));
    }
}

// A call-timer colour: its number; blank is black.
void readCallColour(const dao::Recordset& rs, const char* column, int32_t Settings::*variable,
                    forms::PictureBox& swatch)
{
    const Variant v = rs[QString::fromLatin1(column)];
    const int32_t colour = isBlank(v) ? 0 : wholeNumber(v);
    AppSettings().*variable = colour;
    swatch.setBackColor(swatchColour(colour));
}

// The user's notes font size: the number at the start of "0" followed by the registry value.
int16_t userNoteFontSize()
{
    GetRegistryValue(QStringLiteral("Software\\") + QStringLiteral("MorvConsole"), QStringLiteral("PL_FntSz"));
    return vb::CInt(vb::Val(QStringLiteral("0") + RegVars().varRegValue.textOrEmpty()));
}

void readSecurity(DbSession& s)
{
    Settings& st = AppSettings();
    const AdminSettingsControls admin = SettingsScreenHooks().admin();
    dao::Database& db = s.open(DataFile(QStringLiteral("gSecplg.mdb")));
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from gSecurity"));
    if (rs.eof())
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 11, QStringLiteral("Division by zero"));

    st.bytAutoInc = flagByte(rs[QStringLiteral("AutoInc")]);
    if (st.bytAutoInc == 1) {
        admin.Option2.setValue(true);
        admin.Text5.setEnabled(true);
    } else {
        admin.Option1.setValue(true);
        admin.Text5.setEnabled(false);
    }
    admin.Text5.setText(vb::Trim(rs[QStringLiteral("NextNum")].textOrEmpty()));
    readFlag(rs, "DispInfo", &Settings::bytDispInfo, admin.Check2);

    const Variant sysClose = rs[QStringLiteral("SysClose")];
    const bool closed = flag(sysClose);
    st.bytSysClose = vb::CByte(vb::Val(sysClose.toText()));  // 0 to 255, else an error
    st.sysCloseRead = true;
    setCheck(admin.Check10, closed);

    readFlag(rs, "RegAdd", &Settings::bytRegAdd, admin.Check7);
    readFlag(rs, "RegEdit", &Settings::bytRegEdit, admin.Check8);
    readFlag(rs, "RegDel", &Settings::bytRegDel, admin.Check6);
    readFlag(rs, "Lookup", &Settings::bytLookup, admin.Check5);
    readFlag(rs, "ROPrint", &Settings::bytROPrint, admin.Check3);
    readFlag(rs, "WebLinks", &Settings::bytWebLinks, admin.Check1);
    readFlag(rs, "AddNotes", &Settings::bytAddNotes, admin.Check9);
    readFlag(rs, "MaxScreen", &Settings::bytMaxScreen, admin.Check4);
    readFlag(rs, "ConAssoc", &Settings::bytConAssoc, admin.Check14);
    readFlag(rs, "XLinks", &Settings::bytXLinks, admin.Check12);
    readFlag(rs, "CatBK", &Settings::bytCatBK, admin.Check13);
    readFlag(rs, "CatTrans", &Settings::bytCatTrans, admin.Check15);
    readFlag(rs, "PPreview", &Settings::bytPPreview, admin.Check11);

    const Variant category = rs[QStringLiteral("Stcat")];
    st.strStCat = isBlank(category) ? kAllCategories : category.toText();

    const Variant noteFont = rs[QStringLiteral("noteFont")];
    if (!noteFont.isNull()) {
        const double size = vb::Val(noteFont.toText());
        if (size >= 1 && size <= 255)
            st.strNoteFont = Variant(size).toText();
    }
    // the registry value alone decides the user's size; NoteFont is only the administrator's default
    st.intNoteFontSize = userNoteFontSize();

    const Variant country = rs[QStringLiteral("stCountry")];
    st.strStCountry = isBlank(country) ? QString() : vb::Trim(country.toText());

    const DefaultsSettingsControls defaults = SettingsScreenHooks().defaults();
    st.intWMark = flagByte(rs[QStringLiteral("WMark")]);
    setCheck(defaults.Check1, st.intWMark == 1);
    readCallColour(rs, "CallBG", &Settings::lngCallBG, defaults.Picture3);
    readCallColour(rs, "CallFG", &Settings::lngCallFG, defaults.Picture4);
    readReportColour(rs, "OutBG", &Settings::strOutBG, defaults.Picture5);
    readReportColour(rs, "RepBG", &Settings::strRepBG, defaults.Picture9);
    readReportColour(rs, "OutBG2", &Settings::strOutBG2, defaults.Picture7);
    readReportColour(rs, "OutFG", &Settings::strOutFG, defaults.Picture6);
    readReportColour(rs, "OutFG2", &Settings::strOutFG2, defaults.Picture8);

    const Variant outFont = rs[QStringLiteral("OutFont")];
    if (isBlank(outFont)) {
        st.strOutFont = QStringLiteral("8");
        SettingsScreenHooks().setOutputFontSize(8);
    } else {
        st.strOutFont = outFont.toText();
        SettingsScreenHooks().setOutputFontSize(Variant(outFont.toText()).toDouble());
    }
    const Variant cellWidth = rs[QStringLiteral("OutCellWidth")];
    st.strOutCellWidth = isBlank(cellWidth) ? QStringLiteral("2500") : cellWidth.toText();

    readFlag(rs, "ModRate", &Settings::bytModRate, admin.Check16);
    readFlag(rs, "RepCreate", &Settings::bytRepCreate, admin.Check17);

    rs.close();
    db.close();
}

// ---- folders ---------------------------------------------------------------------------------------

bool isUnsetFolder(const Variant& v) { return isBlank(v) || vb::UCase(vb::Trim(v.toText())) == QStringLiteral("NONE"); }

QString cutTrailingSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? vb::Trim(folder.chopped(1)) : folder;
}

void setFolders(DbSession& s)
{
    RetryState& retry = Retry();
    const AdminSettingsControls admin = SettingsScreenHooks().admin();
    const QString& overridePath = Host().strSiteOverridePath;
    if (!vb::Trim(overridePath).isEmpty()) {
        retry.strDataPath = overridePath;
        admin.Text6.setLocked(true);
        admin.Text2.setLocked(true);
        admin.Text6.setText(retry.strDataPath);
        admin.Text2.setText(retry.strDataPath);
        admin.Command1.setEnabled(false);
        admin.Command6.setEnabled(false);
        return;
    }

    const QString platformFolder = forms::app().path();
    dao::Database& db = s.open(JoinPath(ProgramFolder(), QStringLiteral("gConfig.mdb")));
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from gConfig"));
    const Variant dataFolder = rs[QStringLiteral("DozudiPath")];
    const Variant backupFolder = rs[QStringLiteral("DozudiBackup")];

    admin.Text6.setText(vb::UCase(vb::Trim(isUnsetFolder(dataFolder) ? platformFolder : dataFolder.toText())));
    retry.strDataPath = cutTrailingSeparator(admin.Text6.text());
    admin.Text6.setText(vb::UCase(vb::Trim(retry.strDataPath)));
    if (vb::UCase(vb::Trim(retry.strDataPath)) == QStringLiteral("$APP")) {
        retry.strDataPath = platformFolder;
        admin.Text6.setToolTipText(QStringLiteral("The path of the active database. $APP = ") + platformFolder);
    } else {
        // The folder is kept in upper case, as the box shows it; here names are case-sensitive, so the
        // data folder is the existing folder whose names fold equal to it.
        retry.strDataPath = ResolveFileName(retry.strDataPath);
    }

    admin.Text2.setText(vb::UCase(vb::Trim(isUnsetFolder(backupFolder) ? platformFolder : backupFolder.toText())));
    if (admin.Text2.text().endsWith(QLatin1Char('/')))
        admin.Text2.setText(vb::UCase(cutTrailingSeparator(admin.Text2.text())));
    if (admin.Text2.text() == QStringLiteral("$APP"))
        admin.Text2.setToolTipText(QStringLiteral("The path where the backup database will be saved. $APP = ") +
                                   platformFolder);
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
        if (!name.isNull())
            rows.emplace_back(name.toText(), rs[QStringLiteral("Val")]);
    }
    // Runs `read` on the key's Val, or `missing` when the key has no row.
    const auto key = [&rows](const char* name, const auto& read, const auto& missing) {
        const QString wanted = QString::fromLatin1(name);
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&](const auto& r) { return dao::compareText(r.first, wanted) == 0; });
        if (row == rows.cend())
            missing();
        else
            read(row->second);
    };
    const auto text = [&](const char* name, QString Settings::*variable, const QString& fallback) {
        key(name, [&](const Variant& v) { st.*variable = vb::Trim(v.textOrEmpty()); },
            [&] { st.*variable = fallback; });
    };
    const auto switchKey = [&](const char* name, bool Settings::*variable, bool fallback) {
        key(name, [&](const Variant& v) { st.*variable = switchOn(v); }, [&] { st.*variable = fallback; });
    };

    text("PRINTBGCOL", &Settings::strPrintBgColor, QStringLiteral("#EBEBEB"));
    text("DEFMAPPV", &Settings::strDefMapPV, QString());
    text("MAPSS", &Settings::strMapSS, QString());
    key("USEMAPS", [&](const Variant& v) { st.blnUseMaps = Variant(vb::Trim(v.toText())).toBool(); },
        [&] { st.blnUseMaps = false; });

    const AdminSettingsControls admin = SettingsScreenHooks().admin();
    key("BCONF",
        [&](const Variant& v) {
            st.blnBypassConfirm = Variant(vb::Trim(v.toText())).toDouble() == 1;  // no number is an error
            setCheck(admin.Check18, st.blnBypassConfirm);
        },
        [&] {
            st.blnBypassConfirm = false;
            setCheck(admin.Check18, false);
        });

    const MainSettingsControls main = SettingsScreenHooks().main();
    switchKey("DISABLML", &Settings::blnDisableMail, false);
    main.cmdMail.setEnabled(!st.blnDisableMail);
    switchKey("DISABLEMLSUPP", &Settings::blnDisableMailSupp, false);
    switchKey("DISABLEMLACCT", &Settings::blnDisableMailAcct, false);
    switchKey("DISABLEMLFREE", &Settings::blnDisableMailFree, false);
    switchKey("ALLOWREGML", &Settings::blnAllowRegMail, true);
    switchKey("ALLOWROML", &Settings::blnAllowROMail, true);
    switchKey("MLDEFACCOUNT", &Settings::blnMailDefAccount, false);
    switchKey("MLDEFFREE", &Settings::blnMailDefFree, false);
    switchKey("MLDEFHTML", &Settings::blnMailDefHtml, false);
    switchKey("MLDEFATTACH", &Settings::blnMailDefAttach, false);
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
    const std::optional<int> level = AccessLevelOf(levelText);

    if (level != 2 && !st.blnDisableMail)
        main.cmdMail.setEnabled((level == 1 && st.blnAllowRegMail) || (level == 0 && st.blnAllowROMail));

    if (level == 1 && st.bytAddNotes == 1) {
        main.Text1.setLocked(false);
    } else if (level == 2) {
        main.Command17.setEnabled(true);
        main.Text1.setLocked(false);
    } else {
        main.Text1.setLocked(true);
    }
}

}  // namespace

void LoadSecuritySettings()
{
    AppSettings().sysCloseRead = false;
    const bool loaded = RunDatabaseOperation(
        QStringLiteral("PL321"), QStringLiteral("Retrieval Failure"), QStringLiteral("Cannot retrieve security information."),
        [](DbSession& s) {
            readSecurity(s);
            setFolders(s);
            readKeys(s);
            applyMailAndNotesRules();
        });
    if (loaded)
        SettingsScreenHooks().loadReportHeaderSettings();
}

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
            SettingsScreenHooks().admin().Text5.setText(next);
        });
}
