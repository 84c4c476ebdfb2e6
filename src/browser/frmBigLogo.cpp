/*
 * Shows one picture in a modal window, at its own size or stretched, and offers to copy it, launch
 * its file or reload it. ShowImageZoom puts the picture into the form and sizes the window around
 * it before showing it. The check mark on menStretch is the mode: the resize handler reads it, and
 * the two view commands keep it opposite to menNormal's. Launching and reloading do not use the
 * displayed picture but ask pictureFile for a path, so they depend on which contact or company is
 * shown at that moment.
 */
#include "browser/frmBigLogo.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The contact form's picture file while that form is shown, else the shown company's.
QString pictureFile()
{
    // A shown contact form wins even when its path is empty; there is no fall back to the
    // company's logo.
    if (const std::optional<ShownContactForm> contact = PeopleListHooks().shownContactForm())
        return contact->imagePath;
    return Shown().strLogoPath;
}

}  // namespace

frmBigLogo::frmBigLogo()
{
    FORMS_NAME_CONTROLS(Image1, menCopy, menCtoClip, menClearClip, menTools, menEdit, menRefresh, menView, menStretch,
                        menNormal);
    setCaption(QStringLiteral("Image Zoom"));
    setBorderStyle(forms::vbSizable);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(0, 64, 0));
    move(0, 0, 9015, 6840);

    Image1.move(0, 0);
    Image1.setStretch(false);

    menCopy.setCaption(QStringLiteral("&Copy"));
    menCtoClip.setCaption(QStringLiteral("Copy to Clipboard"));
    menClearClip.setCaption(QStringLiteral("Clear Clipboard"));
    menTools.setCaption(QStringLiteral("&Tools"));
    menEdit.setCaption(QStringLiteral("Launch Image"));
    menRefresh.setCaption(QStringLiteral("Refresh Image"));
    menView.setCaption(QStringLiteral("&View"));
    menStretch.setCaption(QStringLiteral("Stretch to Window"));
    menNormal.setCaption(QStringLiteral("Normal Size"));
    // Matches the unstretched image set above; the two view check marks have to start out and stay
    // opposite.
    menNormal.setChecked(true);

    Resize.connect(this, &frmBigLogo::Form_Resize);
    menStretch.Click.connect(this, &frmBigLogo::menStretch_Click);
    menNormal.Click.connect(this, &frmBigLogo::menNormal_Click);
    menCtoClip.Click.connect(this, &frmBigLogo::menCtoClip_Click);
    menClearClip.Click.connect(this, &frmBigLogo::menClearClip_Click);
    menEdit.Click.connect(this, &frmBigLogo::menEdit_Click);
    menRefresh.Click.connect(this, &frmBigLogo::menRefresh_Click);
}

void frmBigLogo::Form_Resize()
{
    // Heights under 701 are pushed back up. The nested resize finds 701, which passes this test,
    // so the recursion ends there and does the stretching itself.
    if (height() < 701) {
        resume([&] { setHeight(701); });  // which resizes again
        return;
    }
    if (menStretch.checked()) {
        resume([&] { Image1.setStretch(true); });
        // At the starting size of 9015 by 6840 this asks for 8895 by 6040; stretchImage may cut
        // that down to the client area.
        resume([&] { stretchImage(width() - 120, height() - 800); });
    }
}

// The stretched picture at the given size, kept inside the client area: this desktop's title bar,
// menu bar and borders may take more than the size leaves for them.
void frmBigLogo::stretchImage(double w, double h)
{
    // The image's own offset is taken off the client size, so its right and bottom edges stay
    // inside the window.
    Image1.move(Image1.left(), Image1.top(), std::min(w, scaleWidth() - Image1.left()),
                std::min(h, scaleHeight() - Image1.top()));
}

void frmBigLogo::menStretch_Click()
{
    resume([&] { menNormal.setChecked(false); });
    resume([&] { menStretch.setChecked(true); });
    // Stretching must be on before the image is sized; otherwise the picture's own size governs
    // the control and not the window's.
    resume([&] { Image1.setStretch(true); });
    // These allowances are smaller than those in Form_Resize: a window of 9015 by 6840 gives 8935
    // by 6140 here, before the limit to the client area, and 8895 by 6040 after a resize.
    resume([&] { stretchImage(width() - 80, height() - 700); });
}

void frmBigLogo::menNormal_Click()
{
    resume([&] { menNormal.setChecked(true); });
    resume([&] { menStretch.setChecked(false); });
    resume([&] { Image1.setStretch(false); });  // back to the picture's own size
    resume([&] { refresh(); });
}

