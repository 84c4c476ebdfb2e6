// Compacting the three databases through the host's RRP call.
#include "common/host_context.h"
#include "common/site_secrets.h"
#include "host/cls_main.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testsupport::TempSite;

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RrpTest : public testing::Test {
protected:
    TempSite site;
    const clsMain cls{};

    void SetUp() override
    {
        site.addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}, {"C3", "CRANES & HOISTS"}});
        site.addPeople({{"A1", "JANE DOE", "BUYER", "X1", "JANE@ACME.EXAMPLE"}, {"B2", "JOHN ROE", "", "", ""}});
        // Deleted rows leave free pages that the compaction gives back.
        site.addCompanies({{"Z9", "GONE"}});
        TempSite::exec(site.contactFile(), QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number = 'Z9'"));
    }

    QStringList everything() const
    {
        return TempSite::rows(site.contactFile(), QStringLiteral("SELECT * FROM Listing ORDER BY Vendor_Number")) +
               TempSite::rows(site.contactFile(), QStringLiteral("SELECT * FROM Dozudi_g ORDER BY ConNum")) +
               TempSite::rows(site.contactFile(), QStringLiteral("SELECT * FROM Reports ORDER BY RepTitle")) +
               TempSite::rows(site.securityFile(), QStringLiteral("SELECT * FROM gSecurity")) +
               TempSite::rows(site.configFile(), QStringLiteral("SELECT * FROM gConfig"));
    }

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
    EXPECT_FALSE(QFileInfo::exists(site.configFile()));
}

struct StaleCase {
    const char* name;
    const char* file;  // left by an earlier run: "data/..." or "program/..."
    friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
};

class StaleCopyTest : public RrpTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleCopyTest, AnEarlierRunsCopyStopsCompactionBeforeAnythingIsTouched)
{
    const QString stale = site.root() + (QString::fromUtf8(GetParam().file).startsWith("data")
                                             ? QStringLiteral("/site/")
                                             : QStringLiteral("/"))
                          + QString::fromUtf8(GetParam().file);
    QFile f(stale);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the only good copy, perhaps");
    f.close();
    const QByteArray contact = bytesOf(site.contactFile());
    const QByteArray security = bytesOf(site.securityFile());
    const QByteArray config = bytesOf(site.configFile());

    EXPECT_EQ(cls.RRP(), 0);

    EXPECT_EQ(bytesOf(site.contactFile()), contact);
    EXPECT_EQ(bytesOf(site.securityFile()), security);
    EXPECT_EQ(bytesOf(site.configFile()), config);
    EXPECT_EQ(bytesOf(stale), "the only good copy, perhaps");
}

INSTANTIATE_TEST_SUITE_P(Copies, StaleCopyTest,
                         testing::Values(StaleCase{"Contact", "data/rivedorX.mdb"},
                                         StaleCase{"ContactUpperCase", "data/RIVEDORX.MDB"},
                                         StaleCase{"Security", "data/gSecplgX.mdb"},
                                         StaleCase{"Config", "program/gConfigX.mdb"}),
                         [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST_F(RrpTest, ADatabaseInUseByAWriterFailsAndStaysIntact)
{
    const QStringList before = everything();
    dao::Database writer = dao::Engine::openDatabase(site.securityFile(), site_secrets::connectString());
    writer.beginExclusiveTrans();

    EXPECT_EQ(cls.RRP(), 0);

    writer.rollback();
    writer.close();
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(QFileInfo::exists(site.dataDir() + QStringLiteral("/gSecplgX.mdb")));
}

TEST_F(RrpTest, AMissingDatabaseFails)
{
    ASSERT_TRUE(QFile::remove(site.securityFile()));
    EXPECT_EQ(cls.RRP(), 0);
    EXPECT_FALSE(QFileInfo::exists(site.securityFile()));
    EXPECT_TRUE(site.hasCompany(QStringLiteral("A1")));
}
