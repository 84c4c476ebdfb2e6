// Opening, keys, locks, transactions and compaction of database files.
#include "dao_test.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <map>

using namespace testing_dao;

namespace {

// Every test starts from a fresh test.mdb, keyed with kPassword, whose Items table holds one row,
// ACME SUPPLY with ID 1. The counts and IDs expected below build on that row.
class DaoDatabaseTest : public DaoTest {
protected:
    void SetUp() override
    {
        // The handle is local to SetUp, so each test body opens its own connection and chooses
        // how.
        auto db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("Items"));
        t.createField(QStringLiteral("ID"), dao::dbLong).attributes = dao::dbAutoIncrField;
        t.createField(QStringLiteral("Name"), dao::dbText, 50);
        // The TableDef is only a description until it is appended; the INSERT needs the table to
        // exist.
        db.appendTableDef(t);
        db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('ACME SUPPLY')"));
    }

    static long count(dao::Database& db) { return scalar(db, QStringLiteral("SELECT count(*) FROM Items")).toLong(); }

    // Returns an empty array when the file can't be opened, so a caller checking that something is
    // absent must first check the size.
    QByteArray fileBytes(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Empty when the program isn't on the PATH; callers test for that before runShell.
    static QString shell() { return QStandardPaths::findExecutable(QStringLiteral("sqlcipher")); }

    // Runs SQL in the sqlcipher shell, keyed with the passphrase; the SQL goes in on stdin.
    static QString runShell(const QString& file, const QString& sql)
    {
        QProcess p;
        p.start(shell(), {file});
        const QString keyed = QStringLiteral("PRAGMA key = '%1';\n%2\n")
                                  .arg(QString(kPassword).replace(QLatin1Char('\''), QLatin1String("''")), sql);
        p.write(keyed.toUtf8());
        // Closing stdin is what tells the shell to finish; without it the wait would run to its 30
        // second limit.
        p.closeWriteChannel();
        p.waitForFinished(30000);
        // Error output is joined on, so a shell failure shows up in the compared text instead of
        // vanishing.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
};

TEST_F(DaoDatabaseTest, ReopensWithThePasswordAndKeepsRows)
{
    auto db = open();
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.name(), path(QStringLiteral("test.mdb")));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Items")), QStringList{QStringLiteral("ACME SUPPLY")});
    db.close();
    EXPECT_FALSE(db.isOpen());
}

TEST_F(DaoDatabaseTest, FileIsUnreadableWithoutThePassword)
{
    const QByteArray bytes = fileBytes(QStringLiteral("test.mdb"));
    // Stops the test on an empty or tiny read, for which the three checks below would pass without
    // proving anything.
    ASSERT_GE(bytes.size(), 1024);
    // The length is given because the 16-byte SQLite header ends in a zero byte, which a plain
    // literal would lose.
    EXPECT_NE(bytes.left(16), QByteArray("SQLite format 3\0", 16));
    EXPECT_FALSE(bytes.contains("ACME SUPPLY"));
    EXPECT_FALSE(bytes.contains("CREATE TABLE"));
}

TEST_F(DaoDatabaseTest, OpenFailuresRaiseJetErrorsWithoutThePassword)
{
    QFile text(path(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(3000, 'x'));
    text.close();
    // Opening for writing creates the file, and the temporary QFile closes it at once, leaving
    // zero bytes.
    QFile(path(QStringLiteral("empty.mdb"))).open(QIODevice::WriteOnly);
    // Without a password the file is written unencrypted, so opening it with one is a format error
    // and not a password error.
    dao::Engine::createDatabase(path(QStringLiteral("plain.mdb")), QStringLiteral("MS Access")).close();
    QFile odd(path(QStringLiteral("odd.mdb")));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    // SQLite pages are a power of two of at least 512 bytes, so 1500 bytes of a keyed file can't
    // be a whole number of pages.
    odd.write(fileBytes(QStringLiteral("test.mdb")).left(1500));
    odd.close();

    // A description containing %1 is completed with the full path of the file; the others are
    // compared as they stand.
    struct Case {
        const char* file;
        QString connect;
        long number;
        QString description;
    };
    // 3031 is expected where the file is a whole keyed database and the password is wrong or
    // absent; 3343 where the file is not a keyed database of whole pages, whatever the password.
    const Case cases[] = {
        {"missing.mdb", kConnect, 3024, QStringLiteral("Could not find file '%1'.")},
        {"test.mdb", QStringLiteral("MS Access;PWD=wrong") + kPassword, 3031, QStringLiteral("Not a valid password.")},
        {"test.mdb", QStringLiteral("MS Access"), 3031, QStringLiteral("Not a valid password.")},
        {"notes.mdb", kConnect, 3343, QStringLiteral("Unrecognized database format '%1'.")},
        {"empty.mdb", kConnect, 3343, QStringLiteral("Unrecognized database format '%1'.")},
        {"plain.mdb", kConnect, 3343, QStringLiteral("Unrecognized database format '%1'.")},
        {"odd.mdb", kConnect, 3343, QStringLiteral("Unrecognized database format '%1'.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromUtf8(c.file));
        const Raised r = raisedBy([&] { dao::Engine::openDatabase(file, c.connect); });
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.source, QStringLiteral("DAO.Workspace"));
        // arg is called only where there is a placeholder, since Qt warns about a string that has
        // none.
        EXPECT_EQ(r.description, c.description.contains(QLatin1String("%1")) ? c.description.arg(file) : c.description);
        // The wrong password above ends with the real one, so this also catches a message that
        // echoes the connect string.
        EXPECT_FALSE(r.description.contains(kPassword));
    }
}

TEST_F(DaoDatabaseTest, PlainFileWithoutPasswordOpens)
{
    auto db = dao::Engine::createDatabase(path(QStringLiteral("plain.mdb")), QStringLiteral("MS Access"));
    db.execute(QStringLiteral("CREATE TABLE t (a TEXT(10))"));
    db.close();
    EXPECT_EQ(fileBytes(QStringLiteral("plain.mdb")).left(16), QByteArray("SQLite format 3\0", 16));
    // An empty PWD item counts as no password, the same as leaving it out.
    auto again = dao::Engine::openDatabase(path(QStringLiteral("plain.mdb")), QStringLiteral("MS Access;PWD="));
    // The table was created as t, so finding T shows that names are matched without regard to
    // case.
    EXPECT_TRUE(again.tableExists(QStringLiteral("T")));
}

TEST_F(DaoDatabaseTest, CreatingOverAnExistingFileFails)
{
    const Raised r = raisedBy([&] { create(); });
    EXPECT_EQ(r.number, 3204);
    EXPECT_EQ(r.description, QStringLiteral("Database already exists."));
    // Opening again and finding the row shows that the refused create did not truncate or replace
    // the file.
    auto db = open();
    EXPECT_EQ(count(db), 1);
}

TEST_F(DaoDatabaseTest, WriteLockHeldElsewhereRaisesLockedOnTheWritingStatement)
{
    auto holder = open();
    // Takes the write lock at once instead of at the first write, and keeps it until the commit
    // below.
    holder.beginExclusiveTrans();
    holder.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('HELD')"));

    auto other = open();
    EXPECT_EQ(count(other), 1) << "reading still works and sees the committed rows only";
    // Both ways of needing the lock are tried: a plain statement that takes it implicitly, and an
    // explicit exclusive transaction.
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { other.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('SECOND')")); },
             [&] { other.beginExclusiveTrans(); }}) {
        const Raised r = raisedBy(write);
        EXPECT_EQ(r.source, QStringLiteral("DAO.Database"));
        EXPECT_EQ(r.number, 3260);
        EXPECT_EQ(r.description, QStringLiteral("Couldn't update; currently locked."));
    }
    // The refused begin must leave no transaction behind, or the insert below would sit in one
    // that is never committed.
    EXPECT_FALSE(other.inTransaction());

    holder.commitTrans();
    other.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('SECOND')"));
    // ACME SUPPLY, HELD and SECOND: the refused insert left no row, and the same statement works
    // once the lock is free.
    EXPECT_EQ(count(other), 3);
}

TEST_F(DaoDatabaseTest, ExclusiveOpenKeepsOthersOut)
{
    // The two flags are exclusive and read-only, in that order.
    auto first = dao::Engine::openDatabase(path(QStringLiteral("test.mdb")), true, false, kConnect);
    const Raised r = raisedBy([&] { open(); });
    EXPECT_EQ(r.number, 3045);
    // The refusal comes while opening, so its source is the workspace; a refused statement names
    // the database instead.
    EXPECT_EQ(r.source, QStringLiteral("DAO.Workspace"));
    first.close();
    auto db = open();
    EXPECT_EQ(count(db), 1);
}

TEST_F(DaoDatabaseTest, ReadOnlyOpenRefusesWrites)
{
    auto db = dao::Engine::openDatabase(path(QStringLiteral("test.mdb")), false, true, kConnect);
    EXPECT_EQ(count(db), 1);
    // Jet's DELETE * form is accepted as SQL here, so the error comes from the read-only open and
    // not from the syntax.
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("DELETE * FROM Items")); }).number, 3027);
}

