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
#include <QImageReader>
#include <cmath>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The picture file the Tools menu works on, and the picture it came from.
struct PictureSource {
    QString path;
    forms::Image* image;
};

PictureSource pictureSource()
{
    if (Neighbours().shownContactForm)
        if (const std::optional<ShownContactForm> contact = Neighbours().shownContactForm())
            return {contact->imagePath, contact->picture};
    return {Shown().strLogoPath, &forms::get<frmMain>().Image1};
}

// A stored path names a file only when it is an existing regular file that reads as a picture.
std::optional<QString> existingPictureFile(const QString& stored)
{
    const QString path = ResolvePathCaseInsensitive(vb::Trim(stored));
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QImageReader reader(info.absoluteFilePath());
    if (!reader.canRead())
        return std::nullopt;
    return info.absoluteFilePath();
}

}  // namespace

frmBigLogo::frmBigLogo()
{
    setCaption(QStringLiteral("Image Zoom"));
    setBorderStyle(forms::vbSizable);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(0, 64, 0));
    move(0, 0, 9015, 6840);
    Image1.move(0, 0);

    menCopy.setCaption(QStringLiteral("&Copy"));
    menCtoClip.setCaption(QStringLiteral("Copy to Clipboard"));
    menClearClip.setCaption(QStringLiteral("Clear Clipboard"));
    menTools.setCaption(QStringLiteral("&Tools"));
    menEdit.setCaption(QStringLiteral("Launch Image"));
    menRefresh.setCaption(QStringLiteral("Refresh Image"));
    menView.setCaption(QStringLiteral("&View"));
    menStretch.setCaption(QStringLiteral("Stretch to Window"));
    menNormal.setCaption(QStringLiteral("Normal Size"));
    menNormal.setChecked(true);
    const std::initializer_list<std::pair<forms::Menu*, const char*>> names{
        {&menCopy, "menCopy"}, {&menCtoClip, "menCtoClip"}, {&menClearClip, "menClearClip"},
        {&menTools, "menTools"}, {&menEdit, "menEdit"}, {&menRefresh, "menRefresh"},
        {&menView, "menView"}, {&menStretch, "menStretch"}, {&menNormal, "menNormal"}};
    for (const auto& [menu, name] : names)
        menu->setName(QString::fromLatin1(name));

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
    if (height() < 701) {
        resume([&] { setHeight(701); });
        return;
    }
    if (menStretch.checked()) {
        resume([&] { Image1.setStretch(true); });
        resume([&] { Image1.move(Image1.left(), Image1.top(), width() - 120, height() - 800); });
    }
}

void frmBigLogo::menStretch_Click()
{
    resume([&] { menNormal.setChecked(false); });
    resume([&] { menStretch.setChecked(true); });
    resume([&] { Image1.setStretch(true); });
    resume([&] { Image1.move(Image1.left(), Image1.top(), width() - 80, height() - 700); });
}

void frmBigLogo::menNormal_Click()
{
    resume([&] { menNormal.setChecked(true); });
    resume([&] { menStretch.setChecked(false); });
    resume([&] { Image1.setStretch(false); });
    resume([&] { Image1.refresh(); });
}

void frmBigLogo::menCtoClip_Click()
{
    resume([&] { forms::clipboard().clear(); });
    resume([&] { forms::clipboard().setData(Image1.picture()); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Image copied to clipboard."), forms::vbInformation, QStringLiteral("Copy to Clipboard"));
}

void frmBigLogo::menClearClip_Click()
{
    resume([&] { forms::clipboard().clear(); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Clipboard has been cleared."), forms::vbInformation, QStringLiteral("Clipboard Cleared"));
}

void frmBigLogo::menEdit_Click()
{
    if (Host().strAccessLevel == QLatin1String("0")) {
        forms::MsgBox(QStringLiteral("You don't have authority to launch images."), forms::vbExclamation,
                      QStringLiteral("Invalid Access."));
        return;
    }
    const QString stored = vb::Trim(pictureSource().path);
    if (stored.isEmpty()) {
        forms::MsgBox(QStringLiteral("Image cannot be launched."), forms::vbCritical, QStringLiteral("No Image"));
        return;
    }
    // A path out of a record reaches the desktop's opener only as an existing picture file.
    const std::optional<QString> file = existingPictureFile(stored);
    if (!file) {
        forms::MsgBox(QStringLiteral("Image cannot be launched.") + kCrLf + kCrLf + stored + kCrLf +
                          QStringLiteral("is not an existing picture file."),
                      forms::vbCritical, QStringLiteral("No Image"));
        return;
    }
    resume([&] { forms::shellOpen(*file); });
}

void frmBigLogo::menRefresh_Click()
{
    const PictureSource source = pictureSource();
    if (vb::Trim(source.path).isEmpty())
        return;
    forms::Picture picture;
    try {
        picture = forms::LoadPicture(ResolvePathCaseInsensitive(vb::Trim(source.path)));
    } catch (const std::exception&) {
        return;  // both pictures stay as they were
    }
    resume([&] { Image1.setPicture(picture); });
    resume([&] { source.image->setPicture(picture); });
}

void ShowImageZoom(const forms::Picture& picture, double minWidth, double minHeight)
{
    frmMain& main = forms::get<frmMain>();
    double caption = 0;
    resume([&] { caption = std::round((main.height() - main.scaleHeight()) - (main.width() - main.scaleWidth())); });
    frmBigLogo& zoom = forms::get<frmBigLogo>();
    resume([&] { zoom.Image1.setPicture(picture); });
    resume([&] { zoom.refresh(); });
    resume([&] { zoom.setWidth(zoom.Image1.width() + 120); });
    resume([&] { zoom.setHeight(zoom.Image1.height() + caption + 410); });
    resume([&] {
        if (zoom.width() < minWidth)
            zoom.setWidth(minWidth);
    });
    resume([&] {
        if (zoom.height() < minHeight)
            zoom.setHeight(minHeight);
    });
    resume([&] { zoom.show(forms::vbModal); });
}
