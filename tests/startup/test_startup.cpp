/*
 * Runs the application's start-up against a temporary site and checks what the user would end up
 * with: the main window and its selections, the message boxes, the log lines and the number of
 * times the process was told to end. A test builds a site, changes stored settings or fixture
 * fields such as accessLevel and dateFormat, and then calls start(), which picks them up. Ending
 * is only counted in ends, so the test goes on after a refusal and can look at the forms. Forms,
 * boxes and ends live on between starts inside one test, so loops over cases clear whichever of
 * them the next case must not inherit. Two tests go below start() and call RunStartup or
 * LoadRatingTexts themselves, after handing the settings over with handOver().
 */
#include "startup_fixture.h"

#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/site_secrets.h"
#include "companies/rating_texts.h"
#include "data/frame.h"
#include "data/frmWait.h"
#include "data/upgrades.h"
#include "host/cls_main.h"
#include "common/registry_settings.h"
#include "host/startup.h"
#include "platform/vb/variant.h"
#include "platform/win32/win32.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCaption = QStringLiteral("MORV") + vb::Chr(153) + QStringLiteral(" Pellorin");

// The rows are deliberately not in name order. CRANES is given first but ACME is first by name, so
// a test that expects ACME also shows that the list is sorted. SUPPLIERS holds two companies and
// CONTRACTORS one, so the category chosen decides which company comes first.
void addThreeCompanies(testsupport::TempSite& site)
{
    site.addCompanies({{"C3", "CRANES", "CONTRACTORS"}, {"A1", "ACME", "SUPPLIERS"}, {"B2", "BOLTS", "SUPPLIERS"}});
}

bool waitNoticeShown()
{
    // peek() may give a null pointer, which counts as not shown. A notice that is loaded but
    // hidden gives false as well, so use isLoaded() where the difference matters.
    const frmWait* wait = forms::holder<frmWait>().peek();
    return wait && wait->visible();
}

}  // namespace

// ---- a plain start-up ----------------------------------------------------------------------------

TEST_F(StartupTest, StartShowsTheMainWindowOnTheFirstCompanyOfAllCategories)
{
    addThreeCompanies(makeSite());

    start();

    EXPECT_EQ(ends, 0);
    EXPECT_THAT(shownBoxes(), IsEmpty());
    EXPECT_THAT(host->logLines(), IsEmpty());
    EXPECT_TRUE(main().visible());
    EXPECT_EQ(main().caption(), kCaption);
    // The leading blank is part of the text, and the comparisons here are exact. The same goes for
    // the blank that ends "A1 " in Label22.
    EXPECT_EQ(main().Combo1.text(), QStringLiteral(" ALL CATEGORIES"));
    EXPECT_EQ(main().Combo2.text(), QStringLiteral("ACME"));
    EXPECT_EQ(main().Label22.caption(), QStringLiteral("A1 "));
    EXPECT_FALSE(forms::holder<frmWait>().isLoaded()) << "the loading notice is unloaded at the end";
    EXPECT_FALSE(main().Timer1.enabled());
    EXPECT_FALSE(win32::isTopMost(main().widget())) << "brought to the front, not left above other windows";
    // The setting is kept as the text "True" or "False", not as a bool, so the comparison is with
    // a string.
    EXPECT_EQ(AppSettings().strMonthFirst, QStringLiteral("True"));
}

// A site at the base level must already open normally on the first start. The marker rows are read
// only after the second start, so this test does not pin down which of the two starts writes which
// marker.
TEST_F(StartupTest, BaseLevelSiteIsUpgradedByItsFirstTwoStartUps)
{
    addThreeCompanies(makeSite(SchemaLevel::Base));

    start();
    EXPECT_TRUE(main().visible());
    EXPECT_EQ(main().Combo2.text(), QStringLiteral("ACME"));
    start();

    EXPECT_EQ(ends, 0);
    EXPECT_THAT(shownBoxes(), IsEmpty());
    // The star is the wildcard of this SQL dialect, and ORDER BY makes the result independent of
    // the order in which the markers were written. The whole list is compared, so a new upgrade
    // step that adds a V key must be added here too.
    EXPECT_THAT(testsupport::TempSite::rows(site().contactFile(),
                                           QStringLiteral("SELECT Key FROM Keys WHERE Key LIKE 'V*' ORDER BY Key")),
                ElementsAre("V20", "V30", "V31", "V33", "V37", "V40"));
    EXPECT_EQ(main().Combo2.text(), QStringLiteral("ACME"));
    EXPECT_EQ(main().Label22.caption(), QStringLiteral("A1 "));
    EXPECT_FALSE(forms::holder<frmWait>().isLoaded());
}

