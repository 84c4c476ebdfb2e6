// The main window's tool commands, its banner, its input families and the windows it opens for
// pictures and values, as a user at the main window uses them.
#include "browser_fixture.h"

#include "browser/frmBarCode.h"
#include "browser/frmContactNum.h"
#include "browser/frmDataZoom.h"
#include "common/registry_settings.h"
#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <map>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Fixture with two companies, A1 and B2, in which the hooks that would open another subsystem's
// window or program only append a text to opened. A test clicks and then compares opened, which
// shows both what was reached and in which order.
class ToolsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS")}});
        // A category without companies: choosing it is how a test leaves the main window with no
        // company shown.
        site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
        // Every window of another subsystem records its opening.
        ToolNeighbours& n = ToolHooks();
        HostActionNeighbours& a = HostActionHooks();
        // Pointers to the hooks let one loop fill them all. The key is also the text that gets
        // recorded, so a key changed here must change in the expectations of the tests too.
        const std::map<QString, Hook<void()>*> hooks{
            {"showAbout", &n.showAbout},         {"showMainClip", &n.showMainClip}, {"showSearch", &n.showSearch},
            {"showBulkPrint", &n.showBulkPrint}, {"showLinks", &n.showLinks},       {"showCallTimer", &n.showCallTimer},
            {"showAdmin", &n.showAdmin},         {"mailCompany", &a.mailCompany},   {"openWebSite", &a.openWebSite},
            {"openMailLink", &a.openMailLink},
        };
        // The init capture copies the key into the lambda, so the recorded name outlives this
        // local map.
        for (const auto& [name, hook] : hooks)
            *hook = [this, name = name] { opened << name; };
        // Hooks with an argument are set one by one, because the argument becomes part of the
        // text: a call with add-in 3 is recorded as "viewInAddIn 3".
        n.showReports = [this](bool maximise) { opened << (maximise ? "showReports maximised" : "showReports"); };
        a.viewInAddIn = [this](int addIn) { opened << QStringLiteral("viewInAddIn %1").arg(addIn); };
    }

    // Texts in the order of the calls. It keeps growing during a test, so a test that checks
    // several rounds clears it before each.
    QStringList opened;
    QTemporaryDir config;
    // Must stay below config: members are built in order, so the path exists when the guard takes
    // it, and the guard goes before the folder is removed. Being a member, it is in place before
    // SetUp runs, and settings stored under XDG_CONFIG_HOME land in the temporary folder.
    testsupport::EnvGuard configHome{"XDG_CONFIG_HOME", config.path()};
};

// One command and what it should open. The button is a pointer to member, so the table can exist
// before any window does; it is bound to the running window at the click. The text in opens has to
// equal the name that the fixture records.
struct Tool {
    forms::CommandButton frmMain::*button;
    const char* opens;
    bool needsCompany;
};
// Four of the eight rows need a company, so without one the expected list shrinks to showSearch,
// showBulkPrint, showReports and showAdmin.
const Tool kTools[] = {
    {&frmMain::Command1, "showMainClip", true},   {&frmMain::Command11, "showSearch", false},
    {&frmMain::Command3, "showBulkPrint", false}, {&frmMain::Command20, "showReports", false},
    {&frmMain::Command21, "showLinks", true},     {&frmMain::Command4, "showCallTimer", true},
    {&frmMain::Command7, "showAdmin", false},     {&frmMain::cmdMail, "mailCompany", true},
};

