// The lookup-table editor the entry form's lookup buttons open: picking, adding and deleting values,
// the refusals, and the lists it reloads.
#include "companies/company_fixture.h"

#include "associations/frmLookup.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "common/lookup_handover.h"
#include "companies/lookup_lists.h"
#include "platform/forms/testing.h"
#include "support/first_attempt_locked.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <optional>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
namespace t = forms::testing;

namespace {

// Drives the lookup editor the way a user does, through the entry form's buttons. A test passes
// the user's actions as a lambda, which runs while the editor is open; checks inside it see the
// live editor, and checks after lookUp() returns see what the editor left in the tables, the
// combos and the shared lookup result.
class LookupTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // Inserted out of alphabetical order on purpose: the editor is expected to list GENERAL,
        // OHIO, TEXAS, which insertion order would not give. GENERAL is also the name of a
        // reserved category, so the deletion test can show that the refusal depends on the table
        // and not on the word.
        for (const char* state : {"OHIO", "TEXAS", "GENERAL"})
            exec(QStringLiteral("INSERT INTO gState (State) VALUES (?)"), {QString::fromLatin1(state)});
        exec(QStringLiteral("INSERT INTO gCountry (Country) VALUES ('CANADA')"));
        // ACME uses CANADA, which makes that country a value in use for the constraints test.
        // BOLTS has neither state nor country and puts TOOLS among the categories.
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .state = QStringLiteral("OHIO"), .country = QStringLiteral("CANADA")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("TOOLS")}});
    }
    // The entry form's lookup button opens the editor, where `user` acts.
    void lookUp(forms::CommandButton frmAddEntry::*button, std::function<void(frmLookup&)> user)
    {
        // The handler is queued before the click because the editor opens modally inside it. The
        // lambda therefore runs before lookUp() returns, so it may capture the test's locals by
        // reference.
        modals.onNext<frmLookup>([user = std::move(user)](frmLookup& f) {
            QApplication::processEvents();  // the editor becomes the active window, so focus can move
            user(f);
        });
        (entry().*button).click();
    }
    // Reads column 0 from row 1 down, since row 0 is the heading. A grid holding nothing but its
    // heading gives an empty list.
    static QStringList gridValues(const frmLookup& f)
    {
        QStringList values;
        for (int r = 1; r < f.MSFlexGrid1.rows(); ++r)
            values << f.MSFlexGrid1.textMatrix(r, 0);
        return values;
    }
    // Moves the grid's current row to the one holding `value`; with duplicates the last one wins.
    // If there is no match the row stays where it was and the assertion fails. That assertion
    // returns from this helper alone, so the calling lambda carries on with whatever row is
    // current.
    static void selectValue(frmLookup& f, const QString& value)
    {
        for (int r = 1; r < f.MSFlexGrid1.rows(); ++r)
            if (f.MSFlexGrid1.textMatrix(r, 0) == value)
                f.MSFlexGrid1.setRow(r);
        ASSERT_EQ(f.MSFlexGrid1.text(), value);
    }
    QStringList table(const QString& sql) { return rows(sql); }
};

