/*
 * Carries out what a host asks of the add-in through clsMain. Lists from the host go item by item
 * into the shared host context; folders are answered from that context, the program's own folder
 * or gConfig.mdb; the start-up and the company view are reached through the hooks of
 * ClsMainHooks(). An override folder in the context takes precedence over gConfig, so R_PATH and
 * SetOverride decide which folder DLOC, ELOC and RRP work on. Independent steps run in a resume of
 * their own, so that one failing leaves the next to run.
 */
#include "host/cls_main.h"

#include "common/host_context.h"
#include "common/resume.h"
#include "common/site_secrets.h"
#include "common/file_names.h"
#include "data/site_files.h"
#include "host/frmLogo.h"
#include "platform/dao/dao.h"
#include "platform/forms/services.h"

#include <QFileInfo>
#include <stdexcept>
#include <vector>

namespace {

// ---- host context ---------------------------------------------------------------------------

using ItemSetter = std::function<void(HostContext&, const vb::Variant&)>;

// Binds a setter to one text field. Unlike byte() and date() it does not turn an empty item away,
// so the host can blank a text field.
ItemSetter text(QString HostContext::*member)
{
    return [member](HostContext& host, const vb::Variant& v) { host.*member = v.toText(); };
}

// An empty item cannot become a byte or a date; a failed conversion keeps the old value.
void requireValue(const vb::Variant& v)
{
    // Raising here, ahead of the assignment in the setter, is what keeps the old value. A string
    // of blanks is not empty by this test and is left to the conversion.
    if (v.isEmpty() || (v.type() == vb::VarType::String && v.toText().isEmpty()))
        vb::raise(vb::err::TypeMismatch);
}

ItemSetter byte(uint8_t HostContext::*member)
{
    return [member](HostContext& host, const vb::Variant& v) {
        requireValue(v);
        host.*member = v.toByte();
    };
}

ItemSetter date(QDateTime HostContext::*member)
{
    return [member](HostContext& host, const vb::Variant& v) {
        requireValue(v);
        host.*member = v.toDate();
    };
}

// Each item is taken on its own; items beyond the table are not read.
void takeItems(const std::vector<ItemSetter>& setters, const Collection& items)
{
    HostContext& host = Host();
    // A list shorter than the table leaves the remaining fields as they were. The resume around
    // each item lets the later ones through when one fails to convert.
    for (size_t n = 0; n < setters.size() && n < static_cast<size_t>(items.size()); ++n)
        resume([&] { setters[n](host, items[static_cast<qsizetype>(n)]); });
}

// The position in this table is the contract with the host: the first item of the list goes to the
// first entry. Inserting or moving an entry shifts the fields after it. The eighth is the same
// field SetOverride writes.
const std::vector<ItemSetter>& pathItems()
{
    static const std::vector<ItemSetter> items = {
        text(&HostContext::strPathItem1),      text(&HostContext::strAlertPath),
        text(&HostContext::strMailPath),       text(&HostContext::strLogPath),
        text(&HostContext::strUserDbPath),     text(&HostContext::strSystemDbPath),
        text(&HostContext::strCompanyInfoPath), text(&HostContext::strSiteOverridePath),
    };
    return items;
}

// By position, as in pathItems. The fifteenth item is the one that must convert to a date.
const std::vector<ItemSetter>& userItems()
{
    static const std::vector<ItemSetter> items = {
        text(&HostContext::strUserAccount),   text(&HostContext::strUserFullName),
        text(&HostContext::strUserTitle),     text(&HostContext::strUserClass),
        text(&HostContext::strUserItem5),     text(&HostContext::strUserItem6),
        text(&HostContext::strUserItem7),     text(&HostContext::strUserItem8),
        text(&HostContext::strUserItem9),     text(&HostContext::strUserItem10),
        text(&HostContext::strUserItem11),    text(&HostContext::strUserWorkPhone),
        text(&HostContext::strUserCellPager), text(&HostContext::strAccessLevel),
        date(&HostContext::dtmUserItem15),    text(&HostContext::strUserEmail),
        text(&HostContext::strAllowMultiInstance),
    };
    return items;
}

// By position, as in pathItems. Items five to seven must convert to a byte; the others are taken
// as text.
const std::vector<ItemSetter>& flagItems()
{
    static const std::vector<ItemSetter> items = {
        text(&HostContext::strFlagItem1),        text(&HostContext::strFlagItem2),
        text(&HostContext::strFlagItem3),        text(&HostContext::strFlagItem4),
        byte(&HostContext::bytRemindersDisabled), byte(&HostContext::bytReadOnlyReminders),
        byte(&HostContext::bytCalendarMode),     text(&HostContext::strReminderLeadDays),
        text(&HostContext::strFlagItem9),        text(&HostContext::strDateFormat),
        text(&HostContext::strSiteName),
    };
    return items;
}

// ---- folders ----------------------------------------------------------------------------------

bool overrideSet() { return !vb::Trim(Host().strSiteOverridePath).isEmpty(); }

QString programFolder() { return forms::app().path(); }

// Takes off one separator at most: "/srv/data/" becomes "/srv/data", "/srv/data//" becomes
// "/srv/data/". Blanks are trimmed only when a separator was removed.
QString withoutTrailingSeparator(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return vb::Trim(folder.chopped(1));
    return folder;
}

// One gConfig folder column, read with database objects of its own so that an operation in
// progress keeps its shared ones. The bound of 50 attempts is fixed, not the host's retry count.
QString readConfigFolder(const QString& column)
{
    // The override answers for whichever column is asked, so DLOC and ELOC then give the same
    // folder. It is returned as stored, with no trimming and no database opened.
    if (overrideSet())
        return Host().strSiteOverridePath;
    const QString config = withoutTrailingSeparator(programFolder()) + QStringLiteral("/gConfig.mdb");
    // The column name becomes part of the SQL text, so callers pass fixed names.
    const QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" from gConfig");
    // Callers get this word as the folder when no attempt succeeds; a failed read raises nothing
    // from inside the loop.
    QString result = QStringLiteral("ERROR");
    for (int attempt = 0; attempt < 50; ++attempt) {
        dao::Database db;
        dao::Recordset rs;
        try {
            db = dao::Engine::openDatabase(ResolveFileName(config), site_secrets::connectString());
            rs = db.openRecordset(sql);
            // An empty table counts as an answer and ends the loop; only an exception leads to
            // another attempt.
            if (rs.eof()) {
                result = QStringLiteral("ERROR");
            } else {
                const vb::Variant value = rs[column];
                if (value.isNull())
                    result.clear();
                else if (const QString s = value.toText(); s.endsWith(QLatin1Char('/')))
                    result = vb::Trim(s.chopped(1));
                else
                    result = vb::Trim(s);
            }
            rs.close();
            db.close();
            break;
        } catch (...) {
            // The failure may come from closing, after a folder was read. That folder is dropped
            // and the next attempt reads it again.
            result = QStringLiteral("ERROR");
            // Closed one by one, so that a recordset that never opened or fails to close does not
            // keep the database from being closed.
            resume([&] { rs.close(); });
            resume([&] { db.close(); });
        }
    }
    // Case and surrounding blanks do not matter: " $app " in the column also means the program's
    // folder.
    if (vb::UCase(vb::Trim(result)) == QStringLiteral("$APP"))
        result = programFolder();
    return result;
}

