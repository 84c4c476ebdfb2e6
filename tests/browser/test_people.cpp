// The people list of the main window: the selected person's photo and notes marker, the right-click
// menu, and deleting a person from every company.
#include "browser_fixture.h"

#include "common/settings.h"
#include "common/site_secrets.h"

#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Box and alert texts are compared as whole strings or prefixes, so the expected line breaks must
// be exactly carriage return plus line feed.
const QString kCrLf = QStringLiteral("\r\n");

// Seeds two companies that share one person, so a deletion started from one company can be checked
// in the other. Tests act through the list and its menu, then compare the table rows, the boxes,
// the alerts and the host log. The code, company name and person name contain apostrophes, so a
// statement that fails to quote them breaks these tests.
class PeopleTest : public BrowserTest {
protected:
    // Stops short of starting the window: each test calls startBrowsing itself, after any change
    // to rows or settings that must be in place first.
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("O'1"), .name = QStringLiteral("O'HARA"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("P2"), .name = QStringLiteral("PUMPS"), .category = QStringLiteral("VENDORS")}});
        // SEAN O'NEIL stands in both companies but has a title only in O'1, so a bulk deletion has
        // to match the name and not the listed line. The nameless person and BOB in P2 must
        // survive it.
        addPeople({{.companyCode = QStringLiteral("O'1"), .name = QStringLiteral("SEAN O'NEIL"), .title = QStringLiteral("BUYER")},
                   {.companyCode = QStringLiteral("O'1"), .name = QStringLiteral("ANNA")},
                   {.companyCode = QStringLiteral("P2"), .name = QStringLiteral("SEAN O'NEIL")},
                   {.companyCode = QStringLiteral("P2"), .name = QStringLiteral("")},
                   {.companyCode = QStringLiteral("P2"), .name = QStringLiteral("BOB")}});
        // The blanks and lower case are deliberate: the deletion test expects this user as "JDOE".
        // It also expects a single alert, so the DELETED row below must not produce one.
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"),
             {QStringLiteral(" jdoe "), QStringLiteral("EDITED"), QStringLiteral("high")});
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"),
             {QStringLiteral("ROOT"), QStringLiteral("DELETED"), QStringLiteral("URGENT")});
    }
    // Changes the row in company O'1 only; the person of the same name in P2 keeps the old values.
    // Notes is a variant so that a test can store Null as well as text. An open window shows the
    // change once the person is selected again.
    void setPerson(const QString& name, const QString& picture, const vb::Variant& notes)
    {
        exec(QStringLiteral("UPDATE Dozudi_g SET xField1 = ?, Notes = ? WHERE VNum = 'O''1' AND Name = ?"),
             {picture, notes, name});
    }
    // The person's line chosen in the list, which has the focus.
    void clickPerson(int index)
    {
        // The focus has to come first, because the photo appears only for a selection made while
        // the list has it.
        main().List1.setFocus();
        forms::testing::choose(main().List1, index);
    }
    // "Delete Contact from All" from the people list's right-click menu.
    void deleteFromAll()
    {
        // The choice is queued before the press, since the press is what opens the menu. The
        // deletion takes whoever is selected at that moment, so select a person and queue the
        // answer to the question before calling this.
        popups.chooseNext(QStringLiteral("Delete Contact from All"));
        forms::testing::press(main().List1, forms::vbRightButton);
    }
    QStringList people(const QString& code)
    {
        // Sorting by name makes the result independent of the storage order; an empty name comes
        // first, as in "", "BOB", "SEAN O'NEIL" for P2.
        return rows(QStringLiteral("SELECT Name FROM Dozudi_g WHERE VNum = ? ORDER BY Name"), {code});
    }
};

