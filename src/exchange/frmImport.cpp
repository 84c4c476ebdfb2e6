/*
 * Reads companies or contacts from a file the user names and keeps the main window in step with
 * what was stored. Command3_Click checks the access level and inputs, notes what the main window
 * shows, and calls RunImport, which reports through a callback into List1. It then refreshes the
 * main window if anything was stored, and only afterwards reports a file that could not be read.
 * The form stays open after an import so that the status lines can be read, and a double click
 * opens one of them in a larger view.
 */
#include "exchange/frmImport.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "exchange/exchange_runs.h"
#include "common/header_band.h"
#include "platform/vb/variant.h"

frmImport::frmImport()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Frame1, Option1, Option2, Label2, Combo1, Label3, Text1, Command1,
                        List1, Command3, Command15);
    setCaption(QStringLiteral("Data Import"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 6120, 6300);

    band::Header(band::Look::Navy, Shape1, Picture3, Picture1, picFade, 6120, QStringLiteral("DATA IMPORT"), 120, 4060, 320, 1800);

    Frame1.setCaption(QStringLiteral(" Activity "));
    Frame1.move(120, 1110, 5775, 1095);
    Frame1.setBackColor(forms::RGB(224, 224, 224));
    Option1.setContainer(Frame1);
    Option1.setCaption(QStringLiteral("Import Company Data"));
    Option1.setToolTipText(QStringLiteral("Import Company data."));
    Option1.move(240, 270, 2520, 255);
    Option1.setValue(true);
    Option2.setContainer(Frame1);
    Option2.setCaption(QStringLiteral("Import Contact Data"));
    Option2.setToolTipText(QStringLiteral("Import Contact data."));
    Option2.move(3000, 270, 2520, 255);
    Label2.setContainer(Frame1);
    Label2.setCaption(QStringLiteral("Import Format:"));
    Label2.setBackStyle(forms::vbTransparent);
    Label2.move(240, 690, 1455, 255);
    Combo1.setContainer(Frame1);
    Combo1.setStyle(forms::vbComboDropdownList);
    Combo1.setSorted(true);
    Combo1.setToolTipText(QStringLiteral("Select import format."));
    Combo1.move(1740, 630, 3855, 315);

    Label3.setCaption(QStringLiteral("Load from File:"));
    Label3.setBackStyle(forms::vbTransparent);
    Label3.move(360, 2370, 1455, 255);
    // This box stands directly on the form, not in a frame, so its position is counted from the
    // form's own corner.
    Text1.setMaxLength(300);
    Text1.setToolTipText(QStringLiteral("Enter path and filename of the file to be imported."));
    Text1.move(1860, 2310, 3435, 315);
    Command1.move(5340, 2310, 375, 315);
    artwork::GlyphButton(Command1, QStringLiteral("..."), 23, 19);
    Command1.setToolTipText(QStringLiteral("Click to browse for a path / filename of the data import file."));

    List1.setFontName(QStringLiteral("Arial"));
    List1.setFontSize(6.75);
    List1.setToolTipText(QStringLiteral("Import status window."));
    List1.move(120, 2760, 5775, 2115);

    Command3.move(120, 5040, 580, 480);
    artwork::GlyphButton(Command3, QStringLiteral("GO"), 33, 26);
    Command3.setToolTipText(QStringLiteral("Click to perform the selected activity."));
    Command15.move(5315, 5040, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setCancel(true);
    Command15.setToolTipText(QStringLiteral("Click to close the data import screen."));

    // Connected after the controls are set up, so the first value given to Option1 above reaches
    // no handler.
    Load.connect(this, &frmImport::Form_Load);
    Command1.Click.connect(this, &frmImport::Command1_Click);
    Text1.KeyDown.connect(this, &frmImport::Text1_KeyDown);
    Command3.Click.connect(this, &frmImport::Command3_Click);
    Command15.Click.connect(this, &frmImport::Command15_Click);
    List1.DblClick.connect(this, &frmImport::List1_DblClick);
}

void frmImport::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, 4500, 370);
}

