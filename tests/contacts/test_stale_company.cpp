// Another user deletes or renames the company while a contact window is open on it: no person is
// stored for a company that is gone, and a save that went through is not reported as failed.
#include "contacts_fixture.h"

#include "common/settings.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class StaleCompanyTest : public ContactsTest {
protected:
    // What another user does from their own instance: the company and its people go.
    void deleteElsewhere(const QString& code)
    {
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"), {code});
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = ?"), {code});
    }
    void renameElsewhere(const QString& code, const QString& name)
    {
        exec(QStringLiteral("UPDATE Listing SET Company_Name = ? WHERE Vendor_Number = ?"), {name, code});
    }
    QStringList orphans()
    {
        return rows(QStringLiteral("SELECT VNum, Name FROM Dozudi_g WHERE VNum NOT IN (SELECT Vendor_Number FROM Listing)"));
    }
    void copyAllFromMenu(const std::function<void(frmCopyContacts&)>& user)
    {
        modals.onNext<frmCopyContacts>(user);
        popups.chooseNext(QStringLiteral("Copy All Contacts"));
        forms::testing::press(main().List1, forms::vbRightButton);
    }
    static void tick(frmCopyContacts& dialog, const QString& company)
    {
        for (int i = 0; i < dialog.List1.listCount(); ++i)
            if (dialog.List1.list(i).startsWith(company + QLatin1Char(' ')))
                forms::testing::check(dialog.List1, i, true);
    }
};

TEST_F(StaleCompanyTest, APersonIsNotStoredForACompanyDeletedWhileTheFormWasOpen)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Carl"));
        deleteElsewhere(QStringLiteral("C3"));
        f.Command16.click();
        EXPECT_TRUE(f.isLoaded());
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
    EXPECT_EQ(boxes.asked(0).text,
              "The company CRANES no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was saved.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_THAT(orphans(), IsEmpty());
    EXPECT_THAT(logLines(QStringLiteral("Added Contact: ")), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_TRUE(main().Combo1.visible());
    EXPECT_TRUE(main().Combo2.visible());
}

TEST_F(StaleCompanyTest, AnEditOfAPersonWhoseCompanyWasDeletedIsRefusedTheSameWay)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
        f.Text2.setText(QStringLiteral("Driver"));
        deleteElsewhere(QStringLiteral("A1"));
        f.Command16.click();
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_THAT(orphans(), IsEmpty());
}

// The company renamed meanwhile still exists: the person is stored, the save says so and nothing
// after it is taken for a failed save.
TEST_F(StaleCompanyTest, APersonSavedForACompanyRenamedMeanwhileIsReportedAsSaved)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Carl"));
        renameElsewhere(QStringLiteral("C3"), QStringLiteral("CRANES AND HOISTS"));
        f.Command16.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Contact successfully added.");
    EXPECT_THAT(people(QStringLiteral("C3")), ElementsAre("CARL"));
    EXPECT_THAT(hostLog(), Contains(QStringLiteral("Added Contact: CARL - C3 (Pellorin)")));
    EXPECT_THAT(logLines(QStringLiteral("ERROR")), IsEmpty());
    EXPECT_TRUE(main().Combo1.visible());
    EXPECT_TRUE(main().Combo2.visible());
}

TEST_F(StaleCompanyTest, TheCopySkipsATargetDeletedMeanwhileAndSaysWhich)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    copyAllFromMenu([&](frmCopyContacts& dialog) {
        tick(dialog, QStringLiteral("BOLTS"));
        tick(dialog, QStringLiteral("CRANES"));
        deleteElsewhere(QStringLiteral("C3"));
        dialog.Command1.click();
    });

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
    EXPECT_EQ(boxes.asked(0).text, "These companies no longer exist. Another user has deleted them:" + kCrLf + kCrLf +
                                       "CRANES" + kCrLf + kCrLf + "No contacts were copied to them.");
    EXPECT_EQ(boxes.asked(1).text, "Contacts successfully copied.");
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA", "BOB"));
    EXPECT_THAT(orphans(), IsEmpty());
    EXPECT_THAT(logLines(QStringLiteral("Copied Contact: ")),
                ElementsAre("Copied Contact: ANNA to Code B2 (Pellorin)", "Copied Contact: BOB to Code B2 (Pellorin)"));
}

TEST_F(StaleCompanyTest, TheCopyClaimsNoSuccessWhenEveryTargetOrTheSourceIsGone)
{
    struct Case {
        const char* deleted;
        QString box;
    };
    const Case cases[] = {
        {"C3", "These companies no longer exist. Another user has deleted them:" + kCrLf + kCrLf + "CRANES" + kCrLf +
                   kCrLf + "No contacts were copied to them."},
        {"A1", "The company ACME no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was copied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        startBrowsing();
        chooseCategory(QStringLiteral("VENDORS"));
        showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
        copyAllFromMenu([&](frmCopyContacts& dialog) {
            tick(dialog, QStringLiteral("CRANES"));
            deleteElsewhere(QString::fromLatin1(c.deleted));
            dialog.Command1.click();
            dialog.Command5.click();
        });

        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
        EXPECT_EQ(boxes.asked(0).text, c.box);
        EXPECT_THAT(orphans(), IsEmpty());
        EXPECT_THAT(logLines(QStringLiteral("Copied Contact: ")), IsEmpty());
        boxes.clear();
    }
}

}  // namespace
