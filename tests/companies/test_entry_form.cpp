// The entry form as the main window's commands open it, its keys, its picture picker and its lookups,
// and the lists it is filled with.
#include "company_fixture.h"

#include "associations/frmLookup.h"
#include "browser/frmBigLogo.h"
#include "common/lookup_handover.h"
#include "common/retry_state.h"
#include "common/shown_company.h"
#include "companies/lookup_lists.h"
#include "platform/forms/testing.h"
#include "platform/win32/win32.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace t = forms::testing;

namespace {

// Each test works on one seeded company and two short lists, of states and of countries. What the
// user does in the form is given to whenEntryFormShows first and runs when a main window button
// opens the form: Command14 to add, Command19 to copy, Command12 to edit. Checks on the open form
// therefore sit inside that script, and those on boxes, dialogs and stored rows mostly after the
// click.
class EntryFormTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The lookup test counts on exactly these two states: it expects a count of 2 and TEXAS in
        // the second row.
        for (const char* state : {"OHIO", "TEXAS"})
            exec(QStringLiteral("INSERT INTO gState (State) VALUES (?)"), {QString::fromLatin1(state)});
        for (const char* country : {"CANADA", "USA"})
            exec(QStringLiteral("INSERT INTO gCountry (Country) VALUES (?)"), {QString::fromLatin1(country)});
        // The lower case address and the padded notes show what the form does on loading: it
        // displays 1 MAIN ST and "Call before noon." without the outer blanks. ATLANTIS is left
        // off the country list above.
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .address1 = QStringLiteral("1 main st"), .city = QStringLiteral("DAYTON"),
                       .state = QStringLiteral("OHIO"), .country = QStringLiteral("ATLANTIS"),
                       .telephone = QStringLiteral("555-1000"), .notes = QStringLiteral("  Call before noon.  ")}});
        exec(QStringLiteral("UPDATE Listing SET xField2 = 'RED', Logo_Path = '' WHERE Vendor_Number = 'A1'"));
    }
    // What the form shows: caption, which mode picture, the code box and its lock, the name.
    QString modeOf(const frmAddEntry& f) const
    {
        // All six texts go into one arg() call, which fills the places in a single pass, so a
        // percent sign in a shown text is not taken for a place. A new entry gives "Add
        // Entry|add|1000|locked||keep shown", the name being empty.
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(f.caption(), f.Picture1.visible() ? QStringLiteral("add") : QStringLiteral("edit"), f.Text1.text(),
                 f.Text1.locked() ? QStringLiteral("locked") : QStringLiteral("open"), f.Text2.text(),
                 f.Check1.visible() ? QStringLiteral("keep shown") : QStringLiteral("keep hidden"));
    }
};

TEST_F(EntryFormTest, TheThreeCommandsOpenTheFormInTheirModes)
{
    // The country a new entry starts with; copy and edit show the company's own instead.
    setSecurity(QStringLiteral("StCountry"), QStringLiteral("USA"));
    start();
    chooseCompany(QStringLiteral("ACME"));
    QStringList seen;
    QStringList lists;
    // One script serves all three openings and appends to the same two lists, so the order of the
    // clicks below is the order of the expected entries.
    auto look = [&](frmAddEntry& f) {
        seen << modeOf(f);
        // LH2 holds a blank, not nothing, when there is no attribute, so a new entry reads
        // "|USA|GENERAL||| |". The last part, lblOrgCo, names the company only when it is being
        // edited.
        lists << f.Combo1.text() + "|" + f.Combo2.text() + "|" + f.Combo3.text() + "|" + f.Text4.text() + "|" +
                     f.Text7.text() + "|" + f.LH2.caption() + "|" + f.lblOrgCo.caption();
        EXPECT_TRUE(samePicture(f.Picture3.picture(), main().Picture1.picture()));
    };
    whenEntryFormShows(look);
    main().Command14.click();
    whenEntryFormShows(look);
    main().Command19.click();
    whenEntryFormShows(look);
    main().Command12.click();

    // Adding and copying both offer code 1000, as nothing is saved between the openings. The copy
    // takes over the other fields but leaves the name empty.
    EXPECT_THAT(seen, ElementsAre("Add Entry|add|1000|locked||keep shown", "Add Entry (Copy)|add|1000|locked||keep shown",
                                  "Edit Entry|edit|A1|locked|ACME|keep hidden"));
    // copy and edit both keep a country its list lacks: it is added to the list
    EXPECT_THAT(lists, ElementsAre("|USA|GENERAL||| |", "OHIO|ATLANTIS|VENDORS|1 MAIN ST|Call before noon.|RED|",
                                   "OHIO|ATLANTIS|VENDORS|1 MAIN ST|Call before noon.|RED|ACME"));
    // The script closes none of the forms, so all three are still open.
    EXPECT_EQ(modals.leftOpen(), 3);
    EXPECT_THAT(boxTexts(), IsEmpty());
}

