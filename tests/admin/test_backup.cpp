// Backing up and restoring the contact database.
#include "admin_fixture.h"

#include "admin/database_files.h"
#include "admin/frmBackup.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <QCoreApplication>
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
    static QStringList codesIn(const QString& file)
    {
        return testsupport::TempSite::rows(file, QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY 1"));
    }
    // 64 bytes in the middle of the file overwritten, as a failing disk does.
    static void damage(const QString& file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((f.size() / 2048) * 1024 + 300));
        ASSERT_EQ(f.write(QByteArray(64, '\x5a')), 64);
    }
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
    EXPECT_THAT(codesIn(backupFile()), ElementsAre("A1", "B2")) << "opened with the site's password";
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
    EXPECT_THAT(codesIn(elsewhere + QStringLiteral("/RIVEDOR.BAK")), ElementsAre("A1", "B2"));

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

TEST_F(BackupTest, ABackupIsTakenWhileAnotherUserIsWritingAndHoldsWhatWasCommitted)
{
    ASSERT_TRUE(writeBytes(backupFile(), "the last backup"));
    dao::Database other = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    other.beginExclusiveTrans();
    other.execute(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name) VALUES ('C3', 'CRANES')"));

    backUp();

    other.commitTrans();
    other.close();
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Backup has been completed."));
    EXPECT_THAT(codesIn(backupFile()), ElementsAre("A1", "B2")) << "the snapshot, without the write still open";
    EXPECT_THAT(companies(), ElementsAre("A1", "B2", "C3"));
    EXPECT_THAT(filesIn(site.backupDir()), ElementsAre("RIVEDOR.BAK"));
}

TEST_F(BackupTest, ABackupOfADamagedDatabaseSaysSoAndKeepsTheLastGoodBackup)
{
    backUp();
    const QByteArray good = bytesOf(backupFile());
    damage(site.contactFile());
    boxes.clear();

    openBackup([&](frmBackup& b) {
        click(b.Command1);
        EXPECT_TRUE(b.visible()) << "the screen stays open";
        click(b.Command15);
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Backup Failed"));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    const QString text = boxes.asked(0).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The backup could not be performed.") + kCrLf +
                                QStringLiteral("The last backup \"%1\" is kept as it was.").arg(backupFile()) + kCrLf + "("))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("3343"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    EXPECT_EQ(bytesOf(backupFile()), good);
    EXPECT_THAT(codesIn(backupFile()), ElementsAre("A1", "B2"));
    EXPECT_THAT(filesIn(site.backupDir()), ElementsAre("RIVEDOR.BAK"));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: Backup Failed")));
    EXPECT_EQ(hostLog().filter(QStringLiteral("Performed database backup.")).size(), 1) << "the first backup's only";
}

TEST_F(BackupTest, WhatKilledBackupsAndRestoresLeftIsClearedBeforeTheNext)
{
    const QStringList backupLeftovers{"RIVEDOR.BAK.Ab12Cd", "RIVEDOR.BAK.Ab12Cd-journal", "RIVEDOR.BAK.ldb"};
    const QStringList dataLeftovers{"rivedor-restore-Xy34Zw.mdb", "rivedor-restore-Xy34Zw.mdb-journal",
                                    "RIVEDOR.OLD.Qw12Er", "RIVEDOR.OLD-journal.Qw12Er", "rivedor-restore-Pp00Qq.ldb"};
    for (const QString& name : backupLeftovers)
        ASSERT_TRUE(writeBytes(site.backupDir() + QLatin1Char('/') + name, QByteArray(4096, 'x')));
    for (const QString& name : dataLeftovers)
        ASSERT_TRUE(writeBytes(site.dataDir() + QLatin1Char('/') + name, QByteArray(4096, 'x')));

    backUp();
    EXPECT_EQ(QDir(site.backupDir()).entryList(QDir::Files), QStringList{"RIVEDOR.BAK"});
    restore();
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Backup has been completed.",
                                          QStringLiteral("Success: Restoration has been completed.") + kCrLf +
                                              QStringLiteral("The database it replaced is kept as \"%1\".").arg(keptCopy())));
    EXPECT_THAT(filesIn(site.dataDir()), ElementsAre("RIVEDOR.OLD", "gSecplg.mdb", "rivedor.mdb"));
    EXPECT_FALSE(QFile::exists(site.dataDir() + QStringLiteral("/rivedor-restore-Pp00Qq.ldb")));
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
        {"bytes flipped mid-file",
         [&] {
             backUp();
             damage(backupFile());
         },
         "3343"},
        {"only a Listing and a Dozudi_g table under the site's password",
         [&] {
             dao::Database db = dao::Engine::createDatabase(backupFile(), site_secrets::connectString());
             dao::TableDef listing = db.createTableDef(QStringLiteral("Listing"));
             listing.createField(QStringLiteral("Vendor_Number"), dao::dbText, 12);
             db.appendTableDef(listing);
             dao::TableDef people = db.createTableDef(QStringLiteral("Dozudi_g"));
             people.createField(QStringLiteral("VNum"), dao::dbText, 12);
             db.appendTableDef(people);
         },
         "3343"},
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
        QFile::remove(backupFile());
        c.make();
        boxes.clear();
        const QByteArray before = bytesOf(site.contactFile());
        const QStringList folder = filesIn(site.dataDir());
        restore();
        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Restoration Failed"));
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Restoring your database could not be performed.")));
        EXPECT_TRUE(boxes.asked(0).text.contains(QString::fromLatin1(c.detail))) << boxes.asked(0).text.toStdString();
        EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("'%1'").arg(backupFile())))
            << "names the file chosen: " << boxes.asked(0).text.toStdString();
        EXPECT_FALSE(boxes.asked(0).text.contains(QStringLiteral("restore-"))) << boxes.asked(0).text.toStdString();
        EXPECT_EQ(bytesOf(site.contactFile()), before);
        EXPECT_EQ(filesIn(site.dataDir()), folder) << "no copy of it left behind, nothing kept";
        EXPECT_FALSE(logged(QStringLiteral("Performed database restoration.")));
    }
}

