#pragma once
#include "browser/browser_fixture.h"
#include "companies/frmAddEntry.h"

#include <functional>

// The main window browsing a site, with the company records wired as the add-in wires them, alert
// conditions for additions and edits, and a user who fills the entry form.
class CompanyTest : public BrowserTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // gSecurity and Keys as the administrator left them; loadSettings() reads them as the start-up does.
    void setSecurity(const QString& column, const QString& value);
    void setKey(const QString& key, const QString& value);
    QString security(const QString& column);
    void loadSettings();
    // Settings loaded, then browsing as a user of this level.
    void start(const QString& accessLevel = QStringLiteral("2"));

    frmAddEntry& entry() { return forms::get<frmAddEntry>(); }
    // The next entry form shown is handled by `user`, as a person at the keyboard would.
    void whenEntryFormShows(std::function<void(frmAddEntry&)> user);
    // Fills the boxes the way typing would (through the controls), picks the lists' entries.
    static void typeInto(forms::TextBox& box, const QString& text);
    static void pick(forms::ComboBox& list, const QString& entry);

    // ACME (A1), BOLTS (B2) and CRANES (C3: rated 3, with an address, a city, a telephone and notes), all
    // VENDORS: the companies other users change while this user works on CRANES.
    void addVendors();

    // The stored row of a company, columns joined with "|", or "" when there is none.
    QString listing(const QString& code, const QString& columns);
    QStringList boxTexts() const;
    int alertsNaming(const QString& name);

    int renames = 0;  // the rename cascade's runs
};
