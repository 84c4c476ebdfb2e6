// Every database file the system keeps, indexed by a program that sorted text in another order, is
// reindexed when it is first opened: a lookup through each of its indexes then finds its rows.
#include "common/site_secrets.h"
#include "support/index_order.h"
#include "support/site_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testsupport::RawFile;

TEST(Reindexing, EveryFileTheSystemKeepsFindsItsRowsThroughEachIndexAfterItIsOpened)
{
    testsupport::TempSite site;
    // The names are chosen so that the sort order matters: O`REILLY against OBRIEN, CO-OP against
    // COOP, and leading # and _ move depending on how punctuation is weighed.
    site.addCompanies({{"O`R1", "O`REILLY PARTS", "CO-OP"},
                       {"OAK1", "OAK HARDWARE"},
                       {"OB1", "OBRIEN SUPPLY", "_SPARES"},
                       {"C-1", "CO-OP SUPPLY", "CO-OP"},
                       {"C1", "COOP SUPPLY"},
                       {"#1", "#1 TOOLS", "_SPARES"},
                       {"_1", "_UNDERSCORE WORKS"},
                       {"Z9", "ZED & SONS"},
                       {"E1", "ÉCLAIR MACHINES"}});
    site.addPeople({{"O`R1", "MARY O`NEIL"}, {"O`R1", "JIM-BOB"}, {"C-1", "ANN"}, {"#1", "_TEMP"}, {"E1", "ZOE"}});
    site.addAssociation(QStringLiteral("O`R1"), QStringLiteral("C-1"));
    site.addAssociation(QStringLiteral("#1"), QStringLiteral("_1"));
    const QStringList siblingFolders = site.addSiblings();
    site::fillDemoSiblingData(siblingFolders);

    QStringList files = {site.contactFile(), site.securityFile(), site.configFile(), site.hostcoreFile(),
                         site.hoststaffFile()};
    for (QDirIterator it(site.layout().siblingsDir, {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    // Five files named above plus at least five found by the search. An empty sibling folder would
    // otherwise let the loops below pass without looking at those files.
    ASSERT_GE(files.size(), 5 + 5);

    const QString password = dao::passwordOf(site_secrets::connectString());
    int missedBefore = 0;
    for (const QString& file : files) {
        // The indexes are rebuilt in reversed order by a temporary that is gone at the end of the
        // statement. The file is then read in word sort order, so a lookup walks an index whose
        // entries lie where it does not expect them.
        RawFile(file, password, testsupport::reversedOrder).reindexAsAnOlderProgram();
        RawFile aged(file, password, testsupport::wordSortOrder);
        for (const QString& index : aged.textIndexes())
            missedBefore += static_cast<int>(aged.missedLookups(index).size());
    }
    // The misses are summed over the files, because a file with few or no rows may well miss
    // nothing by itself.
    ASSERT_GT(missedBefore, 0) << "the old order must make lookups miss, or this test proves nothing";

    // Opening through the engine is the step under test, as it triggers the reindexing. Closing at
    // once leaves the file free for the raw reader below.
    for (const QString& file : files)
        dao::Engine::openDatabase(file, site_secrets::connectString()).close();

    // An index over an empty table misses nothing and proves nothing, so only indexes whose table
    // has rows are collected for the last check.
    QStringList indexesWithRows;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        RawFile after(file, password, testsupport::wordSortOrder);
        EXPECT_EQ(after.userVersion(), 2);
        for (const QString& index : after.textIndexes()) {
            EXPECT_EQ(after.missedLookups(index), QStringList{}) << index.toStdString();
            // The index text is split at the bars: part 1 is the table whose rows are counted,
            // part 0 the index name. Listing_Category in rivedor.mdb is thus recorded as
            // "rivedor.mdb:Listing_Category".
            if (after.rowCount(index.section(QLatin1Char('|'), 1, 1)) > 0)
                indexesWithRows << QFileInfo(file).fileName() + QLatin1Char(':') + index.section(QLatin1Char('|'), 0, 0);
        }
    }
    // The lookups above went through the indexes the Parts search by.
    for (const char* expected : {"rivedor.mdb:Listing_Vendor_Number", "rivedor.mdb:Listing_Company_Name",
                                 "rivedor.mdb:Listing_Category", "rivedor.mdb:Dozudi_g_VNum",
                                 "rivedor.mdb:Categories_Category", "rivedor.mdb:Relatives_Parent",
                                 "rivedor.mdb:Relatives_Child", "assetreg.mdb:Equip_eManufacturer",
                                 "stockreg.mdb:MfgVend_CompName", "jobplan.mdb:JobPlan_Contractor",
                                 "jobplan.mdb:OpenWO_Contractor"})
        EXPECT_TRUE(indexesWithRows.contains(QLatin1String(expected))) << expected << "\n"
                                                                        << indexesWithRows.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
