// One line to the host's log per call, through the host library; never a failure for the caller.
#include "common/host_context.h"
#include "common/host_log.h"
#include "platform/automation/automation.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using automation::testing::Call;
using testing::ElementsAre;
using testsupport::RecordingHost;

namespace {

class HostLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetHostContext();
        Host().strDateFormat = QStringLiteral("DD/MM/YYYY");
        Host().strLogPath = QStringLiteral("/host/log");
        Host().strUserFullName = QStringLiteral("PAT SMITH");
    }
    // Host() outlives the fixture, so the user, format and folder set here would otherwise reach
    // the tests that run next.
    void TearDown() override { ResetHostContext(); }
};

QString member(const Call& call) { return call.member; }

}  // namespace

// The format and the folder must reach the library before the line that depends on them, so the
// calls are checked by position and not just by presence.
TEST_F(HostLogTest, SetsTheFormatAndFolderThenWritesTheTaggedLineUnderTheUser)
{
    RecordingHost host;
    WriteHostLog(QStringLiteral("Deleted Entry: ACME"));

    const auto& calls = host.calls();
    // Fatal on purpose of the indexes below: with fewer than three calls they would run past the
    // end of the list.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(member(calls[0]), "setDTFormat");
    EXPECT_EQ(calls[0].args, automation::Values{vb::Variant("DD/MM/YYYY")});
    EXPECT_EQ(member(calls[1]), "MorvPath");
    EXPECT_EQ(calls[1].args, automation::Values{vb::Variant("/host/log")});
    EXPECT_EQ(member(calls[2]), "writeLog");
    // The tag is added to the text, while the user travels as an argument of its own. The outer
    // parentheses stop the macro from splitting at the comma inside the braces.
    EXPECT_EQ(calls[2].args, (automation::Values{vb::Variant("Deleted Entry: ACME (Pellorin)"), vb::Variant("PAT SMITH")}));
}

