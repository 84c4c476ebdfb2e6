#pragma once
#include "platform/forms/services.h"

#include <functional>

// Windows of other subsystems that the administration screens open. Unset, the button does nothing.
struct AdminNeighbours {
    // The reporting options (the administration screen's "REPORTING &OPTIONS").
    std::function<void(const forms::Picture& header)> showReportingOptions;
    // The manual e-mail parameters (the defaults screen's button).
    std::function<void(const forms::Picture& header, const forms::Picture& fade)> showMailConfig;
};
AdminNeighbours& AdminHooks();
