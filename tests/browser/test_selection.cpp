// Choosing categories and companies, Next and Previous, the record pointer, jump, show-all and the
// code list, as a user at the main window does them.
#include "browser_fixture.h"

#include "browser/frmBarCode.h"
#include "browser/frmContactNum.h"
#include "browser/frmDataZoom.h"
#include "browser/frmJump.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "platform/vb/variant.h"
#include "browser/listed_name.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The leading blank is part of the entry and sets it apart from a real category called "ALL
// CATEGORIES", which a later test adds.
const QString kAll = QStringLiteral(" ALL CATEGORIES");

// The tests count on four companies in name order: ACME (A1), BOLTS (B2) and CRANES (C3) in
// VENDORS, and DRILLS (D4) in TOOLS. EMPTY is a category without companies. The window is not
// started here, so a test can add rows before it calls startBrowsing.
class SelectionTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addFourCompanies();
        site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    }
};

TEST_F(SelectionTest, StartShowsAllCategoriesAndTheFirstCompany)
{
    startBrowsing();

    EXPECT_THAT(comboEntries(main().Combo1), ElementsAre(kAll, "EMPTY", "GENERAL", "INACTIVE", "TOOLS", "VENDORS"));
    EXPECT_EQ(main().Combo1.text(), kAll);
    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("ACME", "BOLTS", "CRANES", "DRILLS"));
    EXPECT_EQ(main().Combo2.text(), "ACME");
    // The code caption ends with a blank, which is part of the expected text.
    EXPECT_EQ(main().Label22.caption(), "A1 ");
    EXPECT_EQ(main().Label35.caption(), "4");
    // The pointer counts from 1 and gives position and total. At position 1 of 4, Command8 (next)
    // is on and Command9 (previous) is off.
    EXPECT_EQ(main().Label45.caption(), "1 / 4");
    EXPECT_TRUE(main().Command8.enabled());
    EXPECT_FALSE(main().Command9.enabled());
    EXPECT_TRUE(main().Picture2.visible());
    EXPECT_TRUE(main().picMain.visible());
}

// Moves from a category with three companies to one with a single company and checks that list,
// count, name and pointer all follow.
TEST_F(SelectionTest, ChoosingACategoryFillsTheCompanyListAndShowsItsFirstCompany)
{
    startBrowsing();

    chooseCategory(QStringLiteral("VENDORS"));

    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("ACME", "BOLTS", "CRANES"));
    EXPECT_EQ(main().Label35.caption(), "3");
    EXPECT_EQ(main().Label2.caption(), "ACME");
    EXPECT_EQ(main().Label45.caption(), "1 / 3");

    chooseCategory(QStringLiteral("TOOLS"));

    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("DRILLS"));
    EXPECT_EQ(main().Label2.caption(), "DRILLS");
    EXPECT_EQ(main().Label45.caption(), "1 / 1");
    // the only entry counts as the last one
    EXPECT_FALSE(main().Command8.enabled());
    EXPECT_TRUE(main().Command9.enabled());
}

// With no company to show, the count reads "0" but the pointer is blank rather than "0 / 0", and
// both step buttons are off.
TEST_F(SelectionTest, AnEmptyCategoryClearsTheCompanyAndDisablesTheSteps)
{
    startBrowsing();

    chooseCategory(QStringLiteral("EMPTY"));

    EXPECT_THAT(comboEntries(main().Combo2), IsEmpty());
    EXPECT_EQ(main().Label35.caption(), "0");
    EXPECT_EQ(main().Label45.caption(), "");
    EXPECT_EQ(main().Label22.caption(), "");
    EXPECT_EQ(main().Label2.caption(), "");
    EXPECT_FALSE(main().Label18.visible());
    EXPECT_FALSE(main().Command8.enabled());
    EXPECT_FALSE(main().Command9.enabled());

    forms::testing::click(main().Label45);  // no record: no jump window
    EXPECT_THAT(modals.shown(), IsEmpty());
}

