/*
 * Draws captions into pictures and lays out the band at the top of a window. The header functions
 * place the shape, the logo box, the title box and the fade strip from the smaller pieces, and the
 * title's picture comes from ButtonFace, directly or through Title. ButtonFace keeps each finished
 * face in a process-wide table, so an equal request gets the stored one. Boxes are measured in
 * twips and faces in pixels; the fixed heights agree at 15 twips per pixel, such as 480 twips for
 * 32 pixels. The last two functions correct a title box that is already placed and filled.
 */
#include "common/header_band.h"

#include "platform/forms/controls.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace band {
namespace {

// A bold caption fitted into maxWidth by its ink: first narrowed (down to three quarters of its width,
// which still reads well), then made smaller, so that a row of captions keeps one height where it can.
struct FittedCaption {
    QFont font;
    double squeeze;
};
// Tries sizes from wanted downwards and stops at the first that fits at full width or squeezed to
// no less than 0.75. With maxWidth 100, an ink of 120 is squeezed to 0.83 because 120 * 0.75 = 90
// fits, while an ink of 140 needs 105 and goes on to a smaller size. Size 6 ends the search
// whatever the ink: its squeeze still stops at 0.75, so a very long caption can be wider than
// maxWidth.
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
    // Windows are built at every opening: each face is drawn once per process.
    static QHash<QString, forms::Picture> faces;
    // Everything the drawing depends on is in the key; the ground also decides the ink colour. A
    // new parameter that changes the face must be added here, or callers would get a face drawn
    // for other values.
    const QString key = glyph + QLatin1Char('|') + QString::number(widthPx) + QLatin1Char('x') +
                        QString::number(heightPx) + QLatin1Char('|') + QString::number(ground);
    if (const auto found = faces.constFind(key); found != faces.cend())
        return *found;
    const QColor back = forms::toQColor(ground);
    // A size of zero or less becomes one pixel, since a painter cannot work on a null pixmap.
    QPixmap pixmap(std::max(1, widthPx), std::max(1, heightPx));
    pixmap.fill(back);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // White ink on dark grounds, navy on light ones: a navy ground has lightness 64 and gets
    // white, a white ground has 255 and gets navy.
    const QColor ink = back.lightness() < 128 ? QColor(Qt::white) : QColor(0, 0, 128);
    // One or two characters take two thirds of the height, so 33 pixels give size 22. Longer texts
    // start from half the height or from a width estimate, whichever is less: nine characters on
    // 50 x 32 give min(16, 100 / 10) = 10. This is only the starting size for fitCaption.
    const int wanted = glyph.size() <= 2 ? heightPx * 2 / 3
                                         : std::min<int>(heightPx / 2, widthPx * 2 / (static_cast<int>(glyph.size()) + 1));
    // A button's caption stands clear of its edges, as a Windows button keeps it inside its focus frame.
    const int margin = widthPx >= 16 ? 2 : 0;
    const FittedCaption fit = fitCaption(glyph, wanted, pixmap.width() - 2 * margin);
    const QFontMetricsF metrics(fit.font);
    const QRectF inked = metrics.boundingRect(glyph);
    p.setFont(fit.font);
    p.setPen(ink);
    // The shift is set before the scale, so it counts in unsqueezed pixels and the ink's width and
    // left bearing must be multiplied by the squeeze here. Vertically the font's ascent and
    // descent are centred, not the ink, so captions of one size share a baseline with or without
    // descenders.
    p.translate((pixmap.width() - inked.width() * fit.squeeze) / 2 - inked.left() * fit.squeeze,
                (pixmap.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent());
    p.scale(fit.squeeze, 1.0);
    p.drawText(QPointF(0, 0), glyph);
    p.end();
    // The text is attached before the face is stored, so later requests get a pixmap that went
    // through this step too.
    forms::setPictureText(pixmap, glyph);
    faces.insert(key, pixmap);
    return pixmap;
}

void Ground(forms::Shape& shape, double left, double top, double width, double height, forms::Color ground,
            forms::Color rule, int ruleWidth)
{
    shape.move(left, top, width, height);
    shape.setBackStyle(forms::vbOpaque);
    shape.setBackColor(ground);
    shape.setBorderColor(rule);
    shape.setBorderWidth(ruleWidth);
}

// With autoSize false the box's own setting is left as it was, not switched off; Fade does the
// same.
void Logo(forms::PictureBox& logo, bool autoSize, double height)
{
    logo.move(0, 0, 1275, height);
    logo.setBorderStyle(forms::vbBSNoBorder);
    if (autoSize)
        logo.setAutoSize(true);
}

void TitlePicture(forms::PictureBox& titlePicture, double left, double top, double width, double height,
                  const QString& text, int widthPx, int heightPx, forms::Color ground)
{
    titlePicture.move(left, top, width, height);
    titlePicture.setBorderStyle(forms::vbBSNoBorder);
    // A box laid in twips is larger than its picture at 120 dpi: the rest of it is the band's ground.
    titlePicture.setBackColor(ground);
    titlePicture.setPicture(ButtonFace(text, widthPx, heightPx, ground));
}

void Fade(forms::PictureBox& fade, double left, double top, double width, bool autoSize)
{
    fade.move(left, top, width, 105);
    fade.setBorderStyle(forms::vbBSNoBorder);
    if (autoSize)
        fade.setAutoSize(true);
}

void GreyHeader(forms::PictureBox& logo, forms::PictureBox& titlePicture, forms::PictureBox& fade, double fadeWidth,
                const QString& title, int widthPx, double titleLeft, double titleWidth)
{
    Logo(logo);
    // The strip laid next starts at 930, the default height of the logo box, so it follows
    // directly below it.
    TitlePicture(titlePicture, titleLeft, 240, titleWidth, 495, title, widthPx, 33, forms::RGB(224, 224, 224));
    Fade(fade, -60, 930, fadeWidth);
}

void BlackHeader(forms::PictureBox& bandBox, forms::PictureBox& titlePicture, forms::PictureBox& fade,
                 double windowWidth, const QString& title, int widthPx, double titleLeft, double titleWidth)
{
    bandBox.setBorderStyle(forms::vbBSNoBorder);
    bandBox.setBackColor(forms::vbBlack);
    bandBox.move(0, 0, windowWidth, 840);
    TitlePicture(titlePicture, titleLeft, 180, titleWidth, 480, title, widthPx, 32, forms::vbBlack);
    Fade(fade, 0, 840, windowWidth);
}

void NavyTitleHeader(forms::Shape& shape, forms::PictureBox& logo, forms::PictureBox& titlePicture,
                     forms::PictureBox& fade, double windowWidth, const QString& title, double titleLeft,
                     double titleTop, double titleWidth, forms::Color ruleColor)
{
    // The ground is 960 high while the logo box keeps its default 930, so the logo box gets the
    // same navy.
    Ground(shape, 0, 0, windowWidth, 960, kNavy, ruleColor);
    Logo(logo, false);
    logo.setBackColor(kNavy);
    // The box must have its size before Title runs, because Title draws the face to the box's
    // current measures.
    titlePicture.move(titleLeft, titleTop, titleWidth, 300);
    Title(titlePicture, title);
    Fade(fade, 0, 960, windowWidth);
}

void Header(Look look, forms::Shape& shape, forms::PictureBox& logo, forms::PictureBox& titlePicture,
            forms::PictureBox& fade, double windowWidth, const QString& title, int widthPx, double titleLeft,
            double titleTop, double titleWidth)
{
    const bool navy = look == Look::Navy;
    if (navy)
        Ground(shape, 0, 0, windowWidth, 930, kNavy, forms::RGB(0, 0, 255), 3);
    else
        Ground(shape, -120, -120, windowWidth + 300, 1095, forms::vbWhite, forms::vbBlue, 3);
    Logo(logo, !navy);
    if (navy) {
        // Logo has just moved the box to 0, so the inset has to come after it.
        logo.setLeft(60);
        TitlePicture(titlePicture, titleLeft, titleTop, titleWidth, 480, title, widthPx, 32, kNavy);
        Fade(fade, 0, 930, windowWidth);
    } else {
        // The white look ignores titleTop and titleWidth: the box sits at 310 and is 15 twips wide
        // for each pixel, so 200 pixels give 3000. The navy look uses both, and its caller has to
        // pass titleWidth, whose default is 0.
        titlePicture.setAutoSize(true);
        TitlePicture(titlePicture, titleLeft, 310, widthPx * 15.0, 285, title, widthPx, 19, forms::vbWhite);
        Fade(fade, -100, 960, windowWidth + 400, true);
    }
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
    // 60 twips stay free at the right edge. In a window 6000 wide the room is 5940: a box at 4500
    // with width 2000 and a picture of 1800 twips is narrowed to 1800, still ends at 6300, and
    // moves to 4140.
    const double room = form.scaleWidth() - 60;
    if (titlePicture.left() + titlePicture.width() <= room)
        return;
    // The box's ground beyond its picture would run past the edge as well: the box keeps the picture's width.
    if (!titlePicture.picture().isNull())
        titlePicture.setWidth(std::min(titlePicture.width(), forms::pixelsToTwipsX(titlePicture.picture().width())));
    // A box wider than the room starts at 0 and runs over at the right.
    if (titlePicture.left() + titlePicture.width() > room)
        titlePicture.setLeft(std::max(0.0, room - titlePicture.width()));
}

void LargeFontsTitle(forms::PictureBox& titlePicture, const forms::Form& form, double left, double top)
{
    // 12 twips per pixel is 120 dpi (1440 / 120); at any other scale nothing moves.
    if (forms::twipsPerPixelX() != 12)
        return;
    resume([&] {
        titlePicture.move(left, top);
        KeepTitleInside(titlePicture, form);
    });
}

}  // namespace band
