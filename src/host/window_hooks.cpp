#include "host/window_hooks.h"

#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "data/settings_screens.h"
#include "exchange/exchange.h"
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
    browser.openSearch = [] { OpenSearch(); };
    // Several windows keep a category list: each adds its fill to whatever is there already.
    browser.fillOtherCategoryLists = [before = std::move(browser.fillOtherCategoryLists)](
                                         const QStringList& withAll, const QStringList& withoutAll) {
        if (before)
            before(withAll, withoutAll);
        FillExportCategoryList(withAll);
    };
}
