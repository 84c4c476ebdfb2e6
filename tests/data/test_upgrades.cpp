/*
 * Runs the start-up upgrades on sites of different ages and checks what they leave in the contact,
 * security and configuration files, on the screen and in the log. A step is recorded by a marker
 * in the Keys table; a start-up that has to run V20 stops after it, and the next one runs the
 * steps still missing. The tests reach into a running step through one global hook, which is
 * called with the name of the point reached and may record it, throw, or do another instance's
 * work. The later tests cover the work that follows the steps: the search index and the category
 * index. Many tests therefore call startUp twice before they expect a complete database.
 */
#include "site.h"

#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/defaults.h"
#include "data/frame.h"
#include "data/frmVersionUpdate.h"
#include "data/frmWait.h"
#include "data/search_index.h"
#include "data/upgrades.h"
#include "platform/automation/automation.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <string>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The content of Keys after all the steps, as "Key|Val" in the order the rows come back. The
// comparison is by order too, so a new step needs its marker and its settings at the right place
// here.
const QStringList kCompleteKeys{
    "V20|YES",          "V30|YES",          "PRINTBGCOL|#EBEBEB", "V31|YES",
    "DEFMAPPV|https://maps.google.com/maps",  "MAPSS|?f=q&hl=en&q=#ADDR#&ie=UTF8",     "USEMAPS|1",
    "V33|YES",          "BCONF|0",          "ATTR1H|EIN / Tax ID", "ATTR2H|Contract #",
    "ATTR3H|Contract Expiration Date",      "ATTR4H|Standard Rate", "ATTR5H|",           "ATTR6H|",
    "V37|YES",          "DISABLML|0",       "DISABLEMLSUPP|0",    "DISABLEMLACCT|0",   "DISABLEMLFREE|0",
    "ALLOWREGML|1",     "ALLOWROML|1",      "MLDEFACCOUNT|0",     "MLDEFFREE|0",       "MLDEFHTML|0",
    "MLDEFATTACH|0",    "USECONSTRAINTS|0", "V40|YES",            "CASCADES1|YES",
    "COMPANYROWS1|YES", "RECORDROWS1|YES",
};

// The blank at the end of the last text is part of the stored value.
const QStringList kRatings{"0|BAD", "1|POOR", "2|AVERAGE", "3|GOOD; ABOVE AVERAGE", "4|EXCELLENT",
                           "5|SUPERIOR; PREFERRED STATUS "};

// The reports V20 installs, in stored order. The attribute report is left out because it comes
// with V37.
const QStringList kReportTitles{
    "COMPANY LISTING",
    "CONTACT LISTING (NAMES ONLY)",
    "CONTACT LISTING BY COMPANY",
    "CONTACT LISTING WITH PHONE NUMBERS",
    "CONTACT LISTING BY COMPANY WITH PHONE NUMBERS",
    "CONTACT LISTING (ALL INFORMATION)",
    "CONTACT LISTING BY COMPANY (ALL INFORMATION)",
    "CONTACT E-MAIL LISTING",
    "CONTACT NOTES LISTING",
    "CONTACT TITLE LISTING",
    "COMPANY CODE LISTING (BY CODE)",
    "COMPANY NOTES LISTING",
    "COMPANY ADDRESS LISTING",
    "COMPANY PHONE NUMBER LISTING",
    "COMPANY PHONE NUMBER LISTING (BY PHONE NUMBER)",
    "COMPANY WEB SITE LISTING",
    "COMPANY E-MAIL LISTING",
    "COMPANY WEB SITE & E-MAIL LISTING",
    "COMPANY & CATEGORY LISTING (BY CATEGORY)",
    "COMPANY & CATEGORY LISTING (BY COMPANY)",
    "COMPANY LISTING (ALL INFORMATION)",
    "COMPANY RATING LISTING",
    "COMPANY CODE LISTING (BY COMPANY)",
};

QStringList withAttributeReport()
{
    return kReportTitles + QStringList{QStringLiteral("COMPANY ATTRIBUTE REPORT")};
}

// Installs a hook for the life of a scope. There is one hook at a time and the destructor sets an
// empty one, so it does not bring back a hook that was set before; guards are used one after
// another, not nested.
struct HookGuard {
    explicit HookGuard(upgrade_points::Hook hook) { upgrade_points::setHook(std::move(hook)); }
    ~HookGuard() { upgrade_points::setHook({}); }
};

// A fault injected at one point of a step, on every attempt.
upgrade_points::Hook faultAt(const QString& point)
{
    // The point is captured by value because the hook outlives the call. The source and number
    // thrown here are the ones the message box shows, as "(Test: 3260: ".
    return [point](const QString& where) {
        if (where == point)
            throw vb::RuntimeError(QStringLiteral("Test"), 3260, QStringLiteral("Injected fault at ") + where);
    };
}

}  // namespace

