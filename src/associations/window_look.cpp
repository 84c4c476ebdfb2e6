/*
 * Gives windows a common look by setting properties on the controls and forms passed in, and
 * paints the tree's node icons. The functions keep no state between calls. WaitNotice styles its
 * label through Caption, and both node pictures come from one painter that differs by fill and
 * mark.
 */
#include "associations/window_look.h"

#include "browser/artwork.h"
#include "common/header_band.h"

#include <QPainter>
#include <QWidget>

namespace look {

void Caption(forms::Label& label, const QString& text)
{
    label.setBackStyle(forms::vbTransparent);
    label.setForeColor(band::kNavy);
    label.setFontName(QStringLiteral("Arial"));
    label.setFontBold(true);
    label.setAutoSize(true);
    label.setCaption(text);
}

void WaitNotice(forms::PictureBox& picture, forms::Label& label, const QString& text)
{
    picture.setBorderStyle(forms::vbBSNoBorder);
    picture.setAutoSize(true);
    picture.setPicture(artwork::ButtonFace(QStringLiteral("..."), 16, 16, forms::RGB(255, 255, 192)));
    picture.setVisible(false);
    Caption(label, text);
    label.setVisible(false);
}

void PictureButton(forms::CommandButton& button, const QString& glyph, const QString& toolTip)
{
    button.setWidth(580);
    button.setHeight(480);
    artwork::GlyphButton(button, glyph, 33, 26);
    button.setToolTipText(toolTip);
}

void SetInnerSize(forms::Form& form, double widthTwips, double heightTwips)
{
    // The frame is outer size minus inner size, so both must be in twips: 4800 outside and 4680
    // inside leave 120, and asking for 6000 sets 6120.
    const double borderWidth = form.width() - form.scaleWidth();
    const double borderHeight = form.height() - form.scaleHeight();
    form.move(form.left(), form.top(), widthTwips + borderWidth, heightTwips + borderHeight);
}

void MaximiseBoxOnly(forms::Form& form, bool closeBox)
{
    form.setBorderStyle(forms::vbSizable);
    // CustomizeWindowHint turns off the default title bar buttons, so only those listed appear.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMaximizeButtonHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    // Replaces the whole flag set, and Qt hides a window already on screen when its flags change,
    // so call this before showing it.
    form.widget()->setWindowFlags(flags);
}

void DialogWithoutCloseBox(forms::Form& form)
{
    form.setBorderStyle(forms::vbFixedDialog);
    form.widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// A twip is 1/1440 inch, so 12 per pixel means exactly 120 dpi; other scalings, larger ones
// included, give false.
bool LargeFonts() { return forms::twipsPerPixelX() == 12; }

namespace {

forms::Picture nodePicture(const QColor& fill, bool linked)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(fill);
    // Half-pixel edges let the 1 px pen cover whole pixels, keeping the outline sharp under
    // antialiasing.
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
    // The two strokes cross at (8, 8), the centre of the box, forming a white plus.
    if (linked) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
    }
    return pixmap;
}

}  // namespace

forms::Picture CompanyNode() { return nodePicture(QColor(0, 128, 192), false); }
forms::Picture AssociatedNode() { return nodePicture(QColor(0, 160, 80), true); }

}  // namespace look
