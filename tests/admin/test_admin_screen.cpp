// The administration screen: its settings saved and loaded back, its checks, its hub.
#include "admin_fixture.h"

#include "admin/frmAlerts.h"
#include "admin/frmBackup.h"
#include "admin/frmDefaults.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <QFile>
#include <gmock/gmock.h>

using forms::testing::click;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Ties one check box to the place its value is stored and to its flag in memory. The member
// pointers let one loop drive the settings on any form or settings object, without a branch for
// each box.
struct Setting {
    const char* column;  // gSecurity column, or the Keys entry BCONF
    forms::CheckBox frmAdmin::*box;
    uint8_t Settings::*flag;  // nullptr for BCONF
};

// The tests tell rows apart by their address in this array, so loops must take them by reference;
// a copy would never equal the row under test.
const Setting kSettings[] = {
    {"WebLinks", &frmAdmin::Check1, &Settings::bytWebLinks},   {"DispInfo", &frmAdmin::Check2, &Settings::bytDispInfo},
    {"ROPrint", &frmAdmin::Check3, &Settings::bytROPrint},     {"MaxScreen", &frmAdmin::Check4, &Settings::bytMaxScreen},
    {"Lookup", &frmAdmin::Check5, &Settings::bytLookup},       {"RegDel", &frmAdmin::Check6, &Settings::bytRegDel},
    {"RegAdd", &frmAdmin::Check7, &Settings::bytRegAdd},       {"RegEdit", &frmAdmin::Check8, &Settings::bytRegEdit},
    {"AddNotes", &frmAdmin::Check9, &Settings::bytAddNotes},   {"SysClose", &frmAdmin::Check10, &Settings::bytSysClose},
    {"PPreview", &frmAdmin::Check11, &Settings::bytPPreview},  {"XLinks", &frmAdmin::Check12, &Settings::bytXLinks},
    {"CatBK", &frmAdmin::Check13, &Settings::bytCatBK},        {"ConAssoc", &frmAdmin::Check14, &Settings::bytConAssoc},
    {"CatTrans", &frmAdmin::Check15, &Settings::bytCatTrans},  {"ModRate", &frmAdmin::Check16, &Settings::bytModRate},
    {"RepCreate", &frmAdmin::Check17, &Settings::bytRepCreate}, {"BCONF", &frmAdmin::Check18, nullptr},
};

// Reads a setting both from the database files and from the loaded settings, so that a save
// reaching just one of the two is noticed.
class AdminScreenTest : public AdminTest {
protected:
    // BCONF is a row of the contact file's Keys table, while the other names are columns of
    // gSecurity, hence the two readers. Both give "1" or "0" as text.
    QString stored(const Setting& s) const
    {
        const QString column = QString::fromLatin1(s.column);
        return column == QLatin1String("BCONF") ? keyValue(column) : securityValue(column);
    }
    // A null member pointer must not be applied, so BCONF is answered from its own bool. For the
    // byte flags exactly 1 counts as on.
    bool inMemory(const Setting& s) const
    {
        return s.flag ? AppSettings().*s.flag == 1 : AppSettings().blnBypassConfirm;
    }
    // A click toggles, so only ticked boxes are clicked; clicking the others would turn them on.
    // Going through clicks rather than setting values changes the boxes as a user would.
    static void clearAll(frmAdmin& a)
    {
        for (forms::CheckBox* box : a.checks())
            if (box->value() == forms::vbChecked)
                click(*box);
    }
};

}  // namespace

