// Another user deletes or renames the company while a contact window is open on it: no person is
// stored for a company that is gone, and a save that went through is not reported as failed.
#include "contacts_fixture.h"

#include "browser/browser.h"
#include "common/settings.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The stale moment is made between a read and a click: a window or form has read its data, SQL run
// straight on the database changes it behind its back, and only then is the button clicked. The
// boxes, the stored rows, the host's log and its alerts then show what came of it.
class StaleCompanyTest : public ContactsTest {
protected:
    // What another user does from their own instance: the company and its people go.
    void deleteElsewhere(const QString& code)
    {
        // The people go along with the company, so a row found under this code afterwards can only
        // come from the save or copy under test.
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"), {code});
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = ?"), {code});
    }
    void renameElsewhere(const QString& code, const QString& name)
    {
        // The code stays as it was, and people hang on the code (VNum), so a rename leaves no
        // orphans.
        exec(QStringLiteral("UPDATE Listing SET Company_Name = ? WHERE Vendor_Number = ?"), {name, code});
    }
    QStringList orphans()
    {
        // People whose company code matches no company. Had Carl been stored after C3 was deleted,
        // the list would hold "C3|CARL".
        return rows(QStringLiteral("SELECT VNum, Name FROM Dozudi_g WHERE VNum NOT IN (SELECT Vendor_Number FROM Listing)"));
    }
    void copyAllFromMenu(const std::function<void(frmCopyContacts&)>& user)
    {
        // Both answers are queued before the right click, because the menu and the dialog open
        // while press() is still running; when it returns, `user` is done with the dialog.
        modals.onNext<frmCopyContacts>(user);
        popups.chooseNext(QStringLiteral("Copy All Contacts"));
        forms::testing::press(main().List1, forms::vbRightButton);
    }
    // ACME with ANNA and BOB alone, its people read afresh, ANNA selected.
    void showAnnaOfAcme()
    {
        // Only adds, so a caller whose table still holds people has to empty Dozudi_g first.
        addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")},
                   {.companyCode = QStringLiteral("A1"), .name = QStringLiteral("BOB")}});
        // Drops the boxes of an earlier case, so that asked(0) is the first box of this one.
        boxes.clear();
        startBrowsing();
        chooseCategory(QStringLiteral("VENDORS"));
        showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    }
    static void tick(frmCopyContacts& dialog, const QString& company)
    {
        // The space after the name keeps a company from matching another that merely begins the
        // same: "BOLTS " does not fit an entry starting "BOLTSON ". With no match nothing is
        // ticked and nothing fails here.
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
        // Comes after the form has read CRANES and before it saves, so the save has to look at the
        // database again rather than rely on what was read.
        deleteElsewhere(QStringLiteral("C3"));
        f.Command16.click();
        // A refused save leaves the form open, so it takes Command5 to close it and let
        // addPerson() return.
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
        // BOB goes along with ACME. With both gone the box has to name the company; "Contact Not
        // Found" is for a person deleted from a company that still exists.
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
        // Only the name the form read is out of date; C3 still finds the company, so the person
        // can be stored under it.
        renameElsewhere(QStringLiteral("C3"), QStringLiteral("CRANES AND HOISTS"));
        f.Command16.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Contact successfully added.");
    EXPECT_THAT(people(QStringLiteral("C3")), ElementsAre("CARL"));
    // The name is logged in upper case though typed as Carl, and the company appears by its code,
    // which the rename left alone.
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
        // One target that stays and one that goes, both ticked while they still exist: a missing
        // company must not stop the copy to the other.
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
    // BOLTS had an ANNA of its own before the copy; she is there once afterwards, not twice.
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA", "BOB"));
    EXPECT_THAT(orphans(), IsEmpty());
    // A line for each person and target reached: two people to B2 make two lines, and C3 gets
    // none.
    EXPECT_THAT(logLines(QStringLiteral("Copied Contact: ")),
                ElementsAre("Copied Contact: ANNA to Code B2 (Pellorin)", "Copied Contact: BOB to Code B2 (Pellorin)"));
}

