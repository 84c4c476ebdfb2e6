// The stand-in host's site set-up replaces the program folder's gConfig.mdb only while nobody has it open.
#include "common/site_secrets.h"
#include "site/site.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QFile>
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