// Runs one window through a table of picture and notes values, rewriting the same person's row
// before each round. Photo and marker are judged separately, as one can show without the other.
TEST_F(PeopleTest, TheSelectedPersonsPhotoShowsWhileTheListHasTheFocus)
{
    QTemporaryDir pictures;
    const QString photo = pictures.path() + QStringLiteral("/sean.png");
    // A plain blue picture lets one pixel prove that this file was loaded.
    ASSERT_TRUE(savePicture(photo, 10, 10, Qt::blue));
    struct Case {
        QString picture;
        vb::Variant notes;
        bool photoShown;
        bool notesMarker;
    };
    // Notes made of blanks count as no notes, and Null must be accepted. For the photo, the word
    // NONE, an empty path and a path to a file that does not exist all give no picture.
    const Case cases[] = {
        {photo, QStringLiteral("Prefers e-mail."), true, true},
        {photo, QStringLiteral("   "), true, false},
        {QStringLiteral("NONE"), vb::Variant::null(), false, false},
        {QString(), QStringLiteral("x"), false, true},
        {pictures.path() + QStringLiteral("/gone.png"), QString(), false, false},
    };
    startBrowsing();
    chooseCompany(QStringLiteral("O'HARA"));
    // Fixes the positions used below: ANNA is 0 and SEAN O'NEIL is 1. A title is appended after "
    // : ", and a person without one is listed by name alone.
    ASSERT_THAT(listEntries(main().List1), ElementsAre("ANNA", "SEAN O'NEIL : BUYER"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        setPerson(QStringLiteral("SEAN O'NEIL"), c.picture, c.notes);

        // From the second round on, index 1 is still selected from the round before. Going through
        // ANNA makes the next choice a real change, so the rewritten row is read.
        clickPerson(0);
        clickPerson(1);

        EXPECT_EQ(main().picImg.visible(), c.photoShown);
        if (c.photoShown) {
            EXPECT_EQ(main().Image5.picture().toImage().pixelColor(0, 0), QColor(Qt::blue));
            EXPECT_EQ(main().Image5.toolTipText(), "BUYER");
        }
        EXPECT_EQ(main().picHasNotes.visible(), c.notesMarker);
    }
}

// Covers both ways of having no photo: the focus leaves while a photo is showing, and a person is
// selected while the focus is elsewhere.
TEST_F(PeopleTest, ThePhotoHidesWhenTheListLosesTheFocusButTheMarkerStillFollows)
{
    QTemporaryDir pictures;
    const QString photo = pictures.path() + QStringLiteral("/sean.png");
    ASSERT_TRUE(savePicture(photo, 10, 10, Qt::blue));
    setPerson(QStringLiteral("SEAN O'NEIL"), photo, QStringLiteral("Notes."));
    startBrowsing();
    chooseCompany(QStringLiteral("O'HARA"));
    clickPerson(1);
    // Without this precondition the check after the focus change would pass even if the photo had
    // never been shown.
    ASSERT_TRUE(main().picImg.visible());

    main().Text1.setFocus();
    EXPECT_FALSE(main().picImg.visible());

    // clickPerson would give the list the focus again, so the index is set directly. Index 0 comes
    // first to make index 1 a change of selection.
    main().List1.setListIndex(0);
    main().List1.setListIndex(1);  // chosen without the focus: no photo, but the marker
    EXPECT_FALSE(main().picImg.visible());
    EXPECT_TRUE(main().picHasNotes.visible());
}

// Presses a mouse button on the list or on a caption label with different rights, then compares
// whether a menu opened and which of its people items were enabled.
TEST_F(PeopleTest, TheRightClickMenuOffersThePeopleItemsOnlyFromTheList)
{
    struct Case {
        const char* what;
        int button;
        bool fromList;
        bool canEdit;
        bool canDelete;
        bool links;
        bool menu;
        std::vector<bool> peopleItems;  // copy selected, copy all, delete from all
    };
    // Without the edit right the two copy items go grey but deletion stays, and without the delete
    // right it is the reverse. From the caption label all three are grey despite full rights. With
    // links disabled no menu opens at all, whatever the other rights.
    const Case cases[] = {
        {"list, all rights", forms::vbRightButton, true, true, true, true, true, {true, true, true}},
        {"list, no edit", forms::vbRightButton, true, false, true, true, true, {false, false, true}},
        {"list, no delete", forms::vbRightButton, true, true, false, true, true, {true, true, false}},
        {"caption label", forms::vbRightButton, false, true, true, true, true, {false, false, false}},
        {"left button", forms::vbLeftButton, true, true, true, true, false, {}},
        {"middle button", forms::vbMiddleButton, false, true, true, true, false, {}},
        {"links disabled", forms::vbRightButton, true, true, true, false, false, {}},
    };
    startBrowsing();
    chooseCompany(QStringLiteral("O'HARA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rights are set through the enabled state of these three buttons, which the menu has
        // to follow at the time of the press.
        main().Command12.setEnabled(c.canEdit);
        main().Command13.setEnabled(c.canDelete);
        main().Command21.setEnabled(c.links);
        // The recorded menus pile up over the rounds, so a round is judged by the increase and not
        // by the total.
        const std::size_t before = popups.shown().size();

        // Both branches are cast to the common base class so that the conditional expression
        // yields a reference to one of the two controls.
        forms::testing::press(c.fromList ? static_cast<forms::Control&>(main().List1)
                                         : static_cast<forms::Control&>(main().Label4),
                              c.button);

        ASSERT_EQ(popups.shown().size(), before + (c.menu ? 1 : 0));
        if (!c.menu)
            continue;
        const forms::testing::ShownPopup& menu = popups.shown().back();
        EXPECT_EQ(menu.menu, "Main");
        // The captions are the same in every case that opens a menu; missing rights disable items
        // but do not remove them.
        EXPECT_THAT(menu.captions,
                    ElementsAre("View Associated Equipment", "View Associated Inventory", "View Associated Work Orders",
                                "View Associated Purchase Orders", "View Attributes", "-", "Copy Selected Contact",
                                "Copy All Contacts", "Delete Contact from All"));
        // The people items are the last three entries, so they are compared from the end, in the
        // order of the captions above.
        EXPECT_EQ(std::vector<bool>(menu.enabled.end() - 3, menu.enabled.end()), c.peopleItems);
    }
}

TEST_F(PeopleTest, NoMenuWhileNoCompanyIsShown)
{
    // The category has to exist before the window starts in order to be in the list that
    // chooseCategory picks from.
    site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    startBrowsing();
    chooseCategory(QStringLiteral("EMPTY"));

    forms::testing::press(main().List1, forms::vbRightButton);
    forms::testing::press(main().Picture2, forms::vbRightButton);

    EXPECT_THAT(popups.shown(), IsEmpty());
}

// Follows one confirmed deletion through all its effects: the question, the rows of both
// companies, the log, the alert and the window afterwards.
TEST_F(PeopleTest, DeletingAPersonFromAllCompaniesAsksDeletesAlertsLogsAndShowsTheCompanyAgain)
{
    startBrowsing();
    // A category other than the one shown at the start is chosen, so the later check of Combo1
    // proves that the reload kept it.
    chooseCategory(QStringLiteral("VENDORS"));
    chooseCompany(QStringLiteral("O'HARA"));
    clickPerson(1);
    boxes.answerNext(forms::vbYes);

    deleteFromAll();

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Bulk Deletion");
    // The question gives the bare name, while the log line further down carries the listed text
    // with the title, "SEAN O'NEIL : BUYER".
    EXPECT_EQ(boxes.asked(0).text, "Delete SEAN O'NEIL?" + kCrLf + kCrLf +
                                       "Are you sure you want to delete this contact from all companies?");
    // The second button of a Yes/No box is No, so pressing Enter without reading deletes nothing.
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
    EXPECT_EQ(boxes.asked(1).title, "Success");
    EXPECT_EQ(boxes.asked(1).text, "Contact successfully deleted.");
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbInformation);

    // The person is gone from P2 too, although the deletion was started from O'HARA.
    EXPECT_THAT(people(QStringLiteral("O'1")), ElementsAre("ANNA"));
    EXPECT_THAT(people(QStringLiteral("P2")), ElementsAre("", "BOB"));
    EXPECT_THAT(hostLog(), Contains(QStringLiteral("Deleted All Contacts: SEAN O'NEIL : BUYER (Pellorin)")));

    const auto calls = alerts();
    // One alert goes out for the whole deletion, and it names the company on display, O'HARA, not
    // P2.
    ASSERT_EQ(calls.size(), 1);
    const automation::Values& args = calls[0].args;
    ASSERT_EQ(args.size(), 11);
    EXPECT_EQ(args[4].variant().toText(), "PELLORIN");
    EXPECT_EQ(args[5].variant().toText(), "JDOE");
    EXPECT_EQ(args[7].variant().toInt(), 2);
    // Only the start is compared, because the text goes on after "on: ".
    EXPECT_TRUE(args[8].variant().toText().startsWith(
        "This is a system-invoked alert to inform you that the following company has been edited:" + kCrLf + kCrLf +
        "O'HARA" + kCrLf + "Edited by DEMO ADMINISTRATOR on: "));
    EXPECT_EQ(args[9].variant().toText(), "PELLORIN.CLSMAIN");
    EXPECT_EQ(args[10].variant().toText(), "O'HARA");

    EXPECT_EQ(main().Combo1.text(), "VENDORS");
    EXPECT_EQ(main().Label2.caption(), "O'HARA");
    EXPECT_THAT(listEntries(main().List1), ElementsAre("ANNA"));
    // These parts of the window must all be visible once the company has been loaded again.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&main().Combo1, &main().Combo2, &main().picMain,
                                                                    &main().Picture2, &main().Picture4})
        EXPECT_TRUE(c->visible());
}

