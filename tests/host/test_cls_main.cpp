// clsMain's members as the host calls them, in-process.
#include <QWidget>  // before the forms headers

#include "common/host_context.h"
#include "common/site_secrets.h"
#include "host/cls_main.h"
#include "host/frmLogo.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testsupport::TempSite;

namespace {

// The order of the literals is the order of the collection, and the R_ methods assign items by
// position, so a text moved here lands in another field of the context.
Collection texts(std::initializer_list<const char*> items)
{
    Collection c;
    for (const char* item : items)
        c << vb::Variant(QString::fromUtf8(item));
    return c;
}

// Fills each position with the same item, so a test can then append or overwrite the one position
// it is about and still have the right number of items.
Collection repeated(const vb::Variant& item, int count)
{
    Collection c;
    for (int i = 0; i < count; ++i)
        c << item;
    return c;
}

// The R_ methods write to the one context behind Host(), which outlives a test. It is reset before
// each test so that old values can't satisfy an expectation, and afterwards so that nothing is
// handed to later tests.
class HostContextTest : public testing::Test {
protected:
    void SetUp() override { ResetHostContext(); }
    void TearDown() override { ResetHostContext(); }
    // Being const shows that these calls need no changeable object: what they store is read back
    // through Host().
    const clsMain cls{};
};

}  // namespace

// ---- host context ---------------------------------------------------------------------------------

TEST_F(HostContextTest, PathItemsAreCopiedInTheirOrder)
{
    // Each text is different, so two swapped positions would fail. The last one carries blanks to
    // show that this call does not trim.
    cls.R_PATH(texts({"/h1", "/alerts", "/mail", "/log", "/users", "/system", "/company", " /Over "}));

    const HostContext& h = Host();
    EXPECT_EQ(h.strPathItem1, "/h1");
    EXPECT_EQ(h.strAlertPath, "/alerts");
    EXPECT_EQ(h.strMailPath, "/mail");
    EXPECT_EQ(h.strLogPath, "/log");
    EXPECT_EQ(h.strUserDbPath, "/users");
    EXPECT_EQ(h.strSystemDbPath, "/system");
    EXPECT_EQ(h.strCompanyInfoPath, "/company");
    EXPECT_EQ(h.strSiteOverridePath, " /Over ");  // stored unchanged
}

TEST_F(HostContextTest, AShortCollectionLeavesTheLaterItemsAsTheyWere)
{
    // Gives the text fields a known old value first. The second call has only 14 items, so the
    // first 14 positions change, with "2" as the fourteenth, and the fields after them must still
    // read "old".
    cls.R_USER(repeated(vb::Variant("old"), 17));
    Collection fourteen = repeated(vb::Variant("new"), 13);
    fourteen << vb::Variant("2");
    cls.R_USER(fourteen);

    const HostContext& h = Host();
    EXPECT_EQ(h.strUserAccount, "new");
    EXPECT_EQ(h.strAccessLevel, "2");
    EXPECT_EQ(h.strUserEmail, "old");
    EXPECT_EQ(h.strAllowMultiInstance, "old");
}

TEST_F(HostContextTest, FourteenUserItemsOnAFreshProcessLeaveMultipleInstancesAllowed)
{
    // Item 15 is the date and is not supplied, so after the reset it stays invalid. The
    // multi-instance text also lies past item 14 and stays empty.
    cls.R_USER(repeated(vb::Variant("x"), 14));
    EXPECT_EQ(Host().strAllowMultiInstance, "");
    EXPECT_FALSE(Host().dtmUserItem15.isValid());
}

TEST_F(HostContextTest, ItemsBeyondTheTableAreNotRead)
{
    // The site name is item 11, the last one the call takes. A Null and a text follow it, and
    // neither may disturb what item 11 stored.
    Collection c = repeated(vb::Variant("f"), 11);
    c << vb::Variant::null() << vb::Variant("twelfth");
    cls.R_FLAG(c);
    EXPECT_EQ(Host().strSiteName, "f");
}

TEST_F(HostContextTest, AnItemThatCannotBeTextKeepsItsOldValueAndTheNextIsRead)
{
    // Seeds the four fields so that the second call shows which items overwrite and which are
    // skipped. Null keeps "b", while Empty does overwrite "d" with an empty text; the number 7 is
    // stored as "7". The skipped second item does not stop the third from being read.
    cls.R_PATH(texts({"a", "b", "c", "d"}));
    cls.R_PATH({vb::Variant("A"), vb::Variant::null(), vb::Variant(static_cast<int16_t>(7)), vb::Variant()});

    EXPECT_EQ(Host().strPathItem1, "A");
    EXPECT_EQ(Host().strAlertPath, "b");  // Null has no text
    EXPECT_EQ(Host().strMailPath, "7");
    EXPECT_EQ(Host().strLogPath, "");     // Empty reads as the empty text
}

