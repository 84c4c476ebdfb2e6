// The defaults screen: filled from the settings in memory, saved in one go, its colour dialog.
#include "admin_fixture.h"

#include "admin/frmDefaults.h"
#include "common/site_secrets.h"
#include "data/settings_store.h"
#include "site/site.h"

#include <QAccessible>
#include <gmock/gmock.h>

using forms::testing::click;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The colour dialog opens on this colour, and getting it back is read as a cancel. A colour packs
// as red + green * 256 + blue * 65536, so this one is 20 + 2560 + 1966080 = 1968660.
constexpr forms::Color kMarker = forms::RGB(20, 10, 30);

// The order here is the order stored() reports in, so the expected lists in the save and reset
// tests follow it column by column.
const char* const kColumns[] = {"NoteFont", "StCat",  "StCountry", "CallBG", "CallFG",       "OutBG", "OutFG",
                                "OutBG2",   "OutFG2", "RepBG",     "OutFont", "OutCellWidth", "WMark"};

// Runs the defaults screen against a temporary site. Tests read three places that can differ: the
// controls, the settings in memory (AppSettings) and the security file (stored).
class DefaultsTest : public AdminTest {
protected:
    void SetUp() override
    {
        // The base builds the site, so it must run before anything is inserted into the contact
        // file.
        AdminTest::SetUp();
        for (const char* category : {"LIGHT", "HEAVY"})
            site::addCategory(site.contactFile(), QString::fromLatin1(category));
        // The mixed entry "canada " has lower case and a trailing space on purpose: the screen is
        // expected to list it as "CANADA".
        for (const char* country : {"MEXICO", "canada ", "UNITED STATES OF AMERICA"})
            execContacts(QStringLiteral("INSERT INTO gCountry (Country) VALUES (?)"), {QString::fromLatin1(country)});
    }
    // SET DEFAULTS on the administration screen; `user` plays the defaults screen.
    void openDefaults(std::function<void(frmDefaults&)> user)
    {
        // Both handlers are queued before ShowAdministration is called, in the order the windows
        // open: the first click path leads from the administration screen to the defaults screen.
        then<frmAdmin>([](frmAdmin& a) {
            click(a.Command7);
            click(a.Command15);
        });
        then<frmDefaults>(std::move(user));
        ShowAdministration();
    }
    QStringList stored() const
    {
        QStringList values;
        // Each entry carries its column name, as in "WMark=0", so a mismatch tells which setting
        // is wrong.
        for (const char* column : kColumns)
            values << QString::fromLatin1(column) + QStringLiteral("=") + securityValue(QString::fromLatin1(column));
        return values;
    }
    static QStringList entries(const forms::ComboBox& list)
    {
        QStringList all;
        for (int i = 0; i < list.listCount(); ++i)
            all << list.list(i);
        return all;
    }
    static void choose(forms::ComboBox& list, const QString& entry)
    {
        // indexOf gives -1 for an entry that is not in the list. The assertion then leaves only
        // this helper; the calling test goes on with its old selection.
        const int index = static_cast<int>(entries(list).indexOf(entry));
        ASSERT_GE(index, 0) << entry.toStdString();
        // Qualified because the unqualified name would find this member instead of the library
        // function.
        forms::testing::choose(list, index);
    }
    void setSecurity(const QString& column, const QString& value) const
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the value
        // is bound. Only the file changes; memory keeps its old value until LoadSecuritySettings
        // runs.
        testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET %1 = ?").arg(column), {value});
    }
};

}  // namespace

