#pragma once
#include "data/schema.h"
#include "platform/automation/testing.h"
#include "platform/dao/dao.h"
#include "site/host_profile.h"
#include "site/site.h"
#include "support/qt_printers.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

// Sets an environment variable for the lifetime of the guard and restores the old value after.
class EnvGuard {
public:
    EnvGuard(const char* name, const QString& value);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> old_;
};

// A whole site in a temporary folder, made as the stand-in host makes one: the program folder with
// gConfig.mdb (PELLORIN_PROGRAM_DIR points at it), the data and backup folders, the host's folders
// with hostcore.mdb and hoststaff.mdb, and a secrets file of its own (PELLORIN_SECRETS). The host
// context starts empty; handOverHostContext() gives the add-in the site's profile as the host does.
class TempSite {
public:
    explicit TempSite(SchemaLevel level = SchemaLevel::Complete);
    ~TempSite();
    TempSite(const TempSite&) = delete;
    TempSite& operator=(const TempSite&) = delete;

    const site::Layout& layout() const { return layout_; }
    QString root() const { return root_.path(); }
    QString programDir() const { return programDir_; }
    QString dataDir() const { return layout_.dataDir; }
    QString backupDir() const { return layout_.backupDir; }
    QString logDir() const { return layout_.logDir; }
    QString secretsFile() const { return secretsFile_; }
    QString contactFile() const { return layout_.dataDir + QStringLiteral("/rivedor.mdb"); }
    QString securityFile() const { return layout_.dataDir + QStringLiteral("/gSecplg.mdb"); }
    QString configFile() const { return programDir_ + QStringLiteral("/gConfig.mdb"); }
    QString hostcoreFile() const { return layout_.systemDbDir + QStringLiteral("/hostcore.mdb"); }
    QString hoststaffFile() const { return layout_.userDbDir + QStringLiteral("/hoststaff.mdb"); }

    // The site's host profile (host.profile); change it with saveProfile.
    HostProfile profile() const;
    void saveProfile(const HostProfile& profile) const;
    // R_PATH, R_USER and R_FLAG of the profile, through clsMain as the host sets them.
    void handOverHostContext() const;

    void addCompanies(const std::vector<site::Company>& companies) const;
    void addPeople(const std::vector<site::Person>& people) const;
    void addAssociation(const QString& codeA, const QString& codeB) const;
    bool hasCompany(const QString& code) const;

    // The four sibling add-ins' data files, each in its folder below the site (made on demand: most
    // tests need none), named in the profile's [SIBLINGS]. The folders in the profile's order.
    QStringList addSiblings() const;
    QString siblingFile(const QString& sibling, const QString& file) const;

    // Every row of a SELECT, fields joined with "|", Null shown as "<null>".
    static QStringList rows(const QString& file, const QString& sql, const dao::Params& params = {});
    static void exec(const QString& file, const QString& sql, const dao::Params& params = {});

private:
    QTemporaryDir root_;
    site::Layout layout_;
    QString programDir_;
    QString secretsFile_;
    EnvGuard secretsEnv_;
    EnvGuard programEnv_;
};

// The host library "vuruvod.clsMorv" as a recording fake while in scope.
class RecordingHost {
public:
    RecordingHost();

    // The lines writeLog received, as sent (with their " (Pellorin)").
    QStringList logLines() const;
    // The user names writeLog received, one per line.
    QStringList logUsers() const;
    automation::testing::FakeObject& library() { return *fake_; }
    const QList<automation::testing::Call>& calls() const { return fake_->calls(); }

private:
    std::shared_ptr<automation::testing::FakeObject> fake_;
    automation::testing::FakeRegistration registration_;
};

// The four sibling add-ins as fakes, while in scope: each answers DLOC with its folder (Tobrisk,
// Kesmund, Orlavex, Fenwary, in this order; an empty folder leaves that sibling not installed).
class FakeSiblings {
public:
    explicit FakeSiblings(const QStringList& folders);
    automation::testing::FakeObject& sibling(const QString& name);

private:
    std::vector<std::shared_ptr<automation::testing::FakeObject>> fakes_;
    std::vector<std::unique_ptr<automation::testing::FakeRegistration>> registrations_;
};

}  // namespace testsupport
