/*
 * Saves the administration screen and the alert conditions, with the database work in lambdas
 * handed to RunDatabaseOperation. AdminScreenValues turns the screen into name and value pairs
 * whose prefix tells which database takes them; SaveAdminSettings writes the folders and the pairs
 * that changed, then updates the settings in memory. The alert functions find the rows behind the
 * condition the list showed in the same locked session that changes them. They pass what they
 * found out through captured flags, from which the result is chosen.
 */
#include "admin/admin_settings.h"

#include "admin/frmAdmin.h"
#include "common/host_context.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool ticked(const forms::CheckBox& box) { return box.value() == forms::vbChecked; }

// Ties a column to its check box and its variable through member pointers, so that plain loops
// over kFlags can read the screen and fill the settings.
struct FlagColumn {
    const char* column;
    forms::CheckBox frmAdmin::*box;
    uint8_t Settings::*variable;  // none for SysClose: the reload after the save sets it
};

}  // namespace

namespace {

// SaveAdminSettings keeps the ticks in a vector in the order of these rows and matches the two by
// index.
const FlagColumn kFlags[] = {
    {"SysClose", &frmAdmin::Check10, nullptr},
    {"DispInfo", &frmAdmin::Check2, &Settings::bytDispInfo},
    {"RegAdd", &frmAdmin::Check7, &Settings::bytRegAdd},
    {"RegEdit", &frmAdmin::Check8, &Settings::bytRegEdit},
    {"RegDel", &frmAdmin::Check6, &Settings::bytRegDel},
    {"Lookup", &frmAdmin::Check5, &Settings::bytLookup},
    {"ROPrint", &frmAdmin::Check3, &Settings::bytROPrint},
    {"AddNotes", &frmAdmin::Check9, &Settings::bytAddNotes},
    {"WebLinks", &frmAdmin::Check1, &Settings::bytWebLinks},
    {"MaxScreen", &frmAdmin::Check4, &Settings::bytMaxScreen},
    {"ConAssoc", &frmAdmin::Check14, &Settings::bytConAssoc},
    {"XLinks", &frmAdmin::Check12, &Settings::bytXLinks},
    {"CatBK", &frmAdmin::Check13, &Settings::bytCatBK},
    {"CatTrans", &frmAdmin::Check15, &Settings::bytCatTrans},
    {"PPreview", &frmAdmin::Check11, &Settings::bytPPreview},
    {"ModRate", &frmAdmin::Check16, &Settings::bytModRate},
    {"RepCreate", &frmAdmin::Check17, &Settings::bytRepCreate},
};

// Where each value of the screen is stored: the folders in gConfig, the numbering and the flags in
// gSecurity, the confirmation bypass in Keys.
const QString kConfig = QStringLiteral("gConfig.");
const QString kSecurity = QStringLiteral("gSecurity.");
const QString kKeys = QStringLiteral("Keys.");

QString withoutTrailingSeparator(const QString& folder) { return folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder; }

// Val reads the leading number, floor drops its fraction and max stops it at zero: "12.7" gives
// "12", while "-3" and text without a number give "0".
QString nextNumberOf(const frmAdmin& screen)
{
    return vb::Variant(std::max(0.0, std::floor(vb::Val(screen.Text5.text())))).toText();
}

}  // namespace

// The two folders must stay first: SaveAdminSettings takes the first two entries as the folders.
SettingValues AdminScreenValues()
{
    const frmAdmin& screen = forms::get<frmAdmin>();
    const auto one = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    SettingValues values{{kConfig + QStringLiteral("DozudiPath"), withoutTrailingSeparator(screen.Text6.text())},
                         {kConfig + QStringLiteral("DozudiBackup"), withoutTrailingSeparator(screen.Text2.text())},
                         {kSecurity + QStringLiteral("AutoInc"), one(screen.Option2.value())}};
    // With automatic numbering off the list carries no NextNum, so a save has no next code to
    // write.
    if (screen.Option2.value())
        values.emplace_back(kSecurity + QStringLiteral("NextNum"), nextNumberOf(screen));
    for (const FlagColumn& f : kFlags)
        values.emplace_back(kSecurity + QString::fromLatin1(f.column), one(ticked(screen.*f.box)));
    values.emplace_back(kKeys + QStringLiteral("BCONF"), one(ticked(screen.Check18)));
    return values;
}

