#include "browser/artwork.h"

#include "platform/forms/controls.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <algorithm>
#include <future>
#include <optional>
#include <utility>

namespace artwork {
namespace {

QPixmap canvas(int w, int h, const QColor& ground)
{
    QPixmap pixmap(w, h);
    pixmap.fill(ground);
    return pixmap;
}

// Fills `rect` with a gradient that changes only down the picture. Its colours are painted once, in a
// column, and each row is filled with its own: the pixels of painting the whole rectangle, for a
// fraction of the work on the panel's large background.
void fillDownwards(QImage& image, const QRect& rect, const QLinearGradient& gradient)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return;
    QImage column(1, image.height(), image.format());
    {
        QPainter p(&column);
        p.fillRect(QRect(0, r.top(), 1, r.height()), gradient);
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb colour = reinterpret_cast<const QRgb*>(column.constScanLine(y))[0];
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + r.left(), r.width(), colour);
    }
}

void centredText(QPainter& p, const QRect& r, const QString& text, const QColor& ink, int pixelSize, bool bold = true)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(6, pixelSize));
    font.setBold(bold);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// A strip shaded from one colour at the top to another at the bottom.
QPixmap verticalShade(int w, int h, const QColor& top, const QColor& bottom)
{
    QPixmap pixmap(w, h);
    QPainter p(&pixmap);
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(pixmap.rect(), shade);
    return pixmap;
}

// The web and mail icons: navy outlines around a filled shape.
void iconPen(QPainter& p, const QColor& fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 160), 1.5));
    p.setBrush(fill);
}

// A gear of the given number of teeth, its teeth reaching from inner to outer.
QPainterPath gear(QPointF centre, double outer, double inner, int teeth)
{
    QPainterPath path;
    const double step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = -M_PI / 2 + i * step;
        const QPointF points[] = {
            {centre.x() + inner * std::cos(a - step * 0.30), centre.y() + inner * std::sin(a - step * 0.30)},
            {centre.x() + outer * std::cos(a - step * 0.16), centre.y() + outer * std::sin(a - step * 0.16)},
            {centre.x() + outer * std::cos(a + step * 0.16), centre.y() + outer * std::sin(a + step * 0.16)},
            {centre.x() + inner * std::cos(a + step * 0.30), centre.y() + inner * std::sin(a + step * 0.30)},
        };
        if (i == 0)
            path.moveTo(points[0]);
        else
            path.lineTo(points[0]);
        for (int k = 1; k < 4; ++k)
            path.lineTo(points[k]);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

forms::Picture ProductLogo()
{
    QPixmap pixmap = canvas(85, 62, Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 77, 40), 8, 8);
    centredText(p, QRect(4, 4, 77, 40), QStringLiteral("PL"), Qt::white, 26);
    centredText(p, QRect(0, 44, 85, 18), QStringLiteral("Pellorin"), QColor(0, 0, 128), 11);
    return pixmap;
}

forms::Picture Banner()
{
    QPixmap pixmap = canvas(208, 48, Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 208, 0);
    shade.setColorAt(0, QColor(0, 0, 90));
    shade.setColorAt(1, Qt::black);
    p.fillRect(pixmap.rect(), shade);
    centredText(p, QRect(0, 2, 208, 30), QStringLiteral("PELLORIN"), QColor(255, 255, 255), 22);
    centredText(p, QRect(0, 30, 208, 16), QStringLiteral("company directory"), QColor(128, 255, 255), 10, false);
    return pixmap;
}

forms::Picture FadeStrip() { return verticalShade(2692, 7, QColor(0, 0, 255), QColor(224, 224, 224)); }

forms::Picture HeaderStripe() { return verticalShade(10, 56, QColor(0, 0, 255), QColor(0, 255, 255)); }

forms::Picture NoImage()
{
    QPixmap pixmap = canvas(85, 53, QColor(192, 192, 192));
    QPainter p(&pixmap);
    centredText(p, pixmap.rect(), QStringLiteral("No Image"), QColor(96, 96, 96), 12);
    return pixmap;
}

forms::Picture ImageAttached()
{
    QPixmap pixmap = canvas(85, 53, QColor(255, 255, 224));
    QPainter p(&pixmap);
    p.setPen(QColor(128, 0, 0));
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    centredText(p, pixmap.rect(), QStringLiteral("Image Attached"), QColor(128, 0, 0), 11);
    return pixmap;
}

