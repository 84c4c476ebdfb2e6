/*
 * Runs database work as attempts that can be repeated. RunDatabaseOperation hands each attempt a
 * fresh DbSession, commits and closes it on success, and otherwise rolls back, records the error
 * and tries again until the count is used up, pausing after a lock. Files are opened through
 * functions that check the password and the path before they call the engine. The data folder,
 * retry count and last error live in the shared Retry() state, so LoadDataPath has to run before
 * DataFile can give a full path, and LoadRetryCount before the configured count applies.
 */
#include "data/frame.h"
#include "data/company_count.h"

#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "common/host_log.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Only these two engine errors count as a lock. Any other exception gives false, and the next
// attempt then follows without a pause.
bool metALock(const std::exception& e)
{
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e);
    return runtime && (runtime->number() == dao::jet::Locked || runtime->number() == dao::jet::FileInUse);
}

LockPause& lockPause()
{
    // Created on first use, so SetLockPause can be called at any point of start-up. While it is
    // empty, PauseAfterLock does the waiting.
    static LockPause pause;
    return pause;
}

void pauseBeforeNextAttempt(int attempt, int retryCount)
{
    const std::chrono::milliseconds pause =
        LockBackoff(attempt, retryCount, QRandomGenerator::global()->generateDouble());
    if (lockPause())
        lockPause()(pause);
    else
        PauseAfterLock(pause);
}

// A single attempt still waits out a lock another user holds briefly, as Jet waited inside one
// attempt: it runs again after the pauses a ten-attempt operation makes before it counts as failed.
constexpr int kLockWaitsOfOneAttempt = 9;

}  // namespace

QString DatabaseErrorText(const std::exception& e)
{
    // The password never reaches a box or a log, whatever a lower layer put into its description.
    if (const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e))
        return site_secrets::withoutPassword(runtime->joined());
    // An exception that is not a vb::RuntimeError carries no source or number, so it is given
    // "Pellorin" and 51 to keep the same three-part form.
    return site_secrets::withoutPassword(
        vb::RuntimeError(QStringLiteral("Pellorin"), 51, QString::fromLocal8Bit(e.what())).joined());
}

// --- DbSession ---------------------------------------------------------------------------------

DbSession::DbSession(QString code, QString title, QString sentence)
    : code_(std::move(code)), title_(std::move(title)), sentence_(std::move(sentence))
{
}

// Finds nothing to do after commitAndClose. It matters when something not derived from
// std::exception leaves the attempt, which the frame does not catch: the open transactions are
// still rolled back.
DbSession::~DbSession() { abandon(); }

dao::Database& DbSession::open(const QString& path)
{
    // The deque keeps its elements in place when one is added at the end, so references returned
    // by earlier opens stay valid. A vector could move them.
    databases_.push_back(OpenDatabaseFile(path));
    return databases_.back();
}

dao::Database& DbSession::openForWrite(const QString& path)
{
    // The database is already in the session's list when the transaction starts, so it is still
    // closed if beginTrans throws.
    dao::Database& db = open(path);
    db.beginTrans();
    return db;
}

dao::Database& DbSession::openLocked(const QString& path)
{
    dao::Database& db = open(path);
    db.beginExclusiveTrans();
    return db;
}

void DbSession::setReport(const QString& code, const QString& title, const QString& sentence)
{
    // Applies to this attempt only: the next one gets a new session with the operation's original
    // texts.
    code_ = code;
    title_ = title;
    sentence_ = sentence;
}

void DbSession::commitAndClose()
{
    // Every commit comes before the first close. The inner loop runs until no transaction level is
    // left open. Each database commits by itself, so changes to two files that must land together
    // belong in one transaction through AttachDatabaseFile.
    for (dao::Database& db : databases_) {
        while (db.isOpen() && db.inTransaction())
            db.commitTrans();
    }
    for (dao::Database& db : databases_)
        db.close();
    databases_.clear();
}

void DbSession::abandon() noexcept
{
    // Rollback and close have separate try blocks, so a failed rollback neither keeps its file
    // open nor stops the databases after it from being released. Nothing may escape, because the
    // function is noexcept and the destructor calls it.
    for (dao::Database& db : databases_) {
        try {
            while (db.isOpen() && db.inTransaction())
                db.rollback();
        } catch (...) {
        }
        try {
            db.close();
        } catch (...) {
        }
    }
    databases_.clear();
}

// --- the frame -----------------------------------------------------------------------------------

void ReportDatabaseFailure(const QString& code, const QString& title, const QString& text)
{
    const QString heading = code + QStringLiteral(" : ") + title;
    // Logged before the box goes up, so the line is written even while the box waits for an
    // answer.
    WriteHostLog(QStringLiteral("ERROR: ") + heading);
    forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical, heading);
}

