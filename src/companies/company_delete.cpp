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
    int oldIndex = -1;
    bool declined = false;
    const bool deleted = RunDatabaseOperation(
        QStringLiteral("PL324"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            oldIndex = m.Combo2.listIndex();
            const int answer = forms::MsgBox(QStringLiteral("Are you sure you want to delete ") + m.Label2.caption() +
                                                 QStringLiteral("?"),
                                             forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2,
                                             QStringLiteral("Delete Confirmation"));
            declined = answer != forms::vbYes;
            if (declined)
                return;
            const QString code = vb::Trim(m.Label22.caption());
            // One transaction: a failed attempt leaves the company whole, not without its people.
            dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
            db.execute(QStringLiteral("DELETE * from Listing where Vendor_Number = ?"), {code});
            db.execute(QStringLiteral("DELETE * from Dozudi_G where VNum = ?"), {code});
            db.execute(QStringLiteral("DELETE * from Relatives where Parent = ?"), {code});
            db.execute(QStringLiteral("DELETE * from Relatives where Child = ?"), {code});
            // Committed with the deletion: a cascade cut short after the commit is finished later.
            QueueCompanyDelete(db, m.Label2.caption());
        });
    if (!deleted || declined)
        return;

    // Siblings left naming the company have been reported; a plain success would hide that.
    bool siblingsDone = true;
    resume([&] { siblingsDone = CompanyHooks().cascadeCompanyDelete(); });
    WriteHostLog(QStringLiteral("Deleted Entry: ") + vb::UCase(m.Label2.caption()));
    resume([&] { m.Combo1.setVisible(false); });
    const QString category = m.Combo1.text();
    QString alerted = vb::Trim(m.Label2.caption());
    const QString gone = alerted;
    resume([&] { RaiseCompanyAlert(2, alerted); });
    resume([] { ApplyAccessRights(); });
    resume([&] { UpdateCompanyList(gone, std::nullopt); });
    resume([&] { ShowCategory(category); });
    resume([&] { m.Combo1.setVisible(true); });

    // The company before the deleted one, or the first from the third down.
    resume([&] {
        if (oldIndex > 2)
            m.Combo2.setListIndex(oldIndex - 1);
        else if (m.Combo2.listCount() > 0)
            m.Combo2.setListIndex(0);
    });
    resume([&] {
        m.Label45.setCaption(QString::number(m.Combo2.listIndex() + 1) + QStringLiteral(" / ") +
                             QString::number(m.Combo2.listCount()));
    });
    if (!AppSettings().blnBypassConfirm && siblingsDone)
        forms::MsgBox(QStringLiteral("Record successfully deleted."), forms::vbInformation, QStringLiteral("Success"));
}
