// A database in use: connections elsewhere keep sole use (compaction, replacing a file) away.
#include "dao_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <atomic>
#include <thread>

using namespace testing_dao;

namespace {

// dao_holder: another process with the database open, driven a line at a time.
class OtherProcess {
public:
    explicit OtherProcess(const QString& file)
    {
        // start() returns before the child is running; QProcess buffers the line until the child
        // can read it. The connect string goes in as the first input line, and the child answers
        // it with "open", which has to be read before the first ask().
        process_.start(QStringLiteral(DAO_HOLDER_EXE), {file});
        process_.write((kConnect + QLatin1Char('\n')).toUtf8());
    }
    ~OtherProcess()
    {
        // Closing the write channel gives the child end of input, its chance to close the database
        // itself. It is killed only if it has not finished after 10 s, so a stuck child cannot
        // hang the test run.
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(10000))
                process_.kill();
        }
    }

    qint64 pid() const { return process_.processId(); }

    // The next line it answers, waiting at most 10 s.
    QString reply()
    {
        // Output can arrive in pieces, so waiting goes on until a whole line is there. If nothing
        // comes, the text returned matches no expected reply and the test fails instead of
        // blocking.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                return QStringLiteral("<no answer>");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // One command gets one reply, in order. A reply left unread would be taken for the answer to
    // the next command.
    QString ask(const QString& command)
    {
        process_.write((command + QLatin1Char('\n')).toUtf8());
        return reply();
    }

private:
    QProcess process_;
};

class DaoLockTest : public DaoTest {
protected:
    // Names compare as text, so the DELETE removes ROW 50 to ROW 99 and ROW 6 to ROW 9 and keeps
    // 46 rows, among them ROW 10 to ROW 49. The deleted rows leave space for compaction to
    // reclaim, which the file size check needs. The connection is local and ends with SetUp,
    // otherwise no test could get sole use.
    void SetUp() override
    {
        auto db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("Items"));
        t.createField(QStringLiteral("Name"), dao::dbText, 50);
        db.appendTableDef(t);
        for (int i = 0; i < 100; ++i)
            db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES (?)"), {QStringLiteral("ROW %1").arg(i)});
        db.execute(QStringLiteral("DELETE * FROM Items WHERE Name > 'ROW 5'"));
    }

    QString file() const { return path(QStringLiteral("test.mdb")); }
    QString copy() const { return path(QStringLiteral("testX.mdb")); }

    // Opens its own connection and drops it before returning, so it can be called before sole use
    // is taken or after its release, but not while it is held.
    QStringList names()
    {
        auto db = open();
        return column(db, QStringLiteral("SELECT Name FROM Items ORDER BY Name"));
    }
    // The files beside the database but its own lock file, which stays for the next connection.
    QStringList folder() const
    {
        QStringList files = QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files, QDir::Name);
        files.removeAll(QStringLiteral("test.ldb"));
        return files;
    }
};

}  // namespace

TEST_F(DaoLockTest, AConnectionInAnotherProcessKeepsCompactionOutAndItsWritesLand)
{
    // A second process is needed to show that the lock works between processes and that its holder
    // is reported by process id.
    OtherProcess other(file());
    // Until this reply arrives the child may not have the file open yet, and the refusals below
    // would depend on timing.
    ASSERT_EQ(other.reply(), QStringLiteral("open"));

    // Three operations that need the file alone: taking sole use directly, compacting, and opening
    // exclusively, which is what the first true asks for.
    for (const auto& replace : std::vector<std::function<void()>>{
             [&] { dao::SoleUse held(file()); },
             [&] { dao::Engine::compactDatabase(file(), copy(), kConnect); },
             [&] { dao::Engine::openDatabase(file(), true, false, kConnect); }}) {
        const Raised r = raisedBy(replace);
        EXPECT_EQ(r.number, dao::jet::FileInUse);
        // Who is in the way, as the lock file names them.
        EXPECT_TRUE(r.description.startsWith(QStringLiteral("Could not use '%1'; file already in use by user '").arg(file())))
            << r.description.toStdString();
        EXPECT_TRUE(r.description.endsWith(QStringLiteral("' (process %1).").arg(other.pid()))) << r.description.toStdString();
    }
    EXPECT_TRUE(dao::lockHolders(file()).endsWith(QStringLiteral("(process %1)").arg(other.pid())));
    // The refusal comes before the target is created, so a failed compaction leaves no partial
    // copy.
    EXPECT_FALSE(QFileInfo::exists(copy()));

    // What the other process writes goes into the file every later connection opens.
    EXPECT_EQ(other.ask(QStringLiteral("write INSERT INTO Items (Name) VALUES ('FROM THE OTHER')")),
              QStringLiteral("done"));
    // Waiting for "closed" makes sure the lock is gone before lockHolders is asked and the
    // compaction starts.
    EXPECT_EQ(other.ask(QStringLiteral("close")), QStringLiteral("closed"));
    EXPECT_EQ(dao::lockHolders(file()), QString()) << "nobody holds it now";

    dao::Engine::compactDatabase(file(), copy(), kConnect);
    auto compacted = dao::Engine::openDatabase(copy(), kConnect);
    EXPECT_EQ(column(compacted, QStringLiteral("SELECT Name FROM Items WHERE Name = 'FROM THE OTHER'")),
              QStringList{QStringLiteral("FROM THE OTHER")});
}

