// Loading a person into the contact form, Previous and Next through the company's people, and
// deleting a person from the main window.
#include "contacts_fixture.h"

#include "common/settings.h"
#include "common/site_secrets.h"
#include "contacts/contact_state.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class BrowseDeleteTest : public ContactsTest {
protected:
    // Writes straight to the table, so a test can store values in any form, Null included. The
    // company is fixed to A1, which leaves the ANNA of BOLTS alone.
    void setStored(const QString& name, const vb::Variant& picture, const vb::Variant& notes)
    {
        exec(QStringLiteral("UPDATE Dozudi_g SET xField1 = ?, Notes = ? WHERE VNum = 'A1' AND Name = ?"),
             {picture, notes, name});
    }
};

TEST_F(BrowseDeleteTest, APersonLoadsWithItsPictureOrTheStockImages)
{
    QTemporaryDir pictures;
    // The mixed-case name matters: the first case stores the path in upper case, so where file
    // names are case sensitive the form still has to find this file.
    const QString photo = pictures.path() + QStringLiteral("/Anna.png");
    ASSERT_TRUE(savePicture(photo, 6, 4, Qt::green));
    struct Case {
        const char* what;
        vb::Variant stored;
        vb::Variant notes;
        QString path;    // grafic and strContactImagePath afterwards
        int image;       // 0 the picture, 1 no picture, 2 not found
        QString notesShown;
    };
    // NONE, blanks and Null all end as an empty path with the "no picture" image. A path whose
    // file is gone is kept as it is and shows the "not found" image. Notes lose their outer
    // blanks, so "  Tea.  " shows as "Tea.", and Null notes show as empty text.
    const Case cases[] = {
        {"a picture, stored upper case", photo.toUpper(), QStringLiteral("  Tea.  "), photo.toUpper(), 0, QStringLiteral("Tea.")},
        {"NONE", QStringLiteral("NONE"), vb::Variant::null(), QString(), 1, QString()},
        {"blank", QStringLiteral("  "), QString(), QString(), 1, QString()},
        {"Null", vb::Variant::null(), QString(), QString(), 1, QString()},
        {"a file that is gone", QStringLiteral("/no/such/anna.png"), QString(), QStringLiteral("/no/such/anna.png"), 2, QString()},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before the form opens, since the form reads the person while loading.
        setStored(QStringLiteral("ANNA"), c.stored, c.notes);
        openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
            EXPECT_EQ(f.Text1.text(), "ANNA");
            EXPECT_EQ(f.Text2.text(), "BUYER");
            EXPECT_EQ(f.Text7.text(), "ANNA@ACME.EXAMPLE");
            EXPECT_EQ(f.Text8.text(), c.notesShown);
            EXPECT_EQ(f.grafic.text(), c.path);
            EXPECT_EQ(ContactState().strContactImagePath, c.path);
            // The stock images are compared with the form's own Image1 and Image2, so the test
            // does not depend on what they look like.
            if (c.image == 0)
                EXPECT_EQ(f.imgPic.picture().toImage().pixelColor(0, 0), QColor(Qt::green));
            else
                EXPECT_TRUE(samePicture(f.imgPic.picture(), (c.image == 1 ? f.Image1 : f.Image2).picture()));
            f.Command5.click();
        });
    }
    // Even the missing picture file is reported by the image alone, without a message box.
    EXPECT_THAT(boxes.shown(), IsEmpty());
}

