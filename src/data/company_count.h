#pragma once
#include <cstdint>

// CountCompanies() > threshold, reading no more rows than it takes to tell; false when anything fails,
// without a report.
bool CompanyCountPasses(int32_t threshold);
