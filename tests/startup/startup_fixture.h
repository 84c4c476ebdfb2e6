#pragma once
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/settings.h"
#include "data/schema.h"
#include "platform/forms/testing.h"
#include "support/qt_printers.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Every case starts the add-in's process state afresh: settings, retry state, rating names, the
// registry, the instance lock, the screen and the regional date. The end of the process is recorded
// instead of ending the test program.
class StartupTest : public testsupport::AddInTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A site of its own for the case; its profile's user is an administrator with "MM/DD/YYYY".
    testsupport::TempSite& makeSite(SchemaLevel level = SchemaLevel::Complete);
    testsupport::TempSite& site() { return *site_; }

    // The host's start: the context of the site's profile (changed by `adjust`), then M_Execute (or
    // M_ExecAlert when `alert` is given) and the event loop until the start-up tick has run.
    void start();
    void startWithAlert(const QString& target);

    // A second instance of the add-in holds the instance lock.
    void holdInstanceLock();

    void setSecurity(const QString& column, const QString& value);  // gSecurity of the site
    void setSecurityNull(const QString& column);
    void setKey(const QString& key, const QString& value);          // Keys of rivedor.mdb
    void removeKey(const QString& key);
    // n companies "COMPANY 00000" .. of category GENERAL, written in one transaction.
    void addNumberedCompanies(int n);

    QStringList boxTitles() const;
    QStringList shownBoxes() const;  // "title: text" of every box shown

    int ends = 0;  // how many times the process would have ended
    forms::testing::ScriptedBoxes boxes;
    std::unique_ptr<testsupport::RecordingHost> host;
    // Host context values applied over the profile's by start().
    std::optional<QString> accessLevel;
    std::optional<QString> allowMultiInstance;
    std::optional<QString> dateFormat;
    std::optional<QString> overridePath;

    // The host context of the profile with the values above, as the host hands it over.
    void handOver();

private:
    void runTick();
    QTemporaryDir scratch_;
    std::unique_ptr<testsupport::EnvGuard> configHome_;
    std::unique_ptr<testsupport::TempSite> site_;
    std::unique_ptr<QLockFile> otherInstance_;
};
