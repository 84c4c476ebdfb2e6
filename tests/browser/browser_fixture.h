#pragma once
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "platform/forms/testing.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <QColor>
#include <gtest/gtest.h>
#include <vector>

// A site with the main window browsing it, as the start-up leaves it, and a user at the keyboard.
class BrowserTest : public testsupport::WindowTest {
protected:

    void addCompanies(const std::vector<site::Company>& companies) { site.addCompanies(companies); }
    void addPeople(const std::vector<site::Person>& people) { site.addPeople(people); }
    // ACME, BOLTS and CRANES (A1, B2, C3) in VENDORS, DRILLS (D4) in TOOLS.
    void addFourCompanies()
    {
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("D4"), .name = QStringLiteral("DRILLS"), .category = QStringLiteral("TOOLS")}});
    }
    void exec(const QString& sql, const dao::Params& params = {});
    QStringList rows(const QString& sql, const dao::Params& params = {});
    QStringList comboEntries(const forms::ComboBox& combo) const { return entries(combo); }
    QStringList listEntries(const forms::ListBox& list) const { return entries(list); }
    // What the user sees of the window's lists, selection and shown company, one "what: value" a line.
    QStringList windowState();
    // The lists read again whole, as a save once refreshed the window: rights, categories, the list,
    // then `category` chosen and `company` (when given) chosen in it.
    void reloadEverything(const QString& category, const QString& company);
    QStringList hostLog() const { return host.logLines(); }
    QList<automation::testing::Call> alerts();
    // Takes the contact database away (a missing file fails every open) and puts it back.
    void removeContactDatabase();
    void restoreContactDatabase();

    forms::testing::PopupMenus popups;
};

bool samePicture(const forms::Picture& a, const forms::Picture& b);
// Writes a picture file of one colour; false when it cannot be written.
bool savePicture(const QString& file, int width, int height, const QColor& colour);