// Runs one pass per setting: all boxes are cleared, one is ticked and saved, then the files, the
// memory and a reopened screen are compared with that choice. Checking the other settings too
// catches a box wired to the wrong column. Each pass starts from what the previous one saved,
// which clearAll unticks.
TEST_F(AdminScreenTest, EachSettingIsSavedAndLoadedBack)
{
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.column);
        // The passes share one fixture. Without this, a success box from an earlier pass would
        // still be found in the BCONF pass, which expects none.
        boxes.clear();
        openAdministration([&](frmAdmin& a) {
            clearAll(a);
            click(a.*s.box);
            click(a.Command16);
            EXPECT_FALSE(a.visible()) << "a save that went through closes the screen";
        });

        for (const Setting& other : kSettings) {
            // The address comparison is true for the row under test alone: in the WebLinks pass
            // WebLinks must read "1" and DispInfo "0".
            EXPECT_EQ(stored(other), &other == &s ? QStringLiteral("1") : QStringLiteral("0")) << other.column;
            EXPECT_EQ(inMemory(other), &other == &s) << other.column;
        }
        EXPECT_TRUE(logged(QStringLiteral("Administrative Options Updated")));
        // Saving BCONF switches the success box off at once, so the new value has to be in force
        // before the screen decides whether to show it. The other passes save the bypass as off
        // and must see the box.
        const bool bypass = s.box == &frmAdmin::Check18;
        EXPECT_EQ(shownBoxes().contains(QStringLiteral("Success: Administrative options updated.")), !bypass)
            << "the bypass just saved decides this very box";

        // Opening the screen again tests the loading side. It is left by the close button, so this
        // look at the boxes saves nothing.
        openAdministration([&](frmAdmin& a) {
            for (const Setting& other : kSettings)
                EXPECT_EQ((a.*other.box).value(), &other == &s ? forms::vbChecked : forms::vbUnchecked) << other.column;
            click(a.Command15);
        });
    }
}

// Covers the choice between manual and system-made codes and the filtering of the next-code box,
// checking the stored columns and the flag in memory after each save.
TEST_F(AdminScreenTest, CompanyCodeNumberingTakesDigitsOnlyAndDropsLeadingZeros)
{
    struct Case {
        const char* name;
        bool automatic;
        const char* typed;   // into the next-code box, a key at a time
        const char* autoInc;
        const char* nextNum;
    };
    // The order matters: the first case expects the 1000 the site starts with, which the later
    // cases overwrite. In "00x0 1?20" the letter, the space and the question mark are refused,
    // leaving 000120, which is stored as 120. An empty box is stored as 0.
    const Case cases[] = {
        {"manual codes keep the stored next code", false, "", "0", "1000"},
        {"system codes", true, "00x0 1?20", "1", "120"},
        {"system codes, box empty", true, "", "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAdministration([&](frmAdmin& a) {
            click(c.automatic ? a.Option2 : a.Option1);
            EXPECT_EQ(a.Text5.enabled(), c.automatic);
            if (c.automatic) {
                // The box opens with the stored number, so it is emptied first; otherwise the
                // typed digits would join the old ones. The text is then typed key by key because
                // the filter is tested on keystrokes.
                a.Text5.setText(QString());
                a.Text5.setFocus();
                forms::testing::type(a.Text5, QString::fromLatin1(c.typed));
            }
            click(a.Command16);
        });
        EXPECT_EQ(securityValue(QStringLiteral("AutoInc")), QString::fromLatin1(c.autoInc));
        EXPECT_EQ(securityValue(QStringLiteral("NextNum")), QString::fromLatin1(c.nextNum));
        EXPECT_EQ(AppSettings().bytAutoInc, c.automatic ? 1 : 0);
    }
}

// First saves both folders with one slash at the end and expects them stored without it, then adds
// two slashes to each box in turn and expects a refusal that names the right folder.
TEST_F(AdminScreenTest, FolderBoxesLoseOneTrailingSeparatorAndRefuseTwo)
{
    const QString data = vb::UCase(site.dataDir());
    const QString backup = vb::UCase(site.backupDir());
    openAdministration([&](frmAdmin& a) {
        a.Text6.setText(data + QStringLiteral("/"));
        a.Text2.setText(backup + QStringLiteral("/"));
        click(a.Command16);
    });
    // A row comes back as one text with its columns joined by "|", here the active folder and then
    // the backup folder.
    EXPECT_EQ(configRow(), QStringList{data + QStringLiteral("|") + backup});

    struct Case {
        forms::TextBox frmAdmin::*box;
        const char* message;
    };
    for (const Case& c : {Case{&frmAdmin::Text6, "Invalid active database path. Please re-enter correct path."},
                          Case{&frmAdmin::Text2, "Invalid backup database path. Please re-enter correct path."}}) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        openAdministration([&](frmAdmin& a) {
            (a.*c.box).setText((a.*c.box).text() + QStringLiteral("//"));
            // Unticks RegAdd, which is on in this site, so that a pending change exists. If it
            // still reads "1" afterwards, the refused path held back the flags as well as the
            // folders.
            click(a.Check7);
            click(a.Command16);
            EXPECT_TRUE(a.visible()) << "the screen stays open";
            // The focus must land in the box at fault, which differs between the two cases, so the
            // user can correct it straight away.
            EXPECT_TRUE((a.*c.box).hasFocus());
            click(a.Command15);
        });
        EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("Invalid Path: ") + QString::fromLatin1(c.message)});
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_EQ(securityValue(QStringLiteral("RegAdd")), QStringLiteral("1")) << "nothing saved";
    }
}

