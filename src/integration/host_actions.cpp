/*
 * Carries out the main window's actions for the shown company by calling one automation object of
 * the host. The company actions first check that the field they need is filled and that the user
 * has the right, then most hand a block of calls to CallHostLibrary and report if it did not go
 * through. Within each block, setDTFormat precedes the call that does the work. The reminder
 * differs: it creates the object itself and passes over failures silently.
 */
#include "integration/host_actions.h"

#include "browser/browser.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/host_library.h"
#include "common/host_log.h"
#include "common/link_addresses.h"
#include "common/resume.h"
#include "common/settings.h"
#include "platform/automation/automation.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <QUrl>
#include <functional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLibrary = QStringLiteral("vuruvod.clsMorv");

// A field holding only blanks comes out empty, so the isEmpty checks below treat it as missing.
QString shown(ShownField field) { return vb::Trim(ShownText(field)); }

// Web site, e-mail and map: level "2", or the web-links flag for everybody else.
bool mayUseWebLinks()
{
    return AccessLevelOf(Host().strAccessLevel) == 2 || AppSettings().bytWebLinks != 0;
}

// One attempt; its failure is logged under `code` and shown, without retry.
void openOnce(const QString& code, const std::function<void(automation::Object&)>& attempt)
{
    // The 1 limits this to a single attempt; the map and the calendar leave the count out and take
    // the default.
    if (!CallHostLibrary(attempt, 1))
        ReportHostLibraryFailure(code, HostLibraryDetail::None);
}

// Month first with two digits each, whatever the user's own date format is: for 5 March, 03 comes
// before 05.
QString usDate(const QDateTime& date) { return vb::Format(date, QStringLiteral("mm/dd/yyyy")); }

}  // namespace

QString MapPageAddress(const QStringList& addressParts, const QString& base, const QString& query)
{
    QStringList encoded;
    // Encoding comes before joining, so a plus sign inside a part becomes %2B and cannot pass for
    // a separator. "1 Main St" and "Springfield" give 1%20Main%20St+Springfield. An empty part is
    // kept and leaves two plus signs side by side.
    for (const QString& part : addressParts)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(part));
    QString filled = query;
    // Works on a copy because replace changes the string in place. A query without the mark stays
    // as it is, and the page then opens without the address.
    filled.replace(QStringLiteral("#ADDR#"), encoded.join(QLatin1Char('+')), Qt::CaseSensitive);
    return base + filled;
}

// Returns silently when no company is shown or the user may not create reminders.
void CreateCompanyReminder()
{
    if (ShownCode().isEmpty())
        return;
    const HostContext& host = Host();
    if (!MayCreateReminders())
        return;
    // Every step is passed over when it fails; no reminder, no report.
    automation::ObjectPtr morv;
    resume([&] { morv = automation::CreateObject(kLibrary); });
    if (!morv)
        return;
    // Each call has its own resume, so a failure here or in DetUser still lets RemCreate run. Only
    // a failed creation stops everything, as there is then no object to call.
    resume([&] { morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat}); });
    resume([&] {
        morv->call(QStringLiteral("DetUser"),
                   {host.strUserFullName, host.strUserEmail, host.strUserTitle, host.strUserAccount});
    });
    resume([&] {
        // Taken once, so that the start date and the due date count from the same moment even
        // around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        // a lead-days text that is no number fails here, and no reminder is made
        const QString due = ReminderDueDate(now, host.strReminderLeadDays);
        morv->call(QStringLiteral("RemCreate"),
                   {host.strUserDbPath, host.strUserFullName, usDate(now), due, QString(),
                    vb::Variant(host.bytCalendarMode), QStringLiteral("PELLORIN.CLSMAIN"), shown(ShownField::Name),
                    host.strUserAccount, host.strAlertPath});
    });
    resume([&] { morv.reset(); });
}