TEST_F(BrowseDeleteTest, PreviousAndNextWalkThroughThePeopleAndKeepTheirButtonsRight)
{
    // A third person gives the list a middle: at BOB both buttons are on, at ANNA only Next and at
    // CARL only Previous.
    addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("CARL"), .title = QStringLiteral("FITTER")}});
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        EXPECT_FALSE(f.Command9.enabled());
        EXPECT_TRUE(f.Command7.enabled());
        // Moving on drops this text without a question; ANNA still has BUYER in the rows read at
        // the end.
        f.Text2.setText(QStringLiteral("typed, not saved"));

        f.Command7.click();
        EXPECT_EQ(f.Text1.text(), "BOB");
        EXPECT_EQ(f.Text2.text(), "");
        // The selection in the main window follows the form.
        EXPECT_EQ(main().List1.text(), "BOB");
        EXPECT_TRUE(f.Command9.enabled());
        EXPECT_TRUE(f.Command7.enabled());

        f.Command7.click();
        EXPECT_EQ(f.Text1.text(), "CARL");
        EXPECT_TRUE(f.Command9.enabled());
        EXPECT_FALSE(f.Command7.enabled());
        f.Command7.click();  // the last: nothing happens
        EXPECT_EQ(f.Text1.text(), "CARL");

        // Two steps back, from CARL over BOB to ANNA.
        f.Command9.click();
        f.Command9.click();
        EXPECT_EQ(f.Text1.text(), "ANNA");
        EXPECT_FALSE(f.Command9.enabled());
        EXPECT_TRUE(f.Command7.enabled());

        // the save changes the person now loaded
        f.Command7.click();
        // The form was opened on ANNA but now holds BOB, so the save must land on BOB. The title
        // is stored in upper case, as DRIVER.
        f.Text2.setText(QStringLiteral("Driver"));
        f.Command16.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT Name, Title FROM Dozudi_g WHERE VNum = 'A1' ORDER BY Name")),
                ElementsAre("ANNA|BUYER", "BOB|DRIVER", "CARL|FITTER"));
}

TEST_F(BrowseDeleteTest, PreviousAndNextStayOffForOnePersonOrANewOne)
{
    startBrowsing();
    // The only person of BOLTS is first and last at once.
    openPerson(QStringLiteral("BOLTS"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        EXPECT_FALSE(f.Command9.enabled());
        EXPECT_FALSE(f.Command7.enabled());
        f.Command5.click();
    });
    chooseCompany(QStringLiteral("ACME"));
    // ACME has two people, yet a person not saved so far has no place among them to step from.
    addPerson([&](frmAddContact& f) {
        EXPECT_FALSE(f.Command9.enabled());
        EXPECT_FALSE(f.Command7.enabled());
        f.Command5.click();
    });
}

TEST_F(BrowseDeleteTest, DeletingAPersonAsksThenDeletesAlertsLogsAndShowsTheCompanyAgain)
{
    startBrowsing();
    // Choosing a category first lets the end of the test check that the redisplay keeps it.
    chooseCategory(QStringLiteral("VENDORS"));
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    boxes.answerNext(forms::vbYes);

    forms::testing::click(main().Picture7);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Delete Contact?");
    EXPECT_EQ(boxes.asked(0).text, "Are you sure you want to delete the contact ANNA?");
    // The second button, No, is the default, so a stray Enter keeps the contact.
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2);
    EXPECT_EQ(boxes.asked(1).title, "Success");
    EXPECT_EQ(boxes.asked(1).text, "Contact successfully deleted.");
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("BOB"));
    // The namesake at the other company survives, so the deletion goes by company and name
    // together.
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA"));
    // The title follows the name here; for a person without one, such as BOB, the " : " part is
    // left out.
    EXPECT_THAT(hostLog(), Contains(QStringLiteral("Deleted Contact: ANNA : BUYER - ACME (Pellorin)")));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts()[0].args[10].variant().toText(), "ACME");
    EXPECT_EQ(main().Combo1.text(), "VENDORS");
    EXPECT_EQ(main().Combo2.text(), "ACME");
    EXPECT_THAT(listEntries(main().List1), ElementsAre("BOB"));
    for (forms::Control* c : std::initializer_list<forms::Control*>{&main().Combo1, &main().Combo2, &main().picMain,
                                                                    &main().Picture2, &main().Picture4})
        EXPECT_TRUE(c->visible());
}

TEST_F(BrowseDeleteTest, TheDeleteKeyAsksAlwaysAndNoKeepsThePerson)
{
    // Even with this set, the question comes each time; only the box after the deletion stays
    // away.
    AppSettings().blnBypassConfirm = true;
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));

    boxes.answerNext(forms::vbNo);
    forms::testing::pressKey(main().List1, forms::vbKeyDelete);
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));

    // BOB is not selected again: answering No left the selection in place, so the second key press
    // acts on the same person.
    boxes.answerNext(forms::vbYes);
    forms::testing::pressKey(main().List1, forms::vbKeyDelete);
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA"));

    ASSERT_EQ(boxes.count(), 2);  // the two questions, no success box
    EXPECT_EQ(boxes.asked(1).text, "Are you sure you want to delete the contact BOB?");
    EXPECT_THAT(logLines(QStringLiteral("Deleted Contact: ")), ElementsAre("Deleted Contact: BOB - ACME (Pellorin)"));
}

