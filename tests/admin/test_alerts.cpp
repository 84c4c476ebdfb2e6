// Alert conditions: listed, added, edited and deleted, and the company alerts raised from them.
#include "admin_fixture.h"

#include "admin/frmAlertNew.h"
#include "admin/frmAlerts.h"
#include "common/site_secrets.h"
#include "integration/company_alerts.h"
#include "site/site.h"

#include <gmock/gmock.h>

using forms::testing::click;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Puts conditions straight into the Alerts table, plays the list and its editor, and looks at the
// outcome in three places: the grid, the table, and the calls that reached the recording host
// library.
class AlertConditionsTest : public AdminTest {
protected:
    // Takes variants rather than texts so that a test can store a null, which the screens
    // themselves have no entry for.
    void addCondition(const vb::Variant& user, const vb::Variant& type, const vb::Variant& priority)
    {
        execContacts(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"),
                     {user, type, priority});
    }
    // Columns come user first, whereas the grid puts the action first: "PAT CLERK|ADDED|LOW" here
    // is "ADDED|PAT CLERK|LOW" there. The query has no sort order, so tests that may reorder rows
    // sort the result themselves.
    QStringList conditions() const
    {
        return contactRows(QStringLiteral("SELECT AlertUser, AlertType, AlertPr FROM Alerts"));
    }
    // The rows of the grid, heading included, cells joined with "|".
    static QStringList gridRows(const forms::FlexGrid& grid)
    {
        QStringList rows;
        for (int r = 0; r < grid.rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.cols(); ++c)
                cells << grid.textMatrix(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    static QStringList entries(const forms::ComboBox& list)
    {
        QStringList all;
        for (int i = 0; i < list.listCount(); ++i)
            all << list.list(i);
        return all;
    }
    // An entry that is not in the list gives index -1 and a fatal failure, but that ends this
    // helper alone; the calling test carries on with the choice unmade.
    static void choose(forms::ComboBox& list, const QString& entry)
    {
        const int index = static_cast<int>(entries(list).indexOf(entry));
        ASSERT_GE(index, 0) << entry.toStdString();
        forms::testing::choose(list, index);
    }
    // Row 0 is the heading, so the first condition is row 1.
    static void selectRow(frmAlerts& w, int row)
    {
        w.m1.setRow(row);
        w.m1.setCol(0);
    }
    void showAlerts(std::function<void(frmAlerts&)> user)
    {
        then<frmAlerts>(std::move(user));
        ShowAlertConditions(main().Picture1.picture());
    }
    // Filters the recorded CAlert calls by a piece of their message text and joins two arguments
    // of each match, giving for instance "PAT CLERK:1". The record covers the whole test, so the
    // text is what separates one kind of event from another.
    QStringList alertedUsers(const QString& kind)
    {
        QStringList users;
        for (const auto& call : host.library().callsTo(QStringLiteral("CAlert")))
            if (call.args[8].variant().toText().contains(kind))
                users << call.args[5].variant().toText() + QStringLiteral(":") + call.args[7].variant().toText();
        return users;
    }
};

}  // namespace

// The stored " Pat Clerk " must lose its outer spaces but keep its letters' case, and "added"
// stays in small letters. The null priority becomes an empty cell, which is why the last expected
// row ends in "|".
TEST_F(AlertConditionsTest, TheListShowsEveryConditionTrimmedInTheTablesOrder)
{
    addCondition(QStringLiteral(" Pat Clerk "), QStringLiteral("EDITED"), QStringLiteral("LOW"));
    addCondition(QStringLiteral("DEMO ADMINISTRATOR"), QStringLiteral("added"), vb::Variant::null());
    showAlerts([&](frmAlerts& w) {
        EXPECT_EQ(w.caption(), QStringLiteral("Alert Conditions"));
        EXPECT_THAT(gridRows(w.m1), ElementsAre("Action|Notify|Priority", "EDITED|Pat Clerk|LOW",
                                                "added|DEMO ADMINISTRATOR|"));
        EXPECT_EQ(w.m1.colWidth(0), 1000);
        EXPECT_EQ(w.m1.colWidth(1), 1500);
        EXPECT_EQ(w.m1.colWidth(2), 2300);
        EXPECT_EQ(w.Picture3.picture().toImage(), main().Picture1.picture().toImage());
        forms::testing::pressKey(w.m1, forms::vbKeyEscape);
        EXPECT_FALSE(w.visible()) << "Escape closes the list";
    });
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

// Follows one condition from the editor to the table, the grid and finally an alert for a company.
TEST_F(AlertConditionsTest, AnAddedConditionIsStoredListedAndAlerted)
{
    showAlerts([&](frmAlerts& w) {
        // The editor is modal inside a modal list. Its player is registered before the click on
        // Command14, which returns once the editor has closed; the grid can then be checked for
        // the reloaded rows.
        then<frmAlertNew>([&](frmAlertNew& e) {
            // "0" marks a new condition; the editing test below finds "1" here.
            EXPECT_EQ(e.Label6.caption(), QStringLiteral("0"));
            EXPECT_THAT(entries(e.Combo1), ElementsAre("DEMO ADMINISTRATOR", "PAT CLERK")) << "the host's employees";
            EXPECT_THAT(entries(e.Combo2), ElementsAre("ADDED", "DELETED", "EDITED"));
            EXPECT_THAT(entries(e.Combo3), ElementsAre("HIGH", "LOW", "MEDIUM", "URGENT"));
            choose(e.Combo1, QStringLiteral("PAT CLERK"));
            choose(e.Combo2, QStringLiteral("ADDED"));
            choose(e.Combo3, QStringLiteral("URGENT"));
            click(e.Command16);
            EXPECT_FALSE(e.visible()) << "a stored condition closes the editor";
        });
        click(w.Command14);
        EXPECT_THAT(gridRows(w.m1), ElementsAre("Action|Notify|Priority", "ADDED|PAT CLERK|URGENT"));
        click(w.Command15);
    });
    EXPECT_THAT(conditions(), ElementsAre("PAT CLERK|ADDED|URGENT"));

    Host().strReminderLeadDays = QStringLiteral("3");
    QString company = QStringLiteral("ACME");
    // The one stored condition is for ADDED, so the first call alerts PAT CLERK, while the second,
    // for an edit, must find nobody.
    RaiseCompanyAlert(0, company);
    EXPECT_THAT(alertedUsers(QStringLiteral("has been added")), ElementsAre("PAT CLERK:1"));
    RaiseCompanyAlert(1, company);
    EXPECT_THAT(alertedUsers(QStringLiteral("has been edited")), IsEmpty());
}

// Saves with more lists filled each time. The focus moves to the first list still without a
// choice, in the order user, type, priority, and no message is shown. Leaving with Escape must
// store nothing, even with two choices made.
TEST_F(AlertConditionsTest, SavingStopsAtTheFirstListWithoutAChoice)
{
    showAlerts([&](frmAlerts& w) {
        then<frmAlertNew>([&](frmAlertNew& e) {
            click(e.Command16);
            EXPECT_TRUE(e.Combo1.hasFocus());
            choose(e.Combo1, QStringLiteral("PAT CLERK"));
            click(e.Command16);
            EXPECT_TRUE(e.Combo2.hasFocus());
            choose(e.Combo2, QStringLiteral("EDITED"));
            click(e.Command16);
            EXPECT_TRUE(e.Combo3.hasFocus());
            EXPECT_TRUE(e.visible());
            forms::testing::pressKey(e.Combo3, forms::vbKeyEscape);
            EXPECT_FALSE(e.visible()) << "Escape cancels";
        });
        click(w.Command14);
        click(w.Command15);
    });
    EXPECT_THAT(conditions(), IsEmpty());
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

// The user and the type together identify a condition, so changing only the priority is allowed,
// but moving onto another condition's pair is refused.
TEST_F(AlertConditionsTest, EditingReplacesTheConditionOrRefusesATakenPair)
{
    addCondition(QStringLiteral("PAT CLERK"), QStringLiteral("EDITED"), QStringLiteral("LOW"));
    addCondition(QStringLiteral("DEMO ADMINISTRATOR"), QStringLiteral("ADDED"), QStringLiteral("HIGH"));
    struct Case {
        const char* name;
        const char* user;
        const char* type;
        const char* priority;
        std::vector<const char*> stored;
        const char* box;
    };
    // The cases build on one another. The first turns LOW into URGENT, the second must leave that
    // URGENT row as it is, and the third moves it to DELETED. The stored rows are written in
    // sorted order to match the comparison below.
    const Case cases[] = {
        {"only the priority", "PAT CLERK", "EDITED", "URGENT", {"DEMO ADMINISTRATOR|ADDED|HIGH", "PAT CLERK|EDITED|URGENT"}, ""},
        {"onto a pair that has a condition", "DEMO ADMINISTRATOR", "ADDED", "LOW",
         {"DEMO ADMINISTRATOR|ADDED|HIGH", "PAT CLERK|EDITED|URGENT"},
         "Alert Exists: An alert already exists for this user and type."},
        {"to a free type", "PAT CLERK", "DELETED", "MEDIUM", {"DEMO ADMINISTRATOR|ADDED|HIGH", "PAT CLERK|DELETED|MEDIUM"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        showAlerts([&](frmAlerts& w) {
            // An edit may move the condition to another place in the table, so its row is looked
            // up by user in each pass. Row 0, the heading, means not found.
            int row = 0;
            for (int r = 1; r < w.m1.rows(); ++r)
                if (w.m1.textMatrix(r, 1) == QLatin1String("PAT CLERK"))
                    row = r;
            ASSERT_GT(row, 0);
            then<frmAlertNew>([&](frmAlertNew& e) {
                EXPECT_EQ(e.Label6.caption(), QStringLiteral("1"));
                // Label5 and Label4 hold the user and type the condition had on opening, so the
                // original pair is still known after the lists have been changed.
                EXPECT_EQ(e.Label5.caption(), QStringLiteral("PAT CLERK"));
                EXPECT_EQ(e.Combo1.text(), QStringLiteral("PAT CLERK"));
                EXPECT_EQ(e.Combo2.text(), e.Label4.caption());
                choose(e.Combo1, QString::fromLatin1(c.user));
                choose(e.Combo2, QString::fromLatin1(c.type));
                choose(e.Combo3, QString::fromLatin1(c.priority));
                click(e.Command16);
                EXPECT_EQ(e.visible(), *c.box != 0) << "a refused edit stays open for another choice";
                // A refused edit leaves the editor open, so the player closes it itself to let the
                // list continue.
                if (e.visible())
                    click(e.Command15);
            });
            selectRow(w, row);
            forms::testing::doubleClick(w.m1);
            click(w.Command15);
        });
        QStringList stored = conditions();
        stored.sort();
        QStringList expected;
        for (const char* row : c.stored)
            expected << QString::fromLatin1(row);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(shownBoxes(), *c.box ? QStringList{QString::fromLatin1(c.box)} : QStringList{});
    }
}

// The first and third conditions differ only in case and a trailing space, so they count as one
// and must go together. The apostrophe in the name also has to survive the deletion.
TEST_F(AlertConditionsTest, DeletingAsksThenRemovesEveryCopyOfTheCondition)
{
    addCondition(QStringLiteral("O'HARA"), QStringLiteral("DELETED"), QStringLiteral("HIGH"));
    addCondition(QStringLiteral("PAT CLERK"), QStringLiteral("ADDED"), QStringLiteral("LOW"));
    addCondition(QStringLiteral("o'hara "), QStringLiteral("DELETED"), QStringLiteral("high"));
    showAlerts([&](frmAlerts& w) {
        selectRow(w, 1);
        boxes.answerNext(forms::vbNo);
        click(w.Command13);
        // Four rows are the heading and all three conditions.
        EXPECT_EQ(gridRows(w.m1).size(), 4) << "No keeps it";
        boxes.answerNext(forms::vbYes);
        selectRow(w, 1);
        // The Delete key must take the same path as the button, including the question.
        forms::testing::pressKey(w.m1, forms::vbKeyDelete);
        EXPECT_THAT(gridRows(w.m1), ElementsAre("Action|Notify|Priority", "ADDED|PAT CLERK|LOW"));
        click(w.Command15);
    });
    // Two questions and one success message; the answer No produced no message of its own.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Delete Alert?"));
    EXPECT_EQ(boxes.asked(0).text, QStringLiteral("Delete the following alert:") + kCrLf + "DELETED - O'HARA - HIGH?");
    // The second of the two buttons is No, so pressing Enter by habit does not delete.
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2);
    EXPECT_EQ(shownBoxes().at(2), QStringLiteral("Success: Alert successfully deleted."));
    EXPECT_THAT(conditions(), ElementsAre("PAT CLERK|ADDED|LOW"));

    QString company = QStringLiteral("ACME");
    RaiseCompanyAlert(2, company);
    EXPECT_THAT(alertedUsers(QStringLiteral("has been deleted")), IsEmpty());
}

// The bypass silences the success message but not the question, so one box is expected where a
// confirmed deletion otherwise shows two.
TEST_F(AlertConditionsTest, WithTheBypassTheQuestionIsStillAskedAndNoSuccessFollows)
{
    addCondition(QStringLiteral("PAT CLERK"), QStringLiteral("ADDED"), QStringLiteral("LOW"));
    AppSettings().blnBypassConfirm = true;
    showAlerts([&](frmAlerts& w) {
        boxes.answerNext(forms::vbYes);
        // No row is selected first: the list opens with its single condition current, unlike an
        // empty list, which stays on the heading.
        click(w.Command13);
        click(w.Command15);
    });
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Delete Alert?"));
    EXPECT_THAT(conditions(), IsEmpty());
}

// Tries each way to delete or edit while the heading is current. The list must be the only window
// shown, so no editor opened, and no question may appear.
TEST_F(AlertConditionsTest, WithNoAlertSelectedDeleteAndEditDoNothing)
{
    showAlerts([&](frmAlerts& w) {
        EXPECT_EQ(w.m1.row(), 0) << "an empty table leaves the heading current";
        click(w.Command13);
        click(w.Command12);
        forms::testing::pressKey(w.m1, forms::vbKeyReturn);
        forms::testing::doubleClick(w.m1);
        click(w.Command15);
    });
    EXPECT_THAT(modals.shown(), ElementsAre("frmAlerts"));
    EXPECT_THAT(conditions(), IsEmpty());
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

// Another connection holds the contact file while the deletion is confirmed. The list can still be
// read, so the failure comes from the delete itself, and the condition must remain.
TEST_F(AlertConditionsTest, AFailedDeletionReloadsTheListAndClaimsNothing)
{
    addCondition(QStringLiteral("PAT CLERK"), QStringLiteral("ADDED"), QStringLiteral("LOW"));
    dao::Database writer = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    writer.beginExclusiveTrans();
    showAlerts([&](frmAlerts& w) {
        boxes.answerNext(forms::vbYes);
        selectRow(w, 1);
        click(w.Command13);
        // The lock is released while the list is still open, before the table is read again below.
        writer.rollback();
        click(w.Command15);
    });
    writer.close();
    QStringList titles;
    for (const forms::ShownBox& b : boxes.shown())
        titles << b.title;
    // The question is followed by the error alone; a success title in between or afterwards would
    // fail the comparison.
    EXPECT_THAT(titles, ElementsAre("Delete Alert?", "PL386 : Updated Failed"));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: PL386 : Update Failed")));
    EXPECT_THAT(conditions(), ElementsAre("PAT CLERK|ADDED|LOW"));
}