// Reads the state of a site after a start-up. The helpers open the files afresh on each call, so
// they see only what has been committed.
class UpgradeTest : public SiteTest {
protected:
    QStringList keys() const { return rows(contactFile(), QStringLiteral("SELECT Key, Val FROM Keys")); }
    QStringList reportTitles() const { return rows(contactFile(), QStringLiteral("SELECT RepTitle FROM Reports")); }
    QStringList ratings() const { return rows(contactFile(), QStringLiteral("SELECT rValue, rText FROM Ratings")); }
    bool hasTable(const QString& table) const { return open(contactFile()).tableExists(table); }
    // The companies the search's index gives for an FTS5 query.
    QStringList indexedNames(const QString& match) const
    {
        // The index gives only row numbers and the names are read from Listing. A name is thus the
        // current one, and the row was found by what the index holds for it.
        dao::Database db = open(contactFile());
        dao::Query q = db.prepareNative(QStringLiteral(
            "SELECT Company_Name FROM Listing WHERE rowid IN (SELECT rowid FROM Listing_search WHERE Listing_search MATCH ?1)"));
        q.run({match});
        QStringList names;
        while (q.next())
            names << q.text(0);
        return names;
    }
    bool hasColumn(const QString& table, const QString& column) const
    {
        const QStringList names = open(contactFile()).fieldNames(table);
        return names.contains(column, Qt::CaseInsensitive);
    }
    // The same settings in the same order as securityCopies, so the two texts can be compared
    // directly. The last two have other names there: fFlag1 goes to repHeader and fFlag5 to
    // RepImage.
    QStringList legacySettings() const
    {
        return rows(configFile(), QStringLiteral("SELECT AutoInc, NextNum, SysClose, DispInfo, Lookup, RegAdd, RegDel, "
                                                 "RegEdit, ROPrint, WebLinks, AddNotes, fFlag1, fFlag5 FROM gConfig"));
    }
    QStringList securityCopies() const
    {
        return rows(securityFile(), QStringLiteral("SELECT AutoInc, NextNum, SysClose, DispInfo, Lookup, RegAdd, RegDel, "
                                                   "RegEdit, ROPrint, WebLinks, AddNotes, repHeader, RepImage FROM gSecurity"));
    }
    // The start-up's loading notice is up when the upgrades begin.
    void startUp()
    {
        forms::get<frmWait>().show();
        CheckVersionUpgrades();
    }
    bool upgradeNoticeShown() const
    {
        // peek looks without building the form. get would create it, and a test that expects no
        // notice at all could no longer tell.
        frmVersionUpdate* notice = forms::holder<frmVersionUpdate>().peek();
        return notice && notice->visible();
    }
    // A start-up's build that failed, or finished, says nothing: the notice is down, no box, no log line.
    void expectQuietAfterward()
    {
        EXPECT_FALSE(upgradeNoticeShown());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_TRUE(logLines().isEmpty());
    }
    // The state both a new Complete database and an upgraded one must reach. The keys are compared
    // in order, so this does not fit a site where a failed step ran later than its successors.
    void expectComplete()
    {
        EXPECT_THAT(keys(), ElementsAreArray(kCompleteKeys));
        EXPECT_THAT(ratings(), ElementsAreArray(kRatings));
        EXPECT_THAT(reportTitles(), ElementsAreArray(withAttributeReport()));
        EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category = 'INACTIVE'")),
                    ElementsAre("INACTIVE"));
        // One row with both fields blank.
        EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Parent, Child FROM Relatives")), ElementsAre("|"));
        EXPECT_TRUE(hasTable(QStringLiteral("Alerts")));
        EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT count(*) FROM SiblingCascades")), ElementsAre("0"));
        // every company numbered, by the triggers from now on
        EXPECT_EQ(rows(contactFile(), QStringLiteral("SELECT count(*) FROM CompanyRows c, Listing l WHERE c.ListingRow = l.rowid")),
                  rows(contactFile(), QStringLiteral("SELECT count(*) FROM Listing")));
        // The pattern uses Jet's * as its wildcard, because rows() takes the engine's SQL.
        EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'CompanyRows_*' ORDER BY name")),
                    ElementsAre("CompanyRows_delete", "CompanyRows_insert"));
    }
};

TEST_F(UpgradeTest, BaseLevelIsCompleteAfterTwoStartUps)
{
    makeSite(SchemaLevel::Base);
    addCompanies(3);
    // Values that differ from the installed ones, so the text expected below can only come from
    // moving them out of gConfig.mdb.
    exec(configFile(), QStringLiteral("UPDATE gConfig SET AutoInc = '0', NextNum = '777', fFlag1 = '1', fFlag5 = '/pics/logo.bmp'"));
    QStringList notices;
    // A ".missing" point is passed when a marker is not found. The list runs over both start-ups
    // and so shows a step that was asked for twice.
    HookGuard hook([&](const QString& where) {
        if (where.endsWith(QStringLiteral(".missing")))
            notices << where;
    });

    startUp();

    // The first start-up ends after V20, so no later marker is there yet.
    EXPECT_THAT(keys(), ElementsAre("V20|YES"));
    EXPECT_THAT(ratings(), ElementsAreArray(kRatings));
    EXPECT_THAT(reportTitles(), ElementsAreArray(kReportTitles));
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT MinAccess FROM Reports WHERE MinAccess <> '0'")), IsEmpty());
    // Companies that were there before the column existed are given the rating 2.
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Rating FROM Listing")), ElementsAre("2", "2", "2"));
    EXPECT_TRUE(hasColumn(QStringLiteral("Dozudi_g"), QStringLiteral("Notes")));
    EXPECT_FALSE(hasTable(QStringLiteral("Alerts")));
    EXPECT_THAT(securityCopies(), ElementsAre("0|777|0|1|0|1|0|1|1|1|1|1|/pics/logo.bmp"));
    // Once moved, the old values are overwritten with X. A second move would carry these X into
    // gSecurity, which is why V20 must move the settings only once.
    EXPECT_THAT(legacySettings(), ElementsAre("X|X|X|X|X|X|X|X|X|X|X|X|X"));
    EXPECT_TRUE(forms::isLoaded<frmWait>());  // the first start-up upgrades without the upgrade notice
    EXPECT_FALSE(upgradeNoticeShown());
    EXPECT_EQ(boxes.count(), 0);

    startUp();

    expectComplete();
    // V20 is missing only in the first start-up. The other eight are found missing in the second,
    // in the order they run.
    EXPECT_THAT(notices, ElementsAre("V20.missing", "V30.missing", "V31.missing", "V33.missing", "V37.missing", "V40.missing",
                                     "CASCADES1.missing", "COMPANYROWS1.missing", "RECORDROWS1.missing"));
    // the companies stored before are numbered, in their order
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT l.Vendor_Number FROM Listing l, CompanyRows c "
                                                   "WHERE c.ListingRow = l.rowid ORDER BY c.CompanyRow")),
                ElementsAre("1", "2", "3"));
    // The second start-up takes the loading notice down and puts up the upgrade notice, which
    // stays loaded but hidden.
    EXPECT_FALSE(forms::isLoaded<frmWait>());
    ASSERT_NE(forms::holder<frmVersionUpdate>().peek(), nullptr);
    EXPECT_FALSE(upgradeNoticeShown());  // hidden again after the last check
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(UpgradeTest, CompleteDatabaseRunsNoStepAndShowsNoNotice)
{
    makeSite(SchemaLevel::Complete);
    const QStringList before = keys();

    startUp();

    EXPECT_EQ(keys(), before);
    expectComplete();
    EXPECT_TRUE(forms::isLoaded<frmWait>());
    // With nothing to do the upgrade notice is not even created, and the loading notice stays for
    // the rest of the start-up.
    EXPECT_EQ(forms::holder<frmVersionUpdate>().peek(), nullptr);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, MissingLaterStepsRunInVersionOrderInOneStartUp)
{
    makeSite(SchemaLevel::Base);
    // The first three steps are run by hand. V20 is then present, so the start-up below does not
    // stop after it and has to run the remaining six in one go.
    UpgradeToV20();
    UpgradeToV30();
    UpgradeToV31();
    QStringList order;
    // The state of the two forms is taken inside the hook, since after the start-up both are down
    // and nothing would show when that happened.
    bool waitGoneWhenV33Ran = false;
    bool noticeUpWhenV40Ran = false;
    HookGuard hook([&](const QString& where) {
        if (where.endsWith(QStringLiteral(".end")))
            order << where;
        if (where == QStringLiteral("V33.end"))
            waitGoneWhenV33Ran = !forms::isLoaded<frmWait>();
        if (where == QStringLiteral("V40.end"))
            noticeUpWhenV40Ran = upgradeNoticeShown();
    });

    startUp();

    EXPECT_THAT(order, ElementsAre("V33.end", "V37.end", "V40.end", "CASCADES1.end", "COMPANYROWS1.end", "RECORDROWS1.end"));
    EXPECT_TRUE(waitGoneWhenV33Ran);
    EXPECT_TRUE(noticeUpWhenV40Ran);
    EXPECT_FALSE(upgradeNoticeShown());
    expectComplete();
}

