/*
 * Fills in and shows the export, import and search windows, and refills the export window's
 * category list. The openers set up a window's controls before they show it, and each step goes
 * through its own resume call. The search differs in that its window may be on screen already, so
 * showing it is conditional.
 */
#include "exchange/exchange.h"

#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "exchange/frmSearch.h"

void OpenDataExport(const forms::Picture& header)
{
    resume([&] { forms::get<frmExport>().Picture3.setPicture(header); });
    resume([&] { forms::get<frmExport>().show(forms::vbModal); });
}

void OpenDataImport(const forms::Picture& header)
{
    resume([&] { forms::get<frmImport>().Picture3.setPicture(header); });
    resume([&] {
        frmImport& screen = forms::get<frmImport>();
        screen.Combo1.clear();
        screen.Combo1.addItem(QStringLiteral("Morv export file"));
    });
    resume([&] { forms::get<frmImport>().show(forms::vbModal); });
}

void OpenSearch()
{
    resume([&] { forms::get<frmSearch>().Text1.setText(QString()); });
    resume([&] { forms::get<frmSearch>().List1.clear(); });
    resume([] { band::CopyLogo<frmMain>(forms::get<frmSearch>().Picture2); });
    resume([&] {
        // A window shown already, detached, cannot be shown modally as well.
        frmSearch& search = forms::get<frmSearch>();
        if (!(search.visible() && !search.isModal()))
            search.show(forms::vbModal);
    });
    // A detached window skips the show call above, so this step is what gives its emptied text box
    // the focus.
    resume([&] { forms::get<frmSearch>().Text1.setFocus(); });
}

void FillExportCategoryList(const QStringList& withAll)
{
    // An export screen not loaded fills its list when it is next shown.
    frmExport* screen = forms::holder<frmExport>().peek();
    if (!screen)
        return;
    resume([&] {
        // Clearing first keeps a second call from doubling the entries.
        screen->Combo1.clear();
        for (const QString& category : withAll)
            screen->Combo1.addItem(category);
    });
}
