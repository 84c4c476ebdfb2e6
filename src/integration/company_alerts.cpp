#include "integration/company_alerts.h"

#include "common/host_context.h"
#include "common/retry_state.h"
#include "data/frame.h"
#include "common/host_log.h"
#include "platform/automation/automation.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <array>
#include <cmath>
#include <exception>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Kind {
    const char* alertType;
    const char* firstLine;
    const char* byWord;
};
constexpr std::array<Kind, 3> kKinds{{
    {"ADDED", "This is a system-invoked alert to inform you that the following company has been added:", "Added by "},
    {"EDITED", "This is a system-invoked alert to inform you that the following company has been edited:", "Edited by "},
    {"DELETED", "This is a system-invoked alert to inform you that the following company has been deleted:",
     "Deleted by "},
}};

QString alertText(const Kind& kind, const QString& name, const QDateTime& now)
{
    const HostContext& host = Host();
    return QString::fromLatin1(kind.firstLine) + kCrLf + kCrLf + name + kCrLf + QString::fromLatin1(kind.byWord) +
           host.strUserFullName + QStringLiteral(" on: ") + vb::Format(now, host.strDateFormat) + QLatin1Char(' ') +
           vb::Format(now, QStringLiteral("hh:nn:ss AM/PM"));
}

// Today plus the host's lead days; a lead-days text that is no number fails the attempt.
QString dueDate(const QDateTime& now)
{
    const double days = vb::Variant(Host().strReminderLeadDays).toDouble();
    const QDateTime due = now.addDays(static_cast<qint64>(std::floor(days)));
    return vb::Format(due, QStringLiteral("mm/dd/yyyy"));
}

// One attempt: create the host library, read the conditions, one CAlert per condition.
void raiseOnce(const Kind& kind, const QString& name, bool deletion)
{
    const HostContext& host = Host();
    const automation::ObjectPtr morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv"));
    morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat});
    dao::Database dbAlerts = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = alertText(kind, name, now);
    dao::Recordset rsAlerts = dbAlerts.openRecordset(QStringLiteral("Select * from Alerts where AlertType = '") +
                                                     QString::fromLatin1(kind.alertType) + QStringLiteral("'"));
    const QString link = deletion ? QString() : name;
    for (; !rsAlerts.eof(); rsAlerts.moveNext()) {
        const int16_t priority = AlertPriority(rsAlerts[QStringLiteral("AlertPR")].textOrEmpty());
        const QString due = dueDate(now);
        const QString user = vb::UCase(vb::Trim(rsAlerts[QStringLiteral("AlertUser")].textOrEmpty()));
        morv->call(QStringLiteral("CAlert"),
                   {host.strAlertPath, host.strUserDbPath, host.strUserAccount, host.strUserFullName,
                    QStringLiteral("PELLORIN"), user, due, vb::Variant(priority), text,
                    QStringLiteral("PELLORIN.CLSMAIN"), link});
    }
}

QString errorText(const std::exception& e)
{
    if (const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e))
        return runtime->joined();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

int16_t AlertPriority(const QString& alertPr)
{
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
    if (kind > 2)
        return;
    const QString company = name;
    const bool deletion = kind == 2;
    if (deletion)
        name.clear();
    RetryState& retry = Retry();
    int attempts = 0;
    for (;;) {
        try {
            raiseOnce(kKinds[kind], company, deletion);
            return;
        } catch (const std::exception& e) {
            retry.strLastError = errorText(e);
        }
        ++attempts;
        // a retry count of 0 or 1 gives the one attempt already made
        if (attempts >= retry.intRetryCount)
            break;
    }
    WriteHostLog(QStringLiteral("ERROR: PL708 : DLL Call Failure"));
}
