// The contact form: adding and changing a person of the shown company, its checks, boxes, stored
// rows, alerts, refresh, selection and log lines.
#include "contacts_fixture.h"

#include "common/settings.h"
#include "common/site_secrets.h"
#include "data/frame.h"

#include <QApplication>
#include <QDate>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Plays a user on the contact form and then checks the traces a save leaves: the Dozudi_g and
// Listing rows, the message boxes, the alerts, the host log and the main window's list. A test
// brings the main window to a company, then hands over a lambda that works the form while it is
// open; the checks after that call read the results. Each lambda ends either with a save that
// closes the form or with Command5. The expected values rest on the fixture's rows: ACME (A1) has
// ANNA and BOB, BOLTS (B2) has ANNA, CRANES (C3) has nobody.
const QString kCrLf = QStringLiteral("\r\n");

class ContactFormTest : public ContactsTest {};

TEST_F(ContactFormTest, AddingAPersonStoresTheRowAlertsStampsLogsAndSelectsThePerson)
{
    startBrowsing();
    chooseCategory(QStringLiteral("VENDORS"));
    chooseCompany(QStringLiteral("BOLTS"));

    addPerson([&](frmAddContact& f) {
        EXPECT_EQ(f.caption(), "Contact Information");
        EXPECT_EQ(f.Label10.caption(), "BOLTS");
        // The two check boxes tell the modes apart: Check1 shows while adding, Check2 while
        // editing. The record buttons Command9 and Command7 are disabled here, as a new person has
        // no neighbours to step to.
        EXPECT_TRUE(f.Check1.visible());
        EXPECT_FALSE(f.Check2.visible());
        EXPECT_FALSE(f.Command9.enabled());
        EXPECT_FALSE(f.Command7.enabled());
        // Blanks at both ends, lower case and an apostrophe go in together; the row below expects
        // CARL O`HARA, so the save trims, upper-cases and turns the apostrophe into a backtick.
        typeInto(f.Text1, QStringLiteral(" carl o'hara "));
        typeInto(f.Text2, QStringLiteral("Fitter"));
        typeInto(f.Text3, QStringLiteral("555 1"));
        typeInto(f.Text4, QStringLiteral("x9"));
        typeInto(f.Text5, QStringLiteral("555 2"));
        typeInto(f.Text6, QStringLiteral("pin 7"));
        typeInto(f.Text7, QStringLiteral("carl@bolts.example"));
        // The notes are the exception to that treatment: when a person is added they keep their
        // case, their line break and the blanks at both ends.
        f.Text8.setText(QStringLiteral("  Knows the pumps.") + kCrLf + QStringLiteral("Ask for Carl. "));
        f.Command16.click();
    });

    // One joined string per row, in the order code, name, title, home, work, cellular, pager,
    // e-mail, picture, notes. NONE is what is stored when no picture was chosen.
    EXPECT_THAT(person(QStringLiteral("B2"), QStringLiteral("CARL O`HARA")),
                ElementsAre("B2|CARL O`HARA|FITTER|555 1|X9|555 2|PIN 7|CARL@BOLTS.EXAMPLE|NONE|  Knows the pumps." + kCrLf +
                            "Ask for Carl. "));
    // A fatal check, because the lines after it index the first box; the same holds for the alerts
    // below.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Contact successfully added.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
    const auto calls = alerts();
    ASSERT_EQ(calls.size(), 1);
    // Adding a person is announced as an edit of the company, so the text names BOLTS rather than
    // the new person.
    EXPECT_TRUE(calls[0].args[8].variant().toText().contains("has been edited:" + kCrLf + kCrLf + "BOLTS" + kCrLf));
    EXPECT_THAT(hostLog(), Contains(QStringLiteral("Added Contact: CARL O`HARA - B2 (Pellorin)")));

    // The save also stamps the company's own Listing row with the day, as MM/dd/yyyy text, and
    // with the name of the user.
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    EXPECT_THAT(rows(QStringLiteral("SELECT Last_Update, Last_By FROM Listing WHERE Vendor_Number = 'B2'")),
                ElementsAre(today + "|DEMO ADMINISTRATOR"));
    EXPECT_EQ(main().Label40.caption(), "DEMO ADMINISTRATOR");
    EXPECT_EQ(main().Combo1.text(), "VENDORS");
    EXPECT_EQ(main().Combo2.text(), "BOLTS");
    EXPECT_TRUE(main().Combo1.visible());
    EXPECT_TRUE(main().Combo2.visible());
    // A list entry is name, blank, colon, blank, title. The refreshed list has to hold the new
    // person and also have that entry selected.
    EXPECT_THAT(listEntries(main().List1), ElementsAre("ANNA : CLERK", "CARL O`HARA : FITTER"));
    EXPECT_EQ(main().List1.text(), "CARL O`HARA : FITTER");
    EXPECT_EQ(forms::holder<frmAddContact>().peek(), nullptr);  // unloaded
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(ContactFormTest, ChangingAPersonUpdatesItsRowOnlyAndTrimsTheNotes)
{
    startBrowsing();
    // ANNA exists at both ACME and BOLTS, which lets the test see whether an edit at one company
    // spills over to the other.
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        EXPECT_EQ(f.Text1.text(), "ANNA");
        EXPECT_EQ(f.Text4.text(), "X12");
        EXPECT_FALSE(f.Check1.visible());
        EXPECT_TRUE(f.Check2.visible());
        f.Text2.setText(QStringLiteral("Chief buyer"));
        // An edit trims the notes at both ends, to "Likes tea.", unlike the adding of a person,
        // which stores them as typed.
        f.Text8.setText(QStringLiteral("  Likes tea. "));
        f.Command16.click();
    });

    EXPECT_THAT(person(QStringLiteral("A1"), QStringLiteral("ANNA")),
                ElementsAre("A1|ANNA|CHIEF BUYER||X12|||ANNA@ACME.EXAMPLE|NONE|Likes tea."));
    // Check2 was left unticked, so the ANNA of BOLTS must still be a CLERK with no notes.
    EXPECT_THAT(person(QStringLiteral("B2"), QStringLiteral("ANNA")), ElementsAre("B2|ANNA|CLERK||||||NONE|"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "Contact information successfully updated.");
    EXPECT_THAT(hostLog(), Contains(QStringLiteral("Updated Contact: ANNA - A1 (Pellorin)")));
    EXPECT_EQ(alerts().size(), 1);
    // The entry is rebuilt from the stored title, so the list has to be refreshed after an edit
    // too, with the same person still selected.
    EXPECT_EQ(main().List1.text(), "ANNA : CHIEF BUYER");
}