TEST_F(StartupTest, SiteOverrideAddsTheSiteNameToTheCaption)
{
    addThreeCompanies(makeSite());
    // The override points at the site's own data folder, so the same companies load and the
    // caption is what differs from a plain start.
    overridePath = site().dataDir();

    start();

    EXPECT_EQ(main().caption(), kCaption + QStringLiteral(" - DEMO SITE"));
    EXPECT_EQ(main().Combo2.text(), QStringLiteral("ACME"));
}

// The forms are not discarded between the cases, so their order matters. "GONE" follows
// "CONTRACTORS", which left CRANES selected; getting ACME under all categories shows that a
// missing category goes back to the default and does not keep the previous choice.
TEST_F(StartupTest, StartupCategoryIsSelectedAndAMissingOneIsIgnored)
{
    struct Case {
        const char* stCat;
        const char* category;
        const char* company;
    };
    const Case cases[] = {
        {"SUPPLIERS", "SUPPLIERS", "ACME"},
        {"CONTRACTORS", "CONTRACTORS", "CRANES"},
        {"GONE", " ALL CATEGORIES", "ACME"},
        {"", " ALL CATEGORIES", "ACME"},
    };
    addThreeCompanies(makeSite());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stCat);
        setSecurity(QStringLiteral("StCat"), QString::fromLatin1(c.stCat));
        start();
        EXPECT_EQ(main().Combo1.text(), QString::fromLatin1(c.category));
        EXPECT_EQ(main().Combo2.text(), QString::fromLatin1(c.company));
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(StartupTest, AlertStartShowsTheNamedCompanyOrSaysItIsGone)
{
    struct Case {
        const char* target;
        const char* company;
        bool invalid;
    };
    const Case cases[] = {
        {"BOLTS", "BOLTS", false},
        {"GONE INC", "ACME", true},
        {"   ", "CRANES", false},  // blanks only: the start-up category, as a plain start
    };
    addThreeCompanies(makeSite());
    // CONTRACTORS tells the three outcomes apart. BOLTS is a supplier, so showing it means the
    // alert wins over the start-up category; a company that is gone falls back to ACME under all
    // categories, not to CRANES; blanks alone leave the category in force and give CRANES.
    setSecurity(QStringLiteral("StCat"), QStringLiteral("CONTRACTORS"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        boxes.clear();
        startWithAlert(QString::fromLatin1(c.target));
        EXPECT_EQ(main().Combo2.text(), QString::fromLatin1(c.company));
        EXPECT_TRUE(main().visible());
        // ends is not reset in this loop, so the check covers all the starts made so far: even an
        // alert for a company that is gone must not end the process.
        EXPECT_EQ(ends, 0);
        if (c.invalid) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Invalid Object"));
            EXPECT_EQ(boxes.asked(0).text, QStringLiteral("The object referenced in this alert / reminder no longer exists."));
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
            EXPECT_EQ(main().Combo1.text(), QStringLiteral(" ALL CATEGORIES"));
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}

// Three starts in one test: the first with nothing stored for window size or font, the second on
// the same window after it was minimised, the third on a new window with the settings stored.
TEST_F(StartupTest, WindowStateMapButtonAndNotesFontFollowTheSettings)
{
    addThreeCompanies(makeSite());
    setKey(QStringLiteral("USEMAPS"), QStringLiteral("0"));
    start();
    EXPECT_EQ(main().windowState(), forms::vbNormal);
    EXPECT_FALSE(main().Command29.visible()) << "maps are off";
    EXPECT_DOUBLE_EQ(main().Text1.fontSize(), 8.25) << "no stored size keeps the design size";

    main().setWindowState(forms::vbMinimized);
    start();
    EXPECT_EQ(main().windowState(), forms::vbNormal) << "a window left minimised is made normal";

    setSecurity(QStringLiteral("MaxScreen"), QStringLiteral("1"));
    setKey(QStringLiteral("USEMAPS"), QStringLiteral("1"));
    // SaveConsoleSetting takes no arguments: it works from the key, value name and value held in
    // RegVars, so all three must be filled before the call.
    RegVars().strRegKey = QStringLiteral("MorvConsole");
    RegVars().strRegValueName = QStringLiteral("PL_FntSz");
    RegVars().strRegValue = QStringLiteral("14");
    SaveConsoleSetting();
    // With the old forms gone, the maximised state and the font size of 14 must come from the
    // stored settings and not from what the earlier starts left on the window.
    forms::discardAllForms();
    start();
    EXPECT_EQ(main().windowState(), forms::vbMaximized);
    EXPECT_TRUE(main().Command29.visible());
    EXPECT_DOUBLE_EQ(main().Text1.fontSize(), 14);
    EXPECT_TRUE(main().visible());
}

TEST_F(StartupTest, LargeLoadNoticeAppearsAbove5000Companies)
{
    struct Case {
        int companies;
        const char* notice;
    };
    // The two counts sit on either side of the limit: 5000 still gets the plain notice and 5001 is
    // the first to get the longer one.
    const Case cases[] = {
        {5000, "Please wait."},
        {5001, "Please wait. (Large record load detected.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.companies);
        // Each case needs a site of its own, because the companies are added to what the site
        // holds. On a shared site the second case would no longer have exactly 5001, which Label35
        // is checked for.
        makeSite();
        addNumberedCompanies(c.companies);
        handOver();
        // The notice is put up by hand and RunStartup is called directly, because after a full
        // start() the notice is unloaded and its text could not be read.
        forms::get<frmWait>().show();

        RunStartup();

        // A fatal check, because the next line goes through the pointer.
        ASSERT_NE(forms::holder<frmWait>().peek(), nullptr);
        EXPECT_EQ(forms::holder<frmWait>().peek()->Label2.caption(), QString::fromLatin1(c.notice));
        EXPECT_EQ(main().Label35.caption(), QString::number(c.companies));
        forms::discardAllForms();
    }
}

TEST_F(StartupTest, EachHostStartRunsTheWholeStartUpAgain)
{
    addThreeCompanies(makeSite());
    start();
    EXPECT_TRUE(main().Command7.visible());

    // The first start ran with the fixture's own level, under which Command7 is visible. The forms
    // are kept, so the second start has to hide a button that is already showing.
    accessLevel = QStringLiteral("1");
    start();

    EXPECT_FALSE(main().Command7.visible()) << "the rights are applied again for the new user";
    EXPECT_EQ(main().Combo2.text(), QStringLiteral("ACME"));
    EXPECT_EQ(ends, 0);
}

// ---- the rules that refuse to run ---------------------------------------------------------------------

TEST_F(StartupTest, InstanceRuleRefusesOnlyAnExactZeroWithAnotherInstanceRunning)
{
    struct Case {
        const char* allow;
        bool another;
        bool refused;
    };
    // Refusal needs both conditions: the stored text is exactly "0" and another instance holds the
    // lock. " 0" with its blank and an empty setting both let the program run, so the value is
    // compared as text and not as a number.
    const Case cases[] = {
        {"0", true, true}, {"0", false, false}, {" 0", true, false}, {"", true, false}, {"1", true, false},
    };
    addThreeCompanies(makeSite());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.allow << "' another=" << c.another);
        boxes.clear();
        ends = 0;
        forms::discardAllForms();
        // Zeroed again after the discard, so that nothing counted while the forms go away is
        // charged to this case.
        ends = 0;
        // Both branches set the lock, so no case depends on the one before: either the lock is
        // held as if by another instance, or the program is pointed at a lock file inside the site
        // that nobody holds.
        if (c.another)
            holdInstanceLock();
        else
            forms::testing::setInstanceLockFile(site().root() + QStringLiteral("/free.lock"));
        allowMultiInstance = QString::fromLatin1(c.allow);

        start();

        if (c.refused) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Multiple Instances Prohibited"));
            EXPECT_EQ(boxes.asked(0).text,
                      QStringLiteral("The Pellorin is already running.") + kCrLf + kCrLf +
                          QStringLiteral("Your user settings do not allow you to run more than once instance of the Pellorin."));
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
            // The low four bits of a message box style say which buttons it has. The mask removes
            // the icon, which is stored in higher bits of the same number.
            EXPECT_EQ(boxes.asked(0).buttons & 0xF, forms::vbOKOnly);
            EXPECT_EQ(ends, 1);
            EXPECT_FALSE(waitNoticeShown()) << "the notice goes before the box";
            EXPECT_FALSE(main().visible());
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(main().visible());
        }
    }
}

