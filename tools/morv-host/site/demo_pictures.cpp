/*
 * Paints the demo site's logos and portraits with QPainter and saves them as PNG files. DemoLogo
 * and DemoPortrait both turn a style number into one row of a fixed table by remainder, so styles
 * past the end start again at the first row. A logo takes its colours from brand(), its drawing
 * from emblem() and its text sizes from fittedFont(); a portrait is built of plain shapes laid
 * over one another from back to front. Both return a finished QImage, and only WritePicture
 * touches the disk.
 */
#include "site/demo_pictures.h"

#include "platform/vb/error.h"

#include <QFileInfo>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtMath>
#include <array>

namespace site {
namespace {

struct Brand {
    QColor main;
    QColor ink;  // of the emblem on the main colour
};

// The rows go with the cases of emblem(), which takes its own remainder by 6. A seventh colour
// added only here would make style 6 pair the new colour with the first emblem, the gear.
const std::array<Brand, 6> kBrands{{
    {QColor(226, 116, 0), Qt::white},
    {QColor(40, 88, 150), Qt::white},
    {QColor(240, 188, 0), QColor(30, 30, 30)},
    {QColor(196, 30, 44), Qt::white},
    {QColor(22, 128, 62), Qt::white},
    {QColor(108, 58, 150), Qt::white},
}};

// The colour mixed with white, keeping the given share of it.
QColor tint(const QColor& colour, double share)
{
    // At share 1 a channel stays as it is and at 0 it becomes 255. With the 0.18 that DemoLogo
    // uses, the first brand's 226, 116, 0 becomes 250, 230, 209.
    auto mix = [share](int c) { return static_cast<int>(std::lround(255 - (255 - c) * share)); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

const Brand& brand(int style) { return kBrands[static_cast<std::size_t>(std::abs(style)) % kBrands.size()]; }

QPointF polar(QPointF c, double r, double angle) { return {c.x() + r * std::cos(angle), c.y() + r * std::sin(angle)}; }

// The corners are spaced evenly from the angle start. As y grows downwards in an image, 0 puts the
// first corner at the right and -pi/2 puts it at the top.
QPainterPath regularPolygon(QPointF c, double r, int sides, double start)
{
    QPainterPath path;
    for (int i = 0; i < sides; ++i) {
        const QPointF p = polar(c, r, start + i * 2 * M_PI / sides);
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Each tooth adds four points, up one flank and down the other, and the straight line to the next
// tooth forms the gap. With 10 teeth a step is 36 degrees: a tooth is 21.6 degrees wide at its
// root and 12.24 at its tip, with 14.4 left between two roots.
QPainterPath gearPath(QPointF c, double outer, double inner, int teeth)
{
    QPainterPath path;
    const double step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = -M_PI / 2 + i * step;
        const QPointF p0 = polar(c, inner, a - step * 0.3);
        i == 0 ? path.moveTo(p0) : path.lineTo(p0);
        path.lineTo(polar(c, outer, a - step * 0.17));
        path.lineTo(polar(c, outer, a + step * 0.17));
        path.lineTo(polar(c, inner, a + step * 0.3));
    }
    path.closeSubpath();
    return path;
}

QPainterPath circle(QPointF c, double r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// The six emblems, each filling a disc of radius r around c.
void emblem(QPainter& p, int style, QPointF c, double r, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (std::abs(style) % 6) {
    case 0:  // a gear
        p.drawPath(gearPath(c, r * 0.8, r * 0.62, 10).subtracted(circle(c, r * 0.25)));
        break;
    case 1:  // a hexagonal nut
        p.drawPath(regularPolygon(c, r * 0.75, 6, 0).subtracted(circle(c, r * 0.32)));
        break;
    case 2: {  // a crane hook on its cable
        // The hook is a stroke and not a filled shape; with the brush left on, the open curve
        // would be filled as an area.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, r * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x(), c.y() - r * 0.8), QPointF(c.x(), c.y() - r * 0.1));
        QPainterPath hook;
        hook.moveTo(c.x(), c.y() - r * 0.1);
        hook.cubicTo(c.x() + r * 0.55, c.y() + r * 0.1, c.x() + r * 0.35, c.y() + r * 0.75, c.x() - r * 0.05,
                     c.y() + r * 0.7);
        hook.cubicTo(c.x() - r * 0.4, c.y() + r * 0.65, c.x() - r * 0.45, c.y() + r * 0.35, c.x() - r * 0.3,
                     c.y() + r * 0.25);
        p.drawPath(hook);
        break;
    }
    case 3: {  // a lightning bolt in a triangle
        // The centre is moved down because such a triangle reaches further up than down: it now
        // runs from 0.75 r above c to 0.525 r below it.
        p.drawPath(regularPolygon(c + QPointF(0, r * 0.1), r * 0.85, 3, -M_PI / 2));
        // The bolt is painted in the disc's own colour, so it looks cut out. Row 3 is the disc's,
        // since only styles with remainder 3 come here.
        p.setBrush(brand(3).main);
        const QPointF bolt[] = {{c.x() + r * 0.08, c.y() - r * 0.4}, {c.x() - r * 0.22, c.y() + r * 0.2},
                                {c.x() - r * 0.01, c.y() + r * 0.2}, {c.x() - r * 0.1, c.y() + r * 0.55},
                                {c.x() + r * 0.22, c.y() - r * 0.02}, {c.x() + r * 0.01, c.y() - r * 0.02}};
        p.drawPolygon(bolt, 6);
        break;
    }
    case 4: {  // a fir tree
        for (int tier = 0; tier < 3; ++tier) {
            // A tier starts 0.38 r below the one before but is 0.55 r high, so neighbours overlap
            // by 0.17 r. The last ends 0.51 r below c, just under the trunk's upper edge at 0.5 r,
            // which leaves no gap.
            const double top = c.y() - r * 0.8 + tier * r * 0.38;
            const double half = r * (0.32 + tier * 0.16);
            const QPointF t[] = {{c.x(), top}, {c.x() + half, top + r * 0.55}, {c.x() - half, top + r * 0.55}};
            p.drawPolygon(t, 3);
        }
        p.drawRect(QRectF(c.x() - r * 0.09, c.y() + r * 0.5, r * 0.18, r * 0.3));
        break;
    }
    default: {  // a lever on its fulcrum
        const QPointF t[] = {{c.x(), c.y() + r * 0.05}, {c.x() + r * 0.35, c.y() + r * 0.6},
                             {c.x() - r * 0.35, c.y() + r * 0.6}};
        p.drawPolygon(t, 3);
        p.save();
        p.translate(c.x(), c.y() - r * 0.02);
        p.rotate(-14);
        p.drawRoundedRect(QRectF(-r * 0.8, -r * 0.08, r * 1.6, r * 0.14), r * 0.05, r * 0.05);
        p.restore();
        p.drawEllipse(QPointF(c.x() - r * 0.55, c.y() - r * 0.3), r * 0.14, r * 0.14);
        break;
    }
    }
}

// The largest bold size up to wanted pixels at which text is at most width wide.
QFont fittedFont(const QString& text, int wanted, int width, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(bold);
    // Stops at the first size that fits. Size 8 is used without measuring, so a very long text can
    // still be too wide there; an empty text fits at once.
    for (int size = wanted; size > 8; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(8);
    return font;
}

}  // namespace

QImage DemoLogo(const QString& companyName, int style)
{
    const Brand& b = brand(style);
    QImage image(300, 190, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A new QImage has undefined pixels, and the rounded frame leaves the corners uncovered.
    image.fill(Qt::white);
    QLinearGradient ground(0, 0, 0, 190);
    ground.setColorAt(0, Qt::white);
    ground.setColorAt(1, tint(b.main, 0.18));
    p.setPen(QPen(b.main, 6));
    p.setBrush(ground);
    // A pen 6 wide reaches 3 to each side of the rectangle, so the frame ends at the picture's
    // edges: 3 + 294 + 3 = 300 and 3 + 184 + 3 = 190.
    p.drawRoundedRect(QRectF(3, 3, 294, 184), 18, 18);

    const QPointF centre(78, 82);
    p.setPen(Qt::NoPen);
    p.setBrush(b.main);
    p.drawEllipse(centre, 56, 56);
    emblem(p, style, centre, 56, b.ink);

    // The first word large, the rest of the name below it.
    const QString name = companyName.simplified();
    // simplified() leaves single blanks only, so one search splits ACME INDUSTRIAL SUPPLY into
    // ACME and INDUSTRIAL SUPPLY. A one-word name gives an empty rest.
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    const QString first = blank < 0 ? name : name.left(blank);
    const QString rest = blank < 0 ? QString() : name.mid(blank + 1);
    p.setPen(b.main.darker(140));
    p.setFont(fittedFont(first, 44, 148, true));
    p.drawText(QRectF(142, 30, 148, 56), Qt::AlignLeft | Qt::AlignVCenter, first);
    p.fillRect(QRectF(144, 90, 140, 5), b.main);
    p.setPen(QColor(60, 60, 70));
    p.setFont(fittedFont(rest, 20, 148, true));
    p.drawText(QRectF(142, 100, 148, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rest);

    p.setPen(b.main.darker(120));
    p.setFont(fittedFont(name, 15, 270, false));
    p.drawText(QRectF(15, 148, 270, 30), Qt::AlignCenter, name);
    return image;
}

QImage DemoPortrait(int style)
{
    struct Looks {
        QColor ground, skin, hair, shirt;
        bool longHair;
    };
    static const std::array<Looks, 7> looks{{
        {QColor(190, 214, 240), QColor(241, 200, 170), QColor(120, 70, 30), QColor(40, 70, 140), true},
        {QColor(210, 230, 200), QColor(200, 150, 110), QColor(30, 25, 20), QColor(150, 40, 40), false},
        {QColor(240, 220, 190), QColor(160, 110, 75), QColor(20, 15, 15), QColor(20, 120, 110), true},
        {QColor(220, 210, 235), QColor(245, 210, 185), QColor(200, 160, 90), QColor(70, 70, 80), false},
        {QColor(200, 230, 230), QColor(236, 190, 160), QColor(90, 50, 25), QColor(130, 50, 120), true},
        {QColor(235, 225, 205), QColor(110, 75, 50), QColor(25, 20, 20), QColor(30, 90, 160), false},
        {QColor(225, 235, 215), QColor(232, 185, 150), QColor(160, 160, 165), QColor(90, 110, 60), false},
    }};
    const Looks& l = looks[static_cast<std::size_t>(std::abs(style)) % looks.size()];

    QImage image(186, 170, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 170);
    ground.setColorAt(0, l.ground.lighter(115));
    ground.setColorAt(1, l.ground);
    p.fillRect(image.rect(), ground);

    const QPointF head(93, 70);
    p.setPen(Qt::NoPen);
    if (l.longHair) {  // hair that falls behind the shoulders
        p.setBrush(l.hair);
        p.drawRoundedRect(QRectF(head.x() - 44, head.y() - 40, 88, 100), 40, 40);
    }
    // From here on each shape may cover the ones before it, so the order counts. The body's centre
    // lies below the picture's edge, so only its top shows, from y 123; the neck reaches down to
    // 124 and so meets it.
    p.setBrush(l.shirt);
    p.drawEllipse(QPointF(93, 185), 78, 62);
    p.setBrush(l.skin.darker(108));
    p.drawRect(QRectF(head.x() - 13, head.y() + 30, 26, 24));
    p.setBrush(l.skin);
    p.drawEllipse(head, 36, 42);
    p.setBrush(l.hair);
    QPainterPath fringe;
    fringe.moveTo(head.x() - 37, head.y() - 2);
    fringe.cubicTo(head.x() - 40, head.y() - 60, head.x() + 40, head.y() - 60, head.x() + 37, head.y() - 2);
    fringe.cubicTo(head.x() + 25, head.y() - 22, head.x() - 10, head.y() - 30, head.x() - 37, head.y() - 2);
    p.drawPath(fringe);

    p.setBrush(QColor(40, 35, 35));
    p.drawEllipse(QPointF(head.x() - 13, head.y() + 4), 3.5, 4);
    p.drawEllipse(QPointF(head.x() + 13, head.y() + 4), 3.5, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 60, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: 200 to 340
    // degrees is the lower part of the ellipse, which makes a smile.
    p.drawArc(QRectF(head.x() - 12, head.y() + 10, 24, 16), 200 * 16, 140 * 16);
    return image;
}

void WritePicture(const QImage& picture, const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // The steps run from left to right and stop at the first failure. QSaveFile puts the new file
    // in place only at commit(), so a failed write leaves an earlier picture as it was.
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit())
        vb::raise(75, QStringLiteral("morv-host"));
}

}  // namespace site