TEST_F(ContactFormTest, WhoMayChangeAPersonAndPrintIt)
{
    // The level goes to startBrowsing as text, the two flags go into the settings, and the last
    // two members are the rights expected from that mix.
    struct Case {
        const char* level;
        uint8_t addNotes;
        uint8_t roPrint;
        bool change;
        bool print;
    };
    // Level 2 may change people without any flag, level 1 needs addNotes, and level 0 may not even
    // with it. Printing is open to levels 1 and 2, while level 0 needs roPrint: "0" with roPrint 1
    // may print but not change.
    const Case cases[] = {
        {"2", 0, 0, true, true},  {"1", 1, 0, true, true},  {"1", 0, 0, false, true},
        {"0", 1, 0, false, false}, {"0", 0, 1, false, true},
    };
    for (const Case& c : cases) {
        // Joins level and flags into one label, so a failure in the third case is reported under
        // "100".
        SCOPED_TRACE(c.level + std::to_string(c.addNotes) + std::to_string(c.roPrint));
        // Both settings are written on each turn, before browsing starts, so no case inherits a
        // flag from the one before it.
        AppSettings().bytAddNotes = c.addNotes;
        AppSettings().bytROPrint = c.roPrint;
        startBrowsing(QString::fromLatin1(c.level));
        openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
            EXPECT_EQ(f.Command1.enabled(), c.change);
            EXPECT_EQ(f.Command2.enabled(), c.change);
            EXPECT_EQ(f.Command16.enabled(), c.change);
            // The notes box is locked for those who may not change, while the title box stays open
            // to typing; for the title it is the disabled Command16 that keeps a change from being
            // stored.
            EXPECT_EQ(f.Text8.locked(), !c.change);
            EXPECT_FALSE(f.Text2.locked());
            EXPECT_EQ(f.Command10.enabled(), c.print);
            f.Command5.click();
        });
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(ContactFormTest, ANameTheCompanyAlreadyHasIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        const char* company;
        const char* open;  // "" adds a person
        const char* name;
        bool refused;
    };
    // The first case types "bob" against a stored BOB, so letter case must not get a namesake
    // through. The last saves BOB under his own name, so the check has to leave the edited row
    // itself out.
    const Case cases[] = {
        {"new person, name of another", "ACME", "", "bob", true},
        {"new person, name only elsewhere", "CRANES", "", "BOB", false},
        {"renamed to another's name", "ACME", "ANNA", "Bob", true},
        {"own name kept", "ACME", "BOB", "BOB", false},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes are emptied for each case, so that index 0 is the first box of this case.
        boxes.clear();
        // ConNum is part of the snapshot, so a row deleted and written again under the same name
        // would show up as a difference.
        const QStringList before = rows(QStringLiteral("SELECT VNum, Name, ConNum FROM Dozudi_g ORDER BY ConNum"));
        auto user = [&](frmAddContact& f) {
            f.Text1.setText(QString::fromLatin1(c.name));
            f.Command16.click();
            // A refused save leaves the form open, so the user has to close it; an accepted one
            // closes the form by itself.
            if (c.refused) {
                EXPECT_TRUE(f.isLoaded());
                f.Command5.click();
            }
        };
        if (*c.open) {
            openPerson(QString::fromLatin1(c.company), QString::fromLatin1(c.open), user);
        } else {
            chooseCompany(QString::fromLatin1(c.company));
            addPerson(user);
        }
        ASSERT_GE(boxes.count(), 1);
        if (c.refused) {
            EXPECT_EQ(boxes.asked(0).title, "Duplicate Entry");
            EXPECT_EQ(boxes.asked(0).text, "This contact already exists for this company!");
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
            EXPECT_EQ(rows(QStringLiteral("SELECT VNum, Name, ConNum FROM Dozudi_g ORDER BY ConNum")), before);
        } else {
            EXPECT_EQ(boxes.asked(0).title, "Success");
        }
    }
    // BOB is here through the second case, the single one that writes to CRANES.
    EXPECT_THAT(people(QStringLiteral("C3")), ElementsAre("BOB"));
}