TEST_F(StartupTest, ScreenRuleRefusesOnlyAScreenBothLowAndNarrow)
{
    struct Case {
        int width, height;
        double dpi;
        bool refused;
    };
    // The rule works in twips, 1440 to the inch, so pixels are multiplied by 1440 and divided by
    // the dpi. 800x600 at 120 dpi is 9600 x 7200 and is refused, though it passes at 96 dpi. At
    // 144 dpi a pixel is 10 twips: 1000x800 gives 10000 x 8000 and passes on height alone,
    // 1100x700 gives 11000 x 7000 and passes on width alone, and 1099x799 gives 10990 x 7990,
    // below both limits.
    const Case cases[] = {
        {640, 480, 96, true},    // 9600 x 7200 twips
        {800, 600, 96, false},   // 12000 x 9000
        {800, 600, 120, true},   // 9600 x 7200
        {1000, 800, 144, false}, // exactly 8000 high
        {1100, 700, 144, false}, // exactly 11000 wide
        {1099, 799, 144, true},
    };
    addThreeCompanies(makeSite());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.dpi);
        forms::discardAllForms();
        boxes.clear();
        ends = 0;
        // The override must be in place before start(), and it replaces both the size and the dpi,
        // so the result does not depend on the screen the tests run on.
        win32::setScreenOverride(win32::ScreenInfo{QSize(c.width, c.height), c.dpi, c.dpi});

        start();

        if (c.refused) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Invalid Resolution"));
            EXPECT_EQ(boxes.asked(0).text,
                      QStringLiteral("The PELLORIN add-in does not support your current resolution mode.") + kCrLf + kCrLf +
                          QStringLiteral("Please change your resolution to at least 800x600 pixels."));
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
            EXPECT_EQ(ends, 1);
            // Unlike the instance rule, which takes the notice down before its box, this refusal
            // leaves it up.
            EXPECT_TRUE(waitNoticeShown()) << "ends at once, the notice still shown";
            EXPECT_FALSE(main().visible());
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(main().visible());
        }
    }
}