TEST_F(EntryFormTest, UsersWithoutTheRightAreRefusedInsideTheHandlers)
{
    struct Case {
        const char* level;
        const char* regAdd;
        const char* regEdit;
        bool mayAdd;
        bool mayEdit;
    };
    // Level 0 is refused even with both rights set and level 2 is allowed without either; only
    // level 1 goes by RegAdd and RegEdit. An empty level counts as no right.
    const Case cases[] = {
        {"0", "1", "1", false, false},
        {"1", "0", "0", false, false},
        {"1", "1", "0", true, false},
        {"2", "0", "0", true, true},
        {"", "1", "1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.level);
        // Both rights and the level are in place before the company is chosen and the buttons are
        // tried.
        setSecurity(QStringLiteral("RegAdd"), QString::fromLatin1(c.regAdd));
        setSecurity(QStringLiteral("RegEdit"), QString::fromLatin1(c.regEdit));
        start(QString::fromLatin1(c.level));
        chooseCompany(QStringLiteral("ACME"));
        // The record of shown forms is not reset between cases, so only what comes after this mark
        // belongs to the present one.
        const qsizetype before = modals.shown().size();
        for (forms::CommandButton* b : {&main().Command14, &main().Command19, &main().Command12}) {
            b->setEnabled(true);  // as if some other path had enabled it
            b->click();
        }
        const QStringList opened = modals.shown().mid(before);
        // The right to add covers two buttons, add and copy, and the right to edit covers one:
        // level 1 with only RegAdd gives 2 + 0 = 2 forms.
        EXPECT_EQ(opened.size(), (c.mayAdd ? 2 : 0) + (c.mayEdit ? 1 : 0));
        forms::discardAllForms();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Listing")).value(0), "1");
}

TEST_F(EntryFormTest, EnterWalksTheBoxesAndTheBarIsRefusedOutsideTheNotes)
{
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        // the locked code box hands the focus on to the name
        f.Text1.setFocus();
        EXPECT_TRUE(f.Text2.hasFocus());
        // The bar is dropped and the \r acts as Enter: the text ends as AB and the focus moves on
        // to the next box.
        t::type(f.Text2, "A|B\r");
        EXPECT_EQ(f.Text2.text(), "AB");
        EXPECT_TRUE(f.Text3.hasFocus());
        f.Text16.setFocus();
        t::pressKey(f.Text16, forms::vbKeyReturn);
        EXPECT_TRUE(f.Combo3.hasFocus());
        t::pressKey(f.Combo3, forms::vbKeyReturn);
        EXPECT_TRUE(f.Command16.hasFocus());
        // In the notes Enter breaks the line instead of moving on: the z typed after it still
        // lands in this box, and the single \r is stored as \r\n.
        f.Text7.setFocus();
        t::type(f.Text7, "x|y\rz");
        EXPECT_EQ(f.Text7.text(), "x|y\r\nz");
        // a box that gets the focus selects its text, trailing blanks left out
        f.Text5.setText(QStringLiteral("ROAD  "));
        // Six characters with two trailing blanks, so four are selected.
        f.Text5.setFocus();
        EXPECT_EQ(f.Text5.selLength(), 4);
        // from the category list Enter reached the save button; Enter there saves
        f.Text2.setText(QStringLiteral("ENTER SAVES"));
        f.Command16.setFocus();
        t::pressKey(f.Command16, forms::vbKeyReturn);
    });

    // The script above runs within this click, the save by Enter included, so the box and the
    // stored row can be checked right after it.
    main().Command14.click();

    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully added."));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Listing WHERE Company_Name = 'ENTER SAVES'")), QStringList{"1"});
}

