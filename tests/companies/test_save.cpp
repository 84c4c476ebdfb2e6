// Saving a new or copied company from the entry form: the checks and their boxes, the stored row,
// the people of a copied company, NextNum, the alert, the log line and the main window.
#include "company_fixture.h"

#include "admin/frmAdmin.h"
#include "companies/frmAddParams.h"
#include "platform/automation/automation.h"
#include "browser/access_rights.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "support/first_attempt_locked.h"
#include "data/settings_store.h"
#include "data/settings_screens.h"
#include "common/settings.h"
#include "host/window_hooks.h"
#include "platform/forms/testing.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTimer>
#include <gmock/gmock.h>
#include <iostream>
#include <optional>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
namespace t = forms::testing;

namespace {

// The expected row in the first test follows this order, joined with "|". A column added here must
// be added at the same place there.
const QString kListing = QStringLiteral(
    "Vendor_Number, Company_Name, Address1, City, State, Country, Telephone, Notes, Last_Update, Last_By, Logo_Path, "
    "Category, Rating, xField1, xField6");

// Starts with one well-filled company, ACME, and two people of it, so that a copy has something to
// carry over. Tests that do not ask for hand-typed codes work with system codes, the first of them
// 1000 unless NextNum is set.
class SaveTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        exec(QStringLiteral("INSERT INTO gState (State) VALUES ('OHIO')"));
        exec(QStringLiteral("INSERT INTO gCountry (Country) VALUES ('USA')"));
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .address1 = QStringLiteral("1 MAIN ST"), .city = QStringLiteral("DAYTON"),
                       .state = QStringLiteral("OHIO"), .country = QStringLiteral("USA"),
                       .telephone = QStringLiteral("555-1000"), .notes = QStringLiteral("Ring twice.")}});
        addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("O'NEIL"), .title = QStringLiteral("BUYER")},
                   {.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")}});
        // ANNA gets real NULLs. They let the copy tests tell the original, read back as "<null>",
        // from its copy, which holds empty strings.
        exec(QStringLiteral("UPDATE Dozudi_g SET Notes = NULL, Title = NULL WHERE Name = 'ANNA'"));
        // The blanks, small letters and apostrophe are there on purpose: Last_By is expected as
        // "PAT O'BRIEN", trimmed and in capitals but with its apostrophe kept, unlike the
        // company's name.
        Host().strUserFullName = QStringLiteral(" Pat O'Brien ");
    }
    // Call it before start(), as the tests here do.
    void useHandTypedCodes() { setSecurity(QStringLiteral("AutoInc"), QStringLiteral("0")); }
    // A user fills a new company and saves it.
    void fillAndSave(frmAddEntry& f, const QString& code, const QString& name)
    {
        // With system codes the box is locked and already holds the offered code. `code` is then
        // ignored, and callers pass an empty string.
        if (!f.Text1.locked())
            typeInto(f.Text1, code);
        typeInto(f.Text2, name);
        f.Command16.click();
    }
    // One "Name|Title|Notes" string for each person, sorted by name so that lists can be compared
    // whole.
    QStringList people(const QString& code)
    {
        return rows(QStringLiteral("SELECT Name, Title, Notes FROM Dozudi_g WHERE VNum = ? ORDER BY Name"), {code});
    }
};

TEST_F(SaveTest, AddingWithAHandTypedCodeStoresTheCleanedRowAndShowsIt)
{
    useHandTypedCodes();
    // With hand-typed codes the save must leave this number alone, so it is still 57 at the end.
    setSecurity(QStringLiteral("NextNum"), QStringLiteral("57"));
    start();
    // The values are typed untidily to show the cleaning. " b'2 " is stored as "B`2": trimmed, in
    // capitals, the apostrophe turned into a backtick. The notes keep their letter case, lose the
    // outer blanks, and their lone carriage return becomes a full line break.
    whenEntryFormShows([&](frmAddEntry& f) {
        typeInto(f.Text4, QStringLiteral(" 2 o'neil road "));
        typeInto(f.Text6, QStringLiteral("akron"));
        pick(f.Combo1, QStringLiteral("OHIO"));
        pick(f.Combo3, QStringLiteral("VENDORS"));
        typeInto(f.Text7, QStringLiteral("  Don't call\rafter five.  "));
        fillAndSave(f, QStringLiteral(" b'2 "), QStringLiteral(" bolt's and nuts "));
        EXPECT_EQ(f.Text1.text(), "B`2");  // the boxes show what was stored
    });

    main().Command14.click();

    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    // The empty places are Country, Telephone and Logo_Path, which were not filled. The rating of
    // a new company is 2, and the two attributes hold a single blank, not an empty string.
    EXPECT_EQ(listing(QStringLiteral("B`2"), kListing),
              "B`2|BOLT`S AND NUTS|2 O`NEIL ROAD|AKRON|OHIO|||Don`t call\r\nafter five.|" + today +
                  "|PAT O'BRIEN||VENDORS|2| | ");
    EXPECT_EQ(security(QStringLiteral("NextNum")), "57");
    EXPECT_EQ(alertsNaming(QStringLiteral("BOLT`S AND NUTS")), 1);
    EXPECT_THAT(hostLog(), ElementsAre("Added Entry: BOLT`S AND NUTS (Pellorin)"));
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully added."));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
    EXPECT_EQ(main().Combo1.text(), "VENDORS");
    EXPECT_EQ(main().Combo2.text(), "BOLT`S AND NUTS");
    EXPECT_EQ(main().Label22.caption(), "B`2 ");
    EXPECT_EQ(modals.leftOpen(), 0);
    // The entry form must be gone after a save that does not keep it open, not merely hidden.
    EXPECT_FALSE(forms::holder<frmAddEntry>().peek());
}