TEST_F(StartupTest, SystemClosedGateRefusesAllButAdministratorsAndLevelsThatAreNoNumber)
{
    struct Case {
        const char* sysClose;
        const char* level;
        bool refused;
    };
    // Only SysClose "1" closes the system; "2" does not. When it is closed, level "2" gets in,
    // also with a blank in front, but "02" and the higher level "3" do not. A level that is no
    // number, such as "" or "ADMIN", is refused even with SysClose "0".
    const Case cases[] = {
        {"1", "0", true},  {"1", "1", true},   {"1", "2", false}, {"0", "1", false}, {"2", "1", false},
        {"1", " 2", false}, {"1", "02", true}, {"1", "3", true},  {"0", "3", false}, {"0", "", true},
        {"0", "ADMIN", true},
    };
    addThreeCompanies(makeSite());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SysClose " << c.sysClose << " level '" << c.level << "'");
        forms::discardAllForms();
        boxes.clear();
        ends = 0;
        setSecurity(QStringLiteral("SysClose"), QString::fromLatin1(c.sysClose));
        accessLevel = QString::fromLatin1(c.level);

        start();

        if (c.refused) {
            // At least one, not exactly one: a level that is no number brings up a retrieval
            // failure first. The closed-system box is therefore looked for at the end of the list.
            ASSERT_GE(boxes.count(), 1);
            const forms::ShownBox& last = boxes.shown().back();
            EXPECT_EQ(last.title, QStringLiteral("System Closed"));
            EXPECT_EQ(last.text, QStringLiteral("The System Administrator has closed the ") + kCrLf +
                                     QStringLiteral("PELLORIN from all accounts.") + kCrLf + kCrLf +
                                     QStringLiteral("Contact your System Administrator for details."));
            EXPECT_EQ(last.icon(), forms::vbCritical);
            EXPECT_EQ(ends, 1);
            EXPECT_FALSE(main().visible());
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(main().visible());
        }
    }
}

