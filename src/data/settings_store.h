#pragma once
#include "data/frame.h"

#include <QString>
#include <utility>
#include <vector>

// Reads the settings from gSecurity (gSecplg.mdb), gConfig (gConfig.mdb), Keys (rivedor.mdb) and the
// user's PL_FntSz registry value into the settings in memory, recomputes strDataPath, and writes the
// values into the administration, defaults and report output screens (created hidden when not
// loaded) and into the main window's e-mail button, notes box and notes save button. Ends with
// LoadReportHeaderSettings when the load went through. Reports its own failure (PL321). Says in
// sysCloseRead whether the flag of the system-closed gate was read this time.
void LoadSecuritySettings();

// ---- The settings screens' saves ----
//
// A settings screen's values, by gSecurity column or Keys key, in the screen's order.
using SettingValues = std::vector<std::pair<QString, QString>>;
// What the user changed on a screen: the values of `now` that differ from those the screen showed when
// it was opened (all of them when it showed none), so that a save leaves another administrator's
// change to another setting as it was stored.
SettingValues ChangedSettings(const SettingValues& shown, const SettingValues& now);
// Where a screen's values go: columns of the one gSecurity row (gSecplg.mdb), or rows of Keys
// (rivedor.mdb; a key missing is added, as an update alone would report success with nothing kept).
enum class SettingsTable { Security, Keys };
// Stores the values in one transaction, under the operation's code, title and sentence; nothing is
// written when there are none. True when stored.
bool StoreSettings(SettingsTable table, const SettingValues& values, const QString& code, const QString& title,
                   const QString& sentence, FailureReport report = FailureReport::WithError);