TEST_F(SaveTest, AddingWithSystemCodesStoresTheOfferedCodeAndStepsNextNumPastIt)
{
    // With 57 and 58 in use, the form must offer 59. NextNum is already moved to 59 when the form
    // opens, and the save then steps it to 60.
    addCompanies({{.code = QStringLiteral("57"), .name = QStringLiteral("FIFTY-SEVEN")},
                  {.code = QStringLiteral("58"), .name = QStringLiteral("FIFTY-EIGHT")}});
    setSecurity(QStringLiteral("NextNum"), QStringLiteral("57"));
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        EXPECT_EQ(f.Text1.text(), "59");
        EXPECT_TRUE(f.Text1.locked());
        EXPECT_EQ(security(QStringLiteral("NextNum")), "59");
        fillAndSave(f, QString(), QStringLiteral("Gears"));
    });

    main().Command14.click();

    // No category was picked, so the row shows the form's default, GENERAL.
    EXPECT_EQ(listing(QStringLiteral("59"), QStringLiteral("Company_Name, Category")), "GEARS|GENERAL");
    EXPECT_EQ(security(QStringLiteral("NextNum")), "60");
    EXPECT_EQ(main().Label22.caption(), "59 ");
}

// After the save only NextNum is read again: the settings and the administration screen then stand as
// reading all of them again would leave them.
TEST_F(SaveTest, AfterASaveWithSystemCodesTheSettingsStandAsAFullReadLeavesThem)
{
    setSecurity(QStringLiteral("NextNum"), QStringLiteral("70"));
    start();
    whenEntryFormShows([&](frmAddEntry& f) { fillAndSave(f, QString(), QStringLiteral("Valves")); });
    // Collects the administration screen's NextNum box and the settings a full read fills, so that
    // both sides of the comparison are built the same way.
    const auto state = [] {
        const Settings& st = AppSettings();
        return QStringList{forms::get<frmAdmin>().Text5.text(), QString::number(st.bytAutoInc),
                           QString::number(st.bytSysClose), QString::number(st.sysCloseRead), st.strStCat,
                           QString::number(st.blnBypassConfirm), QString::number(st.intNoteFontSize)};
    };

    main().Command14.click();

    EXPECT_EQ(security(QStringLiteral("NextNum")), "71");
    // Taken before LoadSecuritySettings() below, which would hide any value the save had left
    // stale. The check for 71 proves that NextNum itself was read again; without it, two equally
    // stale states would pass.
    const QStringList afterSave = state();
    EXPECT_EQ(afterSave.value(0), "71");
    LoadSecuritySettings();
    EXPECT_EQ(afterSave, state());
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully added."));
}

// A system code is the system's to choose: one another user took while the form was open (here
// after the save's first check, and before it) is replaced by the next free one, and the user is told.
TEST_F(SaveTest, ASystemCodeTakenMeanwhileIsReplacedByTheNextFreeOneAndTheUserIsTold)
{
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "add");
        // Both passes start from 57, because the save of the first pass moved the number on to 60.
        setSecurity(QStringLiteral("NextNum"), QStringLiteral("57"));
        start();
        chooseCompany(QStringLiteral("ACME"));
        if (copy)
            boxes.answerNext(forms::vbYes);
        whenEntryFormShows([&](frmAddEntry& f) {
            // The offered code is checked before the other user's companies are added, so the
            // clash arises while the form is open. Both 57 and 58 are then taken, and the save has
            // to go on to 59.
            ASSERT_EQ(f.Text1.text(), "57");
            // another user adds two companies, the first with the offered code
            addCompanies({{.code = QStringLiteral("57"), .name = QStringLiteral("EARLY BIRD")},
                          {.code = QStringLiteral("58"), .name = QStringLiteral("LATE BIRD")}});
            fillAndSave(f, QString(), QStringLiteral("Gears"));
            EXPECT_EQ(f.Text1.text(), "59");
        });

        (copy ? main().Command19 : main().Command14).click();

        EXPECT_EQ(listing(QStringLiteral("59"), QStringLiteral("Company_Name")), "GEARS");
        EXPECT_EQ(listing(QStringLiteral("57"), QStringLiteral("Company_Name")), "EARLY BIRD");
        EXPECT_EQ(security(QStringLiteral("NextNum")), "60");
        if (copy) {
            EXPECT_THAT(people(QStringLiteral("59")), ElementsAre("ANNA||", "O'NEIL|BUYER|"));
        }
        // A copy first asks about the contacts, so its box about the code is the second one. An
        // add shows two boxes and a copy three.
        const qsizetype first = copy ? 1 : 0;
        ASSERT_EQ(boxes.count(), first + 2);
        EXPECT_EQ(boxes.asked(first).title, "Company Code Assigned");
        EXPECT_EQ(boxes.asked(first).text, "The company code 57 was taken by another user while this entry was open.\r\n"
                                           "The company has been saved under the code 59.");
        EXPECT_EQ(boxes.asked(first).icon(), forms::vbInformation);
        EXPECT_EQ(boxes.asked(first + 1).text, "Record has been successfully added.");
        EXPECT_EQ(main().Label22.caption(), "59 ");
        EXPECT_THAT(hostLog(), Contains(QStringLiteral("Added Entry: GEARS (Pellorin)")));

        // Puts back what the next pass counts on: no open form, no recorded boxes or host calls,
        // and the codes 57 to 59 free again. The people copied to 59 belong to the copy pass.
        forms::discardAllForms();
        boxes.clear();
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number IN ('57', '58', '59')"));
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = '59'"));
        host.library().clearCalls();
    }
}