TEST_F(StartupTest, LevelThatIsNoNumberFailsTheSettingsLoadBeforeTheClosedSystemBox)
{
    addThreeCompanies(makeSite());
    accessLevel = QString();

    start();

    // The order is part of the check: the settings load fails and reports first, then the gate
    // refuses. Only the failure is also logged; the refusal leaves no log line.
    EXPECT_THAT(boxTitles(), ElementsAre("PL321 : Retrieval Failure", "System Closed"));
    EXPECT_THAT(host->logLines(), ElementsAre("ERROR: PL321 : Retrieval Failure (Pellorin)"));
    // After the failed load the window is left restricted, with mail disabled and the notes text
    // locked.
    EXPECT_FALSE(main().cmdMail.enabled());
    EXPECT_TRUE(main().Text1.locked());
    EXPECT_EQ(ends, 1);
}

TEST_F(StartupTest, ASystemClosedFlagThatCannotBeReadRefusesAllButAdministrators)
{
    struct Case {
        const char* sysClose;  // as stored; not readable while another process holds the file
        const char* level;
        bool refused;
    };
    // The second and third rows store an open system, yet they are refused, because the stored
    // value cannot be read and an unread flag counts as closed. Level "2" still gets in, but sees
    // the retrieval failure box all the same.
    const Case cases[] = {{"1", "1", true}, {"0", "1", true}, {"0", "0", true}, {"1", "2", false}};
    addThreeCompanies(makeSite());
    testsupport::TempSite::exec(site().hostcoreFile(), QStringLiteral("UPDATE Keys SET [Value] = '2' WHERE [Key] = 'Retry_Count'"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SysClose " << c.sysClose << " level " << c.level);
        forms::discardAllForms();
        boxes.clear();
        ends = 0;
        // The flag has to be written before the file is taken for sole use below.
        setSecurity(QStringLiteral("SysClose"), QString::fromLatin1(c.sysClose));
        accessLevel = QString::fromLatin1(c.level);
        {
            // The inner block limits how long the file is held. It is released right after
            // start(), so the next case can write its own flag.
            const dao::SoleUse other(site().securityFile());  // another process is replacing gSecplg.mdb

            start();
        }

        if (c.refused) {
            EXPECT_THAT(boxTitles(), ElementsAre("PL321 : Retrieval Failure", "System Closed"));
            EXPECT_EQ(ends, 1);
            EXPECT_FALSE(main().visible());
        } else {
            EXPECT_THAT(boxTitles(), ElementsAre("PL321 : Retrieval Failure"));
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(main().visible());
        }
    }
}

TEST_F(StartupTest, DateFormatGateComparesThePreferredFormatCaseSensitively)
{
    struct Case {
        const char* regional;
        const char* preferred;
        bool passes;
        const char* monthFirst;
    };
    // The preferred format must be in capitals: "mm/dd/yyyy" fails although the order fits
    // "M/d/yyyy". The month-first format pairs with a month-first region; "DD/MM/YYYY" and
    // "YYYY/MM/DD" pass with regions that are not, so "dd.MM.yyyy" goes with "YYYY/MM/DD". An
    // empty regional format counts as not month first, and an empty preferred format is refused.
    const Case cases[] = {
        {"M/d/yyyy", "MM/DD/YYYY", true, "True"},    {"M/d/yyyy", "mm/dd/yyyy", false, "True"},
        {"dd/MM/yyyy", "MM/DD/YYYY", false, "False"}, {"dd/MM/yyyy", "DD/MM/YYYY", true, "False"},
        {"yyyy-MM-dd", "YYYY/MM/DD", true, "False"},  {"dd.MM.yyyy", "YYYY/MM/DD", true, "False"},
        {"dd/MM/yyyy", "dd/mm/yyyy", false, "False"}, {"", "DD/MM/YYYY", true, "False"},
        {"", "MM/DD/YYYY", false, "False"},           {"M/d/yyyy", "", false, "True"},
    };
    addThreeCompanies(makeSite());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.regional << " with " << c.preferred);
        forms::discardAllForms();
        boxes.clear();
        ends = 0;
        win32::setRegionalShortDateOverride(QString::fromLatin1(c.regional));
        dateFormat = QString::fromLatin1(c.preferred);

        start();

        // Checked for passing and refused cases alike, because the value follows the regional
        // format alone: all three "M/d/yyyy" rows give "True", whatever the preferred format is.
        EXPECT_EQ(AppSettings().strMonthFirst, QString::fromLatin1(c.monthFirst));
        if (c.passes) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(main().visible());
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Date Formatting Error"));
            EXPECT_EQ(boxes.asked(0).text,
                      QStringLiteral("The Pellorin as detected a difference between your regional settings and your "
                                     "preferred date format.") +
                          kCrLf +
                          QStringLiteral("Please change the preferred date format setting within your Morv Console to "
                                         "match your regional settings."));
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
            EXPECT_EQ(ends, 1);
            EXPECT_FALSE(main().visible());
        }
    }
}