// The right button opens the menu for the person the left button selected and leaves the selection,
// so the menu's deletion takes the person the user sees selected.
TEST_F(PeopleTest, TheRightButtonLeavesTheSelectionSoTheMenuActsOnTheSelectedPerson)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    chooseCompany(QStringLiteral("O'HARA"));
    // The clicks go to the real Qt list view, because this test is about how the widget itself
    // treats the two mouse buttons.
    auto* list = static_cast<QListView*>(main().List1.widget());
    // visualRect gives viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the view.
    auto row = [list](int index) { return list->visualRect(list->model()->index(index, 0)).center(); };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row(0));
    ASSERT_EQ(main().List1.text(), "ANNA");

    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row(1));  // the menu, dismissed
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(main().List1.text(), "ANNA");

    popups.chooseNext(QStringLiteral("Delete Contact from All"));
    boxes.answerNext(forms::vbYes);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row(1));

    // Only the question matters here, so further boxes are allowed; its text shows ANNA although
    // the right click landed on the other row.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "Delete ANNA?" + kCrLf + kCrLf +
                                       "Are you sure you want to delete this contact from all companies?");
    EXPECT_THAT(people(QStringLiteral("O'1")), ElementsAre("SEAN O'NEIL"));
    EXPECT_THAT(people(QStringLiteral("P2")), ElementsAre("", "BOB", "SEAN O'NEIL"));
    // The company shown again selects its first person, as after every load.
    EXPECT_THAT(listEntries(main().List1), ElementsAre("SEAN O'NEIL : BUYER"));
    EXPECT_EQ(main().List1.listIndex(), 0);
}