// The share's own name (//server/share/...) opens on no machine here: the mount point is what they open.
TEST_F(EntryFormTest, APicturePickedOnANetworkMountKeepsThePathItWasPickedBy)
{
    QTemporaryDir share;
    const QString logo = share.path() + QStringLiteral("/Logo.png");
    ASSERT_TRUE(savePicture(logo, 12, 8, Qt::red));
    // A mount table with device, mount point, type and options on each line. The second line makes
    // the temporary directory the mount point of //SERVER/SHARE, so a picture in it counts as
    // lying on a network share.
    QFile table(share.path() + QStringLiteral("/mounts"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(QStringLiteral("/dev/sda1 / ext4 rw 0 0\n//SERVER/SHARE %1 cifs rw 0 0\n").arg(share.path()).toUtf8());
    // Closing writes out what is still buffered; before that the table could be read incomplete.
    table.close();
    win32::setMountTableFile(table.fileName());
    forms::testing::ScriptedDialogs dialogs;
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        // The answer to the file dialog has to be waiting before the button opens it.
        dialogs.chooseFile(logo);
        f.Command1.click();
        // The box keeps the path under the mount point and not one beginning with //SERVER/SHARE.
        // The red pixel checked next shows that the file really opens by it.
        EXPECT_EQ(f.Text3.text(), logo);
        EXPECT_EQ(f.Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::red));
        // Closes the form without saving, so no entry is stored.
        f.unload();
    });
    main().Command14.click();
    // The table was set through a free function, not through the fixture, so the test takes it
    // back itself and later tests do not see this mount.
    win32::setMountTableFile(QString());
}

TEST_F(EntryFormTest, ThePicturePickerPreviewsTheChosenFileAndCancelChangesNothing)
{
    QTemporaryDir pictures;
    const QString logo = pictures.path() + QStringLiteral("/logo.png");
    ASSERT_TRUE(savePicture(logo, 12, 8, Qt::red));
    forms::testing::ScriptedDialogs dialogs;
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        dialogs.chooseFile(logo);
        f.Text3.setFocus();
        // F2 in the path box opens the same picker as Command1. A pick fills the box, the shared
        // strLogoPath and the preview, and moves the focus on.
        t::pressKey(f.Text3, forms::vbKeyF2);
        EXPECT_EQ(f.Text3.text(), logo);
        EXPECT_EQ(Shown().strLogoPath, logo);
        EXPECT_EQ(f.Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::red));
        EXPECT_TRUE(f.Text4.hasFocus());

        // a click on the preview shows the picture in the zoom window, no smaller than its least size
        modals.onNext<frmBigLogo>([](frmBigLogo& zoom) {
            EXPECT_EQ(zoom.Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::red));
            // A picture of 12 by 8 would make a tiny window, so the least size of 2800 by 1650
            // applies.
            EXPECT_EQ(zoom.width(), 2800);
            EXPECT_EQ(zoom.height(), 1650);
            zoom.unload();
        });
        t::click(f.Image1);

        // Two ways of choosing nothing: cancelling the dialog, and accepting it without having
        // picked a file. Neither may touch the path.
        dialogs.cancelNext();
        f.Command1.click();
        dialogs.acceptUnchanged();
        f.Command1.click();
        EXPECT_EQ(f.Text3.text(), logo);
        EXPECT_EQ(Shown().strLogoPath, logo);

        // a path typed by hand is previewed when the box is left; one that cannot be shown says so
        f.Text3.setFocus();
        f.Text3.setText(pictures.path() + QStringLiteral("/missing.png"));
        // Leaving the box is what loads the preview. A file that is not there gives the picture of
        // Image3, an empty path that of Image2.
        f.Text4.setFocus();
        EXPECT_TRUE(samePicture(f.Image1.picture(), main().Image3.picture()));
        f.Text3.setFocus();
        f.Text3.setText(QString());
        f.Text4.setFocus();
        EXPECT_TRUE(samePicture(f.Image1.picture(), main().Image2.picture()));
        EXPECT_EQ(Shown().strLogoPath, "");
    });

    main().Command14.click();

    EXPECT_EQ(modals.shown().count(QStringLiteral("frmBigLogo")), 1);
    // The F2 pick, the cancelled dialog and the unchanged one are each recorded. ASSERT stops here
    // otherwise, before an entry that is not there is read.
    ASSERT_EQ(dialogs.fileDialogs().size(), 3u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Select Image File:");
    EXPECT_EQ(dialogs.fileDialogs()[0].fileName, "*.BMP;*.JPG;*.PSD;*.TGA;*.GIF;*.TIF;*.PCX;*.MIC;*.SWF;*.PDF");
}

