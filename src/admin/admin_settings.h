#pragma once
#include "data/record_rows.h"
#include "data/settings_store.h"

#include <QString>
#include <optional>

// Writes the administration screen's folders into gConfig (of the program folder, or of the site
// override folder), its numbering and seventeen flags into gSecurity and its confirmation bypass into
// Keys BCONF, all or nothing; then puts the flags (all but SysClose), bytAutoInc and
// blnBypassConfirm into the settings in memory. Cuts one trailing "/" from the folder boxes and
// puts "0" into a negative next code. Reports its own failure (PL322) and then changes nothing
// in memory. True when it went through.
// Writes only the values that differ from those the screen showed when it was opened (frmAdmin's
// `shown`), so that another administrator's change to another setting, and the next code handed
// out since, stay as stored.
bool SaveAdminSettings();
// The administration screen's values as a save stores them, by database and column or key.
SettingValues AdminScreenValues();

// An alert condition: who is told, of which change, how urgently (as stored: user trimmed, type and
// priority upper case).
struct AlertCondition {
    QString user;
    QString type;
    QString priority;
};
enum class AlertSaveResult { Stored, Taken, Gone, Failed };
// The alert conditions as the list window reads them: a row is every stored copy of one user, type
// and priority.
const RecordTable& AlertRecords();
// Stores `alert`; with `edited` (the condition as the list showed it) in place of that condition, as
// stored now with what the user changed of it (another user's change to the rest stays). Taken,
// with nothing written, when a condition of the new user and type exists and the edit moves onto
// it; Gone when the condition edited is no longer stored. One transaction under the write lock, from
// the look-up to the insert. Reports its own failure (PL384).
AlertSaveResult SaveAlertCondition(const AlertCondition& alert, const std::optional<SeenRecord>& edited);
enum class AlertDeleteResult { Deleted, Gone, Failed };
// Deletes the condition the list showed (every copy it stood for), as stored now. Reports its own
// failure (PL386, "Updated Failed").
AlertDeleteResult DeleteAlertCondition(const SeenRecord& shown);
