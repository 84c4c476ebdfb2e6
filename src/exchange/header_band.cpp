/*
 * Lays out four controls the caller already owns, at fixed heights and colours, so that only the
 * width and the title's text and place differ from window to window; nothing is kept between
 * calls.
 */
#include "exchange/header_band.h"

#include "browser/artwork.h"

void ExchangeHeader(forms::Shape& band, forms::PictureBox& logo, forms::PictureBox& titlePicture,
                    forms::PictureBox& fade, double windowWidth, const QString& title, int widthPx,
                    double titleLeft, double titleTop, double titleWidth)
{
    band.move(0, 0, windowWidth, 930);
    band.setBackStyle(forms::vbOpaque);
    band.setBackColor(forms::RGB(0, 0, 128));
    band.setBorderColor(forms::RGB(0, 0, 255));
    band.setBorderWidth(3);
    logo.move(60, 0, 1275, 930);
    logo.setBorderStyle(forms::vbBSNoBorder);
    titlePicture.move(titleLeft, titleTop, titleWidth, 480);
    titlePicture.setBorderStyle(forms::vbBSNoBorder);
    // The picture's ground is the band's navy, so a new band colour is needed here too.
    titlePicture.setPicture(artwork::ButtonFace(title, widthPx, 32, forms::RGB(0, 0, 128)));
    fade.move(0, 930, windowWidth, 105);
    fade.setBorderStyle(forms::vbBSNoBorder);
}
