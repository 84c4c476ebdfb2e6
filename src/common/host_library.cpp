#include "common/host_library.h"

#include "common/retry_state.h"
#include "platform/automation/automation.h"
#include "platform/vb/error.h"

#include <exception>

bool CallHostLibrary(const std::function<void(automation::Object& morv)>& attempt)
{
    RetryState& retry = Retry();
    retry.intAttempts = 0;
    for (;;) {
        try {
            const automation::ObjectPtr morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv"));
            attempt(*morv);
            return true;
        } catch (const vb::RuntimeError& e) {
            retry.strLastError = e.joined();
        } catch (const std::exception& e) {
            retry.strLastError = QString::fromLocal8Bit(e.what());
        }
        ++retry.intAttempts;
        if (retry.intAttempts >= retry.intRetryCount)
            return false;
    }
}
