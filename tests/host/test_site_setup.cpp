// The stand-in host's site set-up leaves the program folder's gConfig.mdb to the site it serves, and
// replaces it for a new site only once that site is gone and while nobody has it open.
#include "common/site_secrets.h"
#include "site/site.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::TempSite;

TEST(SiteSetup, ANewSiteDoesNotReplaceAConfigurationAnAddInHasOpen)
{
    TempSite first;
    const QStringList before = TempSite::rows(first.configFile(), QStringLiteral("SELECT * FROM gConfig"));
    QTemporaryDir second;
    site::Options options;
    options.dir = second.path() + QStringLiteral("/site");
    options.programDir = first.programDir();
    QString error;
    // While the first site lives, a second one keeps its configuration in its own data folder.
    ASSERT_TRUE(site::create(options, &error)) << error.toStdString();
    EXPECT_EQ(TempSite::rows(first.configFile(), QStringLiteral("SELECT * FROM gConfig")), before);
    EXPECT_TRUE(QFileInfo::exists(options.dir + QStringLiteral("/data/gConfig.mdb")));

    // Once the first site's data are gone, a new site takes the program folder over.
    ASSERT_TRUE(QFile::remove(first.contactFile()));
    options.dir = second.path() + QStringLiteral("/third");
    {
        dao::Database open = dao::Engine::openDatabase(first.configFile(), site_secrets::connectString());

        EXPECT_FALSE(site::create(options, &error));
    }

    EXPECT_TRUE(error.contains(QStringLiteral("3045"))) << error.toStdString();
    EXPECT_EQ(TempSite::rows(first.configFile(), QStringLiteral("SELECT * FROM gConfig")), before);
    EXPECT_EQ(QDir(first.programDir()).entryList({QStringLiteral("*.mdb")}, QDir::Files),
              QStringList{QStringLiteral("gConfig.mdb")});

    QDir(options.dir).removeRecursively();
    EXPECT_TRUE(site::create(options, &error)) << error.toStdString();
    EXPECT_NE(TempSite::rows(first.configFile(), QStringLiteral("SELECT * FROM gConfig")), before)
        << "once it is closed, the new site's folders are in it";
}