TEST_F(DefaultsTest, OpeningShowsTheSettingsInMemory)
{
    // The first pair spells out its type so that the type of the whole list can be deduced. 255 is
    // pure red, and 65280 is 255 * 256, pure green.
    for (const auto& [column, value] : {std::pair{"StCat", "HEAVY"}, {"StCountry", "CANADA"}, {"NoteFont", "11"},
                                        {"WMark", "0"}, {"CallBG", "255"}, {"OutBG2", "65280"}, 
                                        {"OutFont", "10"}, {"OutCellWidth", "1800"}})
        setSecurity(QString::fromLatin1(column), QString::fromLatin1(value));
    // The screen is filled from memory, so without this reload it would not show the values just
    // written to the file.
    LoadSecuritySettings();
    openDefaults([&](frmDefaults& d) {
        EXPECT_EQ(d.caption(), QStringLiteral("Defaults"));
        // The leading space sorts " ALL CATEGORIES" ahead of the real categories.
        EXPECT_THAT(entries(d.Combo1), ElementsAre(" ALL CATEGORIES", "GENERAL", "HEAVY", "INACTIVE", "LIGHT"));
        EXPECT_THAT(entries(d.Combo2), ElementsAre(" ", "CANADA", "MEXICO", "UNITED STATES OF AMERICA"));
        EXPECT_EQ(d.Combo1.text(), QStringLiteral("HEAVY"));
        EXPECT_EQ(d.Combo2.text(), QStringLiteral("CANADA"));
        EXPECT_EQ(d.Text1.text(), QStringLiteral("11"));
        EXPECT_EQ(d.Text2.text(), QStringLiteral("10"));
        EXPECT_EQ(d.Text3.text(), QStringLiteral("1800"));
        EXPECT_EQ(d.Check1.value(), forms::vbUnchecked);
        EXPECT_EQ(d.Picture3.backColor(), 255);
        EXPECT_EQ(d.Picture7.backColor(), 65280);
        EXPECT_EQ(d.Picture1.picture().toImage(), main().Picture1.picture().toImage());
        click(d.Command5);
    });
    // Opening and closing the screen leaves the main window's category alone, even though HEAVY is
    // now the start-up category.
    EXPECT_EQ(main().Combo1.text(), QStringLiteral(" ALL CATEGORIES"));
    EXPECT_THAT(shownBoxes(), IsEmpty());

    // No category has this name, so the list has no entry to select and the screen falls back to
    // every category.
    setSecurity(QStringLiteral("StCat"), QStringLiteral("GONE"));
    LoadSecuritySettings();
    openDefaults([&](frmDefaults& d) {
        EXPECT_EQ(d.Combo1.text(), QStringLiteral(" ALL CATEGORIES")) << "a category no longer there";
        EXPECT_EQ(entries(d.Combo2).count(QStringLiteral(" ")), 1) << "one blank entry, opened twice";
        click(d.Command5);
    });
}

TEST_F(DefaultsTest, SavingStoresEveryValueAndPutsItIntoMemory)
{
    // The answer for the next colour dialog: 1 + 2 * 256 + 3 * 65536 = 197121, the value expected
    // for CallBG below.
    dialogs.chooseColor(forms::RGB(1, 2, 3));
    openDefaults([&](frmDefaults& d) {
        d.Text1.setText(QStringLiteral("007"));
        choose(d.Combo1, QStringLiteral("LIGHT"));
        choose(d.Combo2, QStringLiteral(" "));
        // A click toggles the box, so it is made only when the box is checked; either way it ends
        // unchecked.
        if (d.Check1.value() == forms::vbChecked)
            click(d.Check1);
        click(d.Command1);
        // Zero is not kept as the output font size: the save replaces it with 8 in the control, in
        // memory and in the file. The cell width of 99999 is taken as typed.
        d.Text2.setText(QStringLiteral("0"));
        d.Text3.setText(QStringLiteral("99999"));
        click(d.Command16);
        EXPECT_FALSE(d.visible());
        EXPECT_EQ(d.Text2.text(), QStringLiteral("8"));
        const Settings& st = AppSettings();
        // Memory holds the text as typed, while the column gives back the number 7.
        EXPECT_EQ(st.strNoteFont, QStringLiteral("007"));
        EXPECT_EQ(st.strStCat, QStringLiteral("LIGHT"));
        EXPECT_EQ(st.strStCountry, QStringLiteral(" "));
        EXPECT_EQ(st.lngCallBG, 197121);
        EXPECT_EQ(st.strOutFont, QStringLiteral("8"));
        EXPECT_EQ(st.strOutCellWidth, QStringLiteral("99999"));
        EXPECT_EQ(st.intWMark, 0);
    });
    // A blank country is stored as one space, not as an empty value. The colours that were not
    // touched keep the values they had.
    EXPECT_THAT(stored(), ElementsAre("NoteFont=7", "StCat=LIGHT", "StCountry= ", "CallBG=197121", "CallFG=16777215",
                                      "OutBG=16777215", "OutFG=8388608", "OutBG2=16711680", "OutFG2=16777215",
                                      "RepBG=16777215", "OutFont=8", "OutCellWidth=99999", "WMark=0"));
    // The main window takes the new note font size straight from the save, without a restart.
    EXPECT_EQ(main().Text1.fontSize(), 7);
    EXPECT_TRUE(logged(QStringLiteral("Updated default settings.")));
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Defaults successfully saved."));
}

