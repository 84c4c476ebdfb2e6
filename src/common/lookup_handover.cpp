/*
 * Keeps the one hand-over record, which a reset empties in place.
 */
#include "common/lookup_handover.h"

namespace {
LookupHandover& instance()
{
    static LookupHandover handover;
    return handover;
}
}  // namespace

LookupHandover& Lookup() { return instance(); }

void ResetLookupHandover() { instance() = LookupHandover{}; }