// --- a step that fails leaves nothing and runs again ------------------------------------------------

struct FaultCase {
    // The name the hook is called with at the place where the fault is thrown.
    const char* point;
    // The code that opens the title of the error box and the log line for this step.
    const char* code;
    // The step's marker in Keys, without its value.
    const char* step;
    bool settingsMoved = false;  // the fault comes after gSecplg.mdb and gConfig.mdb committed
};

// Lets GoogleTest print the point as the parameter in its messages instead of the raw bytes of the
// struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.point; }

class InterruptedStepTest : public UpgradeTest, public ::testing::WithParamInterface<FaultCase> {};

// Stops one step at one point on every attempt, checks that nothing of the step remains in the
// contact file, then removes the fault and checks that two start-ups bring the site to the
// complete state.
TEST_P(InterruptedStepTest, LeavesNoMarkerAndNoHalfMadeTableAndRunsAgainAtTheNextStartUp)
{
    const FaultCase& c = GetParam();
    const QString step = QString::fromLatin1(c.step);
    makeSite(SchemaLevel::Base);
    addCompanies(2);
    exec(configFile(), QStringLiteral("UPDATE gConfig SET NextNum = '555', fFlag5 = '/pics/a.bmp'"));
    // The three states a settings row can have here: gSecurity as installed, gConfig with the
    // values set above, and gConfig after the move.
    const char* kInstalled = "1|1000|0|1|0|1|0|1|1|1|1|0| ";
    const char* kLegacy = "1|555|0|1|0|1|0|1|1|1|1|0|/pics/a.bmp";
    const char* kAllX = "X|X|X|X|X|X|X|X|X|X|X|X|X";
    // A start-up that runs V20 goes no further, so the fault in a later step would never be
    // reached without this one.
    if (step != QStringLiteral("V20"))
        startUp();  // to V20
    const QStringList keysBefore = step == QStringLiteral("V20") ? QStringList() : keys();
    // Before V20 there is no Reports table to read.
    const QStringList reportsBefore = step == QStringLiteral("V20") ? QStringList() : reportTitles();
    // The fault comes on each attempt, so the retries run out and the step reports its failure.
    Retry().intRetryCount = 3;

    {
        HookGuard hook(faultAt(QString::fromLatin1(c.point)));
        startUp();
    }

    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QString::fromLatin1(c.code) + QStringLiteral(" : Update Failed"));
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Attempt to update the system has failed.\r\n(Test: 3260: ")));
    EXPECT_EQ(logLines().first(), QStringLiteral("ERROR: ") + c.code + QStringLiteral(" : Update Failed (Pellorin)"));
    if (step == QStringLiteral("V20")) {
        // A failed V20 ends the start-up. If later steps were tried without its tables there would
        // be more boxes.
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_FALSE(hasTable(QStringLiteral("Keys")));
        EXPECT_FALSE(hasTable(QStringLiteral("Reports")));
        EXPECT_FALSE(hasColumn(QStringLiteral("Dozudi_g"), QStringLiteral("Notes")));
        EXPECT_FALSE(hasColumn(QStringLiteral("Listing"), QStringLiteral("Rating")));
        // The contact file and the two settings files do not commit together. A fault at V20.end
        // undoes the contact file, but the settings have already moved: gConfig holds the X and
        // gSecurity the old values. At the earlier points both are unchanged.
        EXPECT_THAT(legacySettings(), ElementsAre(c.settingsMoved ? kAllX : kLegacy));
        EXPECT_THAT(securityCopies(), ElementsAre(c.settingsMoved ? kLegacy : kInstalled));
    } else {
        // the failed step is missing; the steps after it ran
        QStringList keysAfter = keys();
        EXPECT_FALSE(keysAfter.contains(step + QStringLiteral("|YES")));
        if (step == QStringLiteral("V33")) {
            EXPECT_FALSE(hasTable(QStringLiteral("Alerts")));
        }
        if (step == QStringLiteral("V37")) {
            // V37 adds the attribute report, so the list must be the same as before the failed
            // step.
            EXPECT_EQ(reportTitles(), reportsBefore);
        }
        if (step == QStringLiteral("COMPANYROWS1")) {
            EXPECT_FALSE(hasTable(QStringLiteral("CompanyRows")));
        }
        if (step == QStringLiteral("RECORDROWS1")) {
            EXPECT_FALSE(hasTable(QStringLiteral("RecordRows")));
        }
        // A failed step after V20 does not stop the ones behind it: V40 is marked unless it is the
        // step that failed.
        EXPECT_TRUE(keysAfter.contains(QStringLiteral("V40|YES")) || step == QStringLiteral("V40"));
    }

    boxes.clear();
    // Two start-ups, because after a failed V20 the first one only gets as far as V20.
    startUp();
    startUp();

    EXPECT_EQ(boxes.count(), 0);
    // The pattern is tied to the start and to the bar, so only this marker fits, and a single
    // match shows that it was not written twice.
    EXPECT_THAT(keys().filter(QRegularExpression(QStringLiteral("^") + step + QStringLiteral("\\|"))), ElementsAre(step + "|YES"));
    // Only the number of keys is compared. A step that ran late has its rows behind those of its
    // successors: after a failed V33, its keys follow the V40 marker.
    EXPECT_EQ(keys().size(), kCompleteKeys.size());
    EXPECT_THAT(ratings(), ElementsAreArray(kRatings));
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Rating FROM Listing")), ElementsAre("2", "2"));
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT RepTitle FROM Reports WHERE RepTitle = 'COMPANY ATTRIBUTE REPORT'")),
                ElementsAre("COMPANY ATTRIBUTE REPORT"));
    EXPECT_THAT(legacySettings(), ElementsAre(kAllX));
    EXPECT_THAT(securityCopies(), ElementsAre(kLegacy));  // never the "X" of a settings row moved before
}

