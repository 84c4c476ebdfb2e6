/*
 * Lets the user choose between the standard header image and one of their own for printouts, and
 * saves that choice. Command1_Click picks and checks the image file and puts its path in Text1,
 * the preview handlers show a picture enlarged, and Command16_Click checks the choice and hands it
 * to SaveReportHeaderSettings. The two options switch the buttons for the user's own image on and
 * off. The constructor ends by showing the choice already read, so it must have built the controls
 * and connected the handlers by then.
 */
#include "output/frmReports.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/windows_helpers.h"
#include "data/paths.h"
#include "output/report_header.h"
#include "platform/vb/variant.h"

namespace {
// Serves twice in Command1_Click: as the name the file dialog starts with and as the sign that
// nothing was picked. It is in capitals because it is compared with an upper-cased name.
const QString kImagePattern = QStringLiteral("*.BMP;*.JPG;*.GIF");
}

frmReports::frmReports()
{
    FORMS_NAME_CONTROLS(Shape1, Picture1, Picture4, picFade, Frame1, Option1, Image1, Option2, Text1, Command1, Command2,
                        Frame2, List1, Command16, Command15);
    setCaption(QStringLiteral("Reporting Options"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::vbWhite);
    // The design's 6780 twips end above its buttons' bottom: a little taller shows them whole.
    move(0, 0, 6165, 6930);

    Shape1.setBackStyle(forms::vbOpaque);
    Shape1.setBackColor(forms::vbBlack);
    Shape1.setBorderStyle(0);
    Shape1.move(0, 0, 6165, 840);
    band::Logo(Picture1, false, 840);
    band::TitlePicture(Picture4, 3195, 180, 2700, 480, QStringLiteral("REPORTING OPTIONS"), 180, 32, forms::vbBlack);
    band::Fade(picFade, 0, 840, 6165);

    Frame1.setCaption(QStringLiteral(" Report Header "));
    Frame1.setBackColor(forms::vbWhite);
    Frame1.move(120, 1020, 5835, 2175);
    // Controls put in a frame are placed relative to it, so the container is set before the
    // position.
    Option1.setContainer(Frame1);
    Option1.setCaption(QStringLiteral("Use standard header on all printouts."));
    Option1.setToolTipText(QStringLiteral("Select this option to use the standard header on printouts."));
    Option1.setBackColor(forms::vbWhite);
    Option1.move(120, 240, 5400, 255);
    Image1.setContainer(Frame1);
    Image1.setStretch(true);
    Image1.setBorderStyle(forms::vbBSFixedSingle);
    Image1.setToolTipText(QStringLiteral("Standard header image."));
    Image1.move(360, 540, 5160, 615);
    Option2.setContainer(Frame1);
    Option2.setCaption(QStringLiteral("Use your own defined header on all printouts."));
    Option2.setToolTipText(QStringLiteral("Select this option to use your own header on printouts."));
    Option2.setBackColor(forms::vbWhite);
    Option2.move(120, 1290, 5400, 255);
    Text1.setContainer(Frame1);
    // The path cannot be typed. A new one comes from Command1_Click, which checks the file's
    // ending.
    Text1.setLocked(true);
    Text1.setMaxLength(255);
    Text1.setToolTipText(QStringLiteral("Displays the path to your selected image file."));
    Text1.move(360, 1650, 4320, 315);
    Command1.setContainer(Frame1);
    Command1.setToolTipText(QStringLiteral("Click to select your header image file."));
    artwork::GlyphButton(Command1, QStringLiteral("..."), 27, 19);
    Command1.move(4740, 1650, 405, 315);
    Command2.setContainer(Frame1);
    Command2.setToolTipText(QStringLiteral("Click to view your selected header image."));
    artwork::GlyphButton(Command2, QStringLiteral("VIEW"), 27, 19);
    Command2.move(5190, 1650, 405, 315);

    Frame2.setCaption(QStringLiteral(" Replacement Tags "));
    Frame2.setBackColor(forms::vbWhite);
    Frame2.move(120, 3300, 5835, 2535);
    List1.setContainer(Frame2);
    List1.setFontName(QStringLiteral("Courier New"));
    List1.setFontSize(9);
    List1.setToolTipText(QStringLiteral("Available replacement tags."));
    List1.move(120, 240, 5595, 2175);

    artwork::GlyphButton(Command16, QStringLiteral("SAVE"), 39, 32);
    Command16.setToolTipText(QStringLiteral("Click to save the reporting options."));
    Command16.move(4695, 5940, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 39, 32);
    Command15.setToolTipText(QStringLiteral("Click to close the reporting options menu."));
    Command15.setCancel(true);
    Command15.move(5355, 5940, 580, 480);

    // If the image cannot be loaded, the preview stays empty and the window still opens.
    resume([&] { Image1.setPicture(forms::LoadPicture(JoinPath(ProgramFolder(), QStringLiteral("cmp.jpg")))); });

    Load.connect(this, &frmReports::Form_Load);
    Option1.Click.connect(this, &frmReports::Option1_Click);
    Option2.Click.connect(this, &frmReports::Option2_Click);
    Command1.Click.connect(this, &frmReports::Command1_Click);
    Command2.Click.connect(this, &frmReports::Command2_Click);
    Image1.Click.connect(this, &frmReports::Image1_Click);
    Command16.Click.connect(this, &frmReports::Command16_Click);
    Command15.Click.connect(this, &frmReports::Command15_Click);
    // The header choice a load read before the window was built.
    ShowReportHeaderChoice(*this);
}

void frmReports::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture4, *this, width() - Picture4.width() - 190, 360);
}

