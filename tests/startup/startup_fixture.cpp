/*
 * Builds the surroundings of a start-up test and drives the start-up itself. SetUp replaces the
 * process-wide hooks and overrides, and TearDown clears them in an order that keeps the recording
 * alive while the windows close. A test makes a site, changes its database rows through the
 * helpers, and then starts: the host context is handed over, the add-in is executed, and the event
 * loop runs until the start-up timer has switched itself off. The database helpers and handOver
 * use site_, so makeSite has to come first.
 */
#include "startup_fixture.h"

#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "host/cls_main.h"
#include "common/registry_settings.h"
#include "host/startup.h"
#include "platform/win32/win32.h"

#include <QCoreApplication>
#include <QElapsedTimer>

void StartupTest::SetUp()
{
    AddInTest::SetUp();
    configHome_ = std::make_unique<testsupport::EnvGuard>("XDG_CONFIG_HOME", scratch_.path() + QStringLiteral("/config"));
    host = std::make_unique<testsupport::RecordingHost>();
    // The hook captures this fixture, which is why TearDown has to clear it before the fixture
    // goes away.
    ClsMainHooks().endProcess = [this] { ++ends; };
    RegisterStartupHook();
    win32::setScreenOverride(win32::ScreenInfo{QSize(1024, 768), 96, 96});
    win32::setRegionalShortDateOverride(QStringLiteral("M/d/yyyy"));
    forms::testing::setInstanceLockFile(scratch_.path() + QStringLiteral("/pellorin.lock"));
}

void StartupTest::TearDown()
{
    forms::discardAllForms();  // closing the main window ends the process: still recorded here
    ClsMainHooks().startup = nullptr;
    ClsMainHooks().endProcess = nullptr;
    forms::testing::setInstanceLockFile(QString());
    otherInstance_.reset();
    win32::setScreenOverride(std::nullopt);
    win32::setRegionalShortDateOverride(std::nullopt);
    site_.reset();
    host.reset();
    ResetSettings();
    ResetRetryState();
}

testsupport::TempSite& StartupTest::makeSite(SchemaLevel level)
{
    site_.reset();  // the old site puts its environment back first
    site_ = std::make_unique<testsupport::TempSite>(level);
    return *site_;
}

void StartupTest::handOver()
{
    // Fills the context from the profile first; the optional values are laid over it afterwards,
    // and one that is not set leaves the profile's value.
    site_->handOverHostContext();
    HostContext& h = Host();
    if (accessLevel)
        h.strAccessLevel = *accessLevel;
    if (allowMultiInstance)
        h.strAllowMultiInstance = *allowMultiInstance;
    if (dateFormat)
        h.strDateFormat = *dateFormat;
    if (overridePath)
        h.strSiteOverridePath = *overridePath;
}

void StartupTest::runTick()
{
    // A failing ASSERT leaves this helper alone, not the test that called it, so the test's later
    // checks still run.
    ASSERT_TRUE(main().Timer1.enabled()) << "the host's start enables the start-up timer";
    QElapsedTimer waited;
    waited.start();
    // The tick counts as done once Timer1 is off. The limit of 10000 ms is looked at between
    // rounds of events.
    while (main().Timer1.enabled() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(main().Timer1.enabled()) << "the start-up tick never ran";
}

void StartupTest::start()
{
    handOver();
    clsMain().M_Execute();
    runTick();
}

void StartupTest::startWithAlert(const QString& target)
{
    handOver();
    clsMain().M_ExecAlert(target);
    runTick();
}

void StartupTest::holdInstanceLock()
{
    const QString path = scratch_.path() + QStringLiteral("/held.lock");
    otherInstance_ = std::make_unique<QLockFile>(path);
    ASSERT_TRUE(otherInstance_->tryLock(0));
    // The add-in is pointed at the file already locked here, so its own attempt meets a taken
    // lock. The lock lasts until TearDown resets otherInstance_.
    forms::testing::setInstanceLockFile(path);
}

void StartupTest::setSecurity(const QString& column, const QString& value)
{
    // A placeholder can stand for a value but not for a column, so the column name goes into the
    // SQL text itself. Without a WHERE the update reaches every row of the table.
    testsupport::TempSite::exec(site_->securityFile(), QStringLiteral("UPDATE gSecurity SET %1 = ?").arg(column),
                                {value});
}

void StartupTest::setSecurityNull(const QString& column)
{
    testsupport::TempSite::exec(site_->securityFile(), QStringLiteral("UPDATE gSecurity SET %1 = ?").arg(column),
                                {vb::Variant::null()});
}

void StartupTest::removeKey(const QString& key)
{
    testsupport::TempSite::exec(site_->contactFile(), QStringLiteral("DELETE * FROM Keys WHERE Key = ?"), {key});
}

void StartupTest::setKey(const QString& key, const QString& value)
{
    // Deleting first leaves one row for the key, whether or not the site came with one.
    removeKey(key);
    testsupport::TempSite::exec(site_->contactFile(), QStringLiteral("INSERT INTO Keys (Key, Val) VALUES (?, ?)"),
                                {key, value});
}

void StartupTest::addNumberedCompanies(int n)
{
    dao::Database db = dao::Engine::openDatabase(site_->contactFile(), site_secrets::connectString());
    db.beginTrans();
    // The number is padded to five digits so that names sort as text in number order: i = 7 gives
    // vendor C7 and "COMPANY 00007".
    for (int i = 0; i < n; ++i)
        db.execute(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Category, Last_Update, Last_By, "
                                  "Logo_Path) VALUES (?, ?, 'GENERAL', '01/02/2026', 'TEST', 'NONE')"),
                   {QStringLiteral("C%1").arg(i), QStringLiteral("COMPANY %1").arg(i, 5, 10, QLatin1Char('0'))});
    db.commitTrans();
    db.close();
}

QStringList StartupTest::boxTitles() const
{
    QStringList titles;
    for (const forms::ShownBox& b : boxes.shown())
        titles << b.title;
    return titles;
}

QStringList StartupTest::shownBoxes() const
{
    QStringList shown;
    for (const forms::ShownBox& b : boxes.shown())
        shown << b.title + QStringLiteral(": ") + b.text;
    return shown;
}
