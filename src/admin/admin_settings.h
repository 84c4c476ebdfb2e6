#pragma once
#include <QString>
#include <optional>

// Writes the administration screen's folders into gConfig (of the program folder, or of the site
// override folder), its numbering and seventeen flags into gSecurity and its confirmation bypass into
// Keys BCONF, all or nothing; then puts the flags (all but SysClose), bytAutoInc and
// blnBypassConfirm into the settings in memory. Cuts one trailing "/" from the folder boxes and
// puts "0" into a negative next code. Reports its own failure (PL322) and then changes nothing
// in memory. True when it went through.
bool SaveAdminSettings();

// An alert condition: who is told, of which change, how urgently (as stored: user trimmed, type and
// priority upper case).
struct AlertCondition {
    QString user;
    QString type;
    QString priority;
};
enum class AlertSaveResult { Stored, Taken, Failed };
// Stores `alert`; with `edited` (its user and type) in place of that condition. Taken, with nothing
// written, when a condition of the new user and type exists and the edit moves onto it. One
// transaction under the write lock, from the look-up to the insert. Reports its own failure (PL384).
AlertSaveResult SaveAlertCondition(const AlertCondition& alert, const std::optional<AlertCondition>& edited);
