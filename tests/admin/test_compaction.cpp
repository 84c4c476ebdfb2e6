// Compacting the three databases from the administration screen.
#include "admin_fixture.h"

#include "common/host_context.h"
#include "common/site_secrets.h"
#include "data/site_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gmock/gmock.h>
#include <thread>

using forms::testing::click;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class CompactionTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        site.addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}});
        site.addPeople({{"A1", "JANE DOE", "BUYER", "X1", "JANE@ACME.EXAMPLE"}});
        std::vector<site::Company> gone;
        for (int i = 0; i < 200; ++i)
            gone.push_back({QStringLiteral("Z%1").arg(i), QStringLiteral("GONE %1").arg(i)});
        site.addCompanies(gone);
        execContacts(QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number LIKE 'Z*'"));  // pages to give back
    }
    void repair(std::function<void(frmAdmin&)> before = {})
    {
        openAdministration([&](frmAdmin& a) {
            if (before)
                before(a);
            click(a.Command2);
            EXPECT_TRUE(a.visible()) << "the screen stays open";
            click(a.Command15);
        });
    }
    QStringList everything() const
    {
        return contactRows(QStringLiteral("SELECT * FROM Listing ORDER BY Vendor_Number")) +
               contactRows(QStringLiteral("SELECT * FROM Dozudi_g ORDER BY ConNum")) +
               contactRows(QStringLiteral("SELECT * FROM Keys ORDER BY Key")) +
               testsupport::TempSite::rows(site.securityFile(), QStringLiteral("SELECT * FROM gSecurity")) + configRow();
    }
    QList<QByteArray> databaseBytes() const
    {
        return {bytesOf(site.securityFile()), bytesOf(site.configFile()), bytesOf(site.contactFile())};
    }
    QStringList leftovers() const
    {
        return QDir(site.dataDir()).entryList({"*X.mdb", "*X.MDB", "*-journal"}, QDir::Files) +
               QDir(site.programDir()).entryList({"*X.mdb", "*-journal"}, QDir::Files);
    }
    void expectRefused(const QString& detail)
    {
        ASSERT_EQ(boxes.count(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL314 : Repair Failed"));
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
        EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not repair databases.\r\n(")));
        EXPECT_TRUE(boxes.asked(0).text.contains(detail)) << boxes.asked(0).text.toStdString();
        EXPECT_TRUE(logged(QStringLiteral("ERROR: PL314 : Repair Failed")));
        EXPECT_FALSE(logged(QStringLiteral("Repaired Databases.")));
    }
};

}  // namespace

TEST_F(CompactionTest, CompactsAllThreeKeepingEveryRowAndAlwaysSaysSo)
{
    execContacts(QStringLiteral("UPDATE Keys SET Val = '1' WHERE Key = 'BCONF'"));
    const QStringList before = everything();
    const qint64 size = QFileInfo(site.contactFile()).size();

    repair();

    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired."))
        << "shown even with the confirmations bypassed";
    EXPECT_TRUE(logged(QStringLiteral("Repaired Databases.")));
    EXPECT_EQ(everything(), before) << "every row there, opened with the same password";
    EXPECT_LT(QFileInfo(site.contactFile()).size(), size);
    EXPECT_THAT(leftovers(), IsEmpty());
}

// The keys kept in the secrets file, each as "<file name>: <whether that file begins with its salt>".
QStringList keptKeyFiles(const QString& secretsFile)
{
    QFile secrets(secretsFile);
    if (!secrets.open(QIODevice::ReadOnly))
        return {QStringLiteral("no secrets file")};
    QStringList files;
    for (const QByteArray& line : secrets.readAll().split('\n')) {
        if (!line.startsWith("derived_key."))
            continue;
        const QByteArray salt = QByteArray::fromHex(line.mid(12, line.indexOf('=') - 12));
        const QString file = QString::fromUtf8(QByteArray::fromHex(line.split(':').value(3)));
        QFile f(file);
        const bool holds = f.open(QIODevice::ReadOnly) && f.read(16) == salt;
        files << QFileInfo(file).fileName() + (holds ? QStringLiteral(": its salt") : QStringLiteral(": another salt or none"));
    }
    files.sort();
    return files;
}

TEST_F(CompactionTest, TheSecretsFileKeepsTheKeysOfTheCompactedFilesUnderTheirOwnNamesOnly)
{
    dao::setKeyStore({site_secrets::findDerivedKey, site_secrets::keepDerivedKey});
    struct Unset {
        ~Unset() { dao::setKeyStore({}); }
    } unset;
    dao::forgetDerivedKeys();
    for (const QString& file : {site.securityFile(), site.configFile(), site.contactFile()})
        dao::Engine::openDatabase(file, site_secrets::connectString()).close();
    ASSERT_THAT(keptKeyFiles(site.secretsFile()), ElementsAre("gConfig.mdb: its salt", "gSecplg.mdb: its salt", "rivedor.mdb: its salt"));

    repair();

    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired."));
    EXPECT_THAT(keptKeyFiles(site.secretsFile()), ElementsAre("gConfig.mdb: its salt", "gSecplg.mdb: its salt", "rivedor.mdb: its salt"))
        << "no key under a copy's name, none of a salt no file holds";
}

struct StaleCase {
    const char* name;
    const char* file;  // "data/..." or "program/..."
    friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
};

class StaleCopyTest : public CompactionTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleCopyTest, ACopyAKilledCompactionLeftIsClearedAndTheRepairGoesOn)
{
    const QString file = QString::fromUtf8(GetParam().file);
    const QString copy = (file.startsWith(QLatin1String("data")) ? site.dataDir() : site.programDir()) +
                         file.mid(file.indexOf(QLatin1Char('/')));
    ASSERT_TRUE(writeBytes(copy, "half a copy"));
    const QStringList before = everything();

