// Compacting the three databases through the host's RRP call.
#include "common/host_context.h"
#include "common/site_secrets.h"
#include "data/site_files.h"
#include "host/cls_main.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testsupport::TempSite;

namespace {

// A file that cannot be opened reads as empty, so comparing two results shows changed content but
// does not tell a missing file from an empty one.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own TempSite with a contact, a security and a configuration database, and
// calls RRP on it, which returns 1 on success and 0 on failure. Tests then compare rows, or raw
// bytes where the file must not have been rewritten at all.
class RrpTest : public testing::Test {
protected:
    TempSite site;
    const clsMain cls{};

    void SetUp() override
    {
        // Set through a free function, not on the fixture, so the short wait outlasts the test
        // until TearDown sets 10 seconds again.
        SetSoleUsePatience(std::chrono::milliseconds(200));
        site.addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}, {"C3", "CRANES & HOISTS"}});
        site.addPeople({{"A1", "JANE DOE", "BUYER", "X1", "JANE@ACME.EXAMPLE"}, {"B2", "JOHN ROE", "", "", ""}});
        // Deleted rows leave free pages that the compaction gives back.
        site.addCompanies({{"Z9", "GONE"}});
        // Listing is left with three rows, A1, B2 and C3, the count the open-reader test expects.
        TempSite::exec(site.contactFile(), QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number = 'Z9'"));
    }

    void TearDown() override { SetSoleUsePatience(std::chrono::milliseconds(10000)); }

    // The tables are joined in a fixed order, and three of them are sorted, so that equal content
    // gives equal lists even if compaction stores the rows differently.
    QStringList everything() const
    {
        return TempSite::rows(site.contactFile(), QStringLiteral("SELECT * FROM Listing ORDER BY Vendor_Number")) +
               TempSite::rows(site.contactFile(), QStringLiteral("SELECT * FROM Dozudi_g ORDER BY ConNum")) +
               TempSite::rows(site.contactFile(), QStringLiteral("SELECT * FROM Reports ORDER BY RepTitle")) +
               TempSite::rows(site.securityFile(), QStringLiteral("SELECT * FROM gSecurity")) +
               TempSite::rows(site.configFile(), QStringLiteral("SELECT * FROM gConfig"));
    }

    // QDir matches name filters without regard to case unless told otherwise, so RIVEDORX.MDB is
    // found by *X.mdb too.
    QStringList leftovers() const
    {
        return QDir(site.dataDir()).entryList({"*X.mdb", "*-journal"}, QDir::Files) +
               QDir(site.programDir()).entryList({"*X.mdb", "*-journal"}, QDir::Files);
    }
};

}  // namespace

TEST_F(RrpTest, CompactsAllThreeKeepingEveryRowAndThePassword)
{
    const QStringList before = everything();

    EXPECT_EQ(cls.RRP(), 1);

    EXPECT_EQ(everything(), before);  // opened with the same password, every row there
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    // The read is chained to the open so that the wrong password may be refused at either step.
    EXPECT_THROW(dao::Engine::openDatabase(site.contactFile(), QStringLiteral("MS Access;PWD=wrongx"))
                     .openRecordset(QStringLiteral("SELECT * FROM Listing")),
                 vb::RuntimeError);
}

TEST_F(RrpTest, UnderAnOverrideTheConfigurationOfTheOverrideFolderIsCompacted)
{
    QFile::copy(site.configFile(), site.dataDir() + QStringLiteral("/gConfig.mdb"));
    QFile::remove(site.configFile());  // only the override folder has one now
    Host().strSiteOverridePath = site.dataDir();

    EXPECT_EQ(cls.RRP(), 1);
    EXPECT_TRUE(leftovers().isEmpty());
    // Compaction must not bring back a configuration in the program folder while the override is
    // set.
    EXPECT_FALSE(QFileInfo::exists(site.configFile()));
}

struct StaleCase {
    const char* name;
    const char* file;  // left by a compaction that died: "data/..." or "program/..."
    // Without this, GoogleTest would print a failing parameter as raw bytes.
    friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
};

class StaleCopyTest : public RrpTest, public testing::WithParamInterface<StaleCase> {
protected:
    // The text from the slash on is appended to the folder: "data/rivedorX.mdb" becomes dataDir()
    // plus "/rivedorX.mdb". Anything not starting with "data" goes to the program folder.
    QString leftover() const
    {
        const QString file = QString::fromUtf8(GetParam().file);
        return (file.startsWith(QLatin1String("data")) ? site.dataDir() : site.programDir()) +
               file.mid(file.indexOf(QLatin1Char('/')));
    }
};

