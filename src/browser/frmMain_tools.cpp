// The main window's tool commands, its banner, the host actions of its panel and its picture zooms.
// Windows of other subsystems are reached through ToolHooks() and HostActionHooks(); an unset one
// does nothing.
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/registry_settings.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/paths.h"
#include "data/settings_store.h"
#include "platform/vb/variant.h"

#include <QFileInfo>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Goes by Label22, the company code that ShownCode also reads, and not by the name in Label2. A
// caption of blanks alone counts as no company.
bool companyShown(const frmMain& main)
{
    return !vb::Trim(main.Label22.caption()).isEmpty();
}

// The rights the access rights give these buttons, checked again when they are pressed: a button
// that code or a stale state left usable must not open what the level may not use.
bool mayPrint()
{
    // AccessLevelOf yields a value for "0", "1" and "2" only, and an empty optional equals none of
    // the numbers compared here. So level "3" is refused even with bytROPrint at 1, while level
    // "0" with bytROPrint at 1 may print.
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    return level == 1 || level == 2 || (level == 0 && AppSettings().bytROPrint != 0);
}

// Unlike the printing right, bytXLinks opens the links to any level once it is not zero, even to a
// text that is no level at all. With it at 0 only level 2 passes.
bool mayUseLinks()
{
    return AccessLevelOf(Host().strAccessLevel) == 2 || AppSettings().bytXLinks != 0;
}

// The level text is compared after trimming, not as a number: " 2 " is an administrator, "02" is
// not.
bool isAdministrator()
{
    return AccessLevelOf(Host().strAccessLevel) == 2;
}

// Args is deduced from the hook and from the arguments alike, so a caller must pass exactly the
// hook's parameter types: a bool for showReports, an int for viewInAddIn. A hook that fails with a
// std::exception ends inside resume, and the click handler carries on.
template <typename... Args>
void run(const Hook<void(Args...)>& hook, Args... args)
{
    resume([&] { hook(args...); });
}

constexpr double kZoomMinWidth = 2800;
constexpr double kZoomMinHeight = 1650;

}  // namespace

// Ties each control to its handler below. A new handler in this file needs its own line here, or
// pressing its control does not reach it.
void frmMain::connectToolEvents()
{
    Picture3.Click.connect(this, &frmMain::Picture3_Click);
    Command1.Click.connect(this, &frmMain::Command1_Click);
    Command11.Click.connect(this, &frmMain::Command11_Click);
    Command3.Click.connect(this, &frmMain::Command3_Click);
    Command10.Click.connect(this, &frmMain::Command10_Click);
    Command20.Click.connect(this, &frmMain::Command20_Click);
    Command21.Click.connect(this, &frmMain::Command21_Click);
    Command22.Click.connect(this, &frmMain::Command22_Click);
    Command4.Click.connect(this, &frmMain::Command4_Click);
    Command7.Click.connect(this, &frmMain::Command7_Click);
    menEquip.Click.connect(this, &frmMain::menEquip_Click);
    menInv.Click.connect(this, &frmMain::menInv_Click);
    menMaint.Click.connect(this, &frmMain::menMaint_Click);
    menPurch.Click.connect(this, &frmMain::menPurch_Click);
    cmdMail.Click.connect(this, &frmMain::cmdMail_Click);
    Command25.Click.connect(this, &frmMain::Command25_Click);
    Command26.Click.connect(this, &frmMain::Command26_Click);
    Command29.Click.connect(this, &frmMain::Command29_Click);
    Picture24.Click.connect(this, &frmMain::Picture24_Click);
    Picture25.Click.connect(this, &frmMain::Picture25_Click);
    Image1.Click.connect(this, &frmMain::Image1_Click);
    Image5.Click.connect(this, &frmMain::Image5_Click);
}

void frmMain::Picture3_Click()
{
    run(ToolHooks().showAbout);
}

// ---- Tool commands -------------------------------------------------------------------------------------

void frmMain::Command1_Click()
{
    if (companyShown(*this))
        run(ToolHooks().showMainClip);
}

void frmMain::Command11_Click()
{
    run(ToolHooks().showSearch);
}

void frmMain::Command3_Click()
{
    if (mayPrint())
        run(ToolHooks().showBulkPrint);
}

void frmMain::Command10_Click()
{
    if (mayPrint())
        run(ToolHooks().printCompanySheet);
}

