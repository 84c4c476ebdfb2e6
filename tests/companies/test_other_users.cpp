// Another user works on the same site while this user's window is open: their delete or rename of
// another company is no failure of this user's save, a busy database asks nothing twice, and an edit
// writes only what this user changed.
#include "company_fixture.h"

#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "support/first_attempt_locked.h"

#include <QDate>
#include <gmock/gmock.h>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Contains;

namespace {

// Each test shows CRANES, lets another user change the database behind the open window, then saves
// or deletes and checks what this user is told and what is stored. The other user is played by
// plain SQL, or by a second connection where a lock is needed.
class OtherUserTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addVendors();
        Host().strUserFullName = QStringLiteral("PAT");
    }
    // The category goes first, so the company list holds the vendors when CRANES is picked and the
    // tests can foretell its entries.
    void showCranes()
    {
        start();
        chooseCategory(QStringLiteral("VENDORS"));
        chooseCompany(QStringLiteral("CRANES"));
    }
    // Error boxes are told by titles that begin with PL, such as "PL332 : Update Error". The text
    // is returned along with the title, so a failed check prints what went wrong.
    QStringList failureBoxes() const
    {
        QStringList failures;
        for (const forms::ShownBox& box : boxes.shown())
            if (box.title.startsWith(QStringLiteral("PL")))
                failures << box.title + QStringLiteral(": ") + box.text;
        return failures;
    }
};

// ---- A save's refresh meets another company gone ----

enum class Elsewhere { Deleted, Renamed };
// Rename and City go through the entry form, Delete through the main window's Command13.
enum class Save { Rename, City, Delete };

struct StaleCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* what;
    Elsewhere elsewhere;  // what another user does to ACME, the first of the list
    Save save;            // what this user does to CRANES meanwhile
    const char* shown;    // the company shown afterwards
    const char* list;     // the list afterwards
    const char* success;
};

// Deleted or renamed, ACME leaves the list in every case, and its new name ZENITH is not taken in.
// When CRANES itself is deleted only BOLTS is left, and it is the one shown.
const StaleCase kStaleCases[] = {
    {"RenameWhileTheFirstIsDeleted", Elsewhere::Deleted, Save::Rename, "HOISTS", "BOLTS,HOISTS",
     "Record has been successfully updated."},
    {"RenameWhileTheFirstIsRenamed", Elsewhere::Renamed, Save::Rename, "HOISTS", "BOLTS,HOISTS",
     "Record has been successfully updated."},
    {"CityChangeWhileTheFirstIsDeleted", Elsewhere::Deleted, Save::City, "CRANES", "BOLTS,CRANES",
     "Record has been successfully updated."},
    {"CityChangeWhileTheFirstIsRenamed", Elsewhere::Renamed, Save::City, "CRANES", "BOLTS,CRANES",
     "Record has been successfully updated."},
    {"DeleteWhileTheFirstIsDeleted", Elsewhere::Deleted, Save::Delete, "BOLTS", "BOLTS", "Record successfully deleted."},
    {"DeleteWhileTheFirstIsRenamed", Elsewhere::Renamed, Save::Delete, "BOLTS", "BOLTS", "Record successfully deleted."},
};

// googletest finds this by the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.what; }

class StaleListTest : public OtherUserTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleListTest, TheSaveIsNotReportedAsAFailedLoadAndTheGoneEntryLeavesTheList)
{
    const StaleCase& c = GetParam();
    showCranes();
    // A lambda because the moment differs: before the click for a delete, but inside the open form
    // for an edit. In both, the window has already loaded its list with ACME in it.
    auto elsewhere = [&] {
        if (c.elsewhere == Elsewhere::Deleted)
            exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'A1'"));
        else
            exec(QStringLiteral("UPDATE Listing SET Company_Name = 'ZENITH' WHERE Vendor_Number = 'A1'"));
    };

    if (c.save == Save::Delete) {
        elsewhere();
        // The answer must be queued before the click, which asks for confirmation.
        boxes.answerNext(forms::vbYes);
        main().Command13.click();
    } else {
        whenEntryFormShows([&](frmAddEntry& f) {
            elsewhere();
            if (c.save == Save::Rename)
                typeInto(f.Text2, QStringLiteral("HOISTS"));
            else
                typeInto(f.Text6, QStringLiteral("AKRON"));
            f.Command16.click();
        });
        main().Command12.click();
    }

    EXPECT_THAT(failureBoxes(), IsEmpty());
    // The log is checked as well as the boxes, since a failed load could be logged without one.
    EXPECT_THAT(hostLog(), Not(Contains(QStringLiteral("ERROR: PL319 : Retrieval Failure (Pellorin)"))));
    // Only the last box is compared, because a delete asks its question first. With no box at all
    // value() gives an empty string for index -1, so the check fails without reading outside the
    // list.
    EXPECT_EQ(boxTexts().value(boxTexts().size() - 1), QStringLiteral("Success: ") + c.success);
    EXPECT_EQ(comboEntries(main().Combo2).join(QLatin1Char(',')), c.list);
    EXPECT_EQ(main().Combo2.text(), c.shown);
    EXPECT_EQ(main().Label2.caption(), c.shown);
    const int count = static_cast<int>(comboEntries(main().Combo2).size());
    // listIndex counts from 0 and the label from 1: HOISTS in "BOLTS,HOISTS" reads "2 / 2", BOLTS
    // alone "1 / 1".
    EXPECT_EQ(main().Label45.caption(), QStringLiteral("%1 / %2").arg(main().Combo2.listIndex() + 1).arg(count));
    EXPECT_EQ(main().Label35.caption(), QString::number(count));
    EXPECT_EQ(modals.leftOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, StaleListTest, ::testing::ValuesIn(kStaleCases),
                         [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.what); });