// The active folder must hold the database, so the existing backup folder is turned down for that
// box and the stored row stays as it was. The backup box is treated differently: the $app marker
// is not checked as a folder.
TEST_F(AdminScreenTest, AnActiveFolderWithoutTheDatabaseIsRefusedAndAppInTheBackupBoxIsKept)
{
    const QStringList before = configRow();
    openAdministration([&](frmAdmin& a) {
        a.Text6.setText(vb::UCase(site.backupDir()));
        click(a.Command16);
        EXPECT_TRUE(a.visible());
        EXPECT_TRUE(a.Text6.hasFocus());
        click(a.Command15);
    });
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("Invalid Path: The path of ACTIVE DATABASE does not contain the "
                                                       "RIVEDOR.MDB database.") +
                                        kCrLf + kCrLf +
                                        QStringLiteral("This database must exist in the assigned location before you "
                                                       "can change it.")});
    EXPECT_EQ(configRow(), before);

    openAdministration([&](frmAdmin& a) {
        a.Text2.setText(QStringLiteral(" $app "));
        click(a.Command16);
    });
    // The part after the first "|" is the backup column. The marker is kept as typed, with its
    // spaces and small letters, and is not replaced by a real folder.
    EXPECT_EQ(configRow().value(0).section(QLatin1Char('|'), 1), QStringLiteral(" $app "));
}

// Makes the write of the flags fail and checks that the folders, the flags, the bypass and the
// settings in memory all keep their old values, although they live in different places.
TEST_F(AdminScreenTest, AFailedSaveChangesNothingAndClaimsNothing)
{
    const QStringList config = configRow();
    dao::Database writer = dao::Engine::openDatabase(site.securityFile(), site_secrets::connectString());
    // A second connection holds the security file exclusively. The configuration and contact files
    // stay free, so unchanged folders and an unchanged BCONF there show that the save is all or
    // nothing, not that those files were locked too.
    writer.beginExclusiveTrans();  // another instance in the middle of a write
    openAdministration([&](frmAdmin& a) {
        // This folder exists, so the path checks let it through and the save gets as far as the
        // locked file.
        a.Text2.setText(vb::UCase(site.dataDir()));
        click(a.Check7);
        click(a.Check18);
        click(a.Command16);
        EXPECT_TRUE(a.visible()) << "what was typed stays on the screen";
        EXPECT_EQ(a.Check7.value(), forms::vbUnchecked);
        click(a.Command15);
    });
    // Gives up the lock before the checks below read the security file through a connection of
    // their own.
    writer.rollback();
    writer.close();

    ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL322 : Update Error"));
    // Only the fixed beginning is compared; what follows the bracket is the detail of the error.
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not save administration data.") + kCrLf + "("));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: PL322 : Update Error")));
    EXPECT_FALSE(logged(QStringLiteral("Administrative Options Updated")));
    EXPECT_EQ(configRow(), config) << "the folders are not saved without the flags";
    EXPECT_EQ(securityValue(QStringLiteral("RegAdd")), QStringLiteral("1"));
    EXPECT_EQ(keyValue(QStringLiteral("BCONF")), QStringLiteral("0"));
    EXPECT_EQ(AppSettings().bytRegAdd, 1);
    EXPECT_FALSE(AppSettings().blnBypassConfirm);
}

