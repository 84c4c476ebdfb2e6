/*
 * Holds one process-wide Settings; a reset overwrites it, keeping references valid.
 */
#include "common/settings.h"

namespace {
Settings& instance()
{
    static Settings settings;
    return settings;
}
}  // namespace

Settings& AppSettings() { return instance(); }

void ResetSettings() { instance() = Settings{}; }
