#include "output/frmPrint.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/paths.h"
#include "output/printouts.h"

#include <algorithm>

frmPrint::frmPrint()
{
    FORMS_NAME_CONTROLS(Picture1, Picture5, Picture3, Picture4, Picture2, Command1, wb, Picture6, Label1);
    setCaption(QStringLiteral("Print (Print Preview)"));
    setBackColor(forms::vbWhite);
    // Wherever no window manager maximises the preview, it still shows an A4 page's width (8.27
    // inches, with the browser's margins and scroll bar), within the screen and in its middle.
    const forms::Screen& area = forms::screen();
    const double width = std::max(6930.0, std::min(8.27 * 1440 + 900, area.width()));
    const double height = std::max(6000.0, std::min(10800.0, area.height() - 600));
    move(std::max(0.0, (area.width() - width) / 2), std::max(0.0, (area.height() - height) / 2), width, height);

    Picture1.setBackColor(forms::RGB(0xE0, 0xE0, 0xE0));
    Picture1.setBorderStyle(forms::vbBSNoBorder);
    Picture1.move(-270, -45, 7170, 735);
    Picture5.setContainer(Picture1);
    band::TitlePicture(Picture5, 270, 45, 2595, 600, QStringLiteral("PRINT PREVIEW"), 173, 40, forms::RGB(0xE0, 0xE0, 0xE0));
    Picture5.setToolTipText(QStringLiteral("Click to send contents to printer."));
    const std::initializer_list<std::tuple<forms::PictureBox*, double, const char*, const char*>> buttons{
        {&Picture3, 3015, "PRINT", "Click to send contents to printer."},
        {&Picture4, 5355, "DIALOG", "Print via Printer dialog."},
        {&Picture2, 6030, "X", "Click to close print preview."},
    };
    for (const auto& [button, left, glyph, tip] : buttons) {
        button->setContainer(Picture1);
        button->setBorderStyle(forms::vbBSNoBorder);
        button->move(left, 135, 600, 480);
        button->setPicture(artwork::ButtonFace(QString::fromLatin1(glyph), 40, 32));
        button->setToolTipText(QString::fromLatin1(tip));
    }
    Command1.setContainer(Picture1);
    Command1.setCaption(QStringLiteral("Cancel"));
    Command1.setCancel(true);
    Command1.move(-200, 135, 135, 375);

    wb.move(0, 680, 6660, 5205);
    wb.setBuddyName(QStringLiteral("Print Preview"));
    // Picture paths in a page match their files without regard to case, as stored paths are upper case.
    wb.setFileResolver([](const QString& path) { return ResolvePathCaseInsensitive(path); });

    Picture6.setBackColor(forms::RGB(0xC0, 0xC0, 0xC0));
    Picture6.setBorderStyle(forms::vbBSNoBorder);
    Picture6.move(0, 5625, 6900, 420);
    Label1.setContainer(Picture6);
    Label1.setCaption(QStringLiteral("Size: UNDEFINED"));
    Label1.setFontName(QStringLiteral("Arial"));
    Label1.setFontSize(6.75);
    Label1.setForeColor(0x00800000);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.move(120, 90, 3000, 225);

    Activate.connect(this, &frmPrint::Form_Activate);
    Resize.connect(this, &frmPrint::Form_Resize);
    Picture2.Click.connect(this, &frmPrint::Picture2_Click);
    Picture3.Click.connect(this, &frmPrint::Picture3_Click);
    Picture4.Click.connect(this, &frmPrint::Picture4_Click);
    Command1.Click.connect(this, &frmPrint::Command1_Click);
}

void frmPrint::layOut()
{
    const double W = width();
    // The status band sits on the inner area's bottom edge, whatever frame the desktop draws.
    resume([&] { Picture6.setTop(scaleHeight() - Picture6.height()); });
    resume([&] { Picture6.setWidth(W + 200); });
    resume([&] { wb.setHeight(Picture6.top() - wb.top() + 30); });
    resume([&] { wb.setLeft(0); });
    // The design's W - 70 runs past the inner edge of this desktop's frame: the browser ends at that edge.
    resume([&] { wb.setWidth(std::min(W - 70, scaleWidth())); });
    resume([&] { Picture1.setWidth(W + 200); });
    resume([&] { Picture2.setLeft(W - 100 - Picture2.width()); });
}

void frmPrint::Form_Activate()
{
    resume([&] { wb.setVisible(false); });
    layOut();
    resume([&] { refresh(); });
    resume([&] { forms::get<frmMain>().setMousePointer(forms::vbArrow); });
    resume([&] { wb.setVisible(true); });
    if (Printing().bytPrintNow == 1) {
        PrintBrowserPage(0);
        resume([&] { unload(); });
    }
}

void frmPrint::Form_Resize()
{
    if (AppSettings().bytPPreview == 1)
        return;
    if (windowState() == forms::vbNormal)
        resume([&] { setWindowState(forms::vbMaximized); });
    // The window reaches its maximised size after it has become active: the preview follows it.
    if (Printing().bytPrintNow == 0)
        layOut();
}

void frmPrint::Picture3_Click()
{
    PrintBrowserPage(0);
    resume([&] { unload(); });
}

void frmPrint::Picture4_Click()
{
    PrintBrowserPage(1);
    resume([&] { unload(); });
}

void frmPrint::Picture2_Click() { resume([&] { unload(); }); }

void frmPrint::Command1_Click() { resume([&] { unload(); }); }

namespace {
void pointers(int pointer)
{
    resume([&] { forms::get<frmPrint>().setMousePointer(pointer); });
    resume([&] { forms::get<frmMain>().setMousePointer(pointer); });
    resume([&] {
        if (const auto contact = OutputHooks().contactForm(); contact && contact->form)
            contact->form->setMousePointer(pointer);
    });
}
}  // namespace

void PrintBrowserPage(uint8_t showDialog)
{
    pointers(forms::vbHourglass);
    // The page is complete once the browser has loaded it, which it does before the window opens; the
    // messages waiting meanwhile run once before the page goes to the printer.
    resume([] { forms::DoEvents(); });
    bool printed = false;
    resume([&] {
        printed = forms::get<frmPrint>().wb.execWB(forms::OLECMDID_PRINT, showDialog != 0
                                                                             ? forms::OLECMDEXECOPT_DODEFAULT
                                                                             : forms::OLECMDEXECOPT_DONTPROMPTUSER);
    });
    Printing().blnLastPrinted = printed;
    pointers(forms::vbArrow);
}