std::chrono::milliseconds LockBackoff(int attempt, int retryCount, double jitter)
{
    constexpr int kBudgetMs = 8000;
    constexpr int kLongestMs = 1000;
    constexpr int kShortestMs = 100;
    const int pauses = std::max(1, retryCount - 1);
    // The budget is shared among the pauses, then held between the two limits. Ten attempts make 9
    // pauses of 8000 / 9 = 888 ms; two attempts make one, cut from 8000 to 1000 ms.
    const int grown = std::clamp(kBudgetMs / pauses, kShortestMs, kLongestMs);
    // The shift falls from 4 at the first attempt to 0 at the fifth and stays there. With 888 ms
    // this gives 55, 111, 222, 444, 888, and 888 from then on. The lower limit applies before the
    // shift, so early pauses may be shorter than 100 ms.
    const int full = grown >> std::max(0, 5 - std::max(1, attempt));
    // A jitter of 0 gives half the pause and 1 gives all of it; 0.5 turns 888 ms into 666 ms.
    // Values outside 0 to 1 are clamped.
    const double share = 0.5 + 0.5 * std::clamp(jitter, 0.0, 1.0);
    return std::chrono::milliseconds(static_cast<long>(full * share));
}

void SetLockPause(LockPause pause) { lockPause() = std::move(pause); }

void PauseAfterLock(std::chrono::milliseconds pause)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kSlice(20);
    // Measured on the steady clock, so a change of the system time neither stretches nor cuts the
    // wait. A pause of zero or less returns without sleeping.
    const Clock::time_point until = Clock::now() + pause;
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        // The last slice is shortened to what remains: 50 ms is slept as about 20, 20 and 10.
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kSlice));
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

bool RunDatabaseOperation(const QString& code, const QString& title, const QString& sentence,
                          const DatabaseAttempt& attempt, FailureReport report, const std::function<void()>& beforeReport,
                          int16_t allowed)
{
    RetryState& retry = Retry();
    const int16_t retryCount = allowed > 0 ? allowed : retry.intRetryCount;
    // Kept so that SentenceOnly can put it back on success as well as on failure, since failed
    // attempts overwrite it in between.
    const QString lastErrorBefore = retry.strLastError;
    const int16_t outerAttempts = retry.intAttempts;  // an operation run inside another's attempt
    int16_t attempts = 0;
    retry.intAttempts = 0;
    // These live outside the loop because the session that supplies them is gone by the time the
    // failure is reported.
    QString reportCode = code, reportTitle = title, reportSentence = sentence, reportBoxTitle;
    int lockWaits = 0;
    for (;;) {
        DbSession session(code, title, sentence);
        bool locked = false;
        try {
            attempt(session);
            // Inside the try on purpose: a commit that fails counts as a failed attempt and is
            // repeated like one.
            session.commitAndClose();
            retry.intAttempts = outerAttempts;
            if (report == FailureReport::SentenceOnly)
                retry.strLastError = lastErrorBefore;
            return true;
        } catch (const std::exception& e) {
            retry.strLastError = DatabaseErrorText(e);
            locked = metALock(e);
        }
        reportCode = session.code();
        reportTitle = session.title();
        reportSentence = session.sentence();
        reportBoxTitle = session.boxTitle();
        session.abandon();
        // These reruns do not raise the attempt count. With a count of 1, a lock that persists
        // lets the attempt run ten times with nine pauses between; the tenth failure is then
        // counted and ends the loop.
        if (locked && retryCount <= 1 && lockWaits < kLockWaitsOfOneAttempt) {
            pauseBeforeNextAttempt(++lockWaits, kLockWaitsOfOneAttempt + 1);
            continue;
        }
        // Stops at 32767 instead of overflowing. The retry count has the same type, so the test
        // below still ends the loop there.
        if (attempts < std::numeric_limits<int16_t>::max())
            ++attempts;
        retry.intAttempts = attempts;
        // a retry count of 0, 1 or less still gives the one attempt already made
        if (attempts >= retryCount)
            break;
        // What the attempt opened is closed by now, so this instance holds none of it while it waits.
        if (locked)
            pauseBeforeNextAttempt(attempts, retryCount);
    }
    if (report == FailureReport::SentenceOnly)
        retry.strLastError = lastErrorBefore;
    if (beforeReport) {
        // An exception from the callback is dropped, so the failure that led here is still
        // reported.
        try {
            beforeReport();
        } catch (...) {
        }
    }
    const QString text = report == FailureReport::SentenceOnly
                             ? reportSentence
                             : reportSentence + kCrLf + QStringLiteral("(") + retry.strLastError + QStringLiteral(")");
    if (report == FailureReport::LogOnly) {
        // The log line carries no error text; after a LogOnly failure that text is found in
        // strLastError alone.
        WriteHostLog(QStringLiteral("ERROR: ") + reportCode + QStringLiteral(" : ") + reportTitle);
    } else if (reportBoxTitle.isEmpty()) {
        ReportDatabaseFailure(reportCode, reportTitle, text);
    } else {
        // a few boxes carry a title that differs from their log line
        WriteHostLog(QStringLiteral("ERROR: ") + reportCode + QStringLiteral(" : ") + reportTitle);
        forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical, reportCode + QStringLiteral(" : ") + reportBoxTitle);
    }
    // Put back only after the box has closed, so intAttempts shows this operation's failures while
    // the report is up.
    retry.intAttempts = outerAttempts;
    return false;
}