// With the bypass on, the success box disappears but the question stays, so one box is expected
// where the ordinary deletion has two.
TEST_F(PeopleTest, DeletingFromAllWithConfirmationsBypassedStillAsksButDoesNotConfirm)
{
    AppSettings().blnBypassConfirm = true;
    startBrowsing();
    chooseCompany(QStringLiteral("O'HARA"));
    main().List1.setListIndex(1);
    boxes.answerNext(forms::vbYes);

    deleteFromAll();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Bulk Deletion");
    EXPECT_THAT(people(QStringLiteral("O'1")), ElementsAre("ANNA"));
}

// Both refusals run in one window and the boxes add up: the No answer brings the count to 1, and
// the attempt with nobody selected must leave it there.
TEST_F(PeopleTest, AnsweringNoOrHavingNobodySelectedDeletesNothing)
{
    startBrowsing();
    chooseCompany(QStringLiteral("O'HARA"));

    main().List1.setListIndex(1);
    boxes.answerNext(forms::vbNo);
    deleteFromAll();
    EXPECT_EQ(boxes.count(), 1);

    main().List1.setListIndex(-1);
    deleteFromAll();  // no name: nothing to ask about
    EXPECT_EQ(boxes.count(), 1);

    EXPECT_THAT(people(QStringLiteral("O'1")), ElementsAre("ANNA", "SEAN O'NEIL"));
    EXPECT_THAT(people(QStringLiteral("P2")), ElementsAre("", "BOB", "SEAN O'NEIL"));
    EXPECT_THAT(alerts(), IsEmpty());
    // Other log lines are allowed, so each line is tested only for the deletion's prefix.
    for (const QString& line : hostLog())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Deleted All Contacts")));
}

TEST_F(PeopleTest, ALockedDatabaseStopsTheDeletionWithItsBoxAndNoSuccess)
{
    startBrowsing();
    chooseCompany(QStringLiteral("O'HARA"));
    main().List1.setListIndex(1);
    // A second connection to the same file holds an exclusive transaction, so the window's own
    // delete fails after the question has been answered with Yes.
    dao::Database locker = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    locker.beginExclusiveTrans();
    boxes.answerNext(forms::vbYes);

    deleteFromAll();

    // The lock is released before the checks, because people() has to read the same database.
    locker.rollback();
    locker.close();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).title, "PL377 : Update Error");
    // The text in the bracket describes the particular failure, so the comparison stops at the
    // opening bracket.
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not update database." + kCrLf + "("));
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbCritical);
    // An exact match on the log also proves that no deletion was recorded.
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL377 : Update Error (Pellorin)"));
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_THAT(people(QStringLiteral("O'1")), ElementsAre("ANNA", "SEAN O'NEIL"));
    for (forms::Control* c : std::initializer_list<forms::Control*>{&main().Combo1, &main().Combo2, &main().picMain,
                                                                    &main().Picture2, &main().Picture4})
        EXPECT_TRUE(c->visible());
}

}  // namespace
