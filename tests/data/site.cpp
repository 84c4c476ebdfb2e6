#include "site.h"

#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/site_secrets.h"
#include "platform/automation/automation.h"
#include "platform/forms/form.h"

#include <QDir>

namespace {

// The host library: keeps the lines written to the host's log.
class RecordingHostLibrary : public automation::Object {
public:
    explicit RecordingHostLibrary(std::shared_ptr<QStringList> log) : log_(std::move(log)) {}
    vb::Variant call(const QString& member, const automation::Args& args) override
    {
        if (member.compare(QStringLiteral("writeLog"), Qt::CaseInsensitive) == 0 && !args.isEmpty())
            log_->append(args.first().toText());
        return {};
    }

private:
    std::shared_ptr<QStringList> log_;
};

}  // namespace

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
    auto log = log_;
    automation::registerFactory(QStringLiteral("vuruvod.clsMorv"),
                                [log] { return std::make_shared<RecordingHostLibrary>(log); });
}

void SiteTest::TearDown()
{
    automation::unregisterFactory(QStringLiteral("vuruvod.clsMorv"));
    forms::discardAllForms();
}

void SiteTest::makeSite(std::optional<SchemaLevel> level, const QString& dataPath)
{
    CreateConfigDatabase(configFile(), dataPath);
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
    if (retryCount)
        db.execute(QStringLiteral("Insert into Keys(Key, Value) values ('Retry_Count', ?)"), {*retryCount});
    db.close();
}

dao::Database SiteTest::open(const QString& path)
{
    return dao::Engine::openDatabase(path, site_secrets::connectString());
}

QStringList SiteTest::rows(const QString& path, const QString& sql, const dao::Params& params)
{
    QStringList out;
    dao::Database db = open(path);
    dao::Recordset rs = db.openRecordset(sql, params);
    for (; !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const vb::Variant v = rs.field(i);
            fields << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void SiteTest::exec(const QString& path, const QString& sql, const dao::Params& params)
{
    dao::Database db = open(path);
    db.execute(sql, params);
}

void SiteTest::addCompanies(int count)
{
    dao::Database db = open(contactFile());
    db.beginTrans();
    for (int i = 1; i <= count; ++i)
        db.execute(QStringLiteral("Insert into Listing(Vendor_Number, Company_Name, Category) values (?, ?, 'GENERAL')"),
                   {QString::number(i), QStringLiteral("COMPANY %1").arg(i)});
    db.commitTrans();
}
