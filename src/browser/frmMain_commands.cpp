// The main window's company commands: add, edit, copy, delete, save notes and rating, the rating
// picker, the attributes and the associated companies. Each handler decides whether the command may
// run; the windows that do the work belong to the company records and the associations.
#include "browser/frmMain.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "platform/vb/variant.h"


namespace {

template <typename... Args>
void run(const Hook<void(Args...)>& hook, Args... args)
{
    resume([&] { hook(args...); });
}

}  // namespace

void frmMain::connectCompanyCommands()
{
    Command14.Click.connect(this, &frmMain::Command14_Click);
    Command12.Click.connect(this, &frmMain::Command12_Click);
    Command19.Click.connect(this, &frmMain::Command19_Click);
    Command13.Click.connect(this, &frmMain::Command13_Click);
    Command17.Click.connect(this, &frmMain::Command17_Click);
    Picture12.Click.connect(this, &frmMain::Picture12_Click);
    menAttributes.Click.connect(this, &frmMain::menAttributes_Click);
    Command2.Click.connect(this, &frmMain::Command2_Click);
}

bool frmMain::CompanyShown() const { return !vb::Trim(Label22.caption()).isEmpty(); }

// The rights are tested here again, not only through the buttons' state: a button enabled by some
// other path still refuses a user without the right.
void frmMain::Command14_Click()
{
    if (!MayAddCompanies())
        return;
    run(CompanyCommandHooks().addCompany);
}

void frmMain::Command12_Click()
{
    if (!MayEditCompanies() || !CompanyShown())
        return;
    run(CompanyCommandHooks().editCompany);
}

void frmMain::Command19_Click()
{
    if (!MayAddCompanies() || !CompanyShown())
        return;
    run(CompanyCommandHooks().copyCompany);
}

void frmMain::Command13_Click()
{
    if (!MayDeleteCompanies() || !CompanyShown())
        return;
    run(CompanyCommandHooks().deleteCompany);
}

void frmMain::Command17_Click()
{
    if (vb::Trim(Label2.caption()).isEmpty()) {
        forms::MsgBox(QStringLiteral("A save cannot be performed because there is no company displayed.\r\n"
                                     "A company must be selected/visible before this function can be performed."),
                      forms::vbCritical, QStringLiteral("No Company"));
        return;
    }
    run(CompanyCommandHooks().saveNotesAndRating);
}

void frmMain::Picture12_Click()
{
    if (!CompanyShown())
        return;
    // levels compared as text: any other text passes
    const QString& level = Host().strAccessLevel;
    if (level == QLatin1String("0") || (level == QLatin1String("1") && AppSettings().bytModRate == 0))
        return;
    run(CompanyCommandHooks().showRatingPicker);
}

void frmMain::menAttributes_Click()
{
    run(CompanyCommandHooks().showAttributes);
}

void frmMain::Command2_Click()
{
    if (!CompanyShown())
        return;
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    const bool mayEdit = level == 2 || (level == 1 && AppSettings().bytConAssoc == 1);
    run(CompanyCommandHooks().showAssociatedCompanies, mayEdit);
}
