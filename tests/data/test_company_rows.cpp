#include "site.h"

#include "common/site_secrets.h"
#include "data/company_rows.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

void addCompany(dao::Database& db, const QString& code, const QString& name)
{
    db.execute(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES (?, ?, 'GENERAL')"),
               {code, name});
}

qint64 rowidOf(dao::Database& db, const QString& code)
{
    return db.openRecordset(QStringLiteral("SELECT rowid AS r FROM Listing WHERE Vendor_Number = ?"), {code})
        .field(0)
        .toText()
        .toLongLong();
}

}  // namespace

// CRANES (C3, the last row) goes and NEWCO is added under C3: SQLite hands NEWCO the same rowid, but
// the company seen is still gone; a rename or another field changed keeps the company seen.
TEST_F(SiteTest, ACompanyAddedUnderAFreedCodeIsNotTheCompanySeen)
{
    makeSite(SchemaLevel::Complete);
    dao::Database db = open(contactFile());
    addCompany(db, QStringLiteral("A1"), QStringLiteral("ACME"));
    addCompany(db, QStringLiteral("B2"), QStringLiteral("BOLTS"));
    addCompany(db, QStringLiteral("C3"), QStringLiteral("CRANES"));
    const SeenCompany bolts = SeeCompany(db, QStringLiteral(" B2 "));
    const SeenCompany cranes = SeeCompany(db, QStringLiteral("C3"));
    const qint64 cranesRowid = rowidOf(db, QStringLiteral("C3"));
    ASSERT_FALSE(cranes.empty());
    EXPECT_EQ(bolts.code, QStringLiteral("B2"));
    EXPECT_TRUE(SeeCompany(db, QStringLiteral("D4")).empty());

    db.execute(QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number = 'C3'"));
    addCompany(db, QStringLiteral("C3"), QStringLiteral("NEWCO"));
    db.execute(QStringLiteral("UPDATE Listing SET Company_Name = 'HOISTS', City = 'OSLO' WHERE Vendor_Number = 'B2'"));

    ASSERT_EQ(rowidOf(db, QStringLiteral("C3")), cranesRowid);  // the case: SQLite reuses the number
    EXPECT_FALSE(IsSeenCompany(db, cranes));
    EXPECT_EQ(SeenListingRow(db, cranes), 0);
    EXPECT_EQ(StoredCompanyName(db, cranes), QString());
    const SeenCompany newco = SeeCompany(db, QStringLiteral("C3"));
    EXPECT_GT(newco.row, cranes.row);
    EXPECT_TRUE(IsSeenCompany(db, newco));
    EXPECT_EQ(StoredCompanyName(db, newco), QStringLiteral("NEWCO"));
    EXPECT_TRUE(IsSeenCompany(db, bolts));
    EXPECT_EQ(StoredCompanyName(db, bolts), QStringLiteral("HOISTS"));
    EXPECT_EQ(SeenListingRow(db, bolts), rowidOf(db, QStringLiteral("B2")));
    EXPECT_FALSE(IsSeenCompany(db, SeenCompany{}));
}

// Compaction writes every row anew: each company keeps its number, and a number given once (the last
// company's, deleted before the compaction) is not given again in the compacted file.
TEST_F(SiteTest, CompactionKeepsEveryCompanysNumber)
{
    makeSite(SchemaLevel::Complete);
    std::vector<SeenCompany> seen;
    SeenCompany last;
    {
        dao::Database db = open(contactFile());
        for (int i = 1; i <= 6; ++i)
            addCompany(db, QStringLiteral("C%1").arg(i), QStringLiteral("COMPANY %1").arg(i));
        last = SeeCompany(db, QStringLiteral("C6"));
        db.execute(QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number IN ('C2', 'C6')"));
        for (const char* code : {"C1", "C3", "C4", "C5"})
            seen.push_back(SeeCompany(db, QString::fromLatin1(code)));
    }
    const QString compacted = dataDir() + QStringLiteral("/compacted.mdb");
    dao::Engine::compactDatabase(contactFile(), compacted, site_secrets::connectString());

    dao::Database db = open(compacted);
    for (const SeenCompany& s : seen) {
        SCOPED_TRACE(s.code.toStdString());
        EXPECT_TRUE(IsSeenCompany(db, s));
        EXPECT_EQ(SeeCompany(db, s.code).row, s.row);
        EXPECT_EQ(StoredCompanyName(db, s), QStringLiteral("COMPANY ") + s.code.mid(1));
    }
    addCompany(db, QStringLiteral("C6"), QStringLiteral("NEWCO"));
    EXPECT_FALSE(IsSeenCompany(db, last));
    EXPECT_GT(SeeCompany(db, QStringLiteral("C6")).row, last.row);
    EXPECT_THAT(rows(compacted, QStringLiteral("SELECT count(*) FROM CompanyRows")), ElementsAre("5"));
}

// A file from before the numbers (restored from an old backup until the next start-up adds them): the
// companies are seen by their rows, and a number from the numbered file finds nothing there.
TEST_F(SiteTest, AFileWithoutCompanyNumbersIsSeenByItsRows)
{
    makeSite(SchemaLevel::Complete);
    dao::Database db = open(contactFile());
    addCompany(db, QStringLiteral("A1"), QStringLiteral("ACME"));
    const SeenCompany numbered = SeeCompany(db, QStringLiteral("A1"));
    db.executeNative(QStringLiteral("DROP TRIGGER CompanyRows_insert"));
    db.executeNative(QStringLiteral("DROP TRIGGER CompanyRows_delete"));
    db.executeNative(QStringLiteral("DROP TABLE CompanyRows"));

    const SeenCompany acme = SeeCompany(db, QStringLiteral("A1"));
    EXPECT_FALSE(acme.empty());
    EXPECT_TRUE(IsSeenCompany(db, acme));
    EXPECT_EQ(StoredCompanyName(db, acme), QStringLiteral("ACME"));
    EXPECT_FALSE(IsSeenCompany(db, numbered));
}
