// Deleting the shown company: the question, the rows gone together, the log line and alert, and the
// neighbour shown with the pointer.
#include "company_fixture.h"

#include "common/retry_state.h"
#include "common/settings.h"
#include "companies/companies.h"
#include "companies/company_delete.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Deletes companies through the main form's button, or by calling DeleteCompany directly, and
// checks the database, message boxes, log, alerts and the company shown next. SetUp lays out ten
// companies in VENDORS and one in GENERAL, with people and associations that cross between them,
// so that rows which must survive can be told from those which must go. A test first shows a
// company, then queues the answer to the question, and only then starts the delete.
class DeleteTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES ('ROOT', 'DELETED', 'HIGH')"));
        // Stands in for the cascade and notes the caption at the moment it is called. Finding CO 3
        // there means the hook runs before the form moves on to the neighbour.
        CompanyHooks().cascadeCompanyDelete = [this](const QString&) {
            cascaded << main().Label2.caption();
            return true;
        };
        for (int i = 0; i < 10; ++i)
            addCompany(i);
        addCompanies({{.code = QStringLiteral("X1"), .name = QStringLiteral("OTHER"), .category = QStringLiteral("GENERAL")}});
        addPeople({{.companyCode = QStringLiteral("C3"), .name = QStringLiteral("ANNA")},
                   {.companyCode = QStringLiteral("X1"), .name = QStringLiteral("BEN")}});
        // Each association is stored in both directions, so these two calls make four rows: C3
        // with X1 and X1 with C4, each also reversed.
        site.addAssociation(QStringLiteral("C3"), QStringLiteral("X1"));
        site.addAssociation(QStringLiteral("X1"), QStringLiteral("C4"));
    }
    void addCompany(int i)
    {
        addCompanies({{.code = QStringLiteral("C%1").arg(i), .name = QStringLiteral("CO %1").arg(i),
                       .category = QStringLiteral("VENDORS")}});
    }
    // The category has to be chosen before the company, since it decides which names the company
    // list offers.
    void show(const QString& name)
    {
        start();
        chooseCategory(QStringLiteral("VENDORS"));
        chooseCompany(name);
    }
    QStringList everyone() { return rows(QStringLiteral("SELECT VNum, Name FROM Dozudi_g ORDER BY VNum")); }
    QStringList associations()
    {
        // The condition leaves out rows whose Parent is empty or Null.
        return rows(QStringLiteral("SELECT Parent, Child FROM Relatives WHERE Parent > '' ORDER BY Parent, Child"));
    }
    // One caption for each call of the hook; an empty list means the cascade was never reached.
    QStringList cascaded;
};

TEST_F(DeleteTest, YesDeletesTheCompanyItsPeopleAndAssociationsLogsAlertsAndShowsTheOneBefore)
{
    show(QStringLiteral("CO 3"));
    boxes.answerNext(forms::vbYes);

    main().Command13.click();

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Delete Confirmation");
    EXPECT_EQ(boxes.asked(0).text, "Are you sure you want to delete CO 3?");
    // The second button is the default, which for a Yes/No box is No, so pressing Enter without
    // reading does not delete.
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
    EXPECT_EQ(boxes.asked(1).title, "Success");
    EXPECT_EQ(boxes.asked(1).text, "Record successfully deleted.");
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbInformation);
    EXPECT_EQ(listing(QStringLiteral("C3"), QStringLiteral("Company_Name")), "");
    EXPECT_THAT(everyone(), ElementsAre("X1|BEN"));
    // Both rows naming C3 are gone, whether it stood as Parent or Child, while the pair between X1
    // and C4 stays.
    EXPECT_THAT(associations(), ElementsAre("C4|X1", "X1|C4"));
    EXPECT_THAT(cascaded, ElementsAre("CO 3"));
    EXPECT_THAT(hostLog(), ElementsAre("Deleted Entry: CO 3 (Pellorin)"));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts()[0].args[8].variant().toText().contains("has been deleted:\r\n\r\nCO 3\r\n"));
    EXPECT_EQ(main().Combo1.text(), "VENDORS");
    EXPECT_TRUE(main().Combo1.visible());
    EXPECT_EQ(main().Combo2.text(), "CO 2");
    EXPECT_EQ(main().Label2.caption(), "CO 2");
    // CO 3 was fourth of ten. CO 2 is third in the list of nine that remains.
    EXPECT_EQ(main().Label45.caption(), "3 / 9");
}

