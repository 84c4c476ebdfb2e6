#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class QDateTime;

namespace automation {
class Object;
}

// A call into the host library "vuruvod.clsMorv" in the manner of a database operation: each attempt
// creates a new object and hands it to `attempt`; a runtime error records strLastError (the password
// masked) and the next attempt runs while the call's own count stays below intRetryCount, or below
// `attempts` when that is above 0 (1: a call made once); one attempt at least. The count is the call's
// own: intAttempts during the call, the caller's again after it, so a call made inside another
// operation's attempt neither resets nor uses up that operation's count.
// True when an attempt went through. Reports nothing: the caller has its own code and box.
bool CallHostLibrary(const std::function<void(automation::Object& morv)>& attempt, int16_t attempts = 0);

// What a failed host library call of a user's action reports: the log line "ERROR: " code
// " : DLL Call Failure", then a critical box under the title code " : DLL Call Failure" with
// HostLibraryFailureText(), followed by CRLF and strLastError in parentheses for LastError.
enum class HostLibraryDetail { None, LastError };
void ReportHostLibraryFailure(const QString& code, HostLibraryDetail detail);
// The box's two lines: the library needs to be updated.
QString HostLibraryFailureText();

// The due date of a reminder or an alert as the host library takes it ("mm/dd/yyyy"): `now` plus the
// host's lead days, a text read as a number whose fraction is dropped. A text that is no number (an
// empty text too) throws the conversion's runtime error, which fails the step that asked.
QString ReminderDueDate(const QDateTime& now, const QString& leadDays);