// The company's row and NextNum commit together: another user reading gSecplg.mdb when the save
// commits makes the commit wait or fail as a whole, never store the company without NextNum.
TEST_F(SaveTest, ACommitHeldUpOnNextNumsFileStoresBothOrNeither)
{
    setSecurity(QStringLiteral("NextNum"), QStringLiteral("57"));
    start();
    // the reader lets go while the frame pauses after the first locked attempt
    testsupport::FirstAttemptLocked lock;
    whenEntryFormShows([&](frmAddEntry& f) {
        // The reader opens a transaction and reads NextNum. Closing the recordset does not end the
        // transaction, so the file is still held when the save comes to commit.
        dao::Database& reader = lock.otherUserOf(site.securityFile());
        reader.beginTrans();
        reader.openRecordset(QStringLiteral("SELECT NextNum FROM gSecurity")).close();
        fillAndSave(f, QString(), QStringLiteral("Gears"));
    });

    main().Command14.click();

    // At least one pause shows that the save really met the lock. Without this check the test
    // would also pass if the reader had held nothing.
    EXPECT_GE(lock.pauses(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully added."));
    // The query goes by name, so a retry that stored the company twice would show up as a second
    // row.
    EXPECT_EQ(rows(QStringLiteral("SELECT Vendor_Number, Company_Name FROM Listing WHERE Company_Name = 'GEARS'")),
              QStringList{"57|GEARS"});
    EXPECT_EQ(security(QStringLiteral("NextNum")), "58");
    EXPECT_THAT(hostLog(), ElementsAre("Added Entry: GEARS (Pellorin)"));
}

TEST_F(SaveTest, EachRefusalShowsItsBoxLeavesTheFormOpenAndStoresNothing)
{
    // code N1, name NEW, and `text` put into `box` whole, as a paste the box does not cut would
    const auto newCompanyHolding = [](forms::TextBox frmAddEntry::*box, const char* text) {
        // `box` and `text` are captured by value because the returned action runs long after this
        // call has ended.
        return [box, text](frmAddEntry& f) {
            typeInto(f.Text1, "n1");
            typeInto(f.Text2, "new");
            (f.*box).setText(QString::fromLatin1(text));
        };
    };
    // One refused save: how the form is filled, the single box expected, and whether the lookup
    // window opens after it.
    struct Case {
        const char* name;
        const char* autoInc;
        std::function<void(frmAddEntry&)> fill;
        QString box;  // "title: text"
        int icon;
        bool lookupOpens;
    };
    // The duplicates are typed as "a1" and " acme ", so they are only found if the check runs on
    // the cleaned values A1 and ACME. A code of blanks counts as no code at all.
    const Case cases[] = {
        {"code of blanks", "0", [](frmAddEntry& f) { typeInto(f.Text1, "   "); typeInto(f.Text2, "x"); },
         "Missing Field: You must assign a company code to this entry.", forms::vbExclamation, false},
        {"no name", "0", [](frmAddEntry& f) { typeInto(f.Text1, "N1"); },
         "Missing Field: You must enter a Company Name.", forms::vbExclamation, false},
        {"no category", "0",
         [](frmAddEntry& f) {
             typeInto(f.Text1, "N1");
             typeInto(f.Text2, "NEW");
             // A new form starts with a category chosen, so it has to be taken away for this case.
             f.Combo3.setListIndex(-1);
         },
         "Missing Field: You assign this entry to a Category.", forms::vbExclamation, true},
        {"apostrophe in the picture path", "0",
         [](frmAddEntry& f) {
             // An apostrophe in a name or address becomes a backtick, but in the path it is
             // refused, since changing it would name another file.
             typeInto(f.Text1, "n1");
             typeInto(f.Text2, "new");
             typeInto(f.Text3, "/pics/o'neil.png");
         },
         "Invalid Character: Apostrophe marks are not allowed.", forms::vbCritical, false},
        // what the import refuses, named as it names it: a tab in a line's box, a bell in the notes
        {"a tab in the first address line", "0", newCompanyHolding(&frmAddEntry::Text4, "Line1\tTabbed"),
         "Invalid Character: This entry cannot be saved because its Address1 holds a control character!",
         forms::vbCritical, false},
        {"a bell in the notes", "0", newCompanyHolding(&frmAddEntry::Text7, "line\r\n\tring\a"),
         "Invalid Character: This entry cannot be saved because its Notes holds a control character!",
         forms::vbCritical, false},
        {"code taken, typed by hand", "0", [](frmAddEntry& f) { typeInto(f.Text1, "a1"); typeInto(f.Text2, "new"); },
         "Duplicate Company Code: The assigned COMPANY CODE is already being used. You must enter a different company "
         "code.",
         forms::vbCritical, false},
        {"name taken", "0", [](frmAddEntry& f) { typeInto(f.Text1, "N1"); typeInto(f.Text2, " acme "); },
         "Duplicate Company Name: The assigned COMPANY NAME is currently being used by another record. You must "
         "change the COMPANY NAME field.",
         forms::vbCritical, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSecurity(QStringLiteral("AutoInc"), QString::fromLatin1(c.autoInc));
        start();
        boxes.clear();
        // The rows are counted before and after, which shows that the refused save added none.
        const QStringList before = rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number"));
        // The list of shown windows grows over all the cases. Remembering its length lets the
        // check below look only at the windows of this one.
        const qsizetype shownBefore = modals.shown().size();
        QString typedPath;
        whenEntryFormShows([&](frmAddEntry& f) {
            c.fill(f);
            // Kept from before the save, to show that a refusal does not rewrite the path the user
            // typed.
            typedPath = f.Text3.text();
            f.Command16.click();
            EXPECT_TRUE(f.visible());
            EXPECT_EQ(f.Text3.text(), typedPath);
        });

        main().Command14.click();

        EXPECT_THAT(boxTexts(), ElementsAre(c.box));
        EXPECT_EQ(boxes.asked(0).icon(), c.icon);
        EXPECT_EQ(rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number")).size(), before.size());
        EXPECT_EQ(modals.shown().mid(shownBefore).contains("frmLookup"), c.lookupOpens);
        EXPECT_THAT(hostLog(), IsEmpty());
        // A refused form stays open, so it is dropped here and the next case begins with a new
        // one.
        forms::discardAllForms();
        exec(QStringLiteral("DELETE FROM Listing WHERE Company_Name = 'EARLY BIRD'"));
    }
}

TEST_F(SaveTest, TheRefusalBoxesPutTheFocusWhereTheUserMustType)
{
    useHandTypedCodes();
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        typeInto(f.Text1, QStringLiteral("a1"));
        typeInto(f.Text2, QStringLiteral("new co"));
        // The focus is first moved to a box that no refusal chooses. Otherwise it could still be
        // in Text1 from the typing, and the check would prove nothing.
        f.Text6.setFocus();
        f.Command16.click();
        EXPECT_TRUE(f.Text1.hasFocus());
        EXPECT_EQ(f.Text1.text(), "A1");
        EXPECT_EQ(f.Text2.text(), "NEW CO");  // cleaned, although refused

        typeInto(f.Text1, QStringLiteral("n1"));
        typeInto(f.Text2, QStringLiteral("acme"));
        f.Text6.setFocus();
        f.Command16.click();
        EXPECT_TRUE(f.Text2.hasFocus());

        // The name is still ACME, which is taken, yet the focus goes to the path: the apostrophe
        // is refused before the duplicate name is looked for.
        typeInto(f.Text3, QStringLiteral("o'pic"));
        f.Command16.click();
        EXPECT_TRUE(f.Text3.hasFocus());
        EXPECT_EQ(f.Text2.text(), "ACME");
    });

    main().Command14.click();

    EXPECT_EQ(boxes.count(), 3);
}

TEST_F(SaveTest, ACopyAsksWhetherThePeopleComeAlong)
{
    for (const int answer : {forms::vbYes, forms::vbNo}) {
        SCOPED_TRACE(answer == forms::vbYes ? "Yes" : "No");
        // Removes the copy and the people stored by the previous pass, so that code 1000 and the
        // name ACME WEST are free again.
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number <> 'A1'"));
        exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum <> 'A1'"));
        start();
        chooseCompany(QStringLiteral("ACME"));
        boxes.clear();
        // Queued before the copy is started, since the question is asked along the way.
        boxes.answerNext(answer);
        whenEntryFormShows([&](frmAddEntry& f) { fillAndSave(f, QString(), QStringLiteral("ACME WEST")); });

        main().Command19.click();

        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, "Would you like to COPY the existing CONTACTS?");
        EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbInformation);
        EXPECT_EQ(boxes.asked(0).title, "Pellorin");  // the application's title: the box has none of its own
        EXPECT_EQ(listing(QStringLiteral("1000"), QStringLiteral("Company_Name, Address1, City, State, Country, Telephone, "
                                                                 "Notes, Category")),
                  "ACME WEST|1 MAIN ST|DAYTON|OHIO|USA|555-1000|Ring twice.|VENDORS");
        // The copied people hold empty strings where ANNA has NULL, while ANNA herself must keep
        // her NULLs: the copy may not touch the original's rows.
        const QStringList copied = answer == forms::vbYes ? QStringList{"ANNA||", "O'NEIL|BUYER|"} : QStringList{};
        EXPECT_EQ(people(QStringLiteral("1000")), copied);
        EXPECT_EQ(people(QStringLiteral("A1")), (QStringList{"ANNA|<null>|<null>", "O'NEIL|BUYER|"}));
        EXPECT_EQ(main().Combo2.text(), "ACME WEST");
        forms::discardAllForms();
        // The save moved the number on, and the second pass expects its copy under 1000 too.
        setSecurity(QStringLiteral("NextNum"), QStringLiteral("1000"));
    }
}