    repair();

    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired."));
    EXPECT_EQ(everything(), before);
    EXPECT_THAT(leftovers(), IsEmpty());
}

TEST_F(CompactionTest, ACopyACompactionRunningNowHoldsStopsItBeforeAnythingIsTouched)
{
    const QString copy = site.dataDir() + QStringLiteral("/rivedorX.mdb");
    const dao::SoleUse running(copy);
    ASSERT_TRUE(writeBytes(copy, "being written"));
    const QList<QByteArray> before = databaseBytes();

    repair();

    expectRefused(QStringLiteral("3204"));
    EXPECT_EQ(databaseBytes(), before) << "no database compacted, the ones before it included";
    EXPECT_EQ(bytesOf(copy), "being written");
}

INSTANTIATE_TEST_SUITE_P(Copies, StaleCopyTest,
                         testing::Values(StaleCase{"Security", "data/gSecplgX.mdb"},
                                         StaleCase{"Config", "program/gConfigX.mdb"},
                                         StaleCase{"Contact", "data/rivedorX.mdb"},
                                         StaleCase{"ContactUpperCase", "data/RIVEDORX.MDB"},
                                         StaleCase{"ContactJournalAlone", "data/rivedorX.mdb-journal"}),
                         [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST_F(CompactionTest, ADatabaseAnotherProgramHasOpenStopsItAndStaysAsItWas)
{
    const QList<QByteArray> before = databaseBytes();
    dao::Database other = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());

    repair();

    expectRefused(QStringLiteral("3045"));
    EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("in use by user '")));
    EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << "says who is in the way: " << boxes.asked(0).text.toStdString();
    EXPECT_EQ(databaseBytes(), before) << "the security and configuration databases were not compacted either";
    other.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES ('WRITTEN AFTER')"));
    other.close();
    EXPECT_THAT(contactRows(QStringLiteral("SELECT Category FROM Categories WHERE Category = 'WRITTEN AFTER'")),
                ElementsAre("WRITTEN AFTER"));
    EXPECT_THAT(leftovers(), IsEmpty());

    boxes.clear();
    repair();
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired.")) << "once it is closed";
}

TEST_F(CompactionTest, ADamagedDatabaseIsNamedWithItsDamageAndStaysAsItWas)
{
    // 64 bytes of the companies' first page overwritten, as a failing disk does.
    qint64 page = 0;
    {
        dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        dao::Query q = db.prepareNative(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Listing'"));
        q.run();
        ASSERT_TRUE(q.next());
        page = q.text(0).toLongLong();
    }
    {
        QFile f(site.contactFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * 1024 + 300));  // the files' pages are 1,024 bytes
        ASSERT_EQ(f.write(QByteArray(64, '\x5a')), 64);
    }
    const QByteArray damaged = bytesOf(site.contactFile());

    repair();

    expectRefused(QStringLiteral("3343"));
    const QString text = boxes.asked(0).text;
    EXPECT_TRUE(text.contains(QStringLiteral("The database '%1' is damaged: it fails the integrity check: ").arg(site.contactFile())))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Reserved error"))) << text.toStdString();
    EXPECT_EQ(bytesOf(site.contactFile()), damaged);
    EXPECT_THAT(leftovers(), IsEmpty());
}

TEST_F(CompactionTest, ItWaitsForAUserWhoClosesTheDatabaseMeanwhileAndKeepsNewcomersOut)
{
    SetSoleUsePatience(std::chrono::milliseconds(20000));
    const QStringList before = everything();
    dao::Database other = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    std::atomic<bool> keptOut{false};
    std::thread user([&] {
        // The other user finishes once a newcomer is kept out: the repair is waiting for them.
        QElapsedTimer waited;
        waited.start();
        while (!keptOut && waited.elapsed() < 15000) {
            try {
                dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString()).close();
            } catch (const vb::RuntimeError& e) {
                keptOut = e.number() == dao::jet::FileInUse;
            }
        }
        other.close();
    });

    repair();
    user.join();

    EXPECT_TRUE(keptOut);
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired."));
    EXPECT_EQ(everything(), before);
}

TEST_F(CompactionTest, ItWorksOnTheDatabasesInUseNotOnAFolderTypedAndNotSaved)
{
    const QStringList before = everything();
    repair([&](frmAdmin& a) { a.Text6.setText(QStringLiteral("/NO/SUCH/FOLDER")); });
    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired."));
    EXPECT_EQ(everything(), before);
}

TEST_F(CompactionTest, UnderASiteOverrideTheOverridesConfigurationIsCompacted)
{
    const QString overrideConfig = site.dataDir() + QStringLiteral("/gConfig.mdb");
    ASSERT_TRUE(QFile::copy(site.configFile(), overrideConfig));
    Host().strSiteOverridePath = site.dataDir();
    const QByteArray programConfig = bytesOf(site.configFile());
    const QByteArray before = bytesOf(overrideConfig);

    repair();

    EXPECT_THAT(shownBoxes(), ElementsAre("Success: Databases succesfully compacted & repaired."));
    EXPECT_EQ(bytesOf(site.configFile()), programConfig);
    EXPECT_NE(bytesOf(overrideConfig), before);
    EXPECT_EQ(testsupport::TempSite::rows(overrideConfig, QStringLiteral("SELECT count(*) FROM gConfig")),
              QStringList{QStringLiteral("1")});
}