TEST_F(ContactFormTest, UpdatingEveryCompanyChangesEveryPersonOfTheOldName)
{
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Anna Berg"));
        f.Text2.setText(QStringLiteral("Owner"));
        // With Check2 ticked the save reaches each company's person of the old name, not just the
        // one opened at ACME.
        f.Check2.setValue(forms::vbChecked);
        f.Command16.click();
    });

    // The ANNA of BOLTS had no work number before, so her X12 shows that the form's unchanged
    // values are written to the other companies as well. The star is the wildcard of the
    // database's own LIKE.
    EXPECT_THAT(rows(QStringLiteral("SELECT VNum, Name, Title, Work FROM Dozudi_g WHERE Name LIKE 'ANNA*' ORDER BY VNum")),
                ElementsAre("A1|ANNA BERG|OWNER|X12", "B2|ANNA BERG|OWNER|X12"));
    // Two rows at two companies change, yet one alert is sent.
    EXPECT_EQ(alerts().size(), 1);  // the shown company's
}

TEST_F(ContactFormTest, UpdatingEveryCompanyIsRefusedWhereItWouldMakeANamesake)
{
    // BOLTS now has both ANNA and ANNA BERG, so renaming every ANNA would give it two people
    // called ANNA BERG. ACME alone would have allowed the new name.
    addPeople({{.companyCode = QStringLiteral("B2"), .name = QStringLiteral("ANNA BERG")}});
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Anna Berg"));
        f.Check2.setValue(forms::vbChecked);
        f.Command16.click();
        EXPECT_TRUE(f.isLoaded());
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Duplicate Entry");
    // The box adds the name of the company where the clash lies, since it need not be the one
    // shown.
    EXPECT_EQ(boxes.asked(0).text, "This contact already exists for this company!" + kCrLf + kCrLf + "BOLTS");
    // The rename is all or nothing: the ANNA of ACME keeps her name too, although the clash is at
    // BOLTS.
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA", "ANNA BERG"));
    EXPECT_THAT(alerts(), IsEmpty());
}