TEST_F(SaveTest, KeepingTheFormPreparesItForTheNextCompany)
{
    // With this key set the success box is not shown, which is why no box at all is expected at
    // the end of the test.
    setKey(QStringLiteral("BCONF"), QStringLiteral("1"));
    setSecurity(QStringLiteral("StCountry"), QStringLiteral("USA"));
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        // This box keeps the form open after a save and prepares it for another company.
        f.Check1.setValue(forms::vbChecked);
        typeInto(f.Text4, QStringLiteral("somewhere"));
        typeInto(f.Text7, QStringLiteral("kept"));
        pick(f.Combo3, QStringLiteral("VENDORS"));
        fillAndSave(f, QString(), QStringLiteral("first"));

        EXPECT_TRUE(f.visible());
        EXPECT_EQ(f.caption(), "Add Entry");
        // The form now offers the next code, 1001. The name and address are emptied, the notes
        // stay as typed, the category goes back to the default, and the country is the one set as
        // StCountry.
        EXPECT_EQ(f.Text1.text(), "1001");
        EXPECT_EQ(f.Text2.text(), "");
        EXPECT_EQ(f.Text4.text(), "");
        EXPECT_EQ(f.Text7.text(), "kept");
        EXPECT_EQ(f.Combo3.text(), "GENERAL");
        EXPECT_EQ(f.Combo2.text(), "USA");
        EXPECT_TRUE(f.Text2.hasFocus());  // the locked code box hands the focus on

        // Saved from the form as it was prepared, without picking a category. The second row is
        // therefore in GENERAL, although the first went to VENDORS.
        fillAndSave(f, QString(), QStringLiteral("second"));
    });

    main().Command14.click();

    EXPECT_THAT(boxTexts(), IsEmpty());  // confirmations bypassed
    EXPECT_EQ(listing(QStringLiteral("1000"), QStringLiteral("Company_Name, Category")), "FIRST|VENDORS");
    EXPECT_EQ(listing(QStringLiteral("1001"), QStringLiteral("Company_Name, Category")), "SECOND|GENERAL");
    EXPECT_THAT(hostLog(), ElementsAre("Added Entry: FIRST (Pellorin)", "Added Entry: SECOND (Pellorin)"));
}

