#pragma once
#include <QString>
#include <optional>

// The signed-in user's access level, read once from its text: "0" read-only, "1" regular, "2" system
// administrator, blanks around it allowed. Any other text ("02", "2.0", "3", "") is no level at all and
// earns no right that depends on the level, however a caller would have compared it.
std::optional<int> AccessLevelOf(const QString& text);

// Whether the text reads as a number at all (the system-closed gate refuses a level that does not).
bool AccessLevelIsNumeric(const QString& text);

// Whether the user may create a reminder in the host: reminders not disabled for the site, and a
// read-only user only where the host allows them reminders. Says why not in a box.
bool MayCreateReminders();