// Deleting any of the first three entries leads to the first one left, so removing CO 2 shows CO 0
// and not CO 1. The cases further down show the entry before: CO 3 gives CO 2 at 3 / 9, and CO 9
// gives CO 8 at 9 / 9.
TEST_F(DeleteTest, TheNeighbourShownFollowsTheOldPlaceInTheList)
{
    struct Case {
        int deleted;
        const char* shown;
        const char* pointer;
    };
    const Case cases[] = {{0, "CO 1", "1 / 9"}, {1, "CO 0", "1 / 9"}, {2, "CO 0", "1 / 9"},
                          {3, "CO 2", "3 / 9"}, {9, "CO 8", "9 / 9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        show(QStringLiteral("CO %1").arg(c.deleted));
        boxes.answerNext(forms::vbYes);
        main().Command13.click();
        EXPECT_EQ(main().Combo2.text(), c.shown);
        EXPECT_EQ(main().Label2.caption(), c.shown);
        EXPECT_EQ(main().Label45.caption(), c.pointer);
        // Puts the company back so that the next case again starts from ten. The list does not
        // follow the order of insertion: CO 0, added again last, is expected in first place by the
        // next case.
        addCompany(c.deleted);
        boxes.clear();
    }
}

// With BCONF at 1 the success box is left out. The category stays selected although its list is
// now empty, and the pointer reads 0 / 0 instead of keeping an old place.
TEST_F(DeleteTest, TheOnlyCompanyOfTheCategoryLeavesAnEmptyListAndABypassedSuccessBox)
{
    setKey(QStringLiteral("BCONF"), QStringLiteral("1"));
    start();
    chooseCategory(QStringLiteral("GENERAL"));
    chooseCompany(QStringLiteral("OTHER"));
    boxes.answerNext(forms::vbYes);

    main().Command13.click();

    ASSERT_EQ(boxes.count(), 1);  // the question is asked all the same
    EXPECT_EQ(boxes.asked(0).title, "Delete Confirmation");
    EXPECT_EQ(main().Combo1.text(), "GENERAL");
    EXPECT_EQ(main().Combo2.listCount(), 0);
    EXPECT_EQ(main().Label2.caption(), "");
    EXPECT_EQ(main().Label45.caption(), "0 / 0");
    EXPECT_THAT(everyone(), ElementsAre("C3|ANNA"));
    EXPECT_THAT(associations(), IsEmpty());  // every association named it
}

TEST_F(DeleteTest, NoChangesNothing)
{
    show(QStringLiteral("CO 3"));
    boxes.answerNext(forms::vbNo);

    main().Command13.click();

    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(listing(QStringLiteral("C3"), QStringLiteral("Company_Name")), "CO 3");
    EXPECT_THAT(everyone(), ElementsAre("C3|ANNA", "X1|BEN"));
    // All four rows from the two associations are still there.
    EXPECT_EQ(associations().size(), 4);
    EXPECT_THAT(cascaded, IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_EQ(main().Label2.caption(), "CO 3");
}

// The question comes once, before the work the frame repeats: a repeated attempt asks nothing again,
// whatever answer would come next.
TEST_F(DeleteTest, AFailingStatementLeavesTheCompanyWholeAsksOnceAndReportsOnce)
{
    // The associations' statements fail: the row and people deleted before them come back.
    show(QStringLiteral("CO 3"));
    // The copy is taken before the table is dropped, so the associations can still be counted
    // afterwards.
    exec(QStringLiteral("SELECT * INTO Kept FROM Relatives"));
    exec(QStringLiteral("DROP TABLE Relatives"));
    boxes.answerNext(forms::vbYes);
    // This No is there to be left unused. If a repeated attempt asked again, it would take this
    // answer and a further box would appear in the count below.
    boxes.answerNext(forms::vbNo);

    main().Command13.click();

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Delete Confirmation");
    EXPECT_EQ(boxes.asked(1).title, "PL324 : Update Error");
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not update database.\r\n("));
    EXPECT_EQ(listing(QStringLiteral("C3"), QStringLiteral("Company_Name")), "CO 3");
    EXPECT_THAT(everyone(), ElementsAre("C3|ANNA", "X1|BEN"));
    // Shows that there were associations to delete when the statements failed.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Kept WHERE Parent > ''")), QStringList{"4"});
    // The cascade comes after the association statements, so a failure there keeps it from running
    // for a company that still exists.
    EXPECT_THAT(cascaded, IsEmpty());
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL324 : Update Error (Pellorin)"));
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_EQ(main().Label2.caption(), "CO 3");
}

// The delete is reached through a hook as well as the button: it tests the right itself.
TEST_F(DeleteTest, AUserWithoutTheDeleteRightDeletesNothingWhateverReachesTheDelete)
{
    setSecurity(QStringLiteral("RegDel"), QStringLiteral("0"));
    for (const char* level : {"0", "1"}) {
        SCOPED_TRACE(level);
        start(QString::fromLatin1(level));
        chooseCategory(QStringLiteral("VENDORS"));
        chooseCompany(QStringLiteral("CO 3"));
        // A Yes is waiting, so if the right were not tested the delete would go through and the
        // checks below would fail. With no box shown, the refusal comes before the question.
        boxes.answerNext(forms::vbYes);

        // Called directly, so nothing the button may do beforehand can account for the refusal.
        DeleteCompany();

        EXPECT_THAT(boxes.shown(), IsEmpty());
        boxes.clear();
        EXPECT_TRUE(site.hasCompany(QStringLiteral("C3")));
        EXPECT_THAT(cascaded, IsEmpty());
    }
}

}  // namespace
