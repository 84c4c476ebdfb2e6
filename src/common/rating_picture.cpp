/*
 * Draws five stars side by side as ten-point polygons, yellow where the star's index is below the
 * rating and grey otherwise.
 */
#include "common/rating_picture.h"

#include <QPainter>
#include <QPolygonF>
#include <QtMath>

forms::Picture RatingPicture(int rating)
{
    if (rating < 0 || rating > 5)
        rating = 0;
    QPixmap pixmap(77, 18);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        QPolygonF star;
        // Centres run from 8 to 69, so the last star's tips stay within 76.5 of the 77 pixels.
        const QPointF centre(8 + 15.25 * i, 9.5);
        for (int k = 0; k < 10; ++k) {
            const double radius = k % 2 == 0 ? 7.5 : 3.0;
            // Starts straight up, since y grows downwards, and turns 36 degrees per point.
            const double angle = -M_PI / 2 + k * M_PI / 5;
            star << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        }
        p.setBrush(i < rating ? QColor(255, 255, 0) : QColor(128, 128, 128));
        p.drawPolygon(star);
    }
    return pixmap;
}