// Changes a flag and a folder, leaves with Escape, and opens the screen again. The second opening
// matters because the boxes must be filled from the stored values, not keep what was typed before.
TEST_F(AdminScreenTest, ClosingDiscardsWhatWasTyped)
{
    openAdministration([&](frmAdmin& a) {
        click(a.Check7);
        a.Text2.setText(QStringLiteral("/NOWHERE"));
        forms::testing::pressKey(a.Text2, forms::vbKeyEscape);
        EXPECT_FALSE(a.visible()) << "Escape presses the close button";
    });
    EXPECT_EQ(securityValue(QStringLiteral("RegAdd")), QStringLiteral("1"));
    openAdministration([&](frmAdmin& a) {
        EXPECT_EQ(a.Check7.value(), forms::vbChecked);
        EXPECT_EQ(a.Text2.text(), vb::UCase(site.backupDir()));
        click(a.Command15);
    });
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

// Calls each opening function directly, since the check belongs to the function and not to the
// button that leads to it. The levels include near misses: "2.0" equals 2 as a number and " 3" is
// above it, yet both are refused, so the level must not be compared by value.
TEST_F(AdminScreenTest, OnlyAnAdministratorOpensAnAdministrationWindow)
{
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"administration", [] { ShowAdministration(); }},
        {"alert conditions", [] { ShowAlertConditions(forms::Picture()); }},
        {"defaults", [] { ShowDefaults(forms::Picture()); }},
        {"backup", [] { ShowBackupRestore(forms::Picture(), QStringLiteral("$APP"), QStringLiteral("$APP")); }},
    };
    for (const char* level : {"1", "0", "", "2.0", " 3"}) {
        for (const auto& [name, open] : openers) {
            SCOPED_TRACE(std::string(name) + " at level '" + level + "'");
            boxes.clear();
            Host().strAccessLevel = QString::fromLatin1(level);
            open();
            EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("Invalid Access: You do not have access to this feature.")});
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        }
    }
    // Five levels times four openers make twenty attempts, and none may have shown a window even
    // briefly.
    EXPECT_THAT(modals.shown(), IsEmpty());
}

