// The e-mail form's send: the checks, the item's page written afresh, and one message handed to the
// e-mail add-in's SendMail.
#include "integration/frmEMail.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/windows_helpers.h"
#include "output/printouts.h"
#include "platform/automation/automation.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QFile>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kDot(0x00B7);

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A folder as the add-in takes it: with its separator at the end; an empty one is the separator alone.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString afterDot(const QString& entry)
{
    const qsizetype dot = entry.indexOf(kDot);
    return dot < 0 ? QString() : entry.mid(dot + 1);
}

// A send that did not go through is always shown and logged, whatever the confirmation setting.
void reportNotSent(const QString& why)
{
    WriteHostLog(QStringLiteral("ERROR: E-Mail was not sent successfully. (") + why + QStringLiteral(")"));
    forms::MsgBox(QStringLiteral("E-Mail was not sent successfully.") + kCrLf + QStringLiteral("(") + why +
                      QStringLiteral(")"),
                  forms::vbCritical, QStringLiteral("Error"));
}

void invalidAddress(forms::TextBox* box)
{
    forms::MsgBox(QStringLiteral("System cannot send e-mail because it doesn't appear a valid e-mail address has been "
                                 "entered."),
                  forms::vbCritical, QStringLiteral("Invalid Address"));
    if (box) {
        resume([&] { box->setFocus(); });
        resume([&] { box->setSelStart(0); });
        resume([&] { box->setSelLength(static_cast<int>(box->text().size())); });
    }
}

}  // namespace

void frmEMail::cmdSend_Click()
{
    const Settings& st = AppSettings();
    const HostContext& host = Host();
    frmMain& m = forms::get<frmMain>();
    const bool contactMode = !vb::Trim(lblWO.caption()).isEmpty();

    // 1. Something to choose from, and a choice made.
    const bool anyEnabled = Option3.enabled() || Option4.enabled() || Option5.enabled();
    const bool anySelected = Option3.value() || Option4.value() || Option5.value();
    if (!anyEnabled || !anySelected) {
        forms::MsgBox(QStringLiteral("No available selections for sending e-mail(s). Please contact your administrator."),
                      forms::vbCritical, QStringLiteral("Invalid Configuration"));
        return;
    }
    // 2. The chosen field is filled in.
    const std::initializer_list<std::tuple<forms::OptionButton*, forms::Control*, QString>> fields{
        {&Option3, &Combo1, Combo1.text()}, {&Option4, &Combo2, Combo2.text()}, {&Option5, &Text1, Text1.text()}};
    for (const auto& [option, control, text] : fields) {
        if (option->value() && option->enabled() && vb::Trim(text).isEmpty()) {
            resume([&] { control->setFocus(); });
            return;
        }
    }
    // 3. A typed address has an "@".
    if (Option5.value() && !Text1.text().contains(QLatin1Char('@'))) {
        invalidAddress(&Text1);
        return;
    }
    QString address;
    if (Option5.value())
        address = vb::Trim(Text1.text());
    else if (Option4.value())
        address = vb::Trim(afterDot(Combo2.text()));
    else
        address = vb::LCase(vb::Trim(vb::Trim(afterDot(Combo1.text())).section(QLatin1Char(' '), 0, 0)));
    // A line break in an address or a subject would begin another header of the message.
    if (hasLineBreak(address)) {
        invalidAddress(Option5.value() ? &Text1 : nullptr);
        return;
    }
    ContactFormView contact;
    if (const auto shown = OutputHooks().contactForm())
        contact = *shown;
    const QString subject = contactMode ? QStringLiteral("Contact Information: ") + vb::Trim(contact.Text1)
                                        : QStringLiteral("Company Information: ") + vb::Trim(ShownName());
    if (hasLineBreak(subject)) {
        forms::MsgBox(QStringLiteral("System cannot send e-mail because the subject of this item holds a line break."),
                      forms::vbCritical, QStringLiteral("Invalid Subject"));
        return;
    }
    // 4. The user confirms.
    if (!st.blnBypassConfirm &&
        forms::MsgBox(QStringLiteral("Are you sure you want to send this item via e-mail?"),
                      forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2, QStringLiteral("Confirm")) != forms::vbYes)
        return;

    // 5. The folders the add-in takes.
    const QString mailFolder = withSeparator(host.strMailPath);
    const QString logFolder = withSeparator(host.strLogPath);

    // 6. The item's page, written afresh: an old page left by another printout must never be sent.
    const QString page = PrintPagePath();
    QFile::remove(page);
    PrintoutResult written;
    Printing().blnMailRender = true;
    try {
        written = contactMode ? PrintContactCard() : PrintCompanySheet();
    } catch (const std::exception&) {
    }
    Printing().blnMailRender = false;
    if (!written.pageWritten || !QFile::exists(page)) {
        resume([&] { m.setMousePointer(forms::vbDefault); });
        reportNotSent(QStringLiteral("the page of this item could not be written"));
        return;
    }
    // 7. Waiting messages run once before the add-in is called.
    forms::DoEvents();

    // 8. - 11. One message through the add-in.
    QString answer;
    try {
        automation::ObjectPtr mail = automation::CreateObject(QStringLiteral("Wistral.clsMain"));
        const QString site = host.strSiteName;
        const bool html = Option1.value();
        const QString empty;
        const automation::Args args{
            kMailCallerToken, mailFolder, logFolder, QStringLiteral("PELLORIN"), subject, host.strUserAccount,
            host.strUserFullName, host.strUserEmail, GetMachineName(), site, QStringLiteral("NORMAL"), address,
            address, host.strUserEmail, host.strUserEmail, empty, empty, subject,
            html ? page : txtNotes.text(), vb::Variant(int16_t(html ? 1 : 0)), html ? empty : page, empty, empty,
            empty, empty};
        answer = mail->call(QStringLiteral("SendMail"), args).textOrEmpty();
        mail.reset();
    } catch (const vb::RuntimeError& e) {
        answer = e.joined();
    } catch (const std::exception& e) {
        answer = QString::fromLocal8Bit(e.what());
    }

    // 12. The answer: an empty one is a sent message.
    if (vb::Trim(answer).isEmpty()) {
        if (!st.blnBypassConfirm)
            forms::MsgBox(QStringLiteral("E-Mail has been sent successfully."), forms::vbInformation,
                          QStringLiteral("Success"));
    } else {
        reportNotSent(answer);
    }

    // 13. The pointer the printout left, and the form closes.
    resume([&] { m.setMousePointer(forms::vbDefault); });
    forms::DoEvents();
    unload();
}