// A write that fails half-way leaves nothing: here NextNum's database is held by another user for
// the whole save, after the company's row and its copied people were written.
TEST_F(SaveTest, AWriteThatCannotFinishLeavesNoHalfCompanyAndNoCopiedPeople)
{
    start();
    chooseCompany(QStringLiteral("ACME"));
    boxes.answerNext(forms::vbYes);
    std::optional<dao::Database> other;
    whenEntryFormShows([&](frmAddEntry& f) {
        other = dao::Engine::openDatabase(site.securityFile(), site_secrets::connectString());
        // The exclusive transaction is opened only now, when the form is already showing, so the
        // offered code could still be read and written. It is held over the whole of the save.
        other->beginExclusiveTrans();
        other->execute(QStringLiteral("UPDATE gSecurity SET NextNum = NextNum"));
        fillAndSave(f, QString(), QStringLiteral("ACME WEST"));
        // Must come before the checks after the click, which read NextNum from the same database.
        other->rollback();
        EXPECT_TRUE(f.visible());
    });

    main().Command19.click();

    ASSERT_EQ(boxes.count(), 2);
    // Box 0 is the question about the contacts, so the error is box 1.
    EXPECT_EQ(boxes.asked(1).title, "PL307 : Unable to Save Entry");
    // Only the start is compared, because the text in brackets comes from the database engine.
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not update database.\r\n("));
    // The company's row and its people were written before the lock was met, so empty results here
    // mean those writes were undone. The alert must be missing too, and the log must hold only the
    // error.
    EXPECT_EQ(listing(QStringLiteral("1000"), QStringLiteral("Company_Name")), "");
    EXPECT_THAT(people(QStringLiteral("1000")), IsEmpty());
    EXPECT_EQ(security(QStringLiteral("NextNum")), "1000");
    EXPECT_EQ(alertsNaming(QStringLiteral("ACME WEST")), 0);
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL307 : Unable to Save Entry (Pellorin)"));
}

TEST_F(SaveTest, AValueTooLongForItsColumnStoresNothing)
{
    // The name has 41 characters and goes into Last_By, a value the user cannot correct in the
    // form. The save must fail as a whole, not cut the name, and NextNum stays at 1000.
    Host().strUserFullName = QStringLiteral("A FULL NAME LONGER THAN THIRTY CHARACTERS");
    start();
    whenEntryFormShows([&](frmAddEntry& f) { fillAndSave(f, QString(), QStringLiteral("LONG NAMES")); });

    main().Command14.click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL307 : Unable to Save Entry");
    EXPECT_EQ(boxes.asked(0).text, "Could not update database.\r\n(DAO.Database: 3163: The field is too small to accept "
                                   "the amount of data you attempted to add.  Try inserting or pasting less data.)");
    EXPECT_EQ(listing(QStringLiteral("1000"), QStringLiteral("Company_Name")), "");
    EXPECT_EQ(security(QStringLiteral("NextNum")), "1000");
}

// Another instance of the add-in saves the same company while this one waits for the answer to the
// copy question, after its own checks found the code and the name free: the write checks again and
// refuses, and the other user's company stays as they stored it.
TEST_F(SaveTest, ASaveRacingAnotherProcessGetsTheDuplicateBox)
{
    useHandTypedCodes();
    start();
    chooseCompany(QStringLiteral("ACME"));
    // The second instance is this same test program, run with a filter for the one test below. The
    // environment variable tells it which site to open, so both processes work on the same
    // databases.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELLORIN_RACE_SITE"), site.root());
    other.setProcessEnvironment(env);
    // Error output is passed straight through, while standard output stays a pipe for the "ready"
    // and "saved" lines.
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SaveRaceInstance.*")});
    ASSERT_TRUE(other.waitForStarted());
    // Reads past other lines, such as GoogleTest's own output, until the wanted one. Lines already
    // buffered are tried first, because waiting answers only to new data. Gives false when nothing
    // arrives for 60 seconds or the process ends.
    auto awaitLine = [&](const QByteArray& wanted) {
        while (other.canReadLine() || other.waitForReadyRead(60000))
            if (other.readLine().trimmed() == wanted)
                return true;
        return false;
    };
    // The other instance has to finish its start-up first, or its save might come too late for the
    // gap this test aims at.
    ASSERT_TRUE(awaitLine("ready"));

    boxes.answerNext(forms::vbYes);
    bool otherSaved = false;
    whenEntryFormShows([&](frmAddEntry& f) {
        typeInto(f.Text1, QStringLiteral("R1"));
        typeInto(f.Text2, QStringLiteral("RACER"));
        // runs in the one pass of events after the copy question
        QTimer::singleShot(0, [&] {
            // Blocks until the other instance reports its save. When this form goes on to write,
            // the code R1 and the name RACER, which its own checks found free, are therefore both
            // taken.
            other.write("go\n");
            otherSaved = awaitLine("saved");
        });
        f.Command16.click();
        EXPECT_TRUE(f.visible());
    });

    main().Command19.click();

    // Proves that the other save really happened in between; otherwise a duplicate box could have
    // another cause.
    EXPECT_TRUE(otherSaved);
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    // GoogleTest exits with 0 only if its tests passed, so this brings the other instance's own
    // checks into this test.
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_THAT(boxTexts(), ElementsAre("Pellorin: Would you like to COPY the existing CONTACTS?",
                                        "Duplicate Company Code: The assigned COMPANY CODE is already being used. You "
                                        "must enter a different company code."));
    // The empty address shows whose row it is: the other instance typed none, while this copy of
    // ACME would have stored 1 MAIN ST.
    EXPECT_EQ(rows(QStringLiteral("SELECT Company_Name, Address1 FROM Listing WHERE Vendor_Number = 'R1'")),
              QStringList{"RACER|"});
    EXPECT_THAT(people(QStringLiteral("R1")), IsEmpty());
    EXPECT_THAT(hostLog(), Not(Contains("Added Entry: RACER (Pellorin)")));
}

// The other instance of the test above (skipped when run on its own).
TEST(SaveRaceInstance, AddsTheSameCompanyWhenTold)
{
    // The variable is set only by the test above. Without it there is no site to work on, so a
    // normal run of all tests skips this one.
    const QString root = qEnvironmentVariable("PELLORIN_RACE_SITE");
    if (root.isEmpty())
        GTEST_SKIP() << "runs as another instance of ASaveRacingAnotherProcessGetsTheDuplicateBox";
    // Both variables must be set before reload(), which reads the secrets again for this site.
    qputenv("PELLORIN_SECRETS", (root + QStringLiteral("/secrets/site.secrets")).toLocal8Bit());
    qputenv("PELLORIN_PROGRAM_DIR", (root + QStringLiteral("/program")).toLocal8Bit());
    site_secrets::reload();
    // Stands in for the host's library and answers each call with an empty value, so this process
    // runs without a host.
    struct SilentHostLibrary : automation::Object {
        vb::Variant call(const QString&, const automation::Args&) override { return {}; }
    };
    automation::registerFactory(QStringLiteral("vuruvod.clsMorv"), [] { return std::make_shared<SilentHostLibrary>(); });
    forms::testing::ScriptedBoxes boxes;
    forms::testing::ModalDriver modals;
    Host().strAccessLevel = QStringLiteral("2");
    Host().strUserFullName = QStringLiteral("OTHER USER");
    // Points the add-in at the data of the site the other process made. This test uses no
    // CompanyTest fixture and sets up by hand what it needs.
    Retry().strDataPath = site::Layout::of(root + QStringLiteral("/site")).dataDir;
    Retry().intRetryCount = 50;
    RegisterWindowHooks();
    LoadSecuritySettings();
    ApplyAccessRights();
    LoadCategoryCombos();
    // Ending the line with endl also flushes it. Left in the buffer of a pipe, the word would not
    // reach the other process, which would go on waiting.
    std::cout << "ready" << std::endl;
    std::string go;
    // Holds the save back until the other process writes its line, which it does between its own
    // checks and its write.
    std::getline(std::cin, go);

    // Only the code and the name are filled in, so the stored row has an empty address, which the
    // other process uses to recognise it.
    modals.onNext<frmAddEntry>([](frmAddEntry& f) {
        f.Text1.setText(QStringLiteral("R1"));
        f.Text2.setText(QStringLiteral("RACER"));
        f.Command16.click();
    });
    forms::get<frmMain>().Command14.click();

    std::cout << "saved" << std::endl;
    // A single box means that the save went through at once, without a refusal or an error.
    EXPECT_EQ(boxes.shown().size(), 1u);  // the success box
    automation::unregisterFactory(QStringLiteral("vuruvod.clsMorv"));
    forms::discardAllForms();
}

}  // namespace

