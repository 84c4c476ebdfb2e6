// A person or company another user deleted while this user's main window still showed it: opening the
// person says so and opens no empty form, and after any "not found" box the main window no longer
// shows what is gone.
#include "contacts_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class GonePersonTest : public ContactsTest {};

enum class Way { Enter, EditButton, FormNext, FormPrevious };

struct OpenCase {
    const char* what;
    Way way;
};

const OpenCase kOpenCases[] = {
    {"Enter", Way::Enter},
    {"EditButton", Way::EditButton},
    {"TheFormsNext", Way::FormNext},
    {"TheFormsPrevious", Way::FormPrevious},
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.what; }

class OpenGonePerson : public GonePersonTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenGonePerson, SaysContactNotFoundAndOpensNoForm)
{
    const OpenCase& c = GetParam();
    startBrowsing();
    addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("CARL")}});
    chooseCompany(QStringLiteral("BOLTS"));
    bool formClosed = false;
    switch (c.way) {
    case Way::Enter:
    case Way::EditButton:
        showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'BOB'"));
        if (c.way == Way::Enter)  // as a double click on the person
            forms::testing::pressKey(main().List1, forms::vbKeyReturn);
        else
            forms::testing::click(main().Picture14);
        EXPECT_THAT(modals.shown(), IsEmpty());
        break;
    case Way::FormNext:
    case Way::FormPrevious:
        openPerson(QStringLiteral("ACME"), QString::fromLatin1(c.way == Way::FormNext ? "ANNA" : "CARL"), [&](frmAddContact& f) {
            exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'BOB'"));
            f.Text2.setText(QStringLiteral("typed but not saved"));
            (c.way == Way::FormNext ? f.Command7 : f.Command9).click();
            formClosed = !f.isLoaded();
            if (!formClosed)
                f.Command5.click();
        });
        EXPECT_TRUE(formClosed);
        break;
    }

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Contact Not Found");
    EXPECT_EQ(boxes.asked(0).text,
              "The contact BOB no longer exists. Another user has deleted it." + kCrLf + kCrLf + "The contact was not opened.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_EQ(main().Label2.caption(), "ACME");
    EXPECT_THAT(listEntries(main().List1), ElementsAre("ANNA : BUYER", "CARL"));
    EXPECT_EQ(main().Label44.caption(), "2");
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "CARL"));
    EXPECT_EQ(modals.leftOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenGonePerson, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.what); });

// The save of a person that another user deleted: after the box the people list no longer holds it.
TEST_F(GonePersonTest, AfterContactNotFoundThePeopleListNoLongerHoldsThePerson)
{
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
        f.Text2.setText(QStringLiteral("Driver"));
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'BOB'"));
        f.Command16.click();
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Contact Not Found");
    EXPECT_EQ(main().Label2.caption(), "ACME");
    EXPECT_THAT(listEntries(main().List1), ElementsAre("ANNA : BUYER"));
}

// The company deleted while a person was being added to it: after the box the main window shows
// another company, and a second try from the form still open stores nothing there.
TEST_F(GonePersonTest, AfterCompanyNotFoundTheListNoLongerHoldsTheCompanyAndTheFormStillWritesOnlyToIt)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    chooseCompany(QStringLiteral("BOLTS"));
    QString shownAfterFirst;
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Carl"));
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'B2'"));
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'B2'"));
        f.Command16.click();
        shownAfterFirst = main().Label2.caption();
        f.Command16.click();
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes.asked(i).title, "Company Not Found");
        EXPECT_EQ(boxes.asked(i).text,
                  "The company BOLTS no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was saved.");
    }
    EXPECT_EQ(shownAfterFirst, "ACME");
    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("ACME"));
    EXPECT_EQ(main().Label45.caption(), "1 / 1");
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));
    EXPECT_THAT(hostLog(), IsEmpty());
}

}  // namespace
