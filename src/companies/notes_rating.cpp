#include "companies/notes_rating.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "common/stored_text.h"
#include "companies/last_update.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"

namespace {

bool isRatingDigit(const QString& rating)
{
    return rating.size() == 1 && rating.at(0) >= QLatin1Char('0') && rating.at(0) <= QLatin1Char('5');
}

}  // namespace

void SaveNotesAndRating()
{
    frmMain& m = forms::get<frmMain>();
    // The button may have been left enabled: the rights are checked here, where the row is written.
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    const bool mayNote = level == 2 || (level == 1 && AppSettings().bytAddNotes == 1);
    const bool mayRate = level == 2 || (level == 1 && AppSettings().bytModRate == 1);
    if (!mayNote && !mayRate)
        return;
    if (mayNote && HoldsRefusedControlCharacter(ShownNotes(), true)) {
        RefuseControlCharacter(QStringLiteral("Notes"));
        return;
    }
    QString code;
    bool gone = false;
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL332"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            // Under the write lock: a company another user deleted meanwhile is not written to.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            code = ShownCode();
            gone = !CompanyExists(db, code);
            if (gone)
                return;
            int statements = 0;
            long changed = 0;
            if (mayNote) {
                QString notes = ShownNotes();
                notes.replace(QLatin1Char('\''), QLatin1Char('`'));
                m.Text1.setText(notes);
                ++statements;
                // spaces only: line breaks and tabs at either end are part of the notes
                changed += db.execute(QStringLiteral("Update Listing SET Notes = ? where Vendor_Number = ?"),
                                      {vb::Trim(notes), code});
            }
            const QString rating = Shown().strRating;
            if (mayRate && isRatingDigit(rating)) {
                ++statements;
                changed += db.execute(QStringLiteral("Update Listing SET Rating = ? where Vendor_Number = ?"), {rating, code});
            }
            // the rows counted, not assumed: a write that reached no row is no update
            gone = statements > 0 && changed == 0;
        });
    if (!saved)
        return;
    if (gone) {
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was saved."));
        return;
    }

    QString alerted = vb::Trim(ShownName());
    resume([&] { RaiseCompanyAlert(1, alerted); });
    StampLastUpdate();
    WriteHostLog(QStringLiteral("Updated Comments / Rating : Company Code ") + code);
    resume([&] { m.Command17.setEnabled(false); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Record successfully updated."), forms::vbInformation, QStringLiteral("Success"));
}
