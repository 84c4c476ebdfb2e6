#include "companies/company_delete.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "companies/companies.h"
#include "companies/company_cascades.h"
#include "data/company_rows.h"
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
    // The company loaded, not one another user added under its code since; its name as stored, which
    // another user may have changed, is the one the siblings hold.
    const SeenCompany seen = Shown().seen;
    QString stored;
    bool gone = false;
    const bool deleted = RunDatabaseOperation(
        QStringLiteral("PL324"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            // One transaction: a failed attempt leaves the company whole, not without its people.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            const qint64 row = SeenListingRow(db, seen);
            gone = row == 0;
            if (gone)
                return;
            stored = StoredCompanyName(db, seen);
            db.execute(QStringLiteral("DELETE * from Listing where rowid = ?"), {static_cast<double>(row)});
            db.execute(QStringLiteral("DELETE * from Dozudi_G where VNum = ?"), {seen.code});
            db.execute(QStringLiteral("DELETE * from Relatives where Parent = ?"), {seen.code});
            db.execute(QStringLiteral("DELETE * from Relatives where Child = ?"), {seen.code});
            // Committed with the deletion: a cascade cut short after the commit is finished later.
            QueueCompanyDelete(db, stored);
        });
    if (!deleted)
        return;
    if (gone) {
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was deleted."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }

    // Siblings left naming the company have been reported; a plain success would hide that.
    bool siblingsDone = true;
    resume([&] { siblingsDone = CompanyHooks().cascadeCompanyDelete(stored); });
    WriteHostLog(QStringLiteral("Deleted Entry: ") + vb::UCase(ShownName()));
    resume([&] { m.Combo1.setVisible(false); });
    const QString category = FilterCategory();
    const QString listed = vb::Trim(ShownName());
    QString alerted = stored;
    resume([&] { RaiseCompanyAlert(2, alerted); });
    RefreshAfterCompanyChange(CompanyChange::deleted(listed, category, oldIndex));
    if (!AppSettings().blnBypassConfirm && siblingsDone)
        forms::MsgBox(QStringLiteral("Record successfully deleted."), forms::vbInformation, QStringLiteral("Success"));
}
