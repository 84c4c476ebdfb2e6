// Backing up and restoring the contact database.
#include "admin_fixture.h"

#include "admin/database_files.h"
#include "admin/frmBackup.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/search_index.h"
#include "data/upgrade_steps.h"
#include "data/upgrades.h"
#include "platform/vb/variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

using forms::testing::click;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Message texts of more than one line are compared whole, so the expected ones need the same
// carriage return and line feed between their lines as the program puts there.
const QString kCrLf = QStringLiteral("\r\n");

// Drives the backup screen through its controls and judges the outcome by the files on disk, the
// message boxes shown and the host log. A test usually takes a backup, changes the site's database
// or the backup file, clears the recorded boxes and then restores. Both folders belong to the
// temporary site, and the two companies made in SetUp, A1 and B2, are the content a first backup
// holds. A later C3 therefore tells the live database from the backup.
class BackupTest : public AdminTest {
protected:
    // The base fixture comes first because the companies are written into the site it prepares.
    void SetUp() override
    {
        AdminTest::SetUp();
        site.addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}});
    }
    // BACKUP / RESTORE DB on the administration screen; `user` plays the backup screen.
    void openBackup(std::function<void(frmBackup&)> user, std::function<void(frmAdmin&)> typed = {})
    {
        // The two handlers are registered before ShowAdministration() is called, in the order the
        // screens appear. The administration handler types into its boxes before it clicks
        // Command4, so the backup screen opens with the folders already changed. `typed` is empty
        // by default, and calling an empty std::function throws, hence the test before it is used.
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
    // Option1 is the choice when the screen opens, so a restore must pick Option2 before the same
    // Command1. A restore that succeeds closes the screen by itself. After a refusal it is still
    // open and has to be left with Command15, otherwise the administration handler would not get
    // on to its own Command15.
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
    // Sorted by the code, so that ElementsAre, which compares in order, does not depend on the
    // order in which rows were stored.
    static QStringList codesIn(const QString& file)
    {
        return testsupport::TempSite::rows(file, QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY 1"));
    }
    // 64 bytes in the middle of the file overwritten, as a failing disk does.
    static void damage(const QString& file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The division drops the remainder first, so the offset is a multiple of 1024 at or just
        // below the middle, plus 300. A file of 102400 bytes gives 50 * 1024 + 300 = 51500, and
        // the 64 bytes end at 51563, inside the same 1024-byte block. A file shorter than 2048
        // bytes would be hit in its first block instead.
        ASSERT_TRUE(f.seek((f.size() / 2048) * 1024 + 300));
        ASSERT_EQ(f.write(QByteArray(64, '\x5a')), 64);
    }
    // The site's backup, changed as someone with the site's password could change it.
    void changeBackup(const std::function<void(dao::Database&)>& change) const
    {
        // Opened with the site's own connect string, so the file still opens with the right
        // password afterwards. What a restore then objects to is the content that was changed, not
        // the encryption.
        dao::Database db = dao::Engine::openDatabase(backupFile(), site_secrets::connectString());
        change(db);
    }
    // Makes `table` anew from the statement `change` makes of its own, keeping its rows, indexes and
    // triggers.
    static void rebuildTable(dao::Database& db, const QString& table, const std::function<QString(QString)>& change)
    {
        QString statement;
        QStringList dependents;
        {
            // Read before the rename, which makes SQLite rewrite these stored statements to speak
            // of the new table name. Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY
            // have no SQL text; they are left out here and come back with the table.
            dao::Query q = db.prepareNative(
                QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL"));
            q.run({table});
            // Both arms of the choice are references to a string: the table's row is assigned to
            // `statement`, while an index or trigger gets a new entry in `dependents`.
            while (q.next())
                (q.text(0) == QLatin1String("table") ? statement : dependents.emplace_back()) = q.text(1);
        }
        db.executeNative(QStringLiteral("ALTER TABLE \"%1\" RENAME TO replaced").arg(table));
        db.executeNative(change(statement));
        db.executeNative(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM replaced").arg(table));
        // The old table takes its indexes and triggers with it. Until it is dropped their names
        // are taken, so the dependents can only be created after this line. Creating the triggers
        // last also means that copying the rows does not fire them.
        db.executeNative(QStringLiteral("DROP TABLE replaced"));
        for (const QString& dependent : dependents)
            db.executeNative(dependent);
    }
    // A table's statement with `clause` added at the end of its column list.
    static std::function<QString(QString)> adding(const QString& clause)
    {
        // The last closing parenthesis ends the column list, even when column types have
        // parentheses of their own. With the clause UNIQUE (a), the statement CREATE TABLE t (a
        // VARCHAR(5), b) becomes CREATE TABLE t (a VARCHAR(5), b, UNIQUE (a)). SQLite wants table
        // constraints after the columns, which is where this puts them.
        return [=](QString statement) {
            return statement.insert(statement.lastIndexOf(QLatin1Char(')')), QStringLiteral(", ") + clause);
        };
    }
    // A table's statement with one part of it written otherwise.
    static std::function<QString(QString)> replacing(const QString& part, const QString& by)
    {
        return [=](QString statement) {
            // replace() leaves a text without the part unchanged and says nothing. The check shows
            // the actual statement when the expected wording is not found, instead of leaving only
            // a restore that unexpectedly goes through.
            EXPECT_TRUE(statement.contains(part)) << statement.toStdString();
            return statement.replace(part, by);
        };
    }
    // The returned function holds its own copy of the list, since capturing a reference by value
    // copies what it refers to. The temporary lists passed in by the case tables may therefore be
    // gone when it runs.
    static std::function<void(dao::Database&)> running(const QStringList& statements)
    {
        return [=](dao::Database& db) {
            for (const QString& statement : statements)
                db.executeNative(statement);
        };
    }
    // Restores the backup as it stands, which is refused naming `named`; the database and its folder stay
    // as they were.
    void expectRestoreRefused(const QString& named)
    {
        const QByteArray before = bytesOf(site.contactFile());
        const QStringList folder = filesIn(site.dataDir());
        boxes.clear();

        restore();

        // Ends this helper when the count is wrong, so asked(0) below is not read from an empty
        // list.
        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Restoration Failed"));
        const QString text = boxes.asked(0).text;
        // Both values are given to one arg() call, which fills the two places in a single pass. A
        // percent sign in the path is then not mistaken for a second place.
        EXPECT_TRUE(text.contains(QStringLiteral("3343: The backup '%1' cannot be restored: %2.").arg(backupFile(), named)))
            << text.toStdString();
        EXPECT_EQ(bytesOf(site.contactFile()), before);
        EXPECT_EQ(filesIn(site.dataDir()), folder) << "nothing kept, no copy left";
        EXPECT_FALSE(logged(QStringLiteral("Performed database restoration.")));
    }
    // The companies the search index gives for a text (three characters or more).
    QStringList foundBySearchIndex(const QString& text) const
    {
        dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        dao::Query q = db.prepareNative(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE rowid IN (SELECT rowid FROM "
                                                       "Listing_search WHERE Listing_search MATCH ?1) ORDER BY 1"));
        q.run({search_index::Trigrams(vb::UCase(text))});
        QStringList codes;
        while (q.next())
            codes << q.text(0);
        return codes;
    }
    QString keptCopy() const { return site.dataDir() + QStringLiteral("/RIVEDOR.OLD"); }
    QStringList companies() const { return contactRows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY 1")); }
    // Read from the main window's control and not from the database, to show whether the window
    // was filled again after a restore.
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
    // The earlier file is not a database at all, so replacing it cannot depend on opening or
    // reading it first.
    ASSERT_TRUE(writeBytes(backupFile(), "an older backup"));
    // Switches confirmations off before the screens open. The success message at the end must
    // appear all the same.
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
    // The second function runs first: it types into the administration screen before the backup
    // screen opens. The label shows the typed folder in capitals, but the file is looked for under
    // the folder's real spelling, so the capitals are for display only.
    openBackup(
        [&](frmBackup& b) {
            EXPECT_EQ(b.Label5.caption(), vb::UCase(elsewhere) + QStringLiteral("/"));
            click(b.Command1);
            EXPECT_EQ(b.Label5.caption(), vb::UCase(elsewhere)) << "one trailing separator goes";
        },
        [&](frmAdmin& a) { a.Text2.setText(elsewhere + QStringLiteral("/")); });
    EXPECT_THAT(codesIn(elsewhere + QStringLiteral("/RIVEDOR.BAK")), ElementsAre("A1", "B2"));

    // Blanks around the word are ignored and so is its case: both " $app " and "$App" stand for
    // the program's folder. The screen is left without clicking Command1, so no backup is written
    // there.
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
    // The row is inserted but not committed while the backup runs. The commit comes after backUp()
    // on the same thread, so a backup that waited for the writer to finish could never get its
    // turn. C3 must be missing from the backup and present in the database afterwards.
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
    // The good backup is taken before the damage, and its bytes are kept to show that the failed
    // attempt neither replaced nor touched it.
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
    // The text continues with the error in parentheses on a third line. Only its opening is fixed
    // here; the number and the word are looked for separately below.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The backup could not be performed.") + kCrLf +
                                QStringLiteral("The last backup \"%1\" is kept as it was.").arg(backupFile()) + kCrLf + "("))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("3343"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    EXPECT_EQ(bytesOf(backupFile()), good);
    EXPECT_THAT(codesIn(backupFile()), ElementsAre("A1", "B2"));
    EXPECT_THAT(filesIn(site.backupDir()), ElementsAre("RIVEDOR.BAK"));
    EXPECT_TRUE(logged(QStringLiteral("ERROR: Backup Failed")));
    // The earlier backup has already logged this line, so asking whether it was logged would prove
    // nothing. Its count must still be one.
    EXPECT_EQ(hostLog().filter(QStringLiteral("Performed database backup.")).size(), 1) << "the first backup's only";
}

TEST_F(BackupTest, WhatKilledBackupsAndRestoresLeftIsClearedBeforeTheNext)
{
    // Unfinished copies carry six extra characters, as in RIVEDOR.BAK.Ab12Cd, and may have a
    // journal or lock file beside them. RIVEDOR.OLD.Qw12Er in the data folder is such a remnant
    // too, in contrast to RIVEDOR.OLD without an ending, which is a finished kept copy and has to
    // remain.
    const QStringList backupLeftovers{"RIVEDOR.BAK.Ab12Cd", "RIVEDOR.BAK.Ab12Cd-journal", "RIVEDOR.BAK.ldb"};
    const QStringList dataLeftovers{"rivedor-restore-Xy34Zw.mdb", "rivedor-restore-Xy34Zw.mdb-journal",
                                    "RIVEDOR.OLD.Qw12Er", "RIVEDOR.OLD-journal.Qw12Er", "rivedor-restore-Pp00Qq.ldb"};
    for (const QString& name : backupLeftovers)
        ASSERT_TRUE(writeBytes(site.backupDir() + QLatin1Char('/') + name, QByteArray(4096, 'x')));
    for (const QString& name : dataLeftovers)
        ASSERT_TRUE(writeBytes(site.dataDir() + QLatin1Char('/') + name, QByteArray(4096, 'x')));

    backUp();
    // Lists the folder directly, so a lock file left behind would show up as well. The data folder
    // is looked at only after the restore.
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
    // The empty case runs first because the folder made for the second one stays in place. A
    // folder of the right name exists on disk but is no file, and must give the same message as
    // nothing at all.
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

// Expects 3031 only where the password does not fit, and 3343 for the other contents. The file
// with just two tables opens with the right password, so it has to be refused for what it lacks.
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
        // QFile::copy does not overwrite, so the file of the case before must go first. On the
        // first pass there is nothing to remove, and the result is ignored.
        QFile::remove(backupFile());
        c.make();
        // Cleared after the file is made, because one case makes it by a real backup, which shows
        // a success message of its own.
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
        // A restore works on a temporary copy whose name contains "restore-". The message must
        // name the file the user chose and not that copy, which would mean nothing to them.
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
    // A clean copy to start each case from. Without it the triggers and views of one case would
    // still be there in the next, and the refusal could name the wrong one.
    ASSERT_TRUE(QFile::copy(backupFile(), plain));
    // The names alone do not decide: the last two cases reuse names the system has itself but give
    // them another body. The changed qryState even returns a column of the same name, State, only
    // taken from another table.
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
        changeBackup(running(c.statements));
        expectRestoreRefused(QStringLiteral("it holds %1 that this system does not make").arg(QString::fromLatin1(c.named)));
    }

    // The site's own backup, with the system's own search index and stored queries, still restores; also
    // with a stored query as an earlier release wrote it, which quoted names otherwise.
    ASSERT_TRUE(QFile::remove(backupFile()));
    ASSERT_TRUE(QFile::copy(plain, backupFile()));
    {
        dao::Database db = dao::Engine::openDatabase(backupFile(), site_secrets::connectString());
        db.executeNative(QStringLiteral("DROP VIEW qryState"));
        // Differs from the refused view above in its source: it reads gState in order, as the
        // system's own does, with only the quoting different. The comparison must let this through
        // while still refusing the other.
        db.executeNative(QStringLiteral("CREATE VIEW \"qryState\" AS SELECT State AS \"State\" FROM gState ORDER BY State"));
    }
    // Added after the backup was taken, so its absence afterwards proves that the restore really
    // replaced the database.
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
    // An open connection is enough for the refusal; no transaction is begun. It belongs to the
    // test's own process, which is why the message is expected to give this process's number.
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
    // The switch is set after the backup, so the backup still holds the old value. After the
    // restore the setting must read false again, which shows that settings are loaded anew and not
    // kept from the replaced database.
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
    // The second restore replaces the database that the first one had brought back, so this copy
    // holds A1 and B2. RIVEDOR.OLD is not overwritten, and the first state with C3 can still be
    // reached.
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
        // SQLite keeps a journal beside the file while a transaction is open and applies one it
        // finds there at the next opening. The journal is copied aside during the transaction,
        // because the rollback ends its use, and put back afterwards to look like the remains of a
        // dead writer. Were it left beside the restored file, old pages could be written into it.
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

// Each change leaves a file that opens and holds sound rows but would behave differently in use.
// Changes inside a table are reported as a table the system does not make, extra objects by their
// own name, and absent ones with the other wording, "it has no".
TEST_F(BackupTest, ABackupWhoseSchemaIsNotTheSystemsOwnIsRefusedNamingWhatDiffers)
{
    backUp();
    const QString plain = site.root() + QStringLiteral("/plain.bak");
    ASSERT_TRUE(QFile::copy(backupFile(), plain));
    const QString people = QStringLiteral("Dozudi_g");
    const QString title = QStringLiteral("\"Title\" VARCHAR(50) COLLATE JETTEXT");
    const QString theirs = QStringLiteral("it holds a table \"Dozudi_g\" that this system does not make");
    struct Case {
        const char* what;
        std::function<void(dao::Database&)> change;
        QString named;
    };
    const Case cases[] = {
        {"a person added to a company replaces its person",
         [&](dao::Database& db) { rebuildTable(db, people, adding(QStringLiteral("UNIQUE (VNum) ON CONFLICT REPLACE"))); },
         theirs},
        {"one person a company, by a unique index of an expression",
         running({QStringLiteral("CREATE UNIQUE INDEX one_each ON Dozudi_g (VNum || '')")}),
         QStringLiteral("it holds an index \"one_each\" that this system does not make")},
        {"people named NEW... refused",
         [&](dao::Database& db) { rebuildTable(db, people, adding(QStringLiteral("CHECK (substr(Name, 1, 3) <> 'NEW')"))); },
         theirs},
        {"titles compared with their case",
         [&](dao::Database& db) {
             rebuildTable(db, people, replacing(title, QStringLiteral("\"Title\" VARCHAR(50) COLLATE BINARY")));
         },
         theirs},
        {"a title when none is given",
         [&](dao::Database& db) { rebuildTable(db, people, replacing(title, title + QStringLiteral(" DEFAULT 'CEO'"))); },
         theirs},
        {"a title required", [&](dao::Database& db) { rebuildTable(db, people, replacing(title, title + QStringLiteral(" NOT NULL"))); },
         theirs},
        {"a table of someone else's", running({QStringLiteral("CREATE TABLE elsewhere (x)")}),
         QStringLiteral("it holds a table \"elsewhere\" that this system does not make")},
        {"the search index's table as a plain one",
         running({QStringLiteral("DROP TABLE Listing_search"), QStringLiteral("CREATE TABLE Listing_search (x)")}),
         QStringLiteral("it holds a table \"Listing_search\" that this system does not make")},
        {"an index of the system's missing", running({QStringLiteral("DROP INDEX Dozudi_g_VNum")}),
         QStringLiteral("it has no index \"Dozudi_g_VNum\", which this system makes")},
        {"a table of a later level missing beside the later ones", running({QStringLiteral("DROP TABLE Alerts")}),
         QStringLiteral("it has no table \"Alerts\", which this system makes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(backupFile()));
        ASSERT_TRUE(QFile::copy(plain, backupFile()));
        changeBackup(c.change);
        expectRestoreRefused(c.named);
    }

    // The site's own database made so is not backed up either: the copy is checked as a restore checks it.
    execContacts(QStringLiteral("CREATE UNIQUE INDEX one_each ON Dozudi_g (VNum || '')"));
    boxes.clear();
    backUp();
    ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Backup Failed"));
    EXPECT_TRUE(boxes.asked(0).text.contains(
        QStringLiteral("3343: The copy of '%1' is damaged: it holds an index \"one_each\" that this system does not make.")
            .arg(site.contactFile())))
        << boxes.asked(0).text.toStdString();
}

// Unlike a foreign trigger, missing search triggers or entries do not lead to a refusal. Finding
// BOLTS shows that the index was filled from the rows. The company added and the one renamed
// afterwards show that the insert and update triggers work again.
TEST_F(BackupTest, ARestoredFilesSearchIndexIsMadeFromItsRows)
{
    backUp();
    const QString plain = site.root() + QStringLiteral("/plain.bak");
    ASSERT_TRUE(QFile::copy(backupFile(), plain));
    struct Case {
        const char* what;
        QStringList statements;
    } cases[] = {
        {"the companies' search triggers dropped",
         {"DROP TRIGGER Listing_search_insert", "DROP TRIGGER Listing_search_update", "DROP TRIGGER Listing_search_delete"}},
        {"one company's entries taken out of the index",
         {"DELETE FROM Listing_search WHERE rowid = (SELECT rowid FROM Listing WHERE Vendor_Number = 'B2')"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(backupFile()));
        ASSERT_TRUE(QFile::copy(plain, backupFile()));
        changeBackup(running(c.statements));
        boxes.clear();

        restore();

        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shownBoxes().value(0).startsWith(QStringLiteral("Success: Restoration has been completed.")));
        EXPECT_THAT(foundBySearchIndex(QStringLiteral("BOLTS")), ElementsAre("B2"));
        // Can be added in both passes, since the second restore brings back a database without D4.
        site.addCompanies({{"D4", "DRILLS"}});
        execContacts(QStringLiteral("UPDATE Listing SET Company_Name = 'ACME TOOLS' WHERE Vendor_Number = 'A1'"));
        EXPECT_THAT(foundBySearchIndex(QStringLiteral("DRILLS")), ElementsAre("D4"));
        EXPECT_THAT(foundBySearchIndex(QStringLiteral("TOOLS")), ElementsAre("A1"));
    }
}

TEST_F(BackupTest, FilesOfEveryLevelAndOfEarlierReleasesAreRestoredAndBackedUpOnceTheStartUpUpgradedThem)
{
    backUp();
    const QString plain = site.root() + QStringLiteral("/plain.bak");
    ASSERT_TRUE(QFile::copy(backupFile(), plain));
    struct Case {
        QString what;
        std::function<void()> make;
    };
    std::vector<Case> cases;
    // The bound is inclusive: level 0 is the base schema with no step applied, and the last level
    // has them all. With three steps this would make four cases.
    for (size_t level = 0; level <= upgrade_steps::kSteps.size(); ++level)
        cases.push_back({QStringLiteral("made new and upgraded by %1 steps").arg(level), [this, level] {
                             CreateContactDatabase(backupFile(), SchemaLevel::Base);
                             dao::Database db = dao::Engine::openDatabase(backupFile(), site_secrets::connectString());
                             db.beginTrans();
                             for (size_t step = 0; step < level; ++step)
                                 upgrade_steps::kSteps[step].apply(db);
                             db.commitTrans();
                         }});
    // Returns a function that makes the file when the case runs. The statements and the path are
    // copied into it, so it does not depend on the temporary lists. The copy needs an empty place,
    // which the loop provides by removing the old file.
    const auto fromPlain = [this, plain](QStringList statements) {
        return [this, plain, statements] {
            ASSERT_TRUE(QFile::copy(plain, backupFile()));
            changeBackup(running(statements));
        };
    };
    // Makes both search tables again without a detail option, in which case FTS5 stores the
    // position of each piece. They start out empty. Joining the fields A and B with the quoted
    // separator, inside the outer quotes, gives "A", "B".
    QStringList withPositions;
    for (const search_index::Table* t : {&search_index::companies(), &search_index::people()})
        withPositions << QStringLiteral("DROP TABLE %1").arg(t->index)
                      << QStringLiteral("CREATE VIRTUAL TABLE \"%1\" USING fts5(\"%2\", content='', contentless_delete=1, "
                                        "tokenize='trigram case_sensitive 1')")
                             .arg(t->index, t->fields.join(QStringLiteral("\", \"")));
    cases.push_back({QStringLiteral("the search index keeping positions"), fromPlain(withPositions)});
    cases.push_back({QStringLiteral("no search index"),
                     fromPlain({"DROP TABLE Listing_search", "DROP TABLE Dozudi_g_search", "DROP INDEX Listing_search_code"})});
    cases.push_back({QStringLiteral("the category and name indexes without the codes, no index of categories"),
                     fromPlain({"DROP INDEX Listing_Category", "CREATE INDEX Listing_Category ON Listing (Category, Company_Name)",
                                "DROP INDEX Listing_Company_Name", "CREATE INDEX Listing_Company_Name ON Listing (Company_Name)",
                                "DROP INDEX Categories_Category"})});
    cases.push_back({QStringLiteral("no category index"), fromPlain({"DROP INDEX Listing_Category"})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QFile::remove(backupFile());
        c.make();
        boxes.clear();

        restore();

        // Looks for the two titles among the boxes and does not compare the whole list, so other
        // messages shown on the way do not matter here.
        EXPECT_TRUE(shownBoxes().filter(QStringLiteral("Restoration Failed")).isEmpty()) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shownBoxes().filter(QStringLiteral("Success: Restoration has been completed.")).size(), 1);

        CheckVersionUpgrades();
        CheckVersionUpgrades();  // a file without Keys is upgraded by two start-ups
        boxes.clear();
        // Closes the circle: the restored and upgraded database must pass the check a backup makes
        // of its copy.
        backUp();
        EXPECT_THAT(shownBoxes(), ElementsAre("Success: Backup has been completed."));
    }
}

// A file damaged where its key is checked or cut short is said to be damaged, by the compaction of the
// site's databases and by a restore, not taken for another password or another program's file.
TEST_F(BackupTest, AFileDamagedInItsFirstPageOrCutShortIsSaidToBeDamaged)
{
    backUp();
    // The damaged files are made from these bytes in memory, so the damage of one case does not
    // add up with that of the next.
    const QByteArray database = bytesOf(site.contactFile());
    const QByteArray backup = bytesOf(backupFile());
    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> damage;
        QString said;  // of the file, with %1 for its name
    };
    // The first page is 1024 bytes and begins with the 16-byte salt. Bytes 100 to 163 lie after
    // the salt but within that page. The cut uses the same rounding as damage(): 102400 bytes
    // become 51200, a whole number of pages. That expected text stops in mid-sentence because
    // figures of the particular file follow.
    const Case cases[] = {
        {"bytes of its first page after the salt",
         [](QByteArray bytes) { return bytes.replace(100, 64, QByteArray(64, '\x5a')); },
         QStringLiteral("3343: The database '%1' is damaged: its first page cannot be read, while its other pages open with "
                        "the password.")},
        {"cut short at the end of a page", [](QByteArray bytes) { return bytes.left((bytes.size() / 2048) * 1024); },
         QStringLiteral("3343: The database '%1' is damaged: it is cut short, its ")},
        {"its salt", [](QByteArray bytes) { return bytes.replace(0, 16, QByteArray(16, '\x5a')); },
         QStringLiteral("3031: Not a valid password.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(site.contactFile(), c.damage(database)));
        boxes.clear();
        openAdministration([](frmAdmin& a) {
            click(a.Command2);
            click(a.Command15);
        });
        // the screens' own reads of the file meet the damage as well
        const QStringList repairs = shownBoxes().filter(QStringLiteral("PL314 : Repair Failed: "));
        ASSERT_EQ(repairs.size(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        QString text = repairs.first();
        // The text for the salt has no place for a name; arg() then returns it unchanged and
        // prints a warning.
        EXPECT_TRUE(text.contains(QString(c.said).arg(site.contactFile()))) << text.toStdString();
        // Without its salt a file looks the same as one made with another password. The message
        // therefore names both possibilities, after noting that the password does open the other
        // databases.
        if (QString(c.what) == QLatin1String("its salt")) {
            EXPECT_TRUE(text.contains(QStringLiteral("The password opens the site's other databases, not '%1': its first "
                                                     "bytes are damaged, or it was made with another password.")
                                          .arg(site.contactFile())))
                << text.toStdString();
        }

        // The database is made whole again before the backup is damaged, so that the one message
        // expected below can only concern the backup.
        ASSERT_TRUE(writeBytes(site.contactFile(), database));
        ASSERT_TRUE(writeBytes(backupFile(), c.damage(backup)));
        boxes.clear();
        restore();
        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        text = boxes.asked(0).text;
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("Restoration Failed"));
        // The restore puts its own opening after the number, so the number is cut off the expected
        // text. section() with 1 and -1 drops what stands before the first ": " and keeps the rest
        // with its later colons: "3343: The database 'x' is damaged: it is" becomes "The database
        // 'x' is damaged: it is".
        EXPECT_TRUE(text.contains(QStringLiteral("The backup '%1' cannot be restored: ").arg(backupFile()) +
                                  QString(c.said).arg(backupFile()).section(QStringLiteral(": "), 1, -1)))
            << text.toStdString();
        if (QString(c.what) == QLatin1String("its salt")) {
            EXPECT_TRUE(text.contains(QStringLiteral("The site's password opens its database, not the backup: the backup is "
                                                     "another site's, or its first bytes are damaged.")))
                << text.toStdString();
        }
        EXPECT_EQ(bytesOf(site.contactFile()), database);
    }
}