// Both limits belong to the accepted range: 5 and 200 pass, 4 and 201 do not, and an empty box is
// refused like a number out of range.
TEST_F(DefaultsTest, ANoteFontSizeOutsideFiveToTwoHundredIsRefused)
{
    for (const char* size : {"5", "200", "4", "201", "0", ""}) {
        SCOPED_TRACE(size);
        // Drops the boxes of the round before, so that the check below sees only the message for
        // this size.
        boxes.clear();
        // Gives each round a known stored value: after a refusal the file must still hold this 8.
        setSecurity(QStringLiteral("NoteFont"), QStringLiteral("8"));
        const bool accepted = QByteArray(size) == "5" || QByteArray(size) == "200";
        openDefaults([&](frmDefaults& d) {
            d.Text1.setText(QString::fromLatin1(size));
            click(d.Command16);
            EXPECT_EQ(d.visible(), !accepted);
            // A refused save leaves the screen open with the focus on the bad value, so the
            // handler has to close it itself.
            if (!accepted) {
                EXPECT_TRUE(d.Text1.hasFocus());
                click(d.Command5);
            }
        });
        EXPECT_EQ(securityValue(QStringLiteral("NoteFont")), accepted ? QString::fromLatin1(size) : QStringLiteral("8"));
        if (!accepted) {
            EXPECT_THAT(shownBoxes(),
                        ElementsAre("Invalid Value: Invalid font size. You may select a value between 5 and 200."));
        }
    }
}

TEST_F(DefaultsTest, TheColourDialogChangesASwatchOnlyWhenAColourIsChosen)
{
    openDefaults([&](frmDefaults& d) {
        const forms::Color before = d.Picture9.backColor();
        // Choosing the marker is the same as choosing nothing, so the swatch must keep its colour.
        dialogs.chooseColor(kMarker);
        click(d.Command8);
        EXPECT_EQ(d.Picture9.backColor(), before) << "the marker colour counts as cancelled";
        dialogs.cancelNext();
        click(d.Command8);
        EXPECT_EQ(d.Picture9.backColor(), before);
        dialogs.chooseColor(forms::RGB(0, 128, 0));
        click(d.Command8);
        EXPECT_EQ(d.Picture9.backColor(), forms::RGB(0, 128, 0));
        click(d.Command5);
    });
    // Cancelled dialogs are recorded too, which makes three. This is an assertion because front()
    // needs at least one entry.
    ASSERT_EQ(dialogs.colorDialogs().size(), 3u);
    EXPECT_EQ(dialogs.colorDialogs().front().color, kMarker);
    // The swatch held RGB(0, 128, 0), or 32768, when the screen was closed, yet the column still
    // has its old white.
    EXPECT_EQ(securityValue(QStringLiteral("RepBG")), QStringLiteral("16777215")) << "closing stores nothing";
}

// Seven buttons read "CHANGE": a screen reader tells each apart by the colour it changes.
TEST_F(DefaultsTest, EachChangeButtonIsNamedAfterTheColourItChanges)
{
    QStringList heard;
    openDefaults([&](frmDefaults& f) {
        // The order of this list is the order of the expected names. They are read while the
        // screen is open, because they come from its live widgets.
        for (forms::CommandButton* b :
             {&f.Command1, &f.Command2, &f.Command3, &f.Command4, &f.Command6, &f.Command7, &f.Command8})
            heard << QAccessible::queryAccessibleInterface(b->widget())->text(QAccessible::Name);
        click(f.Command5);
    });
    EXPECT_THAT(heard, ElementsAre("CHANGE Call Timer background", "CHANGE Call Timer foreground",
                                   "CHANGE Report background", "CHANGE Report foreground", "CHANGE Heading background",
                                   "CHANGE Heading foreground", "CHANGE Output background"));
}

TEST_F(DefaultsTest, ResetPutsTheDefaultValuesIntoTheControlsForTheSave)
{
    // The value 3 differs from the default of each column it is written to, so a reset that misses
    // one of them shows up. The start-up category and country are left as the site has them.
    for (const char* column : kColumns)
        if (QByteArray(column) != "StCat" && QByteArray(column) != "StCountry")
            setSecurity(QString::fromLatin1(column), QStringLiteral("3"));
    LoadSecuritySettings();
    // Taken after the writes above, so it holds the 3s that closing without a save must preserve.
    const QStringList before = stored();
    openDefaults([&](frmDefaults& d) {
        click(d.Command9);
        click(d.Command5);
    });
    EXPECT_EQ(stored(), before) << "RESET then close stores nothing";

    // The earlier reset was thrown away, so the screen opens on the 3s again and the reset has to
    // be repeated before the save.
    openDefaults([&](frmDefaults& d) {
        click(d.Command9);
        EXPECT_EQ(d.Combo2.text(), QStringLiteral("UNITED STATES OF AMERICA"));
        click(d.Command16);
    });
    // Only what the reset changed is stored: the blank start-up category, which loads as every category
    // and so shows unchanged, stays as stored.
    EXPECT_THAT(stored(), ElementsAre("NoteFont=8", "StCat=", "StCountry=UNITED STATES OF AMERICA",
                                      "CallBG=8388608", "CallFG=16777215", "OutBG=16777215", "OutFG=8388608",
                                      "OutBG2=16711680", "OutFG2=16777215", "RepBG=16777215", "OutFont=8",
                                      "OutCellWidth=1200", "WMark=1"));
}