bool RunFollowingStep(const QString& code, const QString& title, const QString& sentence,
                      const std::function<void()>& step)
{
    // There is no session and no wait for locks here: the step manages what it opens, and a lock
    // fails it at once.
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        RetryState& retry = Retry();
        retry.strLastError = DatabaseErrorText(e);
        ReportDatabaseFailure(code, title, sentence + kCrLf + QStringLiteral("(") + retry.strLastError + QStringLiteral(")"));
        return false;
    }
}

namespace {

// Without the password no database opens: say which file should have held it, never the password.
void requireDatabasePassword()
{
    long number = 0;
    const char* what = nullptr;
    // Every status but Read must set both the number and the text, because the throw below uses
    // them. A new status needs its own case.
    switch (site_secrets::status()) {
    case site_secrets::Status::Read: return;
    case site_secrets::Status::Missing: number = 53, what = "is missing; it holds the database password"; break;
    case site_secrets::Status::Unreadable: number = 75, what = "cannot be read; it holds the database password"; break;
    case site_secrets::Status::NoPassword: number = dao::jet::NotAValidPassword, what = "holds no database password"; break;
    }
    throw vb::RuntimeError(QStringLiteral("Pellorin"), number,
                           QStringLiteral("The site secrets file '%1' %2.").arg(site_secrets::filePath(), QString::fromLatin1(what)));
}

// The name alone while the folder is not known: no open takes it for a path.
QString fileIn(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

}  // namespace

dao::Database OpenDatabaseFile(const QString& path)
{
    // Checked before the path, so a missing password is the error reported even when the folder is
    // unknown too.
    requireDatabasePassword();
    // A folder that was never read (the data folder after a failed load) is no reason to look in
    // the root folder or the current one.
    if (QFileInfo(path).isRelative())
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 76,
                               QStringLiteral("Path not found: no folder is known for '%1'.").arg(path));
    return dao::Engine::openDatabase(ResolvePathCaseInsensitive(path), site_secrets::connectString());
}

void AttachDatabaseFile(dao::Database& db, const QString& path, const QString& alias)
{
    requireDatabasePassword();
    if (QFileInfo(path).isRelative())
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 76,
                               QStringLiteral("Path not found: no folder is known for '%1'.").arg(path));
    // The attached file gets the same password and path checks as one opened directly. `db` must
    // already be open.
    db.attach(ResolvePathCaseInsensitive(path), alias, site_secrets::connectString());
}

dao::Database OpenDatabaseFileReadOnly(const QString& path)
{
    requireDatabasePassword();
    if (QFileInfo(path).isRelative())
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 76,
                               QStringLiteral("Path not found: no folder is known for '%1'.").arg(path));
    // Here false asks for shared access and true for read-only.
    return dao::Engine::openDatabase(ResolvePathCaseInsensitive(path), false, true, site_secrets::connectString());
}

// The folder is read at each call, so a change of strDataPath takes effect from the next file name
// built.
QString DataFile(const QString& name) { return fileIn(Retry().strDataPath, name); }

// --- the frame's own operations --------------------------------------------------------------------

namespace {

// Null, blank or "NONE" in any case (as stored, not trimmed): the folder is unset.
bool isUnsetFolder(const vb::Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return true;
    const QString text = value.toText();
    // Only the blank test trims: "none" counts as unset, while " NONE " is taken as a folder name.
    return vb::Trim(text).isEmpty() || vb::UCase(text) == QStringLiteral("NONE");
}

}  // namespace