TEST_F(DaoLockTest, EveryOpenConnectionKeepsSoleUseAwayAndSoleUseKeepsOpensOut)
{
    const QStringList before = names();
    {
        auto first = open();
        auto second = open();
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("test.ldb")))) << "the lock file beside the database";
        // Closing one of two connections must not free the file: each connection counts for
        // itself, even within one process.
        first.close();
        EXPECT_EQ(raisedBy([&] { dao::SoleUse held(file()); }).number, dao::jet::FileInUse) << "one is still open";
    }

    dao::SoleUse held(file());
    EXPECT_TRUE(held.held());
    // Sole use shuts out an ordinary open, a read-only open and a second SoleUse, although all of
    // them come from the process that holds it.
    for (const auto& opening : std::vector<std::function<void()>>{
             [&] { open(); },
             [&] { dao::Engine::openDatabase(file(), false, true, kConnect); },
             [&] { dao::SoleUse again(file()); }}) {
        const Raised r = raisedBy(opening);
        EXPECT_EQ(r.number, dao::jet::FileInUse);
        EXPECT_EQ(r.source, QStringLiteral("DAO.Workspace"));
    }

    held.release();
    EXPECT_EQ(names(), before);
}

TEST_F(DaoLockTest, ACompactedCopyReplacesTheFileInOneRenameKeepingItsPermissions)
{
    // Group read without group write is set explicitly, so that the check at the end can tell a
    // kept mode from the one a newly created file would get.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const QStringList before = names();
    const qint64 size = QFileInfo(file()).size();
    {
        // Both files stay held from the compaction until the rename, so nobody can open the
        // original in between and write rows that the compacted copy would lack.
        dao::SoleUse original(file());
        dao::SoleUse compacted(copy());
        dao::Engine::compactDatabase(original, compacted, kConnect);
        original.replaceWith(compacted);
        // The copy has become the original, so its own hold has ended with the replacement.
        EXPECT_FALSE(compacted.held());
    }

    // folder() leaves out only test.ldb, so a lock file remaining from the copy would show up here
    // as well.
    EXPECT_EQ(folder(), QStringList{QStringLiteral("test.mdb")}) << "no copy, journal or lock file left";
    EXPECT_EQ(names(), before);
    EXPECT_LT(QFileInfo(file()).size(), size);
    const QFileDevice::Permissions mode = QFileInfo(file()).permissions();
    EXPECT_TRUE(mode & QFileDevice::ReadGroup);
    EXPECT_FALSE(mode & (QFileDevice::WriteGroup | QFileDevice::ReadOther)) << "the original's mode, not a new file's";
}

TEST_F(DaoLockTest, AHeldCopyIsRemovedWithItsJournal)
{
    // The leftovers hold plain text, not a database, so sole use and removal have to work without
    // opening the file as one.
    for (const QString& leftover : {copy(), copy() + QStringLiteral("-journal")}) {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a compaction that died");
    }
    {
        dao::SoleUse stale(copy());
        stale.removeDatabase();
    }
    EXPECT_EQ(folder(), QStringList{QStringLiteral("test.mdb")});
}