TEST_P(StaleCopyTest, ACopyNoProcessHoldsIsRemovedAndCompactionGoesOn)
{
    QFile f(leftover());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a copy");
    f.close();
    const QStringList before = everything();

    EXPECT_EQ(cls.RRP(), 1);

    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_EQ(cls.RRP(), 1) << "and every later run goes through as well";
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Copies, StaleCopyTest,
                         testing::Values(StaleCase{"Contact", "data/rivedorX.mdb"},
                                         StaleCase{"ContactUpperCase", "data/RIVEDORX.MDB"},
                                         StaleCase{"ContactJournalAlone", "data/rivedorX.mdb-journal"},
                                         StaleCase{"Security", "data/gSecplgX.mdb"},
                                         StaleCase{"Config", "program/gConfigX.mdb"},
                                         StaleCase{"ConfigJournalAlone", "program/gConfigX.mdb-journal"}),
                         [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST_F(RrpTest, ACopyAnotherCompactionHoldsStopsCompactionBeforeAnythingIsTouched)
{
    const QString copy = site.dataDir() + QStringLiteral("/gSecplgX.mdb");
    // This local lives to the end of the test, so the copy is still held while RRP runs.
    const dao::SoleUse running(copy);  // another process's compaction, writing its copy
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("being written");
    f.close();
    // Bytes are compared because a finished compaction would keep the rows too. The contact file
    // is checked although the held copy belongs to security, since no database may be compacted
    // before the copies have been looked at.
    const QByteArray contact = bytesOf(site.contactFile());
    const QByteArray security = bytesOf(site.securityFile());

    EXPECT_EQ(cls.RRP(), 0);

    EXPECT_EQ(bytesOf(site.contactFile()), contact);
    EXPECT_EQ(bytesOf(site.securityFile()), security);
    EXPECT_EQ(bytesOf(copy), "being written");
}

TEST_F(RrpTest, ACopyWithoutItsOriginalIsKept)
{
    const QString copy = site.dataDir() + QStringLiteral("/gSecplgX.mdb");
    // After the rename the copy is the only file with the security data, so removing it as stale
    // would lose them.
    ASSERT_TRUE(QFile::rename(site.securityFile(), copy));
    const QByteArray kept = bytesOf(copy);
    const QByteArray contact = bytesOf(site.contactFile());

    EXPECT_EQ(cls.RRP(), 0);

    EXPECT_EQ(bytesOf(copy), kept);
    EXPECT_EQ(bytesOf(site.contactFile()), contact);
}

TEST_F(RrpTest, ADatabaseSomeoneHasOpenIsNotReplacedAndTheirWritesLand)
{
    dao::Database reader = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    EXPECT_EQ(reader.openRecordset(QStringLiteral("SELECT count(*) FROM Listing")).field(0).toLong(), 3);

    EXPECT_EQ(cls.RRP(), 0);

    // This goes through the handle opened before RRP. Had the file been replaced meanwhile, the
    // row would land in the old one and the fresh read by path below would miss it.
    reader.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES ('WRITTEN AFTER')"));
    reader.close();
    EXPECT_EQ(TempSite::rows(site.contactFile(), QStringLiteral("SELECT Category FROM Categories WHERE Category = ?"),
                             {QStringLiteral("WRITTEN AFTER")}),
              QStringList{QStringLiteral("WRITTEN AFTER")});
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(cls.RRP(), 1) << "once it is closed";
}

TEST_F(RrpTest, ADatabaseInUseByAWriterFailsAndStaysIntact)
{
    const QStringList before = everything();
    dao::Database writer = dao::Engine::openDatabase(site.securityFile(), site_secrets::connectString());
    writer.beginExclusiveTrans();

    EXPECT_EQ(cls.RRP(), 0);

    // The exclusive transaction has to end first, because everything() reads the security file
    // through a connection of its own.
    writer.rollback();
    writer.close();
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(QFileInfo::exists(site.dataDir() + QStringLiteral("/gSecplgX.mdb")));
}

TEST_F(RrpTest, AMissingDatabaseFails)
{
    ASSERT_TRUE(QFile::remove(site.securityFile()));
    EXPECT_EQ(cls.RRP(), 0);
    // A failed run must not leave a new, empty database where the missing one was.
    EXPECT_FALSE(QFileInfo::exists(site.securityFile()));
    EXPECT_TRUE(site.hasCompany(QStringLiteral("A1")));
}
