// A file whose indexes were built under an older order of text is reindexed when it is opened, once,
// and whole or not at all.
#include "dao_test.h"
#include "support/index_order.h"

#include <QFile>

using namespace testing_dao;
using testsupport::RawFile;

namespace {

const QString kPlain = QStringLiteral("MS Access;PWD=");

// Leaves a closed file with 40 rows whose two text indexes are sorted by reversedOrder and whose
// user version is 1. The tests look at it through the engine, which may upgrade it, and through
// RawFile, which shows indexes and version as they are on disk.
class DaoReindexTest : public DaoTest {
protected:
    void SetUp() override
    {
        dao::Database db = dao::Engine::createDatabase(path(QStringLiteral("old.mdb")), kPlain);
        dao::TableDef t = db.createTableDef(QStringLiteral("Listing"));
        t.createField(QStringLiteral("Code"), dao::dbText, 12);
        t.createField(QStringLiteral("Name"), dao::dbText, 75);
        db.appendTableDef(t);
        db.execute(QStringLiteral("CREATE INDEX Listing_Name ON Listing (Name, Code)"));
        db.execute(QStringLiteral("CREATE UNIQUE INDEX Listing_Code ON Listing (Code)"));
        // Ten names serve 40 rows, and the appended number makes them unique: row 12 is names[2]
        // with 12, so O'BRIEN12 under code C-12. A lookup by name or by code therefore has exactly
        // one right answer.
        for (int i = 0; i < 40; ++i)
            db.execute(QStringLiteral("INSERT INTO Listing (Code, Name) VALUES (?, ?)"),
                       {QStringLiteral("C-%1").arg(i), names[i % names.size()] + QString::number(i)});
        db.close();
        // The temporary lasts only for this statement, so no raw connection is left when a test
        // begins.
        RawFile(file(), QString(), testsupport::reversedOrder).reindexAsAnOlderProgram();
    }
    QString file() const { return path(QStringLiteral("old.mdb")); }

    // Punctuation, a leading sign or digit and an accent are where orders of text tend to
    // disagree; CO-OP and COOP differ by a hyphen alone.
    const QStringList names = {"O`REILLY", "OAK", "O'BRIEN", "CO-OP", "COOP", "_X", "#1", "ZED", "éclair", "2ND"};
};

TEST_F(DaoReindexTest, OpeningRebuildsEveryTextIndexSoLookupsFindTheirRows)
{
    {
        // The indexes are searched here by wordSortOrder while their entries lie in reversed
        // order, so searches go astray. The block ends this connection before the engine opens the
        // file.
        RawFile before(file(), QString(), testsupport::wordSortOrder);
        QStringList missed;
        for (const QString& index : before.textIndexes())
            missed += before.missedLookups(index);
        ASSERT_FALSE(missed.isEmpty()) << "the old order must make lookups miss, or this test proves nothing";
    }

    // The rebuild happens inside this call; the lookups that follow go by name and by code, the
    // two columns that lead the indexes.
    dao::Database db = dao::Engine::openDatabase(file(), kPlain);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const QString name = names[i % names.size()] + QString::number(i);
        EXPECT_EQ(column(db, QStringLiteral("SELECT Code FROM Listing WHERE Name = ?"), {name}),
                  QStringList{QStringLiteral("C-%1").arg(i)});
        EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Listing WHERE Code = ?"), {QStringLiteral("c-%1").arg(i)}),
                  QStringList{name});
    }
    db.close();

    RawFile after(file(), QString(), testsupport::wordSortOrder);
    // An entry reads index, table, leading column, so Listing_Name shows Name but not its second
    // column, Code.
    EXPECT_EQ(after.textIndexes(), (QStringList{"Listing_Code|Listing|Code", "Listing_Name|Listing|Name"}));
    for (const QString& index : after.textIndexes())
        EXPECT_EQ(after.missedLookups(index), QStringList{}) << index.toStdString();
    EXPECT_EQ(after.userVersion(), 2);
}

TEST_F(DaoReindexTest, AnUpgradeThatCannotFinishLeavesTheFileToBeReindexedAtTheNextOpen)
{
    {
        // A reader elsewhere keeps the rebuilt indexes from being written: the open fails as on a lock.
        RawFile reader(file(), QString(), testsupport::wordSortOrder);
        // In SQLite a plain BEGIN takes no lock; the SELECT does, and the open transaction holds
        // it until COMMIT.
        reader.exec(QStringLiteral("BEGIN; SELECT count(*) FROM Listing;"));
        const Raised r = raisedBy([&] { dao::Engine::openDatabase(file(), kPlain); });
        EXPECT_EQ(r.number, dao::jet::Locked);
        // The version must not move ahead of the indexes: with a 2 here, the next open would take
        // the old order for the current one and skip the rebuild.
        EXPECT_EQ(reader.userVersion(), 1);
        reader.exec(QStringLiteral("COMMIT"));
    }
    // A journal left behind would mean the failed upgrade had not been fully rolled back.
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral("-journal")));
    {
        RawFile still(file(), QString(), testsupport::wordSortOrder);
        EXPECT_EQ(still.userVersion(), 1);
    }

    // With the reader gone, the same open now completes the work that failed before.
    dao::Engine::openDatabase(file(), kPlain).close();
    RawFile after(file(), QString(), testsupport::wordSortOrder);
    EXPECT_EQ(after.userVersion(), 2);
    for (const QString& index : after.textIndexes())
        EXPECT_EQ(after.missedLookups(index), QStringList{}) << index.toStdString();
}

TEST_F(DaoReindexTest, AFileOpenedForReadingIsReadAsItIs)
{
    // The third argument asks for read-only, so the upgrade is skipped and the version stays at 1.
    // Counting rows compares no text, so the old order does not disturb it.
    dao::Database db = dao::Engine::openDatabase(file(), false, true, kPlain);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Listing")).toLong(), 40);
    db.close();
    EXPECT_EQ(RawFile(file(), QString(), testsupport::wordSortOrder).userVersion(), 1);
}

TEST_F(DaoReindexTest, NewFilesAndReindexedFilesAreNotReindexedAgain)
{
    dao::Engine::openDatabase(file(), kPlain).close();
    // Built backwards again but marked current: an open that reindexed would put it right.
    {
        RawFile raw(file(), QString(), testsupport::reversedOrder);
        // SQLite rebuilds every index that uses the JETTEXT collation, here in reversed order, and
        // leaves the user version at 2.
        raw.exec(QStringLiteral("REINDEX JETTEXT"));
        EXPECT_EQ(raw.userVersion(), 2);
    }
    dao::Engine::openDatabase(file(), kPlain).close();
    RawFile after(file(), QString(), testsupport::wordSortOrder);
    QStringList missed;
    for (const QString& index : after.textIndexes())
        missed += after.missedLookups(index);
    // Lookups still miss after another open, which shows that the version alone decides and the
    // indexes are not inspected.
    EXPECT_FALSE(missed.isEmpty());

    // A new file carries version 2 from its creation, so its first open has nothing to rebuild.
    dao::Engine::createDatabase(path(QStringLiteral("new.mdb")), kPlain).close();
    EXPECT_EQ(RawFile(path(QStringLiteral("new.mdb")), QString(), testsupport::wordSortOrder).userVersion(), 2);
}

}  // namespace
