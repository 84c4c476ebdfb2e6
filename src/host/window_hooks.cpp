#include "host/window_hooks.h"

#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "associations/associations.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "data/settings_screens.h"
#include "host/startup.h"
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

    // Associations and categories: the chart behind the company count, and the bulk-delete dialog's
    // category list, refilled with the others.
    browser.showCategoryBreakdown = [](std::optional<bool> transfer) { OpenCategoryBreakdown(transfer); };
    browser.fillOtherCategoryLists = [](const QStringList&, const QStringList& withoutAll) {
        FillBulkDeleteCategories(withoutAll);
    };
}