void frmMain::Command20_Click()
{
    // Only the exact value 1 in bytRepCreate lets a non-administrator in, where the print and link
    // settings accept anything but 0. This refusal is also spoken in a box, while the other
    // guarded commands return silently.
    if (AccessLevelOf(Host().strAccessLevel) != 2 && AppSettings().bytRepCreate != 1) {
        forms::MsgBox(QStringLiteral("You do not have access to the reporting menu."), forms::vbCritical,
                      QStringLiteral("Invalid Access"));
        return;
    }
    // Stays false when the registry read below fails, so the reports window still opens, just not
    // maximised.
    bool maximise = false;
    resume([&] {
        // The value comes back through the shared RegVars(), so it has to be read before another
        // registry call can replace it.
        GetRegistryValue(QStringLiteral("Software\\") + QStringLiteral("MorvConsole"), QStringLiteral("PL_RPMax"));
        // The leading "0" gives Val a digit even when the value is empty: "" becomes "0" and
        // yields 0, "1" becomes "01" and yields 1. Only a result of exactly 1 maximises.
        maximise = vb::Val(QStringLiteral("0") + RegVars().varRegValue.textOrEmpty()) == 1;
    });
    run(ToolHooks().showReports, maximise);
}

void frmMain::Command21_Click()
{
    if (companyShown(*this) && mayUseLinks())
        run(ToolHooks().showLinks);
}

void frmMain::Command22_Click()
{
    // Level 2 gets its own document; every other level, an unrecognised one included, gets
    // main.pdf.
    const QString document = AccessLevelOf(Host().strAccessLevel) == 2 ? QStringLiteral("mainad.pdf")
                                                                      : QStringLiteral("main.pdf");
    const QString path = ResolvePathCaseInsensitive(ProgramFolder() + QStringLiteral("/helppl/") + document);
    // A false result and an exception from shellOpen both leave this false, so both end in one of
    // the messages below.
    bool opened = false;
    resume([&] { opened = forms::shellOpen(path); });
    if (opened)
        return;
    // The file is looked at only after opening has failed, to tell a missing document from a
    // missing PDF program. A folder at that path counts as missing too.
    if (!QFileInfo(path).isFile())
        forms::MsgBox(QStringLiteral("The help document ") + path + QStringLiteral(" is missing."), forms::vbExclamation,
                      QStringLiteral("Help"));
    else
        forms::MsgBox(QStringLiteral("No program on this computer opens the help document (PDF).") + kCrLf + kCrLf +
                          QStringLiteral("The document is ") + path,
                      forms::vbInformation, QStringLiteral("Help"));
}

void frmMain::Command4_Click()
{
    if (companyShown(*this))
        run(ToolHooks().showCallTimer);
}

void frmMain::Command7_Click()
{
    if (!isAdministrator())
        return;
    Settings& settings = AppSettings();
    // The enabled states of Command8 and Command9 are stored before the administration window is
    // shown, so they describe the buttons as they stood when it was asked for. Each step has its
    // own resume: one that fails does not keep the next, or the window, from running.
    resume([&] { settings.bytNextWasEnabled = Command8.enabled() ? 1 : 0; });
    resume([&] { settings.bytPrevWasEnabled = Command9.enabled() ? 1 : 0; });
    resume([] { LoadSecuritySettings(); });
    run(ToolHooks().showAdmin);
}

// The right-click menu's entries into the sibling add-ins; the menu is offered only while the links
// command may run.
void frmMain::menEquip_Click() { run(HostActionHooks().viewInAddIn, 1); }
// The number selects the add-in, 1 to 4 in the order of these four handlers, and must stay in step
// with what viewInAddIn expects.
void frmMain::menInv_Click() { run(HostActionHooks().viewInAddIn, 2); }
void frmMain::menMaint_Click() { run(HostActionHooks().viewInAddIn, 3); }
void frmMain::menPurch_Click() { run(HostActionHooks().viewInAddIn, 4); }

void frmMain::cmdMail_Click()
{
    // Mailing depends on the company's name in Label2, not on the code that companyShown tests.
    if (!vb::Trim(Label2.caption()).isEmpty())
        run(HostActionHooks().mailCompany);
}

// ---- Host actions: each checks its own rights --------------------------------------------------------

void frmMain::Command25_Click() { run(HostActionHooks().createReminder); }
void frmMain::Command26_Click() { run(HostActionHooks().openCalendar); }
void frmMain::Command29_Click() { run(HostActionHooks().openMap); }
void frmMain::Picture24_Click() { run(HostActionHooks().openWebSite); }
void frmMain::Picture25_Click() { run(HostActionHooks().openMailLink); }

// ---- Picture zooms -----------------------------------------------------------------------------------

void frmMain::Image1_Click()
{
    // Image1 holds the company's logo, so without a company there is nothing to enlarge.
    if (companyShown(*this))
        resume([&] { ShowImageZoom(Image1.picture(), kZoomMinWidth, kZoomMinHeight); });
}

void frmMain::Image5_Click()
{
    // Image5 holds the photo that ShowContactPhoto loads for the selected person. No company test
    // is made here; both zooms share the same minimum size.
    resume([&] { ShowImageZoom(Image5.picture(), kZoomMinWidth, kZoomMinHeight); });
}
