/*
 * Draws the product logo once and offers it as a picture and, through a hidden window, on the
 * clipboard.
 */
#include "host/frmLogo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

frmLogo::frmLogo()
{
    setBorderStyle(forms::vbBSNone);
    setStartUpPosition(forms::vbStartUpManual);
    // Fits the 188 by 45 pixel logo with a 120 twip margin all round: at 15 twips per pixel, 2820
    // + 240 by 675 + 240.
    move(0, 0, 3060, 915);
    picLogo.setName(QStringLiteral("picLogo"));
    picLogo.setBorderStyle(forms::vbBSNone);
    picLogo.setAutoSize(true);
    picLogo.move(120, 120);
    picLogo.setPicture(ProductLogo());
}

forms::Picture ProductLogo()
{
    static const forms::Picture logo = [] {
        QPixmap pixmap(188, 45);
        // A new pixmap has undefined content, which would show outside the rounded corners.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 188, 0);
        band.setColorAt(0, QColor(0x1f, 0x3a, 0x68));
        band.setColorAt(1, QColor(0x3f, 0x7c, 0xb8));
        p.setBrush(band);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, 188, 45), 6, 6);
        p.setBrush(QColor(0xf2, 0xb1, 0x34));
        p.drawEllipse(QRectF(9, 9, 27, 27));
        p.setPen(Qt::white);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(44, 0, 140, 45), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Pellorin"));
        return pixmap;
    }();
    return logo;
}

void CopyLogoToClipboard()
{
    frmLogo& logo = forms::get<frmLogo>();
    // At -4000 the 915 twip high window ends well above the screen's top edge, so showing it is
    // not seen.
    logo.setTop(-4000);
    logo.setVisible(true);
    forms::clipboard().setData(logo.picLogo.picture());
    logo.setVisible(false);
}