TEST_F(DaoLockTest, TheHolderOfSoleUseOpensTheFileItselfWhileEveryoneElseIsKeptOut)
{
    const QStringList before = names();
    dao::SoleUse held(file());
    {
        // Opening through the SoleUse object is the one way past the lock; an open by file name is
        // still refused, even in the same process.
        auto mine = dao::Engine::openDatabase(held, kConnect);
        EXPECT_EQ(column(mine, QStringLiteral("SELECT Name FROM Items ORDER BY Name")), before);
        EXPECT_EQ(raisedBy([&] { open(); }).number, dao::jet::FileInUse) << "still kept out while it reads";
    }
    held.release();
    // The object still exists after release() but no longer grants anything, so it is refused as
    // invalid and does not fall back to an ordinary open.
    EXPECT_EQ(raisedBy([&] { dao::Engine::openDatabase(held, kConnect); }).number, dao::jet::ObjectInvalid)
        << "no sole use held, no opening through it";
}

TEST_F(DaoLockTest, SoleUseWaitsForTheOthersToCloseAndKeepsNewcomersOutMeanwhile)
{
    auto other = open();
    std::atomic<bool> keptOut{false};
    // The newcomer keeps opening and dropping connections until one is refused, which happens once
    // the main thread is waiting for sole use. Only then does it close the connection that the
    // wait depends on.
    std::thread newcomer([&] {
        QElapsedTimer waited;
        waited.start();
        // The 15 s limit is shorter than the 20 s wait for sole use, so other is closed in time
        // even if no open was ever refused. The failure then shows in keptOut.
        while (!keptOut && waited.elapsed() < 15000)
            keptOut = raisedBy([&] { open(); }).number == dao::jet::FileInUse;
        other.close();
    });
    const Raised r = raisedBy([&] { dao::SoleUse held(file(), std::chrono::milliseconds(20000)); });
    // The thread uses other and keptOut by reference, so it must end before they are read or
    // destroyed. raisedBy catches the error, so the join is reached even when sole use is refused.
    newcomer.join();
    EXPECT_TRUE(keptOut);
    EXPECT_EQ(r.number, 0) << r.description.toStdString();
}

TEST_F(DaoLockTest, AnOnlineBackupTakesWhatIsCommittedWhileAnotherProcessWrites)
{
    const QStringList before = names();
    OtherProcess other(file());
    ASSERT_EQ(other.reply(), QStringLiteral("open"));
    ASSERT_EQ(other.ask(QStringLiteral("begin")), QStringLiteral("done"));
    // This row stays uncommitted while the backup runs, so finding it in the copy would mean that
    // the backup had read an unfinished transaction.
    ASSERT_EQ(other.ask(QStringLiteral("write INSERT INTO Items (Name) VALUES ('NOT YET')")), QStringLiteral("done"));
    {
        dao::SoleUse held(copy());
        dao::Engine::backupDatabase(file(), held, kConnect, std::chrono::milliseconds(1000));
        auto mine = dao::Engine::openDatabase(held, kConnect);
        EXPECT_EQ(column(mine, QStringLiteral("SELECT Name FROM Items ORDER BY Name")), before);
        EXPECT_EQ(mine.integrityFaults(), QStringList());
    }
    // The commit comes after the backup, and the count below must still be the old one: the copy
    // is a state of its own and does not follow the source.
    EXPECT_EQ(other.ask(QStringLiteral("commit")), QStringLiteral("done"));
    auto backup = dao::Engine::openDatabase(copy(), kConnect);
    EXPECT_EQ(column(backup, QStringLiteral("SELECT count(*) FROM Items")), QStringList{QString::number(before.size())});
    QFile a(file()), b(copy());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.read(16), b.read(16)) << "the source's salt: its key opens it";
}