TEST_F(LookupTest, ADoubleClickPicksTheRowAndClosingPicksNothing)
{
    start(QStringLiteral("1"));
    LoadStateList();
    lookUp(&frmAddEntry::Command2, [](frmLookup& f) {
        EXPECT_EQ(f.caption(), "Lookup Table");
        EXPECT_THAT(gridValues(f), ElementsAre("GENERAL", "OHIO", "TEXAS"));
        EXPECT_FALSE(f.Command14.enabled());  // a regular user without the Lookup flag picks only
        EXPECT_FALSE(f.Command13.enabled());
        // Row 2 is OHIO, as row 0 is the heading and GENERAL sorts first.
        f.MSFlexGrid1.setRow(2);
        t::doubleClick(f.MSFlexGrid1);
    });
    EXPECT_FALSE(Lookup().strLookupResult.isEmpty());
    EXPECT_EQ(entry().Combo1.text(), Lookup().strLookupResult);

    // The state picked above left a non-empty result, so the empty string expected next shows that
    // closing the editor overwrites the old pick instead of leaving it to be taken for a country.
    lookUp(&frmAddEntry::Command3, [](frmLookup& f) { t::pressKey(f.Command1, forms::vbKeyEscape); });
    EXPECT_EQ(Lookup().strLookupResult, "");
    EXPECT_EQ(Lookup().strLookupTable, "gCountry");
    EXPECT_EQ(entry().Combo2.text(), "");
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(LookupTest, AnAddedValueIsStoredCleanedShownAndListed)
{
    // Pointers to members let one body run against the three lookups; they are applied to entry()
    // at the point of use. `sql` and `list` name the two places where the added value must turn
    // up: the table and the entry form's combo.
    struct Case {
        forms::CommandButton frmAddEntry::*button;
        const char* prompt;
        int maxLength;
        const char* sql;
        forms::ComboBox frmAddEntry::*list;
    };
    const Case cases[] = {
        {&frmAddEntry::Command2, "Enter new State:", 50, "SELECT State FROM gState ORDER BY State", &frmAddEntry::Combo1},
        {&frmAddEntry::Command3, "Enter new Country:", 50, "SELECT Country FROM gCountry ORDER BY Country",
         &frmAddEntry::Combo2},
        {&frmAddEntry::Command4, "Enter new Category:", 35, "SELECT Category FROM Categories ORDER BY Category",
         &frmAddEntry::Combo3},
    };
    start();
    // Gives the main window a selection that the category reload could disturb. The checks after
    // the loop rely on it.
    chooseCategory(QStringLiteral("TOOLS"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // The box texts are compared as a whole list, so those of the previous pass have to go
        // first.
        boxes.clear();
        lookUp(c.button, [&](frmLookup& f) {
            // Counts the heading too. With the three seeded states this is 4: after the add the
            // grid has 5 rows, and Label20 shows "4", the number of values.
            const int before = f.MSFlexGrid1.rows();
            f.Command14.click();
            EXPECT_TRUE(f.Picture2.visible());
            EXPECT_EQ(f.Label2.caption(), c.prompt);
            EXPECT_EQ(f.Text1.maxLength(), c.maxLength);
            // While the panel is open the grid and the close button are off and Escape belongs to
            // Command5, so it cancels the add and not the editor. Once the value is saved, Escape
            // goes back to Command1.
            EXPECT_FALSE(f.MSFlexGrid1.enabled());
            EXPECT_FALSE(f.Command1.enabled());
            EXPECT_TRUE(f.Command5.cancel());
            EXPECT_TRUE(f.Text1.hasFocus());
            // The final \r is the Enter key and saves the value without a click on a button. The
            // text shows each cleaning step: outer blanks trimmed, letters raised to capitals, the
            // apostrophe turned into a backquote and the bar dropped, which gives NEW O`NE.
            t::type(f.Text1, QStringLiteral(" new o'|ne \r"));

            EXPECT_FALSE(f.Picture2.visible());
            EXPECT_TRUE(f.Command1.cancel());
            EXPECT_EQ(f.MSFlexGrid1.rows(), before + 1);
            EXPECT_THAT(gridValues(f), Contains("NEW O`NE"));
            EXPECT_EQ(f.Label20.caption(), QString::number(before));
            f.Command1.click();
        });
        EXPECT_THAT(table(QString::fromLatin1(c.sql)), Contains("NEW O`NE"));
        EXPECT_THAT(comboEntries(entry().*c.list), Contains("NEW O`NE"));
        EXPECT_THAT(boxTexts(), ElementsAre("Success: Entry has been successfully added."));
    }
    // the new category reached the main window, which shows the category it showed before
    EXPECT_THAT(comboEntries(main().Combo1), Contains("NEW O`NE"));
    EXPECT_EQ(main().Combo1.text(), "TOOLS");
    EXPECT_TRUE(main().Combo2.visible());
}

// Covers both ways to delete, the button and the Delete key, with one answer queued for each
// question in the order they are asked: Yes for GENERAL, No for TEXAS.
TEST_F(LookupTest, DeletingAsksFirstAndRefusesTheReservedCategories)
{
    start();
    // a state named GENERAL goes; No keeps a value
    boxes.answerNext(forms::vbYes);
    boxes.answerNext(forms::vbNo);
    lookUp(&frmAddEntry::Command2, [&](frmLookup& f) {
        selectValue(f, QStringLiteral("GENERAL"));
        f.Command13.click();
        selectValue(f, QStringLiteral("TEXAS"));
        t::pressKey(f.MSFlexGrid1, forms::vbKeyDelete);
        EXPECT_THAT(gridValues(f), ElementsAre("OHIO", "TEXAS"));
        EXPECT_EQ(f.Label20.caption(), "2");
        f.Command1.click();
    });
    // Three boxes for two deletions: a Yes is followed by the success box, a No by nothing.
    EXPECT_THAT(boxTexts(), ElementsAre("Delete Item?: Are you sure you want to delete GENERAL from the lookup?",
                                        "Successful: Entry Successfully Deleted.",
                                        "Delete Item?: Are you sure you want to delete TEXAS from the lookup?"));
    // The second button, No, is the default, so a stray Enter keeps the value.
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
    EXPECT_THAT(table(QStringLiteral("SELECT State FROM gState ORDER BY State")), ElementsAre("OHIO", "TEXAS"));

    boxes.clear();
    lookUp(&frmAddEntry::Command4, [&](frmLookup& f) {
        // No answer is queued here, because the refusal comes in place of the question.
        for (const char* reserved : {"GENERAL", "INACTIVE"}) {
            selectValue(f, QString::fromLatin1(reserved));
            f.Command13.click();
        }
        f.Command1.click();
    });
    EXPECT_THAT(boxTexts(), ElementsAre("Denied: You cannot delete the GENERAL category.",
                                        "Denied: You cannot delete the INACTIVE category."));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(table(QStringLiteral("SELECT Category FROM Categories WHERE Category IN ('GENERAL', 'INACTIVE')")),
                ElementsAre("GENERAL", "INACTIVE"));
}

// Another user holds the write lock for the first attempt: the question is asked once, before the
// work the frame repeats, and the scripted second answer is never taken.
TEST_F(LookupTest, ABusyDeleteAsksOnce)
{
    start();
    testsupport::FirstAttemptLocked lock;
    boxes.answerNext(forms::vbYes);
    boxes.answerNext(forms::vbNo);
    lookUp(&frmAddEntry::Command2, [&](frmLookup& f) {
        selectValue(f, QStringLiteral("TEXAS"));
        // A second connection to the same contact file plays the other user. Its update sets State
        // to itself, so it takes the write lock without changing the data the last check reads.
        dao::Database& other = lock.otherUserOf(site.contactFile());
        other.beginExclusiveTrans();
        other.execute(QStringLiteral("UPDATE gState SET State = State"));
        f.Command13.click();
        f.Command1.click();
    });

    // Proves that the first attempt really met the lock; without this the test could pass with no
    // retry at all.
    EXPECT_GE(lock.pauses(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre("Delete Item?: Are you sure you want to delete TEXAS from the lookup?",
                                        "Successful: Entry Successfully Deleted."));
    EXPECT_THAT(table(QStringLiteral("SELECT State FROM gState ORDER BY State")), ElementsAre("GENERAL", "OHIO"));
}

TEST_F(LookupTest, AValueInUseGoesOnlyWhileTheConstraintsAreOff)
{
    // The order matters: the refused pass leaves CANADA in the table, and the second pass needs it
    // there to delete.
    for (const bool constraints : {true, false}) {
        SCOPED_TRACE(constraints ? "constraints on" : "constraints off");
        setKey(QStringLiteral("USECONSTRAINTS"), constraints ? QStringLiteral("1") : QStringLiteral("0"));
        // Set in both passes, which shows how far it reaches: the question and the refusal still
        // appear, and the success box alone is dropped.
        setKey(QStringLiteral("BCONF"), QStringLiteral("1"));
        start();
        boxes.clear();
        boxes.answerNext(forms::vbYes);
        lookUp(&frmAddEntry::Command3, [&](frmLookup& f) {
            selectValue(f, QStringLiteral("CANADA"));
            f.Command13.click();
            f.Command1.click();
        });

        if (constraints) {
            EXPECT_THAT(boxTexts(),
                        ElementsAre("Delete Item?: Are you sure you want to delete CANADA from the lookup?",
                                    "Associations Exist: There are entries that are currently assigned to this COUNTRY. "
                                    "You must re-assign these entries to a new country before you can remove this item."));
            EXPECT_THAT(table(QStringLiteral("SELECT Country FROM gCountry")), ElementsAre("CANADA"));
        } else {
            // confirmations bypassed: the question still comes, the success box does not
            EXPECT_THAT(boxTexts(), ElementsAre("Delete Item?: Are you sure you want to delete CANADA from the lookup?"));
            EXPECT_THAT(table(QStringLiteral("SELECT Country FROM gCountry")), IsEmpty());
        }
        // Holds in both passes: deleting a lookup value leaves the company's own copy of the text
        // alone.
        EXPECT_EQ(listing(QStringLiteral("A1"), QStringLiteral("Country")), "CANADA");
        forms::discardAllForms();
    }
}

TEST_F(LookupTest, DeletingTheCategoryTheMainWindowShowsLeavesItAtAllCategories)
{
    struct Case {
        const char* shown;
        const char* deleted;
        const char* shownAfter;
    };
    for (const Case& c : {Case{"TOOLS", "TOOLS", " ALL CATEGORIES"}, Case{"VENDORS", "TOOLS", "VENDORS"}}) {
        SCOPED_TRACE(c.deleted);
        // The first pass deletes TOOLS, so it is put back here; the DELETE before the INSERT keeps
        // it from being there twice when it already exists.
        exec(QStringLiteral("DELETE FROM Categories WHERE Category = 'TOOLS'"));
        exec(QStringLiteral("INSERT INTO Categories (Category) VALUES ('TOOLS')"));
        start();
        chooseCategory(QString::fromLatin1(c.shown));
        boxes.answerNext(forms::vbYes);
        lookUp(&frmAddEntry::Command4, [&](frmLookup& f) {
            selectValue(f, QString::fromLatin1(c.deleted));
            f.Command13.click();
            EXPECT_THAT(gridValues(f), Not(Contains(QString::fromLatin1(c.deleted))));
            f.Command1.click();
        });
        EXPECT_EQ(main().Combo1.text(), c.shownAfter);
        EXPECT_THAT(comboEntries(main().Combo1), Not(Contains("TOOLS")));
        EXPECT_THAT(comboEntries(entry().Combo3), Not(Contains("TOOLS")));
        forms::discardAllForms();
        boxes.clear();
    }
}

// Levels 0 and 1 need the Lookup flag, level 2 has the right without it. The buttons are enabled
// by hand to show that their handlers check the right themselves and do not rely on the disabled
// state.
TEST_F(LookupTest, UsersWithoutTheRightCannotAddOrDeleteEvenThroughAnEnabledButton)
{
    struct Case {
        const char* level;
        const char* flag;
        bool may;
    };
    for (const Case& c : {Case{"1", "0", false}, Case{"0", "0", false}, Case{"1", "1", true}, Case{"0", "1", true},
                          Case{"2", "0", true}}) {
        SCOPED_TRACE(std::string("level ") + c.level + " flag " + c.flag);
        setSecurity(QStringLiteral("Lookup"), QString::fromLatin1(c.flag));
        start(QString::fromLatin1(c.level));
        boxes.clear();
        boxes.answerNext(forms::vbNo);
        lookUp(&frmAddEntry::Command2, [&](frmLookup& f) {
            EXPECT_EQ(f.Command14.enabled(), c.may);
            EXPECT_EQ(f.Command13.enabled(), c.may);
            selectValue(f, QStringLiteral("OHIO"));
            t::pressKey(f.MSFlexGrid1, forms::vbKeyDelete);
            f.Command13.setEnabled(true);
            f.Command14.setEnabled(true);
            f.Command13.click();
            f.Command14.click();
            EXPECT_EQ(f.Picture2.visible(), c.may);
            // Fills the box and presses the save button even when the panel never opened, so
            // saving is tested apart from opening the panel.
            f.Text1.setText(QStringLiteral("SNEAKED"));
            f.Command16.click();
            f.Command1.setEnabled(true);
            f.Command1.click();
        });
        // a user with the right is asked twice (the Delete key and the button) and answers No
        EXPECT_EQ(boxes.count(), c.may ? 3 : 0);
        const QStringList expected = c.may ? QStringList{"OHIO", "SNEAKED"} : QStringList{"OHIO"};
        EXPECT_EQ(table(QStringLiteral("SELECT State FROM gState WHERE State IN ('OHIO', 'SNEAKED') ORDER BY State")),
                  expected);
        // The next pass must start without the value, or a refused add would look as if it had
        // gone through.
        exec(QStringLiteral("DELETE FROM gState WHERE State = 'SNEAKED'"));
        forms::discardAllForms();
    }
}

TEST_F(LookupTest, AFailedAddKeepsThePanelOpenWithTheTypedValue)
{
    start();
    lookUp(&frmAddEntry::Command2, [&](frmLookup& f) {
        f.Command14.click();
        // Typed without a closing \r, so nothing is saved before the database is taken away.
        t::type(f.Text1, QStringLiteral("maine"));
        removeContactDatabase();
        f.Command16.click();
        // Put back before the checks, since the rest of the test reads the database again.
        restoreContactDatabase();
        EXPECT_TRUE(f.Picture2.visible());
        // The box keeps the text as typed, in small letters: the cleaned form is not written back
        // to it.
        EXPECT_EQ(f.Text1.text(), "maine");
        EXPECT_TRUE(f.MSFlexGrid1.enabled());
        EXPECT_TRUE(f.Command1.cancel());
        f.Command5.click();
        EXPECT_FALSE(f.Picture2.visible());
        f.Command1.click();
    });
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL306 : Unable to Add Entry");
    // Only the start is compared, as the DAO error detail follows it.
    EXPECT_TRUE(boxes.asked(0).text.startsWith("System could not add entry. \r\n(DAO."));
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL306 : Unable to Add Entry (Pellorin)"));
    EXPECT_THAT(table(QStringLiteral("SELECT State FROM gState WHERE State = 'MAINE'")), IsEmpty());
}

}  // namespace