TEST_F(ContactFormTest, ANameOfBlanksIsMissingAndStaysUnsaved)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("   "));
        // The apostrophe is a probe. A save turns it into a backtick, so finding it untouched
        // after the refusal shows that the name is checked before the boxes are rewritten.
        f.Text2.setText(QStringLiteral("it's"));
        f.Command16.click();
        EXPECT_EQ(f.Text2.text(), "it's");  // nothing was changed before the check
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Missing Field");
    EXPECT_EQ(boxes.asked(0).text, "You must enter the name of the contact.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(people(QStringLiteral("C3")), IsEmpty());
}

// A control character the import would refuse is refused by the save as well, named as the import
// names it; the notes keep their line breaks and tabs.
TEST_F(ContactFormTest, AControlCharacterIsRefusedByNameAndTheNotesKeepTheirBreaks)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Carl"));
        // The tab sits in the title, a one-line field, and the box must name that field. The notes
        // further down hold a line break and a tab and are accepted.
        f.Text2.setText(QStringLiteral("Line1\tTabbed"));
        f.Command16.click();
        EXPECT_TRUE(f.visible());
        f.Text2.setText(QStringLiteral("Buyer"));
        f.Text8.setText(QStringLiteral("first\r\n\tsecond"));
        f.Command16.click();
    });

    // At least one box, not exactly one: the second, successful save may add its own after the
    // refusal.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid Character");
    EXPECT_EQ(boxes.asked(0).text, "This entry cannot be saved because its Title holds a control character!");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(people(QStringLiteral("C3")), ElementsAre("CARL"));
}

TEST_F(ContactFormTest, TheBoxesRefuseTheirCharactersAndEnterMovesOn)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        QApplication::processEvents();  // the form becomes the active window, so focus can move
        // The name drops both the colon and the bar, giving "abc", while the title drops just the
        // bar and keeps its colon, giving "xy:z".
        typeInto(f.Text1, QStringLiteral("a:b|c"));
        typeInto(f.Text2, QStringLiteral("x|y:z"));
        typeInto(f.Text8, QStringLiteral("p|q"));
        EXPECT_EQ(f.Text1.text(), "abc");
        EXPECT_EQ(f.Text2.text(), "xy:z");
        EXPECT_EQ(f.Text8.text(), "pq");

        // Enter is tried in two ways, as a typed character here and as a key press on Text7 below.
        // Either must move the focus to the next box, and the name must gain no character from it.
        typeInto(f.Text1, QStringLiteral("\r"));
        EXPECT_EQ(f.Text1.text(), "abc");
        EXPECT_TRUE(f.Text2.hasFocus());
        forms::testing::pressKey(f.Text7, forms::vbKeyReturn);
        EXPECT_TRUE(f.Text8.hasFocus());
        f.Command5.click();
    });
    EXPECT_THAT(people(QStringLiteral("C3")), IsEmpty());
}

// As every other form, the contact form opens on its first field, the name, in either mode.
TEST_F(ContactFormTest, TheFormOpensOnTheNameWhetherAddingOrEditing)
{
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
        // Focus is settled by pending events, so they have to run before hasFocus can be asked.
        QApplication::processEvents();
        EXPECT_TRUE(f.Text1.hasFocus()) << "editing";
        f.Command5.click();
    });
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        QApplication::processEvents();
        EXPECT_TRUE(f.Text1.hasFocus()) << "adding";
        f.Command5.click();
    });
}

