// The contact form's actions in the host: a reminder about the person, the host's calendar, the mail
// link to the person's address, and the e-mail form about the person.
#include "contacts/frmAddContact.h"

#include "browser/browser.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "contacts/contacts.h"
#include "platform/automation/automation.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <QUrl>
#include <cmath>
#include <functional>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kHostLibrary = QStringLiteral("vuruvod.clsMorv");

QString errorText(const std::exception& e)
{
    if (const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e))
        return runtime->joined();
    return QString::fromLocal8Bit(e.what());
}

// One host library action, tried as often as the retry count allows (once at least), each attempt
// on an object of its own. False once the failure is reported.
bool runHostLibraryAction(const QString& code, const std::function<void(automation::Object&)>& action)
{
    RetryState& retry = Retry();
    for (int attempts = 0;;) {
        try {
            automation::ObjectPtr morv = automation::CreateObject(kHostLibrary);
            action(*morv);
            return true;
        } catch (const std::exception& e) {
            retry.strLastError = errorText(e);
        }
        if (++attempts >= retry.intRetryCount)
            break;
    }
    const QString heading = code + QStringLiteral(" : DLL Call Failure");
    WriteHostLog(QStringLiteral("ERROR: ") + heading);
    forms::MsgBox(QStringLiteral("An incompatibility problem has been experienced with your DLL.") + kCrLf +
                      QStringLiteral("Your VURUVOD.DLL file needs to be updated.") + kCrLf + QStringLiteral("(") +
                      retry.strLastError + QStringLiteral(")"),
                  forms::vbCritical, heading);
    return false;
}

// A mailto: link carries one plain address and nothing else: no control character, no second
// address, no header section. The address is percent-encoded.
std::optional<QString> mailtoLink(const QString& address)
{
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace())
            return std::nullopt;
        if (c == QLatin1Char('?') || c == QLatin1Char(',') || c == QLatin1Char(';'))
            return std::nullopt;
    }
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@!$'*+=^`{}|~/"));
}

// The e-mail rule of the main window's button, here for the contact form's.
bool mailAllowed()
{
    const Settings& st = AppSettings();
    if (st.blnDisableMail)
        return false;
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    return level == 2 || (level == 1 && st.blnAllowRegMail) || (level == 0 && st.blnAllowROMail);
}

}  // namespace

void frmAddContact::Command25_Click()
{
    if (vb::Trim(Text1.text()).isEmpty())
        return;
    const HostContext& host = Host();
    if (!MayCreateReminders())
        return;
    // Whatever fails from here on leaves no reminder and says nothing.
    try {
        automation::ObjectPtr morv = automation::CreateObject(kHostLibrary);
        morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat});
        morv->call(QStringLiteral("DetUser"),
                   {host.strUserFullName, host.strUserEmail, host.strUserTitle, host.strUserAccount});
        const QDateTime now = QDateTime::currentDateTime();
        const double days = vb::Variant(host.strReminderLeadDays).toDouble();
        const QDateTime due = now.addDays(static_cast<qint64>(std::floor(days)));
        morv->call(QStringLiteral("RemCreate"),
                   {host.strUserDbPath, host.strUserFullName, vb::Format(now, QStringLiteral("mm/dd/yyyy")),
                    vb::Format(due, QStringLiteral("mm/dd/yyyy")),
                    QStringLiteral("Contact: ") + vb::Trim(Text1.text()) + kCrLf, vb::Variant(host.bytCalendarMode),
                    QStringLiteral("PELLORIN.CLSMAIN"), vb::Trim(ShownName()),
                    host.strUserAccount, host.strAlertPath});
    } catch (const std::exception&) {
    }
}

void frmAddContact::Command4_Click()
{
    const HostContext& host = Host();
    runHostLibraryAction(QStringLiteral("PL705"), [&](automation::Object& morv) {
        morv.call(QStringLiteral("CurDate"), {vb::Variant(QDateTime::currentDateTime())});
        morv.call(QStringLiteral("setDTFormat"), {host.strDateFormat});
        morv.call(QStringLiteral("NoClick"), {vb::Variant(int16_t(1))});
        morv.call(QStringLiteral("gLoadCal"), {vb::Variant(int16_t(host.bytCalendarMode == 1 ? 3 : 2))});
    });
}

void frmAddContact::Picture25_Click()
{
    const QString address = vb::Trim(Text7.text());
    if (address.isEmpty())
        return;
    if (AccessLevelOf(Host().strAccessLevel) != 2 && AppSettings().bytWebLinks == 0)
        return;
    const std::optional<QString> link = mailtoLink(address);
    if (!link) {
        forms::MsgBox(QStringLiteral("The e-mail address cannot be used for a mail link:") + kCrLf + address + kCrLf +
                          QStringLiteral("A mail link takes one plain address."),
                      forms::vbExclamation, QStringLiteral("Invalid E-Mail Address"));
        return;
    }
    runHostLibraryAction(QStringLiteral("PL702"), [&](automation::Object& morv) {
        morv.call(QStringLiteral("setDTFormat"), {Host().strDateFormat});
        morv.call(QStringLiteral("gBrowser"), {*link, vb::Variant(int16_t(0)), vb::Variant(int16_t(0))});
    });
}

void frmAddContact::cmdMail_Click()
{
    if (vb::Trim(Text7.text()).isEmpty())
        return;
    if (!mailAllowed())
        return;
    resume([&] {
        ContactHooks().prepareEMailForm({vb::Trim(Text1.text()), Picture1.picture(), picFade.picture(), QStringLiteral("X")});
    });
    bool installed = false;
    try {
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
    resume([&] { ContactHooks().showEMailForm(); });
}