void LoadDataPath()
{
    RetryState& retry = Retry();
    const QString& overridePath = Host().strSiteOverridePath;
    // A blank override counts as none. One that is set is taken as it stands, and gConfig is then
    // not opened at all.
    if (!vb::Trim(overridePath).isEmpty()) {
        retry.strDataPath = overridePath;
        return;
    }
    const QString base = ProgramFolder();
    bool noRow = false;
    RunDatabaseOperation(
        QStringLiteral("PL325"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            // Opened for writing although it mostly reads, because unset folders are filled in
            // below. Both updates commit together when the attempt returns.
            dao::Database& db = s.openForWrite(JoinPath(base, QStringLiteral("gConfig.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT DozudiPath, dozudiBackup FROM gConfig"));
            // not retried: another attempt would find no row either
            noRow = rs.eof();
            if (noRow)
                return;
            const vb::Variant dataFolder = rs[QStringLiteral("DozudiPath")];
            const vb::Variant backupFolder = rs[QStringLiteral("DozudiBackup")];
            rs.close();
            if (isUnsetFolder(dataFolder)) {
                // Set before the update, so a failure from here on, the commit included, is
                // reported as PL327 and no longer as PL325.
                s.setReport(QStringLiteral("PL327"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."));
                // Stores the marker and not the folder itself; each later load turns it into the
                // program folder of that moment.
                db.execute(QStringLiteral("Update gConfig SET DozudiPath = '$APP'"));
                retry.strDataPath = base;
            } else {
                retry.strDataPath = dataFolder.toText();
                // The marker is recognised with blanks around it and in any case, so " $app "
                // works. Any other value keeps its blanks.
                if (vb::UCase(vb::Trim(retry.strDataPath)) == QStringLiteral("$APP"))
                    retry.strDataPath = base;
            }
            // The backup folder is only given its default in the table; it is not loaded into the
            // retry state.
            if (isUnsetFolder(backupFolder)) {
                s.setReport(QStringLiteral("PL327"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."));
                db.execute(QStringLiteral("Update gConfig SET DozudiBackup = '$APP'"));
            }
        });
    // An empty table ends the attempt normally, so the operation reports nothing by itself and the
    // missing row gets its own code here.
    if (noRow)
        ReportDatabaseFailure(QStringLiteral("PL326"), QStringLiteral("Retrieval Error"),
                              QStringLiteral("Could not retrieve data from database."));
}

void LoadRetryCount()
{
    RetryState& retry = Retry();
    // This operation runs under the count in force before the call. If it fails, that count stays,
    // as the new one is assigned in the attempt's last step.
    RunDatabaseOperation(
        QStringLiteral("PL336"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve key from Console."),
        [&](DbSession& s) {
            dao::Database& db = s.open(fileIn(Host().strSystemDbPath, QStringLiteral("hostcore.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("Select Value from Keys where Key = 'Retry_Count'"));
            // CInt: halves to the even neighbour; Null, no number or out of range is an error of the attempt
            const int16_t count = rs.eof() ? int16_t(50) : rs[QStringLiteral("Value")].toInt();
            rs.close();
            retry.intRetryCount = count;
        });
}

int32_t CountCompanies()
{
    QString result = QStringLiteral("0");
    try {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rIvedor.MDB")));
        dao::Recordset rs = db.openRecordset(QStringLiteral("Select count(*) as CNT from Listing"));
        if (!rs.eof()) {
            const vb::Variant count = rs[QStringLiteral("CNT")];
            // The leading zero does not change the number: a count of 12 becomes "012" and
            // converts to 12.
            if (!count.isNull())
                result = QStringLiteral("0") + count.toText();
        }
    } catch (const std::exception&) {
        return 0;
    }
    // The conversion has its own try, so a count that does not fit a Long also gives 0.
    try {
        return vb::Variant(result).toLong();
    } catch (const std::exception&) {
        return 0;
    }
}

bool CompanyCountPasses(int32_t threshold)
{
    // A bounded probe: at most threshold + 1 rows are read, not every page of the file.
    try {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rIvedor.MDB")));
        dao::Query probe = db.prepareNative(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Listing LIMIT ?1)"));
        // With a threshold of 5 at most 6 rows are counted: 6 passes, 5 does not. The largest
        // int32 gets no extra row because adding 1 would overflow, and the answer is then false.
        probe.run({threshold < INT32_MAX ? int32_t(threshold + 1) : threshold});
        return probe.next() && probe.field(0).toLong() > threshold;
    } catch (const std::exception&) {
        return false;
    }
}

uint8_t ValidateDatabaseFolder(const QString& folder)
{
    const QFileInfo found(ResolveFileCaseInsensitive(folder, QStringLiteral("RIVEDOR.MDB")));
    // The test asks for a regular file, so a folder of that name does not pass. The file is not
    // opened, and its contents are not checked.
    if (found.isFile() && vb::UCase(vb::Trim(found.fileName())) == QStringLiteral("RIVEDOR.MDB"))
        return 1;
    forms::MsgBox(QStringLiteral("The path of ACTIVE DATABASE does not contain the RIVEDOR.MDB database.") + kCrLf + kCrLf +
                      QStringLiteral("This database must exist in the assigned location before you can change it."),
                  forms::vbOKOnly | forms::vbCritical, QStringLiteral("Invalid Path"));
    // The user has already seen the box by now, so a caller that gets 0 need not show another.
    return 0;
}