TEST_F(ContactFormTest, KeepingTheFormOpenSavesOnePersonAfterAnother)
{
    // Declared outside the lambda so that the picture file exists for as long as the form may read
    // it.
    QTemporaryDir pictures;
    const QString photo = pictures.path() + QStringLiteral("/carl.png");
    ASSERT_TRUE(savePicture(photo, 8, 8, Qt::red));
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    forms::testing::ScriptedDialogs dialogs;
    // The answer is queued before the form opens, because the click on Command1 asks for a file
    // right away.
    dialogs.chooseFile(photo);
    addPerson([&](frmAddContact& f) {
        f.Check1.setValue(forms::vbChecked);
        f.Text1.setText(QStringLiteral("Carl"));
        f.Command1.click();
        f.Command16.click();
        EXPECT_TRUE(f.isLoaded());
        // After a save with Check1 ticked the form is cleared for the next person: no name, no
        // picture path, and imgPic back to the picture that Image1 holds.
        EXPECT_EQ(f.Text1.text(), "");
        EXPECT_EQ(f.grafic.text(), "");
        EXPECT_TRUE(samePicture(f.imgPic.picture(), f.Image1.picture()));
        f.Text1.setText(QStringLiteral("Dora"));
        f.Command16.click();
        f.Command5.click();
    });

    // DORA is saved from the same open form without choosing a picture, so NONE shows that Carl's
    // path was not carried over. The path itself is stored in upper case.
    EXPECT_THAT(rows(QStringLiteral("SELECT Name, xField1 FROM Dozudi_g WHERE VNum = 'C3' ORDER BY Name")),
                ElementsAre("CARL|" + photo.toUpper(), "DORA|NONE"));
    EXPECT_EQ(logLines(QStringLiteral("Added Contact: ")).size(), 2);
}

TEST_F(ContactFormTest, AfterAFailedLoadThePersonCannotBeSaved)
{
    startBrowsing();
    // The person is selected while the database is still there; it is taken away afterwards, so
    // that loading the form is the step that fails.
    showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
    removeContactDatabase();
    modals.onNext<frmAddContact>([&](frmAddContact& f) {
        // The database is back before the save, so the refusal must come from the form remembering
        // its failed load and not from a database that cannot be reached.
        restoreContactDatabase();
        f.Text1.setText(QStringLiteral("ANNA"));
        f.Text2.setText(QStringLiteral("CEO"));
        f.Command16.click();
        EXPECT_TRUE(f.isLoaded());
        f.Command5.click();
    });
    // The script is registered before this click, because the click opens the form and the script
    // has to be waiting for it.
    forms::testing::click(main().Picture14);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "PL334 : Retrieval Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not retrieve data from database." + kCrLf + "("));
    EXPECT_EQ(boxes.asked(1).title, "Cannot Save");
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbCritical);
    EXPECT_THAT(rows(QStringLiteral("SELECT Name, Title FROM Dozudi_g WHERE VNum = 'A1' ORDER BY Name")),
                ElementsAre("ANNA|BUYER", "BOB|"));
    // Just the failed load is logged; the refusal to save shows a box but leaves no log line.
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL334 : Retrieval Error (Pellorin)"));
}

