#pragma once

// Reads the settings from gSecurity (gSecplg.mdb), gConfig (gConfig.mdb), Keys (rivedor.mdb) and the
// user's PL_FntSz registry value into the settings in memory, recomputes strDataPath, and writes the
// values into the administration, defaults and report output screens (created hidden when not
// loaded) and into the main window's e-mail button, notes box and notes save button. Ends with
// LoadReportHeaderSettings when the load went through. Reports its own failure (PL321). Says in
// sysCloseRead whether the flag of the system-closed gate was read this time.
void LoadSecuritySettings();
