#include "companies/company_cascades.h"

#include "common/host_log.h"
#include "common/resume.h"
#include "common/sibling_folders.h"
#include "data/frame.h"
#include "platform/automation/automation.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/variant.h"

#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQueue = QStringLiteral("SiblingCascades");
const QString kDelete = QStringLiteral("DELETE");
const QString kRename = QStringLiteral("RENAME");

// Positions in kSiblingAddIns.
enum class Sibling { Equipment, Inventory, Maintenance, Purchasing };

const SiblingAddIn& addInOf(Sibling s) { return kSiblingAddIns[static_cast<int>(s)]; }
QString nameOf(Sibling s) { return QString::fromLatin1(addInOf(s).name); }
QString folderOf(Sibling s) { return Siblings().*addInOf(s).folder; }

// A sibling that reports no folder, or "ERROR", is not installed for our purposes.
bool installed(const QString& folder)
{
    const QString trimmed = vb::Trim(folder);
    return !trimmed.isEmpty() && trimmed != QLatin1String("ERROR");
}

struct Statement {
    QString sql;
    dao::Params params;
    bool notesInventory = false;  // a select whose rows mean the company named inventory items
};

// One sibling file's part of a cascade, as queued: the file is done once its row is gone.
struct Entry {
    long id = 0;  // 0: not queued (a file from before the queue existed)
    QString action;
    QString oldName;
    QString newName;
    QString file;
};

// The files a cascade reaches, in the order they are done.
QStringList filesOf(const QString& action)
{
    QStringList files{QStringLiteral("assetreg.mdb"), QStringLiteral("stockreg.mdb"), QStringLiteral("jobplan.mdb"),
                      QStringLiteral("jobdone.mdb")};
    if (action == kRename)
        files << QStringLiteral("orderbook.mdb");  // purchasing keeps the orders of a deleted company
    return files;
}

Sibling siblingOf(const QString& file)
{
    if (file == QLatin1String("assetreg.mdb"))
        return Sibling::Equipment;
    if (file == QLatin1String("stockreg.mdb"))
        return Sibling::Inventory;
    if (file == QLatin1String("orderbook.mdb"))
        return Sibling::Purchasing;
    return Sibling::Maintenance;
}

// What one file's part does. Every statement finds the rows by the old name, so doing a part again
// changes nothing more.
std::vector<Statement> statementsOf(const Entry& e)
{
    const QString contact = QStringLiteral(" and RoutType = 'CONTACT'");
    if (e.action == kDelete) {
        const dao::Params name{e.oldName};
        if (e.file == QLatin1String("assetreg.mdb"))
            return {{QStringLiteral("Update Equip set eManufacturer = '' where eManufacturer = ?"), name}};
        if (e.file == QLatin1String("stockreg.mdb"))
            return {{QStringLiteral("Select * from MfgVend where CompName = ?"), name, true},
                    {QStringLiteral("Delete * from MfgVend where CompName = ?"), name}};
        if (e.file == QLatin1String("jobplan.mdb"))
            return {{QStringLiteral("Delete * from JobPlan where Contractor = ?"), name},
                    {QStringLiteral("Delete * from OpenWO where Contractor = ?"), name},
                    {QStringLiteral("Delete * from OpenWO where RoutItem = ?") + contact, name},
                    {QStringLiteral("Delete * from rTasks where RoutItem = ?") + contact, name}};
        if (e.file == QLatin1String("jobdone.mdb"))
            return {{QStringLiteral("Delete * from JobDone where RoutItem = ?") + contact, name},
                    {QStringLiteral("Delete * from JobDone where Contractor = ?"), name}};
        return {};
    }
    const dao::Params names{e.newName, e.oldName};
    if (e.file == QLatin1String("assetreg.mdb"))
        return {{QStringLiteral("Update Equip set eManufacturer = ? where eManufacturer = ?"), names}};
    if (e.file == QLatin1String("stockreg.mdb"))
        return {{QStringLiteral("Update MfgVend set CompName = ? where CompName = ?"), names}};
    if (e.file == QLatin1String("jobplan.mdb"))
        return {{QStringLiteral("Update JobPlan set Contractor = ? where Contractor = ?"), names},
                {QStringLiteral("Update OpenWO set Contractor = ? where Contractor = ?"), names},
                {QStringLiteral("Update OpenWO set RoutItem = ? where RoutItem = ?") + contact, names},
                {QStringLiteral("Update rTasks set RoutItem = ? where RoutItem = ?") + contact, names}};
    // completed work orders keep the old contractor
    if (e.file == QLatin1String("jobdone.mdb"))
        return {{QStringLiteral("Update JobDone set RoutItem = ? where RoutItem = ?") + contact, names}};
    if (e.file == QLatin1String("orderbook.mdb"))
        return {{QStringLiteral("Update Header set Supplier = ? where Supplier = ?"), names},
                {QStringLiteral("Update DefBT set Name = ? where Name = ?"), names},
                {QStringLiteral("Update DefST set Name = ? where Name = ?"), names},
                {QStringLiteral("Update Header set BillTo = ? where BillTo = ?"), names},
                {QStringLiteral("Update Header set ShipTo = ? where ShipTo = ?"), names}};
    return {};
}

