/*
 * Holds the process's one RetryState, built on first use; resetting assigns defaults.
 */
#include "common/retry_state.h"

namespace {
RetryState& instance()
{
    static RetryState state;
    return state;
}
}  // namespace

RetryState& Retry() { return instance(); }

void ResetRetryState() { instance() = RetryState{}; }
