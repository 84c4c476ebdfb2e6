#include "host/startup.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "companies/company_cascades.h"
#include "companies/rating_texts.h"
#include "browser/access_rights.h"
#include "data/frame.h"
#include "data/company_count.h"
#include "data/frmWait.h"
#include "data/site_files.h"
#include "data/settings_store.h"
#include "data/upgrades.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "common/windows_helpers.h"
#include "platform/forms/forms.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"
#include "platform/win32/win32.h"

#include <exception>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");

bool endBegun = false;

// The screen rule, the closed system and the host's Drop end without closing anything.
void endAtOnce()
{
    endBegun = true;
    EndProcessAtOnce();
}

void box(const QString& text, int icon, const QString& title)
{
    resume([&] { forms::MsgBox(text, forms::vbOKOnly | icon, title); });
}

frmMain& mainWindow() { return forms::get<frmMain>(); }

// ---- the tick's rules ----------------------------------------------------------------------------------

// Only an exact "0" forbids a second instance.
bool instanceRuleRefuses()
{
    const bool another = forms::app().prevInstance();  // every run asks, so a later one can see this one
    return Host().strAllowMultiInstance == QLatin1String("0") && another;
}

// Refused only when the screen is both lower than 8000 and narrower than 11000 twips.
bool screenRuleRefuses()
{
    const QSize twips = win32::screenSizeTwips();
    return twips.height() < 8000 && twips.width() < 11000;
}

QString mainCaption()
{
    QString caption = QStringLiteral("MORV") + vb::Chr(153) + QStringLiteral(" Pellorin");
    if (!vb::Trim(Host().strSiteOverridePath).isEmpty())
        caption += QStringLiteral(" - ") + Host().strSiteName;
    return caption;
}

// ---- RunStartup's gates -----------------------------------------------------------------------------

// A level that does not read as a number is refused whatever the flag holds. A flag the settings load
// could not read counts as closed: a locked or unreadable gSecplg.mdb must not open a closed system.
bool systemClosedRefuses()
{
    const QString& level = Host().strAccessLevel;
    if (!AccessLevelIsNumeric(level))
        return true;
    const Settings& st = AppSettings();
    return (st.bytSysClose == 1 || !st.sysCloseRead) && AccessLevelOf(level) != 2;
}

// The preferred format's first character, compared case-sensitively, must agree with the regional
// pattern: "M" for a month-first pattern, "D" or "Y" otherwise. Writes strMonthFirst.
bool dateFormatAgrees()
{
    const QString regional = vb::UCase(vb::Trim(GetRegionalShortDate()));
    const bool monthFirst = regional.startsWith(QLatin1Char('M'));
    AppSettings().strMonthFirst = monthFirst ? QStringLiteral("True") : QStringLiteral("False");
    const QString first = vb::Left(Host().strDateFormat, 1);
    if (monthFirst)
        return first == QLatin1String("M");
    return first == QLatin1String("D") || first == QLatin1String("Y");
}

void selectStartupCompany()
{
    const QString target = Host().strAlertTarget;
    // The list is read again only for another category than the one the category load chose.
    if (vb::Trim(target).isEmpty()) {
        // a start-up category that no longer exists leaves the selector as it is
        resume([&] { ShowCategory(AppSettings().strStCat); });
        return;
    }
    resume([&] { ShowCategory(kAllCategories); });
    try {
        SelectCompany(target);
    } catch (const vb::RuntimeError& e) {
        if (e.number() == 383)  // no entry of that name
            box(QStringLiteral("The object referenced in this alert / reminder no longer exists."), forms::vbCritical,
                QStringLiteral("Invalid Object"));
    } catch (const std::exception&) {
    }
}