// ---- compaction -------------------------------------------------------------------------------

struct Compaction {
    QString original;   // the database as it is found in its folder
    QString temporary;  // its compacted copy: the name with "X" before ".mdb"
};

// Folder "/srv/data/" and name "gConfig" give "/srv/data/gConfig.mdb" and
// "/srv/data/gConfigX.mdb", each then passed through ResolveFileName.
Compaction compactionOf(const QString& folder, const QString& name)
{
    const QString base = withoutTrailingSeparator(folder) + QLatin1Char('/');
    return {ResolveFileName(base + name + QStringLiteral(".mdb")),
            ResolveFileName(base + name + QStringLiteral("X.mdb"))};
}

// Sole use of the original keeps every connection, of this process or another, out until the
// compacted copy has replaced it by one rename: the database is never missing, never half-written,
// and nobody is left writing to the file that was replaced. A connection still open once the
// patience has run out makes this fail.
bool compactInPlace(const Compaction& c)
{
    if (!QFileInfo::exists(c.original))
        return false;
    // Declared outside the try so that the handler can still see whether the copy was taken.
    dao::SoleUse original;
    dao::SoleUse copy;
    try {
        // The original comes first: if it cannot be had, no copy has been started. Only this step
        // is given the patience to wait.
        original = dao::SoleUse(c.original, SoleUsePatience());
        copy = dao::SoleUse(c.temporary);
        dao::Engine::compactDatabase(original, copy, site_secrets::connectString());
        // A copy that fails its check never replaces the database.
        if (!dao::Engine::openDatabase(copy, site_secrets::connectString()).integrityFaults().isEmpty())
            throw std::runtime_error("the compacted copy fails the integrity check");
        original.replaceWith(copy);
        return true;
    } catch (...) {
        // If taking the copy itself failed, a file of that name is not this call's to remove.
        if (copy.held())
            resume([&] { copy.removeDatabase(); });  // ours, unfinished; the original is untouched
        return false;
    }
}

}  // namespace

ClsMainNeighbours& ClsMainHooks()
{
    // Built on the first call, so a window can set its hook whatever the order in which the
    // program's statics are initialised.
    static ClsMainNeighbours hooks;
    return hooks;
}

void EndProcessAtOnce() { ClsMainHooks().endProcess(); }

QString clsMain::Identify() const { return QStringLiteral("&290Pellorin"); }

Collection clsMain::Author() const
{
    return {QStringLiteral("Velmara Systems"), QStringLiteral("MSVS"), QStringLiteral("6.2")};
}

