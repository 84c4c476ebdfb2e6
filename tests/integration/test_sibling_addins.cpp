// The stand-in sibling add-ins as their own process on the session bus: called from outside with
// gdbus, through CreateObject, and from the main window's right-click menu.
#include "browser_fixture.h"

#include "common/host_context.h"
#include "common/sibling_folders.h"
#include "common/site_secrets.h"
#include "platform/vb/error.h"
#include "support/child_run.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gmock/gmock.h>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Waits, with a bound, for the service to appear on the session bus.
bool waitForService(const QString& service)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!bus.interface()->isServiceRegistered(service).value())
        loop.exec();
    return bus.interface()->isServiceRegistered(service).value();
}

// gdbus's answer to a call of `member` of the sibling, or its error text.
QString gdbus(const QString& sibling, const QString& member, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", sibling + ".clsMain", "--object-path",
                                                 "/clsMain", "--method", sibling + "._clsMain." + member} +
                                         args);
    if (!p.waitForFinished(20000))
        return QStringLiteral("<gdbus did not finish>");
    return QString::fromUtf8(p.readAll()).trimmed();
}

QStringList logLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

using SiblingAddInsTest = BrowserTest;

TEST_F(SiblingAddInsTest, TheStandInAnswersGdbusCreateObjectAndTheLinks)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        GTEST_SKIP() << "gdbus is not installed";
    if (!testsupport::inChildRun()) {
        // The siblings' names are served on a bus of this test's own, which the child process uses.
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.isUp());
        const testsupport::ChildRun run =
            testsupport::runThisTestInChild({QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address()});
        EXPECT_TRUE(run.passed) << run.output.toStdString();
        return;
    }

    // Equipment keeps a database that knows one company; inventory keeps none and knows every company;
    // purchasing's database cannot be read; maintenance is not installed.
    const QString equipment = site.root() + QStringLiteral("/tobrisk");
    const QString inventory = site.root() + QStringLiteral("/kesmund");
    const QString purchasing = site.root() + QStringLiteral("/fenwary");
    ASSERT_TRUE(QDir().mkpath(equipment) && QDir().mkpath(inventory) && QDir().mkpath(purchasing));
    {
        QFile damaged(purchasing + QStringLiteral("/ORDERBOOK.MDB"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database");
    }
    {
        dao::Database db = dao::Engine::createDatabase(equipment + QStringLiteral("/assetreg.mdb"), site_secrets::connectString());
        dao::TableDef equip = db.createTableDef(QStringLiteral("Equip"));
        equip.createField(QStringLiteral("eManufacturer"), dao::dbText, 50).allowZeroLength = true;
        db.appendTableDef(equip);
        db.execute(QStringLiteral("INSERT INTO Equip (eManufacturer) VALUES (?)"), {QStringLiteral("ACME & SONS")});
        db.close();
    }
    HostProfile profile = site.profile();
    profile.siblings = {equipment, inventory, QString(), purchasing};
    site.saveProfile(profile);
    const QString hostLog = QDir(profile.path.value(3)).filePath(QStringLiteral("morv.log"));

    QProcess siblings;
    siblings.setProcessChannelMode(QProcess::ForwardedChannels);
    siblings.start(QStringLiteral(SIBLINGS_EXE), {QStringLiteral("--profile"), site.layout().profile});
    ASSERT_TRUE(siblings.waitForStarted(20000));
    ASSERT_TRUE(waitForService(QStringLiteral("Tobrisk.clsMain")));
    ASSERT_TRUE(waitForService(QStringLiteral("Kesmund.clsMain")));

    // From outside, as any program on the bus calls it.
    EXPECT_EQ(gdbus("Tobrisk", "DLOC", {}), "('" + equipment + "',)");
    EXPECT_EQ(gdbus("Tobrisk", "eView", {"A1 ", "ACME & SONS"}), "(int16 1,)");
    EXPECT_EQ(gdbus("Tobrisk", "eView", {"Z9 ", "NOBODY"}), "(int16 0,)");
    EXPECT_EQ(gdbus("Kesmund", "eView", {"Z9 ", "/data", "NOBODY", "JANE DOE", "'1'", "MM/DD/YYYY"}), "(int16 1,)");
    EXPECT_THAT(gdbus("Kesmund", "eView", {"Z9 ", "NOBODY"}).toStdString(), HasSubstr("InvalidArgs"));
    EXPECT_THAT(gdbus("Tobrisk", "SetOverride", {"/srv/other", "WRONG99"}).toStdString(), HasSubstr("Tobrisk.Error.OverrideCode"));
    EXPECT_THAT(gdbus("Orlavex", "DLOC", {}).toStdString(), HasSubstr("ServiceUnknown"));
    EXPECT_THAT(gdbus("Fenwary", "eView", {"A1 ", "ACME & SONS", "JANE DOE", "'2'", "MM/DD/YYYY"}).toStdString(),
                HasSubstr("Fenwary.Error.Database"));

    // Through CreateObject, as the add-in reaches it, the site's override handed on first.
    Host().strSiteOverridePath = QStringLiteral("/srv/override");
    EXPECT_EQ(CreateSiblingObject(QStringLiteral("Tobrisk.clsMain"))->call(QStringLiteral("DLOC")).textOrEmpty(), equipment);
    try {
        automation::CreateObject(QStringLiteral("Kesmund.clsMain"))
            ->call(QStringLiteral("SetOverride"), {QStringLiteral("/srv/other"), QStringLiteral("WRONG99")});
        ADD_FAILURE() << "a wrong override code was taken";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.source(), "Kesmund.Error.OverrideCode");
    }
    LoadSiblingDataFolders();
    EXPECT_EQ(Siblings().strTobriskPath, equipment);
    EXPECT_EQ(Siblings().strKesmundPath, inventory);
    EXPECT_EQ(Siblings().strOrlavexPath, "");

    // From the main window's right-click menu: the equipment of the shown company opens, the
    // work orders fail for want of the add-in.
    addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME & SONS")}});
    startBrowsing();
    popups.chooseNext(QStringLiteral("View Associated Equipment"));
    forms::testing::press(main().Label21, forms::vbRightButton);
    EXPECT_EQ(boxes.count(), 0);
    popups.chooseNext(QStringLiteral("View Associated Work Orders"));
    forms::testing::press(main().Label21, forms::vbRightButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL342 : Link Failed");

    // Every call is in the host's log under the sibling's name; the code never is.
    const QStringList lines = logLines(hostLog);
    const auto logged = [&](const QString& text) {
        return Contains(::testing::EndsWith((text + QStringLiteral(" (Tobrisk)")).toStdString()));
    };
    std::vector<std::string> plain;
    for (const QString& line : lines)
        plain.push_back(line.toStdString());
    EXPECT_THAT(plain, logged("DLOC() = " + equipment));
    EXPECT_THAT(plain, logged("eView(A1, ACME & SONS) = 1"));
    EXPECT_THAT(plain, logged("eView(Z9, NOBODY) = 0"));
    EXPECT_THAT(plain, logged("SetOverride(/srv/override)"));
    EXPECT_THAT(plain, logged("SetOverride(/srv/other) refused: not the site's override code"));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(site_secrets::overrideCode())) << line.toStdString();

    siblings.kill();
    siblings.waitForFinished();
}

}  // namespace
