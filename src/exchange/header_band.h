#pragma once
#include "platform/forms/forms.h"

#include <QString>

// The header the exchange and search windows share: a navy band with a blue rule over the window's
// width, the opener's header picture at the left, the window's title picture (`title`, widthPx x 32)
// at (titleLeft, titleTop), and the fade strip under the band.
void ExchangeHeader(forms::Shape& band, forms::PictureBox& logo, forms::PictureBox& titlePicture,
                    forms::PictureBox& fade, double windowWidth, const QString& title, int widthPx,
                    double titleLeft, double titleTop, double titleWidth);