TEST_F(ContactFormTest, AFailedCheckOrWriteIsReportedAndTheFormStaysOpen)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Carl"));
        // With the database gone the save fails at its first read, the check of the name, which is
        // reported as PL308.
        removeContactDatabase();
        f.Command16.click();
        restoreContactDatabase();
        EXPECT_TRUE(f.isLoaded());

        dao::Database locker = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        // An exclusive transaction on a second connection makes the other failure. The check can
        // still read, so the save gets as far as its write and reports PL309.
        locker.beginExclusiveTrans();
        f.Command16.click();
        locker.rollback();
        locker.close();
        EXPECT_TRUE(f.isLoaded());
        // A failed save must leave the main window's boxes for category and company showing, as a
        // successful one does.
        EXPECT_TRUE(main().Combo1.visible());
        EXPECT_TRUE(main().Combo2.visible());
        f.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "PL308 : Retrieval Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not retrieve data from database." + kCrLf + "("));
    EXPECT_EQ(boxes.asked(1).title, "PL309 : Update Error");
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not update database." + kCrLf + "("));
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL308 : Retrieval Error (Pellorin)", "ERROR: PL309 : Update Error (Pellorin)"));
    EXPECT_THAT(people(QStringLiteral("C3")), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
}

TEST_F(ContactFormTest, TheOneSaveWaitsOutAnotherUsersBriefLock)
{
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    dao::Database other = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    int pauses = 0;
    // Takes the place of the pause between two attempts. It ignores the length it is given and
    // counts the calls, and at the second one commits the other user's write, so the save finds
    // the file free at a later attempt.
    SetLockPause([&](std::chrono::milliseconds) {
        if (++pauses == 2 && other.inTransaction())
            other.commitTrans();  // the other user's write ends while this save waits
    });
    addPerson([&](frmAddContact& f) {
        f.Text1.setText(QStringLiteral("Carl"));
        // The lock is taken once the form is open and filled in, so it meets the save and not the
        // loading of the form.
        other.beginExclusiveTrans();
        other.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES ('FROM THE OTHER')"));
        f.Command16.click();
    });
    // The pause handler refers to two locals of this test, so it is removed before they go out of
    // scope.
    SetLockPause(nullptr);
    other.close();

    EXPECT_GE(pauses, 2);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success") << boxes.asked(0).text.toStdString();
    EXPECT_THAT(people(QStringLiteral("C3")), ElementsAre("CARL"));
    // Waiting out a lock is no failure, so the attempts that met it must not appear in the log as
    // errors.
    for (const QString& line : hostLog())
        EXPECT_FALSE(line.startsWith(QLatin1String("ERROR"))) << line.toStdString();
}

TEST_F(ContactFormTest, EveryButtonAndBoxTellsWhatItDoes)
{
    startBrowsing();
    addPerson([&](frmAddContact& f) {
        struct Tip {
            const forms::Control* control;
            const char* text;
        };
        // The table points at controls of the open form, so it is built and checked inside the
        // lambda. The texts are compared character by character, including the two blanks in the
        // title's tip.
        const Tip tips[] = {
            {&f.Text1, "Enter the name of the contact here."},
            {&f.Text2, "Enter the contact's title / position  here."},
            {&f.Text3, "Enter the contact's home phone number here."},
            {&f.Text4, "Enter the contact's work number / extension here."},
            {&f.Text5, "Enter the contact's cellular number here."},
            {&f.Text6, "Enter the contact's pager number / PIN here."},
            {&f.Text7, "Enter the contact's e-mail address here."},
            {&f.Text8, "Notes / Additional Information"},
            {&f.Check1, "Select to keep form visible after saving."},
            {&f.Check2, "Select to update all records using this name."},
            {&f.Command16, "Click to save / update contact information."},
            {&f.Command9, "View previous record."},
            {&f.Command7, "Advance to next record."},
            {&f.Command5, "Click to close the contact information window."},
            {&f.Command8, "Click to display the call timer."},
            {&f.Command1, "Click to select an image file."},
            {&f.Command2, "Click to delete the current image file."},
            {&f.imgPic, "Contact image. Click to view image at normal size."},
            {&f.Picture11, "Increase font size."},
            {&f.Picture8, "Decrease font size."},
            {&f.Picture9, "Return font size to default setting."},
            {&f.Command20, "Click here to copy this information to your clipboard."},
            {&f.Command10, "Click to PRINT contact information."},
            {&f.Command25, "Create a reminder."},
            {&f.Command4, "Click to view calendar."},
            {&f.Picture25, "Click to send e-mail."},
            {&f.cmdMail, "E-Mail contact information."},
        };
        for (const Tip& tip : tips) {
            SCOPED_TRACE(tip.text);
            EXPECT_EQ(tip.control->toolTipText(), QString::fromLatin1(tip.text));
        }
        f.Command5.click();
    });
}

TEST_F(ContactFormTest, AddingWhileNoCompanyIsShownOpensNothing)
{
    // A category without companies is the way to a main window that shows no company.
    site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    startBrowsing();
    chooseCategory(QStringLiteral("EMPTY"));

    forms::testing::click(main().Picture6);

    // No user is scripted for the form here; the test passes if the click on Picture6 opens no
    // modal window at all.
    EXPECT_THAT(modals.shown(), IsEmpty());
}

}  // namespace
