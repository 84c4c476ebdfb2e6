/*
 * Displays one text value in a large scrolling box, with its length and a button that copies it. A
 * caller gets the form, sets Text1 and then shows it; the length is taken on activation, so text
 * set later is not counted until the next one. All positions that depend on the window's size come
 * from Form_Resize, which the constructor also runs once. The SQL button stays hidden unless a
 * caller makes it visible, and then hands the text back through ToolHooks.
 */
#include "browser/frmDataZoom.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"

frmDataZoom::frmDataZoom()
{
    FORMS_NAME_CONTROLS(picFade, Text1, Label1, Label2, Command17, Command1, cmdCancel);
    setCaption(QStringLiteral("Data Zoom"));
    setBorderStyle(forms::vbFixedSingle);
    setMaxButton(true);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 8655, 6120);

    band::Fade(picFade, -100, 0, 8855);
    Text1.setMultiLine(true);
    Text1.setScrollBars(forms::vbVertical);
    // Locked text can be selected and copied but not typed over; a caller that wants edits has to
    // unlock it.
    Text1.setLocked(true);
    Text1.setFontName(QStringLiteral("Arial"));
    Text1.setFontSize(9);
    Text1.move(120, 240, 8315, 4760);
    Text1.setToolTipText(QStringLiteral("Data contents."));
    for (forms::Label* l : {&Label1, &Label2}) {
        l->setBackStyle(forms::vbTransparent);
        l->setFontName(QStringLiteral("Arial"));
        l->setFontSize(8.25);
        l->setFontBold(true);
        l->setAutoSize(true);
    }
    Label1.setCaption(QStringLiteral("Data Length:"));
    Label1.move(120, 4970);
    Label2.setCaption(QStringLiteral("0 characters."));
    Label2.move(1320, 4970);
    const std::initializer_list<std::pair<forms::CommandButton*, const char*>> buttons{
        {&Command17, "SQL"}, {&Command1, "COPY"}, {&cmdCancel, "X"}};
    for (const auto& [button, glyph] : buttons) {
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        // The left edge of 0 is provisional: Form_Resize sets the buttons side by side.
        button->move(0, 5020, 580, 480);
    }
    Command17.setVisible(false);
    Command17.setToolTipText(QStringLiteral("Overwrite existing SQL command."));
    Command1.setToolTipText(QStringLiteral("Copy zoom window contents to your clipboard."));
    cmdCancel.setToolTipText(QStringLiteral("Close the zoom window."));
    cmdCancel.setCancel(true);

    Load.connect(this, &frmDataZoom::Form_Load);
    Activate.connect(this, &frmDataZoom::Form_Activate);
    Resize.connect(this, &frmDataZoom::Form_Resize);
    Command1.Click.connect(this, &frmDataZoom::Command1_Click);
    Command17.Click.connect(this, &frmDataZoom::Command17_Click);
    cmdCancel.Click.connect(this, &frmDataZoom::cmdCancel_Click);
    Form_Resize();
}

void frmDataZoom::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
}

void frmDataZoom::Form_Activate()
{
    // QString counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    resume([&] { Label2.setCaption(QString::number(Text1.text().size()) + QStringLiteral(" characters.")); });
}

void frmDataZoom::Form_Resize()
{
    const double W = width();
    const double H = height();
    // With its left edge at -100, the extra 200 lets the band run 100 past the window on both
    // sides.
    resume([&] { picFade.setWidth(W + 200); });
    resume([&] { Text1.setWidth(W - 340); });
    resume([&] { Text1.setHeight(H - 1360); });
    // The buttons are chained from the right, so cmdCancel must move first, then Command1, then
    // Command17. At a width of 8655 their left edges are 7865, 7205 and 6545.
    resume([&] { cmdCancel.move(W - 790, H - 1100); });
    resume([&] { Command1.move(cmdCancel.left() - 660, cmdCancel.top()); });
    resume([&] { Command17.move(Command1.left() - 660, cmdCancel.top()); });
    resume([&] { Label1.setTop(H - 1150); });
    resume([&] { Label2.setTop(H - 1150); });
}

void frmDataZoom::Command1_Click()
{
    resume([&] { forms::clipboard().clear(); });
    resume([&] { forms::clipboard().setText(Text1.text()); });
}

// Only the report editor shows this button; its SQL box takes the edited text.
void frmDataZoom::Command17_Click()
{
    // The text is handed over before the form is unloaded, while Text1 still holds it.
    resume([&] { ToolHooks().overwriteReportSql(Text1.text()); });
    unload();
}

void frmDataZoom::cmdCancel_Click()
{
    unload();
}