QString clsMain::coLogPic() const
{
    // The result is the same whether or not the logo reached the clipboard.
    resume([] { CopyLogoToClipboard(); });
    return QStringLiteral("%");
}

void clsMain::Drop() const { EndProcessAtOnce(); }

Collection clsMain::Register() const
{
    // Each line is added on its own. One that fails is left out, and the lines after it move up a
    // position.
    Collection items;
    resume([&] { items << QStringLiteral("Morv") + vb::Chr(153) + QStringLiteral(" Pellorin"); });
    resume([&] {
        items << QStringLiteral("Version %1.%2").arg(forms::app().major()).arg(forms::app().minor());
    });
    resume([&] { items << QStringLiteral("Copyright (C) Velmara Systems. All rights reserved."); });
    resume([&] { items << QStringLiteral("March 2nd, 2026"); });
    resume([&] {
        items << QStringLiteral("Manages company and contact information. Includes company associations, "
                                "company ratings, call time recording, and much more.");
    });
    resume([&] {
        items << QStringLiteral("Velmara Systems - www.velmara.example - support@velmara.example");
    });
    return items;
}

void clsMain::M_Execute() const
{
    // Cleared before the start-up runs, so that it does not see a target left by an earlier
    // M_ExecAlert.
    resume([] { Host().strAlertTarget.clear(); });
    resume([] { ClsMainHooks().startup(); });
}

void clsMain::M_ExecAlert(const QString& strOX) const
{
    // Set before the start-up runs, which can then read the target from the host context.
    resume([&] { Host().strAlertTarget = strOX; });
    resume([] { ClsMainHooks().startup(); });
}

void clsMain::R_PATH(const Collection& gPaths) const { takeItems(pathItems(), gPaths); }
void clsMain::R_USER(const Collection& strUinfo) const { takeItems(userItems(), strUinfo); }
void clsMain::R_FLAG(const Collection& strFlag) const { takeItems(flagItems(), strFlag); }

QString clsMain::CLOC() const
{
    // The override is not consulted here, unlike in DLOC; RRP makes that choice itself.
    QString folder;
    resume([&] { folder = withoutTrailingSeparator(programFolder()); });
    return folder;
}

QString clsMain::DLOC() const { return readConfigFolder(QStringLiteral("DozudiPath")); }
QString clsMain::ELOC() const { return readConfigFolder(QStringLiteral("DozudiBackup")); }

int16_t clsMain::RRP() const
{
    try {
        const QString data = DLOC();
        // With an override all three databases are looked for in that one folder; without one,
        // gConfig is looked for beside the program.
        const QString config = overrideSet() ? data : CLOC();
        // Nothing is touched while another compaction is running, nor while a copy is there without
        // its original (it may be all that is left): the clean-up leaves exactly those.
        if (!ClearLeftovers({data, config}).isEmpty())
            return 0;
        const std::vector<Compaction> databases = {
            compactionOf(data, QStringLiteral("rivedor")),
            compactionOf(data, QStringLiteral("gSecplg")),
            compactionOf(config, QStringLiteral("gConfig")),
        };
        // Stops at the first failure and undoes nothing: if gSecplg fails, rivedor is already
        // compacted and gConfig is not tried. So 0 does not mean that nothing changed.
        for (const Compaction& c : databases)
            if (!compactInPlace(c))
                return 0;
        return 1;
    } catch (...) {
        return 0;
    }
}

QString clsMain::Cert() const { return QStringLiteral("VSC-PELLORIN-290"); }
QString clsMain::CertDet() const { return QStringLiteral("VELMARA-PL-0400-290-STD"); }

QString clsMain::Ping() const
{
    QString version;
    // Version and notice are fetched separately, so either can be missing from the answer without
    // losing the other.
    resume([&] {
        const auto& app = forms::app();
        version = QStringLiteral("Pellorin v.%1.%2.%3\r\n").arg(app.major()).arg(app.minor()).arg(app.revision());
    });
    QString notice;
    resume([&] { notice = forms::app().legalCopyright(); });
    return version + notice;
}

uint8_t clsMain::cView(const QString& strCID, const QString& strCName) const
{
    // One of the two is enough to look a company up; with both blank the view is not called.
    if (vb::Trim(strCID).isEmpty() && vb::Trim(strCName).isEmpty())
        return 0;
    uint8_t shown = 0;
    resume([&] { shown = ClsMainHooks().companyView(strCID, strCName); });
    return shown;
}

void clsMain::SetOverride(const QString& strSitePath, const QString& strKey) const
{
    resume([&] {
        const QString code = site_secrets::overrideCode();
        // Without the test for an empty code, a blank key would equal it. The key is trimmed and
        // put in upper case but the code is not, so the code has to be held in upper case to
        // match.
        if (code.isEmpty() || vb::UCase(vb::Trim(strKey)) != code)
            return;
        // From here on DLOC and ELOC return this text. A blank path with the right key switches
        // the override off again.
        Host().strSiteOverridePath = vb::UCase(vb::Trim(strSitePath));
    });
}