TEST_F(DefaultsTest, AFailedSaveKeepsTheScreenAndTheSettingsInMemory)
{
    const QStringList before = stored();
    // A copy rather than a reference, so that it keeps the old values to compare with.
    const Settings was = AppSettings();
    dao::Database writer = dao::Engine::openDatabase(site.securityFile(), site_secrets::connectString());
    // The second connection holds the write lock before the screen opens, so the first save must
    // fail.
    writer.beginExclusiveTrans();
    openDefaults([&](frmDefaults& d) {
        d.Text1.setText(QStringLiteral("12"));
        choose(d.Combo1, QStringLiteral("HEAVY"));
        click(d.Command16);
        EXPECT_TRUE(d.visible()) << "the edits stay for another try";
        // Memory may change only after the file has: a failed save leaves the old values in use.
        EXPECT_EQ(AppSettings().strStCat, was.strStCat);
        EXPECT_EQ(AppSettings().strNoteFont, was.strNoteFont);
        // Frees the lock while the screen is still open, so the same edits go through on the
        // second click without being typed again.
        writer.rollback();
        click(d.Command16);
        EXPECT_FALSE(d.visible());
    });
    writer.close();
    // One box for the failure and one for the success; the checks below index both.
    ASSERT_EQ(boxes.count(), 2) << shownBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL352 : Update Failed"));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: PL352 : Update Failed")));
    EXPECT_EQ(shownBoxes().at(1), QStringLiteral("Success: Defaults successfully saved."));
    EXPECT_EQ(hostLog().count(QStringLiteral("Updated default settings. (Pellorin)")), 1) << "only for the save that went through";
    EXPECT_EQ(securityValue(QStringLiteral("StCat")), QStringLiteral("HEAVY"));
    EXPECT_NE(stored(), before);
}

TEST_F(DefaultsTest, TheMailParametersOpenWithThisScreensHeaderAndFade)
{
    int opened = 0;
    // Takes the place of the mail parameters window: it counts the calls and compares the two
    // pictures passed in with those of the main window.
    AdminHooks().mailParameters = [&](const forms::Picture& header, const forms::Picture& fade) {
        ++opened;
        EXPECT_EQ(header.toImage(), main().Picture1.picture().toImage());
        EXPECT_EQ(fade.toImage(), main().picFade.picture().toImage());
    };
    // Turns on the bypass that keeps the success box away; the save itself still runs and is
    // logged.
    execContacts(QStringLiteral("UPDATE Keys SET Val = '1' WHERE Key = 'BCONF'"));
    openDefaults([&](frmDefaults& d) {
        click(d.Command10);
        // Nothing was edited, yet the save still writes its log line.
        click(d.Command16);
    });
    EXPECT_EQ(opened, 1);
    EXPECT_THAT(shownBoxes(), IsEmpty()) << "the bypass skips the success box";
    EXPECT_TRUE(logged(QStringLiteral("Updated default settings.")));
}

// Another administrator stores another setting while this screen is open: this user's save stores
// only the setting this user changed.
TEST_F(DefaultsTest, TheSaveStoresOnlyWhatThisUserChanged)
{
    // Makes memory match the file, so that the two writes below are the only differences between
    // them.
    LoadSecuritySettings();
    openDefaults([&](frmDefaults& d) {
        // The screen still holds the older font size and country. A save that wrote every control
        // back would overwrite this 14 and the country.
        setSecurity(QStringLiteral("OutFont"), QStringLiteral("14"));
        setSecurity(QStringLiteral("StCountry"), QStringLiteral("CANADA"));
        d.Text1.setText(QStringLiteral("12"));
        click(d.Command16);
    });
    EXPECT_THAT(stored(), ::testing::AllOf(::testing::Contains("NoteFont=12"), ::testing::Contains("OutFont=14"),
                                           ::testing::Contains("StCountry=CANADA")));
}