TEST_F(ToolsTest, EachToolCommandOpensItsWindowAndThoseForTheShownCompanyWaitForOne)
{
    startBrowsing();
    // The pass with a company has to come first: the start shows one, the second pass takes it
    // away by choosing the empty category, and nothing brings it back.
    for (bool companyShown : {true, false}) {
        SCOPED_TRACE(companyShown ? "a company shown" : "no company shown");
        if (!companyShown)
            chooseCategory(QStringLiteral("EMPTY"));
        opened.clear();
        QStringList expected;
        for (const Tool& tool : kTools) {
            forms::testing::click(main().*tool.button);
            if (companyShown || !tool.needsCompany)
                expected << QString::fromLatin1(tool.opens);
        }
        EXPECT_THAT(opened, ElementsAreArray(expected));
    }
    // Covers both passes: a command that lacks its company does nothing at all, without telling
    // the user.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ToolsTest, EachLevelReachesTheToolsItsRightsGive)
{
    struct Case {
        const char* level;
        uint8_t roPrint, repCreate, xLinks;
        QStringList reached;  // of bulk print, reports, links, administration
        bool reportsRefused;
    };
    // Level "0" gets bulk print and reports only through their flags. Level "1" prints even with
    // roPrint 0 but needs the flags for reports and links. Level "2" reaches all four with every
    // flag at 0.
    const Case cases[] = {
        {"0", 0, 0, 0, {}, true},
        {"0", 1, 1, 0, {"showBulkPrint", "showReports"}, false},
        {"1", 0, 0, 0, {"showBulkPrint"}, true},
        {"1", 0, 1, 1, {"showBulkPrint", "showReports", "showLinks"}, false},
        {"2", 0, 0, 0, {"showBulkPrint", "showReports", "showLinks", "showAdmin"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1 print %2 reports %3 links %4")
                         .arg(c.level).arg(c.roPrint).arg(c.repCreate).arg(c.xLinks).toStdString());
        // The flags are set before the start, so that the window comes up with the rights of this
        // case.
        AppSettings().bytROPrint = c.roPrint;
        AppSettings().bytRepCreate = c.repCreate;
        AppSettings().bytXLinks = c.xLinks;
        startBrowsing(QString::fromLatin1(c.level));
        EXPECT_EQ(main().Command7.visible(), QString::fromLatin1(c.level) == "2");
        // Boxes from the start are dropped, so the count below covers only the clicks.
        boxes.clear();
        // The clicks follow this order, and c.reached is compared in order as well, so its texts
        // must be listed the same way.
        const std::initializer_list<forms::CommandButton*> buttons{&main().Command3, &main().Command20, &main().Command21,
                                                                   &main().Command7};
        // The handlers check again: buttons that code left usable open nothing more.
        for (bool forced : {false, true}) {
            SCOPED_TRACE(forced ? "buttons forced usable" : "as the rights leave them");
            opened.clear();
            for (forms::CommandButton* b : buttons) {
                if (forced) {
                    b->setVisible(true);
                    b->setEnabled(true);
                }
                forms::testing::click(*b);
            }
            EXPECT_EQ(opened, c.reached);
        }
        // Command20 is clicked once in each of the two passes and a refusal speaks each time,
        // hence 2. The assertion stops the test here if the count is wrong, because asked(0) below
        // needs an entry.
        ASSERT_EQ(boxes.count(), c.reportsRefused ? 2 : 0);
        if (c.reportsRefused) {
            EXPECT_EQ(boxes.asked(0).text, "You do not have access to the reporting menu.");
            EXPECT_EQ(boxes.asked(0).title, "Invalid Access");
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        }
    }
}

// Only the exact text "1" maximises. The value "12" shows that a leading 1 is not enough, and "x"
// that other text counts as no.
TEST_F(ToolsTest, ReportsOpenMaximisedOnlyWhenTheUsersStoredChoiceIsOne)
{
    startBrowsing();
    const struct {
        const char* stored;  // nullptr: never stored
        bool maximised;
    } cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"x", false}, {"12", false}};
    // The case without a stored value must stay first: later rounds overwrite the value but never
    // remove it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored) {
            // SaveConsoleSetting takes no arguments and works from these shared fields, so they
            // are filled before the call.
            RegVars().strRegKey = QStringLiteral("MorvConsole");
            RegVars().strRegValueName = QStringLiteral("PL_RPMax");
            RegVars().strRegValue = QString::fromLatin1(c.stored);
            SaveConsoleSetting();
        }
        opened.clear();
        forms::testing::click(main().Command20);
        EXPECT_THAT(opened, ElementsAre(c.maximised ? "showReports maximised" : "showReports"));
    }
}

TEST_F(ToolsTest, HelpOpensTheGuideOfTheUsersLevelFromTheProgramFolder)
{
    // Takes the requests to open a document and keeps their paths, so the test can compare them
    // without a viewer starting.
    forms::testing::RecordingShell shell;
    const QString folder = site.programDir() + QStringLiteral("/helppl/");
    // Only level "2" gets mainad.pdf. Level "3" is there to show that a higher number does not
    // count as administrator but falls back to main.pdf.
    for (const char* level : {"0", "1", "2", "3"}) {
        startBrowsing(QString::fromLatin1(level));
        forms::testing::click(main().Command22);
    }
    EXPECT_THAT(shell.opened(), ElementsAre(folder + "main.pdf", folder + "main.pdf", folder + "mainad.pdf",
                                            folder + "main.pdf"));
    EXPECT_EQ(boxes.count(), 0);
}

