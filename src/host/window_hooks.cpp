#include "host/window_hooks.h"

#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "associations/frmLookup.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "browser/frmTimer.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/windows_helpers.h"
#include "companies/companies.h"
#include "companies/company_commands.h"
#include "companies/frmAddEntry.h"
#include "contacts/contacts.h"
#include "data/settings_screens.h"
#include "host/cls_main.h"
#include "host/frm_about.h"
#include "host/frm_comp_view.h"
#include "host/startup.h"
#include "output/frmMainClip.h"
#include "integration/host_actions.h"
#include "output/frmOutput.h"
#include "output/frmRepEdit.h"
#include "output/frmRepQuery.h"
#include "output/report_header.h"
#include "platform/automation/excel_app.h"

#include <QDir>

void RegisterWindowHooks()
{
    SettingsScreens& screens = SettingsScreenHooks();
    screens.admin = [] { return forms::get<frmAdmin>().settingsControls(); };
    screens.defaults = [] { return forms::get<frmDefaults>().settingsControls(); };
    screens.setOutputFontSize = [](double points) { forms::get<frmOutput>().MFG1.setFontSize(points); };
    screens.main = [] {
        frmMain& main = forms::get<frmMain>();
        return MainSettingsControls{main.cmdMail, main.Text1, main.Command17};
    };
    screens.loadReportHeaderSettings = [] { LoadReportHeaderSettings(); };

    BrowserNeighbours& browser = Neighbours();
    browser.startupTick = [] { StartupTick(); };
    browser.closeDatabaseAndEnd = [] { CloseDatabaseAndEnd(); };

    // The company records: the entry form in its three modes, and its category while it is shown
    // and the lookup editor is not.
    browser.addCompany = [] { AddCompany(); };
    browser.copyCompany = [] { CopyCompany(); };
    browser.editCompany = [] { EditCompany(); };
    browser.entryFormCategory = []() -> std::optional<QString> {
        const frmAddEntry* entry = forms::holder<frmAddEntry>().peek();
        const frmLookup* lookup = forms::holder<frmLookup>().peek();
        if (!entry || !entry->visible() || (lookup && lookup->visible()))
            return std::nullopt;
        return entry->Combo3.text();
    };
    CompanyHooks().showLookupEditor = [](const QString& recordSource) { ShowLookupEditor(recordSource); };
    browser.addContact = [] { OpenNewContact(); };
    browser.openContact = [] { OpenSelectedContact(); };
    browser.deleteContact = [] { DeleteContact(); };
    browser.copyContacts = [](const QString& type) { OpenCopyContacts(type); };
    browser.shownContactForm = [] { return ShownContact(); };
    browser.showMainClip = [] { ShowCompanyClipboard(); };
    browser.showReports = [](bool maximise) { ShowReports(maximise); };
    browser.overwriteReportSql = [](const QString& sql) {
        if (frmRepEdit* editor = forms::holder<frmRepEdit>().peek(); editor && editor->isLoaded())
            editor->Text1.setText(sql);
    };
    // The spreadsheet export's workbooks go to the user's temporary folder and open on the desktop.
    automation::RegisterExcelApplication(QDir::tempPath() + QStringLiteral("/pellorin-reports"),
                                         [](const QString& file) { return forms::shellOpen(file); });
    // From the main window the call timer stays modeless, above the other windows.
    browser.showCallTimer = [] {
        const Settings& st = AppSettings();
        frmTimer& timer = forms::get<frmTimer>();
        resume([&] { timer.Picture1.setBackColor(st.lngCallBG); });
        resume([&] { timer.Label1.setForeColor(st.lngCallFG); });
        if (Host().strAccessLevel == QLatin1String("0"))
            resume([&] { timer.Command1.setEnabled(false); });
        timer.show(forms::vbModeless);
        resume([&] { SetWindowTopMost(timer.widget(), -1); });
    };
    browser.contactImagePath = []() -> std::optional<QString> {
        const std::optional<ShownContactForm> contact = ShownContact();
        if (!contact)
            return std::nullopt;
        return contact->imagePath;
    };
    browser.setContactPicture = [](const QPixmap& picture) {
        if (const std::optional<ShownContactForm> contact = ShownContact(); contact && contact->picture)
            contact->picture->setPicture(picture);
    };
    // The About box, the host actions of the main window and the host's company view.
    browser.showAbout = [] { ShowAboutBox(); };
    browser.createReminder = [] { CreateCompanyReminder(); };
    browser.openCalendar = [] { OpenHostCalendar(); };
    browser.openMap = [] { OpenCompanyMap(); };
    browser.openWebSite = [] { OpenCompanyWebSite(); };
    browser.openMailLink = [] { MailCompanyAddress(); };
    SetCompanyViewHook([](const QString& code, const QString& name) { return ShowCompanyView(code, name); });
}