bool SaveAdminSettings()
{
    frmAdmin& screen = forms::get<frmAdmin>();
    const QString overridePath = vb::Trim(Host().strSiteOverridePath);
    const QString configFolder = overridePath.isEmpty() ? ProgramFolder() : overridePath;
    for (forms::TextBox* box : {&screen.Text6, &screen.Text2})
        if (box->text().endsWith(QLatin1Char('/')))
            box->setText(box->text().chopped(1));

    const bool automatic = screen.Option2.value();
    // AdminScreenValues turns a negative code into 0 by itself; changing the box makes the screen
    // show what is stored.
    if (automatic && vb::Val(screen.Text5.text()) < 0)
        screen.Text5.setText(QStringLiteral("0"));
    std::vector<bool> on;
    for (const FlagColumn& f : kFlags)
        on.push_back(ticked(screen.*f.box));
    const bool bypass = ticked(screen.Check18);
    // Only what the administrator changed: another administrator's change to another setting, or a
    // code handed out meanwhile (NextNum), stays as stored.
    // The folders are written whatever was typed: their boxes show the folders as the load worked them
    // out (upper case, or the site override), which a save stores.
    const SettingValues now = AdminScreenValues();
    SettingValues changed = ChangedSettings(screen.shown, now);
    // A folder that did change would otherwise be in the list twice once both are put in front.
    std::erase_if(changed, [](const auto& v) { return v.first.startsWith(kConfig); });
    changed.insert(changed.begin(), now.begin(), now.begin() + 2);  // the two folders lead the values

    // The three databases change together: each attempt writes all of them, and the frame commits
    // them only once every statement has run.
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL322"), QStringLiteral("Update Error"), QStringLiteral("Could not save administration data."),
        [&](DbSession& s) {
            // Each database opened once, when the first of its values is written.
            dao::Database* config = nullptr;
            dao::Database* security = nullptr;
            dao::Database* contacts = nullptr;
            // The folders are always in the list, so gConfig is opened at every save; the other
            // two databases are opened only when one of their values changed.
            for (const auto& [name, value] : changed) {
                if (name.startsWith(kConfig)) {
                    if (!config)
                        config = &s.openForWrite(JoinPath(configFolder, QStringLiteral("gConfig.mdb")));
                    // A parameter cannot stand for a column, so the name goes into the statement's
                    // text; it comes from the constants above, never from typing. Cutting the 8
                    // characters of the prefix turns gConfig.DozudiPath into DozudiPath.
                    config->execute(QStringLiteral("Update gConfig SET %1 = ?").arg(name.mid(kConfig.size())), {value});
                } else if (name.startsWith(kSecurity)) {
                    if (!security)
                        security = &s.openForWrite(DataFile(QStringLiteral("gSecplg.mdb")));
                    security->execute(QStringLiteral("Update gSecurity SET %1 = ?").arg(name.mid(kSecurity.size())), {value});
                } else {
                    if (!contacts)
                        contacts = &s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
                    // Keys has a row for each setting, so here the name is a value too and goes in
                    // as a parameter.
                    contacts->execute(QStringLiteral("Update Keys Set [Val] = ? where [Key] = ?"), {value, name.mid(kKeys.size())});
                }
            }
        });
    if (!saved)
        return false;
    Settings& st = AppSettings();
    st.bytAutoInc = automatic ? 1 : 0;
    // The row without a variable, SysClose, is skipped; the others take the ticks read before the
    // save.
    for (size_t i = 0; i < std::size(kFlags); ++i)
        if (kFlags[i].variable)
            st.*kFlags[i].variable = on[i] ? 1 : 0;
    st.blnBypassConfirm = bypass;
    return true;
}

// The order of the columns matters: SaveAlertCondition reads a seen record's key as user, type and
// priority at 0, 1 and 2.
const RecordTable& AlertRecords()
{
    static const RecordTable alerts{QStringLiteral("Alerts"),
                                    {QStringLiteral("AlertUser"), QStringLiteral("AlertType"), QStringLiteral("AlertPr")}};
    return alerts;
}

