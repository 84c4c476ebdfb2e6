// Editing a company from the entry form: the row rewritten whole, the EDITED alert under the former
// name, the rename carried on, and the failures that leave the row as it was.
#include "company_fixture.h"

#include <QDate>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The columns asked of listing() and so the layout of the expected strings, joined by bars in this
// order. Counted from 0, Country is 5, Last_Update 7 and Last_By 8; the section() calls below rely
// on that, so a column put in earlier shifts them and before() as well.
const QString kRow = QStringLiteral(
    "Vendor_Number, Company_Name, Address1, City, State, Country, Notes, Last_Update, Last_By, Category, Rating, xField1, "
    "xField2");

// SetUp stores ACME with a known value in every column of kRow, edit() plays one user through the
// form, and row() compared with before() tells whether the save wrote anything.
class EditTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The state is put on its list but ATLANTIS is put on none, so the form opens on a country
        // its list lacks.
        exec(QStringLiteral("INSERT INTO gState (State) VALUES ('OHIO')"));
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("4"), .address1 = QStringLiteral("1 MAIN ST"),
                       .city = QStringLiteral("DAYTON"), .state = QStringLiteral("OHIO"),
                       .country = QStringLiteral("ATLANTIS"), .notes = QStringLiteral("Ring twice.")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")}});
        addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")}});
        site.addAssociation(QStringLiteral("A1"), QStringLiteral("B2"));
        // An old date and another user's name make a stamp written by a save stand out from the
        // seeded one.
        exec(QStringLiteral("UPDATE Listing SET xField1 = '', xField2 = 'RED', Last_Update = '01/02/2003', "
                            "Last_By = 'SOMEONE' WHERE Vendor_Number = 'A1'"));
        // The stamp is stored in upper case and keeps its apostrophe, while an apostrophe in the
        // notes becomes a backtick.
        Host().strUserFullName = QStringLiteral("pat o'brien");
    }
    // The script has to be handed over before Command12 is clicked, because the click opens the
    // form and the script runs inside it. The click comes back even when the script leaves the
    // form open, so the form is checked within the script and the stored row after edit().
    void edit(std::function<void(frmAddEntry&)> user)
    {
        start();
        chooseCompany(QStringLiteral("ACME"));
        whenEntryFormShows(std::move(user));
        main().Command12.click();
    }
    // Found by code, not by name, so a renamed company is still read.
    QString row() { return listing(QStringLiteral("A1"), kRow); }
    static const QString& before()
    {
        static const QString row = QStringLiteral("A1|ACME|1 MAIN ST|DAYTON|OHIO|ATLANTIS|Ring twice.|01/02/2003|SOMEONE|"
                                                  "VENDORS|4||RED");
        return row;
    }
};

