// The contact save's procedure on its own, without the form: what it stores and what it answers.
#include "contacts_fixture.h"

#include "contacts/contact_save.h"
#include "data/company_rows.h"
#include "data/frame.h"

#include <gmock/gmock.h>

namespace {

using Result = ContactSaveOutcome::Result;

// Calls SaveContact directly and checks its answer and the rows it leaves. SetUp records how
// company A1 looks before a test changes it; a ContactInput carries that view, the company code
// and the person's values to the save, together with the old name, row number and loaded values
// for an edit. The tests change the database between that view and the save, as another user
// would, then compare the outcome and the stored row.
class ContactSaveTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        dao::Database db = OpenDatabaseFile(site.contactFile());
        acme = SeeCompany(db, QStringLiteral("A1"));
    }
    // Gives 0 when the company has no such person, so a row number has to be fetched before a test
    // deletes or renames the row.
    int32_t conNum(const QString& code, const QString& name)
    {
        const QStringList found = rows(QStringLiteral("SELECT ConNum FROM Dozudi_g WHERE VNum = ? AND Name = ?"), {code, name});
        return found.isEmpty() ? 0 : found.first().toInt();
    }
    // The nine stored values of a person as the form would hold them.
    QStringList values(const QString& code, const QString& name)
    {
        QStringList row = person(code, name).value(0).split(QLatin1Char('|'));
        // The company code comes first in the joined row; without it index 0 is the name, 1 the
        // title, 2 the home phone and 7 the picture. Nulls become empty text. For a person who is
        // not there the result is an empty list.
        row.removeFirst();
        for (QString& value : row)
            if (value == QLatin1String("<null>"))
                value.clear();
        return row;
    }
    // A new person of company A1.
    ContactInput adding(const QStringList& values) const
    {
        // The members for an edit keep their defaults, which makes SaveContact treat the input as
        // a new person.
        ContactInput in;
        in.company = acme;
        in.companyCode = QStringLiteral("A1");
        in.values = values;
        return in;
    }

    SeenCompany acme;  // A1 as the form opened on it saw it
};

