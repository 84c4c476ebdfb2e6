#include "common/header_band.h"

#include "platform/forms/controls.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace band {
namespace {

// A bold caption fitted into maxWidth by its ink: first narrowed (down to three quarters of its width,
// which still reads well), then made smaller, so that a row of captions keeps one height where it can.
struct FittedCaption {
    QFont font;
    double squeeze;
};
FittedCaption fitCaption(const QString& text, int wanted, double maxWidth)
{
    constexpr double narrowest = 0.75;
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    for (int size = std::max(6, wanted);; --size) {
        font.setPixelSize(size);
        const double ink = QFontMetricsF(font).boundingRect(text).width() + 1;  // a pixel for smoothing
        if (ink <= maxWidth)
            return {font, 1.0};
        if (ink * narrowest <= maxWidth || size == 6)
            return {font, std::max(narrowest, maxWidth / ink)};
    }
}

}  // namespace

forms::Picture ButtonFace(const QString& glyph, int widthPx, int heightPx, forms::Color ground)
{
    const QColor back = forms::toQColor(ground);
    QPixmap pixmap(std::max(1, widthPx), std::max(1, heightPx));
    pixmap.fill(back);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = back.lightness() < 128 ? QColor(Qt::white) : QColor(0, 0, 128);
    const int wanted = glyph.size() <= 2 ? heightPx * 2 / 3
                                         : std::min<int>(heightPx / 2, widthPx * 2 / (static_cast<int>(glyph.size()) + 1));
    // A button's caption stands clear of its edges, as a Windows button keeps it inside its focus frame.
    const int margin = widthPx >= 16 ? 2 : 0;
    const FittedCaption fit = fitCaption(glyph, wanted, pixmap.width() - 2 * margin);
    const QFontMetricsF metrics(fit.font);
    const QRectF inked = metrics.boundingRect(glyph);
    p.setFont(fit.font);
    p.setPen(ink);
    p.translate((pixmap.width() - inked.width() * fit.squeeze) / 2 - inked.left() * fit.squeeze,
                (pixmap.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent());
    p.scale(fit.squeeze, 1.0);
    p.drawText(QPointF(0, 0), glyph);
    return pixmap;
}

void Header(Look look, forms::Shape& shape, forms::PictureBox& logo, forms::PictureBox& titlePicture,
            forms::PictureBox& fade, double windowWidth, const QString& title, int widthPx, double titleLeft,
            double titleTop, double titleWidth)
{
    const bool navy = look == Look::Navy;
    if (navy)
        shape.move(0, 0, windowWidth, 930);
    else
        shape.move(-120, -120, windowWidth + 300, 1095);
    shape.setBackStyle(forms::vbOpaque);
    shape.setBackColor(navy ? kNavy : forms::vbWhite);
    shape.setBorderColor(navy ? forms::RGB(0, 0, 255) : forms::vbBlue);
    shape.setBorderWidth(3);
    logo.move(navy ? 60 : 0, 0, 1275, 930);
    logo.setBorderStyle(forms::vbBSNoBorder);
    if (navy)
        titlePicture.move(titleLeft, titleTop, titleWidth, 480);
    else
        titlePicture.move(titleLeft, 310, widthPx * 15.0, 285);
    titlePicture.setBorderStyle(forms::vbBSNoBorder);
    if (!navy) {
        logo.setAutoSize(true);
        titlePicture.setAutoSize(true);
    }
    titlePicture.setPicture(navy ? ButtonFace(title, widthPx, 32, kNavy) : ButtonFace(title, widthPx, 19, forms::vbWhite));
    if (navy)
        fade.move(0, 930, windowWidth, 105);
    else
        fade.move(-100, 960, windowWidth + 400, 105);
    fade.setBorderStyle(forms::vbBSNoBorder);
    if (!navy)
        fade.setAutoSize(true);
}

void Title(forms::PictureBox& titlePicture, const QString& text)
{
    titlePicture.setBorderStyle(forms::vbBSNoBorder);
    titlePicture.setBackColor(kNavy);
    titlePicture.setPicture(ButtonFace(text, forms::twipsToPixelsX(titlePicture.width()),
                                       forms::twipsToPixelsY(titlePicture.height()), kNavy));
}

void KeepTitleInside(forms::PictureBox& titlePicture, const forms::Form& form)
{
    const double room = form.scaleWidth() - 60;
    if (titlePicture.left() + titlePicture.width() <= room)
        return;
    // The box's ground beyond its picture would run past the edge as well: the box keeps the picture's width.
    if (!titlePicture.picture().isNull())
        titlePicture.setWidth(std::min(titlePicture.width(), forms::pixelsToTwipsX(titlePicture.picture().width())));
    if (titlePicture.left() + titlePicture.width() > room)
        titlePicture.setLeft(std::max(0.0, room - titlePicture.width()));
}

}  // namespace band
