/*
 * Checks the wrapper that runs a database operation, retries it and reports its failure, together
 * with the start-up reads, folder check and company count built around it. Tests set the shared
 * state behind Retry() and Host(), call one function, then compare that state with the boxes, log
 * lines and pauses the fixture recorded and with rows read back from the files. The retry count
 * comes first because it fixes how often later operations run; the pause tests then tie the pure
 * LockBackoff arithmetic to what RunDatabaseOperation really waits. Locks are real: a second
 * connection holds an exclusive transaction or an exclusive open, and must let go before the test
 * reads the file itself.
 */
#include "site.h"

#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "data/company_count.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QRegularExpression>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Box texts put this between the sentence and the bracketed error, so the expected strings must
// use the same two characters.
const QString kCrLf = QStringLiteral("\r\n");

// Counts the attempts of an operation whose every attempt fails (not on a lock, which one attempt
// waits out by running again).
int attemptsOfFailingOperation()
{
    // Lives outside the operation because the lambda runs anew for each attempt; the total is the
    // result, and the false that the wrapper returns is ignored.
    int calls = 0;
    RunDatabaseOperation(QStringLiteral("PL900"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
                         [&](DbSession&) {
                             ++calls;
                             // Thrown after the count goes up, so the failing attempt is included.
                             // 3024 is not treated as a lock, so a retry count of 0 or 1 gives
                             // exactly one call here; a lock error would be run again and spoil
                             // the number.
                             throw vb::RuntimeError(QStringLiteral("Test"), 3024, QStringLiteral("Could not find file."));
                         });
    return calls;
}

}  // namespace

// --- the retry count ---------------------------------------------------------------------------------

