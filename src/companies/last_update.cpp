/*
 * Records who last changed a company and when, in its Listing row and in the main window's labels.
 * StampLastUpdate does both in a database operation of its own, while SaveNotesAndRating calls the
 * two halves itself.
 */
#include "companies/last_update.h"

#include "browser/browser.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/shown_company.h"
#include "common/windows_helpers.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <QDateTime>

void StampCompanyRow(dao::Database& db, qint64 listingRow)
{
    // Locale 1033 keeps the stored text the same whatever the user's regional settings; the labels
    // use the host's date format instead.
    const QString today = FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), QDateTime::currentDateTime(), 1033);
    // The row number is bound as a double, which holds whole numbers exactly up to 2^53.
    db.execute(QStringLiteral("Update Listing set Last_Update = ?, Last_By = ? where rowid = ?"),
               {today, Host().strUserFullName, static_cast<double>(listingRow)});
}

void ShowStamp()
{
    const HostContext& host = Host();
    ShowLastUpdate(vb::Format(QDateTime::currentDateTime(), host.strDateFormat), host.strUserFullName);
}

void StampLastUpdate()
{
    const SeenCompany seen = Shown().seen;
    const bool stamped = RunDatabaseOperation(
        QStringLiteral("PL369"), QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            if (const qint64 row = SeenListingRow(db, seen))
                StampCompanyRow(db, row);
        });
    if (!stamped)
        return;
    ShowStamp();
}