TEST_F(BackupTest, ABackupHoldingATriggerOrViewTheSystemDoesNotMakeIsRefusedNamingIt)
{
    backUp();
    const QString plain = site.root() + QStringLiteral("/plain.bak");
    ASSERT_TRUE(QFile::copy(backupFile(), plain));
    struct Case {
        QStringList statements;
        const char* named;
    } cases[] = {
        {{"CREATE TRIGGER purge AFTER INSERT ON Dozudi_g BEGIN DELETE FROM Listing; END"}, "a trigger \"purge\""},
        {{"CREATE VIEW peek AS SELECT Vendor_Number FROM Listing"}, "a view \"peek\""},
        // one of the system's own names, with another body
        {{"DROP TRIGGER Listing_search_insert",
          "CREATE TRIGGER Listing_search_insert AFTER INSERT ON Listing BEGIN DELETE FROM Dozudi_g; END"},
         "a trigger \"Listing_search_insert\""},
        {{"DROP VIEW qryState", "CREATE VIEW \"qryState\" AS SELECT Notes AS \"State\" FROM Listing"}, "a view \"qryState\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        ASSERT_TRUE(QFile::remove(backupFile()));
        ASSERT_TRUE(QFile::copy(plain, backupFile()));
        {
            dao::Database db = dao::Engine::openDatabase(backupFile(), site_secrets::connectString());
            for (const QString& statement : c.statements)
                db.executeNative(statement);
        }
        const QByteArray before = bytesOf(site.contactFile());
        const QStringList folder = filesIn(site.dataDir());
        boxes.clear();

        restore();

        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Restoration Failed"));
        const QString text = boxes.asked(0).text;
        EXPECT_TRUE(text.contains(QStringLiteral("The backup '%1' cannot be restored: it holds %2 that this system does not make.")
                                      .arg(backupFile(), QString::fromLatin1(c.named))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("3343"))) << text.toStdString();
        EXPECT_EQ(bytesOf(site.contactFile()), before);
        EXPECT_EQ(filesIn(site.dataDir()), folder) << "nothing kept, no copy left";
        EXPECT_FALSE(logged(QStringLiteral("Performed database restoration.")));
    }

    // The site's own backup, with the system's own search index and stored queries, still restores; also
    // with a stored query as an earlier release wrote it, which quoted names otherwise.
    ASSERT_TRUE(QFile::remove(backupFile()));
    ASSERT_TRUE(QFile::copy(plain, backupFile()));
    {
        dao::Database db = dao::Engine::openDatabase(backupFile(), site_secrets::connectString());
        db.executeNative(QStringLiteral("DROP VIEW qryState"));
        db.executeNative(QStringLiteral("CREATE VIEW \"qryState\" AS SELECT State AS \"State\" FROM gState ORDER BY State"));
    }
    site.addCompanies({{"C3", "CRANES"}});
    boxes.clear();
    restore();
    EXPECT_THAT(companies(), ElementsAre("A1", "B2"));
    EXPECT_TRUE(logged(QStringLiteral("Performed database restoration.")));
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
    EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << "says who has it open: " << boxes.asked(0).text.toStdString();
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
    EXPECT_THAT(shownBoxes(), ElementsAre(QStringLiteral("Success: Restoration has been completed.") + kCrLf +
                                          QStringLiteral("The database it replaced is kept as \"%1\".").arg(keptCopy())))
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
    // The first kept copy stays as it was; the second restore keeps its own under the next name.
    EXPECT_THAT(codesIn(keptCopy()), ElementsAre("A1", "B2", "C3"));
    EXPECT_THAT(codesIn(keptCopy() + QStringLiteral(".1")), ElementsAre("A1", "B2"));
    EXPECT_THAT(shownBoxes(), ElementsAre(QStringLiteral("Success: Restoration has been completed.") + kCrLf +
                                          QStringLiteral("The database it replaced is kept as \"%1.1\".").arg(keptCopy())));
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
    EXPECT_TRUE(shownBoxes().value(0).startsWith(QStringLiteral("Success: Restoration has been completed.")));
    EXPECT_FALSE(QFile::exists(site.contactFile() + QStringLiteral("-journal")));
    EXPECT_THAT(companies(), ElementsAre("A1", "B2"));
}