void frmImport::Command1_Click()
{
    resume([&] {
        cd1.setFilter(QStringLiteral("Text File"));
        cd1.setFileName(QStringLiteral("*.TXT"));
        cd1.setDialogTitle(QStringLiteral("Select Import File:"));
        cd1.setFlags(0);
        cd1.showSave();
        const QString chosen = vb::Trim(cd1.fileName());
        // The name is compared in upper case, so "*.txt" counts as no choice just as "*.TXT" does,
        // and Text1 is left alone.
        if (vb::UCase(chosen) == QStringLiteral("*.TXT") || chosen.isEmpty())
            return;
        Text1.setText(cd1.fileName());
    });
}

void frmImport::Text1_KeyDown(int& KeyCode, int)
{
    // F2 in the filename box opens the same dialog as the browse button, provided that button is
    // enabled.
    if (KeyCode == forms::vbKeyF2 && Command1.enabled())
        Command1_Click();
}

void frmImport::Command3_Click()
{
    // The screen is the administrator's; a handler run any other way still refuses everyone else.
    if (AccessLevelOf(Host().strAccessLevel) != 2) {
        forms::MsgBox(QStringLiteral("You do not have access to this feature."), forms::vbOKOnly | forms::vbCritical,
                      QStringLiteral("Invalid Access"));
        return;
    }
    // A missing format or filename gives no message; the focus simply moves to the control that
    // needs filling.
    if (vb::Trim(Combo1.text()).isEmpty()) {
        resume([&] { Combo1.setFocus(); });
        return;
    }
    if (vb::Trim(Text1.text()).isEmpty()) {
        resume([&] { Text1.setFocus(); });
        return;
    }
    // Removes the lines of an earlier run, so the list tells of this import alone.
    resume([&] { List1.clear(); });
    const exchange::ImportKind kind = Option1.value() ? exchange::ImportKind::Company : exchange::ImportKind::Contact;
    // The filter, the company and whether one is shown are noted before the import, because the
    // refresh below needs the state the user had, not what the main window holds afterwards.
    const QString filter = FilterCategory();
    const QString shown = SelectedCompany();
    const bool showing = !ShownCode().isEmpty();
    bool stored = false;
    // Two results come back: the return value tells whether the file could be read, and stored
    // whether rows reached the database. They are handled separately, so rows stored by a run that
    // then returns false still lead to a refresh.
    const bool read = RunImport(kind, vb::Trim(Text1.text()), [&](const QString& status) { List1.addItem(status); }, &stored);
    // The main window shows the rows as stored now, its filter and company kept.
    if (stored && kind == exchange::ImportKind::Company) {
        // A blank filter is passed as no filter at all, while one such as "HOTELS" is passed on as
        // it stands.
        RefreshAfterCompanyChange(
            CompanyChange::dataReplaced(vb::Trim(filter).isEmpty() ? std::nullopt : std::optional<QString>(filter)));
        // Selects the earlier company again after the refresh, but only if one was shown; with an
        // empty ShownCode there is nothing to return to.
        if (showing)
            resume([&] { SelectCompany(shown); });
    } else if (stored && showing) {
        // Contacts appear only with a company, so just the people of the shown one are refreshed,
        // and nothing is done when none is shown.
        RefreshAfterCompanyChange(CompanyChange::peopleChanged(shown, filter));
    }
    if (!read) {
        // Comes after the refresh, so the main window is already up to date while this box waits
        // for an answer.
        forms::MsgBox(QStringLiteral("Invalid file and / or path."), forms::vbOKOnly | forms::vbCritical,
                      QStringLiteral("Invalid File"));
        resume([&] { Text1.setFocus(); });
    }
}

void frmImport::Command15_Click()
{
    unload();
}

void frmImport::List1_DblClick()
{
    resume([&] {
        const QString line = List1.text();
        frmDataZoom& zoom = forms::get<frmDataZoom>();
        // The text is set before the form is shown, because a modal show returns only once the
        // zoom window has been closed.
        zoom.Text1.setText(line);
        zoom.show(forms::vbModal);
    });
}