// One conversion into a byte field. PrintTo makes GoogleTest print the case name rather than the
// raw bytes of the struct.
struct ByteCase {
    const char* name;
    vb::Variant item;
    uint8_t expected;  // bytRemindersDisabled after the call, starting from 9
    friend void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }
};

// Inherits the context reset, so each case starts clean before the test sets its own starting
// value.
class ByteItemTest : public HostContextTest, public testing::WithParamInterface<ByteCase> {};

TEST_P(ByteItemTest, ReminderFlagConvertsOrKeepsItsValue)
{
    // No case converts to 9, so finding 9 afterwards means the item was refused and the field left
    // alone.
    Host().bytRemindersDisabled = 9;
    // Four fillers put the item under test in fifth position, which is where R_FLAG reads the
    // reminder flag.
    Collection flags = texts({"1", "2", "3", "4"});
    flags << GetParam().item;
    cls.R_FLAG(flags);
    EXPECT_EQ(Host().bytRemindersDisabled, GetParam().expected);
}

// Values outside 0 to 255 are refused, not wrapped: 300 and -1 both leave 9. Halves round to the
// even neighbour, so 2.5 gives 2, 3.5 gives 4 and the text "0.5" gives 0. Unlike in a text field,
// Empty and the empty text keep the old value here.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ByteItemTest,
    testing::Values(ByteCase{"Text1", vb::Variant("1"), 1}, ByteCase{"EmptyText", vb::Variant(""), 9},
                    ByteCase{"Text300", vb::Variant("300"), 9}, ByteCase{"Empty", vb::Variant(), 9},
                    ByteCase{"Null", vb::Variant::null(), 9}, ByteCase{"Letters", vb::Variant("abc"), 9},
                    ByteCase{"Negative", vb::Variant(static_cast<int16_t>(-1)), 9},
                    ByteCase{"Max", vb::Variant(static_cast<int16_t>(255)), 255},
                    ByteCase{"HalfToEvenDown", vb::Variant(2.5), 2}, ByteCase{"HalfToEvenUp", vb::Variant(3.5), 4},
                    ByteCase{"TextHalf", vb::Variant("0.5"), 0}, ByteCase{"Byte", vb::Variant(uint8_t{200}), 200}),
    [](const testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

TEST_F(HostContextTest, FlagItemsSixAndSevenAreBytesTooAndTheTextItemsAroundThemStayText)
{
    // Items 5 to 7 go to byte fields, whether given as text or as a number. Item 8 looks numeric
    // too, but its field is text and keeps "7".
    cls.R_FLAG({vb::Variant("f1"), vb::Variant("f2"), vb::Variant("f3"), vb::Variant("f4"), vb::Variant("0"),
                vb::Variant("1"), vb::Variant(static_cast<int16_t>(1)), vb::Variant("7"), vb::Variant("f9"),
                vb::Variant("MM/DD/YYYY"), vb::Variant("PLANT 2")});
    const HostContext& h = Host();
    EXPECT_EQ(h.bytRemindersDisabled, 0);
    EXPECT_EQ(h.bytReadOnlyReminders, 1);
    EXPECT_EQ(h.bytCalendarMode, 1);
    EXPECT_EQ(h.strReminderLeadDays, "7");
    EXPECT_EQ(h.strDateFormat, "MM/DD/YYYY");
    EXPECT_EQ(h.strSiteName, "PLANT 2");
}

TEST_F(HostContextTest, TheDateItemTakesADateAndKeepsItsValueOnAnEmptyItem)
{
    Collection user = repeated(vb::Variant("u"), 17);
    // Index 14 is item 15, the only one of the 17 that is read as a date.
    user[14] = vb::Variant(QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    cls.R_USER(user);
    // Stops here if the date was never stored, since the loop below only proves something when
    // there is a value to keep.
    ASSERT_EQ(Host().dtmUserItem15.date(), QDate(2024, 1, 15));

    // Both kinds of empty item are sent in turn, and each must leave the earlier date in place.
    for (const vb::Variant& empty : {vb::Variant(), vb::Variant("")}) {
        user[14] = empty;
        cls.R_USER(user);
        EXPECT_EQ(Host().dtmUserItem15.date(), QDate(2024, 1, 15));
    }
}

// ---- identity -------------------------------------------------------------------------------------

TEST(ClsMainIdentity, TextsTheHostReadsAreFixed)
{
    const clsMain cls{};
    EXPECT_EQ(cls.Identify(), "&290Pellorin");
    EXPECT_THAT(cls.Author(), ElementsAre(vb::Variant("Velmara Systems"), vb::Variant("MSVS"), vb::Variant("6.2")));
    EXPECT_EQ(cls.CertDet().size(), 23);
    EXPECT_FALSE(cls.Cert().isEmpty());
    // Compares with a second, fresh object, so the text may not depend on the instance.
    EXPECT_EQ(cls.Cert(), clsMain().Cert());
}

TEST(ClsMainIdentity, RegisterGivesSixTextsWithNameVersionAndDescription)
{
    const Collection items = clsMain().Register();
    // An assertion, because the lines below index into the collection.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].toText(), QStringLiteral("Morv") + QChar(0x2122) + QStringLiteral(" Pellorin"));
    EXPECT_EQ(items[1].toText(), QStringLiteral("Version %1.%2").arg(PELLORIN_VERSION_MAJOR).arg(PELLORIN_VERSION_MINOR));
    // MatchesRegex must match the whole text, so this fixes the form of the date, as in "March
    // 3rd, 2024", without tying the test to one day.
    EXPECT_THAT(items[3].toText().toStdString(), testing::MatchesRegex("[A-Z][a-z]+ [0-9]+(st|nd|rd|th), [0-9]{4}"));
    EXPECT_EQ(items[4].toText(), "Manages company and contact information. Includes company associations, company "
                                 "ratings, call time recording, and much more.");
}

TEST(ClsMainIdentity, PingGivesTheFullVersionThenTheLegalNotice)
{
    const QString ping = clsMain().Ping();
    const QString version = QStringLiteral("Pellorin v.%1.%2.%3\r\n")
                                .arg(PELLORIN_VERSION_MAJOR)
                                .arg(PELLORIN_VERSION_MINOR)
                                .arg(PELLORIN_VERSION_PATCH);
    // The expected line is built from the version macros, so it follows a version change. The size
    // check then requires that something comes after that line, without fixing its wording.
    EXPECT_TRUE(ping.startsWith(version)) << ping.toStdString();
    EXPECT_GT(ping.size(), version.size());
}

TEST(ClsMainIdentity, LogoPictureGoesToTheClipboardAndTheLogoWindowStaysHidden)
{
    // Must exist before coLogPic is called, because the picture is read back from it afterwards.
    forms::testing::MemoryClipboard clipboard;

    EXPECT_EQ(clsMain().coLogPic(), "%");

    EXPECT_FALSE(clipboard.picture().isNull());
    // Compared as images, which is by content, so a copy of the logo passes as well as the same
    // object.
    EXPECT_EQ(clipboard.picture().toImage(), ProductLogo().toImage());
    frmLogo& logo = forms::get<frmLogo>();
    EXPECT_FALSE(logo.visible());
    EXPECT_EQ(logo.borderStyle(), forms::vbBSNone);
    EXPECT_EQ(logo.width(), 3060);
    EXPECT_EQ(logo.height(), 915);
    // Drops the logo form fetched above, so that later tests don't find it still loaded.
    forms::discardAllForms();
}

// ---- start and view hooks -----------------------------------------------------------------------------

class HooksTest : public HostContextTest {
protected:
    // The hooks are shared by the whole process, and the tests' lambdas capture local variables by
    // reference. They must be cleared before another test can call them, as those variables are
    // gone by then. The base TearDown has to be called explicitly, or the context would not be
    // reset.
    void TearDown() override
    {
        ClsMainHooks().startup = nullptr;
        ClsMainHooks().companyView = nullptr;
        ClsMainHooks().endProcess = nullptr;
        HostContextTest::TearDown();
    }
};

TEST_F(HooksTest, ExecuteAndExecAlertRecordTheTargetAndStartEveryTime)
{
    int starts = 0;
    QStringList targets;
    // Reads the target while the hook runs, which proves it is recorded before the start and not
    // after it. The two M_Execute calls must see an empty target, so the one left by M_ExecAlert
    // is cleared, and each call starts again.
    ClsMainHooks().startup = [&] {
        ++starts;
        targets << Host().strAlertTarget;
    };

    cls.M_ExecAlert(QStringLiteral(" ACME "));
    cls.M_Execute();
    cls.M_Execute();

    EXPECT_EQ(starts, 3);
    EXPECT_THAT(targets, ElementsAre(" ACME ", "", ""));
}

TEST_F(HooksTest, WithoutAMainWindowExecAlertOnlyRecordsTheTarget)
{
    // No startup hook is set here, so the call must cope with an empty one and still store the
    // target.
    cls.M_ExecAlert(QStringLiteral("BOLTS"));
    EXPECT_EQ(Host().strAlertTarget, "BOLTS");
}

TEST_F(HooksTest, CompanyViewIsAskedOnlyWhenACodeOrNameIsGiven)
{
    QStringList asked;
    // Joins the two arguments with a bar to show exactly what was passed on. Blank-only arguments
    // count as not given and return 0 without a call, yet " a1 " arrives with its blanks: trimming
    // decides whether to ask, not what is sent.
    ClsMainHooks().companyView = [&](const QString& code, const QString& name) {
        asked << code + "|" + name;
        return uint8_t{1};
    };

    EXPECT_EQ(cls.cView(QString(), QString()), 0);
    EXPECT_EQ(cls.cView(QStringLiteral("  "), QStringLiteral(" ")), 0);
    EXPECT_EQ(cls.cView(QStringLiteral(" a1 "), QString()), 1);
    EXPECT_EQ(cls.cView(QString(), QStringLiteral("ACME")), 1);
    EXPECT_THAT(asked, ElementsAre(" a1 |", "|ACME"));
}

TEST_F(HooksTest, CompanyViewWithoutTheWindowFindsNothing)
{
    // Both arguments are given, so the 0 comes from the missing hook and not from the blank check.
    EXPECT_EQ(cls.cView(QStringLiteral("A1"), QStringLiteral("ACME")), 0);
}

TEST_F(HooksTest, DropEndsTheProcess)
{
    int ends = 0;
    // Counting in the hook lets the test observe the request to end while its own process carries
    // on.
    ClsMainHooks().endProcess = [&] { ++ends; };
    cls.Drop();
    EXPECT_EQ(ends, 1);
}

// ---- folders ----------------------------------------------------------------------------------------

class FolderTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each has its own site and may change or
    // delete its configuration.
    TempSite site;
    const clsMain cls{};

    // The column name is put into the SQL text because a placeholder can only stand for a value;
    // the value itself is bound. There is no WHERE clause, so any row in the table is updated.
    void setConfig(const char* column, const vb::Variant& value) const
    {
        TempSite::exec(site.configFile(), QStringLiteral("UPDATE gConfig SET %1 = ?").arg(column), {value});
    }
};

TEST_F(FolderTest, ClocIsTheProgramFolder)
{
    EXPECT_EQ(cls.CLOC(), site.programDir());
}

TEST_F(FolderTest, DlocAndElocReadTheSiteConfiguration)
{
    EXPECT_EQ(cls.DLOC(), site.dataDir());
    EXPECT_EQ(cls.ELOC(), site.backupDir());
}

struct ConfigCase {
    const char* name;
    vb::Variant stored;
    const char* expected;  // "$PROGRAM" stands for the program folder
    friend void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigValueTest : public FolderTest, public testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigValueTest, StoredFolderComesBackAsTheHostNeedsIt)
{
    const ConfigCase& c = GetParam();
    // The program folder is only known once the site exists, so the table holds a marker that is
    // replaced here.
    const QString expected =
        QString::fromUtf8(c.expected).replace(QStringLiteral("$PROGRAM"), site.programDir());
    // Both columns get the same value, so each case holds DLOC and ELOC to the same rules.
    setConfig("DozudiPath", c.stored);
    setConfig("DozudiBackup", c.stored);
    EXPECT_EQ(cls.DLOC(), expected);
    EXPECT_EQ(cls.ELOC(), expected);
}

// One trailing separator is removed before the blanks are trimmed. In "/srv/data/  " the last
// character is a blank, so the separator survives and the result is "/srv/data/". The $app marker
// is recognised in lower case and with blanks around it. Null and the empty text give an empty
// result, not "ERROR".
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigValueTest,
    testing::Values(ConfigCase{"TrailingSeparator", vb::Variant("/srv/data/"), "/srv/data"},
                    ConfigCase{"TrailingSeparatorThenBlanks", vb::Variant("/srv/data/  "), "/srv/data/"},
                    ConfigCase{"Blanks", vb::Variant("  /srv/data  "), "/srv/data"},
                    ConfigCase{"AppLowerCaseWithBlanks", vb::Variant(" $app "), "$PROGRAM"},
                    ConfigCase{"Null", vb::Variant::null(), ""},
                    ConfigCase{"EmptyText", vb::Variant(""), ""}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST_F(FolderTest, AConfigurationWithoutARowOrFileGivesErrorAndReportsNothing)
{
    // These two record host calls and message boxes, so the end of the test can show that the
    // failures were silent.
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    TempSite::exec(site.configFile(), QStringLiteral("DELETE * FROM gConfig"));
    EXPECT_EQ(cls.DLOC(), "ERROR");
    EXPECT_EQ(cls.ELOC(), "ERROR");

    // Goes from a table without a row to no file at all. If the removal failed, the next lines
    // would only repeat the first situation.
    ASSERT_TRUE(QFile::remove(site.configFile()));
    EXPECT_EQ(cls.DLOC(), "ERROR");
    EXPECT_EQ(cls.RRP(), 0);

    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FolderTest, AnOverrideIsReturnedUnchangedAndBlanksCountAsNone)
{
    // An override wins over the configured folder for both methods and keeps its blanks, whereas a
    // configured folder is trimmed. One made of blanks only is passed over, and DLOC reads the
    // configuration again.
    Host().strSiteOverridePath = QStringLiteral(" /Other/Site ");
    EXPECT_EQ(cls.DLOC(), " /Other/Site ");
    EXPECT_EQ(cls.ELOC(), " /Other/Site ");

    Host().strSiteOverridePath = QStringLiteral("   ");
    EXPECT_EQ(cls.DLOC(), site.dataDir());
}

// ---- site override --------------------------------------------------------------------------------------

struct OverrideCase {
    const char* name;
    const char* path;
    const char* key;          // "$CODE" stands for the site's code, "$code" for it in lower case
    const char* expected;     // strSiteOverridePath afterwards, starting from "/before"
    friend void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }
};

class OverrideTest : public FolderTest, public testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideTest, OnlyTheSitesCodeChangesTheOverride)
{
    const OverrideCase& c = GetParam();
    const QString code = site_secrets::overrideCode();
    // Checks the code's length before it is used to build the keys for the cases.
    ASSERT_EQ(code.size(), 7);
    QString key = QString::fromUtf8(c.key);
    // QString::replace is case-sensitive by default, so the two markers don't interfere. "$CODEX"
    // becomes the code followed by an X, a key that is one character too long.
    key.replace(QStringLiteral("$CODE"), code).replace(QStringLiteral("$code"), code.toLower());
    // A value that is neither empty nor any case's path, so a refused key can be told from an
    // override that was cleared.
    Host().strSiteOverridePath = QStringLiteral("/before");