void frmBigLogo::menCtoClip_Click()
{
    // The old contents go first, so that the clipboard ends up holding just this picture.
    resume([&] { forms::clipboard().clear(); });
    resume([&] { forms::clipboard().setData(Image1.picture()); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Image copied to clipboard."), forms::vbInformation,
                      QStringLiteral("Copy to Clipboard"));
}

void frmBigLogo::menClearClip_Click()
{
    resume([&] { forms::clipboard().clear(); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Clipboard has been cleared."), forms::vbInformation,
                      QStringLiteral("Clipboard Cleared"));
}

void frmBigLogo::menEdit_Click()
{
    // Access level "0" is turned away before any path is looked up.
    if (Host().strAccessLevel == QLatin1String("0")) {
        forms::MsgBox(QStringLiteral("You don't have authority to launch images."), forms::vbExclamation,
                      QStringLiteral("Invalid Access."));
        return;
    }
    const QString file = vb::Trim(pictureFile());
    if (file.isEmpty()) {
        forms::MsgBox(QStringLiteral("Image cannot be launched."), forms::vbCritical, QStringLiteral("No Image"));
        return;
    }
    const QString path = ResolvePathCaseInsensitive(file);
    // The picker offers documents as well as pictures: the desktop opens whatever the file is.
    if (!QFileInfo(path).isFile()) {
        // The message names the path as stored, not the one resolved for this file system, so the
        // user can find it in the record.
        forms::MsgBox(QStringLiteral("Image cannot be launched.") + kCrLf + QStringLiteral("The file ") + file +
                          QStringLiteral(" is missing."),
                      forms::vbCritical, QStringLiteral("No Image"));
        return;
    }
    resume([&] { forms::shellOpen(path); });  // what the desktop makes of it is not examined
}

void frmBigLogo::menRefresh_Click()
{
    const QString file = vb::Trim(pictureFile());
    if (file.isEmpty())
        return;
    // The file is loaded into a local first, and only a complete load reaches the form; the zoomed
    // picture and its source are then replaced by the same one.
    forms::Picture picture;
    try {
        picture = forms::LoadPicture(ResolvePathCaseInsensitive(file));
    } catch (const std::exception&) {
        return;  // a file that cannot be loaded leaves both pictures as they were
    }
    resume([&] { Image1.setPicture(picture); });
    resume([&] {
        if (const std::optional<ShownContactForm> contact = PeopleListHooks().shownContactForm()) {
            // A contact form without a picture control gets nothing, and the main window's logo is
            // left alone too, since the picture is not the company's.
            if (contact->picture)
                contact->picture->setPicture(picture);
        } else {
            forms::get<frmMain>().Image1.setPicture(picture);
        }
    });
}

void ShowImageZoom(const QPixmap& picture, double minWidth, double minHeight)
{
    frmMain& main = forms::get<frmMain>();
    double caption = 0;
    // How much more the main window's frame takes in height than in width, which is roughly its
    // title and menu bars: 900 of height and 120 of width give 780. It stays 0 if it cannot be
    // measured.
    resume([&] { caption = std::round((main.height() - main.scaleHeight()) - (main.width() - main.scaleWidth())); });
    frmBigLogo& zoom = forms::get<frmBigLogo>();
    // The picture comes first because the unstretched image takes its size, and the window's width
    // and height below are derived from that.
    resume([&] { zoom.Image1.setPicture(picture); });
    resume([&] { zoom.refresh(); });
    resume([&] { zoom.setWidth(zoom.Image1.width() + 120); });
    // Room for the picture under this desktop's title and menu bars, which may be taller than the
    // allowance the layout gives them.
    resume([&] {
        const double frame = zoom.height() - zoom.scaleHeight();
        // With an image 3000 high at top 0, a caption of 780 and a frame of 900, the choice is
        // between 4190 and 3900, so 4190 is used.
        zoom.setHeight(std::max(zoom.Image1.height() + caption + 410, zoom.Image1.top() + zoom.Image1.height() + frame));
    });
    // The caller's minimums come after the fit to the picture, so they only enlarge a window that
    // came out too small.
    resume([&] {
        if (zoom.width() < minWidth)
            zoom.setWidth(minWidth);
    });
    resume([&] {
        if (zoom.height() < minHeight)
            zoom.setHeight(minHeight);
    });
    // Modal, so all sizing has to be finished before this call.
    resume([&] { zoom.show(forms::vbModal); });
}
