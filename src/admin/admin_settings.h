#pragma once

// Writes the administration screen's folders into gConfig (of the program folder, or of the site
// override folder), its numbering and seventeen flags into gSecurity and its confirmation bypass into
// Keys BCONF, all or nothing; then puts the flags (all but SysClose), bytAutoInc and
// blnBypassConfirm into the settings in memory. Cuts one trailing "/" from the folder boxes and
// puts "0" into a negative next code. Reports its own failure (PL322) and then changes nothing
// in memory. True when it went through.
bool SaveAdminSettings();
