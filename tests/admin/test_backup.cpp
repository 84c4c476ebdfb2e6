// Backing up and restoring the contact database.
#include "admin_fixture.h"

#include "admin/database_files.h"
#include "admin/frmBackup.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

using forms::testing::click;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class BackupTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        site.addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}});
    }
    // BACKUP / RESTORE DB on the administration screen; `user` plays the backup screen.
    void openBackup(std::function<void(frmBackup&)> user, std::function<void(frmAdmin&)> typed = {})
    {
        then<frmAdmin>([typed](frmAdmin& a) {
            if (typed)
                typed(a);
            click(a.Command4);
            click(a.Command15);
        });
        then<frmBackup>(std::move(user));
        ShowAdministration();
    }
    void backUp()
    {
        openBackup([](frmBackup& b) { click(b.Command1); });
    }
    void restore()
    {
        openBackup([](frmBackup& b) {
            click(b.Option2);
            click(b.Command1);
            if (b.visible())
                click(b.Command15);
        });
    }
    QString backupFile() const { return site.backupDir() + QStringLiteral("/RIVEDOR.BAK"); }
    QString keptCopy() const { return site.dataDir() + QStringLiteral("/RIVEDOR.OLD"); }
    QStringList companies() const { return contactRows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY 1")); }
    QStringList selectorEntries()
    {
        QStringList all;
        for (int i = 0; i < main().Combo2.listCount(); ++i)
            all << main().Combo2.list(i);
        return all;
    }
};

}  // namespace

TEST_F(BackupTest, ABackupReplacesTheLastOneWithAWholeCopy)
{
    ASSERT_TRUE(writeBytes(backupFile(), "an older backup"));
    execContacts(QStringLiteral("UPDATE Keys SET Val = '1' WHERE Key = 'BCONF'"));
    openBackup([&](frmBackup& b) {
        EXPECT_EQ(b.caption(), QStringLiteral("Backup / Restore Menu"));
        EXPECT_EQ(b.Label4.caption(), vb::UCase(site.dataDir()));
        EXPECT_EQ(b.Label5.caption(), vb::UCase(site.backupDir()));
        EXPECT_TRUE(b.Option1.value());
        EXPECT_EQ(b.Picture3.picture().toImage(), main().Picture1.picture().toImage());
        click(b.Command1);
        EXPECT_FALSE(b.visible());
    });
    EXPECT_EQ(bytesOf(backupFile()), bytesOf(site.contactFile()));
    EXPECT_THAT(filesIn(site.backupDir()), ElementsAre("RIVEDOR.BAK")) << "no temporary file left";
    EXPECT_TRUE(logged(QStringLiteral("Performed database backup.")));
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Backup has been completed.")) << "shown even when bypassed";
}

TEST_F(BackupTest, TheFoldersComeFromTheBoxesAsTyped)
{
    const QString elsewhere = site.root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    openBackup(
        [&](frmBackup& b) {
            EXPECT_EQ(b.Label5.caption(), vb::UCase(elsewhere) + QStringLiteral("/"));
            click(b.Command1);
            EXPECT_EQ(b.Label5.caption(), vb::UCase(elsewhere)) << "one trailing separator goes";
        },
        [&](frmAdmin& a) { a.Text2.setText(elsewhere + QStringLiteral("/")); });
    EXPECT_EQ(bytesOf(elsewhere + QStringLiteral("/RIVEDOR.BAK")), bytesOf(site.contactFile()));

    openBackup(
        [&](frmBackup& b) {
            EXPECT_EQ(b.Label4.caption(), vb::UCase(ProgramFolder()));
            EXPECT_EQ(b.Label5.caption(), vb::UCase(ProgramFolder()));
            click(b.Command15);
        },
        [&](frmAdmin& a) {
            a.Text6.setText(QStringLiteral(" $app "));
            a.Text2.setText(QStringLiteral("$App"));
        });
}

TEST_F(BackupTest, ABackupOfADatabaseInUseIsRefusedAndTheLastBackupKept)
{
    ASSERT_TRUE(writeBytes(backupFile(), "the last backup"));
    dao::Database other = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    openBackup([&](frmBackup& b) {
        click(b.Command1);
        EXPECT_TRUE(b.visible()) << "the screen stays open";
        click(b.Command15);
    });
    other.close();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Backup Failed"));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("The backup could not be performed.") + kCrLf + "("));
    EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("3045")));
    EXPECT_EQ(bytesOf(backupFile()), "the last backup");
    EXPECT_THAT(filesIn(site.backupDir()), ElementsAre("RIVEDOR.BAK"));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: Backup Failed")));
    EXPECT_FALSE(logged(QStringLiteral("Performed database backup.")));
}

TEST_F(BackupTest, RestoringWithoutABackupSaysSo)
{
    for (const bool folderOfThatName : {false, true}) {
        SCOPED_TRACE(folderOfThatName ? "a folder named RIVEDOR.BAK" : "nothing there");
        boxes.clear();
        if (folderOfThatName) {
            ASSERT_TRUE(QDir().mkpath(backupFile()));
        }
        const QByteArray before = bytesOf(site.contactFile());
        restore();
        EXPECT_THAT(shownBoxes(), ElementsAre(QStringLiteral("No Database Found: The backup path does not contain a "
                                                             "RIVEDOR.BAK database.") +
                                              kCrLf + kCrLf +
                                              QStringLiteral("Restoring your database could not be performed.")));
        EXPECT_EQ(bytesOf(site.contactFile()), before);
    }
}

