#include "site.h"

#include "common/site_secrets.h"
#include "data/record_rows.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const RecordTable kReports{QStringLiteral("Reports"), {QStringLiteral("RepTitle")}};

void addReport(dao::Database& db, const QString& title, const QString& sql)
{
    db.execute(QStringLiteral("INSERT INTO Reports (RepTitle, RepSQL, MinAccess) VALUES (?, ?, '0')"), {title, sql});
}

SeenRecord see(dao::Database& db, const QString& title) { return SeeEveryRecord(db, kReports).value(RecordKey({title})); }

// The SQL of the record a seen report reaches, "" when it reaches none.
QString sqlOf(dao::Database& db, const SeenRecord& seen)
{
    const QList<qint64> rows = SeenRecordRows(db, kReports, seen);
    if (rows.isEmpty())
        return {};
    return db.openRecordset(QStringLiteral("SELECT RepSQL FROM Reports WHERE rowid = ?"), {static_cast<double>(rows.first())})
        .field(0)
        .toText();
}

}  // namespace

// The last report goes and another is added under its title: SQLite hands it the same rowid, but the
// report seen is gone; another field changed keeps it. Compaction keeps every number.
TEST_F(SiteTest, AReportAddedUnderAFreedTitleIsNotTheReportSeenAndCompactionKeepsTheNumbers)
{
    makeSite(SchemaLevel::Complete);
    SeenRecord first;
    SeenRecord last;
    {
        dao::Database db = open(contactFile());
        addReport(db, QStringLiteral("R1"), QStringLiteral("SELECT 1"));
        addReport(db, QStringLiteral("R2"), QStringLiteral("SELECT 2"));
        addReport(db, QStringLiteral("R3"), QStringLiteral("SELECT 3"));
        first = see(db, QStringLiteral("r1 "));
        last = see(db, QStringLiteral("R3"));
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(last.empty());
        db.execute(QStringLiteral("DELETE * FROM Reports WHERE RepTitle IN ('R2', 'R3')"));
        db.execute(QStringLiteral("UPDATE Reports SET MinAccess = '2' WHERE RepTitle = 'R1'"));
    }
    const QString compacted = dataDir() + QStringLiteral("/compacted.mdb");
    dao::Engine::compactDatabase(contactFile(), compacted, site_secrets::connectString());

    dao::Database db = open(compacted);
    EXPECT_EQ(sqlOf(db, first), "SELECT 1");
    addReport(db, QStringLiteral("R3"), QStringLiteral("THEIRS"));
    EXPECT_THAT(SeenRecordRows(db, kReports, last), IsEmpty());
    EXPECT_NE(see(db, QStringLiteral("R3")).rows, last.rows);
}

// A file from before the numbers: a record is its rowid while it keeps the key it was seen with.
TEST_F(SiteTest, AFileWithoutRecordNumbersSeesRecordsByTheirRowsAndKeys)
{
    makeSite(SchemaLevel::Complete);
    dao::Database db = open(contactFile());
    addReport(db, QStringLiteral("R1"), QStringLiteral("SELECT 1"));
    const SeenRecord numbered = see(db, QStringLiteral("R1"));
    for (const char* drop : {"DROP TRIGGER RecordRows_Reports_insert", "DROP TRIGGER RecordRows_Reports_delete",
                             "DROP TRIGGER RecordRows_Alerts_insert", "DROP TRIGGER RecordRows_Alerts_delete",
                             "DROP TABLE RecordRows"})
        db.executeNative(QString::fromLatin1(drop));
    const SeenRecord byRow = see(db, QStringLiteral("R1"));
    ASSERT_FALSE(byRow.empty());
    EXPECT_LT(byRow.rows.first(), 0);
    EXPECT_EQ(sqlOf(db, byRow), "SELECT 1");
    EXPECT_THAT(SeenRecordRows(db, kReports, numbered), IsEmpty());  // a number means nothing here
    db.execute(QStringLiteral("UPDATE Reports SET RepTitle = 'R9' WHERE RepTitle = 'R1'"));
    EXPECT_THAT(SeenRecordRows(db, kReports, byRow), IsEmpty());
}
