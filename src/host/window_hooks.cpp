#include "host/window_hooks.h"

#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "associations/frmLookup.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "companies/companies.h"
#include "companies/company_commands.h"
#include "companies/frmAddEntry.h"
#include "contacts/contacts.h"
#include "data/settings_screens.h"
#include "host/startup.h"
#include "output/frmMainClip.h"
#include "output/frmOutput.h"
#include "output/report_header.h"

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
    browser.showCompanyClipboard = [] { ShowCompanyClipboard(); };
}
