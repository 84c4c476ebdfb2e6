#include "companies/last_update.h"

#include "browser/browser.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/windows_helpers.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <QDateTime>

namespace {

void writeStamp(dao::Database& db, const QString& code)
{
    const QString today = FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), QDateTime::currentDateTime(), 1033);
    db.execute(QStringLiteral("Update Listing set Last_Update = ? where Vendor_Number = ?"), {today, code});
    db.execute(QStringLiteral("Update Listing set Last_By = ? where Vendor_Number = ?"), {Host().strUserFullName, code});
}

}  // namespace

void StampLastUpdate()
{
    const bool stamped = RunDatabaseOperation(
        QStringLiteral("PL369"), QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
        [&](DbSession& s) { writeStamp(s.openForWrite(DataFile(QStringLiteral("rivedor.mdb"))), ShownCode()); });
    if (!stamped)
        return;
    ShowOwnLastUpdate();
}

void WriteLastUpdate(dao::Database& db, const SeenCompany& company)
{
    writeStamp(db, company.code);
}

void ShowOwnLastUpdate()
{
    ShowLastUpdate(vb::Format(QDateTime::currentDateTime(), Host().strDateFormat), Host().strUserFullName);
}
