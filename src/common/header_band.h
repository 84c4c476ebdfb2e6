#pragma once
#include "platform/forms/forms.h"

#include <QString>

// The header band at the top of the windows: the shape behind it, the opener's header picture at the
// left, the window's title picture and the fade strip under the band. Every window lays its band here.
namespace band {

// The navy of the navy bands.
constexpr forms::Color kNavy = forms::RGB(0, 0, 128);

// A face for a picture button or a title picture: a glyph text on a plain ground, made smaller when
// needed so that it keeps a margin from the face's edges.
forms::Picture ButtonFace(const QString& glyph, int widthPx, int heightPx, forms::Color ground = forms::vbWhite);

enum class Look {
    Navy,   // a navy band with a blue rule over the window's width; the title widthPx x 32 on navy
    White,  // a white band with a blue rule past the window's edges; the title widthPx x 19 on white
};

// Lays the band, the header picture, the title picture (`title`, widthPx wide) at titleLeft (and, for a
// navy band, titleTop and titleWidth) and the fade strip, for a window windowWidth twips wide.
void Header(Look look, forms::Shape& shape, forms::PictureBox& logo, forms::PictureBox& titlePicture,
            forms::PictureBox& fade, double windowWidth, const QString& title, int widthPx, double titleLeft,
            double titleTop = 310, double titleWidth = 0);

// A title picture that fills its box: the text in white on navy.
void Title(forms::PictureBox& titlePicture, const QString& text);

// Our title pictures are wider than the small ones the large-fonts layouts place at the window's right
// edge: one whose box would run past the edge is narrowed to its picture, then moved left until it ends
// inside the window.
void KeepTitleInside(forms::PictureBox& titlePicture, const forms::Form& form);

}  // namespace band
