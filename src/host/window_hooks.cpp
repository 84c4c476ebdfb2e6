#include "host/window_hooks.h"

#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "data/settings_screens.h"
#include "host/cls_main.h"
#include "host/frm_about.h"
#include "host/frm_comp_view.h"
#include "host/startup.h"
#include "integration/host_actions.h"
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

    // The About box, the host actions of the main window and the host's company view.
    browser.showAbout = [] { ShowAboutBox(); };
    browser.createReminder = [] { CreateCompanyReminder(); };
    browser.openCalendar = [] { OpenHostCalendar(); };
    browser.openMap = [] { OpenCompanyMap(); };
    browser.openWebSite = [] { OpenCompanyWebSite(); };
    browser.openMailLink = [] { MailCompanyAddress(); };
    SetCompanyViewHook([](const QString& code, const QString& name) { return ShowCompanyView(code, name); });
}
