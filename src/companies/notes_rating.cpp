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

void SaveNotesAndRating()
{
    frmMain& m = forms::get<frmMain>();
    // Only what this user changed: another user's notes or rating saved meanwhile stays. The button
    // may have been left enabled: the rights are checked here, where the row is written.
    const NotesAndRatingChanges changes = UnsavedNotesAndRating();
    const bool mayNote = changes.mayNote;
    if (!mayNote && !changes.mayRate)
        return;
    ShownCompany& shown = Shown();
    const QString code = ShownCode();
    const QString rating = shown.strRating;
    const bool notesChanged = changes.notes;
    const bool ratingChanged = changes.rating;
    if (notesChanged && HoldsRefusedControlCharacter(ShownNotes(), true)) {
        RefuseControlCharacter(QStringLiteral("Notes"));
        return;
    }
    bool gone = false;
    QString notes;
    QString stored;  // the company's name as stored, which another user may have changed
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL332"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            // Under the write lock: the company loaded, not one another user added under its code since.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            const qint64 row = SeenListingRow(db, shown.seen, stored);
            gone = row == 0;
            if (gone)
                return;
            if (mayNote) {
                notes = ShownNotes();
                notes.replace(QLatin1Char('\''), QLatin1Char('`'));
                m.Text1.setText(notes);
            }
            // spaces only: line breaks and tabs at either end are part of the notes
            if (notesChanged)
                db.execute(QStringLiteral("Update Listing SET Notes = ? where rowid = ?"),
                           {vb::Trim(notes), static_cast<double>(row)});
            if (ratingChanged)
                db.execute(QStringLiteral("Update Listing SET Rating = ? where rowid = ?"), {rating, static_cast<double>(row)});
            // the stamp commits with the change: a stamp of its own could fail after the change was stored
            StampCompanyRow(db, row);
        });
    if (!saved)
        return;
    if (gone) {
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was saved."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }
    if (mayNote)
        shown.loadedNotes = notes;
    if (ratingChanged)
        shown.loadedRating = rating;

    QString alerted = stored;
    resume([&] { RaiseCompanyAlert(1, alerted); });
    ShowStamp();
    WriteHostLog(QStringLiteral("Updated Comments / Rating : Company Code ") + code);
    ShowNotesSaveState();
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Record successfully updated."), forms::vbInformation, QStringLiteral("Success"));
}