namespace {
forms::Picture associations(bool some)
{
    QPixmap pixmap = canvas(23, 23, Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(some ? QColor(0, 128, 0) : QColor(160, 160, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 6, 10, 10));
    p.drawEllipse(QRectF(11, 6, 10, 10));
    return pixmap;
}
}  // namespace

forms::Picture AssociationsNone() { return associations(false); }
forms::Picture AssociationsSome() { return associations(true); }

forms::Picture CodeBadge()
{
    QPixmap pixmap = canvas(141, 16, QColor(0, 0, 96));
    QPainter p(&pixmap);
    p.setPen(QColor(0, 128, 255));
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

forms::Picture HasNotes()
{
    QPixmap pixmap = canvas(16, 16, QColor(255, 255, 160));
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    for (int y = 4; y <= 12; y += 4)
        p.drawLine(3, y, 12, y);
    p.drawRect(0, 0, 15, 15);
    return pixmap;
}

forms::Picture WebIcon()
{
    QPixmap pixmap = canvas(28, 25, QColor(224, 224, 224));
    QPainter p(&pixmap);
    iconPen(p, QColor(160, 200, 255));
    p.drawEllipse(QRectF(3, 2, 21, 21));
    p.drawEllipse(QRectF(9, 2, 9, 21));
    p.drawLine(QPointF(3, 12.5), QPointF(24, 12.5));
    return pixmap;
}

forms::Picture MailIcon()
{
    QPixmap pixmap = canvas(29, 25, QColor(224, 224, 224));
    QPainter p(&pixmap);
    iconPen(p, Qt::white);
    p.drawRect(QRectF(3, 5, 22, 15));
    p.drawPolyline(QPolygonF{QPointF(3, 5), QPointF(14, 14), QPointF(25, 5)});
    return pixmap;
}

namespace {

QImage paintDecoration()
{
    QImage image(270, 266, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gear sits high in the picture: the people list covers the picture's lower part.
    const QPointF centre(135, 110);
    QPainterPath shape = gear(centre, 100, 82, 12);
    QPainterPath hub;
    hub.addEllipse(centre, 34, 34);
    shape = shape.subtracted(hub);
    p.fillPath(shape, QColor(236, 240, 246, 150));
    p.strokePath(shape, QPen(QColor(214, 220, 232), 2));
    return image;
}

QImage paintPanelBackground(const PanelArgs& a)
{
    const int w = std::max(1, a.widthPx);
    const int h = std::max(1, a.heightPx);
    const int bandPx = a.bandPx;
    const int fieldsPx = a.fieldsPx;
    // The gradients span the whole picture whatever part of it is made.
    QImage image(a.part.isValid() ? a.part.boundedTo(QSize(w, h)).expandedTo(QSize(1, 1)) : QSize(w, h),
                 QImage::Format_RGB32);

    // Below the fields: a pale steel ground under the notes, the people and the status band.
    QLinearGradient lower(0, fieldsPx, 0, h);
    lower.setColorAt(0, QColor(232, 236, 242));
    lower.setColorAt(1, QColor(214, 220, 230));
    fillDownwards(image, QRect(0, fieldsPx, w, h - fieldsPx), lower);

    // The fields on near white, so that their black text and the grey INACTIVE mark both read.
    QLinearGradient fields(0, bandPx, 0, fieldsPx);
    fields.setColorAt(0, QColor(255, 255, 255));
    fields.setColorAt(1, QColor(246, 248, 252));
    fillDownwards(image, QRect(0, bandPx, w, fieldsPx - bandPx), fields);

    QPainter p(&image);
    // The name band: deep navy, lighter towards the middle where the centred name stands.
    QLinearGradient band(0, 0, w, 0);
    band.setColorAt(0, QColor(0, 0, 80));
    band.setColorAt(0.5, QColor(0, 24, 128));
    band.setColorAt(1, QColor(0, 0, 80));
    p.fillRect(QRect(0, 0, w, bandPx), band);
    QLinearGradient sheen(0, 0, 0, bandPx);
    sheen.setColorAt(0, QColor(255, 255, 255, 40));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 0, w, bandPx), sheen);
    // Its lower edge: a thin line fading from blue to cyan and back.
    QLinearGradient edge(0, 0, w, 0);
    edge.setColorAt(0, QColor(0, 64, 255));
    edge.setColorAt(0.5, QColor(0, 200, 255));
    edge.setColorAt(1, QColor(0, 64, 255));
    p.fillRect(QRect(0, bandPx, w, 2), edge);
    p.fillRect(QRect(0, bandPx + 2, w, 1), QColor(200, 214, 235));
    p.end();
    return image;
}

// The pictures painted ahead by PreparePanelPictures, each taken once.
struct Prepared {
    PanelArgs panelArgs;
    std::future<std::pair<QImage, QImage>> pictures;  // the panel background, the decoration
    std::optional<QImage> panel;
    std::optional<QImage> decoration;

    void collect()
    {
        if (!pictures.valid())
            return;
        auto [background, gear] = pictures.get();
        panel = std::move(background);
        decoration = std::move(gear);
    }
};

Prepared& prepared()
{
    static Prepared p;
    return p;
}

}  // namespace

forms::Picture Decoration()
{
    Prepared& p = prepared();
    p.collect();
    if (p.decoration)
        return QPixmap::fromImage(*std::exchange(p.decoration, std::nullopt));
    return QPixmap::fromImage(paintDecoration());
}

forms::Picture PanelBackground(int widthPx, int heightPx, int bandPx, int fieldsPx, QSize part)
{
    const PanelArgs args{widthPx, heightPx, bandPx, fieldsPx, part};
    Prepared& p = prepared();
    if (p.pictures.valid() && p.panelArgs == args)
        p.collect();
    if (p.panel && p.panelArgs == args)
        return QPixmap::fromImage(*std::exchange(p.panel, std::nullopt));
    return QPixmap::fromImage(paintPanelBackground(args));
}

void PreparePanelPictures(const PanelArgs& panel)
{
    Prepared& p = prepared();
    if (p.pictures.valid())
        return;
    p.panelArgs = panel;
    p.panel.reset();
    p.decoration.reset();
    // Both are painted on images alone: no window, font or pixmap is touched off the GUI thread.
    p.pictures = std::async(std::launch::async, [panel] { return std::pair(paintPanelBackground(panel), paintDecoration()); });
}

void DropPreparedPictures()
{
    Prepared& p = prepared();
    p.collect();
    p.panel.reset();
    p.decoration.reset();
}

void GlyphButton(forms::CommandButton& button, const QString& glyph, int widthPx, int heightPx)
{
    button.setStyle(forms::vbButtonGraphical);
    button.setPicture(ButtonFace(glyph, widthPx, heightPx));
}

}  // namespace artwork
