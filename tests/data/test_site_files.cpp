// The site's database files as files: what an export may not write over, and what killed backups,
// restores and compactions left behind.
#include "site.h"

#include "data/site_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <unistd.h>

using ::testing::UnorderedElementsAreArray;

namespace {

// Gives true only when the whole content was written. The file is truncated first, and the default
// content is 4096 letters that no reader takes for a database.
bool writeFile(const QString& path, const QByteArray& bytes = QByteArray(4096, 'x'))
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A site with a backup folder of its own outside the data folder, named in gConfig.mdb and already
// holding one backup.
class SiteFilesTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        makeSite();
        ASSERT_TRUE(QDir().mkpath(backupDir()));
        // The backup folder is known only through this setting, so it has to be stored before
        // anything asks which files may be written.
        exec(configFile(), QStringLiteral("UPDATE gConfig SET DozudiBackup = ?"), {backupDir()});
        // A true copy of the contact file, which a test below gives a second name by a hard link.
        ASSERT_TRUE(QFile::copy(contactFile(), backupDir() + QStringLiteral("/RIVEDOR.BAK")));
    }
    QString backupDir() const { return rootDir() + QStringLiteral("/backup"); }
    // Files only, sorted by name, so that two listings of a folder can be compared directly.
    static QStringList namesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

}  // namespace