TEST_F(StaleCompanyTest, TheCopyClaimsNoSuccessWhenEveryTargetOrTheSourceIsGone)
{
    struct Case {
        const char* deleted;
        QString box;
    };
    // C3 is the single target and A1 the source. The text about targets keeps its plural even for
    // a list of one.
    const Case cases[] = {
        {"C3", "These companies no longer exist. Another user has deleted them:" + kCrLf + kCrLf + "CRANES" + kCrLf +
                   kCrLf + "No contacts were copied to them."},
        {"A1", "The company ACME no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was copied."},
    };
    // The order of the cases matters: nothing here puts a deleted company back, so with A1 first
    // the other case would find no ACME to open.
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

// The copy reaches the companies its dialog read and the person it was opened on, not whatever holds
// their codes or name later; each case starts from the fixture's companies and people.
TEST_F(StaleCompanyTest, TheCopyReachesOnlyTheCompaniesAndThePersonItRead)
{
    const QString gone = "These companies no longer exist. Another user has deleted them:" + kCrLf + kCrLf + "CRANES" +
                         kCrLf + kCrLf + "No contacts were copied to them.";
    // The first two cases belong together. In both, C3 ends up with a name the dialog never read,
    // yet HOISTS is the company that was ticked and NEWCO is not, so neither the code nor the name
    // can decide alone; NINA has to stay the only person of NEWCO. The new companies take the
    // category of the old ones, so that gives no hint either.
    struct Case {
        const char* change;
        const char* item;
        QStringList sql;      // the other user's change, while the dialog is open
        QStringList atC3;     // the people under C3 afterwards
        QString title, box;   // the first box
        QStringList alerted = {};  // the companies the host's alerts name, as stored
    } cases[] = {
        {"the target renamed", "Copy All Contacts",
         {"UPDATE Listing SET Company_Name = 'HOISTS' WHERE Vendor_Number = 'C3'"},
         {"ANNA", "BOB"}, "Success", "Contacts successfully copied.", {"HOISTS"}},
        {"the target deleted and its code taken", "Copy All Contacts",
         {"DELETE FROM Listing WHERE Vendor_Number = 'C3'",
          "INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES ('C3', 'NEWCO', 'SERVICES')",
          "INSERT INTO Dozudi_g (VNum, Name) VALUES ('C3', 'NINA')"},
         {"NINA"}, "Company Not Found", gone},
        {"the source deleted and its code taken", "Copy All Contacts",
         {"DELETE FROM Listing WHERE Vendor_Number = 'A1'", "DELETE FROM Dozudi_g WHERE VNum = 'A1'",
          "INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES ('A1', 'NEWCO', 'VENDORS')",
          "INSERT INTO Dozudi_g (VNum, Name) VALUES ('A1', 'NINA')"},
         {}, "Company Not Found",
         "The company ACME no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was copied."},
        {"the person deleted", "Copy Selected Contact",
         {"DELETE FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'ANNA'"},
         {}, "Contact Not Found",
         "The contact ANNA no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was copied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Earlier cases rename and replace companies, so both tables are emptied and filled again.
        // Only ACME gets people: ANNA and BOB, whom showAnnaOfAcme() adds.
        exec(QStringLiteral("DELETE FROM Listing"));
        exec(QStringLiteral("DELETE FROM Dozudi_g"));
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("SERVICES")}});
        showAnnaOfAcme();
        // The alerts are not cleared between cases as the boxes are. Once the first case has
        // raised one, mid() below must start behind it, or the next case would see HOISTS again.
        const qsizetype alertsBefore = alerts().size();
        modals.onNext<frmCopyContacts>([&](frmCopyContacts& dialog) {
            tick(dialog, QStringLiteral("CRANES"));
            for (const QString& sql : c.sql)
                exec(sql);
            dialog.Command1.click();
            // A copy that went through may have closed the dialog already; a refused one leaves it
            // open.
            if (dialog.isLoaded())
                dialog.Command5.click();
        });
        popups.chooseNext(QString::fromLatin1(c.item));
        forms::testing::press(main().List1, forms::vbRightButton);

        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, c.title);
        EXPECT_EQ(boxes.asked(0).text, c.box);
        EXPECT_EQ(people(QStringLiteral("C3")), c.atC3);
        QStringList alerted;
        // Two people copied to one target still make one alert: the expected list holds HOISTS
        // once. It is the name stored now, not the CRANES that the dialog showed.
        for (const auto& call : alerts().mid(alertsBefore))
            alerted << call.args[10].variant().toText();
        EXPECT_EQ(alerted, c.alerted);
        EXPECT_EQ(modals.leftOpen(), 0);
    }
}

// The person a delete names was deleted by another user after this user's list was read: the
// system says so instead of claiming a deletion, and the list is read again without the person.
TEST_F(StaleCompanyTest, DeletingAPersonAnotherUserDeletedSaysThePersonIsGone)
{
    struct Case {
        const char* way;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"from the company", [] { forms::testing::click(main().Picture7); }},
        {"from every company", [] { DeleteContactFromAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // The first case leaves BOB stored; without this the second would add him again.
        exec(QStringLiteral("DELETE FROM Dozudi_g"));
        showAnnaOfAcme();
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE Name = 'ANNA'"));
        // The question before the delete is the first box, answered Yes; asked(1) is what came of
        // it.
        boxes.answerNext(forms::vbYes);
        c.remove();

        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.asked(1).title, "Contact Not Found");
        EXPECT_EQ(boxes.asked(1).text,
                  "The contact ANNA no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was deleted.");
        // BOB alone shows that the list was read again: ANNA was deleted only after it had been
        // filled.
        EXPECT_THAT(listEntries(main().List1), ElementsAre("BOB"));
        EXPECT_TRUE(main().Combo2.visible());
        EXPECT_THAT(logLines(QStringLiteral("Deleted")), IsEmpty());
        EXPECT_THAT(alerts(), IsEmpty());
    }
}

