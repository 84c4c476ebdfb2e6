/*
 * Runs calls into the host library with retries, reports their failure and works out reminder
 * dates. CallHostLibrary leaves the last error's text in the shared retry state, and
 * ReportHostLibraryFailure reads it from there, so a report belongs before the next call that
 * might fail.
 */
#include "common/host_library.h"

#include "common/host_log.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "platform/automation/automation.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <cmath>
#include <exception>

namespace {

// Both kinds of error text pass through the password mask before they are stored or shown.
QString errorText(const std::exception& e)
{
    if (const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e))
        return site_secrets::withoutPassword(runtime->joined());
    return site_secrets::withoutPassword(QString::fromLocal8Bit(e.what()));
}

}  // namespace

bool CallHostLibrary(const std::function<void(automation::Object& morv)>& attempt, int16_t attempts)
{
    RetryState& retry = Retry();
    const int16_t allowed = attempts > 0 ? attempts : retry.intRetryCount;
    // The caller's count is put back on both ways out, so a nested call leaves the outer
    // operation's count as it found it.
    const int16_t outerAttempts = retry.intAttempts;
    retry.intAttempts = 0;
    for (;;) {
        try {
            // Creating the object is part of the attempt: a failure here is recorded and counted
            // like one in the call itself.
            const automation::ObjectPtr morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv"));
            attempt(*morv);
            retry.intAttempts = outerAttempts;
            return true;
        } catch (const std::exception& e) {
            retry.strLastError = errorText(e);
        }
        // Counted before the comparison: with 3 allowed, the third failure makes the count 3 and
        // ends the loop.
        ++retry.intAttempts;
        // a retry count of 0 or 1 gives the one attempt already made
        if (retry.intAttempts >= allowed)
            break;
    }
    retry.intAttempts = outerAttempts;
    return false;
}

QString HostLibraryFailureText()
{
    return QStringLiteral("An incompatibility problem has been experienced with your DLL.\r\n"
                          "Your VURUVOD.DLL file needs to be updated.");
}

void ReportHostLibraryFailure(const QString& code, HostLibraryDetail detail)
{
    const QString heading = code + QStringLiteral(" : DLL Call Failure");
    // Logged first, as the box waits for the user.
    WriteHostLog(QStringLiteral("ERROR: ") + heading);
    QString text = HostLibraryFailureText();
    if (detail == HostLibraryDetail::LastError)
        text += QStringLiteral("\r\n(") + Retry().strLastError + QStringLiteral(")");
    forms::MsgBox(text, forms::vbCritical, heading);
}

QString ReminderDueDate(const QDateTime& now, const QString& leadDays)
{
    const double days = vb::Variant(leadDays).toDouble();
    // floor rounds towards the earlier day: "2.7" adds 2 days, "-0.5" takes one off.
    return vb::Format(now.addDays(static_cast<qint64>(std::floor(days))), QStringLiteral("mm/dd/yyyy"));
}