struct LineCase {
    const char* name;
    const char* text;
    const char* user;
    const char* line;
    // Lets a failure message show the case's name; without it gtest would print the struct's raw
    // bytes.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class HostLogLineTest : public HostLogTest, public testing::WithParamInterface<LineCase> {};

TEST_P(HostLogLineTest, LineArrivesWithTheProductTag)
{
    // Replaces the name the inherited SetUp put there, and must come before the call that reads
    // it.
    Host().strUserFullName = QString::fromUtf8(GetParam().user);
    RecordingHost host;
    WriteHostLog(QString::fromUtf8(GetParam().text));
    EXPECT_THAT(host.logLines(), ElementsAre(QString::fromUtf8(GetParam().line)));
    EXPECT_THAT(host.logUsers(), ElementsAre(QString::fromUtf8(GetParam().user)));
}

// The tag goes on with one blank and no trimming: an empty text gives " (Pellorin)", and a text
// that ends in a blank has two before the tag. The case names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostLogLineTest,
    testing::Values(LineCase{"Empty", "", "PAT SMITH", " (Pellorin)"},
                    LineCase{"NoUser", "Repaired Databases.", "", "Repaired Databases. (Pellorin)"},
                    LineCase{"TrailingBlankKept", "ERROR: PL707 : DLL Call Failure ", "PAT SMITH",
                             "ERROR: PL707 : DLL Call Failure  (Pellorin)"},
                    LineCase{"Failure", "ERROR: PL336 : Retrieval Error", "PAT SMITH",
                             "ERROR: PL336 : Retrieval Error (Pellorin)"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A failing call is still recorded, so each round expects all three members: with setDTFormat
// failing, MorvPath and writeLog must follow all the same.
TEST_F(HostLogTest, AFailingStepIsSkippedAndTheRestStillRuns)
{
    for (const char* failing : {"setDTFormat", "MorvPath", "writeLog"}) {
        SCOPED_TRACE(failing);
        // Made anew in each round, so that neither the calls nor the failure set in the round
        // before carry over.
        RecordingHost host;
        host.library().failOn(QString::fromUtf8(failing));

        EXPECT_NO_THROW(WriteHostLog(QStringLiteral("Updated default settings.")));

        QStringList members;
        for (const Call& c : host.calls())
            members << c.member;
        EXPECT_THAT(members, ElementsAre("setDTFormat", "MorvPath", "writeLog"));
    }
}

TEST_F(HostLogTest, AMissingHostLibraryLeavesTheCallerUntroubled)
{
    const QStringList saved = automation::pluginPath();
    QTemporaryDir empty;
    // An empty folder as the whole search path leaves no library to load. EXPECT_NO_THROW catches
    // what the call might throw, so the saved path is put back even when the check fails.
    automation::setPluginPath({empty.path()});
    EXPECT_NO_THROW(WriteHostLog(QStringLiteral("Added Entry: ACME")));
    automation::setPluginPath(saved);
}

// The stand-in host's own library, loaded as the add-in loads it, keeps the log as a text file.
TEST_F(HostLogTest, TheStandInHostLibraryAppendsDateTimeUserAndLine)
{
    QTemporaryDir logDir;
    Host().strLogPath = logDir.path();
    Host().strDateFormat = QStringLiteral("YYYY-MM-DD");
    const QStringList saved = automation::pluginPath();
    automation::setPluginPath({QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR)});

    WriteHostLog(QStringLiteral("Added Entry: ACME"));
    WriteHostLog(QStringLiteral("Deleted Entry: BOLTS"));
    // Put back before the first ASSERT, which would leave the test early with the path still
    // changed.
    automation::setPluginPath(saved);

    QFile log(logDir.path() + QStringLiteral("/morv.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    // Two lines show that the second call appended and did not overwrite. The text after the last
    // newline is an empty part and is skipped.
    ASSERT_EQ(lines.size(), 2);
    // MatchesRegex has to match the entire line: the date in the format set above, then time, user
    // and text, parted by tabs.
    EXPECT_THAT(lines[0].toStdString(),
                testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}\t[0-9]{2}:[0-9]{2}:[0-9]{2}\tPAT SMITH\t"
                                      "Added Entry: ACME \\(Pellorin\\)"));
    EXPECT_TRUE(lines[1].endsWith("\tPAT SMITH\tDeleted Entry: BOLTS (Pellorin)"));
}

// The rest of the stand-in host's library, as the add-in's features call it.
TEST(StandInHostLibraryTest, KeepsAlertsAndRemindersAndHandsOutTheSiteDetails)
{
    testsupport::TempSite site;
    const QStringList saved = automation::pluginPath();
    automation::setPluginPath({QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR)});
    // The path matters only while the object is created; the calls below go through the pointer.
    const automation::ObjectPtr morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv"));
    automation::setPluginPath(saved);
    const QString alerts = site.layout().alertsDir;

    morv->call(QStringLiteral("setDTFormat"), {QStringLiteral("MM/DD/YYYY")});
    morv->call(QStringLiteral("MorvPath"), {site.layout().companyInfoDir});
    EXPECT_EQ(morv->call(QStringLiteral("compinfo"), {int16_t{1}}).toText(), "DEMO MAINTENANCE SITE");
    EXPECT_EQ(morv->call(QStringLiteral("gSupport"), {int16_t{4}}).toText(), "support@site.example");
    EXPECT_THROW(morv->call(QStringLiteral("compinfo"), {int16_t{10}}), vb::RuntimeError);

    // Arguments go by position, and the order differs between members: the alerts folder is first
    // for CAlert but last for RemCreate.
    morv->call(QStringLiteral("CAlert"),
               {alerts, site.layout().userDbDir, "1001", "PAT SMITH", "PELLORIN", "PAT CLERK", "03/14/2026",
                int16_t{2}, "Company Updated: ACME", "PELLORIN.CLSMAIN", "ACME"});
    morv->call(QStringLiteral("DetUser"), {"PAT SMITH", "pat@site.example", "BUYER", "1001"});
    morv->call(QStringLiteral("RemCreate"),
               {site.layout().userDbDir, "PAT SMITH", "03/07/2026", "03/14/2026", "", uint8_t{0},
                "PELLORIN.CLSMAIN", "ACME", "1001", alerts});
    // Too few arguments are refused, and the count of two lines below shows that the refused call
    // stored nothing.
    EXPECT_THROW(morv->call(QStringLiteral("CAlert"), {alerts}), vb::RuntimeError);

    QFile store(alerts + QStringLiteral("/alerts.txt"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(store.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Alerts and reminders share one store; the third tab-separated field, index 2, tells them
    // apart.
    EXPECT_EQ(lines[0].section('\t', 2, 2), "ALERT");
    EXPECT_TRUE(lines[0].endsWith("\tCompany Updated: ACME\tPELLORIN.CLSMAIN\tACME"));
    EXPECT_EQ(lines[1].section('\t', 2, 2), "REMINDER");
    EXPECT_TRUE(lines[1].contains("\tPELLORIN.CLSMAIN\tACME\t1001\t"));
}

// The stand-in host has no calendar window: it keeps the call in the store morv-host names.
TEST(StandInHostLibraryTest, KeepsCalendarCallsInTheStoreTheHostNamedAndRefusesOptionLikeAddresses)
{
    QTemporaryDir store;
    const QStringList saved = automation::pluginPath();
    automation::setPluginPath({QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR)});
    const automation::ObjectPtr morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv"));
    automation::setPluginPath(saved);

    morv->call(QStringLiteral("setDTFormat"), {QStringLiteral("YYYY-MM-DD")});
    morv->call(QStringLiteral("CurDate"), {vb::Variant(QDateTime(QDate(2026, 3, 14), QTime(14, 5)))});
    morv->call(QStringLiteral("NoClick"), {int16_t{1}});
    morv->call(QStringLiteral("gLoadCal"), {int16_t{3}});  // no store named: nothing kept, nothing refused
    {
        // The store is named for this one call only; the guard ends with the block.
        testsupport::EnvGuard named("MORV_HOST_STORE", store.path());
        morv->call(QStringLiteral("gLoadCal"), {int16_t{2}});
    }
    EXPECT_THROW(morv->call(QStringLiteral("gBrowser"), {QStringLiteral("--help"), int16_t{1}, int16_t{0}}),
                 vb::RuntimeError);

    QFile kept(store.path() + QStringLiteral("/alerts.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(kept.readAll()).split('\n', Qt::SkipEmptyParts);
    // Of the two gLoadCal calls only the one made under the guard left a line. In its tail, 2 is
    // that call's argument, 1 comes from NoClick, and the date comes from CurDate without its
    // time, in the format set first.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tCALENDAR\t2\t1\t2026-03-14")) << lines[0].toStdString();
}