// A new condition goes straight to the insert. An edit finds the stored rows, merges the user's
// changes into them, checks that the new place is free, then deletes the old rows and inserts one.
// Both early returns come before the first write.
AlertSaveResult SaveAlertCondition(const AlertCondition& alert, const std::optional<SeenRecord>& edited)
{
    bool taken = false;
    bool gone = false;
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL384"), QStringLiteral("Update Failed"), QStringLiteral("Could not create alert."),
        [&](DbSession& s) {
            // The lambda may run again for another attempt, and a finding from the earlier one
            // must not carry over.
            taken = false;
            gone = false;
            // Held from the look-up to the insert, so no one else stores the same pair in between.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            AlertCondition stored = alert;
            QList<qint64> rows;
            if (edited) {
                rows = SeenRecordRows(db, AlertRecords(), *edited);
                gone = rows.isEmpty();
                if (gone)
                    return;
                // The rows are copies of one condition, so the first speaks for all of them.
                dao::Recordset rs = db.openRecordset(
                    QStringLiteral("SELECT AlertUser, AlertType, AlertPr FROM Alerts WHERE rowid = ?"), {static_cast<double>(rows.first())});
                const AlertCondition now{vb::Trim(rs[QStringLiteral("AlertUser")].textOrEmpty()),
                                         vb::Trim(rs[QStringLiteral("AlertType")].textOrEmpty()),
                                         vb::Trim(rs[QStringLiteral("AlertPr")].textOrEmpty())};
                rs.close();
                // What the user changed goes onto the condition as stored now: a user is the same
                // whatever the case.
                const QStringList& was = edited->key;
                // Say the list showed ANN, ADD, LOW, the stored priority is now HIGH, and the user
                // changed only the type to DEL. The type differs from the one shown and is taken
                // over; the priority equals the one shown, so HIGH stays, and ANN, DEL, HIGH is
                // stored.
                stored = now;
                if (vb::UCase(alert.user) != vb::UCase(was.value(0)))
                    stored.user = alert.user;
                // Only the shown value is put into upper case, so the caller must pass type and
                // priority in upper case already, or an untouched one counts as changed.
                if (alert.type != vb::UCase(was.value(1)))
                    stored.type = alert.type;
                if (alert.priority != vb::UCase(was.value(2)))
                    stored.priority = alert.priority;
                // A change of priority alone, or of letter case, stays on the same user and type
                // and needs no search. The edited condition's own rows do not count as taken.
                if (vb::UCase(stored.user) != vb::UCase(now.user) || vb::UCase(stored.type) != vb::UCase(now.type)) {
                    for (dao::Recordset other = db.openRecordset(
                             QStringLiteral("SELECT rowid FROM Alerts WHERE Trim(Nz(AlertUser, '')) = ? AND Trim(Nz(AlertType, '')) = ?"),
                             {stored.user, stored.type});
                         !other.eof() && !taken; other.moveNext())
                        taken = !rows.contains(static_cast<qint64>(other.field(0).toDouble()));
                    if (taken)
                        return;
                }
                // Every copy goes and a single row comes back, so editing a condition stored three
                // times leaves it stored once.
                for (const qint64 row : rows)
                    db.execute(QStringLiteral("DELETE * FROM Alerts WHERE rowid = ?"), {static_cast<double>(row)});
            }
            db.execute(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"),
                       {stored.user, stored.type, stored.priority});
        });
    // These two are asked before saved, because an early return ends the lambda normally and does
    // not count as a failure.
    if (taken)
        return AlertSaveResult::Taken;
    if (gone)
        return AlertSaveResult::Gone;
    return saved ? AlertSaveResult::Stored : AlertSaveResult::Failed;
}

// Looks up and deletes under one lock, so the rows found are the rows deleted. With no rows the
// loop does nothing and the answer is Gone.
AlertDeleteResult DeleteAlertCondition(const SeenRecord& shown)
{
    bool gone = false;
    const bool deleted = RunDatabaseOperation(
        QStringLiteral("PL386"), QStringLiteral("Update Failed"), QStringLiteral("Could not delete alert."),
        [&](DbSession& s) {
            s.setBoxTitle(QStringLiteral("Updated Failed"));
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            const QList<qint64> rows = SeenRecordRows(db, AlertRecords(), shown);
            gone = rows.isEmpty();
            for (const qint64 row : rows)
                db.execute(QStringLiteral("DELETE * FROM Alerts WHERE rowid = ?"), {static_cast<double>(row)});
        });
    // Failure is asked first, since gone may have been set by an attempt that then failed.
    if (!deleted)
        return AlertDeleteResult::Failed;
    return gone ? AlertDeleteResult::Gone : AlertDeleteResult::Deleted;
}