TEST_F(SiteFilesTest, TheSitesDatabasesByAnyNameAndFilesInUseMayNotBeWrittenOver)
{
    const QString root = rootDir();
    ASSERT_TRUE(QFile::link(contactFile(), root + QStringLiteral("/link.txt")));
    // A hard link has no target to follow, since both names are the same file. It can be
    // recognised only by comparing the files themselves, unlike the symbolic link made above.
    ASSERT_EQ(::link(QFile::encodeName(securityFile()).constData(), QFile::encodeName(root + "/hard.txt").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(backupDir() + "/RIVEDOR.BAK").constData(),
                     QFile::encodeName(root + "/bak.txt").constData()),
              0);
    ASSERT_TRUE(writeFile(root + QStringLiteral("/held.txt"), "a report"));
    const dao::SoleUse held(root + QStringLiteral("/held.txt"));  // another user has it open
    // The link lies in the data folder and points out of it to a file that does not exist. It is
    // refused for where the link lies, whatever it leads to.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere.txt"), dataDir() + QStringLiteral("/dangling.txt")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/held.txt"), backupDir() + QStringLiteral("/report.txt")));
    // Links that lead into the site's folders from elsewhere, to a file there or to none yet, in one
    // step or several, or through a link to the folder; and a chain that never ends.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
    // outer.txt leads to inner.txt and that to new.txt in the data folder. A check that follows
    // one step only would stop at inner.txt, still outside the site's folders.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/inner.txt"), root + QStringLiteral("/outer.txt")));
    ASSERT_TRUE(QFile::link(dataDir() + QStringLiteral("/new.txt"), root + QStringLiteral("/inner.txt")));
    ASSERT_TRUE(QFile::link(dataDir(), root + QStringLiteral("/data-link")));
    // A relative target counts from the folder of the link: elsewhere/../data-link/new.txt is
    // data-link/new.txt, and through the folder link it is new.txt in the data folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("../data-link/new.txt"), root + QStringLiteral("/elsewhere/relative.txt")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/data-link/rivedor.mdb-journal"), root + QStringLiteral("/journal.txt")));
    ASSERT_TRUE(writeFile(hostDir() + QStringLiteral("/notes.txt"), "the host's"));
    ASSERT_TRUE(QFile::link(hostDir() + QStringLiteral("/notes.txt"), root + QStringLiteral("/host-notes.txt")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/loop-b"), root + QStringLiteral("/loop-a")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/loop-a"), root + QStringLiteral("/loop-b")));
    struct Case {
        QString target;
        QString says;  // after "The file \"<target>\" "
    };
    const QString database = QStringLiteral("is one of the site's databases.");
    // A database name is refused in any letter case, with trailing blanks and dots, and even in a
    // folder that holds no such file, as with elsewhere/Rivedor.Mdb. A link that ends at such a
    // name, like journal.txt, gets the database message and not the one about links. For held.txt
    // the user name is filled in as empty, so the expected text stops after the opening quote and
    // fits whoever runs the test.
    const Case cases[] = {
        {contactFile(), database},
        {dataDir() + QStringLiteral("/RIVEDOR.MDB"), database},
        {root + QStringLiteral("/elsewhere/Rivedor.Mdb"), database},
        {securityFile(), database},
        {configFile(), database},
        {backupDir() + QStringLiteral("/rivedor.bak"), database},
        {dataDir() + QStringLiteral("/RIVEDOR.OLD.2"), database},
        {root + QStringLiteral("/link.txt"), database},
        {dataDir() + QStringLiteral("/rivedor.mdb "), database},
        {root + QStringLiteral("/elsewhere/gSecplg.mdb. ."), database},
        {backupDir() + QStringLiteral("/RIVEDOR.BAK."), database},
        // The files SQLite and the lock keep beside each database, of the site, the host and the siblings.
        {programDir() + QStringLiteral("/gConfig.mdb-journal"), database},
        {dataDir() + QStringLiteral("/rivedor.mdb-journal"), database},
        {dataDir() + QStringLiteral("/RIVEDOR.MDB-WAL"), database},
        {dataDir() + QStringLiteral("/gSecplg.mdb-shm. "), database},
        {dataDir() + QStringLiteral("/rivedor.mdb. -journal "), database},
        {dataDir() + QStringLiteral("/assetreg.mdb-journal"), database},
        {hostDir() + QStringLiteral("/hostcore.mdb-journal"), database},
        {root + QStringLiteral("/elsewhere/hoststaff.mdb-wal"), database},
        {backupDir() + QStringLiteral("/RIVEDOR.BAK-journal"), database},
        {backupDir() + QStringLiteral("/RIVEDOR.BAK.a1B2c3-journal"), database},
        {dataDir() + QStringLiteral("/RIVEDOR.OLD.2-journal"), database},
        {dataDir() + QStringLiteral("/rivedor.ldb"), database},
        {root + QStringLiteral("/journal.txt"), database},
        {root + QStringLiteral("/outer.txt"), QStringLiteral("is a link that leads into the site's folder")},
        {root + QStringLiteral("/elsewhere/relative.txt"), QStringLiteral("is a link that leads into the site's folder")},
        {root + QStringLiteral("/host-notes.txt"), QStringLiteral("is a link that leads into the site's folder")},
        {root + QStringLiteral("/loop-a"), QStringLiteral("is a link that leads round in a circle.")},
        {dataDir() + QStringLiteral("/dangling.txt"), QStringLiteral("is a link in the site's folder")},
        {backupDir() + QStringLiteral("/report.txt"), QStringLiteral("is a link in the site's folder")},
        {root + QStringLiteral("/hard.txt"), QStringLiteral("is the site's database gSecplg.mdb under another name.")},
        {root + QStringLiteral("/bak.txt"), QStringLiteral("is the site's database RIVEDOR.BAK under another name.")},
        {root + QStringLiteral("/held.txt"),
         QStringLiteral("is in use by user '%1").arg(QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QString why = WhyNotWritable(c.target);
        // The message must quote the target as it was given, with its blanks, dots and letter
        // case, not the name it was reduced to for the comparison.
        EXPECT_TRUE(why.startsWith(QStringLiteral("The file \"%1\" ").arg(c.target))) << why.toStdString();
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
    }
    // The lock was taken by this very process, so its own number must be the one reported.
    EXPECT_TRUE(WhyNotWritable(root + QStringLiteral("/held.txt"))
                    .endsWith(QStringLiteral("(process %1).").arg(QCoreApplication::applicationPid())));
    // An empty answer means the file may be written. The second name shows that the -journal
    // ending alone is no reason to refuse: rivedor.txt is not a database.
    EXPECT_EQ(WhyNotWritable(root + QStringLiteral("/report.txt")), QString());
    EXPECT_EQ(WhyNotWritable(root + QStringLiteral("/elsewhere/rivedor.txt-journal")), QString());
    // Checking a target must not create it. new.txt would appear here if a check had opened one of
    // the links for writing.
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("/new.txt")));
}

