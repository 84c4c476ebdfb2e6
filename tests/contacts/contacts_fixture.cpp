/*
 * Seeds the companies and people that the contact tests start from and drives the main window in
 * the user's place. The window is reached through main(), and its List1 selection is the state the
 * helpers share: showPerson sets it, and openPerson relies on it when it presses Enter. What a
 * test did is then read back with SQL or from the host log, not from the window.
 */
#include "contacts_fixture.h"

#include "contacts/contact_state.h"
#include "contacts/contacts.h"
#include "common/registry_settings.h"

void ContactsTest::SetUp()
{
    // Redirected before the base set-up runs, so that whatever it looks up under XDG_CONFIG_HOME
    // lands in the scratch directory.
    configHome = std::make_unique<testsupport::EnvGuard>("XDG_CONFIG_HOME", scratch.path() + QStringLiteral("/config"));
    BrowserTest::SetUp();
    // The hooks outlive a test, so they go back to their defaults here.
    ContactHooks() = ContactNeighbours{};
    addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                  {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")},
                  {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("SERVICES")}});
    // ANNA exists at both A1 and B2, which exposes code that finds a person by name alone.
    addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA"), .title = QStringLiteral("BUYER"),
                .work = QStringLiteral("X12"), .email = QStringLiteral("ANNA@ACME.EXAMPLE")},
               {.companyCode = QStringLiteral("A1"), .name = QStringLiteral("BOB")},
               {.companyCode = QStringLiteral("B2"), .name = QStringLiteral("ANNA"), .title = QStringLiteral("CLERK")}});
    exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"),
         {QStringLiteral("JDOE"), QStringLiteral("EDITED"), QStringLiteral("HIGH")});
}

void ContactsTest::TearDown()
{
    // Reverse order of SetUp: the base still runs with the redirected variable.
    BrowserTest::TearDown();
    configHome.reset();
}

void ContactsTest::showPerson(const QString& company, const QString& name)
{
    chooseCompany(company);
    for (int i = 0; i < main().List1.listCount(); ++i) {
        if (ContactNameOfLine(main().List1.list(i)) == name) {
            forms::testing::choose(main().List1, i);
            return;
        }
    }
    // Not fatal: the calling test goes on with whatever line is selected.
    ADD_FAILURE() << "no person " << name.toStdString();
}

void ContactsTest::addPerson(const std::function<void(frmAddContact&)>& user)
{
    // Queued before the click, because the form opens and runs during it.
    modals.onNext<frmAddContact>(user);
    forms::testing::click(main().Picture6);
}

void ContactsTest::openPerson(const QString& company, const QString& name,
                              const std::function<void(frmAddContact&)>& user)
{
    showPerson(company, name);
    modals.onNext<frmAddContact>(user);
    forms::testing::pressKey(main().List1, forms::vbKeyReturn);
}

QStringList ContactsTest::person(const QString& code, const QString& name)
{
    return rows(QStringLiteral("SELECT VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes "
                               "FROM Dozudi_g WHERE VNum = ? AND Name = ?"),
                {code, name});
}

QStringList ContactsTest::people(const QString& code)
{
    return rows(QStringLiteral("SELECT Name FROM Dozudi_g WHERE VNum = ? ORDER BY Name"), {code});
}

QStringList ContactsTest::logLines(const QString& prefix) const
{
    QStringList lines;
    for (const QString& line : hostLog())
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}

void typeInto(forms::TextBox& box, const QString& text)
{
    box.setFocus();
    forms::testing::type(box, text);
}