// Goes from ACME to CRANES and back, with one extra click at either end that must change nothing.
TEST_F(SelectionTest, NextAndPreviousWalkToBothEndsAndStayThere)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    struct Step {
        // A pointer to member lets the table name the button before a window exists; the loop
        // applies it to main().
        forms::CommandButton frmMain::*button;
        const char* shown;
        const char* pointer;
        bool next;
        bool previous;
    };
    // Each row gives the state after its click, so the order matters: from "1 / 3" the first click
    // leads to "2 / 3", the second to "3 / 3" and the third stays there.
    const Step steps[] = {
        {&frmMain::Command8, "BOLTS", "2 / 3", true, true},
        {&frmMain::Command8, "CRANES", "3 / 3", false, true},
        {&frmMain::Command8, "CRANES", "3 / 3", false, true},
        {&frmMain::Command9, "BOLTS", "2 / 3", true, true},
        {&frmMain::Command9, "ACME", "1 / 3", true, false},
        {&frmMain::Command9, "ACME", "1 / 3", true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pointer);
        (main().*step.button).click();
        // The shown name and the list's text must move together, or the next step would start from
        // a company other than the visible one.
        EXPECT_EQ(main().Label2.caption(), step.shown);
        EXPECT_EQ(main().Combo2.text(), step.shown);
        EXPECT_EQ(main().Label45.caption(), step.pointer);
        EXPECT_EQ(main().Command8.enabled(), step.next);
        EXPECT_EQ(main().Command9.enabled(), step.previous);
        EXPECT_TRUE(main().Picture2.visible());
        // The navigation state has to be back at 0 after each step, including the clicks at the
        // ends.
        EXPECT_EQ(Browser().bytNavigating, 0);
    }
}

// A category with one company opens with next off and previous on. Previous then shows the same
// company again and turns itself off, which leaves both buttons off.
TEST_F(SelectionTest, PreviousOnTheOnlyCompanyReloadsItAndLeavesBothStepsOff)
{
    startBrowsing();
    chooseCategory(QStringLiteral("TOOLS"));

    main().Command9.click();

    EXPECT_EQ(main().Label2.caption(), "DRILLS");
    EXPECT_FALSE(main().Command8.enabled());
    EXPECT_FALSE(main().Command9.enabled());
}

// Companies are picked from the list instead of stepped to: CRANES at 3 of 4 has neighbours on
// both sides, while DRILLS at 4 of 4 has no next one.
TEST_F(SelectionTest, ChoosingACompanyShowsItAndSetsTheStepsByPosition)
{
    startBrowsing();

    chooseCompany(QStringLiteral("CRANES"));
    EXPECT_EQ(main().Label22.caption(), "C3 ");
    EXPECT_EQ(main().Label45.caption(), "3 / 4");
    EXPECT_TRUE(main().Command8.enabled());
    EXPECT_TRUE(main().Command9.enabled());

    chooseCompany(QStringLiteral("DRILLS"));
    EXPECT_FALSE(main().Command8.enabled());
    EXPECT_TRUE(main().Command9.enabled());
}

TEST_F(SelectionTest, ShowAllCategoriesReloadsOnlyWhenAnotherCategoryIsChosen)
{
    startBrowsing();
    // BOLTS is chosen because a reload would go back to the first company, ACME; still seeing
    // BOLTS proves that none took place.
    chooseCompany(QStringLiteral("BOLTS"));

    main().Command61.click();  // already all categories: the shown company stays
    EXPECT_EQ(main().Label2.caption(), "BOLTS");

    chooseCategory(QStringLiteral("TOOLS"));
    main().Command61.click();
    EXPECT_EQ(main().Combo1.text(), kAll);
    EXPECT_EQ(main().Label35.caption(), "4");
    EXPECT_EQ(main().Label2.caption(), "ACME");
}

// Opens the jump window from the pointer "2 / 4", types 4 and expects the fourth company, DRILLS.
TEST_F(SelectionTest, TheRecordPointerOpensTheJumpWindowWhichJumps)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    // The jump window is reachable only inside the handler, so its values are copied out and
    // compared after the click.
    int minimum = 0, maximum = 0;
    QString preview;
    // The handler is registered before the click that opens the window, because it has to act
    // while the window is up.
    modals.onNext<frmJump>([&](frmJump& jump) {
        minimum = jump.HScroll1.min();
        maximum = jump.HScroll1.max();
        preview = jump.Label2.caption();
        // The number box starts with the current position, 2 for BOLTS.
        EXPECT_EQ(jump.Text1.text(), "2");
        jump.Text1.setText(QStringLiteral("4"));
        jump.Command1.click();
    });

    forms::testing::click(main().Label45);

    EXPECT_THAT(modals.shown(), ElementsAre("frmJump"));
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 4);
    EXPECT_EQ(preview, "BOLTS");
    EXPECT_EQ(main().Label2.caption(), "DRILLS");
    EXPECT_EQ(main().Label45.caption(), "4 / 4");
    // Confirms that Command1 closed the window after the jump.
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(SelectionTest, JumpRefusesANumberOutsideTheList)
{
    startBrowsing();
    // The list has four entries, so 0 and 5 are the nearest numbers outside the valid range on
    // either side.
    for (const char* typed : {"0", "5"}) {
        SCOPED_TRACE(typed);
        // Cleared in each round so that the count below covers one refusal.
        boxes.clear();
        modals.onNext<frmJump>([&](frmJump& jump) {
            jump.Text1.setText(QString::fromLatin1(typed));
            jump.Command1.click();
            // A refused number leaves the window open for another try; Command5 then closes it
            // without a jump, and ACME stays on display.
            EXPECT_TRUE(jump.visible());
            jump.Command5.click();
        });

        forms::testing::click(main().Label45);

        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, "Invalid record number.");
        EXPECT_EQ(boxes.asked(0).title, "Invalid Value");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_EQ(main().Label2.caption(), "ACME");
    }
}

