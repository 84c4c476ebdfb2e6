// Deleting every company of a category from the administration screen: the question, the people,
// associations and companies removed together, the log line, the refresh and the success box.
#include "associations_fixture.h"

#include "associations/associations.h"
#include "admin/frmAdmin.h"
#include "associations/frmBulkDelete.h"
#include "browser/browser.h"
#include "common/host_context.h"
#include "common/settings.h"

#include <QWidget>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace t = forms::testing;

namespace {

class BulkDeleteTest : public AssociationsTest {
protected:
    // The base set-up comes first because everything added here goes into the contact file it
    // provides.
    void SetUp() override
    {
        AssociationsTest::SetUp();
        // BOLTS has its category in lower case. Deleting VENDORS must take it as well, which shows
        // that categories are matched without regard to case.
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("vendors")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("TOOLS")}});
        addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")},
                   {.companyCode = QStringLiteral("B2"), .name = QStringLiteral("BOB")},
                   {.companyCode = QStringLiteral("C3"), .name = QStringLiteral("CARL")}});
        // A1 is linked to a company that stays and to one that goes with it. Stored in both
        // directions, the two associations make four rows, the number the later tests expect when
        // nothing was deleted.
        site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
        site.addAssociation(QStringLiteral("A1"), QStringLiteral("B2"));
        site::addCategory(site.contactFile(), QStringLiteral("VENDORS"));
        site::addCategory(site.contactFile(), QStringLiteral("TOOLS"));
        site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    }

    // The administration screen's button; `user` acts in the dialog.
    void openBulkDelete(std::function<void(frmBulkDelete&)> user)
    {
        // The handler is queued ahead of the click, since the dialog is modal and the click
        // returns only after it has closed.
        modals.onNext<frmBulkDelete>(std::move(user));
        forms::get<frmAdmin>().Command5.click();
    }
    // The dialog as the screen opens it, for a user whose level no longer admits it.
    void openBulkDeleteAsTheScreenDoes(std::function<void(frmBulkDelete&)> user)
    {
        modals.onNext<frmBulkDelete>(std::move(user));
        // The category lists are loaded before the dialog is shown, so that it has entries to
        // offer. Calling these steps directly goes round the button on the administration screen
        // and leaves the dialog's own check of the level to be tested.
        LoadCategoryCombos();
        ShowBulkDelete(main().Picture1.picture());
    }
    static void chooseIn(forms::ComboBox& combo, const QString& entry)
    {
        // An entry that is not in the list leaves the combo as it was; no failure is raised here.
        for (int i = 0; i < combo.listCount(); ++i)
            if (combo.list(i) == entry)
                t::choose(combo, i);
    }
    QStringList people() { return rows(QStringLiteral("SELECT VNum, Name FROM Dozudi_g ORDER BY VNum")); }
};

