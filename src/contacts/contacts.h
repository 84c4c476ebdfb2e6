#pragma once
#include "browser/browser.h"
#include "common/hook.h"
#include "platform/forms/services.h"

#include <QString>
#include <optional>

// The people of the shown company: the procedures the main window's people list runs.

// Fills the contact form with the person selected in the main window's people list. A person another
// user deleted is not loaded: "Contact Not Found" is shown, the form is closed and the main window
// shows the company's people as stored.
enum class ContactLoad { Loaded, Failed, Gone };
ContactLoad LoadContact();
// Deletes the selected person of the shown company (the caller has asked), alerts, logs and shows
// the company again.
void DeleteContact();
// The people list's openers: an empty contact form for the shown company, the form on the selected
// person, and the copy dialog for the selected person ("0") or all people ("1").
void OpenNewContact();
void OpenSelectedContact();
void OpenCopyContacts(const QString& type);
// The contact form while it is shown, for the call timer and the picture zoom.
std::optional<ShownContactForm> ShownContact();

// The e-mail form about the person in the contact form, which another window module provides: the
// opener prepares it with the person's name, the header picture and the fade strip and, once the
// e-mail add-in is found, shows it modally. Unset, the e-mail button stops after its test.
struct EMailFormRequest {
    QString lblMsg;
    forms::Picture header;
    forms::Picture fade;
    QString lblWO;  // "X": the person in the contact form
};
struct ContactNeighbours {
    Hook<void(const EMailFormRequest&)> prepareEMailForm;
    Hook<void()> showEMailForm;
    // The contact card of the person in the contact form.
    Hook<void()> printContactCard;
};
ContactNeighbours& ContactHooks();
