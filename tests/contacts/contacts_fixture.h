#pragma once
#include "browser/browser_fixture.h"
#include "contacts/frmAddContact.h"
#include "contacts/frmCopyContacts.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

// The main window browsing a site with people, and the contact windows the people list opens.
// Companies: A1 ACME (VENDORS) with ANNA (BUYER) and BOB; B2 BOLTS (VENDORS) with ANNA; C3 CRANES
// (SERVICES), no people.
class ContactsTest : public BrowserTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the company and selects the person's line (by the name it starts with).
    void showPerson(const QString& company, const QString& name);
    // The contact form as the people list's add button or Enter on a person opens it; `user` plays
    // the user while it is open.
    void addPerson(const std::function<void(frmAddContact&)>& user);
    void openPerson(const QString& company, const QString& name, const std::function<void(frmAddContact&)>& user);
    // Every column of a person, joined with "|", Null as "<null>".
    QStringList person(const QString& code, const QString& name);
    QStringList people(const QString& code);
    QStringList logLines(const QString& prefix) const;

    std::unique_ptr<testsupport::EnvGuard> configHome;
    QTemporaryDir scratch;
};

// Types a whole text into a box as the user would and presses nothing else.
void typeInto(forms::TextBox& box, const QString& text);