void OpenHostCalendar()
{
    const HostContext& host = Host();
    // The block may be run again after a failure, so it sets every value anew and relies on
    // nothing from an earlier attempt.
    const bool opened = CallHostLibrary([&](automation::Object& morv) {
        morv.call(QStringLiteral("CurDate"), {vb::Variant(QDateTime::currentDateTime())});
        morv.call(QStringLiteral("setDTFormat"), {host.strDateFormat});
        morv.call(QStringLiteral("NoClick"), {vb::Variant(int16_t{1})});
        // Calendar mode 1 is passed on as 3, any other mode as 2.
        morv.call(QStringLiteral("gLoadCal"), {vb::Variant(int16_t(host.bytCalendarMode == 1 ? 3 : 2))});
    });
    if (!opened)
        ReportHostLibraryFailure(QStringLiteral("PL706"), HostLibraryDetail::None);
}

void OpenCompanyMap()
{
    if (ShownCode().isEmpty())
        return;
    // The map tells the user that access is missing; the web site and mail actions return without
    // a word in the same case.
    if (!mayUseWebLinks()) {
        forms::MsgBox(QStringLiteral("You do not have access to this feature."), forms::vbCritical,
                      QStringLiteral("Invalid Access"));
        return;
    }
    const Settings& settings = AppSettings();
    const bool opened = CallHostLibrary([&](automation::Object& morv) {
        morv.call(QStringLiteral("setDTFormat"), {Host().strDateFormat});
        const QString page = MapPageAddress({shown(ShownField::Address1), shown(ShownField::City),
                                             shown(ShownField::State), shown(ShownField::ZipCode),
                                             shown(ShownField::Country)},
                                            settings.strDefMapPV, settings.strMapSS);
        morv.call(QStringLiteral("gBrowser"), {page, vb::Variant(int16_t{1}), vb::Variant(int16_t{0})});
    });
    if (opened)
        return;
    // The box and the log carry different codes, so a user who quotes E994 from this box is found
    // in the log under PL707.
    forms::MsgBox(HostLibraryFailureText(), forms::vbCritical, QStringLiteral("E994: DLL Call Failure"));
    WriteHostLog(QStringLiteral("ERROR: PL707 : DLL Call Failure "));
}

void OpenCompanyWebSite()
{
    const QString site = shown(ShownField::WebSite);
    if (site.isEmpty() || !mayUseWebLinks())
        return;
    // An empty result means the text is no http or https address. The return below is needed
    // before the library call, which dereferences page.
    const std::optional<QString> page = WebPageAddress(site);
    if (!page) {
        forms::MsgBox(QStringLiteral("The web site address ") + site + QStringLiteral(" cannot be opened.") + kCrLf +
                          QStringLiteral("Only web pages (http or https addresses) are opened."),
                      forms::vbCritical, QStringLiteral("Invalid Web Site"));
        return;
    }
    openOnce(QStringLiteral("PL703"), [&](automation::Object& morv) {
        morv.call(QStringLiteral("setDTFormat"), {Host().strDateFormat});
        morv.call(QStringLiteral("gBrowser"), {*page, vb::Variant(int16_t{1}), vb::Variant(int16_t{0})});
        forms::DoEvents();
    });
}

// Takes the same path as the web site: a filled field, the web-links right, a test of the address,
// then one attempt. An address that fails the test is shown to the user and does not reach the
// library.
void MailCompanyAddress()
{
    const QString address = shown(ShownField::EMail);
    if (address.isEmpty() || !mayUseWebLinks())
        return;
    const std::optional<QString> mailto = MailtoAddress(address);
    if (!mailto) {
        forms::MsgBox(QStringLiteral("The e-mail address ") + address + QStringLiteral(" cannot be used.") + kCrLf +
                          QStringLiteral("Only one plain e-mail address can be mailed."),
                      forms::vbCritical, QStringLiteral("Invalid E-Mail Address"));
        return;
    }
    openOnce(QStringLiteral("PL704"), [&](automation::Object& morv) {
        morv.call(QStringLiteral("setDTFormat"), {Host().strDateFormat});
        // The first number is 0 for a mailto address, where the map and the web site pass 1.
        morv.call(QStringLiteral("gBrowser"), {*mailto, vb::Variant(int16_t{0}), vb::Variant(int16_t{0})});
    });
}
