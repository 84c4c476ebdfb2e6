#pragma once
#include <functional>

namespace automation {
class Object;
}

// A call into the host library "vuruvod.clsMorv" in the manner of a database operation: each attempt
// creates a new object and hands it to `attempt`; a runtime error records strLastError and, while
// intAttempts (reset to 0 first) stays below intRetryCount, the next attempt runs (one at least).
// True when an attempt went through. Reports nothing: the caller has its own code and box.
bool CallHostLibrary(const std::function<void(automation::Object& morv)>& attempt);