TEST_F(DaoDatabaseTest, TransactionsCommitRollBackAndNest)
{
    auto db = open();
    db.beginTrans();
    EXPECT_TRUE(db.inTransaction());
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('A')"));
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(db), 1);

    db.beginTrans();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('B')"));
    db.beginTrans();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('C')"));
    // Undoes only the inner level: C goes, while B stays pending until the outer commit.
    db.rollback();
    db.commitTrans();
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Items ORDER BY ID")),
              (QStringList{QStringLiteral("ACME SUPPLY"), QStringLiteral("B")}));

    // Both levels have ended by now, so a further commit has nothing to act on and raises an
    // error.
    const Raised r = raisedBy([&] { db.commitTrans(); });
    EXPECT_EQ(r.number, 3034);

    db.beginTrans();
    db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('D')"));
    db.close();  // an open transaction is undone
    auto again = open();
    // ACME SUPPLY and B remain; D went with the closed connection.
    EXPECT_EQ(count(again), 2);
}

TEST_F(DaoDatabaseTest, CompactionCopiesEveryRowUnderTheSamePassword)
{
    {
        auto db = open();
        db.beginTrans();
        // ID 1 is taken by the row from SetUp, so ROW i gets ID i + 2: ROW 0 has 2 and ROW 199 has
        // 201.
        for (int i = 0; i < 200; ++i)
            db.execute(QStringLiteral("INSERT INTO Items (Name) VALUES (?)"), {QStringLiteral("ROW %1").arg(i)});
        db.commitTrans();
        // Removes IDs 151 to 201, 51 of the 201 rows, so 150 are left and the highest surviving ID
        // is below the highest ever given.
        db.execute(QStringLiteral("DELETE * FROM Items WHERE ID > 150"));
        db.execute(QStringLiteral("CREATE UNIQUE INDEX ItemName ON Items (Name)"));
    }
    const QString src = path(QStringLiteral("test.mdb")), dst = path(QStringLiteral("compact.mdb"));
    dao::Engine::compactDatabase(src, dst, kConnect);

    EXPECT_NE(fileBytes(QStringLiteral("compact.mdb")).left(16), QByteArray("SQLite format 3\0", 16));
    // Error 3031 instead of 3343 shows that the copy is a keyed database that merely rejects this
    // password.
    EXPECT_EQ(raisedBy([&] { dao::Engine::openDatabase(dst, QStringLiteral("MS Access;PWD=other")); }).number, 3031);
    auto copy = dao::Engine::openDatabase(dst, kConnect);
    EXPECT_EQ(count(copy), 150);
    EXPECT_EQ(column(copy, QStringLiteral("SELECT Name FROM Items WHERE ID = 2")), QStringList{QStringLiteral("ROW 0")});
    // ROW 1 is already there, so 'row 1' collides only if the index ignores case.
    EXPECT_EQ(raisedBy([&] { copy.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('row 1')")); }).number, 3022)
        << "the unique index came along, with its case rule";
    // AutoNumber goes on after the highest number ever given, also in the copy.
    copy.execute(QStringLiteral("INSERT INTO Items (Name) VALUES ('NEW')"));
    // Counting on from the surviving rows would give 151; 202 follows 201, so the counter itself
    // was copied and the refused insert used up no number.
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT ID FROM Items WHERE Name = 'NEW'")).toLong(), 202);

    // The target exists from the first compaction, and it is refused instead of overwritten.
    const Raised r = raisedBy([&] { dao::Engine::compactDatabase(src, dst, kConnect); });
    EXPECT_EQ(r.number, 3204);
    EXPECT_EQ(raisedBy([&] { dao::Engine::compactDatabase(src, path(QStringLiteral("x.mdb")), QStringLiteral("MS Access;PWD=bad")); }).number,
              3031);
    // A failed compaction must not leave a partial target, which would block the next try with
    // error 3204.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.mdb"))));
}

TEST_F(DaoDatabaseTest, SqlcipherShellOpensOurFilesAndWeOpenItsFiles)
{
    if (shell().isEmpty())
        GTEST_SKIP() << "no sqlcipher shell installed";
    EXPECT_EQ(runShell(path(QStringLiteral("test.mdb")), QStringLiteral("SELECT Name FROM Items;")),
              QStringLiteral("ACME SUPPLY"));

    const QString theirs = path(QStringLiteral("theirs.mdb"));
    // The output is not checked here; if the shell failed, the open or the query below would.
    runShell(theirs, QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('FROM THE SHELL');"));
    auto db = dao::Engine::openDatabase(theirs, kConnect);
    EXPECT_EQ(column(db, QStringLiteral("SELECT a FROM t")), QStringList{QStringLiteral("FROM THE SHELL")});
}

// A key kept by an earlier process opens the file without deriving it again; a key kept for another
// password is never taken.
TEST_F(DaoDatabaseTest, KeptKeysServeTheNextProcessForTheSamePasswordOnly)
{
    struct Kept {
        QByteArray id;
        QByteArray key;
    };
    std::map<QByteArray, Kept> kept;  // by salt, as the secrets file keeps them
    // The first function looks a key up and the second saves one. The lookup returns an empty key
    // when the salt is unknown or the id differs, which sends the caller back to deriving.
    dao::setKeyStore({[&](const QByteArray& salt, const QByteArray& id) {
                          const auto it = kept.find(salt);
                          return it != kept.end() && it->second.id == id ? it->second.key : QByteArray();
                      },
                      [&](const QByteArray& salt, const QByteArray& id, const QByteArray& key, const QString&) {
                          // One entry per salt: a later save for the same file replaces the
                          // earlier key and id.
                          kept[salt] = {id, key};
                      }});
    // Removes the store even when an ASSERT leaves the test early. It is declared after kept, so
    // it is destroyed first and the functions never outlive the map they refer to.
    struct Unset {
        ~Unset() { dao::setKeyStore({}); }
    } unset;

    // SetUp has already derived this key within the process; forgetting it makes the next open
    // consult the store.
    dao::forgetDerivedKeys();  // a new process
    open().close();
    ASSERT_EQ(kept.size(), 1u) << "the derived key is kept";
    EXPECT_EQ(kept.begin()->second.key.size(), 32);
    // The id is stored beside the key, so it must not carry the password in clear.
    EXPECT_FALSE(kept.begin()->second.id.contains(kPassword.toUtf8()));

    dao::forgetDerivedKeys();
    // Read after forgetting, as a baseline: a kept key leaves the counter unchanged and a
    // derivation adds one.
    const int derived = dao::keysDerived();
    auto db = open();
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Items")), QStringList{QStringLiteral("ACME SUPPLY")});
    EXPECT_EQ(dao::keysDerived(), derived) << "opened with the kept key";
    db.close();

    dao::forgetDerivedKeys();
    EXPECT_EQ(raisedBy([&] { dao::Engine::openDatabase(path(QStringLiteral("test.mdb")), QStringLiteral("MS Access;PWD=other")); })
                  .number,
              3031);
    // The salt is known but the id belongs to another password, so the lookup gives nothing and
    // one derivation follows.
    EXPECT_EQ(dao::keysDerived(), derived + 1) << "another password derives its own key";

    dao::forgetDerivedKeys();
    // After the failed attempt with another password, the right one must still open the file,
    // whatever the store now holds.
    auto again = open();
    EXPECT_EQ(column(again, QStringLiteral("SELECT Name FROM Items")), QStringList{QStringLiteral("ACME SUPPLY")});
}

TEST(DaoPasswordOf, TakesThePwdItemOfAConnectString)
{
    EXPECT_EQ(dao::passwordOf(QStringLiteral("MS Access;PWD=secret")), QStringLiteral("secret"));
    // The item name is matched in either case and the space inside the value is kept.
    EXPECT_EQ(dao::passwordOf(QStringLiteral(";pwd=a b")), QStringLiteral("a b"));
    EXPECT_EQ(dao::passwordOf(QStringLiteral("MS Access")), QString());
}

}  // namespace