void showMainWindow()
{
    frmMain& main = mainWindow();
    const Settings& st = AppSettings();
    resume([&] {
        if (main.windowState() == forms::vbMinimized)
            main.setWindowState(forms::vbNormal);
        if (st.bytMaxScreen == 1)
            main.setWindowState(forms::vbMaximized);
    });
    resume([&] {
        if (!st.blnUseMaps)
            main.Command29.setVisible(false);
    });
    resume([&] { main.hide(); });
    resume([&] { main.Form_Resize(); });
    // a user without a stored size keeps the box's design size
    resume([&] { main.Text1.setFontSize(st.intNoteFontSize > 0 ? double(st.intNoteFontSize) : 8.25); });
    resume([&] { main.show(forms::vbModeless); });
    resume([&] {
        SetWindowTopMost(main.widget(), -1);
        SetWindowTopMost(main.widget(), 0);
    });
}

}  // namespace

void StartupTick()
{
    endBegun = false;
    resume([] {
        frmWait& wait = forms::get<frmWait>();
        wait.show(forms::vbModeless);
        wait.refresh();
    });
    resume([] { mainWindow().Timer1.setEnabled(false); });

    bool refused = false;
    resume([&] { refused = instanceRuleRefuses(); });
    if (refused) {
        resume([] { forms::holder<frmWait>().unload(); });
        box(QStringLiteral("The Pellorin is already running.") + kCrLf + kCrLf +
                QStringLiteral("Your user settings do not allow you to run more than once instance of the Pellorin."),
            forms::vbInformation, QStringLiteral("Multiple Instances Prohibited"));
        CloseDatabaseAndEnd();
        return;
    }

    refused = false;
    resume([&] { refused = screenRuleRefuses(); });
    if (refused) {
        box(QStringLiteral("The PELLORIN add-in does not support your current resolution mode.") + kCrLf + kCrLf +
                QStringLiteral("Please change your resolution to at least 800x600 pixels."),
            forms::vbCritical, QStringLiteral("Invalid Resolution"));
        endAtOnce();
        return;
    }

    resume([] { mainWindow().setCaption(mainCaption()); });
    resume([] { LoadRetryCount(); });
    RunStartup();
    if (endBegun)
        return;
    resume([] { forms::holder<frmWait>().unload(); });
}

void RunStartup()
{
    resume([] { AppSettings().strPrintBgColor = QStringLiteral("#EBEBEB"); });
    resume([] { LoadDataPath(); });
    // What a backup, restore or compaction killed half-way left, once this process knows the folders.
    resume([] { ClearSiteLeftovers(); });
    resume([] {
        if (CompanyCountPasses(5000)) {
            frmWait& wait = forms::get<frmWait>();
            wait.Label2.setCaption(QStringLiteral("Please wait. (Large record load detected.)"));
            wait.refresh();
        }
    });
    resume([] { CheckVersionUpgrades(); });
    resume([] { LoadSecuritySettings(); });

    if (systemClosedRefuses()) {
        box(QStringLiteral("The System Administrator has closed the ") + kCrLf + QStringLiteral("PELLORIN from all accounts.") +
                kCrLf + kCrLf + QStringLiteral("Contact your System Administrator for details."),
            forms::vbCritical, QStringLiteral("System Closed"));
        endAtOnce();
        return;
    }

    bool agrees = true;
    resume([&] { agrees = dateFormatAgrees(); });
    if (!agrees) {
        box(QStringLiteral("The Pellorin as detected a difference between your regional settings and your preferred "
                           "date format.") +
                kCrLf +
                QStringLiteral("Please change the preferred date format setting within your Morv Console to match your "
                               "regional settings."),
            forms::vbCritical, QStringLiteral("Date Formatting Error"));
        CloseDatabaseAndEnd();
        return;
    }

    // A deletion or rename whose sibling cascade was cut short is finished before anyone works.
    resume([] { FinishPendingCascades(); });
    resume([] { ApplyAccessRights(); });
    // The rating names come first, so that the company the category load shows first names its rating.
    resume([] { LoadRatingTexts(); });
    resume([] { LoadCategoryCombos(); });
    selectStartupCompany();
    showMainWindow();
}

void CloseDatabaseAndEnd()
{
    endBegun = true;
    EndProcessAtOnce();
}

void RegisterStartupHook()
{
    RegisterWindowHooks();
    ClsMainHooks().startup = [] { mainWindow().Timer1.setEnabled(true); };
}