// Without a PDF viewer (or without the document) the user is told why nothing opens and where it is.
TEST_F(ToolsTest, HelpSaysWhenNoProgramOpensTheGuideAndWhereItIs)
{
    forms::testing::RecordingShell shell;
    // From here on each request to open something reports failure, which the second click needs to
    // reach the message about the missing program.
    shell.setResult(false);
    const QString guide = site.programDir() + QStringLiteral("/helppl/main.pdf");
    startBrowsing(QStringLiteral("1"));
    // The first click must find no guide. The result is ignored, since the file may not be there
    // to begin with.
    QFile::remove(guide);
    forms::testing::click(main().Command22);
    // The second click needs the guide to exist, so that the refusal of the shell, not the missing
    // file, decides the message. The folder is made first because opening a file for writing does
    // not create it.
    ASSERT_TRUE(QDir().mkpath(site.programDir() + QStringLiteral("/helppl")));
    QFile pdf(guide);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    forms::testing::click(main().Command22);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).text, "The help document " + guide + " is missing.");
    EXPECT_EQ(boxes.asked(0).title, "Help");
    EXPECT_EQ(boxes.asked(1).text, "No program on this computer opens the help document (PDF).\r\n\r\nThe document is " + guide);
    EXPECT_EQ(boxes.asked(1).title, "Help");
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbInformation);
}

// Runs without the fixture and reads the real output of the build, so it fails when the guides
// were not made before the tests ran.
TEST(HelpDocuments, BothGuidesAreMadeIntoTheProgramFolderAsPdf)
{
    for (const char* name : {"/helppl/main.pdf", "/helppl/mainad.pdf"}) {
        QFile pdf(QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR) + QString::fromLatin1(name));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        // A PDF file begins with these five bytes. The size below them catches a file that has a
        // header but hardly any content.
        EXPECT_TRUE(pdf.read(5) == "%PDF-") << name;
        EXPECT_GT(pdf.size(), 2000) << name;
    }
}

TEST_F(ToolsTest, TheAdministratorsMenuRecordsTheStepButtonsAndReloadsTheSettings)
{
    startBrowsing();
    // On the first of two companies one step button is usable and the other is not. Because they
    // differ, the recorded 1 and 0 further down cannot be mixed up unnoticed.
    ASSERT_TRUE(main().Command8.enabled());
    ASSERT_FALSE(main().Command9.enabled());
    // Changes the stored setting behind the running program. The 0 still in memory on the next
    // line proves that the 1 after the click comes from a reload.
    testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET WebLinks = '1'"));
    ASSERT_EQ(AppSettings().bytWebLinks, 0);

    forms::testing::click(main().Command7);

    EXPECT_THAT(opened, ElementsAre("showAdmin"));
    EXPECT_EQ(AppSettings().bytNextWasEnabled, 1);
    EXPECT_EQ(AppSettings().bytPrevWasEnabled, 0);
    EXPECT_EQ(AppSettings().bytWebLinks, 1);
}

TEST_F(ToolsTest, TheMenusSiblingEntriesOpenTheShownCompanyInEachAddIn)
{
    startBrowsing();
    for (const char* entry : {"View Associated Equipment", "View Associated Inventory", "View Associated Work Orders",
                              "View Associated Purchase Orders"}) {
        // The choice is queued before the right click, because the menu asks for its answer while
        // the press is being handled.
        popups.chooseNext(QString::fromLatin1(entry));
        forms::testing::press(main().Label4, forms::vbRightButton);
    }
    EXPECT_THAT(opened, ElementsAre("viewInAddIn 1", "viewInAddIn 2", "viewInAddIn 3", "viewInAddIn 4"));
}

TEST_F(ToolsTest, TheBannerOpensTheAboutBox)
{
    startBrowsing();
    forms::testing::click(main().Picture3);
    EXPECT_THAT(opened, ElementsAre("showAbout"));
}

TEST_F(ToolsTest, F12OpensTheBarCodeBoxFromTheFamilysControlsWhateverShiftIsHeld)
{
    startBrowsing();
    frmMain& m = main();
    // as after an edit of the notes and a step forward: a disabled button takes no key
    m.Command17.setEnabled(true);
    m.Command9.setEnabled(true);
    // These 24 controls are each tried with three shift states, which makes 72 openings of the
    // box.
    const std::vector<forms::Control*> family{
        &m.Combo1,    &m.Combo2,    &m.Text1,     &m.Command5,  &m.Command14, &m.Command12, &m.Command13, &m.Command19,
        &m.Command17, &m.Command7,  &m.Command26, &m.Command1,  &m.Command21, &m.Command20, &m.Command10, &m.Command3,
        &m.Command11, &m.Command22, &m.Command9,  &m.Command8,  &m.Command25, &m.Command4,  &m.Command2,  &m.List1};
    const int shifts[] = {0, forms::vbShiftMask, forms::vbCtrlMask};
    for (forms::Control* control : family) {
        for (int shift : shifts) {
            SCOPED_TRACE(control->name().toStdString() + " shift " + std::to_string(shift));
            const qsizetype before = modals.shown().size();
            // The box is modal, so the step that closes it has to be queued before the key is
            // pressed. It is queued anew for each press, as it serves one opening.
            modals.onNext<frmBarCode>([](frmBarCode& scan) { scan.Command5.click(); });
            forms::testing::pressKey(*control, forms::vbKeyF12, shift);
            EXPECT_EQ(modals.shown().size(), before + 1);
        }
    }
    // The other side of the rule: F12 on controls outside the family, and another key on a control
    // inside it, open nothing.
    const qsizetype before = modals.shown().size();
    for (forms::Control* other : std::initializer_list<forms::Control*>{&m.cmdMail, &m.Command29, &m.Command61})
        forms::testing::pressKey(*other, forms::vbKeyF12);
    forms::testing::pressKey(m.Command8, forms::vbKeyF11);
    EXPECT_EQ(modals.shown().size(), before);
}