std::vector<Entry> unqueued(const QString& action, const QString& oldName, const QString& newName)
{
    std::vector<Entry> entries;
    for (const QString& file : filesOf(action))
        entries.push_back({0, action, oldName, newName, file});
    return entries;
}

// The queue in the order it was written; nothing (and false) when it cannot be read.
bool readQueue(std::vector<Entry>& entries, bool& queueExists)
{
    return RunDatabaseOperation(
        QStringLiteral("PL395"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            entries.clear();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            queueExists = db.tableExists(kQueue);
            if (!queueExists)
                return;
            for (dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT CascadeID, Action, OldName, NewName, DataFile "
                                                                     "FROM SiblingCascades ORDER BY CascadeID"));
                 !rs.eof(); rs.moveNext())
                entries.push_back({rs.field(0).toLong(), rs.field(1).textOrEmpty(), rs.field(2).textOrEmpty(),
                                   rs.field(3).textOrEmpty(), rs.field(4).textOrEmpty()});
        },
        FailureReport::LogOnly);
}

void clearEntry(const Entry& e)
{
    if (e.id == 0)
        return;
    RunDatabaseOperation(
        QStringLiteral("PL396"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")))
                .execute(QStringLiteral("DELETE * FROM SiblingCascades WHERE CascadeID = ?"), {vb::Variant(static_cast<int32_t>(e.id))});
        },
        FailureReport::LogOnly);
}

// What became of the cascade the user has just started; older ones left pending are only logged.
class Outcome {
public:
    bool inventoryFound = false;
    QList<Sibling> failed;

    void warnIfIncomplete(const QString& company, const QString& done) const
    {
        if (failed.isEmpty())
            return;
        QStringList names;
        for (Sibling s : failed)
            names << nameOf(s);
        forms::MsgBox(QStringLiteral("The company was %1, but the data of these add-ins could not all be updated:").arg(done) +
                          kCrLf + kCrLf + names.join(kCrLf) + kCrLf + kCrLf + QStringLiteral("Their records may still name ") +
                          company + QStringLiteral(".") + kCrLf + QStringLiteral("The host log holds the details."),
                      forms::vbOKOnly | forms::vbExclamation, QStringLiteral("Sibling Add-ins Not Updated"));
    }
};

void logFailure(const Entry& e, const QString& sql, const std::exception& error)
{
    QString line = QStringLiteral("ERROR: Sibling Update Failed : ") + nameOf(siblingOf(e.file)) + QLatin1Char(' ') + e.file;
    if (!sql.isEmpty())
        line += QStringLiteral(" : ") + sql;
    WriteHostLog(line + QStringLiteral(" : ") + DatabaseErrorText(error));
}

// One file's part: true when every statement went through. A file or statement that fails is logged
// and the next one runs, as the siblings' own data is theirs to keep consistent.
bool runEntry(const Entry& e, const QString& folder, Outcome& outcome)
{
    dao::Database db;
    try {
        db = OpenDatabaseFile(folder + QLatin1Char('/') + e.file);
    } catch (const std::exception& error) {
        logFailure(e, QString(), error);
        return false;
    }
    bool done = true;
    for (const Statement& st : statementsOf(e)) {
        try {
            if (st.notesInventory) {
                dao::Query q = db.prepare(st.sql);
                q.run(st.params);
                if (q.next())
                    outcome.inventoryFound = true;
            } else {
                db.execute(st.sql, st.params);
            }
        } catch (const std::exception& error) {
            logFailure(e, st.sql, error);
            done = false;
        }
    }
    resume([&] { db.close(); });
    return done;
}

// Asks each sibling for its folder, as LoadSiblingDataFolders does, and answers which ones answered:
// a sibling that did not (not running yet, or failing) keeps what it said before, and its queued parts
// wait rather than being taken for those of a sibling that is not installed.
QList<Sibling> askFolders()
{
    QList<Sibling> answered;
    for (const Sibling s : {Sibling::Equipment, Sibling::Inventory, Sibling::Maintenance, Sibling::Purchasing}) {
        try {
            const automation::ObjectPtr sibling = CreateSiblingObject(nameOf(s) + QStringLiteral(".clsMain"));
            Siblings().*addInOf(s).folder = vb::Trim(sibling->call(QStringLiteral("DLOC")).textOrEmpty());
            answered << s;
        } catch (const vb::RuntimeError&) {
        }
    }
    return answered;
}