TEST_F(ContactSaveTest, StoresOrRefusesAsTheDatabaseStandsAtTheWrite)
{
    const QStringList blank{QStringLiteral("ERIN"), {}, {}, {}, {}, {}, {}, QStringLiteral("NONE"), {}};
    struct Case {
        const char* what;
        // The steps are functions because they read the database when their case runs. All cases
        // share one database, so a later one sees what the earlier ones left behind.
        std::function<void()> meanwhile;               // another user's change before the save
        std::function<ContactInput()> input;
        Result result;
        QString checkedName;                            // the person looked at afterwards in A1
        std::function<QStringList()> expectedRow;       // that person's row afterwards
    };
    const std::vector<Case> cases = {
        {"new person", [] {},
         [&] { return adding(blank); },
         Result::Saved, QStringLiteral("ERIN"),
         [] { return QStringList{QStringLiteral("A1|ERIN|||||||NONE|")}; }},
        {"edit of one field keeps another user's change of another",
         [&] { exec(QStringLiteral("UPDATE Dozudi_g SET Home = '555' WHERE VNum = 'A1' AND Name = 'ANNA'")); },
         [&] {
             QStringList loaded = values(QStringLiteral("A1"), QStringLiteral("ANNA"));
             loaded[2].clear();  // as loaded before the other user's change
             // Loaded and changed values differ at index 1 alone. Just the title may be written,
             // so the 555 the other user put into Home survives beside CHIEF BUYER.
             QStringList changed = loaded;
             changed[1] = QStringLiteral("CHIEF BUYER");
             return ContactInput{.edit = true, .company = acme, .companyCode = QStringLiteral("A1"), .oldName = QStringLiteral("ANNA"),
                                 .conNum = conNum(QStringLiteral("A1"), QStringLiteral("ANNA")), .values = changed,
                                 .loadedValues = loaded};
         },
         Result::Saved, QStringLiteral("ANNA"),
         [] { return QStringList{QStringLiteral("A1|ANNA|CHIEF BUYER|555|X12|||ANNA@ACME.EXAMPLE|NONE|")}; }},
        {"person gone", [] {},
         [&] {
             // The row number is taken while BOB still exists. His row is deleted as the input is
             // built, so the save gets the number of a row that is gone and must not insert him
             // again.
             const int32_t row = conNum(QStringLiteral("A1"), QStringLiteral("BOB"));
             QStringList changed = values(QStringLiteral("A1"), QStringLiteral("BOB"));
             exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'BOB'"));
             changed[1] = QStringLiteral("BOSS");
             return ContactInput{.edit = true, .company = acme, .companyCode = QStringLiteral("A1"), .oldName = QStringLiteral("BOB"),
                                 .conNum = row, .values = changed, .loadedValues = {}};
         },
         Result::PersonGone, QStringLiteral("BOB"), [] { return QStringList{}; }},
        {"company gone",
         [&] { exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'A1'")); },
         [&] {
             // A name not in use yet, so that no duplicate hides the missing company. The Listing
             // row stays deleted for the two cases below, whose Duplicate and MissingName
             // therefore come ahead of CompanyGone.
             QStringList fred = blank;
             fred[0] = QStringLiteral("FRED");
             return adding(fred);
         },
         Result::CompanyGone, QStringLiteral("FRED"), [] { return QStringList{}; }},
        {"duplicate name", [] {},
         [&] {
             // The expected row is ANNA's own, read just before the save. A second ANNA or a
             // changed field would make the comparison fail.
             QStringList anna = blank;
             anna[0] = QStringLiteral("ANNA");
             return adding(anna);
         },
         Result::Duplicate, QStringLiteral("ANNA"),
         [&] { return person(QStringLiteral("A1"), QStringLiteral("ANNA")); }},
        {"no name", [] {},
         [&] {
             QStringList nameless = blank;
             nameless[0].clear();
             return adding(nameless);
         },
         Result::MissingName, QString(), [&] { return person(QStringLiteral("A1"), QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: the input is built first, as the form loaded it, then the expected
        // row is read, then the other user's change happens, and the save comes last.
        const ContactInput input = c.input();
        const QStringList expected = c.expectedRow();
        c.meanwhile();
        const ContactSaveOutcome outcome = SaveContact(input);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(person(QStringLiteral("A1"), c.checkedName), expected);
        // The save reports through its outcome alone; showing a box is left to the caller.
        EXPECT_THAT(boxes.shown(), testing::IsEmpty());
        if (c.result == Result::Saved) {
            EXPECT_EQ(outcome.storedCompany, "ACME");
        }
    }
}

TEST_F(ContactSaveTest, RenamingEveryoneRefusesANameAnotherCompanyHasBesideTheOldOne)
{
    // B2 has ANNA; renaming every BOB to ANNA would give B2 two ANNAs once B2 has a BOB too.
    addPeople({{.companyCode = QStringLiteral("B2"), .name = QStringLiteral("BOB")}});
    QStringList changed = values(QStringLiteral("A1"), QStringLiteral("BOB"));
    changed[0] = QStringLiteral("ANNA2");
    // B2 now holds ANNA2 and BOB while A1 has no ANNA2, so the refusal can come only from B2, a
    // company other than the one being edited.
    exec(QStringLiteral("UPDATE Dozudi_g SET Name = 'ANNA2' WHERE VNum = 'B2' AND Name = 'ANNA'"));
    const ContactSaveOutcome outcome =
        SaveContact({.edit = true, .everyCompany = true, .company = acme, .companyCode = QStringLiteral("A1"), .oldName = QStringLiteral("BOB"),
                     .conNum = conNum(QStringLiteral("A1"), QStringLiteral("BOB")), .values = changed,
                     .loadedValues = values(QStringLiteral("A1"), QStringLiteral("BOB"))});
    EXPECT_EQ(outcome.result, Result::Duplicate);
    // The clash is reported by company name, BOLTS, and not by the code B2.
    EXPECT_EQ(outcome.duplicateAt, "BOLTS");
    EXPECT_EQ(people(QStringLiteral("B2")), (QStringList{"ANNA2", "BOB"}));
}

}  // namespace
