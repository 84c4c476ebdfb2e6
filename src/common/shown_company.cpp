/*
 * Keeps the single ShownCompany, created on first use and reset in place.
 */
#include "common/shown_company.h"

namespace {
ShownCompany& instance()
{
    static ShownCompany shown;
    return shown;
}
}  // namespace

ShownCompany& Shown() { return instance(); }

void ResetShownCompany() { instance() = ShownCompany{}; }