TEST_F(SelectionTest, JumpNumberBoxTakesDigitsOnly)
{
    startBrowsing();
    modals.onNext<frmJump>([&](frmJump& jump) {
        // The box already holds the current position, which would otherwise mix with the typed
        // text.
        jump.Text1.setText(QString());
        // Typed as keystrokes, since it is the typing that is filtered: of "1a-.2" the letter, the
        // minus and the point are dropped and "12" remains.
        forms::testing::type(jump.Text1, QStringLiteral("1a-.2"));
        EXPECT_EQ(jump.Text1.text(), "12");
        jump.Command5.click();
    });
    forms::testing::click(main().Label45);
    EXPECT_THAT(modals.shown(), ElementsAre("frmJump"));
}

// Starts in TOOLS, which holds only D4, to show that the code list covers all categories.
TEST_F(SelectionTest, TheCodeLabelListsEveryCodeAndGoesToTheOneTyped)
{
    startBrowsing();
    chooseCategory(QStringLiteral("TOOLS"));
    QStringList listed;
    QString preselected;
    modals.onNext<frmContactNum>([&](frmContactNum& codes) {
        listed = listEntries(codes.List1);
        preselected = codes.Text1.text();
        // Blanks and lower case are accepted, so " b2 " finds B2. BOLTS is not in TOOLS, which is
        // why the window has to switch to all categories to show it.
        codes.Text1.setText(QStringLiteral(" b2 "));
        codes.Command2.click();
    });

    forms::testing::click(main().Label22);

    EXPECT_THAT(listed, ElementsAre("A1", "B2", "C3", "D4"));
    EXPECT_EQ(preselected, "D4");
    EXPECT_EQ(main().Combo1.text(), kAll);
    EXPECT_EQ(main().Label2.caption(), "BOLTS");
}