// The points of V20 lie on both sides of the settings move, and only V20.end comes after it. The
// two numbering steps are stopped once at their rows and once at their end.
INSTANTIATE_TEST_SUITE_P(Points, InterruptedStepTest,
                         ::testing::Values(FaultCase{"V20.columns", "PL364", "V20"}, FaultCase{"V20.marker", "PL364", "V20"},
                                           FaultCase{"V20.copy", "PL364", "V20"}, FaultCase{"V20.end", "PL364", "V20", true},
                                           FaultCase{"V30.end", "PL380", "V30"}, FaultCase{"V31.end", "PL381", "V31"},
                                           FaultCase{"V33.table", "PL382", "V33"}, FaultCase{"V37.end", "PL389", "V37"},
                                           FaultCase{"V40.end", "PL392", "V40"},
                                           FaultCase{"CASCADES1.end", "PL394", "CASCADES1"},
                                           FaultCase{"COMPANYROWS1.rows", "PL397", "COMPANYROWS1"},
                                           FaultCase{"COMPANYROWS1.end", "PL397", "COMPANYROWS1"},
                                           FaultCase{"RECORDROWS1.rows", "PL398", "RECORDROWS1"},
                                           FaultCase{"RECORDROWS1.end", "PL398", "RECORDROWS1"}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so "V20.end" becomes "V20_end".
                             std::string name = info.param.point;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(UpgradeTest, RetryAfterAFailedAttemptInsertsNoDuplicateKeys)
{
    makeSite(SchemaLevel::Base);
    startUp();
    Retry().intRetryCount = 5;
    int failures = 0;
    HookGuard hook([&](const QString& where) {
        // The counter moves only at V40.end. It reads 1 and 2 on the first two attempts, which
        // throw, and 3 on the third, which goes through, well within the five retries.
        if (where == QStringLiteral("V40.end") && ++failures < 3)
            throw vb::RuntimeError(QStringLiteral("Test"), 3260, QStringLiteral("Locked."));
    });

    startUp();

    // Three attempts: two that failed and the one that succeeded.
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(boxes.count(), 0);
    // The keys are compared exactly, so a setting inserted again by a later attempt would show
    // here.
    expectComplete();
}

// --- two instances --------------------------------------------------------------------------------------

TEST_F(UpgradeTest, StepThatAnotherInstanceRanMeanwhileIsNotRunAgain)
{
    makeSite(SchemaLevel::Base);
    // The hook runs after the marker was found missing and before the step begins. Running the
    // whole step there puts this instance in the place of one that comes too late and has to
    // notice it.
    HookGuard hook([](const QString& where) {
        // the other instance finds the same marker missing and runs the step first
        if (where == QStringLiteral("V20.missing"))
            UpgradeToV20();
        if (where == QStringLiteral("V33.missing"))
            UpgradeToV33();
        if (where == QStringLiteral("V37.missing"))
            UpgradeToV37();
    });

    startUp();
    startUp();

    expectComplete();
    EXPECT_THAT(legacySettings(), ElementsAre("X|X|X|X|X|X|X|X|X|X|X|X|X"));
    // If V20 had run a second time, it would have copied the X from gConfig over these values.
    EXPECT_THAT(securityCopies(), ElementsAre("1|1000|0|1|0|1|0|1|1|1|1|0| "));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, StepsWaitWhileAnotherConnectionHoldsTheWriteLock)
{
    makeSite(SchemaLevel::Base);
    startUp();
    // Few retries, since the lock is held for the whole start-up and waiting longer cannot help.
    Retry().intRetryCount = 2;
    {
        dao::Database other = open(contactFile());
        other.beginExclusiveTrans();

        startUp();

        // The lock is given up before the block closes the connection, so the next start-up finds
        // the file free.
        other.rollback();
    }
    QStringList titles;
    for (const forms::ShownBox& box : boxes.shown())
        titles << box.title;
    // Eight boxes for the eight steps after V20. Each step waits, gives up and reports by itself,
    // and the next is still tried.
    EXPECT_THAT(titles, ElementsAre("PL380 : Update Failed", "PL381 : Update Failed", "PL382 : Update Failed",
                                    "PL389 : Update Failed", "PL392 : Update Failed", "PL394 : Update Failed",
                                    "PL397 : Update Failed", "PL398 : Update Failed"));
    EXPECT_THAT(keys(), ElementsAre("V20|YES"));

    boxes.clear();
    startUp();

    EXPECT_EQ(boxes.count(), 0);
    expectComplete();
}

// Several processes upgrade one base-level site at the same moment: each stops where it has found
// V20, then V30, missing until all have, so all of them go for the same step together.
const QStringList kRendezvous{QStringLiteral("V20.missing"), QStringLiteral("V30.missing")};

TEST_F(UpgradeTest, InstancesStartingTogetherRunEachStepOnce)
{
    makeSite(SchemaLevel::Base);
    addCompanies(50);
    Retry().intRetryCount = 50;
    SetLockPause({});  // this instance waits after a lock as the others do
    std::vector<std::unique_ptr<QProcess>> others;
    // The other instances are this same test program, started with a filter that runs only
    // UpgradeInstance.StartsUpTwice.
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable gives the child the folder of the site, and without it the child test skips
        // itself.
        env.insert(QStringLiteral("PELLORIN_UPGRADE_SITE"), rootDir());
        p->setProcessEnvironment(env);
        // Only the error output is passed on. The standard output stays readable here, because the
        // "ready" lines arrive through it.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=UpgradeInstance.StartsUpTwice")});
        others.push_back(std::move(p));
    }
    for (auto& p : others)
        ASSERT_TRUE(p->waitForStarted());
    QStringList passed;
    HookGuard hook([&](const QString& where) {
        // A meeting point is used once per process. A marker found missing again in a later
        // start-up must not stop this instance to wait for children that will not report again.
        if (!kRendezvous.contains(where) || passed.contains(where))
            return;
        passed << where;
        const QByteArray ready = "ready " + where.toLatin1();
        for (auto& p : others) {
            bool arrived = false;
            // Lines that are not the awaited one, such as GoogleTest's own output, are read and
            // dropped. The loop gives up when 30 seconds pass without new output, so a dead child
            // cannot hang the test.
            while (!arrived && (p->canReadLine() || p->waitForReadyRead(30000)))
                arrived = p->readLine().trimmed() == ready;
            EXPECT_TRUE(arrived) << "an instance never reached " << where.toStdString();
        }
        // The word goes out only after the last child has been dealt with. Releasing them one by
        // one would let the first finish the step before the others had begun.
        for (auto& p : others)
            p->write("go\n");
    });

    startUp();
    startUp();

    for (auto& p : others) {
        // A child may still be waiting for "go" at a point this instance did not pass. Closing the
        // channel ends its input, so its read returns.
        p->closeWriteChannel();
        // waitForFinished gives false for a process that has already ended, so it is asked only
        // while the child still runs.
        if (p->state() != QProcess::NotRunning) {
            ASSERT_TRUE(p->waitForFinished(60000));
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    startUp();  // completes whatever an instance gave up on while another held the lock
    expectComplete();
    EXPECT_THAT(legacySettings(), ElementsAre("X|X|X|X|X|X|X|X|X|X|X|X|X"));
    // The installed values, moved exactly once. A second instance repeating the move would have
    // left X here.
    EXPECT_THAT(securityCopies(), ElementsAre("1|1000|0|1|0|1|0|1|1|1|1|0| "));
}

// The other instances of the test above (skipped when run on their own).
TEST(UpgradeInstance, StartsUpTwice)
{
    const QString root = qEnvironmentVariable("PELLORIN_UPGRADE_SITE");
    if (root.isEmpty())
        GTEST_SKIP() << "runs as another instance of InstancesStartingTogetherRunEachStepOnce";
    // Both variables must be in place before the reload, which then works with the secrets of the
    // shared site.
    qputenv("PELLORIN_SECRETS", (root + QStringLiteral("/site.secrets")).toLocal8Bit());
    qputenv("PELLORIN_PROGRAM_DIR", (root + QStringLiteral("/program")).toLocal8Bit());
    site_secrets::reload();
    forms::testing::ScriptedBoxes boxes;
    // Stands in for the host's automation object in this process and answers any call with an
    // empty value.
    struct SilentHostLibrary : automation::Object {
        vb::Variant call(const QString&, const automation::Args&) override { return {}; }
    };
    automation::registerFactory(QStringLiteral("vuruvod.clsMorv"), [] { return std::make_shared<SilentHostLibrary>(); });
    QStringList passed;
    HookGuard hook([&](const QString& where) {
        // The same rule as in the first instance: one report per meeting point, so the two sides
        // stay in step.
        if (!kRendezvous.contains(where) || passed.contains(where))
            return;
        passed << where;
        // endl also flushes, so the line is on its way to the first instance before this one stops
        // to read.
        std::cout << "ready " << where.toStdString() << std::endl;
        std::string go;
        std::getline(std::cin, go);  // the first instance lets every instance go at once
    });
    // This test has no fixture, so the data folder and the retry count are set by hand before the
    // upgrades look for the contact file.
    Retry().strDataPath = root + QStringLiteral("/data");
    Retry().intRetryCount = 50;
    CheckVersionUpgrades();
    CheckVersionUpgrades();
    automation::unregisterFactory(QStringLiteral("vuruvod.clsMorv"));
    forms::discardAllForms();
}

// --- files that are not what they should be ----------------------------------------------------------

TEST_F(UpgradeTest, CorruptContactFileReportsPL363AndIsLeftAlone)
{
    // Makes the settings files but no contact file; the test writes its own in that place.
    makeSite(std::nullopt);
    // Fixed, patternless-looking bytes that can be compared again afterwards: (i * 131 + 7) % 251
    // gives 7, 138, 18 for i = 0, 1, 2.
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 251);
    {
        QFile f(contactFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    Retry().intRetryCount = 3;

    startUp();

    // A single box: the file cannot be read at all, so no step is tried and no "Update Failed"
    // follows.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL363 : Retrieval Error"));
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not retrieve data from database.\r\n(")));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL363 : Retrieval Error (Pellorin)")});
    QFile f(contactFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
    // The failure comes before any notice changes hands, so the loading notice is still up.
    EXPECT_TRUE(forms::isLoaded<frmWait>());
}

TEST_F(UpgradeTest, ForeignDatabaseNamedLikeTheContactFileFailsV20AndLosesNothing)
{
    makeSite(std::nullopt);
    {
        // A readable database, made with the site's own connect string but without the site's
        // tables. The markers are simply missing, so V20 starts and fails on the content, unlike
        // with the corrupt file above.
        dao::Database db = dao::Engine::createDatabase(contactFile(), site_secrets::connectString());
        dao::TableDef t = db.createTableDef(QStringLiteral("Parts"));
        t.createField(QStringLiteral("PartNo"), dao::dbText, 20);
        db.appendTableDef(t);
        db.execute(QStringLiteral("Insert into Parts(PartNo) values ('P-1')"));
    }

    startUp();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL364 : Update Failed"));
    // Parts must be the only table, so nothing that V20 created on the way has stayed.
    EXPECT_EQ(open(contactFile()).tableNames(), QStringList{QStringLiteral("Parts")});
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT PartNo FROM Parts")), ElementsAre("P-1"));
    // The move of the settings belongs to V20, so gConfig still has its values and no X.
    EXPECT_THAT(legacySettings(), ElementsAre("1|1000|0|1|0|1|0|1|1|1|1|0| "));
}

TEST_F(UpgradeTest, NullLegacySettingsBecomeEmptyText)
{
    makeSite(SchemaLevel::Base);
    exec(configFile(), QStringLiteral("UPDATE gConfig SET NextNum = NULL, fFlag5 = NULL"));

    startUp();

    // The two NULL fields arrive as empty text: nothing between the first two bars and nothing
    // after the last.
    EXPECT_THAT(securityCopies(), ElementsAre("1||0|1|0|1|0|1|1|1|1|0|"));
    EXPECT_THAT(legacySettings(), ElementsAre("X|X|X|X|X|X|X|X|X|X|X|X|X"));
}

TEST_F(UpgradeTest, GConfigWithoutARowLeavesTheSecuritySettingsAsTheyAre)
{
    makeSite(SchemaLevel::Base);
    exec(configFile(), QStringLiteral("DELETE * FROM gConfig"));

    startUp();

    EXPECT_THAT(keys(), ElementsAre("V20|YES"));
    // With no row to move, gSecurity keeps what it was installed with. V20 is still marked as done
    // and no box is shown.
    EXPECT_THAT(securityCopies(), ElementsAre("1|1000|0|1|0|1|0|1|1|1|1|0| "));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, ContactFileIsFoundWhateverTheCaseOfItsName)
{
    makeSite(SchemaLevel::Base);
    // On a file system that tells upper from lower case, the exact name rivedor.mdb no longer
    // exists after this.
    ASSERT_TRUE(QFile::rename(contactFile(), dataDir() + QStringLiteral("/RIVEDOR.MDB")));

    startUp();
    startUp();

    EXPECT_THAT(rows(dataDir() + QStringLiteral("/RIVEDOR.MDB"), QStringLiteral("SELECT Key FROM Keys WHERE Key = 'V40'")),
                ElementsAre("V40"));
    // A file under the usual name would mean that the upgrade had created a second database beside
    // the renamed one.
    EXPECT_FALSE(QFile::exists(contactFile()));
}

// --- the default ratings and reports -------------------------------------------------------------------

TEST_F(UpgradeTest, ResetDefaultRatingsAndReportsLeavesExactlyTheDefaults)
{
    makeSite(SchemaLevel::Complete);
    exec(contactFile(), QStringLiteral("Insert into Reports(RepTitle, RepSQL, MinAccess) values ('MINE', 'SELECT 1;', '2')"));
    exec(contactFile(), QStringLiteral("Insert into Ratings(rValue, rText) values ('6', 'EXTRA')"));

    ResetDefaultRatingsAndReports();

    // The reset leaves the 23 default titles. The added report is gone, and so is the attribute
    // report the Complete database had.
    EXPECT_THAT(reportTitles(), ElementsAreArray(kReportTitles));
    EXPECT_THAT(ratings(), ElementsAreArray(kRatings));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, ResetDefaultRatingsAndReportsReportsPL373WhenTheFileIsMissing)
{
    // No site was made, so there is no contact file to open.
    ResetDefaultRatingsAndReports();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL373 : Update Error"));
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not update database.\r\n(")));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ERROR: PL373 : Update Error (Pellorin)")});
}

// --- the search's index, built beside the steps -------------------------------------------------------

TEST_F(UpgradeTest, SearchIndexIsBuiltOnceTheStepsAreDoneAndAFailedBuildLeavesNothing)
{
    makeSite(SchemaLevel::Base);
    addCompanies(3);
    // Trigrams turns a piece of text into the query the index understands, so texts can be looked
    // up as they stand.
    const auto indexed = [&](const QString& text) { return indexedNames(search_index::Trigrams(text)); };
    QStringList built;
    // Records each build that reaches its end and whether the upgrade notice was up at that
    // moment.
    const auto record = [&](const QString& where) {
        if (where == QStringLiteral("SearchIndex.built"))
            built << (upgradeNoticeShown() ? QStringLiteral("notice up") : QStringLiteral("no notice"));
    };

    startUp();  // V20 only: the index waits for the next start-up
    EXPECT_FALSE(hasTable(QStringLiteral("Listing_search")));
    {
        HookGuard hook([&](const QString& where) {
            // The recording has to come first, because the next call throws at the same point.
            // faultAt makes a hook, which is called at once.
            record(where);
            faultAt(QStringLiteral("SearchIndex.built"))(where);
        });
        startUp();
    }
    expectComplete();
    // The build was tried once and failed, and the steps before it are complete all the same: the
    // index is not part of them.
    EXPECT_THAT(built, ElementsAre("notice up"));
    // Listing_search_data is one of the tables FTS5 keeps behind an index, so the failed build
    // must not leave its inner tables either.
    for (const char* table : {"Listing_search", "Listing_search_data", "Dozudi_g_search"})
        EXPECT_FALSE(hasTable(QString::fromLatin1(table))) << table;
    expectQuietAfterward();

    HookGuard hook(record);
    startUp();
    startUp();

    // The first entry is from the failed build, the second from the start-up after it. The last
    // start-up found the index in order and built nothing.
    EXPECT_THAT(built, ElementsAre("notice up", "notice up"));
    EXPECT_FALSE(upgradeNoticeShown());
    EXPECT_THAT(indexed(QStringLiteral("PANY 2")), ElementsAre("COMPANY 2"));
    exec(contactFile(), QStringLiteral("UPDATE Listing SET Company_Name = 'RENAMED' WHERE Vendor_Number = '2'"));
    exec(contactFile(), QStringLiteral("Insert into Listing(Vendor_Number, Company_Name) values ('9', 'NEW COMPANY 9')"));
    // From here on the index is kept up by its triggers: the old name is no longer found, the new
    // one is, and the inserted company joins the others.
    EXPECT_THAT(indexed(QStringLiteral("PANY 2")), IsEmpty());
    EXPECT_THAT(indexed(QStringLiteral("NAMED")), ElementsAre("RENAMED"));
    EXPECT_THAT(indexed(QStringLiteral("PANY")), ElementsAre("COMPANY 1", "COMPANY 3", "NEW COMPANY 9"));
    EXPECT_EQ(boxes.count(), 0);
}

// A file of the earlier release has an index that keeps positions: the first start-up replaces it in
// one transaction, and until it has, the earlier index stays whole and in use.
TEST_F(UpgradeTest, AnEarlierSearchIndexIsReplacedOnlyOnceTheNewOneIsBuilt)
{
    makeSite(SchemaLevel::Complete);
    addCompanies(3);
    {
        dao::Database db = open(contactFile());
        // Both indexes are replaced by ones of the earlier kind, filled with the text in upper
        // case.
        for (const search_index::Table* t : {&search_index::companies(), &search_index::people()}) {
            QStringList upper;
            for (const QString& f : t->fields)
                upper << QStringLiteral("jet_ucase(\"%1\")").arg(f);
            const QString fields = QLatin1Char('"') + t->fields.join(QStringLiteral("\", \"")) + QLatin1Char('"');
            // the triggers stay: they name the index, not its options
            db.executeNative(QStringLiteral("DROP TABLE %1").arg(t->index));
            // No detail option is given, so FTS5 keeps the position of each token. That is what
            // marks this index as the earlier kind.
            db.executeNative(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', contentless_delete=1, "
                                            "tokenize='trigram case_sensitive 1')").arg(t->index, fields));
            db.executeNative(QStringLiteral("INSERT INTO %1(rowid, %2) SELECT rowid, %3 FROM %4")
                                 .arg(t->index, fields, upper.join(QStringLiteral(", ")), t->table));
        }
        // Both conditions are needed: the index must be there and usable, yet count as out of
        // date, or the start-up would have nothing to replace.
        ASSERT_TRUE(search_index::Present(db));
        ASSERT_FALSE(search_index::Current(db));
    }
    const QString phrase = QStringLiteral("\"PANY 2\"");  // needs positions: only the earlier index answers it
    // Opens the file anew for each question, so the answer is about the committed state and no
    // connection stays open during a start-up.
    const auto current = [&] {
        dao::Database db = open(contactFile());
        return search_index::Current(db);
    };

    {
        HookGuard hook(faultAt(QStringLiteral("SearchIndex.built")));
        startUp();
    }
    EXPECT_FALSE(current());
    // The earlier index still answers after the failed replacement, so dropping it was undone
    // along with the rest.
    EXPECT_THAT(indexedNames(phrase), ElementsAre("COMPANY 2"));
    EXPECT_FALSE(upgradeNoticeShown());
    EXPECT_EQ(boxes.count(), 0);

    startUp();
    EXPECT_TRUE(current());
    EXPECT_THAT(indexedNames(search_index::Trigrams(QStringLiteral("PANY 2"))), ElementsAre("COMPANY 2"));
    exec(contactFile(), QStringLiteral("Insert into Listing(Vendor_Number, Company_Name) values ('9', 'NEW COMPANY 9')"));
    EXPECT_THAT(indexedNames(search_index::Trigrams(QStringLiteral("PANY"))),
                ElementsAre("COMPANY 1", "COMPANY 2", "COMPANY 3", "NEW COMPANY 9"));
    // The phrase is longer than three characters and so covers several trigrams that must stand
    // next to each other. An index without positions cannot check that, and FTS5 raises an error.
    EXPECT_THROW(indexedNames(phrase), std::exception);
    EXPECT_TRUE(logLines().isEmpty());
}