TEST_F(EntryFormTest, ALookupPickSetsItsListAndClosingWithoutAPickLeavesItAlone)
{
    start();
    whenEntryFormShows([&](frmAddEntry& f) {
        modals.onNext<frmLookup>([](frmLookup& lookup) {
            EXPECT_EQ(Lookup().strLookupTable, "gState");
            EXPECT_EQ(lookup.MSFlexGrid1.textMatrix(0, 0), "State");
            EXPECT_EQ(lookup.MSFlexGrid1.colWidth(0), 6300);
            EXPECT_EQ(lookup.Label20.caption(), "2");
            // Row 0 is the heading, so row 2 is the second state, TEXAS.
            lookup.MSFlexGrid1.setRow(2);
            t::pressKey(lookup.MSFlexGrid1, forms::vbKeyReturn);
        });
        f.Command2.click();
        EXPECT_EQ(f.Combo1.text(), "TEXAS");

        // The second lookup is closed without a pick. TEXAS from the first one must neither slip
        // into the country nor leave the state.
        modals.onNext<frmLookup>([](frmLookup& lookup) { lookup.Command1.click(); });
        f.Combo2.setFocus();
        t::pressKey(f.Combo2, forms::vbKeyF2);
        EXPECT_EQ(f.Combo2.text(), "");
        EXPECT_EQ(f.Combo1.text(), "TEXAS");
    });

    main().Command14.click();

    EXPECT_THAT(modals.shown(), ElementsAre("frmAddEntry", "frmLookup", "frmLookup"));
}

TEST_F(EntryFormTest, TheListsAreRefilledTrimmedInUpperCaseKeepingTheirSelection)
{
    exec(QStringLiteral("INSERT INTO gState (State) VALUES ('  maine ')"));
    start();
    frmAddEntry& f = entry();
    LoadStateList();
    f.Combo1.setText(QStringLiteral("TEXAS"));
    // ALASKA sorts first and moves TEXAS from index 2 to 3, so the selection can only survive if
    // it is kept by text and not by position.
    exec(QStringLiteral("INSERT INTO gState (State) VALUES ('ALASKA')"));

    LoadStateList();
    EXPECT_THAT(comboEntries(f.Combo1), ElementsAre("ALASKA", "MAINE", "OHIO", "TEXAS"));
    EXPECT_EQ(f.Combo1.text(), "TEXAS");

    // Once the selected state is gone from the table the box goes empty instead of taking a
    // neighbour.
    exec(QStringLiteral("DELETE FROM gState WHERE State = 'TEXAS'"));
    LoadStateList();
    EXPECT_EQ(f.Combo1.text(), "");
    EXPECT_THAT(boxTexts(), IsEmpty());
}

TEST_F(EntryFormTest, AFailedStateListShowsItsSentenceAloneTheOthersTheError)
{
    start();
    // An error text left from before must turn up in neither box: the state list shows no error at
    // all, the country list the one it met itself.
    Retry().strLastError = QStringLiteral("earlier");
    removeContactDatabase();

    LoadStateList();
    LoadCountryList();

    // Put back before the first ASSERT, which would leave the test on failure and skip the
    // restoring.
    restoreContactDatabase();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "PL328 : Retrieval Error");
    EXPECT_EQ(boxes.asked(0).text, "Could not retrieve data from database.");
    EXPECT_EQ(boxes.asked(1).title, "PL329 : Retrieval Error");
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not retrieve data from database.\r\n(DAO."));
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL328 : Retrieval Error (Pellorin)", "ERROR: PL329 : Retrieval Error (Pellorin)"));
}

}  // namespace