TEST_F(BackupTest, ABackupThatIsNoContactDatabaseOfTheSiteIsRefused)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* detail;
    };
    const Case cases[] = {
        {"not a database", [&] { writeBytes(backupFile(), QByteArray(1000, 'x')); }, "3343"},
        {"the security database", [&] { QFile::copy(site.securityFile(), backupFile()); }, "3343"},
        {"another site's password",
         [&] {
             dao::Database db = dao::Engine::createDatabase(backupFile(), QStringLiteral("MS Access;PWD=qzqzqz"));
             dao::TableDef listing = db.createTableDef(QStringLiteral("Listing"));
             listing.createField(QStringLiteral("Vendor_Number"), dao::dbText, 12);
             db.appendTableDef(listing);
         },
         "3031"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QFile::remove(backupFile());
        c.make();
        const QByteArray before = bytesOf(site.contactFile());
        const QStringList folder = filesIn(site.dataDir());
        restore();
        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Restoration Failed"));
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Restoring your database could not be performed.")));
        EXPECT_TRUE(boxes.asked(0).text.contains(QString::fromLatin1(c.detail))) << boxes.asked(0).text.toStdString();
        EXPECT_EQ(bytesOf(site.contactFile()), before);
        EXPECT_EQ(filesIn(site.dataDir()), folder) << "no copy of it left behind, nothing kept";
        EXPECT_FALSE(logged(QStringLiteral("Performed database restoration.")));
    }
}

TEST_F(BackupTest, RestoringIsRefusedWhileTheDatabaseIsInUse)
{
    backUp();
    site.addCompanies({{"C3", "CRANES"}});
    boxes.clear();
    dao::Database other = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    restore();
    other.close();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Restoration Failed"));
    EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("3045")));
    EXPECT_THAT(companies(), ElementsAre("A1", "B2", "C3"));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: Restoration Failed")));
}

TEST_F(BackupTest, ARestoreKeepsTheReplacedDatabaseSoItCanBeUndone)
{
    backUp();
    site.addCompanies({{"C3", "CRANES"}});
    execContacts(QStringLiteral("UPDATE Keys SET Val = '1' WHERE Key = 'BCONF'"));
    boxes.clear();

    restore();

    EXPECT_THAT(companies(), ElementsAre("A1", "B2"));
    EXPECT_THAT(testsupport::TempSite::rows(keptCopy(), QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY 1")),
                ElementsAre("A1", "B2", "C3"));
    EXPECT_THAT(shownBoxes(), ElementsAre(QStringLiteral("Success: Restoration has been completed.")))
        << "no question first, and shown even when bypassed";
    EXPECT_TRUE(logged(QStringLiteral("Performed database restoration.")));
    EXPECT_FALSE(AppSettings().blnBypassConfirm) << "closing the administration screen loads the restored settings";
    EXPECT_THAT(selectorEntries(), ElementsAre("ACME", "BOLTS"));
    EXPECT_EQ(main().Combo1.text(), QStringLiteral(" ALL CATEGORIES"));
    EXPECT_THAT(filesIn(site.dataDir()), ElementsAre("RIVEDOR.OLD", "gSecplg.mdb", "rivedor.mdb"));

    // The administrator puts the kept copy where a backup goes and restores it.
    ASSERT_TRUE(QFile::remove(backupFile()));
    ASSERT_TRUE(QFile::copy(keptCopy(), backupFile()));
    boxes.clear();
    restore();
    EXPECT_THAT(companies(), ElementsAre("A1", "B2", "C3"));
    EXPECT_THAT(testsupport::TempSite::rows(keptCopy(), QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY 1")),
                ElementsAre("A1", "B2"));
    EXPECT_THAT(selectorEntries(), ElementsAre("ACME", "BOLTS", "CRANES"));
}

TEST_F(BackupTest, AJournalLeftBesideTheDatabaseNeverMeetsTheRestoredFile)
{
    backUp();
    // A writer died half-way: its journal holds the pages to put back.
    {
        dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        db.beginTrans();
        db.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES ('HALF WRITTEN')"));
        ASSERT_TRUE(QFile::copy(site.contactFile() + QStringLiteral("-journal"), site.root() + QStringLiteral("/journal")));
        db.rollback();
    }
    ASSERT_TRUE(QFile::copy(site.root() + QStringLiteral("/journal"), site.contactFile() + QStringLiteral("-journal")));
    boxes.clear();
    restore();
    EXPECT_EQ(shownBoxes().value(0), QStringLiteral("Success: Restoration has been completed."));
    EXPECT_FALSE(QFile::exists(site.contactFile() + QStringLiteral("-journal")));
    EXPECT_THAT(companies(), ElementsAre("A1", "B2"));
}
