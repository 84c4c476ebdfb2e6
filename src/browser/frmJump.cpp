/*
 * A small borderless panel that moves the main window to a company by its position in the Combo2
 * list. Record numbers count from 1 and list indexes from 0, so each crossing between them adds or
 * takes off one. The scroll bar writes its value into Text1 and the matching name into Label2; the
 * jump itself reads only Text1, so a typed number counts as much as a scrolled one. The list
 * belongs to frmMain and is read afresh each time, not copied.
 */
#include "browser/frmJump.h"

#include "browser/artwork.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "platform/vb/variant.h"

frmJump::frmJump()
{
    FORMS_NAME_CONTROLS(Label1, picFade, Text1, HScroll1, Shape1, Label2, Command1, Command5);
    setBorderStyle(forms::vbBSNone);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 2775, 1710);
    // Manual placement leaves the position to whoever shows the panel.
    setStartUpPosition(forms::vbStartUpManual);

    // The form has no border and so no title bar; this label stands in for one.
    Label1.move(0, 0, 2775, 285);
    Label1.setBackColor(forms::RGB(0, 0, 128));
    Label1.setForeColor(forms::vbWhite);
    Label1.setFontName(QStringLiteral("Arial"));
    Label1.setFontBold(true);
    Label1.setCaption(QStringLiteral("  Jump to Record #:"));
    band::Fade(picFade, 0, 285, 2775);
    Text1.move(120, 480, 1095, 315);
    Text1.setMaxLength(6);
    Text1.setToolTipText(QStringLiteral("Record number."));
    HScroll1.move(1320, 480, 1335, 315);
    Shape1.move(120, 900, 2535, 255);
    Shape1.setShape(forms::vbShapeRoundedRectangle);
    Shape1.setBackStyle(forms::vbOpaque);
    Shape1.setBackColor(forms::RGB(192, 192, 192));
    Label2.move(180, 930, 2415, 210);
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setFontName(QStringLiteral("Arial"));
    Label2.setFontSize(8.25);
    Label2.setToolTipText(QStringLiteral("Company name for entered record number."));
    Command1.move(1420, 1200, 580, 420);
    artwork::GlyphButton(Command1, QStringLiteral("GO"), 33, 22);
    Command1.setToolTipText(QStringLiteral("Jump to entered record number."));
    Command5.move(2080, 1200, 580, 420);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 22);
    Command5.setCancel(true);
    Command5.setToolTipText(QStringLiteral("Close jump menu."));

    Load.connect(this, &frmJump::Form_Load);
    HScroll1.Change.connect(this, &frmJump::HScroll1_Change);
    // Scroll is raised while the thumb is dragged and Change once it has settled; handling both
    // keeps the number and name in step during the drag.
    HScroll1.Scroll.connect(this, &frmJump::HScroll1_Change);
    Text1.GotFocus.connect(this, &frmJump::Text1_GotFocus);
    Text1.KeyPress.connect(this, &frmJump::Text1_KeyPress);
    Label2.DblClick.connect(this, &frmJump::Label2_DblClick);
    Command1.Click.connect(this, &frmJump::Command1_Click);
    Command5.Click.connect(this, &frmJump::Command5_Click);
}

void frmJump::Form_Load()
{
    frmMain& main = forms::get<frmMain>();
    resume([&] { picFade.setPicture(main.picFade.picture()); });
    resume([&] { HScroll1.setMin(1); });
    // The range comes before the value, which has to lie within it. With 120 companies and index 4
    // selected, the bar runs from 1 to 120 and stands at 5.
    resume([&] { HScroll1.setMax(main.Combo2.listCount()); });
    resume([&] { HScroll1.setValue(main.Combo2.listIndex() + 1); });
    // A value that did not change raises no Change: show the position anyway.
    resume([&] { HScroll1_Change(); });
}

void frmJump::HScroll1_Change()
{
    resume([&] { Text1.setText(QString::number(HScroll1.value())); });
    resume([&] {
        // Takes the number back from the text just written: record 5 shows the entry at index 4.
        const QString name = forms::get<frmMain>().Combo2.list(static_cast<int>(vb::Val(Text1.text())) - 1);
        Label2.setCaption(name);
        Label2.setToolTipText(name);
    });
}

void frmJump::Text1_GotFocus()
{
    resume([&] {
        Text1.setSelStart(0);
        // The old number is marked, so that typing replaces it.
        Text1.setSelLength(static_cast<int>(vb::Trim(Text1.text()).size()));
    });
}

void frmJump::Text1_KeyPress(int& KeyAscii)
{
    // Enter is used up here and jumps at once, as no button on this form is the default.
    if (KeyAscii == forms::vbKeyReturn) {
        KeyAscii = 0;
        Command1_Click();
        return;
    }
    // Codes below 10 pass, which keeps Backspace (8) and Tab (9) working; above that only digits
    // do. Ctrl+V arrives as 22 and is dropped.
    if (KeyAscii >= 10 && (KeyAscii < '0' || KeyAscii > '9'))
        KeyAscii = 0;
}

void frmJump::Label2_DblClick()
{
    resume([&] {
        frmDataZoom& zoom = forms::get<frmDataZoom>();
        zoom.Text1.setText(Label2.caption());
        zoom.show(forms::vbModal);
    });
}

void frmJump::Command1_Click()
{
    if (vb::Trim(Text1.text()).isEmpty()) {
        resume([&] { Text1.setFocus(); });
        return;
    }
    forms::ComboBox& companies = forms::get<frmMain>().Combo2;
    const double number = vb::Val(Text1.text());
    // Compared as a double, before the cast to an index. Text that gives 0 fails the first test,
    // and with an empty list every number fails the second.
    if (number < 1 || number > companies.listCount()) {
        forms::MsgBox(QStringLiteral("Invalid record number."), forms::vbCritical, QStringLiteral("Invalid Value"));
        resume([&] { Text1.setFocus(); });
        resume([&] {
            Text1.setSelStart(0);
            Text1.setSelLength(static_cast<int>(Text1.text().size()));
        });
        return;
    }
    // Selecting in the main window's own combo box is what changes the company; record 5 becomes
    // index 4.
    resume([&] { companies.setListIndex(static_cast<int>(number) - 1); });
    unload();
}

void frmJump::Command5_Click()
{
    unload();
}