void frmReports::Option1_Click()
{
    // Only the buttons change. The path in Text1 stays, so going back to Option2 finds it again.
    Command1.setEnabled(false);
    Command2.setEnabled(false);
}

void frmReports::Option2_Click()
{
    Command1.setEnabled(true);
    Command2.setEnabled(true);
}

void frmReports::Command1_Click()
{
    // Stays empty if the dialog fails, and the handler then returns without touching Text1.
    QString name;
    resume([&] {
        CD1.setFileName(kImagePattern);
        CD1.setFilter(QStringLiteral("IMAGE FILES"));
        CD1.setDialogTitle(QStringLiteral("Select Image File:"));
        name = CD1.showOpen();
    });
    // Compares the last four characters in capitals: logo.jpg gives .JPG and is accepted, while
    // photo.jpeg gives JPEG and is refused. An empty name skips this test and gets no message.
    const QString ending = vb::UCase(vb::Right(name, 4));
    if (!vb::Trim(name).isEmpty() && ending != QLatin1String(".BMP") && ending != QLatin1String(".JPG") &&
        ending != QLatin1String(".GIF")) {
        forms::MsgBox(QStringLiteral("Invalid image format selected."), forms::vbCritical,
                      QStringLiteral("Invalid Selection"));
        return;
    }
    // The unchanged pattern ends in .GIF and so passes the test above; it has to be caught here,
    // or it would be taken for a path.
    if (vb::UCase(vb::Trim(name)) == kImagePattern || name.isEmpty())
        return;
    // A picture on a network mount keeps the path it was picked by: the mount point is what every
    // machine of the site opens.
    Text1.setText(vb::UCase(vb::Trim(name)));
}

namespace {
// The zoom window is reached through a hook, so this form does not depend on it directly.
void showZoom(const forms::Picture& picture) { ReportOptionsHooks().showPictureZoom(picture); }
}  // namespace

void frmReports::Command2_Click()
{
    if (vb::Trim(Text1.text()).isEmpty())
        return;
    forms::Picture picture;
    // Text1 holds the path in capitals, which need not match the name on a case-sensitive disk, so
    // the real file is looked up first.
    resume([&] { picture = forms::LoadPicture(ResolvePathCaseInsensitive(Text1.text())); });
    resume([&] { showZoom(picture); });
}

void frmReports::Image1_Click()
{
    // Shows the picture already loaded for the preview; no file is read again.
    resume([&] { showZoom(Image1.picture()); });
}

void frmReports::Command16_Click()
{
    const bool own = Option2.value();
    const QString path = vb::UCase(vb::Trim(Text1.text()));
    // A path is required only for the user's own header. The focus then goes to the button that
    // picks one.
    if (own && path.isEmpty()) {
        forms::MsgBox(QStringLiteral("Your selected header image is blank. Please select an image."), forms::vbExclamation,
                      QStringLiteral("Missing Field"));
        resume([&] { Command1.setFocus(); });
        return;
    }
    // With the standard header an empty path is saved, even if Text1 still shows one. If saving
    // fails, the window stays open with the choices as they are.
    if (!SaveReportHeaderSettings(ReportHeaderSettings{own, own ? path : QString()}))
        return;
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Reporting options successfully saved."), forms::vbInformation,
                      QStringLiteral("Success"));
    // Reached only after a successful save, so closing the window here loses nothing.
    unload();
}

void frmReports::Command15_Click() { unload(); }