namespace {

// Takes over the company, people and user name of SaveTest and adds a way to fill the entire form.
// The tag separates the values of an add from those of a later edit.
class EveryColumnTest : public SaveTest {
protected:
    // Each box of the entry form typed (or chosen) with a value of its own, tagged `tag`; the attributes
    // through the attributes window.
    void fillEveryBox(frmAddEntry& f, const QString& tag);
};

void EveryColumnTest::fillEveryBox(frmAddEntry& f, const QString& tag)
{
    // Every box gets a different text, so two swapped columns cannot cancel out. With tag "A",
    // Text2 is typed as "name A" and expected back as "NAME A".
    const std::pair<forms::TextBox*, const char*> typed[] = {
        {&f.Text2, "name"},   {&f.Text3, "/pics/logo"}, {&f.Text4, "address one"}, {&f.Text5, "address two"},
        {&f.Text6, "city"},   {&f.Text8, "zip"},        {&f.Text15, "web"},        {&f.Text16, "mail"},
        {&f.Text10, "phone"}, {&f.Text12, "fax"},       {&f.Text14, "cell"},       {&f.Text11, "alt"},
        {&f.Text13, "pager"}, {&f.Text7, "Notes"},
    };
    for (const auto& [box, text] : typed)
        typeInto(*box, QString::fromLatin1(text) + QLatin1Char(' ') + tag);
    // These three are chosen from lists, so the entries for the tag must be in their tables before
    // the window starts.
    pick(f.Combo1, QStringLiteral("STATE ") + tag);
    pick(f.Combo2, QStringLiteral("COUNTRY ") + tag);
    pick(f.Combo3, QStringLiteral("CATEGORY ") + tag);
    // Registered before cmdAttributes is clicked, as that click opens the window. `tag` is
    // captured by value, and attribute 1 belongs to values()[0].
    modals.onNext<frmAddParams>([tag](frmAddParams& p) {
        for (std::size_t i = 0; i < 6; ++i)
            CompanyTest::typeInto(*p.values()[i], QStringLiteral("attribute %1 ").arg(i + 1) + tag);
        p.cmdSave.click();
    });
    // The attributes are entered before the caller saves the form, so the one save stores them
    // with everything else.
    f.cmdAttributes.click();
}

// The 25 columns the entry form stores, as a save of fillEveryBox(tag) leaves them.
QString everyColumn(const QString& tag, const QString& today)
{
    // The order must match the column list in the test below. The date and the user name carry no
    // tag because the save supplies them, and the notes are the one text not turned into capitals
    // by the form.
    return QStringList{QStringLiteral("NAME ") + tag, QStringLiteral("ADDRESS ONE ") + tag, QStringLiteral("ADDRESS TWO ") + tag,
                       QStringLiteral("CITY ") + tag, QStringLiteral("STATE ") + tag, QStringLiteral("ZIP ") + tag,
                       QStringLiteral("COUNTRY ") + tag, QStringLiteral("WEB ") + tag, QStringLiteral("MAIL ") + tag,
                       QStringLiteral("PHONE ") + tag, QStringLiteral("FAX ") + tag, QStringLiteral("CELL ") + tag,
                       QStringLiteral("ALT ") + tag, QStringLiteral("PAGER ") + tag, today, QStringLiteral("PAT O'BRIEN"),
                       QStringLiteral("/PICS/LOGO ") + tag, QStringLiteral("CATEGORY ") + tag, QStringLiteral("Notes ") + tag,
                       QStringLiteral("ATTRIBUTE 1 ") + tag, QStringLiteral("ATTRIBUTE 2 ") + tag,
                       QStringLiteral("ATTRIBUTE 3 ") + tag, QStringLiteral("ATTRIBUTE 4 ") + tag,
                       QStringLiteral("ATTRIBUTE 5 ") + tag, QStringLiteral("ATTRIBUTE 6 ") + tag}
        .join(QLatin1Char('|'));
}

}  // namespace