TEST_F(BulkDeleteTest, DeletesTheCategorysCompaniesWithTheirPeopleAndAssociationsOnBothSides)
{
    AppSettings().blnBypassConfirm = true;  // the success box shows all the same
    startBrowsing();
    // Starting on another category makes the later check for the full list a real proof that the
    // main window was refreshed.
    chooseCategory(QStringLiteral("TOOLS"));
    QStringList offered;
    // Only the question needs an answer queued. The success box that follows it is simply counted
    // and compared.
    boxes.answerNext(forms::vbYes);

    openBulkDelete([&](frmBulkDelete& dialog) {
        EXPECT_FALSE(dialog.widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));  // no close box
        offered = comboEntries(dialog.Combo1);
        // Nothing is chosen in advance, so the user cannot delete a category without picking it.
        EXPECT_EQ(dialog.Combo1.listIndex(), -1);
        chooseIn(dialog.Combo1, QStringLiteral("VENDORS"));
        dialog.Command1.click();
    });

    // GENERAL and INACTIVE are offered although this fixture does not add them, and the list is
    // sorted by name, not by the order of adding.
    EXPECT_THAT(offered, ElementsAre("EMPTY", "GENERAL", "INACTIVE", "TOOLS", "VENDORS"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Delete Items?");
    EXPECT_EQ(boxes.asked(0).text, "You are about to delete all entries associated with the VENDORS category." + kCrLf +
                                       kCrLf + "Are you sure you want to do this?");
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
    EXPECT_EQ(boxes.asked(1).title, "Success");
    EXPECT_EQ(boxes.asked(1).text, "Bulk deletion has been completed.");
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbInformation);
    EXPECT_THAT(companyCodes(), ElementsAre("C3"));
    EXPECT_THAT(people(), ElementsAre("C3|CARL"));
    // Each of the four rows names A1 on one side or the other. C3 survives, yet its row pointing
    // to A1 must go too, or it would refer to a company that no longer exists.
    EXPECT_THAT(relatives(), IsEmpty());
    // Only the companies are deleted. The category itself stays in its table and can be used
    // again.
    EXPECT_THAT(rows(QStringLiteral("SELECT Category FROM Categories WHERE Category = 'VENDORS'")), ElementsAre("VENDORS"));
    EXPECT_THAT(hostLog(), ElementsAre("Bulk Delete: VENDORS category. (Pellorin)"));
    EXPECT_EQ(main().Combo1.text(), kAll);
    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("CRANES"));
    EXPECT_FALSE(forms::isLoaded<frmBulkDelete>());
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(BulkDeleteTest, NothingIsDeletedWithoutAChoiceAYesAndAnAdministrator)
{
    struct Case {
        const char* name;
        QString level;
        QString category;
        int answer;  // to the question, when it is asked
        int boxes;
    };
    const Case cases[] = {
        {"no category chosen", QStringLiteral("2"), QString(), forms::vbYes, 0},
        {"the question answered No", QStringLiteral("2"), QStringLiteral("VENDORS"), forms::vbNo, 1},
        {"a regular user", QStringLiteral("1"), QStringLiteral("VENDORS"), forms::vbYes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is set anew in each case, so the third one reaches the dialog as a regular
        // user although the two before it ran as an administrator.
        startBrowsing(c.level);
        boxes.clear();
        // An answer is queued only where the question is expected. The cases that stop earlier are
        // then held to zero boxes.
        if (c.boxes > 0)
            boxes.answerNext(c.answer);
        bool stillOpen = false;
        openBulkDeleteAsTheScreenDoes([&](frmBulkDelete& dialog) {
            if (!c.category.isEmpty())
                chooseIn(dialog.Combo1, c.category);
            dialog.Command1.click();
            // Taken before Command5 closes the dialog, to show that a refused deletion leaves it
            // up for another try.
            stillOpen = dialog.visible();
            dialog.Command5.click();
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(boxes.count(), c.boxes);
        EXPECT_THAT(companyCodes(), ElementsAre("A1", "B2", "C3"));
        EXPECT_EQ(people().size(), 3);
        // Two associations, each stored in both directions.
        EXPECT_EQ(relatives().size(), 4);
        EXPECT_THAT(hostLog(), IsEmpty());
    }
}

TEST_F(BulkDeleteTest, ACategoryWithoutCompaniesStillLogsRefreshesAndReports)
{
    startBrowsing();
    boxes.answerNext(forms::vbYes);

    openBulkDelete([&](frmBulkDelete& dialog) {
        chooseIn(dialog.Combo1, QStringLiteral("EMPTY"));
        dialog.Command1.click();
    });

    // No company matches, and that is not treated as an error: the question, the log line and the
    // success box all come as they do for a full category.
    EXPECT_THAT(companyCodes(), ElementsAre("A1", "B2", "C3"));
    EXPECT_THAT(hostLog(), ElementsAre("Bulk Delete: EMPTY category. (Pellorin)"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).text, "Bulk deletion has been completed.");
    EXPECT_THAT(comboEntries(main().Combo1), ::testing::Contains("EMPTY"));
}

TEST_F(BulkDeleteTest, OpeningReadsTheCategoriesOnceSoAFailedReadIsReportedOnce)
{
    startBrowsing();
    bool opened = false;
    // Removed only after the main window has loaded, so the failures counted below come from
    // opening the dialog.
    removeContactDatabase();

    openBulkDelete([&](frmBulkDelete& dialog) {
        opened = true;
        dialog.Command5.click();
    });

    restoreContactDatabase();
    EXPECT_TRUE(opened);
    int categoryBoxes = 0;
    // Only the category read's own code is counted, since other reads may also fail while the
    // database is away. A second read of the categories would make this two.
    for (const forms::ShownBox& box : boxes.shown())
        categoryBoxes += box.title.startsWith("PL317 ") ? 1 : 0;
    EXPECT_EQ(categoryBoxes, 1);
    int categoryReports = 0;
    for (const QString& line : hostLog())
        categoryReports += line.startsWith("ERROR: PL317 ") ? 1 : 0;
    EXPECT_EQ(categoryReports, 1);
}

TEST_F(BulkDeleteTest, ALockedDatabaseReportsPL345AndDeletesNothing)
{
    startBrowsing();
    boxes.answerNext(forms::vbYes);
    bool stillOpen = false;

    openBulkDelete([&](frmBulkDelete& dialog) {
        chooseIn(dialog.Combo1, QStringLiteral("VENDORS"));
        // The lock is taken after the category is chosen, so that the deletion is what fails and
        // not the filling of the list. It is released at once because the checks below read the
        // same database.
        lockContactDatabase();
        dialog.Command1.click();
        releaseContactDatabase();
        stillOpen = dialog.visible();
        dialog.Command5.click();
    });

    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).title, "PL345 : Update Failed");
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not successfully delete items." + kCrLf + "("));
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL345 : Update Failed (Pellorin)"));
    // Companies, people and associations are all still there: a failed deletion must not leave
    // part of the work done.
    EXPECT_THAT(companyCodes(), ElementsAre("A1", "B2", "C3"));
    EXPECT_EQ(people().size(), 3);
    EXPECT_EQ(relatives().size(), 4);
}

}  // namespace

// The category list handed over while the dialog is not built is the one it offers when built, as
// when it was built first; the last list handed over wins.
TEST_F(BulkDeleteTest, CategoriesHandedOverBeforeTheDialogIsBuiltAreTheOnesItOffers)
{
    const QStringList first{QStringLiteral("A"), QStringLiteral("B")};
    const QStringList last{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    // Starts without a dialog, so that handing over the lists cannot simply fill an existing one.
    forms::holder<frmBulkDelete>().discard();
    FillBulkDeleteCategories(first);
    FillBulkDeleteCategories(last);
    EXPECT_FALSE(forms::holder<frmBulkDelete>().peek()) << "not built to be filled";
    // This call builds the dialog, which must pick up the list that was waiting for it.
    const QStringList builtAfter = comboEntries(forms::get<frmBulkDelete>().Combo1);
    forms::holder<frmBulkDelete>().discard();
    // The second half takes the opposite order: the dialog is built first and then filled twice.
    forms::get<frmBulkDelete>();
    FillBulkDeleteCategories(first);
    FillBulkDeleteCategories(last);
    EXPECT_EQ(comboEntries(forms::get<frmBulkDelete>().Combo1), builtAfter);
    // Only C, D and E remain. A later list replaces the earlier one and is not appended to it.
    EXPECT_EQ(builtAfter, last);
}