    cls.SetOverride(QString::fromUtf8(c.path), key);

    EXPECT_EQ(Host().strSiteOverridePath, QString::fromUtf8(c.expected));
}

// With the right key the path is trimmed and put in upper case, so " /srv/site2 " is stored as
// "/SRV/SITE2", and a blank path clears the override. The key may differ in case and have blanks
// around it, but a longer, wrong or empty one leaves "/before" untouched.
INSTANTIATE_TEST_SUITE_P(
    Codes, OverrideTest,
    testing::Values(OverrideCase{"RightCode", " /srv/site2 ", "$CODE", "/SRV/SITE2"},
                    OverrideCase{"LowerCaseWithBlanks", "/srv/site2", "  $code ", "/SRV/SITE2"},
                    OverrideCase{"BlankPathClears", "   ", "$CODE", ""},
                    OverrideCase{"WrongCode", "/srv/site2", "WRONG12", "/before"},
                    OverrideCase{"CodeWithMore", "/srv/site2", "$CODEX", "/before"},
                    OverrideCase{"EmptyCode", "/srv/site2", "", "/before"}),
    [](const testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

TEST_F(FolderTest, AnAcceptedOverrideBecomesTheDataFolder)
{
    // Joins the two halves tested separately above: what SetOverride stores, in upper case, is
    // what DLOC returns in place of the configured folder.
    cls.SetOverride(QStringLiteral("/srv/elsewhere"), site_secrets::overrideCode());
    EXPECT_EQ(cls.DLOC(), "/SRV/ELSEWHERE");
}
