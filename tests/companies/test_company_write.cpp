// The company save's procedure on its own, without the entry form: what it stores and what it answers.
#include "company_fixture.h"

#include "common/site_secrets.h"
#include "companies/company_write.h"
#include "data/company_rows.h"

#include <gmock/gmock.h>

namespace {

using Result = CompanySaveOutcome::Result;

// Runs SaveCompany directly against a database holding A1 and B2 and compares its answer with the
// rows left behind. An input is built first, with the company as seen at that moment. A case may
// then change the database as another user would, and the save comes last, so it meets newer data
// than its input knows. The helpers build inputs for adding and editing; a copy is an adding input
// with the source company attached.
class CompanyWriteTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .city = QStringLiteral("DAYTON")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")}});
    }
    // The stored values of a company's entry columns, Null as empty.
    CompanyValues stored(const QString& code)
    {
        QStringList columns;
        for (const EntryColumn& c : EntryTable())
            columns << QString::fromLatin1(c.name);
        const QStringList values = listing(code, columns.join(QStringLiteral(", "))).split(QLatin1Char('|'));
        CompanyValues byName;
        for (qsizetype i = 0; i < columns.size(); ++i)
            byName[columns[i]] = values.value(i) == QLatin1String("<null>") ? QString() : values.value(i);
        return byName;
    }
    // The company under `code` as a window that loads it now sees it.
    SeenCompany seen(const QString& code)
    {
        dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        return SeeCompany(db, code);
    }
    static CompanyInput adding(const QString& code, CompanyValues values)
    {
        CompanyInput in;
        in.code = code;
        in.values = std::move(values);
        return in;
    }
    // The company is seen here, when the input is built. A change made between this call and
    // SaveCompany is therefore one the input does not know about.
    CompanyInput editing(const QString& code, CompanyValues values, CompanyValues loaded)
    {
        CompanyInput in = adding(code, std::move(values));
        in.edit = true;
        in.seen = seen(code);
        in.loadedValues = std::move(loaded);
        return in;
    }
    // Only the name and category are given; the other entry columns are absent from the map.
    static CompanyValues blank(const QString& name, const QString& category)
    {
        return {{QStringLiteral("Company_Name"), name}, {QStringLiteral("Category"), category}};
    }
};

// The cases run in order on one database and build on each other: the refused code A1 at the end
// still shows the KENT and SERVICES left by the earlier edit.
TEST_F(CompanyWriteTest, StoresOrRefusesAsTheDatabaseStandsAtTheWrite)
{
    struct Case {
        const char* what;
        // A function, not a ready input, so that stored values are read when the case runs and
        // include what earlier cases changed.
        std::function<CompanyInput()> input;
        std::function<void()> meanwhile;  // another user's change before the save
        Result result;
        QString code;      // the company looked at afterwards
        QString expected;  // its Company_Name, City, Category afterwards ("" when none)
    };
    // For the new company the empty middle part of DRILLS||TOOLS means City holds empty text; a
    // Null would be printed as <null>.
    const std::vector<Case> cases = {
        {"new company", [&] { return adding(QStringLiteral("D4"), blank(QStringLiteral("DRILLS"), QStringLiteral("TOOLS"))); },
         [] {}, Result::Saved, QStringLiteral("D4"), QStringLiteral("DRILLS||TOOLS")},
        {"edit of one field keeps another user's change of another",
         [&] {
             // The form loaded DAYTON and VENDORS and changes only the category. Meanwhile the
             // city becomes KENT. Since City is equal in values and loaded, it is not written, and
             // the row ends as ACME|KENT|SERVICES; writing all fields would bring DAYTON back.
             CompanyValues values = stored(QStringLiteral("A1"));
             const CompanyValues loaded = values;
             values[QStringLiteral("Category")] = QStringLiteral("SERVICES");
             return editing(QStringLiteral("A1"), values, loaded);
         },
         [&] { exec(QStringLiteral("UPDATE Listing SET City = 'KENT' WHERE Vendor_Number = 'A1'")); },
         Result::Saved, QStringLiteral("A1"), QStringLiteral("ACME|KENT|SERVICES")},
        {"company gone",
         [&] {
             // Nothing is edited here, yet the save must still notice that the row has gone and
             // must not insert it again.
             const CompanyValues values = stored(QStringLiteral("B2"));
             return editing(QStringLiteral("B2"), values, values);
         },
         [&] { exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'B2'")); },
         Result::CompanyGone, QStringLiteral("B2"), QString()},
        {"name taken", [&] { return adding(QStringLiteral("E5"), blank(QStringLiteral("ACME"), QStringLiteral("TOOLS"))); },
         [] {}, Result::DuplicateName, QStringLiteral("E5"), QString()},
        {"code taken", [&] { return adding(QStringLiteral("A1"), blank(QStringLiteral("ANVILS"), QStringLiteral("TOOLS"))); },
         [] {}, Result::DuplicateCode, QStringLiteral("A1"), QStringLiteral("ACME|KENT|SERVICES")},
        {"no category", [&] { return adding(QStringLiteral("F6"), blank(QStringLiteral("FORGES"), QString())); },
         [] {}, Result::MissingCategory, QStringLiteral("F6"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: input first, then the other user's change, then the save. Swapping
        // the first two would hide the conflict.
        const CompanyInput input = c.input();
        c.meanwhile();
        const CompanySaveOutcome outcome = SaveCompany(input);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(listing(c.code, QStringLiteral("Company_Name, City, Category")), c.expected);
        if (c.result == Result::Saved) {
            EXPECT_EQ(outcome.code, c.code);
        }
        // The procedure answers through its result alone and leaves messages to its caller.
        EXPECT_THAT(boxes.shown(), testing::IsEmpty());
    }
}

// Answering No leaves out the people but does not cancel the save: N1 is stored without anyone,
// and Y1 is stored with ANNA. The question is put once in either case.
TEST_F(CompanyWriteTest, ACopyTakesThePeopleOnlyWhenTheAnswerIsYes)
{
    addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")}});
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        const QString code = yes ? QStringLiteral("Y1") : QStringLiteral("N1");
        int asked = 0;
        // Code and name differ in each pass, so neither the duplicate code nor the duplicate name
        // check can stop the second copy.
        CompanyInput copy = adding(code, blank(code + QStringLiteral(" CO"), QStringLiteral("TOOLS")));
        copy.copy = true;
        // The source is known through seen: the new code is N1 or Y1, while the people come from
        // A1.
        copy.seen = seen(QStringLiteral("A1"));
        CompanySaveSteps steps;
        steps.copyPeople = [&] {
            ++asked;
            return yes;
        };
        const CompanySaveOutcome outcome = SaveCompany(copy, steps);
        EXPECT_EQ(outcome.result, Result::Saved);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM Dozudi_g WHERE VNum = ?"), {code}),
                  yes ? QStringList{"ANNA"} : QStringList{});
    }
}

}  // namespace