TEST_F(BrowseDeleteTest, WithoutThePeopleRightNoWayDeletesAPerson)
{
    struct Case {
        const char* level;
        uint8_t addNotes;
        const char* way;
    };
    // Each row lacks one of two conditions: level "0" has AddNotes on, level "1" has it off. Both
    // are tried with all three ways to delete, and the next test shows that level "1" with
    // AddNotes on does delete.
    const Case cases[] = {
        {"0", 1, "key"}, {"0", 1, "picture"}, {"0", 1, "menu"},
        {"1", 0, "key"}, {"1", 0, "picture"}, {"1", 0, "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.level + ", AddNotes " + std::to_string(c.addNotes) + ", " + c.way);
        // Set before startBrowsing, so the window comes up under these rights, with Picture7
        // hidden.
        AppSettings().bytAddNotes = c.addNotes;
        AppSettings().bytRegDel = 0;
        startBrowsing(QString::fromLatin1(c.level));
        showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
        ASSERT_FALSE(main().Picture7.visible());
        // A Yes is ready although no question is expected: if one came, the deletion would go
        // ahead and the checks on people would show it.
        boxes.answerNext(forms::vbYes);

        const std::string way = c.way;
        // Picture7 is hidden, so its handler is called directly; this checks that the handler
        // itself refuses, not just that the button is out of reach.
        if (way == "key")
            forms::testing::pressKey(main().List1, forms::vbKeyDelete);
        else if (way == "picture")
            main().Picture7.Click();
        else
            main().menDeleteFromAll.click();

        EXPECT_THAT(boxes.shown(), IsEmpty());
        // The Yes queued above was not used, so the boxes are cleared before the next case queues
        // another.
        boxes.clear();
        EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));
        EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA"));
        EXPECT_THAT(logLines(QStringLiteral("Deleted ")), IsEmpty());
    }
}

TEST_F(BrowseDeleteTest, ARegularUserWithThePeopleRightDeletesByKey)
{
    // Same level as the refused "1" cases above, with AddNotes turned on.
    AppSettings().bytAddNotes = 1;
    AppSettings().blnBypassConfirm = true;
    startBrowsing(QStringLiteral("1"));
    showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
    boxes.answerNext(forms::vbYes);

    forms::testing::pressKey(main().List1, forms::vbKeyDelete);

    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA"));
}

TEST_F(BrowseDeleteTest, ALockedDatabaseStopsTheDeletionWithItsBox)
{
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
    // A second connection holds the contact file exclusively, so the deletion cannot write. It is
    // opened after the person is selected, because filling the list needs the database too.
    dao::Database locker = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    locker.beginExclusiveTrans();
    boxes.answerNext(forms::vbYes);

    forms::testing::click(main().Picture7);

    // The lock has to go before people() reads the table below.
    locker.rollback();
    locker.close();
    // The question comes before the attempt to write, so the error is the second box.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).title, "PL333 : Update Error");
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not update database." + kCrLf + "("));
    // The exact match also proves that no "Deleted Contact" line was logged for a deletion that
    // failed.
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL333 : Update Error (Pellorin)"));
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));
    // The window must stay usable after the error, just as after a successful deletion.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&main().Combo1, &main().Combo2, &main().picMain,
                                                                    &main().Picture2, &main().Picture4})
        EXPECT_TRUE(c->visible());
}

TEST_F(BrowseDeleteTest, NothingHappensWithoutASelectedPerson)
{
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    // Index -1 leaves the company shown with no line selected.
    main().List1.setListIndex(-1);

    forms::testing::click(main().Picture7);
    forms::testing::click(main().Picture14);
    forms::testing::pressKey(main().List1, forms::vbKeyReturn);

    // No question and no contact form: each of the three actions stops before it asks or opens
    // anything.
    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_THAT(modals.shown(), IsEmpty());
}

}  // namespace
