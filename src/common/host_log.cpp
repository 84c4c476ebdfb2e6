/*
 * Sends one line to the host's log through a host library object created for that line. The object
 * is given the date format and log path from the host context before it writes, and errors in any
 * step are passed over.
 */
#include "common/host_log.h"

#include "common/host_context.h"
#include "common/resume.h"
#include "platform/automation/automation.h"

void WriteHostLog(const QString& text) { WriteHostLogAs(QStringLiteral("Pellorin"), text); }

void WriteHostLogAs(const QString& addIn, const QString& text)
{
    automation::ObjectPtr morv;
    resume([&] { morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv")); });
    if (!morv)
        return;  // the three calls would fail in turn: nothing is written
    const HostContext& host = Host();
    // Each step has its own resume, so a failed format or path setting does not keep the line from
    // being written.
    resume([&] { morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat}); });
    resume([&] { morv->call(QStringLiteral("MorvPath"), {host.strLogPath}); });
    const QString line = text + QStringLiteral(" (") + addIn + QLatin1Char(')');
    resume([&] { morv->call(QStringLiteral("writeLog"), {line, host.strUserFullName}); });
    resume([&] { morv.reset(); });
}
