#pragma once
#include "admin/admin_neighbours.h"
#include "admin/frmAdmin.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/settings.h"
#include "platform/forms/testing.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

// A site as the start-up leaves it for a system administrator: the data folder and the settings
// loaded, the main window browsing, a recording host library, scripted boxes and dialogs, and the
// modal windows played by the test.
class AdminTest : public testsupport::WindowTest {
protected:
    // How long compaction, backup and restore wait for a database in use here.
    static constexpr std::chrono::milliseconds kPatience{300};

    void SetUp() override;
    void TearDown() override;

    frmAdmin& admin() { return forms::get<frmAdmin>(); }

    // The main window's administration button: `user` plays the user while the screen is shown.
    void openAdministration(std::function<void(frmAdmin&)> user);
    // The user plays the next modal window of type T.
    template <class T>
    void then(std::function<void(T&)> user)
    {
        modals.onNext<T>([user = std::move(user)](T& form) {
            settle();
            user(form);
        });
    }
    // Lets a window just shown become the active one, so that focus can move.
    static void settle();

    QString securityValue(const QString& column) const;
    QString keyValue(const QString& key) const;
    QStringList configRow() const;  // DozudiPath|DozudiBackup
    QStringList contactRows(const QString& sql, const dao::Params& params = {}) const;
    void execContacts(const QString& sql, const dao::Params& params = {}) const;
    QStringList shownBoxes() const;  // "title: text" of every box shown
    QStringList hostLog() const { return host.logLines(); }
    bool logged(const QString& line) const;  // the line, sent with its " (Pellorin)"

    forms::testing::ScriptedDialogs dialogs;
};

QByteArray bytesOf(const QString& file);
bool writeBytes(const QString& file, const QByteArray& bytes);
// The file names in a folder, sorted, without the databases' lock files.
QStringList filesIn(const QString& folder);