// The person changed by this user was deleted by another meanwhile: said so, nothing stored.
TEST_F(StaleCompanyTest, AnEditOfAPersonDeletedMeanwhileSaysThePersonIsGone)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
        f.Text2.setText(QStringLiteral("Driver"));
        // ACME stays, so this time the box has to name the person and not the company.
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'BOB'"));
        f.Command16.click();
        EXPECT_TRUE(f.isLoaded());
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Contact Not Found");
    EXPECT_EQ(boxes.asked(0).text,
              "The contact BOB no longer exists. Another user has deleted it." + kCrLf + kCrLf + "Nothing was saved.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    // The save must not bring BOB back as a new row.
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA"));
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_TRUE(main().Combo1.visible());
    EXPECT_TRUE(main().Combo2.visible());
}

// Another user changes the person while this user's form is open on it: the fields this user left
// alone keep their change; a field both changed takes the later save.
TEST_F(StaleCompanyTest, AnEditOfAPersonWritesOnlyTheFieldsThisUserChanged)
{
    struct Case {
        const char* what;
        const char* theirs;
        const char* box;  // Text2 (title) or Text8 (notes)
        const char* mine;
        QString after;    // Title, Work, Notes
    };
    // ANNA starts each case as BUYER, X12 and no notes. In the first, a save that wrote back each
    // field of the form would put X12 and empty notes over the other user's values. The results
    // also show what happens to typed text: a title turns to upper case, while notes keep their
    // case, lose their outer spaces and get a backtick for an apostrophe.
    const Case cases[] = {
        {"their work number and notes, my title",
         "UPDATE Dozudi_g SET Work = 'X99', Notes = 'Call after ten.' WHERE VNum = 'A1' AND Name = 'ANNA'", "Text2",
         "chief buyer", "CHIEF BUYER|X99|Call after ten."},
        {"their title, my notes", "UPDATE Dozudi_g SET Title = 'OWNER' WHERE VNum = 'A1' AND Name = 'ANNA'", "Text8",
         " Don't call. ", "OWNER|X12|Don`t call."},
        {"both the title: the later save wins", "UPDATE Dozudi_g SET Title = 'OWNER' WHERE VNum = 'A1' AND Name = 'ANNA'",
         "Text2", "Clerk", "CLERK|X12|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startBrowsing();
        chooseCategory(QStringLiteral("VENDORS"));
        openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
            // Runs once the form has read ANNA, so the boxes this user leaves alone hold outdated
            // values by the time of the save.
            exec(QString::fromLatin1(c.theirs));
            (qstrcmp(c.box, "Text2") == 0 ? f.Text2 : f.Text8).setText(QString::fromLatin1(c.mine));
            f.Command16.click();
        });

        EXPECT_EQ(rows(QStringLiteral("SELECT Title, Work, Notes FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'ANNA'")),
                  QStringList{c.after});
        EXPECT_THAT(logLines(QStringLiteral("ERROR")), IsEmpty());
        // Back to the values each case starts from; otherwise X99 from the first case would still
        // be there in the second, which expects X12.
        exec(QStringLiteral("UPDATE Dozudi_g SET Title = 'BUYER', Work = 'X12', Notes = '' WHERE VNum = 'A1' AND Name = 'ANNA'"));
        forms::discardAllForms();
        boxes.clear();
    }
}

// The company renamed by another user while a person of it was saved: the window shows it under its
// new name, not the list's first company.
TEST_F(StaleCompanyTest, APersonsSaveShowsItsCompanyUnderTheNameAnotherUserGaveIt)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    openPerson(QStringLiteral("BOLTS"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        f.Text2.setText(QStringLiteral("Owner"));
        // After the save the window has to find the company again, and no company is called BOLTS
        // any more; only the code B2 still leads to it.
        renameElsewhere(QStringLiteral("B2"), QStringLiteral("BOLTS AND NUTS"));
        f.Command16.click();
    });

    EXPECT_THAT(logLines(QStringLiteral("ERROR")), IsEmpty());
    EXPECT_EQ(main().Combo1.text(), "VENDORS");
    EXPECT_EQ(main().Combo2.text(), "BOLTS AND NUTS");
    EXPECT_EQ(main().Label2.caption(), "BOLTS AND NUTS");
}

}  // namespace
