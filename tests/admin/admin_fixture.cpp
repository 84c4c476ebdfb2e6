/*
 * Puts a loaded site with an administrator at the main window in front of each test, and sets the
 * process-wide hooks and waits back when the test ends. The value readers query the site's
 * database files directly, so a test can compare what was really stored with the settings in
 * memory. A modal window's player is registered before the call that shows the window, because the
 * test's code gets no other turn while the window is open.
 */
#include "admin_fixture.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/shown_company.h"
#include "companies/rating_texts.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "data/site_files.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>

void AdminTest::SetUp()
{
    AdminHooks() = AdminNeighbours{};
    WindowTest::SetUp();
    // The level has to be in place before ApplyAccessRights runs below; the administration windows
    // refuse other texts, such as "1" or "2.0".
    Host().strAccessLevel = QStringLiteral("2");
    SetLockPause([](std::chrono::milliseconds) {});
    SetSoleUsePatience(kPatience);
    LoadDataPath();
    LoadSecuritySettings();
    LoadRatingTexts();
    ApplyAccessRights();
    LoadCategoryCombos();
    main().show();
    QApplication::processEvents();
    // Tests index the boxes from zero, so one left over from loading would shift their checks.
    ASSERT_TRUE(boxes.shown().empty()) << shownBoxes().join(QLatin1Char('\n')).toStdString();
}

void AdminTest::TearDown()
{
    WindowTest::TearDown();
    SetLockPause(nullptr);
    SetSoleUsePatience(std::chrono::milliseconds(10000));
    AdminHooks() = AdminNeighbours{};
}

void AdminTest::settle() { QApplication::processEvents(); }

void AdminTest::openAdministration(std::function<void(frmAdmin&)> user)
{
    then<frmAdmin>(std::move(user));
    ShowAdministration();
}

QString AdminTest::securityValue(const QString& column) const
{
    // The column name goes in through arg() because SQL cannot bind an identifier. Without a row
    // the result is an empty text.
    const QStringList rows =
        testsupport::TempSite::rows(site.securityFile(), QStringLiteral("SELECT %1 FROM gSecurity").arg(column));
    return rows.value(0);
}

QString AdminTest::keyValue(const QString& key) const
{
    return contactRows(QStringLiteral("SELECT Val FROM Keys WHERE Key = ?"), {key}).value(0);
}

QStringList AdminTest::configRow() const
{
    return testsupport::TempSite::rows(site.configFile(), QStringLiteral("SELECT DozudiPath, DozudiBackup FROM gConfig"));
}

QStringList AdminTest::contactRows(const QString& sql, const dao::Params& params) const
{
    return testsupport::TempSite::rows(site.contactFile(), sql, params);
}

void AdminTest::execContacts(const QString& sql, const dao::Params& params) const
{
    testsupport::TempSite::exec(site.contactFile(), sql, params);
}

QStringList AdminTest::shownBoxes() const
{
    QStringList shown;
    for (const forms::ShownBox& b : boxes.shown())
        shown << b.title + QStringLiteral(": ") + b.text;
    return shown;
}

// The list's contains() compares whole entries, so a longer line that merely includes the text
// does not count.
bool AdminTest::logged(const QString& line) const { return hostLog().contains(line + QStringLiteral(" (Pellorin)")); }

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".ldb")); });
    names.sort();
    return names;
}
