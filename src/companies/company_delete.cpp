#include "companies/company_delete.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "companies/companies.h"
#include "companies/company_cascades.h"
#include "data/frame.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"

void DeleteCompany()
{
    if (!MayDeleteCompanies())
        return;
    frmMain& m = forms::get<frmMain>();
    // Asked once, before the work the frame may repeat: a busy database never asks again.
    const int oldIndex = SelectedCompanyIndex();
    if (forms::MsgBox(QStringLiteral("Are you sure you want to delete ") + ShownName() + QStringLiteral("?"),
                      forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2,
                      QStringLiteral("Delete Confirmation")) != forms::vbYes)
        return;
    const QString code = ShownCode();
    const QString name = ShownName();
    const bool deleted = RunDatabaseOperation(
        QStringLiteral("PL324"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            // One transaction: a failed attempt leaves the company whole, not without its people.
            dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
            db.execute(QStringLiteral("DELETE * from Listing where Vendor_Number = ?"), {code});
            db.execute(QStringLiteral("DELETE * from Dozudi_G where VNum = ?"), {code});
            db.execute(QStringLiteral("DELETE * from Relatives where Parent = ?"), {code});
            db.execute(QStringLiteral("DELETE * from Relatives where Child = ?"), {code});
            // Committed with the deletion: a cascade cut short after the commit is finished later.
            QueueCompanyDelete(db, name);
        });
    if (!deleted)
        return;

    // Siblings left naming the company have been reported; a plain success would hide that.
    bool siblingsDone = true;
    resume([&] { siblingsDone = CompanyHooks().cascadeCompanyDelete(); });
    WriteHostLog(QStringLiteral("Deleted Entry: ") + vb::UCase(ShownName()));
    resume([&] { m.Combo1.setVisible(false); });
    const QString category = FilterCategory();
    QString alerted = vb::Trim(ShownName());
    const QString gone = alerted;
    resume([&] { RaiseCompanyAlert(2, alerted); });
    RefreshAfterCompanyChange(CompanyChange::deleted(gone, category, oldIndex));
    if (!AppSettings().blnBypassConfirm && siblingsDone)
        forms::MsgBox(QStringLiteral("Record successfully deleted."), forms::vbInformation, QStringLiteral("Success"));
}