// A file whose index lost a trigger has rows the index never took: the next start-up builds it afresh.
TEST_F(UpgradeTest, AnIndexWithoutATriggerIsBuiltAfreshByTheNextStartUp)
{
    makeSite(SchemaLevel::Complete);
    addCompanies(3);
    const auto indexed = [&](const QString& text) { return indexedNames(search_index::Trigrams(text)); };
    int round = 0;
    // The repair is tested for each trigger alone. All three kinds of change are made while it is
    // missing, so the index is wrong in the one way that trigger would have prevented.
    for (const char* lost : {"Listing_search_insert", "Listing_search_update", "Listing_search_delete"}) {
        SCOPED_TRACE(lost);
        ++round;
        exec(contactFile(), QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(lost)));
        exec(contactFile(), QStringLiteral("Insert into Listing(Vendor_Number, Company_Name) values (?, ?)"),
             {QStringLiteral("N%1").arg(round), QStringLiteral("ADDED %1").arg(round)});
        exec(contactFile(), QStringLiteral("UPDATE Listing SET Company_Name = ? WHERE Vendor_Number = '1'"),
             {QStringLiteral("RENAMED %1").arg(round)});
        // Removes the row of the round before, so a single ADDED row is left. In the first round
        // this is N0, which does not exist, and nothing is deleted.
        exec(contactFile(), QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"), {QStringLiteral("N%1").arg(round - 1)});

        startUp();

        // Exactly one match: an entry left from the round before or a row the index never took
        // would both fail here.
        EXPECT_THAT(indexed(QStringLiteral("ADDED")), ElementsAre(QStringLiteral("ADDED %1").arg(round)));
        EXPECT_THAT(indexed(QStringLiteral("RENAMED")), ElementsAre(QStringLiteral("RENAMED %1").arg(round)));
        // A row added after the repair is found only if the triggers are back. It is deleted again
        // so that the next round can use the same code.
        exec(contactFile(), QStringLiteral("Insert into Listing(Vendor_Number, Company_Name) values ('L', 'LATER')"));
        EXPECT_THAT(indexed(QStringLiteral("LATER")), ElementsAre("LATER"));
        exec(contactFile(), QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'L'"));
        dao::Database db = open(contactFile());
        EXPECT_TRUE(search_index::Current(db));
        EXPECT_EQ(boxes.count(), 0);
    }
}

// --- the companies by category, with their codes ------------------------------------------------------

namespace {
// The columns of the index in key order; seqno is the position of a column within the index.
QStringList categoryIndexColumns(dao::Database db)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT name FROM pragma_index_info('Listing_Category') ORDER BY seqno"));
    q.run();
    QStringList columns;
    while (q.next())
        columns << q.text(0);
    return columns;
}

// How the engine reads the active companies, as the copy dialog asks for them in Jet's SQL.
QString activeCompaniesPlan(dao::Database db)
{
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("EXPLAIN QUERY PLAN Select Vendor_Number, Company_Name from Listing where CATEGORY <> 'INACTIVE';"));
    QStringList steps;
    // The detail column of the plan holds the text of each step, so a plan with more than one step
    // gives several lines and fails the comparison with a single one.
    for (; !rs.eof(); rs.moveNext())
        steps << rs[QStringLiteral("detail")].textOrEmpty();
    return steps.join(QLatin1Char('\n'));
}
}  // namespace