// The database is taken away after the start, so the failure falls on reading the codes. The error
// box then appears in place of the code window.
TEST_F(SelectionTest, TheCodeListReportsAnUnreadableDatabase)
{
    startBrowsing();
    removeContactDatabase();

    forms::testing::click(main().Label22);

    EXPECT_THAT(modals.shown(), IsEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL362 : Retrieval Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not retrieve data from database.\r\n(")));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    // The error must be logged exactly once; other lines in the log do not matter.
    EXPECT_EQ(hostLog().count(QStringLiteral("ERROR: PL362 : Retrieval Error (Pellorin)")), 1);
    restoreContactDatabase();
}

// A scanned code is matched without regard to case or blanks at the end, so "c3 " shows CRANES,
// and the category changes from TOOLS to all because CRANES is not in TOOLS.
TEST_F(SelectionTest, F12OpensTheBarCodeBoxWhichShowsTheScannedCompany)
{
    startBrowsing();
    chooseCategory(QStringLiteral("TOOLS"));
    modals.onNext<frmBarCode>([&](frmBarCode& scan) {
        scan.Text1.setText(QStringLiteral("c3 "));
        scan.Command1.click();
    });

    // The key is sent to Combo2 here and to Command8 in the next test, so F12 has to work from
    // either control.
    forms::testing::pressKey(main().Combo2, forms::vbKeyF12);

    EXPECT_THAT(modals.shown(), ElementsAre("frmBarCode"));
    EXPECT_EQ(main().Combo1.text(), kAll);
    EXPECT_EQ(main().Label2.caption(), "CRANES");
}

TEST_F(SelectionTest, TheBarCodeBoxNamesACodeThatNoCompanyHas)
{
    startBrowsing();
    modals.onNext<frmBarCode>([&](frmBarCode& scan) {
        scan.Text1.setText(QStringLiteral("zz'9"));
        scan.Command1.click();
        // After the refusal the box is emptied and the window stays open, so Command5 is needed to
        // close it.
        EXPECT_EQ(scan.Text1.text(), "");
        scan.Command5.click();
    });

    forms::testing::pressKey(main().Command8, forms::vbKeyF12);

    ASSERT_EQ(boxes.count(), 1);
    // The apostrophe that was entered comes back as a backquote in the message, while the case of
    // the code is kept.
    EXPECT_EQ(boxes.asked(0).text, "Company Code zz`9 does not exist!");
    EXPECT_EQ(boxes.asked(0).title, "Invalid Entry");
}

TEST_F(SelectionTest, CaptionsZoomTheirValuesAndTheNameZoomsOnDoubleClick)
{
    // Given a city as well, so the zoomed caption has a value to show.
    addCompanies({{.code = QStringLiteral("E5"), .name = QStringLiteral("ELEVATORS"), .city = QStringLiteral("BERN")}});
    startBrowsing();
    chooseCompany(QStringLiteral("ELEVATORS"));
    QStringList zoomed;
    // One handler serves one window, and two windows are opened below.
    for (int i = 0; i < 2; ++i)
        modals.onNext<frmDataZoom>([&](frmDataZoom& zoom) {
            zoomed << zoom.Text1.text();
            // The zoom window is for reading only.
            EXPECT_TRUE(zoom.Text1.locked());
            zoom.cmdCancel.click();
        });

    // A single click on the caption label zooms the city, while the name itself needs a double
    // click.
    forms::testing::click(main().Label4);
    forms::testing::doubleClick(main().Label2);

    EXPECT_THAT(zoomed, ElementsAre("BERN", "ELEVATORS"));
}

TEST_F(SelectionTest, ACategoryListThatCannotBeReadIsReported)
{
    startBrowsing();
    removeContactDatabase();

    // Called directly, because the window has already filled its category list by the time the
    // database is removed.
    LoadCategoryCombos();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL317 : Retrieval Failure");
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Cannot retrieve category listing.\r\n(")));
    EXPECT_EQ(hostLog().count(QStringLiteral("ERROR: PL317 : Retrieval Failure (Pellorin)")), 1);
    restoreContactDatabase();
}

// Loads a category while the database is gone, then again after it is back, to show that the
// failure does not leave the window stuck.
TEST_F(SelectionTest, ACompanyListThatCannotBeReadIsReportedAndThePanelShownAgain)
{
    startBrowsing();
    removeContactDatabase();

    // The category can still be chosen because Combo1 was filled at the start; it is reading the
    // companies that fails.
    chooseCategory(QStringLiteral("TOOLS"));

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL318 : Retrieval Failure");
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Cannot retrieve listing information.\r\n(")));
    EXPECT_EQ(hostLog().count(QStringLiteral("ERROR: PL318 : Retrieval Failure (Pellorin)")), 1);
    EXPECT_TRUE(main().Picture2.visible());

    restoreContactDatabase();
    chooseCategory(QStringLiteral("VENDORS"));
    EXPECT_TRUE(main().picMain.visible());
    EXPECT_EQ(main().Label2.caption(), "ACME");
}

// The names mix hyphens, an apostrophe, digits and an underscore, on which sort orders commonly
// disagree. The expected order comes from the list's own comparison and not from a fixed sequence.
TEST_F(SelectionTest, TheCompanyListIsInTheListsOwnOrderWhateverTheDatabaseOrder)
{
    const QStringList names{QStringLiteral("B-2"), QStringLiteral("B1"), QStringLiteral("A'C"), QStringLiteral("AB"),
                            QStringLiteral("10 X"), QStringLiteral("9 X"), QStringLiteral("_Z")};
    std::vector<site::Company> companies;
    for (int i = 0; i < names.size(); ++i)
        companies.push_back({.code = QStringLiteral("M%1").arg(i), .name = names[i], .category = QStringLiteral("MIXED")});
    addCompanies(companies);
    startBrowsing();

    chooseCategory(QStringLiteral("MIXED"));

    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return forms::compareListText(a, b) < 0; });
    EXPECT_EQ(comboEntries(main().Combo2), sorted);
    EXPECT_TRUE(main().Combo2.sorted());
    // The list index counts from 0 and the pointer from 1, and the total is the seven names added
    // above.
    EXPECT_EQ(main().Label45.caption(), QStringLiteral("%1 / 7").arg(main().Combo2.listIndex() + 1));
}

TEST_F(SelectionTest, TheListedNamesAreTheStoredNamesTrimmedInUpperCaseAsTheTextFunctionsMakeThem)
{
    const QStringList names{QStringLiteral("  lower case  "), QStringLiteral("MiXeD 9"), QStringLiteral("caf\u00e9 \u00df\u0192"),
                            QStringLiteral("\u00e0 la carte "), QStringLiteral("tab\tinside"), QStringLiteral(" "),
                            QStringLiteral("\u00b5m ok"), QStringLiteral("z\u00ff\u20ac")};
    std::vector<site::Company> companies;
    for (int i = 0; i < names.size(); ++i)
        companies.push_back({.code = QStringLiteral("T%1").arg(i), .name = names[i], .category = QStringLiteral("TEXTS")});
    addCompanies(companies);
    startBrowsing();

    chooseCategory(QStringLiteral("TEXTS"));

    // The names read straight from the row's bytes against the text functions over the stored value.
    QStringList expected;
    // The names are read back from the table, so both conversions start from the stored value and
    // not from the literals above.
    for (const QString& stored : rows(QStringLiteral("SELECT Company_Name FROM Listing WHERE Category = 'TEXTS'"))) {
        const QString slow = vb::UCase(vb::Trim(stored));
        // ListedName works on UTF-8 bytes and must give the same text as trimming and upper-casing
        // the string; a difference would list a company under another name.
        EXPECT_EQ(ListedName(stored.toUtf8()), slow) << stored.toStdString();
        expected << slow;
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return forms::compareListText(a, b) < 0; });
    EXPECT_EQ(comboEntries(main().Combo2), expected);
    // The count includes the name that is blank after trimming.
    EXPECT_EQ(main().Label35.caption(), QString::number(names.size()));
}

// Without its leading blank the name is not the special entry, so choosing it lists FANS alone and
// not every company.
TEST_F(SelectionTest, ACategoryNamedAllCategoriesWithoutTheBlankIsAnOrdinaryCategory)
{
    addCompanies({{.code = QStringLiteral("F6"), .name = QStringLiteral("FANS"), .category = QStringLiteral("ALL CATEGORIES")}});
    startBrowsing();

    chooseCategory(QStringLiteral("ALL CATEGORIES"));

    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("FANS"));
}

