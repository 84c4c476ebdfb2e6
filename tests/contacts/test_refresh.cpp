// A change to people reloads the shown company's people only: what the user sees is exactly what
// reading every list again would show.
#include "contacts_fixture.h"

#include "browser/access_rights.h"
#include "platform/forms/testing.h"

#include <gmock/gmock.h>

namespace {

// Checks that the quick reload after a change to one company's people leaves the main window as a
// full reload would. Each test brings up DRILLS, changes its people and calls expectAsReloaded,
// which records the window, reaches DRILLS again, reloads every list and compares the two states.
// Both states come from the same window, so the first must be recorded before anything is
// reloaded.
class PeopleRefreshTest : public ContactsTest {
protected:
    void SetUp() override
    {
        // Must come first: the base set-up provides ACME, code A1, which the next statement
        // updates.
        ContactsTest::SetUp();
        // DRILLS sits between ACME and GEARS, without a rating; ACME shows rating 4 first.
        exec(QStringLiteral("UPDATE Listing SET Rating = '4' WHERE Vendor_Number = 'A1'"));
        addCompanies({{.code = QStringLiteral("D4"), .name = QStringLiteral("DRILLS"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("G7"), .name = QStringLiteral("GEARS"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("3")}});
        // ANNA is also at ACME, which gives the delete from every company a second row to remove.
        // She has no title here, so her entry is the bare name, while DORA's is "DORA : FITTER".
        addPeople({{.companyCode = QStringLiteral("D4"), .name = QStringLiteral("DORA"), .title = QStringLiteral("FITTER")},
                   {.companyCode = QStringLiteral("D4"), .name = QStringLiteral("ANNA")}});
    }
    // DRILLS reached with Next, in VENDORS or among every category.
    void showDrills(const QString& category)
    {
        chooseCategory(category);
        chooseCompany(QStringLiteral("ACME"));
        // Always walks from ACME, so that the window passes through the same companies each time.
        // The limit of five presses makes a missing DRILLS fail the check below instead of looping
        // forever.
        for (int i = 0; main().Combo2.text() != QLatin1String("DRILLS") && i < 5; ++i)
            main().Command8.click();
        ASSERT_EQ(main().Combo2.text(), "DRILLS");
    }
    void expectAsReloaded(const QString& category)
    {
        const QStringList fast = windowState();
        // The reload does not keep the selected person, so the entry is remembered by its text and
        // selected again below. An index could point to someone else if the order changed.
        const QString person = main().List1.text();
        showDrills(category);
        reloadEverything(category, QStringLiteral("DRILLS"));
        for (int i = 0; i < main().List1.listCount(); ++i)
            if (main().List1.list(i) == person)
                main().List1.setListIndex(i);
        EXPECT_EQ(fast, windowState());
    }
};

TEST_F(PeopleRefreshTest, AddingAPersonShowsWhatAReloadShows)
{
    startBrowsing();
    for (const QString& category : {QStringLiteral("VENDORS"), QStringLiteral(" ALL CATEGORIES")}) {
        SCOPED_TRACE(category.toStdString());
        showDrills(category);
        addPerson([&](frmAddContact& f) {
            // Both rounds add to the same company, so the names must differ: the category's length
            // gives "ERIN 7" for VENDORS and "ERIN 15" for the other.
            typeInto(f.Text1, QStringLiteral("ERIN ") + QString::number(category.size()));
            f.Command16.click();
        });
        EXPECT_EQ(main().Combo2.text(), "DRILLS");
        expectAsReloaded(category);
    }
}

TEST_F(PeopleRefreshTest, DeletingAPersonShowsWhatAReloadShows)
{
    startBrowsing();
    showDrills(QStringLiteral("VENDORS"));
    showPerson(QStringLiteral("DRILLS"), QStringLiteral("DORA"));
    // The answer is queued first because the delete asks its question during the click.
    boxes.answerNext(forms::vbYes);
    forms::testing::click(main().Picture7);
    EXPECT_EQ(main().Combo2.text(), "DRILLS");
    EXPECT_EQ(listEntries(main().List1), QStringList{"ANNA"});
    expectAsReloaded(QStringLiteral("VENDORS"));
}

TEST_F(PeopleRefreshTest, DeletingAPersonFromEveryCompanyShowsWhatAReloadShows)
{
    startBrowsing();
    showDrills(QStringLiteral(" ALL CATEGORIES"));
    showPerson(QStringLiteral("DRILLS"), QStringLiteral("ANNA"));
    boxes.answerNext(forms::vbYes);
    DeleteContactFromAll();
    // Counts over all companies, so ANNA's row at ACME must be gone as well as the one at DRILLS.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Dozudi_g WHERE Name = 'ANNA'")), QStringList{"0"});
    EXPECT_EQ(listEntries(main().List1), QStringList{"DORA : FITTER"});
    expectAsReloaded(QStringLiteral(" ALL CATEGORIES"));
}

// DRILLS, without a rating, shown right after GEARS, so that the rating tooltip it keeps (GEARS')
// is not the one a reload leaves (ACME's, the first company's), whatever the change to its people.
TEST_F(PeopleRefreshTest, AChangeToPeopleShowsWhatAReloadShowsAfterAnotherCompanysRating)
{
    struct Case {
        const char* what;
        const char* category;
        std::function<void()> change;
    };
    const auto editTitle = [&](const QString& person, const QString& title) {
        showPerson(QStringLiteral("DRILLS"), person);
        // Registered before the key press, which opens the form and does not return until it has
        // closed. A successful save closes the form by itself, so Command5 is not needed.
        modals.onNext<frmAddContact>([&](frmAddContact& f) {
            f.Text2.setText(title);
            f.Command16.click();
        });
        forms::testing::pressKey(main().List1, forms::vbKeyReturn);
        // The edited person must still be selected, now under the new title.
        EXPECT_EQ(main().List1.text(), person + QStringLiteral(" : ") + title);
    };
    // The cases share one database and run in this order: the last one deletes the FRED that the
    // third one added.
    const Case cases[] = {
        {"a person's title edited", "VENDORS", [&] { editTitle(QStringLiteral("DORA"), QStringLiteral("FOREMAN")); }},
        {"a person's title edited, every category shown", " ALL CATEGORIES",
         [&] { editTitle(QStringLiteral("ANNA"), QStringLiteral("CLERK")); }},
        {"a person added", "VENDORS",
         [&] {
             chooseCompany(QStringLiteral("DRILLS"));
             addPerson([&](frmAddContact& f) {
                 typeInto(f.Text1, QStringLiteral("FRED"));
                 f.Command16.click();
             });
         }},
        {"a person deleted", " ALL CATEGORIES",
         [&] {
             showPerson(QStringLiteral("DRILLS"), QStringLiteral("FRED"));
             boxes.answerNext(forms::vbYes);
             forms::testing::click(main().Picture7);
         }},
    };
    exec(QStringLiteral("UPDATE Listing SET Rating = NULL WHERE Vendor_Number = 'D4'"));
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString category = QString::fromLatin1(c.category);
        chooseCategory(category);
        chooseCompany(QStringLiteral("GEARS"));
        const QString gears = main().Picture12.toolTipText();
        chooseCompany(QStringLiteral("DRILLS"));
        // Makes sure the starting point is real: DRILLS still carries the GEARS tooltip. Without
        // this, the check after the change would prove nothing.
        ASSERT_EQ(main().Picture12.toolTipText(), gears);
        c.change();
        EXPECT_EQ(main().Combo2.text(), "DRILLS");
        // The change must have replaced the leftover tooltip. ACME is rated 4 and GEARS 3, so the
        // two can be told apart.
        EXPECT_NE(main().Picture12.toolTipText(), gears);
        expectAsReloaded(category);
    }
}

}  // namespace