TEST_F(DaoLockTest, ADamagedFileGivesNoBackupAndFailsItsCheck)
{
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The offset is a multiple of 1024 at or just below the middle of the file, plus 300
        // bytes. A 40960-byte file is overwritten from 20 * 1024 + 300 = 20780, far from its
        // beginning, so it can still be opened.
        ASSERT_TRUE(f.seek((f.size() / 2048) * 1024 + 300));
        ASSERT_EQ(f.write(QByteArray(64, '\x5a')), 64);
    }
    dao::SoleUse held(copy());
    const Raised r = raisedBy([&] { dao::Engine::backupDatabase(file(), held, kConnect, std::chrono::milliseconds(0)); });
    EXPECT_EQ(r.number, dao::jet::UnrecognizedDatabase);
    EXPECT_TRUE(r.description.startsWith(QStringLiteral("The database '%1' is damaged: ").arg(file())))
        << r.description.toStdString();
    // The target was held when the backup failed, yet no file may remain there that could be
    // mistaken for a good backup.
    EXPECT_FALSE(QFileInfo::exists(copy()));
    // Opening does not detect the damage; only the integrity check reports it.
    auto damaged = open();
    EXPECT_FALSE(damaged.integrityFaults().isEmpty());
}
namespace {

class DaoAttachTest : public DaoTest {
protected:
    // Items and Counter are in different files and have different names, so a statement on Counter
    // can succeed only through the attached file.
    void SetUp() override
    {
        auto main = create();
        main.execute(QStringLiteral("CREATE TABLE Items (Name TEXT(50))"));
        auto other = create(QStringLiteral("other.mdb"));
        other.execute(QStringLiteral("CREATE TABLE Counter (NextNum TEXT(10))"));
        other.execute(QStringLiteral("INSERT INTO Counter (NextNum) VALUES ('1')"));
    }
    QString other() const { return path(QStringLiteral("other.mdb")); }
};

// One transaction over both files commits both or, rolled back, neither; the attached file is held
// in use like an open one until the connection closes.
TEST_F(DaoAttachTest, AnAttachedFileCommitsWithTheDatabaseAndIsHeldInUseUntilItCloses)
{
    // Rollback runs first because it must leave both files as SetUp made them. The commit pass
    // then starts from an empty Items and a counter of 1; in the other order the rollback pass
    // would find the committed values.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        auto db = open();
        db.attach(other(), QStringLiteral("security"), kConnect);
        EXPECT_EQ(raisedBy([&] { dao::SoleUse held(other()); }).number, dao::jet::FileInUse);
        db.beginExclusiveTrans();
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('NEW')"));
        // Counter is found without the alias in front. The 1 shows that the row in the attached
        // file was changed inside the transaction.
        EXPECT_EQ(db.execute(QStringLiteral("UPDATE Counter SET NextNum = '2'")), 1);
        if (commit)
            db.commitTrans();
        else
            db.rollback();
        db.close();

        dao::SoleUse held(other());  // free again
        held.release();
        // New connections to each file read what is really stored, independent of the connection
        // that ran the transaction.
        auto main = open();
        auto counter = open(QStringLiteral("other.mdb"));
        EXPECT_EQ(column(main, QStringLiteral("SELECT Name FROM Items")),
                  commit ? QStringList{QStringLiteral("NEW")} : QStringList{});
        EXPECT_EQ(column(counter, QStringLiteral("SELECT NextNum FROM Counter")),
                  QStringList{commit ? QStringLiteral("2") : QStringLiteral("1")});
    }
}

TEST_F(DaoAttachTest, AnAttachIsRefusedAsAnOpenWouldBe)
{
    auto db = open();
    EXPECT_EQ(raisedBy([&] { db.attach(path(QStringLiteral("missing.mdb")), QStringLiteral("x"), kConnect); }).number,
              dao::jet::CouldNotFindFile);
    EXPECT_EQ(raisedBy([&] { db.attach(other(), QStringLiteral("x"), QStringLiteral("MS Access;PWD=wrong")); }).number,
              dao::jet::NotAValidPassword);
    // The alias has to be a plain name; text carrying a further statement is refused as an invalid
    // argument.
    EXPECT_EQ(raisedBy([&] { db.attach(other(), QStringLiteral("x; DROP TABLE Items"), kConnect); }).number,
              dao::jet::InvalidArgument);
    {
        dao::SoleUse held(other());
        EXPECT_EQ(raisedBy([&] { db.attach(other(), QStringLiteral("x"), kConnect); }).number, dao::jet::FileInUse);
    }
    // Attaching is not allowed inside a transaction, so it must come before beginTrans.
    db.beginTrans();
    EXPECT_EQ(raisedBy([&] { db.attach(other(), QStringLiteral("x"), kConnect); }).number, dao::jet::InvalidOperation);
    db.rollback();
    // The refused attempts used the same alias. That it works now shows that a failed attach
    // leaves neither the name taken nor the connection unusable.
    db.attach(other(), QStringLiteral("x"), kConnect);
    EXPECT_EQ(column(db, QStringLiteral("SELECT NextNum FROM Counter")), QStringList{QStringLiteral("1")});
}

}  // namespace
