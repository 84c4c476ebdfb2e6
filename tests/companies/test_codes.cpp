// Company codes: the next system-assigned code after the taken ones, and hand-typed codes.
#include "company_fixture.h"

#include "common/retry_state.h"
#include "companies/companies.h"
#include "companies/company_codes.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks how a company code is offered on the entry form, either assigned from NextNum or left for
// the user to type. Each test puts rows and settings into the database, calls
// AssignNextCompanyCode or clicks the add button, and then reads the form, the stored NextNum and
// the exhausted flag. The settings have to be in place before that call, and takeCodes gives the
// search its occupied codes.
class CodeTest : public CompanyTest {
protected:
    void takeCodes(const QStringList& codes)
    {
        std::vector<site::Company> companies;
        for (const QString& code : codes)
            companies.push_back({.code = code, .name = QStringLiteral("COMPANY ") + code});
        addCompanies(companies);
    }
};

// NextNum is rewritten only when the search had to step past a taken code. A free start leaves it
// as stored, so 1000000 offers 0 and stays 1000000, while 57 with 57 and 58 taken offers 59 and
// stores 59.
TEST_F(CodeTest, SystemCodesStartAtNextNumAndStepOverEveryTakenCode)
{
    struct Case {
        const char* name;
        vb::Variant nextNum;
        QStringList taken;
        QString offered;
        QString nextNumAfter;
    };
    const Case cases[] = {
        {"free at once", QStringLiteral("57"), {}, "57", "57"},
        {"two taken", QStringLiteral("57"), {"57", "58"}, "59", "59"},
        {"as stored, blanks and all", QStringLiteral(" 57"), {}, " 57", " 57"},
        {"above the code space", QStringLiteral("1000000"), {}, "0", "1000000"},
        {"above the code space, 0 taken", QStringLiteral("1000000"), {"0"}, "1", "1"},
        {"the last code taken turns over", QStringLiteral("999999"), {"999999"}, "0", "1000000"},
        {"no number, taken", QStringLiteral("ABC"), {"ABC"}, "1", "1"},
        {"a run longer than one look-up", QStringLiteral("100"), [] {
             // The run takes the 1200 codes 100 to 1299, so the first free one is 1300.
             QStringList run;
             for (int i = 100; i < 1300; ++i)
                 run << QString::number(i);
             return run;
         }(), "1300", "1300"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the codes taken by the case before must go first.
        exec(QStringLiteral("DELETE FROM Listing"));
        takeCodes(c.taken);
        setSecurity(QStringLiteral("NextNum"), c.nextNum.toText());
        // Filled beforehand so that the checks below can tell a cleared field from one that was
        // never touched.
        entry().Text2.setText(QStringLiteral("left over"));
        entry().Text4.setText(QStringLiteral("left over"));
        entry().LH3.setCaption(QStringLiteral("LEFT OVER"));

        AssignNextCompanyCode();

        EXPECT_EQ(entry().Text1.text(), c.offered);
        EXPECT_TRUE(entry().Text1.locked());
        EXPECT_EQ(security(QStringLiteral("NextNum")), c.nextNumAfter);
        EXPECT_EQ(entry().Text2.text(), "");
        EXPECT_EQ(entry().Text4.text(), "");
        EXPECT_EQ(entry().LH3.caption(), " ");
        EXPECT_EQ(Companies().bytCodesExhausted, 0);
    }
    EXPECT_THAT(boxTexts(), IsEmpty());
}

// With AutoInc at 0 the box starts out locked and filled, so the test sees it being emptied and
// unlocked. NextNum stays at 57 because no code is drawn from it.
TEST_F(CodeTest, HandTypedCodesEmptyTheCodeBoxAndLeaveNextNumAlone)
{
    setSecurity(QStringLiteral("AutoInc"), QStringLiteral("0"));
    setSecurity(QStringLiteral("NextNum"), QStringLiteral("57"));
    start();
    entry().Text1.setText(QStringLiteral("OLD"));
    entry().Text1.setLocked(true);
    entry().Text7.setText(QStringLiteral("notes stay"));

    AssignNextCompanyCode();

    EXPECT_EQ(entry().Text1.text(), "");
    EXPECT_FALSE(entry().Text1.locked());
    EXPECT_EQ(entry().Text7.text(), "notes stay");
    EXPECT_EQ(entry().LH1.caption(), " ");
    EXPECT_EQ(security(QStringLiteral("NextNum")), "57");
}

TEST_F(CodeTest, ANextNumWithoutValueIsReportedAndTheFormStillOpens)
{
    start();
    // Null is not the same as empty text, so it is written by a statement of its own rather than
    // through setSecurity, which is given text.
    testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET NextNum = NULL"));
    whenEntryFormShows([](frmAddEntry&) {});

    main().Command14.click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL323 : Retrieval Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not retrieve data from database.\r\n("));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL323 : Retrieval Error (Pellorin)"));
    EXPECT_THAT(modals.shown(), ElementsAre("frmAddEntry"));
    // The failure must not leave a count behind for the next operation that uses the shared retry
    // state.
    EXPECT_EQ(Retry().intAttempts, 0);
}

// Every code of the code space taken: one full turn and the first code again, then the box, and the
// add button opens nothing.
TEST_F(CodeTest, WhenEveryCodeIsTakenTheSearchGivesUpAfterOneTurn)
{
    start();
    // a million rows go in faster with the code index made afterwards and without the others
    for (const char* index : {"Listing_Vendor_Number", "Listing_Company_Name", "Listing_Category"})
        exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    // Fills the codes 0 to 999999, a million rows, leaving no gap for the search to find.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                        "INSERT INTO Listing (Vendor_Number) SELECT i FROM n"));
    exec(QStringLiteral("CREATE INDEX Listing_Vendor_Number ON Listing (Vendor_Number)"));
    setSecurity(QStringLiteral("NextNum"), QStringLiteral("1000"));
    main().Command14.click();

    EXPECT_THAT(boxTexts(), ElementsAre("System Error: All system assigned numbers have been exhausted."));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_EQ(entry().Text1.text(), "1000");
    // From 1000 the search runs up to 999999, on through 0 to 999, and meets 1000 again. That last
    // code stays in the box and the number after it, 1001, is stored.
    EXPECT_EQ(security(QStringLiteral("NextNum")), "1001");
    EXPECT_EQ(Companies().bytCodesExhausted, 1);
    EXPECT_THAT(modals.shown(), IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
}

}  // namespace
