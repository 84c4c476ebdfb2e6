#include "companies/last_update.h"

#include "browser/browser.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/windows_helpers.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <QDateTime>

void StampLastUpdate()
{
    const HostContext& host = Host();
    const bool stamped = RunDatabaseOperation(
        QStringLiteral("PL369"), QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            const QString code = ShownCode();
            const QString today = FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), QDateTime::currentDateTime(), 1033);
            dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
            db.execute(QStringLiteral("Update Listing set Last_Update = ? where Vendor_Number = ?"), {today, code});
            db.execute(QStringLiteral("Update Listing set Last_By = ? where Vendor_Number = ?"),
                       {host.strUserFullName, code});
        });
    if (!stamped)
        return;
    ShowLastUpdate(vb::Format(QDateTime::currentDateTime(), host.strDateFormat), host.strUserFullName);
}
