/*
 * Turns the centre of a bar from widget pixels into twips and clicks there; a null point sends
 * nothing.
 */
#include "platform/forms/chart.h"
#include "platform/forms/testing.h"

namespace forms::testing {

void clickSeries(Chart& chart, int series, int row)
{
    const QPointF at = chart.barCentre(series, row);
    if (at.isNull())
        return;
    click(chart, vbLeftButton, static_cast<float>(pixelsToTwipsX(qRound(at.x()))),
          static_cast<float>(pixelsToTwipsY(qRound(at.y()))));
}

}  // namespace forms::testing
