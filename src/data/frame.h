#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>

// What one attempt of a database operation opens. The frame closes every database opened here when
// the attempt ends, and rolls back any write transaction still open when the attempt fails, so a
// retried attempt starts from what the last successful one left.
class DbSession {
public:
    DbSession(QString code, QString title, QString sentence);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // Opens a database shared and for writing with the site's connect string; the file's name
    // matches without regard to case.
    dao::Database& open(const QString& path);
    // As open, inside a transaction that commits when the attempt returns normally and rolls back
    // when it fails. The attempt may commit earlier itself.
    dao::Database& openForWrite(const QString& path);
    // As openForWrite, taking the database's write lock at once: a check made after it cannot be
    // overtaken by another instance writing the same thing.
    dao::Database& openLocked(const QString& path);

    // The code, title and sentence reported should the attempts run out during the steps that follow.
    void setReport(const QString& code, const QString& title, const QString& sentence);

    // The failure box's title after the code, where it is spelt otherwise than the log line's.
    void setBoxTitle(const QString& title) { boxTitle_ = title; }

    const QString& code() const { return code_; }
    const QString& title() const { return title_; }
    const QString& sentence() const { return sentence_; }
    const QString& boxTitle() const { return boxTitle_; }

    // Frame use: commits what is still open for writing, in the order opened, then closes all.
    void commitAndClose();
    // Frame use: rolls back and closes everything, ignoring errors.
    void abandon() noexcept;

private:
    QString code_;
    QString title_;
    QString sentence_;
    QString boxTitle_;
    std::deque<dao::Database> databases_;
};

using DatabaseAttempt = std::function<void(DbSession&)>;

// What an operation reports when its attempts run out: the box shows the sentence, CRLF and the error
// in parentheses (WithError), or the sentence alone, strLastError left as it was before the operation
// (SentenceOnly), or no box at all (LogOnly). The host-log line is written either way.
enum class FailureReport { WithError, SentenceOnly, LogOnly };

// Runs one database operation: attempts while the operation's own count is below intRetryCount
// (one at least), strLastError after each failure, and when the attempts run out one host-log line
// "ERROR: " code " : " title and one critical box. True when an attempt went through.
// An attempt that met a lock (a file in use, a write lock held) is followed by the pause of
// LockBackoff before the next; other failures are retried at once. An operation of one attempt
// (intRetryCount 1 or less) that meets a lock runs it again after the pauses of a ten-attempt
// operation (2.6 to 5.3 s in all) before it fails: a lock held briefly by another user is waited out.
// `beforeReport`, when given, runs once the attempts have run out, before the log line and the box
// (a wait notice taken down before the box goes up). `attempts`, when above 0, is the operation's
// own count in place of intRetryCount (1 for a write that is made once).
bool RunDatabaseOperation(const QString& code, const QString& title, const QString& sentence,
                          const DatabaseAttempt& attempt, FailureReport report = FailureReport::WithError,
                          const std::function<void()>& beforeReport = {}, int16_t attempts = 0);

// A step that follows an operation's attempts and must not be repeated with them (it shows a box, or
// runs other operations through the controls it sets): it runs once, and its failure is reported as
// the operation's last failure would be. True when it went through.
bool RunFollowingStep(const QString& code, const QString& title, const QString& sentence,
                      const std::function<void()>& step);

// The pause after attempt `attempt` (1 for the first) of an operation allowed `retryCount` attempts
// met a lock. The pauses of one operation come to 2.6 to 5.3 s for ten attempts and 3.7 to 7.5 s for
// fifty (each at most 1 s, at least 100 ms once grown, so a larger count waits longer): longer than
// the longest write another instance makes, so a start-up meets no box while another upgrades. They
// double over the first five attempts, and `jitter` (0 to 1) takes half to all of each, so instances
// that met the same lock come back apart.
std::chrono::milliseconds LockBackoff(int attempt, int retryCount, double jitter);

// How the frame pauses; tests may put another in its place, an empty one puts back PauseAfterLock.
using LockPause = std::function<void(std::chrono::milliseconds)>;
void SetLockPause(LockPause pause);
// Sleeps in short slices, letting the windows' pending repaints through between them and nothing
// else: no handler or host call starts in the middle of an operation.
void PauseAfterLock(std::chrono::milliseconds pause);

// The failure report: the log line "ERROR: " code " : " title and a critical box titled
// code " : " title showing `text`.
void ReportDatabaseFailure(const QString& code, const QString& title, const QString& text);

// Opens a database file outside the frame (shared, for writing, the site's connect string, the
// name matched without regard to case). Errors are the caller's: besides the engine's, a secrets
// file that gives no password (53, 75 or 3031, naming the file) and a path without a folder (76).
dao::Database OpenDatabaseFile(const QString& path);
// Attaches another database file of the site to an open one under `alias` (see dao::Database::attach),
// the name matched without regard to case: one transaction then commits both files or neither.
void AttachDatabaseFile(dao::Database& db, const QString& path, const QString& alias);
// As OpenDatabaseFile, read-only: whatever runs on it can change nothing.
dao::Database OpenDatabaseFileReadOnly(const QString& path);

// An error as the frame records it in strLastError: "source: number: description", the password never
// in it.
QString DatabaseErrorText(const std::exception& e);

// strDataPath + "/" + name; the name alone while strDataPath is empty, which OpenDatabaseFile refuses.
QString DataFile(const QString& name);

// Sets strDataPath: the site override when set, else gConfig's DozudiPath ("$APP" = the program folder).
void LoadDataPath();
// Sets intRetryCount from the host's Retry_Count key (50 when the key is missing).
void LoadRetryCount();
// The number of companies; 0 when anything fails, without a report.
int32_t CountCompanies();
// 1 when `folder` holds the contact database, else 0 after the "Invalid Path" box.
uint8_t ValidateDatabaseFolder(const QString& folder);