TEST_F(EditTest, ARenameRewritesTheRowAlertsUnderTheFormerNameAndCarriesTheNameOn)
{
    edit([](frmAddEntry& f) {
        // The name and the city are trimmed and put in upper case on saving ("akron " becomes
        // AKRON); the notes keep their case.
        typeInto(f.Text2, QStringLiteral("acme tools"));
        typeInto(f.Text6, QStringLiteral("akron "));
        typeInto(f.Text7, QStringLiteral("Ring twice, don't knock."));
        f.Command16.click();
    });

    // the fields left alone are not written: the empty attribute stays empty, not the blank the form shows
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(row(), "A1|ACME TOOLS|1 MAIN ST|AKRON|OHIO|ATLANTIS|Ring twice, don`t knock.|" + today +
                         "|PAT O'BRIEN|VENDORS|4||RED");
    EXPECT_EQ(rows(QStringLiteral("SELECT VNum, Name FROM Dozudi_g")), QStringList{"A1|ANNA"});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Relatives WHERE Parent = 'A1' OR Child = 'A1'")), QStringList{"2"});
    // One alert under ACME and none under ACME TOOLS: the alert takes the name from before the
    // save, the log line the one after it.
    EXPECT_EQ(alertsNaming(QStringLiteral("ACME")), 1);
    EXPECT_EQ(alertsNaming(QStringLiteral("ACME TOOLS")), 0);
    EXPECT_EQ(renames, 1);
    EXPECT_THAT(hostLog(), ElementsAre("Updated Entry: ACME TOOLS (Pellorin)"));
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully updated."));
    EXPECT_EQ(main().Combo2.text(), "ACME TOOLS");
    EXPECT_EQ(main().Label22.caption(), "A1 ");
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(EditTest, SavingUnchangedStampsAndAlertsWithoutCarryingTheNameOn)
{
    // With this key at 1 a successful save shows no box, hence the empty list at the end.
    setKey(QStringLiteral("BCONF"), QStringLiteral("1"));
    edit([](frmAddEntry& f) {
        typeInto(f.Text2, QStringLiteral(" acme "));  // the same name once cleaned
        f.Command16.click();
    });

    EXPECT_EQ(row().section('|', 7, 8), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + "|PAT O'BRIEN");
    EXPECT_EQ(row().section('|', 5, 5), "ATLANTIS");  // a country its list lacked was added to it and kept
    EXPECT_EQ(alertsNaming(QStringLiteral("ACME")), 1);
    EXPECT_EQ(renames, 0);
    EXPECT_THAT(hostLog(), ElementsAre("Updated Entry: ACME (Pellorin)"));
    EXPECT_THAT(boxTexts(), IsEmpty());
}

TEST_F(EditTest, AnotherCompanysNameIsRefusedAndTheRowStaysAsItWas)
{
    edit([](frmAddEntry& f) {
        typeInto(f.Text2, QStringLiteral("bolts"));
        f.Command16.click();
        // Checked inside the script, while the form is still up: a refused save must not close it,
        // and the focus goes back to the name.
        EXPECT_TRUE(f.visible());
        EXPECT_TRUE(f.Text2.hasFocus());
    });

    EXPECT_THAT(boxTexts(), ElementsAre("Duplicate Company Name: The assigned COMPANY NAME is currently being used by "
                                        "another record. You must change the COMPANY NAME field."));
    EXPECT_EQ(row(), before());
    EXPECT_THAT(alerts(), IsEmpty());
}

// The row is written in one statement after every value was checked: a value too long for its column
// leaves everything as it was and says so.
TEST_F(EditTest, AWriteThatCannotGoThroughChangesNothingAndReportsTheError)
{
    struct Case {
        const char* name;
        // Runs once the form is open and the name typed, just before the save. It is the case's
        // own step, not the fixture's before(), which gives the expected row.
        std::function<void()> before;
        QString error;
    };
    // The full name goes into Last_By. It has 41 characters here, more than the column takes, and
    // the new company name must then not be stored either.
    const Case cases[] = {
        {"full name longer than its column",
         [] { Host().strUserFullName = QStringLiteral("A FULL NAME LONGER THAN THIRTY CHARACTERS"); },
         "DAO.Database: 3163: The field is too small to accept the amount of data you attempted to add.  Try "
         "inserting or pasting less data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit([&](frmAddEntry& f) {
            typeInto(f.Text2, QStringLiteral("acme tools"));
            c.before();
            f.Command16.click();
            EXPECT_TRUE(f.visible());
            EXPECT_EQ(f.caption(), "Edit Entry");
        });

        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "PL331 : Update Error");
        EXPECT_EQ(boxes.asked(0).text, "Could not update database.\r\n(" + c.error + ")");
        EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL331 : Update Error (Pellorin)"));
        EXPECT_THAT(alerts(), IsEmpty());
        EXPECT_EQ(renames, 0);
        exec(QStringLiteral("UPDATE Listing SET Vendor_Number = 'A1' WHERE Vendor_Number = 'GONE'"));
        EXPECT_EQ(row(), before());
        forms::discardAllForms();
        boxes.clear();
        host.library().clearCalls();
        Host().strUserFullName = QStringLiteral("pat o'brien");
    }
}

// A company another user deleted while the form was open is said to be gone, as the other writes say
// it; nothing is stored and the form stays open.
TEST_F(EditTest, ACompanyDeletedMeanwhileIsNotFoundAndNothingIsStored)
{
    edit([&](frmAddEntry& f) {
        typeInto(f.Text2, QStringLiteral("acme tools"));
        // Changing the code plays the delete: the save no longer finds A1, yet the other columns
        // survive, so the code can be put back at the end and the whole row compared with
        // before().
        exec(QStringLiteral("UPDATE Listing SET Vendor_Number = 'GONE' WHERE Vendor_Number = 'A1'"));
        f.Command16.click();
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(f.caption(), "Edit Entry");
    });

    // The box names the company as it was opened, ACME, not the ACME TOOLS just typed.
    EXPECT_THAT(boxTexts(), ElementsAre("Company Not Found: The company ACME no longer exists. Another user has deleted "
                                        "it.\r\n\r\nNothing was saved."));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_EQ(renames, 0);
    exec(QStringLiteral("UPDATE Listing SET Vendor_Number = 'A1' WHERE Vendor_Number = 'GONE'"));
    EXPECT_EQ(row(), before());
}

}  // namespace
