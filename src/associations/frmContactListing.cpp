/*
 * Shows companies with check boxes and saves which of them are associated with one company.
 * Whoever fills the window sets company, List1, companies and tickedAtLoad together, and the save
 * matches the last three by position. Command17_Click sends only the changed ticks to
 * SaveAssociations, then reloads what the other windows show and closes. Form_Resize repeats the
 * constructor's offsets so the layout holds at other sizes.
 */
#include "associations/frmContactListing.h"

#include "common/header_band.h"
#include "associations/associations.h"
#include "associations/window_look.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "companies/last_update.h"
#include "data/company_rows.h"

frmContactListing::frmContactListing()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Label1, List1, Command17, Command5);
    setCaption(QStringLiteral("Company Listing"));
    look::MaximiseBoxOnly(*this, false);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    look::SetInnerSize(*this, 9435, 8730);

    band::Header(band::Look::White, Shape1, Picture3, Picture1, picFade, width(), QStringLiteral("COMPANIES"), 170, width() - 2830);
    Shape1.setWidth(width() + 800);
    look::Caption(Label1, QStringLiteral("Select all companies associated with the current company:"));
    Label1.move(120, 1140);
    List1.setStyle(forms::vbListBoxCheckbox);
    List1.move(120, 1380, width() - 330, height() - 2450);
    List1.setToolTipText(QStringLiteral("Company listing."));

    look::PictureButton(Command17, QStringLiteral("SAVE"), QStringLiteral("Click to save associations."));
    look::PictureButton(Command5, QStringLiteral("X"), QStringLiteral("Close the company listing screen."));
    Command5.setCancel(true);
    Command17.move(120, height() - 1060);
    Command5.move(width() - 800, height() - 1060);

    Load.connect(this, &frmContactListing::Form_Load);
    Resize.connect(this, &frmContactListing::Form_Resize);
    Command17.Click.connect(this, &frmContactListing::Command17_Click);
    Command5.Click.connect(this, &frmContactListing::Command5_Click);
}

void frmContactListing::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
}

// The list starts at 1380 and is H - 2450 high, so it ends at H - 1070, just 10 above the buttons
// at H - 1060. Changing one of these offsets means changing its twin in the constructor.
void frmContactListing::Form_Resize()
{
    const double W = width();
    const double H = height();
    resume([&] { List1.setWidth(W - 330); });
    resume([&] { List1.setHeight(H - 2450); });
    resume([&] { Shape1.setWidth(W + 800); });
    resume([&] {
        if (look::LargeFonts())
            Picture1.move(W - 2390, 350);
        else
            Picture1.setLeft(W - 2830);
    });
    resume([&] { Command17.setTop(H - 1060); });
    resume([&] { Command5.setTop(H - 1060); });
    resume([&] { Command5.setLeft(W - 800); });
}

void frmContactListing::Command17_Click()
{
    AssociationEdit edit;
    edit.company = company;
    // The loop stops at the shorter of the list and companies. tickedAtLoad must be at least that
    // long, as its index is not tested.
    for (int i = 0; i < List1.listCount() && static_cast<std::size_t>(i) < companies.size(); ++i) {
        const bool ticked = List1.selected(i);
        // Ticks of yes, no, yes at load and yes, yes, no now put the second company in ticked and
        // the third in unticked; the first is not sent.
        if (ticked != tickedAtLoad[static_cast<std::size_t>(i)])
            (ticked ? edit.ticked : edit.unticked).push_back(companies[static_cast<std::size_t>(i)]);
    }
    const AssociationSaveOutcome outcome = SaveAssociations(edit);
    // When nothing was stored the window stays open with the user's ticks as they are.
    if (!outcome.stored)
        return;
    if (outcome.companyGone) {
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was saved."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }
    // Skipped companies do not stop the save: after the notice the reload, the log entry and the
    // closing still run.
    if (!outcome.skipped.isEmpty())
        ShowCompaniesSkipped(QStringLiteral("These companies no longer exist. Another user has deleted them:"),
                             outcome.skipped, QStringLiteral("They were not associated. The other associations were saved."));
    resume([] { LoadAssociatedCompanies(); });
    resume([] { ShowStamp(); });
    resume([&] { WriteHostLog(QStringLiteral("Updated associations: ") + ShownName()); });
    resume([&] { unload(); });
}

void frmContactListing::Command5_Click()
{
    unload();
}