// Runs the queued parts in the order they were written, each cleared once done (or its sibling not
// installed); a part that fails stays queued for the next start-up or deletion. `extra` runs after
// the queue (a cascade that could not be queued). The parts of the cascade `current` names are those
// whose outcome is answered.
Outcome runCascades(const std::vector<Entry>& queue, const std::vector<Entry>& extra, const Entry* current)
{
    Outcome mine;
    std::optional<QList<Sibling>> answered;
    auto run = [&](const Entry& e) {
        const bool isCurrent = current && e.action == current->action && e.oldName == current->oldName &&
                               e.newName == current->newName;
        Outcome earlier;
        Outcome& outcome = isCurrent ? mine : earlier;
        if (!answered)
            answered = askFolders();
        const Sibling sibling = siblingOf(e.file);
        const QString folder = folderOf(sibling);
        // a sibling that said it is not installed is passed over; one that did not answer is waited for
        bool done = answered->contains(sibling);
        if (installed(folder)) {
            done = runEntry(e, vb::Trim(folder), outcome);
            if (!done && !outcome.failed.contains(sibling))
                outcome.failed << sibling;
        }
        if (done)
            clearEntry(e);
        // an earlier deletion finished now is only logged: its user is not the one at the keyboard
        if (earlier.inventoryFound)
            WriteHostLog(QStringLiteral("Std. Cost Warning for item: ") + e.oldName);
    };
    for (const Entry& e : queue)
        run(e);
    for (const Entry& e : extra)
        run(e);
    return mine;
}

void queue(dao::Database& db, const QString& action, const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || !db.tableExists(kQueue))
        return;
    for (const QString& file : filesOf(action))
        db.execute(QStringLiteral("INSERT INTO SiblingCascades (Action, OldName, NewName, DataFile) VALUES (?, ?, ?, ?)"),
                   {action, oldName, newName, file});
}

// The cascade just started by this user: the queue (older parts first), then its own parts.
Outcome runOwn(const QString& action, const QString& oldName, const QString& newName)
{
    std::vector<Entry> pending;
    bool queueExists = false;
    readQueue(pending, queueExists);
    const Entry current{0, action, oldName, newName, QString()};
    bool queued = false;
    for (const Entry& e : pending)
        queued = queued || (e.action == action && e.oldName == oldName && e.newName == newName);
    // Without the queue (a site not yet upgraded, or it could not be read) the cascade runs as it is.
    return runCascades(pending, queued ? std::vector<Entry>{} : unqueued(action, oldName, newName), &current);
}

}  // namespace

void QueueCompanyDelete(dao::Database& db, const QString& name)
{
    queue(db, kDelete, vb::UCase(vb::Trim(name)), QString());
}

void QueueCompanyRename(dao::Database& db, const QString& from, const QString& to)
{
    const QString o = vb::UCase(vb::Trim(from));
    const QString w = vb::UCase(vb::Trim(to));
    if (w.isEmpty())
        return;
    queue(db, kRename, o, w);
}

bool CascadeCompanyDelete(const QString& name)
{
    const QString n = vb::UCase(vb::Trim(name));
    if (n.isEmpty())
        return true;  // would pick every sibling row that names no company
    const Outcome outcome = runOwn(kDelete, n, QString());
    if (outcome.inventoryFound) {
        WriteHostLog(QStringLiteral("Std. Cost Warning for item: ") + n);
        forms::MsgBox(QStringLiteral("Associated inventory has been detected for this company.") + kCrLf + kCrLf +
                          QStringLiteral("Deleting a company from your system may have an impact on your") + kCrLf +
                          QStringLiteral("current standard cost for inventoried items.") + kCrLf + kCrLf +
                          QStringLiteral("If using standard cost calculations, it is recommended that you") + kCrLf +
                          QStringLiteral("have the system recalculate the standard costs for all inventoried items.") +
                          kCrLf + QStringLiteral("(Refer to the Kesmund's help file for additional details.)"),
                      forms::vbOKOnly | forms::vbInformation, QStringLiteral("Important Notice"));
    }
    outcome.warnIfIncomplete(n, QStringLiteral("deleted"));
    return outcome.failed.isEmpty();
}

bool CascadeCompanyRename(const QString& from, const QString& to)
{
    const QString o = vb::UCase(vb::Trim(from));
    const QString w = vb::UCase(vb::Trim(to));
    if (o.isEmpty() || w.isEmpty())
        return true;  // a blank old name would pick every sibling row that names no company
    const Outcome outcome = runOwn(kRename, o, w);
    outcome.warnIfIncomplete(o, QStringLiteral("renamed"));
    return outcome.failed.isEmpty();
}

void FinishPendingCascades()
{
    std::vector<Entry> pending;
    bool queueExists = false;
    if (!readQueue(pending, queueExists) || pending.empty())
        return;  // the siblings are not asked for their folders when nothing waits
    runCascades(pending, {}, nullptr);
}
