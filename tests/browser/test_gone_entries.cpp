// Browsing onto an entry whose company another user deleted or renamed since the list was read: the
// entry leaves the list and the window shows the company taking its place, as a list read again would,
// with no failure box.
#include "browser_fixture.h"

#include "browser/frmContactNum.h"
#include "browser/frmJump.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kAll = QStringLiteral(" ALL CATEGORIES");

class GoneEntryTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addFourCompanies();
        addPeople({{.companyCode = QStringLiteral("C3"), .name = QStringLiteral("CARL")},
                   {.companyCode = QStringLiteral("D4"), .name = QStringLiteral("DORA")}});
    }
};

enum class Other { Deletes, Renames };
enum class Browse { Next, Previous, Click, Jump };

struct GoneCase {
    const char* what;
    const char* from;     // the company shown first
    QStringList gone;     // the codes another user deletes or renames (to "Z" and the name)
    Other other;
    Browse browse;
    const char* onto;     // the entry clicked, or the jump's number
    const char* shown;    // the company shown afterwards
    const char* list;     // the list afterwards
};

const GoneCase kCases[] = {
    {"NextOntoADeletedCompany", "ACME", {"B2"}, Other::Deletes, Browse::Next, "", "CRANES", "ACME,CRANES,DRILLS"},
    {"NextOntoARenamedCompany", "ACME", {"B2"}, Other::Renames, Browse::Next, "", "CRANES", "ACME,CRANES,DRILLS"},
    {"NextOntoTwoDeletedCompanies", "ACME", {"B2", "C3"}, Other::Deletes, Browse::Next, "", "DRILLS", "ACME,DRILLS"},
    {"NextOntoTheLastDeleted", "CRANES", {"D4"}, Other::Deletes, Browse::Next, "", "CRANES", "ACME,BOLTS,CRANES"},
    {"PreviousOntoADeletedCompany", "CRANES", {"B2"}, Other::Deletes, Browse::Previous, "", "ACME", "ACME,CRANES,DRILLS"},
    {"PreviousOntoTheFirstDeleted", "BOLTS", {"A1"}, Other::Deletes, Browse::Previous, "", "BOLTS", "BOLTS,CRANES,DRILLS"},
    {"PreviousOntoARenamedCompany", "DRILLS", {"C3"}, Other::Renames, Browse::Previous, "", "BOLTS", "ACME,BOLTS,DRILLS"},
    {"AClickOnADeletedCompany", "ACME", {"C3"}, Other::Deletes, Browse::Click, "CRANES", "DRILLS", "ACME,BOLTS,DRILLS"},
    {"AClickOnARenamedCompany", "ACME", {"B2"}, Other::Renames, Browse::Click, "BOLTS", "CRANES", "ACME,CRANES,DRILLS"},
    {"AJumpOntoADeletedCompany", "ACME", {"C3"}, Other::Deletes, Browse::Jump, "3", "DRILLS", "ACME,BOLTS,DRILLS"},
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.what; }

class GoneEntryCases : public GoneEntryTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GoneEntryCases, TheEntryLeavesTheListAndTheCompanyTakingItsPlaceIsShown)
{
    const GoneCase& c = GetParam();
    startBrowsing();
    chooseCompany(QString::fromLatin1(c.from));
    for (const QString& code : c.gone) {
        if (c.other == Other::Deletes)
            exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"), {code});
        else
            exec(QStringLiteral("UPDATE Listing SET Company_Name = 'Z' & Company_Name WHERE Vendor_Number = ?"), {code});
    }

    switch (c.browse) {
    case Browse::Next: forms::testing::click(main().Command8); break;
    case Browse::Previous: forms::testing::click(main().Command9); break;
    case Browse::Click: chooseCompany(QString::fromLatin1(c.onto)); break;
    case Browse::Jump:
        modals.onNext<frmJump>([&](frmJump& jump) {
            jump.Text1.setText(QString::fromLatin1(c.onto));
            jump.Command1.click();
        });
        forms::testing::click(main().Label45);
        break;
    }

    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_EQ(comboEntries(main().Combo2).join(QLatin1Char(',')), c.list);
    EXPECT_EQ(main().Label2.caption(), c.shown);
    // the window as a list read again without the gone entries shows that company (a renamed one
    // counted as gone: the list read before held its former name)
    const QStringList after = windowState();
    for (const QString& code : c.gone)
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"), {code});
    reloadEverything(kAll, QString::fromLatin1(c.shown));
    EXPECT_EQ(after, windowState());
    EXPECT_EQ(modals.leftOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Browsing, GoneEntryCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.what); });

TEST_F(GoneEntryTest, TheLastEntryGoneLeavesAnEmptyListAndAnEmptyPanel)
{
    startBrowsing();
    chooseCategory(QStringLiteral("TOOLS"));
    chooseCompany(QStringLiteral("DRILLS"));
    exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'D4'"));

    chooseCompany(QStringLiteral("DRILLS"));

    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_THAT(comboEntries(main().Combo2), IsEmpty());
    EXPECT_EQ(main().Label35.caption(), "0");
    EXPECT_EQ(main().Label45.caption(), "");
    EXPECT_EQ(main().Label2.caption(), "");
    EXPECT_THAT(listEntries(main().List1), IsEmpty());
    EXPECT_TRUE(main().Picture2.visible());
}

// The company codes window: a code whose company is gone leaves its list, whether clicked or gone to.
TEST_F(GoneEntryTest, TheCodeListTakesOutACodeWhoseCompanyIsGone)
{
    startBrowsing();
    QStringList afterClick, afterGo;
    QString clickedShows;
    modals.onNext<frmContactNum>([&](frmContactNum& codes) {
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number IN ('B2', 'C3')"));
        codes.List1.setListIndex(1);
        afterClick = listEntries(codes.List1);
        clickedShows = codes.Label4.caption() + QLatin1Char(' ') + codes.Text1.text();
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'A1'"));
        codes.Text1.setText(QStringLiteral("A1"));
        codes.Command2.click();
        afterGo = listEntries(codes.List1);
        codes.Command5.click();
    });

    forms::testing::click(main().Label22);

    EXPECT_THAT(afterClick, ElementsAre("A1", "D4"));
    EXPECT_EQ(clickedShows, "DRILLS D4");
    EXPECT_THAT(afterGo, ElementsAre("D4"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid Entry");
    EXPECT_EQ(boxes.asked(0).text, "Company Code does not exist!");
    EXPECT_THAT(hostLog(), IsEmpty());
}

}  // namespace
