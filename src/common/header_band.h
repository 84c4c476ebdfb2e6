#pragma once
#include "common/resume.h"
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

// The pieces of a band, for the windows whose band is laid otherwise.
// The band's shape: an opaque ground and its rule, ruleWidth pixels wide.
void Ground(forms::Shape& shape, double left, double top, double width, double height, forms::Color ground,
            forms::Color rule, int ruleWidth = 1);
// The header picture at the band's left, where the opener's picture is copied in.
void Logo(forms::PictureBox& logo, bool autoSize = true, double height = 930);
// A title picture: the text drawn widthPx x heightPx on its ground, in a box at left, top, width x height.
void TitlePicture(forms::PictureBox& titlePicture, double left, double top, double width, double height,
                  const QString& text, int widthPx, int heightPx, forms::Color ground = forms::vbWhite);
// The fade strip under the band, where the opener's strip is copied in.
void Fade(forms::PictureBox& fade, double left, double top, double width, bool autoSize = false);

// The grey band of the output and contact windows: the header picture, the title (widthPx x 33 on
// grey) in a box titleWidth wide at titleLeft, and the fade strip under the band, fadeWidth wide.
void GreyHeader(forms::PictureBox& logo, forms::PictureBox& titlePicture, forms::PictureBox& fade, double fadeWidth,
                const QString& title, int widthPx, double titleLeft, double titleWidth);

// The black band of the printing, reporting and e-mail windows: the band's box (where the opener's
// header picture is copied in), the title (widthPx x 32 on black) in a box titleWidth wide at titleLeft,
// and the fade strip under the band, for a window windowWidth twips wide.
void BlackHeader(forms::PictureBox& bandBox, forms::PictureBox& titlePicture, forms::PictureBox& fade,
                 double windowWidth, const QString& title, int widthPx, double titleLeft, double titleWidth);

// The administration windows' navy band over a window windowWidth twips wide, its rule in ruleColor:
// the header picture, the title filling a box titleWidth x 300 at titleLeft, titleTop, and the fade
// strip under the band.
void NavyTitleHeader(forms::Shape& shape, forms::PictureBox& logo, forms::PictureBox& titlePicture,
                     forms::PictureBox& fade, double windowWidth, const QString& title, double titleLeft,
                     double titleTop, double titleWidth, forms::Color ruleColor = kNavy);

// Copy the source window's header pictures into the window's: its fade strip (picFade) and its header
// picture (Picture1). A window that cannot have its source's picture still opens.
template <class Source>
void CopyFade(forms::PictureBox& fade)
{
    resume([&] { fade.setPicture(forms::get<Source>().picFade.picture()); });
}
template <class Source>
void CopyLogo(forms::PictureBox& logo)
{
    resume([&] { logo.setPicture(forms::get<Source>().Picture1.picture()); });
}

// A title picture that fills its box: the text in white on navy.
void Title(forms::PictureBox& titlePicture, const QString& text);

// Our title pictures are wider than the small ones the large-fonts layouts place at the window's right
// edge: one whose box would run past the edge is narrowed to its picture, then moved left until it ends
// inside the window.
void KeepTitleInside(forms::PictureBox& titlePicture, const forms::Form& form);
// With large fonts the title picture moves to left, top and is kept inside the window; otherwise it
// stays where the design put it.
void LargeFontsTitle(forms::PictureBox& titlePicture, const forms::Form& form, double left, double top);

}  // namespace band