struct RetryCountCase {
    // Becomes the test's name suffix in the suite below, so it must be unique there and hold only
    // letters, digits or underscores.
    const char* name;
    std::optional<vb::Variant> stored;  // nullopt: no Retry_Count row
    // The count as kept in Retry(), which may be zero or negative; the attempts that follow from
    // it are a separate field because they never drop below one.
    int16_t expected;
    int attempts;                       // of a later failing operation
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures; without
// it the struct would be shown as raw bytes.
void PrintTo(const RetryCountCase& c, std::ostream* os) { *os << c.name; }

class RetryCountTest : public SiteTest, public ::testing::WithParamInterface<RetryCountCase> {};

// Checks the loaded count twice: as the number stored, and by what it makes a later operation do.
// A stored -3 stays -3 but still gives one attempt.
TEST_P(RetryCountTest, ValueReadAsAWholeNumberGivesTheAttemptsOfLaterOperations)
{
    const RetryCountCase& c = GetParam();
    makeHostcore(c.stored);

    LoadRetryCount();

    EXPECT_EQ(Retry().intRetryCount, c.expected);
    // These two checks must come before the failing operation below, which adds a box and a log
    // line of its own.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(attemptsOfFailingOperation(), c.attempts);
    EXPECT_EQ(boxes.count(), 1);  // one box after the last attempt, whatever their number
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL900 : Update Error (Pellorin)")});
}

// A missing row gives 50. Halves round to the even neighbour, so 7.5 becomes 8 while 6.5 becomes
// 6; plain rounding up would make the second one 7. Zero and -3 are kept as read, yet both lead to
// a single attempt.
INSTANTIATE_TEST_SUITE_P(
    Values, RetryCountTest,
    ::testing::Values(RetryCountCase{"Missing", std::nullopt, 50, 50}, RetryCountCase{"Zero", vb::Variant("0"), 0, 1},
                      RetryCountCase{"One", vb::Variant("1"), 1, 1}, RetryCountCase{"MinusThree", vb::Variant("-3"), -3, 1},
                      RetryCountCase{"SevenAndAHalf", vb::Variant("7.5"), 8, 8},
                      RetryCountCase{"SixAndAHalf", vb::Variant("6.5"), 6, 6}, RetryCountCase{"Two", vb::Variant("2"), 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRetryCountCase {
    const char* name;
    vb::Variant stored;
};

void PrintTo(const BadRetryCountCase& c, std::ostream* os) { *os << c.name; }

class BadRetryCountTest : public SiteTest, public ::testing::WithParamInterface<BadRetryCountCase> {};

// A bad value must not fall back to the 50 used for a missing row: the row exists, so the read is
// reported and the earlier count stays.
TEST_P(BadRetryCountTest, ValueThatIsNoUsableNumberReportsPL336AndKeepsTheCount)
{
    makeHostcore(GetParam().stored);
    // Differs from both 0 and the default of 50, so a count that was reset or defaulted shows up
    // in the check below.
    Retry().intRetryCount = 3;

    LoadRetryCount();

    EXPECT_EQ(Retry().intRetryCount, 3);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL336 : Retrieval Error"));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    // Only the start is compared, up to the opening bracket, because the error text inside it
    // depends on how the conversion failed.
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not retrieve key from Console.") + kCrLf + "("));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL336 : Retrieval Error (Pellorin)")});
}

// 40000 is a proper number but exceeds 32767, the largest value a 16-bit count can hold, so it
// must be reported rather than wrapped to a negative count.
INSTANTIATE_TEST_SUITE_P(Values, BadRetryCountTest,
                         ::testing::Values(BadRetryCountCase{"Letters", vb::Variant("abc")},
                                           BadRetryCountCase{"TooLarge", vb::Variant("40000")},
                                           BadRetryCountCase{"Null", vb::Variant::null()},
                                           BadRetryCountCase{"Blank", vb::Variant("")}),
                         [](const auto& info) { return std::string(info.param.name); });

// No makeHostcore call here, so the file itself is absent. That is an error with a box, unlike a
// file that merely lacks the row, and the count stays at its starting 0 instead of becoming 50.
TEST_F(SiteTest, RetryCountWithoutHostcoreReportsPL336AfterOneAttemptAtTheFirstStartUp)
{
    LoadRetryCount();

    EXPECT_EQ(Retry().intRetryCount, 0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(logLines().size(), 1);
}

// --- the frame -----------------------------------------------------------------------------------------

TEST_F(SiteTest, LockedDatabaseGivesOneBoxAndOneLogLineAfterTheLastAttempt)
{
    makeSite();
    Retry().intRetryCount = 5;
    dao::Database holder = open(contactFile());
    // Held through all five attempts, so none of them can write.
    holder.beginExclusiveTrans();
    int attempts = 0;

    const bool ok = RunDatabaseOperation(QStringLiteral("PL399"), QStringLiteral("Update Error"),
                                         QStringLiteral("Could not update database."), [&](DbSession& s) {
                                             // Counted before the database is touched; after the
                                             // open or the insert, an attempt stopped by the lock
                                             // would be missed.
                                             ++attempts;
                                             dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
                                             db.execute(QStringLiteral("Insert into Categories(Category) values ('TOOLS')"));
                                         });
    // Ends the lock before the rows are read at the end of the test.
    holder.rollback();

    EXPECT_FALSE(ok);
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(Retry().intAttempts, 0);  // back to what the caller had
    ASSERT_EQ(boxes.count(), 1);
    const forms::ShownBox& box = boxes.asked(0);
    EXPECT_EQ(box.title, QStringLiteral("PL399 : Update Error"));
    EXPECT_EQ(box.buttons, forms::vbOKOnly | forms::vbCritical);
    // The box shows the fixed sentence, a line break, and the last error in brackets. The log line
    // further down carries only the code and title, not this error.
    EXPECT_EQ(box.text, QStringLiteral("Could not update database.") + kCrLf + "(" + Retry().strLastError + ")");
    // The last error has the form source, number, description, as in "DAO.Database: 3260:
    // Locked."; the number may be negative.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[^:]+: -?\\d+: .+$")).match(Retry().strLastError).hasMatch())
        << Retry().strLastError.toStdString();
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL399 : Update Error (Pellorin)")});
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category = 'TOOLS'")), ::testing::IsEmpty());
}

// The site is not made, so each of the four opens fails with 3024. That is no lock, but with a
// count above one it is retried all the same.
TEST_F(SiteTest, MissingDatabaseGivesOneBoxWhoseErrorNeverHoldsThePassword)
{
    Retry().intRetryCount = 4;
    int attempts = 0;

    RunDatabaseOperation(QStringLiteral("PL318"), QStringLiteral("Retrieval Error"),
                         QStringLiteral("Could not retrieve data from database."), [&](DbSession& s) {
                             ++attempts;
                             s.open(DataFile(QStringLiteral("rivedor.mdb")));
                         });

    EXPECT_EQ(attempts, 4);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL318 : Retrieval Error"));
    EXPECT_THAT(Retry().strLastError.toStdString(), HasSubstr("3024"));
    EXPECT_THAT(boxes.asked(0).text.toStdString(), Not(HasSubstr(kPassword)));
    // Checked apart from the box because strLastError is kept after the box has closed and could
    // be shown or stored elsewhere.
    EXPECT_THAT(Retry().strLastError.toStdString(), Not(HasSubstr(kPassword)));
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(SiteTest, ErrorTextNeverShowsThePasswordEvenWhenADescriptionCarriesIt)
{
    RunDatabaseOperation(QStringLiteral("PL300"), QStringLiteral("Retrieval Error"), QStringLiteral("Sentence."), [](DbSession&) {
        // Puts the password into the description on purpose, so the test does not depend on which
        // engine errors happen to quote it.
        throw vb::RuntimeError(QStringLiteral("DAO.Database"), 3031, QStringLiteral("Not a valid password: ") + kPassword);
    });

    // Only the password part is replaced; source, number and the rest of the description stay
    // readable for whoever gets the report.
    EXPECT_EQ(Retry().strLastError, QStringLiteral("DAO.Database: 3031: Not a valid password: ******"));
    EXPECT_THAT(boxes.asked(0).text.toStdString(), Not(HasSubstr(kPassword)));
}

// A retry repeats the whole operation, so what a failed attempt wrote has to be undone first, or
// the insert would be applied once per attempt.
TEST_F(SiteTest, FailedWriteAttemptsAreRolledBackSoRetriesLeaveOneRow)
{
    makeSite();
    Retry().intRetryCount = 5;
    int attempts = 0;

    const bool ok = RunDatabaseOperation(QStringLiteral("PL340"), QStringLiteral("Update Error"),
                                         QStringLiteral("Could not update database."), [&](DbSession& s) {
                                             dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
                                             db.execute(QStringLiteral("Insert into Categories(Category) values ('TOOLS')"));
                                             // Fails after the insert, not before it, so there is
                                             // something to roll back. Attempts 1 and 2 throw; on
                                             // attempt 3 the test 3 < 3 is false and the insert is
                                             // committed.
                                             if (++attempts < 3)
                                                 throw vb::RuntimeError(QStringLiteral("DAO.Database"), 3260, QStringLiteral("Locked."));
                                         });

    EXPECT_TRUE(ok);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(boxes.count(), 0);
    // One row after three inserts shows that the first two were rolled back.
    EXPECT_EQ(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category = 'TOOLS'")).size(), 1);
}

TEST_F(SiteTest, OperationThatNeverGoesThroughLeavesNothingWritten)
{
    makeSite();
    Retry().intRetryCount = 3;

    RunDatabaseOperation(QStringLiteral("PL340"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
                         [&](DbSession& s) {
                             dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
                             db.execute(QStringLiteral("Insert into Categories(Category) values ('TOOLS')"));
                             // Fails in each attempt, after a good insert in the same transaction.
                             // The insert before it must go too, which is what the empty result at
                             // the end proves.
                             db.execute(QStringLiteral("Insert into NoSuchTable(x) values ('y')"));
                         });

    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category = 'TOOLS'")).isEmpty());
}

// Both operations keep their progress in the same Retry().intAttempts, so the inner one must put
// back the value it found; otherwise the outer one would stop early or run too often.
TEST_F(SiteTest, OperationInsideAnotherKeepsItsOwnCount)
{
    Retry().intRetryCount = 3;
    int outer = 0;

    RunDatabaseOperation(QStringLiteral("PL301"), QStringLiteral("Outer"), QStringLiteral("Outer."), [&](DbSession&) {
        ++outer;
        attemptsOfFailingOperation();
        // Holds the number of outer attempts already failed: 0 in the first, 1 in the second, 2 in
        // the third, although the inner operation has just counted up to its own limit.
        EXPECT_EQ(Retry().intAttempts, outer - 1);
        // Outer attempts 1 and 2 fail and the third returns, so the outer operation shows no box
        // and the three boxes counted below are all from the inner one.
        if (outer < 3)
            throw vb::RuntimeError(QStringLiteral("Test"), 5, QStringLiteral("Again."));
    });

    EXPECT_EQ(outer, 3);
    EXPECT_EQ(boxes.count(), 3);  // the inner operation's, once per outer attempt
}

TEST_F(SiteTest, ReportUsesTheCodeInForceWhenTheLastAttemptFailed)
{
    Retry().intRetryCount = 2;

    RunDatabaseOperation(QStringLiteral("PL325"), QStringLiteral("Retrieval Error"), QStringLiteral("Read."), [](DbSession& s) {
        // An operation that passes from reading to writing changes its report on the way, so the
        // box names the step that failed. The code given to RunDatabaseOperation holds until this
        // call.
        s.setReport(QStringLiteral("PL327"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."));
        throw vb::RuntimeError(QStringLiteral("Test"), 3260, QStringLiteral("Locked."));
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL327 : Update Error"));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL327 : Update Error (Pellorin)")});
}

// --- pauses after a lock ------------------------------------------------------------------------------

TEST(LockBackoff, DoublesOverTheFirstFiveAttemptsTakingHalfToAllOfEach)
{
    struct Case {
        // Counts from 1: the attempt that has just failed, whose pause this is.
        int attempt;
        int retryCount;
        // From 0.0 to 1.0: 0.0 gives half of the full pause and 1.0 the whole of it, so two
        // instances waiting on the same lock seldom wake together.
        double jitter;
        long ms;
    };
    // With ten attempts the full pause grows through about 55, 111, 222 and 444 to 888 ms at
    // attempt 5 and then stays there, so attempt 9 also gives 888. Jitter 0.5 at attempt 5 lies
    // midway between 444 and 888, at 666. Fractions of a millisecond are cut off.
    const Case cases[] = {
        // ten attempts: up to 888 ms
        {1, 10, 0.0, 27}, {1, 10, 1.0, 55}, {2, 10, 0.0, 55}, {3, 10, 0.0, 111}, {4, 10, 0.0, 222},
        {5, 10, 0.0, 444}, {5, 10, 0.5, 666}, {9, 10, 1.0, 888},
        // fifty attempts: up to 163 ms
        {1, 50, 0.0, 5}, {5, 50, 0.0, 81}, {5, 50, 1.0, 163}, {49, 50, 1.0, 163},
        // few attempts wait at most 1 s each; very many at least 100 ms each once grown
        {1, 2, 1.0, 62}, {5, 3, 1.0, 1000}, {5, 32767, 0.0, 50}, {32767, 32767, 1.0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attempt " << c.attempt << " of " << c.retryCount << ", jitter " << c.jitter);
        EXPECT_EQ(LockBackoff(c.attempt, c.retryCount, c.jitter).count(), c.ms);
    }
}

TEST(LockBackoff, TheRetryBudgetOutlastsTheLongestWriteOfAnotherInstance)
{
    using std::chrono::milliseconds;
    // Adds up the pauses of an operation that meets a lock in every attempt; a fixed jitter of 0.0
    // or 1.0 gives the shortest and the longest total.
    const auto budget = [](int retryCount, double jitter) {
        // Needs the explicit zero, since a default-initialized duration holds no defined value.
        milliseconds sum(0);
        for (int attempt = 1; attempt < retryCount; ++attempt)  // no pause after the last attempt
            sum += LockBackoff(attempt, retryCount, jitter);
        return sum;
    };
    // The upgrade of 100,000 companies holds its lock about 0.6 s, several times that on a busy machine.
    for (const int count : {10, 20, 50}) {
        SCOPED_TRACE(count);
        // The tightest case is ten attempts without jitter: 27 + 55 + 111 + 222 and then five
        // times 444 make 2635 ms, just above the limit. Shorter pauses or a slower growth would
        // break it.
        EXPECT_GE(budget(count, 0.0), milliseconds(2500)) << "several seconds";
        EXPECT_LE(budget(count, 1.0), milliseconds(8000)) << "and not much more before the box";
    }
}

struct PauseCase {
    const char* name;
    long number;     // the error of each failing attempt
    // 99 is more than the attempts of the cases that use it, so those never go through.
    int failures;    // attempts that fail before one goes through
    int16_t retryCount;
    // Pauses expected between attempts. The last attempt has none after it, so four locked
    // attempts give three.
    int pauses;
    bool through;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class LockPauseTest : public SiteTest, public ::testing::WithParamInterface<PauseCase> {};

// Runs an operation that throws the case's error a set number of times, then compares the pauses
// recorded by the fixture in number and in length.
TEST_P(LockPauseTest, OnlyAnAttemptThatMetALockPausesBeforeTheNext)
{
    const PauseCase& c = GetParam();
    Retry().intRetryCount = c.retryCount;
    int attempts = 0;

    const bool through = RunDatabaseOperation(QStringLiteral("PL399"), QStringLiteral("Update Error"),
                                              QStringLiteral("Could not update database."), [&](DbSession&) {
                                                  if (++attempts <= c.failures)
                                                      throw vb::RuntimeError(QStringLiteral("DAO.Database"), c.number,
                                                                             QStringLiteral("Failed."));
                                              });

    EXPECT_EQ(through, c.through);
    // Must stop the test on a mismatch, as the loop below checks only the pauses that are there
    // and would pass with none.
    ASSERT_EQ(int(pauses.size()), c.pauses);
    // One attempt waits out a lock with the pauses of ten.
    const int16_t paced = c.retryCount <= 1 ? 10 : c.retryCount;
    for (size_t n = 0; n < pauses.size(); ++n) {
        const int attempt = int(n) + 1;
        // The real jitter is random, so the pause can only be held between its bounds at jitter
        // 0.0 and 1.0.
        EXPECT_GE(pauses[n], LockBackoff(attempt, paced, 0.0)) << "after attempt " << attempt;
        EXPECT_LE(pauses[n], LockBackoff(attempt, paced, 1.0)) << "after attempt " << attempt;
    }
}

// 3260 and 3045 count as locks and pause; 3024 is retried at once or, with a count of 1, not at
// all. A count of 0 or 1 still waits out a lock, but within bounds: ten runs with nine pauses,
// then failure. With two locked runs it goes through on the third after two pauses.
INSTANTIATE_TEST_SUITE_P(
    Errors, LockPauseTest,
    ::testing::Values(PauseCase{"LockedThenThrough", 3260, 3, 50, 3, true},
                      PauseCase{"FileInUseThenThrough", 3045, 2, 50, 2, true},
                      PauseCase{"LockedToTheLastAttempt", 3260, 99, 4, 3, false},
                      PauseCase{"OneAttemptWaitsOutABriefLock", 3260, 2, 1, 2, true},
                      PauseCase{"OneAttemptWaitsBoundedThenFails", 3260, 99, 0, 9, false},
                      PauseCase{"OneAttemptIsNotRetriedForOtherErrors", 3024, 99, 1, 0, false},
                      PauseCase{"OtherErrorsAreRetriedAtOnce", 3024, 3, 50, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteTest, AWriteWaitsOutAnotherConnectionsWriteLockAndGoesThrough)
{
    makeSite();
    Retry().intRetryCount = 50;
    dao::Database other = open(contactFile());
    other.beginExclusiveTrans();
    // Not committed yet, so the lock stays and the row is invisible to others until the pause
    // function below commits it.
    other.execute(QStringLiteral("Insert into Categories(Category) values ('FROM THE OTHER')"));
    int waits = 0;
    // Takes the place of the fixture's pause function and lets the lock end at a known point,
    // without threads. It refers to locals of this test, so it must not be called after they are
    // gone.
    SetLockPause([&](std::chrono::milliseconds pause) {
        // Commits in the pause after the third attempt, so attempts 1 to 3 meet the lock and the
        // fourth succeeds.
        if (++waits == 3)
            other.commitTrans();  // the other instance's long write ends while this one waits
        PauseAfterLock(pause);
    });
    int attempts = 0;

    const bool ok = RunDatabaseOperation(QStringLiteral("PL364"), QStringLiteral("Update Failed"),
                                         QStringLiteral("Attempt to update the system has failed."), [&](DbSession& s) {
                                             ++attempts;
                                             dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
                                             db.execute(QStringLiteral("Insert into Categories(Category) values ('TOOLS')"));
                                         });

    EXPECT_TRUE(ok);
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
    // Both rows must be there: the waiting write neither replaced the other connection's row nor
    // got lost. The ORDER BY makes the order comparable.
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category IN "
                                                   "('TOOLS', 'FROM THE OTHER') ORDER BY Category")),
                ElementsAre("FROM THE OTHER", "TOOLS"));
}

TEST_F(SiteTest, ASingleAttemptWaitsOutABriefWriteLockOfAnotherUser)
{
    makeSite();
    // One attempt means no retry for ordinary errors, yet a lock held briefly by someone else
    // should not cost the user the save.
    Retry().intRetryCount = 1;
    dao::Database other = open(contactFile());
    other.beginExclusiveTrans();
    other.execute(QStringLiteral("Insert into Categories(Category) values ('FROM THE OTHER')"));
    int waits = 0;
    // Does not sleep at all; only the number of calls matters. The second call releases the lock,
    // which makes the third run the successful one.
    SetLockPause([&](std::chrono::milliseconds) {
        if (++waits == 2)
            other.commitTrans();
    });
    int attempts = 0;

    const bool ok = RunDatabaseOperation(QStringLiteral("PL307"), QStringLiteral("Save Error"),
                                         QStringLiteral("Could not save record."), [&](DbSession& s) {
                                             ++attempts;
                                             dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
                                             db.execute(QStringLiteral("Insert into Categories(Category) values ('TOOLS')"));
                                         });

    EXPECT_TRUE(ok);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(boxes.count(), 0);
    // The additional runs spent on the lock must not leave a count behind for the next operation.
    EXPECT_EQ(Retry().intAttempts, 0);
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category IN "
                                                   "('TOOLS', 'FROM THE OTHER') ORDER BY Category")),
                ElementsAre("FROM THE OTHER", "TOOLS"));
}

// --- the data folder -------------------------------------------------------------------------------------

struct DataPathCase {
    const char* name;
    // The two stored values before the load; they go in as variants so that Null can be tested
    // beside text.
    vb::Variant dozudiPath;
    vb::Variant dozudiBackup;
    const char* expectedFolder;  // "<program>" for the program folder
    const char* storedPath;      // what gConfig holds afterwards ("<null>" for Null)
    const char* storedBackup;
};

void PrintTo(const DataPathCase& c, std::ostream* os) { *os << c.name; }

class DataPathTest : public SiteTest, public ::testing::WithParamInterface<DataPathCase> {};

// LoadDataPath both picks the folder and may rewrite the stored row, so the test checks Retry()
// and the file.
TEST_P(DataPathTest, FolderFromGConfig)
{
    const DataPathCase& c = GetParam();
    makeSite();
    exec(configFile(), QStringLiteral("UPDATE gConfig SET DozudiPath = ?, DozudiBackup = ?"), {c.dozudiPath, c.dozudiBackup});
    // A marker that no case expects, so a load that leaves the folder untouched fails.
    Retry().strDataPath = QStringLiteral("before");

    LoadDataPath();

    // The program folder is known only at run time, so the table uses a placeholder that is
    // swapped here.
    const QString expected = QString::fromLatin1(c.expectedFolder) == QStringLiteral("<program>")
                                 ? programDir()
                                 : QString::fromLatin1(c.expectedFolder);
    EXPECT_EQ(Retry().strDataPath, expected);
    EXPECT_THAT(rows(configFile(), QStringLiteral("SELECT DozudiPath, DozudiBackup FROM gConfig")),
                ElementsAre(QString::fromLatin1(c.storedPath) + "|" + QString::fromLatin1(c.storedBackup)));
    EXPECT_EQ(boxes.count(), 0);
}

// NONE in either case, Null and blanks mean the program folder and are rewritten as $APP. The
// match on NONE is not trimmed: " NONE" is taken as a folder name and left alone. "$app " does
// resolve to the program folder but keeps its spelling in the file, and a real folder keeps its
// trailing blank. The backup value is normalized by itself, even when the path needs no change.
INSTANTIATE_TEST_SUITE_P(
    Values, DataPathTest,
    ::testing::Values(
        DataPathCase{"NoneUpper", vb::Variant("NONE"), vb::Variant("$APP"), "<program>", "$APP", "$APP"},
        DataPathCase{"NoneMixedCase", vb::Variant("nOnE"), vb::Variant("$APP"), "<program>", "$APP", "$APP"},
        DataPathCase{"NoneWithLeadingBlank", vb::Variant(" NONE"), vb::Variant("$APP"), " NONE", " NONE", "$APP"},
        DataPathCase{"NullPath", vb::Variant::null(), vb::Variant("$APP"), "<program>", "$APP", "$APP"},
        DataPathCase{"BlankPath", vb::Variant("   "), vb::Variant("$APP"), "<program>", "$APP", "$APP"},
        DataPathCase{"AppLowerCaseWithBlank", vb::Variant("$app "), vb::Variant("$APP"), "<program>", "$app ", "$APP"},
        DataPathCase{"FolderUsedAsStored", vb::Variant("/srv/Pellorin "), vb::Variant("/srv/bak"), "/srv/Pellorin ",
                     "/srv/Pellorin ", "/srv/bak"},
        DataPathCase{"OnlyBackupBlank", vb::Variant("/srv/data"), vb::Variant(""), "/srv/data", "/srv/data", "$APP"},
        DataPathCase{"BackupNone", vb::Variant("/srv/data"), vb::Variant("none"), "/srv/data", "/srv/data", "$APP"},
        DataPathCase{"BackupNull", vb::Variant("$APP"), vb::Variant::null(), "<program>", "$APP", "$APP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteTest, SiteOverrideIsUsedUntrimmedWithoutOpeningGConfig)
{
    Host().strSiteOverridePath = QStringLiteral(" /srv/site ");  // no gConfig.mdb exists

    LoadDataPath();

    EXPECT_EQ(Retry().strDataPath, QStringLiteral(" /srv/site "));
    // Without a gConfig.mdb, opening it would have raised the PL325 box, so no box means the
    // override was used alone.
    EXPECT_EQ(boxes.count(), 0);
}

// Blanks alone must not become the data folder; the load goes on to gConfig, whose path here leads
// to the program folder.
TEST_F(SiteTest, BlankSiteOverrideCountsAsUnset)
{
    makeSite();
    Host().strSiteOverridePath = QStringLiteral("   ");

    LoadDataPath();

    EXPECT_EQ(Retry().strDataPath, programDir());
}

TEST_F(SiteTest, GConfigWithoutARowReportsPL326OnceWithoutRetrying)
{
    makeSite();
    exec(configFile(), QStringLiteral("DELETE * FROM gConfig"));
    // Leaves room for retries, though a file that opens and has no row would give the same answer
    // each time.
    Retry().intRetryCount = 5;
    Retry().strDataPath = QStringLiteral("before");

    LoadDataPath();

    EXPECT_EQ(Retry().strDataPath, QStringLiteral("before"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL326 : Retrieval Error"));
    // Compared whole: no bracketed error follows the sentence, because an empty table is not a
    // database error. A file that cannot be opened has the bracket and the code PL325 instead.
    EXPECT_EQ(boxes.asked(0).text, QStringLiteral("Could not retrieve data from database."));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL326 : Retrieval Error (Pellorin)")});
}

// No site is made, so the open itself fails; the earlier folder has to survive that.
TEST_F(SiteTest, MissingGConfigReportsPL325AndKeepsTheFolder)
{
    Retry().strDataPath = QStringLiteral("before");

    LoadDataPath();

    EXPECT_EQ(Retry().strDataPath, QStringLiteral("before"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL325 : Retrieval Error"));
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not retrieve data from database.") + kCrLf + "("));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL325 : Retrieval Error (Pellorin)")});
}

TEST_F(SiteTest, RewriteThatCannotBeWrittenReportsPL327)
{
    makeSite();
    // NONE is a value that must be rewritten as $APP, which forces a write; a stored $APP would
    // load without one.
    exec(configFile(), QStringLiteral("UPDATE gConfig SET DozudiPath = 'NONE'"));
    Retry().intRetryCount = 3;
    dao::Database holder = open(configFile());
    // Blocks the rewrite but not the read before it, so the failure falls in the writing step and
    // is reported as PL327 and not as the read's PL325.
    holder.beginExclusiveTrans();
    Retry().strDataPath = QStringLiteral("before");

    LoadDataPath();
    holder.rollback();

    EXPECT_EQ(Retry().strDataPath, QStringLiteral("before"));  // set only after the write
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL327 : Update Error"));
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not update database.") + kCrLf + "("));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL327 : Update Error (Pellorin)")});
    EXPECT_THAT(rows(configFile(), QStringLiteral("SELECT DozudiPath FROM gConfig")), ElementsAre("NONE"));
}

TEST_F(SiteTest, DataFileJoinsTheFolderAndTheName)
{
    Retry().strDataPath = QStringLiteral("/srv/data");
    EXPECT_EQ(DataFile(QStringLiteral("rivedor.mdb")), QStringLiteral("/srv/data/rivedor.mdb"));
}

// --- counting and the folder check ----------------------------------------------------------------------

TEST_F(SiteTest, CountCompaniesCountsListingRows)
{
    makeSite();
    addCompanies(12);
    EXPECT_EQ(CountCompanies(), 12);
}

TEST_F(SiteTest, CountCompaniesFindsTheFileWhateverItsCase)
{
    makeSite();
    addCompanies(3);
    // On a case-sensitive file system this is a different name, so the count works only if the
    // file is looked up without regard to case.
    ASSERT_TRUE(QFile::rename(contactFile(), dataDir() + QStringLiteral("/RIVEDOR.MDB")));
    EXPECT_EQ(CountCompanies(), 3);
}

TEST_F(SiteTest, CountCompaniesGivesZeroWithoutAReportWhenTheFileIsLocked)
{
    makeSite();
    addCompanies(3);
    {
        // The true asks for an exclusive open, which keeps out readers as well; the inner block
        // closes it again before the next count.
        dao::Database holder = dao::Engine::openDatabase(contactFile(), true, false, site_secrets::connectString());
        EXPECT_EQ(CountCompanies(), 0);
    }
    // The right count after the release shows that the 0 came from the lock and not from the data.
    EXPECT_EQ(CountCompanies(), 3);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SiteTest, CountCompaniesGivesZeroWithoutAReportWhenTheFileIsMissingOrUnreadable)
{
    // First the missing file, before the garbage is written under its name. A caller cannot tell
    // either case from an empty Listing, as all give 0 and no box.
    EXPECT_EQ(CountCompanies(), 0);
    QFile garbage(contactFile());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes, so the count below meets a full 4096-byte file that is no
    // database.
    garbage.close();
    EXPECT_EQ(CountCompanies(), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
}

// CompanyCountPasses answers only whether there are more companies than the threshold, so it must
// agree with the full count it stands in for.
TEST_F(SiteTest, TheCountProbeAgreesWithTheFullCountAtEachSideOfTheThreshold)
{
    makeSite();
    addCompanies(12);
    // With 12 companies, 11 is passed and 12 is not: the comparison is strictly greater. 0 and
    // 5000 test the far ends.
    for (const int32_t threshold : {0, 1, 11, 12, 13, 5000}) {
        SCOPED_TRACE(threshold);
        EXPECT_EQ(CompanyCountPasses(threshold), CountCompanies() > threshold);
    }
    // A file that cannot be read answers no, as the full count's 0 does.
    {
        dao::Database holder = dao::Engine::openDatabase(contactFile(), true, false, site_secrets::connectString());
        EXPECT_FALSE(CompanyCountPasses(0));
    }
    ASSERT_TRUE(QFile::remove(contactFile()));
    // Even the lowest threshold used here gives no, since the full count would be 0 and 0 > 0 is
    // false.
    EXPECT_FALSE(CompanyCountPasses(0));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
}

// The result is a number, 1 for accepted, and acceptance shows no box.
TEST_F(SiteTest, ValidateDatabaseFolderAcceptsTheFileInAnyCase)
{
    makeSite();
    EXPECT_EQ(ValidateDatabaseFolder(dataDir()), 1);
    ASSERT_TRUE(QFile::rename(contactFile(), dataDir() + QStringLiteral("/RiVeDoR.mDb")));
    EXPECT_EQ(ValidateDatabaseFolder(dataDir()), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SiteTest, ValidateDatabaseFolderRefusesAFolderWithoutTheDatabase)
{
    // One folder that does not exist and one that does but lacks the database; both get the same
    // refusal.
    for (const QString& folder : {rootDir() + QStringLiteral("/nowhere"), programDir()}) {
        SCOPED_TRACE(folder.toStdString());
        // Empties the record so that the count of one and box 0 belong to the folder of this
        // round.
        boxes.clear();
        EXPECT_EQ(ValidateDatabaseFolder(folder), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Invalid Path"));
        EXPECT_EQ(boxes.asked(0).buttons, forms::vbOKOnly | forms::vbCritical);
        EXPECT_EQ(boxes.asked(0).text,
                  QStringLiteral("The path of ACTIVE DATABASE does not contain the RIVEDOR.MDB database.") + kCrLf + kCrLf +
                      QStringLiteral("This database must exist in the assigned location before you can change it."));
    }
    // A wrong folder is the user's choice to correct, so it shows a box but, unlike the PL
    // reports, writes no log line.
    EXPECT_TRUE(logLines().isEmpty());
}
