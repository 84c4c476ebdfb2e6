/*
 * Builds a throwaway site for each test. SetUp makes the folders under a temporary root, points
 * the environment at them, writes and reloads the secrets, and resets the global state before
 * putting the site's paths into it, since a later reset would undo them. The make functions then
 * create the databases, which has to happen before open() or addCompanies() can use them. TearDown
 * takes back the pause hook, which holds a pointer to the fixture.
 */
#include "site.h"

#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "platform/forms/form.h"

#include <QDir>

void SiteTest::SetUp()
{
    ASSERT_TRUE(root_.isValid());
    for (const QString& dir : {programDir(), dataDir(), hostDir()})
        ASSERT_TRUE(QDir().mkpath(dir));
    const QString secrets = root_.path() + QStringLiteral("/site.secrets");
    qputenv("PELLORIN_SECRETS", secrets.toLocal8Bit());
    qputenv("PELLORIN_PROGRAM_DIR", programDir().toLocal8Bit());
    ASSERT_TRUE(site_secrets::write(QString::fromLatin1(kPassword), QStringLiteral("override"), secrets));
    site_secrets::reload();
    ResetHostContext();
    ResetRetryState();
    ResetSettings();
    Host().strSystemDbPath = hostDir();
    Retry().strDataPath = dataDir();
    SetLockPause([this](std::chrono::milliseconds pause) { pauses.push_back(pause); });
}

void SiteTest::TearDown()
{
    SetLockPause({});
    forms::discardAllForms();
}

void SiteTest::makeSite(std::optional<SchemaLevel> level, const QString& dataPath)
{
    CreateConfigDatabase(configFile(), dataPath);
    // Without a level the security database is still made, at Base, and no contact database is
    // created.
    CreateSecurityDatabase(securityFile(), level.value_or(SchemaLevel::Base));
    if (level)
        CreateContactDatabase(contactFile(), *level);
}

void SiteTest::makeHostcore(std::optional<vb::Variant> retryCount)
{
    dao::Database db = dao::Engine::createDatabase(hostcoreFile(), site_secrets::connectString());
    dao::TableDef keys = db.createTableDef(QStringLiteral("Keys"));
    keys.createField(QStringLiteral("Key"), dao::dbText, 50).allowZeroLength = true;
    keys.createField(QStringLiteral("Value"), dao::dbText, 255).allowZeroLength = true;
    db.appendTableDef(keys);
    // No count leaves Keys empty; a Null count adds a row whose Value is Null.
    if (retryCount)
        db.execute(QStringLiteral("Insert into Keys(Key, Value) values ('Retry_Count', ?)"), {*retryCount});
    db.close();
}

dao::Database SiteTest::open(const QString& path)
{
    return dao::Engine::openDatabase(path, site_secrets::connectString());
}

void SiteTest::addCompanies(int count)
{
    dao::Database db = open(contactFile());
    // One transaction around the whole loop, so the rows are committed together.
    db.beginTrans();
    for (int i = 1; i <= count; ++i)
        db.execute(QStringLiteral("Insert into Listing(Vendor_Number, Company_Name, Category) values (?, ?, 'GENERAL')"),
                   {QString::number(i), QStringLiteral("COMPANY %1").arg(i)});
    db.commitTrans();
}
