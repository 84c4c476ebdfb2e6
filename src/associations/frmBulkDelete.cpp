/*
 * Lets an administrator pick one category in a modal dialog and delete every entry under it. The
 * category names come from outside through FillBulkDeleteCategories: they go straight into the
 * combo when the dialog is loaded, otherwise they wait in pendingCategories until Form_Load takes
 * them. The delete button checks for a choice, the access level and a Yes before it calls
 * DeleteCategoryCompanies. Logging, refreshing, the success message and closing follow only when
 * that call returns true.
 */
#include "associations/frmBulkDelete.h"

#include "common/header_band.h"
#include "associations/association_writes.h"
#include "associations/associations.h"
#include "associations/window_look.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "platform/vb/variant.h"

#include <optional>
#include <utility>

namespace {
// The leading space belongs to the value, so text without it is a different string.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");
}

void ShowBulkDelete(const forms::Picture& headerPicture)
{
    frmBulkDelete& dialog = forms::get<frmBulkDelete>();
    resume([&] { dialog.Picture3.setPicture(headerPicture); });
    dialog.show(forms::vbModal);
}

namespace {

// The categories handed over while the dialog was not built: it takes them when it is built.
std::optional<QStringList>& pendingCategories()
{
    // One list lives for the whole program run. The optional tells "nothing handed over" apart
    // from "an empty list handed over".
    static std::optional<QStringList> categories;
    return categories;
}

void fillCategories(frmBulkDelete& dialog, const QStringList& categories)
{
    // Clearing first makes a second fill replace the entries instead of appending them again.
    dialog.Combo1.clear();
    for (const QString& category : categories)
        dialog.Combo1.addItem(category);
}

}  // namespace

// A list handed over before loading overwrites one still waiting, so the last one wins.
void FillBulkDeleteCategories(const QStringList& categories)
{
    frmBulkDelete* dialog = forms::holder<frmBulkDelete>().peek();
    if (dialog && dialog->isLoaded())
        fillCategories(*dialog, categories);
    else
        pendingCategories() = categories;
}

frmBulkDelete::frmBulkDelete()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture2, picFade, Label1, Combo1, Picture1, Label2, Label3, Command1, Command5);
    setCaption(QStringLiteral("Bulk Delete"));
    look::DialogWithoutCloseBox(*this);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    look::SetInnerSize(*this, 5160, 4665);

    band::Header(band::Look::White, Shape1, Picture3, Picture2, picFade, width(), QStringLiteral("BULK DELETE"), 100, 0);
    Picture2.move(width() - Picture2.width() - 240, 310);
    look::Caption(Label1, QStringLiteral("Select category to delete all associated entries:"));
    Label1.move(120, 1200);
    Combo1.setStyle(forms::vbComboDropdownList);
    // The combo orders the entries itself, so an index need not match the list handed in. The
    // delete handler therefore works from the text.
    Combo1.setSorted(true);
    Combo1.move(120, 1440, 4890, 315);
    Combo1.setToolTipText(QStringLiteral("Select the category you would like to delete all associated entries."));

    Picture1.move(120, 1920, 4890, 1815);
    Picture1.setBorderStyle(forms::vbBSNoBorder);
    Picture1.setBackColor(forms::RGB(192, 0, 0));
    for (forms::Label* label : {&Label2, &Label3}) {
        // The container is set before the moves below, whose coordinates count from the panel's
        // corner. Label2 ends at 120 + 960 = 1080 and Label3 at 1140 + 600 = 1740, inside the
        // panel's height of 1815.
        label->setContainer(Picture1);
        label->setBackStyle(forms::vbTransparent);
        label->setForeColor(forms::vbWhite);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontBold(true);
        label->setWordWrap(true);
    }
    Label2.move(120, 120, 4650, 960);
    Label2.setCaption(QStringLiteral("Performing this function will delete all entries associated to the selected category. "
                                     "Once completed, you will not be able to recover the data that has been deleted!"));
    Label3.move(120, 1140, 4650, 600);
    Label3.setCaption(QStringLiteral("Prior to running this function, it is recommended that you perform a backup of your "
                                     "current database."));

    look::PictureButton(Command1, QStringLiteral("DEL"), QStringLiteral("Click to begin bulk delete."));
    look::PictureButton(Command5, QStringLiteral("X"), QStringLiteral("Click here to close screen."));
    // Escape closes the dialog without deleting.
    Command5.setCancel(true);
    Command1.move(3780, 3960);
    Command5.move(4440, 3960);

    Load.connect(this, &frmBulkDelete::Form_Load);
    Command1.Click.connect(this, &frmBulkDelete::Command1_Click);
    Command5.Click.connect(this, &frmBulkDelete::Command5_Click);
}

void frmBulkDelete::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, width() - Picture2.width() - 190, 360);
    resume([&] { Combo1.setDropDownHeight(240); });
    // The exchange takes the waiting list and leaves none behind, so a later load cannot fill the
    // combo from an old one.
    if (std::optional<QStringList> categories = std::exchange(pendingCategories(), std::nullopt))
        fillCategories(*this, *categories);
}

// The administration screen opens only for administrators; the deletion asks again itself.
void frmBulkDelete::Command1_Click()
{
    // With nothing selected the text is empty and the click does nothing. The trimmed name serves
    // the question, the deletion and the log alike.
    const QString category = vb::Trim(Combo1.text());
    if (category.isEmpty())
        return;
    if (AccessLevelOf(Host().strAccessLevel) != 2)
        return;
    // No is the default button, so pressing Enter by reflex does not start the deletion.
    const int answer = forms::MsgBox(QStringLiteral("You are about to delete all entries associated with the ") + category +
                                         QStringLiteral(" category.\r\n\r\nAre you sure you want to do this?"),
                                     forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2,
                                     QStringLiteral("Delete Items?"));
    if (answer != forms::vbYes)
        return;
    const bool deleted = DeleteCategoryCompanies(category);
    // After a failed deletion the dialog stays open, and nothing is logged or refreshed.
    if (!deleted)
        return;
    WriteHostLog(QStringLiteral("Bulk Delete: ") + category + QStringLiteral(" category."));
    RefreshAfterCompanyChange(CompanyChange::dataReplaced(kAllCategories));
    resume([] { forms::MsgBox(QStringLiteral("Bulk deletion has been completed."), forms::vbInformation, QStringLiteral("Success")); });
    resume([&] { unload(); });
}

void frmBulkDelete::Command5_Click()
{
    unload();
}
