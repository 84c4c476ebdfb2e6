// The contact form's actions in the host: a reminder about the person, the host's calendar, the mail
// link to the person's address, and the e-mail form about the person.
#include "contacts/frmAddContact.h"

#include "browser/browser.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/host_library.h"
#include "common/link_addresses.h"
#include "common/resume.h"
#include "common/settings.h"
#include "contacts/contacts.h"
#include "platform/automation/automation.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kHostLibrary = QStringLiteral("vuruvod.clsMorv");

// The e-mail rule of the main window's button, here for the contact form's.
bool mailAllowed()
{
    // The general switch comes first and stops mail for every access level.
    const Settings& st = AppSettings();
    if (st.blnDisableMail)
        return false;
    // Level 2 may mail without a further setting, while levels 1 and 0 each need their own. An
    // empty level equals none of the numbers, so a user without a recognised level is refused.
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    return level == 2 || (level == 1 && st.blnAllowRegMail) || (level == 0 && st.blnAllowROMail);
}

}  // namespace

void frmAddContact::Command25_Click()
{
    // A reminder needs a person's name; without one, or without the right to create reminders, the
    // click ends before the host library is touched.
    if (vb::Trim(Text1.text()).isEmpty())
        return;
    const HostContext& host = Host();
    if (!MayCreateReminders())
        return;
    // Whatever fails from here on leaves no reminder and says nothing.
    try {
        automation::ObjectPtr morv = automation::CreateObject(kHostLibrary);
        // Date format and user details go to the same object that RemCreate is then called on, so
        // the three calls must share morv and keep this order.
        morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat});
        morv->call(QStringLiteral("DetUser"),
                   {host.strUserFullName, host.strUserEmail, host.strUserTitle, host.strUserAccount});
        // One reading of the clock serves both the creation date and the due date, so the two
        // cannot fall on different sides of midnight.
        const QDateTime now = QDateTime::currentDateTime();
        morv->call(QStringLiteral("RemCreate"),
                   {host.strUserDbPath, host.strUserFullName, vb::Format(now, QStringLiteral("mm/dd/yyyy")),
                    ReminderDueDate(now, host.strReminderLeadDays),
                    QStringLiteral("Contact: ") + vb::Trim(Text1.text()) + kCrLf, vb::Variant(host.bytCalendarMode),
                    QStringLiteral("PELLORIN.CLSMAIN"), vb::Trim(ShownName()),
                    host.strUserAccount, host.strAlertPath});
    } catch (const std::exception&) {
    }
}

void frmAddContact::Command4_Click()
{
    const HostContext& host = Host();
    // The date, the format and the click setting are passed before gLoadCal, on the one object the
    // helper hands in. Unlike the reminder, a failure here is reported to the user.
    const bool opened = CallHostLibrary([&](automation::Object& morv) {
        morv.call(QStringLiteral("CurDate"), {vb::Variant(QDateTime::currentDateTime())});
        morv.call(QStringLiteral("setDTFormat"), {host.strDateFormat});
        morv.call(QStringLiteral("NoClick"), {vb::Variant(int16_t(1))});
        // Calendar mode 1 is passed on as 3 and every other mode as 2, as a 16-bit value, the size
        // of a Visual Basic Integer.
        morv.call(QStringLiteral("gLoadCal"), {vb::Variant(int16_t(host.bytCalendarMode == 1 ? 3 : 2))});
    });
    if (!opened)
        ReportHostLibraryFailure(QStringLiteral("PL705"), HostLibraryDetail::LastError);
}

void frmAddContact::Picture25_Click()
{
    const QString address = vb::Trim(Text7.text());
    if (address.isEmpty())
        return;
    // Level 2 passes whatever the setting; any other user, including one whose level is not
    // recognised, is stopped while bytWebLinks is 0.
    if (AccessLevelOf(Host().strAccessLevel) != 2 && AppSettings().bytWebLinks == 0)
        return;
    // An empty result means no link can be made from the text. The user is told so and shown the
    // address, whereas the two checks above end silently.
    const std::optional<QString> link = MailtoAddress(address);
    if (!link) {
        forms::MsgBox(QStringLiteral("The e-mail address cannot be used for a mail link:") + kCrLf + address + kCrLf +
                          QStringLiteral("A mail link takes one plain address."),
                      forms::vbExclamation, QStringLiteral("Invalid E-Mail Address"));
        return;
    }
    // The link is known to hold a value by now, so it can be dereferenced inside the call.
    const bool opened = CallHostLibrary([&](automation::Object& morv) {
        morv.call(QStringLiteral("setDTFormat"), {Host().strDateFormat});
        morv.call(QStringLiteral("gBrowser"), {*link, vb::Variant(int16_t(0)), vb::Variant(int16_t(0))});
    });
    if (!opened)
        ReportHostLibraryFailure(QStringLiteral("PL702"), HostLibraryDetail::LastError);
}

void frmAddContact::cmdMail_Click()
{
    if (vb::Trim(Text7.text()).isEmpty())
        return;
    if (!mailAllowed())
        return;
    // The e-mail form is given the person's name and this form's pictures before the add-in is
    // looked for, so it may be prepared and then not shown.
    resume([&] {
        ContactHooks().prepareEMailForm({vb::Trim(Text1.text()), Picture1.picture(), picFade.picture(), QStringLiteral("X")});
    });
    bool installed = false;
    try {
        // The object is created only to learn whether that works, and is released at once. Any
        // exception on the way leaves installed false and leads to the message below, whatever its
        // cause.
        automation::ObjectPtr mail = automation::CreateObject(QStringLiteral("Wistral.clsMain"));
        mail.reset();
        installed = true;
    } catch (const std::exception&) {
    }
    if (!installed) {
        forms::MsgBox(QStringLiteral("You do not have the Wistral add-in installed. This is required to use the e-mail "
                                     "functionality.") +
                          kCrLf + kCrLf + QStringLiteral("For more information, please visit www.velmara.example."),
                      forms::vbCritical, QStringLiteral("Missing Add-In"));
        return;
    }
    // Reached only with an address present, mail allowed and the add-in found.
    resume([&] { ContactHooks().showEMailForm(); });
}