// ---- A busy delete ----

// Another user holds the write lock for the first attempt: the question is asked once, and the
// scripted second answer (No) is never taken.
TEST_F(OtherUserTest, ABusyDeleteAsksOnceAndDeletes)
{
    showCranes();
    testsupport::FirstAttemptLocked lock;
    dao::Database& other = lock.otherUserOf(site.contactFile());
    other.beginExclusiveTrans();
    // Changes no value and touches BOLTS, not the company being deleted; it is there for the write
    // lock alone.
    other.execute(QStringLiteral("UPDATE Listing SET Notes = Notes WHERE Vendor_Number = 'B2'"));
    boxes.answerNext(forms::vbYes);
    boxes.answerNext(forms::vbNo);

    main().Command13.click();

    // Shows that the delete really met the lock; without it the test could pass on a database that
    // was never busy.
    EXPECT_GE(lock.pauses(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre("Delete Confirmation: Are you sure you want to delete CRANES?",
                                        "Success: Record successfully deleted."));
    EXPECT_FALSE(site.hasCompany(QStringLiteral("C3")));
    EXPECT_THAT(hostLog(), ElementsAre("Deleted Entry: CRANES (Pellorin)"));
}

// ---- An edit writes only what this user changed ----

struct FieldCase {
    const char* what;
    const char* theirs;  // what another user stores while the form is open
    // Runs after the other user's statement and before the save, while the form still holds the
    // values it was opened with.
    std::function<void(frmAddEntry&)> mine;
    const char* columns;
    const char* after;
};

TEST_F(OtherUserTest, AnEditKeepsWhatAnotherUserSavedInFieldsThisUserLeftAlone)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    // The form was opened with the old values, so writing all of them back would undo the other
    // user's change. In the first case only the city is touched: " akron " is stored as AKRON, and
    // their rating of 5 stays although the form was loaded with 3. Where both change the city this
    // user's value stands, but their notes still survive.
    const FieldCase cases[] = {
        {"their notes and rating, my city",
         "UPDATE Listing SET Notes = 'Call first.', Rating = '5' WHERE Vendor_Number = 'C3'",
         [](frmAddEntry& f) { typeInto(f.Text6, QStringLiteral(" akron ")); }, "City, Notes, Rating, Address1",
         "AKRON|Call first.|5|1 MAIN ST"},
        {"their address and phone, my notes",
         "UPDATE Listing SET Address1 = '9 ELM RD', Telephone = '555-0199' WHERE Vendor_Number = 'C3'",
         [](frmAddEntry& f) { typeInto(f.Text7, QStringLiteral("Don't ring.")); }, "Address1, Telephone, Notes, City",
         "9 ELM RD|555-0199|Don`t ring.|DAYTON"},
        {"both change the city: the later save wins",
         "UPDATE Listing SET City = 'TOLEDO', Notes = 'Theirs.' WHERE Vendor_Number = 'C3'",
         [](frmAddEntry& f) { typeInto(f.Text6, QStringLiteral("akron")); }, "City, Notes", "AKRON|Theirs."},
        {"their category, my name", "UPDATE Listing SET Category = 'GENERAL', Zipcode = '45402' WHERE Vendor_Number = 'C3'",
         [](frmAddEntry& f) { typeInto(f.Text2, QStringLiteral("cranes inc")); }, "Company_Name, Category, ZipCode",
         "CRANES INC|GENERAL|45402"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        showCranes();
        whenEntryFormShows([&](frmAddEntry& f) {
            exec(QString::fromLatin1(c.theirs));
            c.mine(f);
            f.Command16.click();
        });
        main().Command12.click();

        EXPECT_THAT(failureBoxes(), IsEmpty());
        EXPECT_EQ(listing(QStringLiteral("C3"), QString::fromLatin1(c.columns)), c.after);
        // The stamp is this user's even where some of the stored fields are the other's.
        EXPECT_EQ(listing(QStringLiteral("C3"), QStringLiteral("Last_Update, Last_By")), today + "|PAT");
        // Puts back the columns that the cases change; a case that changes another one must add it
        // here. Otherwise the second case would find AKRON where it expects DAYTON, and after the
        // last one there would be no CRANES to choose.
        exec(QStringLiteral("UPDATE Listing SET Company_Name = 'CRANES', Category = 'VENDORS', Rating = '3', "
                            "Address1 = '1 MAIN ST', City = 'DAYTON', Telephone = '555-0100', Notes = 'Ring twice.', "
                            "ZipCode = '' WHERE Vendor_Number = 'C3'"));
        forms::discardAllForms();
        boxes.clear();
    }
}

}  // namespace