// Replaces the neighbouring windows with recorders and clicks through the hub, checking which one
// each button reaches and that the main window's header picture is passed along.
TEST_F(AdminScreenTest, HubButtonsOpenTheirWindowsWithTheHeaderPicture)
{
    QStringList opened;
    const QImage header = main().Picture1.picture().toImage();
    // Two null images compare equal, so without this check the comparison in the recorders could
    // pass with no picture at all.
    ASSERT_FALSE(header.isNull());
    // Makes a recorder for one hook. It refers to this test's own list and image, so it must not
    // be called after the test body ends; TearDown puts fresh hooks in place.
    const auto opener = [&](const char* name) {
        return [&opened, &header, name](const forms::Picture& picture) {
            opened << QString::fromLatin1(name);
            EXPECT_EQ(picture.toImage(), header) << name;
        };
    };
    AdminNeighbours& hooks = AdminHooks();
    hooks.bulkDelete = opener("bulk delete");
    hooks.dataExport = opener("export");
    hooks.dataImport = opener("import");
    hooks.reportingOptions = opener("reporting options");
    hooks.reportEditor = opener("report editor");
    hooks.summaryReport = opener("summary");
    hooks.attributeDefinitions = opener("attributes");

    openAdministration([&](frmAdmin& a) {
        // Eight buttons are clicked but seven names are expected: Command13 is disabled, so its
        // click has no effect. The order of the clicks is the order of the names checked below.
        for (forms::CommandButton* b : {&a.Command5, &a.Command3, &a.Command8, &a.Command18, &a.Command10, &a.Command11,
                                        &a.Command12, &a.Command13})
            click(*b);
        EXPECT_FALSE(a.Command13.enabled());
        EXPECT_EQ(a.Command2.caption(), QStringLiteral("REPAIR &DATABASES"));
        EXPECT_EQ(a.Command4.toolTipText(), QStringLiteral("Allows you to backup and restore your database."));
        click(a.Command15);
    });
    EXPECT_EQ(opened, (QStringList{"bulk delete", "export", "import", "reporting options", "report editor", "summary",
                                   "attributes"}));
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

// Scripts the file dialog's answers and checks what reaches the folder box. Another file brings a
// message, while cancelling and confirming without a choice leave the box alone silently. The last
// part does the same for the backup folder.
TEST_F(AdminScreenTest, BrowsingPutsTheChosenDatabasesFolderIntoItsBox)
{
    struct Case {
        const char* name;
        std::function<void()> choose;
        std::function<QString()> expected;  // the active box afterwards
        const char* box;                     // "" when none
    };
    const QString data = site.dataDir();
    const QString before = vb::UCase(site.dataDir());
    const Case cases[] = {
        {"the database", [&] { dialogs.chooseFile(data + QStringLiteral("/rivedor.mdb")); }, [&] { return vb::UCase(data); }, ""},
        {"another file", [&] { dialogs.chooseFile(data + QStringLiteral("/gSecplg.mdb")); }, [&] { return before; },
         "Invalid Database: Invalid Database. You must select a RIVEDOR.MDB file."},
        {"cancelled", [&] { dialogs.cancelNext(); }, [&] { return before; }, ""},
        {"nothing chosen", [&] { dialogs.acceptUnchanged(); }, [&] { return before; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        openAdministration([&](frmAdmin& a) {
            a.Text6.setText(before);
            // The answer has to be queued before the click, because the dialog opens and closes
            // within it.
            c.choose();
            click(a.Command1);
            EXPECT_EQ(a.Text6.text(), c.expected());
            click(a.Command15);
        });
        EXPECT_EQ(shownBoxes(), *c.box ? QStringList{QString::fromLatin1(c.box)} : QStringList{});
    }
    // The requests pile up over the cases, so this is the one from the last case. The dialog is of
    // the save kind, starts in the folder held by the box and offers a pattern as its file name.
    const forms::FileDialogRequest& asked = dialogs.fileDialogs().back();
    EXPECT_EQ(asked.kind, forms::FileDialogRequest::Save);
    EXPECT_EQ(asked.title, QStringLiteral("Select Active Database:"));
    EXPECT_EQ(asked.filter, QStringLiteral("Active Database (RIVEDOR.MDB)"));
    EXPECT_EQ(asked.fileName, QStringLiteral("*.MDB"));
    EXPECT_EQ(asked.initDir, before);

    openAdministration([&](frmAdmin& a) {
        a.Text2.setText(QStringLiteral("$app"));
        dialogs.chooseFile(site.backupDir() + QStringLiteral("/rivedor.bak"));
        click(a.Command6);
        // Only the folder of the chosen file is taken over, in capitals; the name rivedor.bak is
        // dropped.
        EXPECT_EQ(a.Text2.text(), vb::UCase(site.backupDir()));
        click(a.Command15);
    });
    EXPECT_EQ(dialogs.fileDialogs().back().title, QStringLiteral("Select Backup Database:"));
    EXPECT_EQ(dialogs.fileDialogs().back().initDir, ProgramFolder()) << "$APP starts in the program folder";
}

// With an override the folders follow the override path and cannot be edited, but the flags can
// still be saved.
TEST_F(AdminScreenTest, UnderASiteOverrideTheFoldersAreLockedAndTheOverridesConfigurationIsWritten)
{
    // Gives the override folder a configuration file of its own, so that a write to it can be told
    // from a write to the program's file.
    ASSERT_TRUE(QFile::copy(site.configFile(), site.dataDir() + QStringLiteral("/gConfig.mdb")));
    Host().strSiteOverridePath = site.dataDir();
    const QStringList programConfig = configRow();
    openAdministration([&](frmAdmin& a) {
        EXPECT_TRUE(a.Text6.locked());
        EXPECT_TRUE(a.Text2.locked());
        EXPECT_FALSE(a.Command1.enabled());
        EXPECT_FALSE(a.Command6.enabled());
        EXPECT_EQ(a.Text6.text(), site.dataDir());
        click(a.Check7);
        click(a.Command16);
    });
    // The program's own row stays untouched, while the override's copy gets the override folder in
    // both columns.
    EXPECT_EQ(configRow(), programConfig);
    EXPECT_EQ(testsupport::TempSite::rows(site.dataDir() + QStringLiteral("/gConfig.mdb"),
                                          QStringLiteral("SELECT DozudiPath, DozudiBackup FROM gConfig")),
              QStringList{site.dataDir() + QStringLiteral("|") + site.dataDir()});
    EXPECT_EQ(securityValue(QStringLiteral("RegAdd")), QStringLiteral("0"));
}