// ---- the database password ---------------------------------------------------------------------------

TEST_F(StartupTest, ASecretsFileThatGivesNoPasswordIsNamedAndNoBoxNamesAMadeUpPath)
{
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file; "<folder>": a folder where the file should be
        const char* firstError;
    };
    // In the first three rows the file itself is at fault, so the text must name its path in place
    // of %1. In the last row the file is readable and the error comes from the database, so no
    // path is expected.
    const Case cases[] = {
        {"Missing", nullptr, "Pellorin: 53: The site secrets file '%1' is missing; it holds the database password."},
        {"Unreadable", "<folder>", "Pellorin: 75: The site secrets file '%1' cannot be read; it holds the database password."},
        {"NoPasswordEntry", "override_code=ABC\n", "Pellorin: 3031: The site secrets file '%1' holds no database password."},
        {"WrongPassword", "database_password=wrongpw\n", "DAO.Workspace: 3031: Not a valid password."},
    };
    addThreeCompanies(makeSite());
    // Read before PELLORIN_SECRETS is redirected, so this is the real password. The check that it
    // is not empty matters for the search below, since every string contains the empty string.
    const QString password = site_secrets::databasePassword();
    ASSERT_FALSE(password.isEmpty());
    // It matches a quoted path with a single slash at its start, such as '/x.mdb', which is what
    // joining an empty folder and a file name gives. A path with a folder in it, such as
    // '/tmp/x.mdb', does not match.
    const QRegularExpression madeUp(QStringLiteral("'/[^/']*'"));  // a file straight under the root folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms::discardAllForms();
        boxes.clear();
        // A new host starts with an empty log, and the retry state is reset below, so failures
        // from the previous case cannot affect this one.
        host = std::make_unique<testsupport::RecordingHost>();
        ends = 0;
        ResetRetryState();
        const QString secrets = site().root() + QStringLiteral("/other-") + QString::fromLatin1(c.name);
        // For a null content neither branch runs and nothing is created, which is the missing-file
        // case. The view turns the comparison into one of text; comparing the two pointers would
        // not do that.
        if (c.content == QByteArrayView("<folder>")) {
            ASSERT_TRUE(QDir().mkpath(secrets));
        } else if (c.content) {
            // The file object goes out of scope at the end of this branch, which closes the file
            // and writes it out before start() reads it.
            QFile f(secrets);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        testsupport::EnvGuard elsewhere("PELLORIN_SECRETS", secrets);
        // The secrets were already read at the top of the test, so they have to be loaded again
        // for the redirected path to take effect.
        site_secrets::reload();

        start();
        site_secrets::reload();

        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL336 : Retrieval Error"));
        QString firstError = QString::fromLatin1(c.firstError);
        // The wrong-password text has no placeholder, and calling arg() on such a string makes Qt
        // print a warning.
        if (firstError.contains(QLatin1String("%1")))
            firstError = firstError.arg(secrets);
        EXPECT_EQ(boxes.asked(0).text, QStringLiteral("Could not retrieve key from Console.") + kCrLf + "(" + firstError + ")");
        // Boxes and log lines are searched together, so neither the screen nor the log may show
        // the password or a path directly under the root.
        for (const QString& shown : shownBoxes() + host->logLines()) {
            EXPECT_FALSE(shown.contains(password)) << shown.toStdString();
            EXPECT_FALSE(madeUp.match(shown).hasMatch()) << shown.toStdString();
        }
        EXPECT_TRUE(main().visible()) << "the window opens, empty";
    }
}

