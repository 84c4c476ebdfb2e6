#pragma once
#include <QWidget>  // before the forms headers, which return QWidget* inline

#include "data/schema.h"
#include "platform/dao/dao.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// A temporary site: program folder with gConfig.mdb, data folder with rivedor.mdb and gSecplg.mdb,
// host folder with hostcore.mdb; scripted boxes and a recording host library.
class SiteTest : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "qzxwvu";

    void SetUp() override;
    void TearDown() override;

    // The site's files.
    QString rootDir() const { return root_.path(); }
    QString programDir() const { return root_.path() + QStringLiteral("/program"); }
    QString dataDir() const { return root_.path() + QStringLiteral("/data"); }
    QString hostDir() const { return root_.path() + QStringLiteral("/host"); }
    QString contactFile() const { return dataDir() + QStringLiteral("/rivedor.mdb"); }
    QString securityFile() const { return dataDir() + QStringLiteral("/gSecplg.mdb"); }
    QString configFile() const { return programDir() + QStringLiteral("/gConfig.mdb"); }
    QString hostcoreFile() const { return hostDir() + QStringLiteral("/hostcore.mdb"); }

    // Builds the site's databases; the contact database at `level` (none when not given).
    void makeSite(std::optional<SchemaLevel> level = SchemaLevel::Complete, const QString& dataPath = QStringLiteral("$APP"));
    // hostcore.mdb with Keys(Key, Value); a Retry_Count row unless `value` is not given (Null with isNull).
    void makeHostcore(std::optional<vb::Variant> retryCount);

    static dao::Database open(const QString& path);
    // Every row of a SELECT, fields joined with "|", Null shown as "<null>".
    static QStringList rows(const QString& path, const QString& sql, const dao::Params& params = {})
    {
        return testsupport::TempSite::rows(path, sql, params);
    }
    static void exec(const QString& path, const QString& sql, const dao::Params& params = {})
    {
        testsupport::TempSite::exec(path, sql, params);
    }
    void addCompanies(int count);

    QStringList logLines() const { return host_.logLines(); }
    forms::testing::ScriptedBoxes boxes;
    // The frame's pauses after a lock, recorded instead of waited (SetLockPause({}) waits them).
    std::vector<std::chrono::milliseconds> pauses;

private:
    QTemporaryDir root_;
    testsupport::RecordingHost host_;
};
