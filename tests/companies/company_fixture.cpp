#include "company_fixture.h"

#include "common/lookup_handover.h"
#include "companies/companies.h"
#include "data/settings_store.h"
#include "platform/forms/testing.h"

#include <QApplication>

void CompanyTest::SetUp()
{
    BrowserTest::SetUp();
    // Counts the renames and reports success, so no sibling database is needed. A test that wants
    // the real cascade has to register it after this SetUp.
    CompanyHooks().cascadeCompanyRename = [this](const QString&, const QString&) {
        ++renames;
        return true;
    };
    for (const char* kind : {"ADDED", "EDITED"})
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES ('ROOT', ?, 'HIGH')"),
             {QString::fromLatin1(kind)});
}

void CompanyTest::TearDown()
{
    // The hooks are shared by the whole process, and the one set above captures this fixture, so
    // it must not outlive it.
    CompanyHooks() = CompanyNeighbours{};
    BrowserTest::TearDown();
}

void CompanyTest::setSecurity(const QString& column, const QString& value)
{
    // A column name cannot be bound as a parameter, so it goes into the statement's text; the
    // value is bound.
    testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET %1 = ?").arg(column), {value});
}

void CompanyTest::setKey(const QString& key, const QString& value)
{
    exec(QStringLiteral("UPDATE Keys SET Val = ? WHERE Key = ?"), {value, key});
}

QString CompanyTest::security(const QString& column)
{
    return testsupport::TempSite::rows(site.securityFile(), QStringLiteral("SELECT %1 FROM gSecurity").arg(column)).value(0);
}

void CompanyTest::loadSettings() { LoadSecuritySettings(); }

void CompanyTest::start(const QString& accessLevel)
{
    Host().strAccessLevel = accessLevel;
    loadSettings();
    startBrowsing(accessLevel);
}

void CompanyTest::whenEntryFormShows(std::function<void(frmAddEntry&)> user)
{
    // The handler is captured by value because it runs after this call has returned.
    modals.onNext<frmAddEntry>([user](frmAddEntry& f) {
        QApplication::processEvents();  // the form becomes the active window, so focus can move
        user(f);
    });
}

void CompanyTest::typeInto(forms::TextBox& box, const QString& text)
{
    box.setFocus();
    // Emptied first, so the typed text replaces what the box held instead of joining it.
    box.setText(QString());
    forms::testing::type(box, text);
}

void CompanyTest::pick(forms::ComboBox& list, const QString& entry)
{
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.list(i) == entry) {
            forms::testing::choose(list, i);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << entry.toStdString();
}

void CompanyTest::addVendors()
{
    addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                  {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")},
                  {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("VENDORS"),
                   .rating = QStringLiteral("3"), .address1 = QStringLiteral("1 MAIN ST"), .city = QStringLiteral("DAYTON"),
                   .telephone = QStringLiteral("555-0100"), .notes = QStringLiteral("Ring twice.")}});
}

QString CompanyTest::listing(const QString& code, const QString& columns)
{
    return rows(QStringLiteral("SELECT %1 FROM Listing WHERE Vendor_Number = ?").arg(columns), {code}).value(0);
}

QStringList CompanyTest::boxTexts() const
{
    QStringList texts;
    for (const forms::ShownBox& box : boxes.shown())
        texts << box.title + QStringLiteral(": ") + box.text;
    return texts;
}

int CompanyTest::alertsNaming(const QString& name)
{
    int count = 0;
    // The eleventh argument of an alert call carries the company name.
    for (const auto& call : alerts())
        count += call.args[10].variant().toText() == name ? 1 : 0;
    return count;
}