// The empty name sorts before DRILLS and so becomes the first entry. Nothing is selected then, the
// code stays blank and both steps are off, even though DRILLS could be shown.
TEST_F(SelectionTest, AFirstCompanyWithoutANameSelectsNothing)
{
    addCompanies({{.code = QStringLiteral("N0"), .name = QString(), .category = QStringLiteral("TOOLS")}});
    startBrowsing();

    chooseCategory(QStringLiteral("TOOLS"));

    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("", "DRILLS"));
    EXPECT_EQ(main().Combo2.listIndex(), -1);
    EXPECT_EQ(main().Label22.caption(), "");
    EXPECT_FALSE(main().Command8.enabled());
    EXPECT_FALSE(main().Command9.enabled());
}

// Clicks the company count under different access levels and settings, and records through a hook
// whether the chart was requested and with which transfer flag.
TEST_F(SelectionTest, TheCompanyCountOpensTheCategoryChartByRights)
{
    struct Case {
        const char* level;
        uint8_t catBK;
        uint8_t catTrans;
        bool shown;
        // Empty means that the chart is not opened, which is different from opening it with
        // transfer off.
        std::optional<bool> transfer;
    };
    // Level 2 gets chart and transfer even with both settings at 0, and level 0 gets the chart
    // without transfer even with both at 1. At level 1, catBK decides on the chart and catTrans on
    // the transfer, so catBK 0 with catTrans 1 opens nothing.
    const Case cases[] = {
        {"2", 0, 0, true, true},
        {"0", 1, 1, true, false},
        {"1", 1, 1, true, true},
        {"1", 1, 0, true, false},
        {"1", 0, 1, false, std::nullopt},
        {"9", 1, 1, true, false},  // no level: no transfer
        {"9", 0, 1, false, std::nullopt},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.level + " catBK " + std::to_string(c.catBK));
        // Level and settings change while the window is open, so they have to be evaluated at the
        // click and not at the start.
        Host().strAccessLevel = QString::fromLatin1(c.level);
        AppSettings().bytCatBK = c.catBK;
        AppSettings().bytCatTrans = c.catTrans;
        int shown = 0;
        std::optional<bool> transfer;
        // Installed anew in each round because it writes to that round's local variables.
        CategoryListHooks().showCategoryBreakdown = [&](std::optional<bool> t) {
            ++shown;
            transfer = t;
        };

        forms::testing::click(main().Label35);

        EXPECT_EQ(shown, c.shown ? 1 : 0);
        EXPECT_EQ(transfer, c.transfer);
    }
}

}  // namespace