TEST_F(ToolsTest, TheWebAndMailValuesOpenOnlyWhenTheyHoldSomething)
{
    exec(QStringLiteral("UPDATE Listing SET WebSite = ?, EMail = ? WHERE Vendor_Number = 'B2'"),
         {QStringLiteral("www.bolts.example"), QStringLiteral("sales@bolts.example")});
    startBrowsing();
    // The company shown first has no web site, so the clicks that follow meet empty values.
    ASSERT_EQ(main().Label27.caption(), "");
    forms::testing::click(main().Label27);
    forms::testing::click(main().Label31);
    EXPECT_THAT(opened, IsEmpty());

    chooseCompany(QStringLiteral("BOLTS"));
    forms::testing::click(main().Label27);
    forms::testing::click(main().Label31);
    // The two pictures lead to the same hooks as the two labels, so the pair is expected twice.
    forms::testing::click(main().Picture24);
    forms::testing::click(main().Picture25);
    EXPECT_THAT(opened, ElementsAre("openWebSite", "openMailLink", "openWebSite", "openMailLink"));
}

TEST_F(ToolsTest, TheDataZoomWritesTheEditedSqlBackOnlyForTheReportEditor)
{
    QStringList written;
    ToolHooks().overwriteReportSql = [&](const QString& sql) { written << sql; };
    startBrowsing();
    // Queued first, because the modal show further down returns only once this step has closed the
    // window.
    modals.onNext<frmDataZoom>([](frmDataZoom& zoom) {
        zoom.Text1.setText(QStringLiteral("SELECT * FROM Listing WHERE City = 'BERN'"));
        zoom.Command17.click();
    });
    // The test fetches the shared window and sets it up as the report editor's case: text unlocked
    // and Command17 visible. These changes live in the window itself, which is why the test goes
    // on to check that they are gone after it closes.
    frmDataZoom& editor = forms::get<frmDataZoom>();
    editor.Text1.setText(QStringLiteral("SELECT * FROM Listing"));
    editor.Text1.setFontName(QStringLiteral("COURIER NEW"));
    editor.Text1.setLocked(false);
    editor.Command17.setVisible(true);
    editor.show(forms::vbModal);

    EXPECT_THAT(written, ElementsAre("SELECT * FROM Listing WHERE City = 'BERN'"));
    EXPECT_FALSE(forms::isLoaded<frmDataZoom>());

    // The next opener finds the design state again.
    bool hidden = false, locked = false;
    // Both flags start as false, so the expectations below also fail if this step never runs.
    modals.onNext<frmDataZoom>([&](frmDataZoom& zoom) {
        hidden = !zoom.Command17.visible();
        locked = zoom.Text1.locked();
        zoom.cmdCancel.click();
    });
    forms::testing::click(main().Label4);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(locked);
    // Still the one entry from before: leaving through cmdCancel writes nothing back.
    EXPECT_EQ(written.size(), 1);
}

TEST_F(ToolsTest, EnterInTheCodeBoxGoesToTheCodeOnce)
{
    startBrowsing();
    // Both tries happen in one opening: the unknown "ZZ" brings the box and leaves the window
    // open, then "b2" finds the company stored as B2, so case does not matter.
    modals.onNext<frmContactNum>([&](frmContactNum& codes) {
        codes.Text1.setText(QStringLiteral("ZZ"));
        forms::testing::pressKey(codes.Text1, forms::vbKeyReturn);
        codes.Text1.setText(QStringLiteral("b2"));
        forms::testing::pressKey(codes.Text1, forms::vbKeyReturn);
    });

    forms::testing::click(main().Label22);

    // One box for two presses of Enter: the wrong code is reported once and the right one not at
    // all.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "Company Code does not exist!");
    EXPECT_EQ(main().Label2.caption(), "BOLTS");
    // The found code closes the window by itself; the step above never does.
    EXPECT_EQ(modals.leftOpen(), 0);
}

}  // namespace
