#pragma once

// Loads the printouts' header choice (gSecurity repHeader, RepImage) into the reporting options.
// Reports its own failure (PL335).
void LoadReportHeaderSettings();
