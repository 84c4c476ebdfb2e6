#pragma once
#include <QWidget>  // before the forms headers, which return QWidget* inline

#include "browser/frmMain.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// Every module state of the add-in back to where a new process starts: the host context, the retry
// state, the settings, the shown company, the siblings' data folders, the rating names, the registry
// variables, the lookup handover, and the states of the main window, the company records, the contact
// form, the category chart, the printouts and the report header.
void ResetModuleStates();

// Empties the main window's hook tables, for a fixture that sets only the hooks its cases need.
void ResetBrowserHooks();

// The base of every fixture: each case starts from the module states of a new process. Beside it,
// what a user does in the main window, which every fixture that browses shares.
class AddInTest : public ::testing::Test {
protected:
    void SetUp() override;

    static frmMain& main();
    // The refresh the start-up runs (rights, categories and the first company, rating names), then
    // the window shown.
    static void startBrowsing(const QString& accessLevel = QStringLiteral("2"));
    static void chooseCategory(const QString& category);
    static void chooseCompany(const QString& name);
    static QStringList entries(const forms::ComboBox& combo);
    static QStringList entries(const forms::ListBox& list);
};

// The base of the window fixtures: a site whose host context the host has handed over (retry count 2,
// the data folder set), a recording host library, scripted boxes and modal windows, and every hook
// wired as the program wires them after the main window's tables were emptied. The process's end is
// counted, not taken. Tear-down unloads every form first; a fixture puts back what it set after that.
class WindowTest : public AddInTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TempSite site;
    RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    forms::testing::ModalDriver modals;
    int ends = 0;
};

}  // namespace testsupport