// When the setting cannot be read, no target can be shown to lie outside the backup folder, so
// both the plain file and the link inside that folder must be refused.
TEST_F(SiteFilesTest, WhenTheBackupFolderCannotBeFoundNothingMayBeWritten)
{
    ASSERT_TRUE(QFile::link(rootDir() + QStringLiteral("/outside.txt"), backupDir() + QStringLiteral("/report.txt")));
    // While gConfig.mdb is still readable this target is allowed, so the refusal below comes from
    // the damage alone.
    ASSERT_EQ(WhyNotWritable(rootDir() + QStringLiteral("/report.txt")), QString());
    // gConfig.mdb, which names the backup folder, cannot be read.
    QFile config(configFile());
    // ReadWrite keeps the content, so the file is overwritten in place with as many bytes as it
    // had: it is still there at its old size, but is no longer a database.
    ASSERT_TRUE(config.open(QIODevice::ReadWrite));
    const QByteArray bytes = config.readAll();
    ASSERT_TRUE(config.seek(0));
    ASSERT_EQ(config.write(QByteArray(static_cast<int>(bytes.size()), 'x')), bytes.size());
    config.close();
    for (const QString& target : {rootDir() + QStringLiteral("/report.txt"), backupDir() + QStringLiteral("/report.txt")}) {
        SCOPED_TRACE(target.toStdString());
        const QString why = WhyNotWritable(target);
        EXPECT_TRUE(why.startsWith(QStringLiteral("The file \"%1\" cannot be checked: the site's backup folder could not be found (")
                                       .arg(target)))
            << why.toStdString();
    }
    // The refused link points to this file, which must not have come into being through the check.
    EXPECT_FALSE(QFileInfo::exists(rootDir() + QStringLiteral("/outside.txt")));
}

TEST_F(SiteFilesTest, WhatKilledOperationsLeftIsClearedWhereNoProcessHoldsIt)
{
    // The names cover copies with an X after the database name, restore copies, and old copies
    // with a six-character ending, together with journals and lock files, some of them without the
    // file they belong to.
    const QStringList dataLeftovers{"rivedorX.mdb",         "GSECPLGX.MDB-journal",       "rivedor-restore-Ab12Cd.mdb",
                                    "rivedor-restore-Ab12Cd.mdb-journal", "RIVEDOR.OLD.Qw12Er", "RIVEDOR.OLD.1.Zx98Yu",
                                    "RIVEDOR.OLD-journal.Qw12Er", "rivedorX.ldb",       "rivedor-restore-Pp00Qq.ldb"};
    const QStringList backupLeftovers{"RIVEDOR.BAK.Ab12Cd", "RIVEDOR.BAK.Ab12Cd-journal", "RIVEDOR.BAK.ldb"};
    // Names close to the leftovers that must stay. RIVEDOR.OLD.123456 has an ending as long as
    // Qw12Er, but one made of digits only, like the numbered old copies.
    const QStringList kept{"RIVEDOR.OLD", "RIVEDOR.OLD.1", "RIVEDOR.OLD.123456", "notes.txt", "rivedor.bak.txt"};
    for (const QString& name : dataLeftovers + kept)
        ASSERT_TRUE(writeFile(dataDir() + QLatin1Char('/') + name));
    for (const QString& name : backupLeftovers)
        ASSERT_TRUE(writeFile(backupDir() + QLatin1Char('/') + name));
    ASSERT_TRUE(writeFile(programDir() + QStringLiteral("/gConfigX.mdb")));
    // A restore running now holds its copy; a compaction's copy without its database may be all that is left.
    const QString running = dataDir() + QStringLiteral("/rivedor-restore-Hh11Hh.mdb");
    // The hold is taken before the file is written and lasts to the end of the test, so
    // ClearLeftovers meets a copy in use.
    const dao::SoleUse runningHeld(running);
    ASSERT_TRUE(writeFile(running));
    // The backup folder has no gSecplg.mdb, so this copy must be kept. gConfigX.mdb above has its
    // gConfig.mdb beside it and goes.
    const QString orphan = backupDir() + QStringLiteral("/gSecplgX.mdb");
    ASSERT_TRUE(writeFile(orphan));
    // Listed before the clearing, so the expected result is this list without the leftovers,
    // whatever other files the site keeps there.
    const QStringList dataBefore = namesIn(dataDir());

    // The returned list names the leftovers that were not removed: here the copy in use and the
    // copy without its database.
    const QStringList left = ClearLeftovers(SiteFolders());

    EXPECT_THAT(left, UnorderedElementsAreArray({running, orphan}));
    QStringList expected = dataBefore;
    for (const QString& name : dataLeftovers)
        expected.removeAll(name);
    // Joined into one text so that a failure shows both listings in full.
    EXPECT_EQ(namesIn(dataDir()).join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(namesIn(backupDir()), (QStringList{"RIVEDOR.BAK", "gSecplgX.mdb"}));
    EXPECT_FALSE(QFile::exists(programDir() + QStringLiteral("/gConfigX.mdb")));
}