TEST_F(UpgradeTest, ActiveCompaniesAreReadFromTheCategoryIndexAlone)
{
    makeSite(SchemaLevel::Complete);
    addCompanies(3);
    // COVERING means that SQLite takes both selected columns from the index and does not touch the
    // table. It scans because a condition with <> names no range to seek.
    EXPECT_EQ(activeCompaniesPlan(open(contactFile())), "SCAN Listing USING COVERING INDEX Listing_Category");
}

TEST_F(UpgradeTest, CategoryIndexWithoutCodesIsReplacedOnceAndAFailedReplacementKeepsTheOld)
{
    makeSite(SchemaLevel::Complete);
    addCompanies(3);
    exec(contactFile(), QStringLiteral("DROP INDEX Listing_Category"));
    // The earlier form of the index. Without Vendor_Number in it, the code of each company has to
    // be fetched from the table.
    exec(contactFile(), QStringLiteral("CREATE INDEX Listing_Category ON Listing (Category, Company_Name)"));
    QStringList replaced;
    const auto record = [&](const QString& where) {
        // This point lies between dropping the old index and having the new one, where a failure
        // would do the most harm.
        if (where == QStringLiteral("CategoryIndex.dropped"))
            replaced << (upgradeNoticeShown() ? QStringLiteral("notice up") : QStringLiteral("no notice"));
    };
    {
        HookGuard hook([&](const QString& where) {
            record(where);
            faultAt(QStringLiteral("CategoryIndex.dropped"))(where);
        });
        startUp();
    }
    // The old columns are still there after the fault, so the drop was undone together with the
    // failed replacement.
    EXPECT_THAT(categoryIndexColumns(open(contactFile())), ElementsAre("Category", "Company_Name"));
    expectQuietAfterward();

    HookGuard hook(record);
    startUp();
    startUp();

    // One entry from the failed attempt and one from the successful one. The last start-up found
    // the new index and left it alone.
    EXPECT_THAT(replaced, ElementsAre("notice up", "notice up"));
    EXPECT_FALSE(upgradeNoticeShown());
    // With the code as the third column, the index holds what the dialog asks for.
    EXPECT_THAT(categoryIndexColumns(open(contactFile())), ElementsAre("Category", "Company_Name", "Vendor_Number"));
    EXPECT_EQ(activeCompaniesPlan(open(contactFile())), "SCAN Listing USING COVERING INDEX Listing_Category");
    EXPECT_EQ(boxes.count(), 0);
    expectComplete();
}
