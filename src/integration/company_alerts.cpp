/*
 * Turns one change to a company into host alerts, one for each matching row of the Alerts table.
 * RaiseCompanyAlert checks the kind, keeps the name and hands raiseOnce to the host library's
 * retry wrapper; raiseOnce reads the conditions, builds the shared text and makes the calls. If
 * the wrapper reports failure, only a log line is written.
 */
#include "integration/company_alerts.h"

#include "common/host_context.h"
#include "common/host_library.h"
#include "common/host_log.h"
#include "data/frame.h"
#include "platform/automation/automation.h"
#include "platform/dao/dao.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <array>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Kind {
    const char* alertType;
    const char* firstLine;
    const char* byWord;
};
// The row order is the kind number: RaiseCompanyAlert indexes this table with 0, 1 or 2, so rows
// must not be reordered. The alertType text must also match what the Alerts table holds.
constexpr std::array<Kind, 3> kKinds{{
    {"ADDED", "This is a system-invoked alert to inform you that the following company has been added:", "Added by "},
    {"EDITED", "This is a system-invoked alert to inform you that the following company has been edited:", "Edited by "},
    {"DELETED", "This is a system-invoked alert to inform you that the following company has been deleted:",
     "Deleted by "},
}};

QString alertText(const Kind& kind, const QString& name, const QDateTime& now)
{
    // Gives the first line, a blank line, the company name, then for example "Added by", the
    // user's full name, "on:", date and time. In this format nn stands for minutes, since mm would
    // be read as the month.
    const HostContext& host = Host();
    return QString::fromLatin1(kind.firstLine) + kCrLf + kCrLf + name + kCrLf + QString::fromLatin1(kind.byWord) +
           host.strUserFullName + QStringLiteral(" on: ") + vb::Format(now, host.strDateFormat) + QLatin1Char(' ') +
           vb::Format(now, QStringLiteral("hh:nn:ss AM/PM"));
}

// One attempt on a new host library object: read the conditions, one CAlert per condition.
void raiseOnce(automation::Object& morv, const Kind& kind, const QString& name, bool deletion)
{
    const HostContext& host = Host();
    // Sent anew in each attempt, because each attempt works on a new library object.
    morv.call(QStringLiteral("setDTFormat"), {host.strDateFormat});
    dao::Database dbAlerts = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
    // Taken once, so the text and the due dates of all alerts rest on the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = alertText(kind, name, now);
    dao::Recordset rsAlerts = dbAlerts.openRecordset(QStringLiteral("Select * from Alerts where AlertType = '") +
                                                     QString::fromLatin1(kind.alertType) + QStringLiteral("'"));
    // A deleted company leaves no record to link to, so the link is empty; the text still names
    // it.
    const QString link = deletion ? QString() : name;
    for (; !rsAlerts.eof(); rsAlerts.moveNext()) {
        const int16_t priority = AlertPriority(rsAlerts[QStringLiteral("AlertPR")].textOrEmpty());
        // a lead-days text that is no number fails the attempt
        const QString due = ReminderDueDate(now, host.strReminderLeadDays);
        const QString user = vb::UCase(vb::Trim(rsAlerts[QStringLiteral("AlertUser")].textOrEmpty()));
        morv.call(QStringLiteral("CAlert"),
                  {host.strAlertPath, host.strUserDbPath, host.strUserAccount, host.strUserFullName,
                   QStringLiteral("PELLORIN"), user, due, vb::Variant(priority), text,
                   QStringLiteral("PELLORIN.CLSMAIN"), link});
    }
}

}  // namespace

int16_t AlertPriority(const QString& alertPr)
{
    // Case and outer blanks do not count: " high " gives 2, while an empty or unknown text falls
    // through to 4.
    const QString priority = vb::UCase(vb::Trim(alertPr));
    if (priority == QLatin1String("URGENT"))
        return 1;
    if (priority == QLatin1String("HIGH"))
        return 2;
    if (priority == QLatin1String("MEDIUM"))
        return 3;
    return 4;
}

void RaiseCompanyAlert(uint8_t kind, QString& name)
{
    // The kind is unsigned, so this one test keeps the index into kKinds within range.
    if (kind > 2)
        return;
    // Copied before the caller's name is emptied, since the alert text still needs it.
    const QString company = name;
    const bool deletion = kind == 2;
    if (deletion)
        name.clear();
    // its own count: the caller's operation goes on with its own
    if (!CallHostLibrary([&](automation::Object& morv) { raiseOnce(morv, kKinds[kind], company, deletion); }))
        WriteHostLog(QStringLiteral("ERROR: PL708 : DLL Call Failure"));
}