// ---- the ways out ----------------------------------------------------------------------------------------

TEST_F(StartupTest, ExitButtonAndClosingTheMainWindowEndTheProcess)
{
    addThreeCompanies(makeSite());
    start();
    ASSERT_EQ(ends, 0);

    main().Command5.click();
    EXPECT_EQ(ends, 1);

    forms::testing::closeBox(main());
    // A lower bound, because closing the window may count more than one end; what matters is that
    // it adds to the one from the button.
    EXPECT_GE(ends, 2);
    EXPECT_THAT(host->logLines(), IsEmpty()) << "nothing is saved or logged on the way out";
}

// ---- rating names ------------------------------------------------------------------------------------

TEST_F(StartupTest, RatingNamesComeFromTheRatingsTableAndDefaultToUndefined)
{
    makeSite();
    const QString ratings = site().contactFile();
    // Each change prepares one slot of the expected list: value 4 has no row and gets the default
    // text, value 1 has a null text and becomes an empty string rather than the default, and ' SIX
    // ' loses its blanks. Value 9 lies beyond the seven slots and must leave no trace.
    testsupport::TempSite::exec(ratings, QStringLiteral("DELETE * FROM Ratings WHERE RValue = '4'"));
    testsupport::TempSite::exec(ratings, QStringLiteral("UPDATE Ratings SET Rtext = ? WHERE RValue = '1'"),
                                {vb::Variant::null()});
    testsupport::TempSite::exec(ratings, QStringLiteral("INSERT INTO Ratings (RValue, Rtext) VALUES ('6', ' SIX ')"));
    testsupport::TempSite::exec(ratings, QStringLiteral("INSERT INTO Ratings (RValue, Rtext) VALUES ('9', 'NINE')"));
    // No start() is made here, so the settings are handed over and the data path is loaded by
    // hand, to let LoadRatingTexts find the contact file.
    handOver();
    LoadDataPath();

    LoadRatingTexts();

    EXPECT_THAT(strRatingText(), ElementsAre("BAD", "", "AVERAGE", "GOOD; ABOVE AVERAGE", "Undefined.",
                                             "SUPERIOR; PREFERRED STATUS", "SIX"));

    QFile::remove(ratings);  // the table cannot be read: the names set so far stay
    // Slot 6 is emptied by hand to see whether the next load touches it. It stays empty while
    // slots 0 to 5 turn into "Undefined.", so the default text is written to the first six slots
    // only and slot 6 changes only when a row is read for it.
    strRatingText()[6].clear();
    LoadRatingTexts();
    EXPECT_THAT(strRatingText(), ElementsAre("Undefined.", "Undefined.", "Undefined.", "Undefined.", "Undefined.",
                                             "Undefined.", ""));
    // Covers both loads: the one without its table also stays silent, with no box for the user.
    EXPECT_THAT(shownBoxes(), IsEmpty());
}