// Every box lands in its own column, when a company is added and when every box of it is edited.
TEST_F(EveryColumnTest, EachBoxIsStoredInItsOwnColumnWhenAddingAndWhenEditing)
{
    useHandTypedCodes();
    exec(QStringLiteral("UPDATE Keys SET Val = 'Region' WHERE Key = 'ATTR5H'"));
    exec(QStringLiteral("UPDATE Keys SET Val = 'Zone' WHERE Key = 'ATTR6H'"));
    for (const char* tag : {"A", "B"}) {
        // Both tags are inserted before start(), so the lists read then already hold the entries
        // for the add and for the edit.
        exec(QStringLiteral("INSERT INTO gState (State) VALUES (?)"), {QStringLiteral("STATE ") + tag});
        exec(QStringLiteral("INSERT INTO gCountry (Country) VALUES (?)"), {QStringLiteral("COUNTRY ") + tag});
        exec(QStringLiteral("INSERT INTO Categories (Category) VALUES (?)"), {QStringLiteral("CATEGORY ") + tag});
    }
    const QString columns = QStringLiteral(
        "Company_Name, Address1, Address2, City, State, ZipCode, Country, WebSite, EMail, Telephone, Fax, Cell, AltPhone, "
        "Pager, Last_Update, Last_By, Logo_Path, Category, Notes, xField1, xField2, xField3, xField4, xField5, xField6");
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    start();
    chooseCompany(QStringLiteral("ACME"));

    whenEntryFormShows([&](frmAddEntry& f) {
        typeInto(f.Text1, QStringLiteral("n1"));
        fillEveryBox(f, QStringLiteral("A"));
        f.Command16.click();
    });
    main().Command14.click();
    EXPECT_EQ(listing(QStringLiteral("N1"), columns), everyColumn(QStringLiteral("A"), today));
    // The rating has no box among those filled, and a new company is given 2.
    EXPECT_EQ(listing(QStringLiteral("N1"), QStringLiteral("Rating")), "2");

    // The add stored the company under its own category, so the category is chosen first to have
    // NAME A in the list.
    chooseCategory(QStringLiteral("CATEGORY A"));
    chooseCompany(QStringLiteral("NAME A"));
    whenEntryFormShows([&](frmAddEntry& f) {
        // The code is left alone and every other box changes. The row is then read by the same
        // code N1, so a column still ending in A would be one that the edit does not store.
        fillEveryBox(f, QStringLiteral("B"));
        f.Command16.click();
    });
    main().Command12.click();
    EXPECT_EQ(listing(QStringLiteral("N1"), columns), everyColumn(QStringLiteral("B"), today));
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully added.",
                                        "Success: Record has been successfully updated."));
    EXPECT_EQ(modals.leftOpen(), 0);
}

