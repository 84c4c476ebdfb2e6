/*
 * Builds a throwaway site on disk and stands in for the automation objects around it. TempSite
 * lays out its paths, points the environment at them, resets the process-wide secrets and host
 * context, and only then creates the site. Its helpers work on the files themselves: each query
 * opens and closes the database, and the profile is read from disk at each use. RecordingHost and
 * FakeSiblings register fakes under program ids and keep them for as long as they live.
 */
#include "support/site_fixture.h"

#include "common/host_context.h"
#include "common/site_secrets.h"
#include "host/cls_main.h"

#include <QDir>
#include <stdexcept>

namespace testsupport {

EnvGuard::EnvGuard(const char* name, const QString& value) : name_(name)
{
    // old_ stays without a value when the variable was not set, so the destructor can tell "unset"
    // from "set but empty".
    if (qEnvironmentVariableIsSet(name))
        old_ = qgetenv(name);
    qputenv(name, value.toLocal8Bit());
}

EnvGuard::~EnvGuard()
{
    if (old_)
        qputenv(name_.constData(), *old_);
    else
        qunsetenv(name_.constData());
}

// Members are initialised in the order the class declares them: the folder, the paths built on it,
// then the guards that export those paths. Destruction goes the other way, so the variables are
// restored before the folder is removed. Keep that order when adding members.
TempSite::TempSite(SchemaLevel level)
    : layout_(site::Layout::of(root_.path() + QStringLiteral("/site"))),
      programDir_(root_.path() + QStringLiteral("/program")),
      secretsFile_(root_.path() + QStringLiteral("/secrets/site.secrets")),
      secretsEnv_("PELLORIN_SECRETS", secretsFile_),
      programEnv_("PELLORIN_PROGRAM_DIR", programDir_)
{
    site_secrets::reload();
    ResetHostContext();
    site::Options options;
    options.dir = layout_.dir;
    options.programDir = programDir_;
    options.level = level;
    options.siblings = false;
    QString error;
    // An invalid temporary folder ends the test before create() is tried. The throw skips
    // ~TempSite, but the members already built are still destroyed, so the environment is
    // restored.
    if (!root_.isValid() || !site::create(options, &error))
        throw std::runtime_error("cannot make the test site: " + error.toStdString());
}

TempSite::~TempSite()
{
    ResetHostContext();
    site_secrets::reload();
}

HostProfile TempSite::profile() const { return HostProfile::load(layout_.profile); }

void TempSite::saveProfile(const HostProfile& profile) const { profile.save(layout_.profile); }

void TempSite::handOverHostContext() const
{
    // Read from disk now, so changes made with saveProfile before this call are included.
    const HostProfile p = profile();
    auto items = [](const QStringList& texts) {
        Collection c;
        for (const QString& t : texts)
            c << vb::Variant(t);
        return c;
    };
    const clsMain cls{};
    cls.R_PATH(items(p.path));
    cls.R_USER(items(p.user));
    cls.R_FLAG(items(p.flag));
}

void TempSite::addCompanies(const std::vector<site::Company>& companies) const
{
    site::addCompanies(contactFile(), companies);
}

void TempSite::addPeople(const std::vector<site::Person>& people) const { site::addPeople(contactFile(), people); }

void TempSite::addAssociation(const QString& codeA, const QString& codeB) const
{
    site::addAssociation(contactFile(), codeA, codeB);
}

bool TempSite::hasCompany(const QString& code) const
{
    return !rows(contactFile(), QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"), {code})
                .isEmpty();
}

QStringList TempSite::addSiblings() const
{
    const QStringList folders = site::createSiblingData(layout_.siblingsDir);
    // The profile is loaded, changed in this one field and saved, which keeps the edits a test
    // saved earlier.
    HostProfile p = profile();
    p.siblings = folders;
    saveProfile(p);
    return folders;
}

QString TempSite::siblingFile(const QString& sibling, const QString& file) const
{
    return layout_.siblingsDir + QLatin1Char('/') + sibling + QLatin1Char('/') + file;
}

// A row holding "A", Null and an empty string comes out as "A|<null>|", so Null and empty stay
// distinct. A query without rows gives an empty list.
QStringList TempSite::rows(const QString& file, const QString& sql, const dao::Params& params)
{
    dao::Database db = dao::Engine::openDatabase(file, site_secrets::connectString());
    dao::Recordset rs = db.openRecordset(sql, params);
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const vb::Variant v = rs.field(i);
            fields << (v.isNull() ? QStringLiteral("<null>") : v.textOrEmpty());
        }
        out << fields.join(QLatin1Char('|'));
    }
    rs.close();
    db.close();
    return out;
}

void TempSite::exec(const QString& file, const QString& sql, const dao::Params& params)
{
    dao::Database db = dao::Engine::openDatabase(file, site_secrets::connectString());
    db.execute(sql, params);
    db.close();
}

RecordingHost::RecordingHost()
    : fake_(std::make_shared<automation::testing::FakeObject>(QStringLiteral("vuruvod.clsMorv"))),
      registration_(QStringLiteral("vuruvod.clsMorv"), fake_)
{
}

QStringList RecordingHost::logLines() const
{
    QStringList lines;
    // A call without arguments adds an empty string rather than nothing, so there is one entry for
    // each call and the indexes match those of logUsers().
    for (const auto& call : fake_->callsTo(QStringLiteral("writeLog")))
        lines << (call.args.isEmpty() ? QString() : call.args[0].variant().textOrEmpty());
    return lines;
}

QStringList RecordingHost::logUsers() const
{
    QStringList users;
    for (const auto& call : fake_->callsTo(QStringLiteral("writeLog")))
        users << (call.args.size() < 2 ? QString() : call.args[1].variant().textOrEmpty());
    return users;
}

FakeSiblings::FakeSiblings(const QStringList& folders)
{
    for (qsizetype i = 0; i < HostProfile::siblingNames().size(); ++i) {
        const QString progId = HostProfile::siblingNames()[i] + QStringLiteral(".clsMain");
        // value(i) gives an empty string past the end of the list, so a shorter list leaves the
        // remaining siblings out: with one folder only the first is registered. The null entry
        // keeps fakes_ in step with siblingNames(), which sibling() relies on for its lookup.
        if (folders.value(i).isEmpty()) {
            fakes_.push_back(nullptr);
            continue;
        }
        fakes_.push_back(std::make_shared<automation::testing::FakeObject>(progId));
        fakes_.back()->setResult(QStringLiteral("DLOC"), folders[i]);
        registrations_.push_back(std::make_unique<automation::testing::FakeRegistration>(progId, fakes_.back()));
    }
}

automation::testing::FakeObject& FakeSiblings::sibling(const QString& name)
{
    const qsizetype i = HostProfile::siblingNames().indexOf(name);
    // indexOf gives -1 for an unknown name; a known sibling without a folder has a null entry.
    // Both throw instead of returning a reference to nothing.
    if (i < 0 || !fakes_[static_cast<std::size_t>(i)])
        throw std::runtime_error("no such sibling installed: " + name.toStdString());
    return *fakes_[static_cast<std::size_t>(i)];
}

}  // namespace testsupport