// The sibling add-ins come with the site: a data folder each, named in the profile, holding the files
// the company cascades reach; the demo site's rows name its companies.
TEST(SiteSetup, ASiteInstallsTheSiblingAddInsWithTheirDataFiles)
{
    TempSite base;  // the secrets and program folder to make the others with
    struct Case {
        bool siblings;
        bool demo;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(QStringLiteral("siblings %1, demo %2").arg(int(c.siblings)).arg(int(c.demo)).toStdString());
        QTemporaryDir dir;
        site::Options options;
        options.dir = dir.path() + QStringLiteral("/site");
        options.programDir = dir.path() + QStringLiteral("/program");
        options.siblings = c.siblings;
        options.demo = c.demo;
        QString error;
        ASSERT_TRUE(site::create(options, &error)) << error.toStdString();
        const HostProfile profile = HostProfile::load(options.dir + QStringLiteral("/host.profile"));
        if (!c.siblings) {
            EXPECT_EQ(profile.siblings, QStringList(4));
            EXPECT_FALSE(QFileInfo::exists(options.dir + QStringLiteral("/siblings")));
            continue;
        }
        const QString siblings = QDir(options.dir).absolutePath() + QStringLiteral("/siblings/");
        EXPECT_EQ(profile.siblingFolder(QStringLiteral("Tobrisk.clsMain")), siblings + "Tobrisk");
        EXPECT_EQ(profile.siblingFolder(QStringLiteral("Kesmund.clsMain")), siblings + "Kesmund");
        EXPECT_EQ(profile.siblingFolder(QStringLiteral("Orlavex.clsMain")), siblings + "Orlavex");
        EXPECT_EQ(profile.siblingFolder(QStringLiteral("Fenwary.clsMain")), siblings + "Fenwary");
        const QString jobplan = siblings + QStringLiteral("Orlavex/jobplan.mdb");
        const QStringList open = TempSite::rows(jobplan, QStringLiteral("SELECT WONum, Contractor, RoutItem, RoutType FROM OpenWO"));
        const QStringList counts = {
            TempSite::rows(siblings + "Tobrisk/assetreg.mdb", "SELECT count(*) FROM Equip WHERE eManufacturer = 'ACME INDUSTRIAL SUPPLY'")[0],
            TempSite::rows(siblings + "Kesmund/stockreg.mdb", "SELECT count(*) FROM MfgVend WHERE CompName > ''")[0],
            TempSite::rows(jobplan, "SELECT count(*) FROM JobPlan WHERE Contractor > ''")[0],
            TempSite::rows(jobplan, "SELECT count(*) FROM rTasks WHERE RoutType = 'CONTACT'")[0],
            TempSite::rows(siblings + "Orlavex/jobdone.mdb", "SELECT count(*) FROM JobDone WHERE RoutType <> 'CONTACT'")[0],
            TempSite::rows(siblings + "Fenwary/orderbook.mdb",
                           "SELECT count(*) FROM Header, DefBT, DefST WHERE Supplier = 'BOLTWORKS FASTENERS'")[0]};
        if (!c.demo) {
            EXPECT_TRUE(open.isEmpty());
            EXPECT_EQ(counts, QStringList({"0", "0", "0", "0", "0", "0"}));
            continue;
        }
        EXPECT_EQ(open, QStringList({"WO-1001|DELTA ELECTRIC CO.|DELTA ELECTRIC CO.|CONTACT",
                                     "WO-1002||CRANE & HOIST SERVICES|CONTACT", "WO-1003|DELTA ELECTRIC CO.|PUMP-01|EQUIPMENT"}));
        EXPECT_EQ(counts, QStringList({"1", "3", "2", "1", "1", "1"}));
    }
}

// A new user of the demo site finds the entry form's State and Country lists filled: a state or
// province for an address in each country the list offers.
TEST(SiteSetup, TheDemoSiteFillsTheStateAndCountryListsFromItsCompanies)
{
    TempSite base;
    QTemporaryDir dir;
    site::Options options;
    options.dir = dir.path() + QStringLiteral("/site");
    options.programDir = dir.path() + QStringLiteral("/program");
    options.demo = true;
    QString error;
    ASSERT_TRUE(site::create(options, &error)) << error.toStdString();
    const QString rivedor = options.dir + QStringLiteral("/data/rivedor.mdb");
    ASSERT_TRUE(QFileInfo::exists(rivedor));
    QStringList states = TempSite::rows(rivedor, QStringLiteral("SELECT State FROM qryState"));
    for (const char* state : {"IL", "CA", "NY", "ON", "QC", "BC", "NEW SOUTH WALES", "BAVARIA", "JALISCO",
                              "SAO PAULO", "SCOTLAND", "TOKYO", "PROVENCE-ALPES-COTE D`AZUR"})
        EXPECT_TRUE(states.contains(QLatin1String(state))) << state;
    EXPECT_EQ(states.removeDuplicates(), 0);
    for (const QString& state : states)
        EXPECT_EQ(state, state.trimmed().toUpper());
    const QStringList countries = TempSite::rows(rivedor, QStringLiteral("SELECT Country FROM qryCountry"));
    EXPECT_TRUE(countries.contains(QStringLiteral("UNITED STATES")));
    EXPECT_TRUE(countries.contains(QStringLiteral("CANADA")));
    EXPECT_GE(countries.size(), 20);
    EXPECT_EQ(TempSite::rows(rivedor, QStringLiteral("SELECT count(*) FROM Listing WHERE State NOT IN (SELECT State FROM gState) "
                                                     "OR Country NOT IN (SELECT Country FROM gCountry)")),
              QStringList{QStringLiteral("0")});
}
