#include "host/host_log.h"

#include "common/host_context.h"
#include "platform/automation/automation.h"

namespace {

// Each step of the writer stands alone: one that fails is skipped and the next one runs.
template <typename Step>
void resume(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

void WriteHostLog(const QString& text)
{
    automation::ObjectPtr morv;
    resume([&] { morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv")); });
    if (!morv)
        return;  // the three calls would fail in turn: nothing is written
    const HostContext& host = Host();
    resume([&] { morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat}); });
    resume([&] { morv->call(QStringLiteral("MorvPath"), {host.strLogPath}); });
    const QString line = text + QStringLiteral(" (Pellorin)");
    resume([&] { morv->call(QStringLiteral("writeLog"), {line, host.strUserFullName}); });
    resume([&] { morv.reset(); });
}
