#pragma once
#include <QWidget>  // before the forms headers, which return QWidget* inline

#include "browser/frmMain.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// Every module state of the add-in back to where a new process starts: the host context, the retry
// state, the settings, the shown company, the rating names, the registry variables, the lookup
// handover, and the states of the main window, the company records, the contact form, the category
// chart, the printouts and the report header.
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

}  // namespace testsupport
