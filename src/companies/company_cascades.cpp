#include "companies/company_cascades.h"

#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/sibling_folders.h"
#include "companies/frmAddEntry.h"
#include "data/frame.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/variant.h"

#include <QStringList>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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

struct SiblingFile {
    Sibling sibling;
    QString file;
    std::vector<Statement> statements;
};

class Cascade {
public:
    explicit Cascade(QString company) : company_(std::move(company)) {}

    // Runs the files in order, skipping those of siblings without a folder.
    void run(const std::vector<SiblingFile>& files)
    {
        LoadSiblingDataFolders();
        for (const SiblingFile& f : files) {
            const QString folder = folderOf(f.sibling);
            if (installed(folder))
                runFile(f, vb::Trim(folder));
        }
    }

    bool inventoryFound() const { return inventoryFound_; }
    bool complete() const { return failed_.isEmpty(); }

    // Once, after the cascade: which siblings may still name the company.
    void warnIfIncomplete(const QString& done) const
    {
        if (complete())
            return;
        QStringList names;
        for (Sibling s : failed_)
            names << nameOf(s);
        forms::MsgBox(QStringLiteral("The company was %1, but the data of these add-ins could not all be updated:").arg(done) +
                          kCrLf + kCrLf + names.join(kCrLf) + kCrLf + kCrLf + QStringLiteral("Their records may still name ") +
                          company_ + QStringLiteral(".") + kCrLf + QStringLiteral("The host log holds the details."),
                      forms::vbOKOnly | forms::vbExclamation, QStringLiteral("Sibling Add-ins Not Updated"));
    }

private:
    void runFile(const SiblingFile& f, const QString& folder)
    {
        dao::Database db;
        try {
            db = OpenDatabaseFile(folder + QLatin1Char('/') + f.file);
        } catch (const std::exception& e) {
            fail(f, QString(), e);
            return;
        }
        for (const Statement& st : f.statements) {
            try {
                if (st.notesInventory) {
                    dao::Query q = db.prepare(st.sql);
                    q.run(st.params);
                    if (q.next())
                        inventoryFound_ = true;
                } else {
                    db.execute(st.sql, st.params);
                }
            } catch (const std::exception& e) {
                fail(f, st.sql, e);
            }
        }
        resume([&] { db.close(); });
    }

    void fail(const SiblingFile& f, const QString& sql, const std::exception& e)
    {
        QString line = QStringLiteral("ERROR: Sibling Update Failed : ") + nameOf(f.sibling) + QLatin1Char(' ') + f.file;
        if (!sql.isEmpty())
            line += QStringLiteral(" : ") + sql;
        WriteHostLog(line + QStringLiteral(" : ") + DatabaseErrorText(e));
        if (!failed_.contains(f.sibling))
            failed_ << f.sibling;
    }

    QString company_;
    bool inventoryFound_ = false;
    QList<Sibling> failed_;
};

}  // namespace

bool CascadeCompanyDelete()
{
    const QString n = vb::UCase(vb::Trim(forms::get<frmMain>().Label2.caption()));
    if (n.isEmpty())
        return true;  // would pick every sibling row that names no company
    const dao::Params name{n};
    const QString contact = QStringLiteral(" and RoutType = 'CONTACT'");
    Cascade cascade(n);
    cascade.run({
        {Sibling::Equipment, QStringLiteral("assetreg.mdb"),
         {{QStringLiteral("Update Equip set eManufacturer = '' where eManufacturer = ?"), name}}},
        {Sibling::Inventory, QStringLiteral("stockreg.mdb"),
         {{QStringLiteral("Select * from MfgVend where CompName = ?"), name, true},
          {QStringLiteral("Delete * from MfgVend where CompName = ?"), name}}},
        {Sibling::Maintenance, QStringLiteral("jobplan.mdb"),
         {{QStringLiteral("Delete * from JobPlan where Contractor = ?"), name},
          {QStringLiteral("Delete * from OpenWO where Contractor = ?"), name},
          {QStringLiteral("Delete * from OpenWO where RoutItem = ?") + contact, name},
          {QStringLiteral("Delete * from rTasks where RoutItem = ?") + contact, name}}},
        {Sibling::Maintenance, QStringLiteral("jobdone.mdb"),
         {{QStringLiteral("Delete * from JobDone where RoutItem = ?") + contact, name},
          {QStringLiteral("Delete * from JobDone where Contractor = ?"), name}}},
    });
    if (cascade.inventoryFound()) {
        WriteHostLog(QStringLiteral("Std. Cost Warning for item: ") + n);
        forms::MsgBox(QStringLiteral("Associated inventory has been detected for this company.") + kCrLf + kCrLf +
                          QStringLiteral("Deleting a company from your system may have an impact on your") + kCrLf +
                          QStringLiteral("current standard cost for inventoried items.") + kCrLf + kCrLf +
                          QStringLiteral("If using standard cost calculations, it is recommended that you") + kCrLf +
                          QStringLiteral("have the system recalculate the standard costs for all inventoried items.") +
                          kCrLf + QStringLiteral("(Refer to the Kesmund's help file for additional details.)"),
                      forms::vbOKOnly | forms::vbInformation, QStringLiteral("Important Notice"));
    }
    cascade.warnIfIncomplete(QStringLiteral("deleted"));
    return cascade.complete();
}

bool CascadeCompanyRename()
{
    const frmAddEntry& f = forms::get<frmAddEntry>();
    const QString o = vb::UCase(vb::Trim(f.lblOrgCo.caption()));
    const QString w = vb::UCase(vb::Trim(f.Text2.text()));
    if (o.isEmpty() || w.isEmpty())
        return true;  // a blank old name would pick every sibling row that names no company
    const dao::Params names{w, o};
    const QString contact = QStringLiteral(" and RoutType = 'CONTACT'");
    Cascade cascade(o);
    cascade.run({
        {Sibling::Equipment, QStringLiteral("assetreg.mdb"),
         {{QStringLiteral("Update Equip set eManufacturer = ? where eManufacturer = ?"), names}}},
        {Sibling::Inventory, QStringLiteral("stockreg.mdb"),
         {{QStringLiteral("Update MfgVend set CompName = ? where CompName = ?"), names}}},
        {Sibling::Maintenance, QStringLiteral("jobplan.mdb"),
         {{QStringLiteral("Update JobPlan set Contractor = ? where Contractor = ?"), names},
          {QStringLiteral("Update OpenWO set Contractor = ? where Contractor = ?"), names},
          {QStringLiteral("Update OpenWO set RoutItem = ? where RoutItem = ?") + contact, names},
          {QStringLiteral("Update rTasks set RoutItem = ? where RoutItem = ?") + contact, names}}},
        {Sibling::Maintenance, QStringLiteral("jobdone.mdb"),
         {{QStringLiteral("Update JobDone set RoutItem = ? where RoutItem = ?") + contact, names}}},
        {Sibling::Purchasing, QStringLiteral("orderbook.mdb"),
         {{QStringLiteral("Update Header set Supplier = ? where Supplier = ?"), names},
          {QStringLiteral("Update DefBT set Name = ? where Name = ?"), names},
          {QStringLiteral("Update DefST set Name = ? where Name = ?"), names},
          {QStringLiteral("Update Header set BillTo = ? where BillTo = ?"), names},
          {QStringLiteral("Update Header set ShipTo = ? where ShipTo = ?"), names}}},
    });
    cascade.warnIfIncomplete(QStringLiteral("renamed"));
    return cascade.complete();
}