// The form's mode is its own: a caption or header picture changed while it is open does not turn a
// copy into a plain add, nor an edit into anything else.
TEST_F(SaveTest, TheModeOfTheFormIsNotReadFromItsCaptionOrPictures)
{
    start();
    chooseCompany(QStringLiteral("ACME"));
    boxes.answerNext(forms::vbYes);
    whenEntryFormShows([&](frmAddEntry& f) {
        // The caption now says what a plain add would say. The people must still come along,
        // because this form was opened as a copy.
        f.setCaption(QStringLiteral("Add Entry"));
        fillAndSave(f, QString(), QStringLiteral("ACME WEST"));
    });
    main().Command19.click();
    EXPECT_EQ(people(QStringLiteral("1000")), (QStringList{"ANNA||", "O'NEIL|BUYER|"}));

    // The copy just saved is the company shown, so ACME has to be chosen again before it is
    // edited.
    chooseCompany(QStringLiteral("ACME"));
    whenEntryFormShows([&](frmAddEntry& f) {
        // The reverse case: an edit made to look like a copy. It must still change A1 itself.
        f.Picture2.setVisible(false);
        f.setCaption(QStringLiteral("Add Entry (Copy)"));
        typeInto(f.Text6, QStringLiteral("akron"));
        f.Command16.click();
    });
    main().Command12.click();
    EXPECT_EQ(listing(QStringLiteral("A1"), QStringLiteral("Company_Name, City")), "ACME|AKRON");
    // Two rows, ACME and ACME WEST: the edit updated its row and did not store a third company.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Listing")), QStringList{"2"});
    EXPECT_EQ(modals.leftOpen(), 0);
}
