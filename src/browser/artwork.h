#pragma once
#include "platform/forms/services.h"

#include <QString>

namespace forms {
class CommandButton;
}

// The main window's pictures, drawn by the program itself.
namespace artwork {

forms::Picture ProductLogo();        // 85 x 62 px
forms::Picture Banner();             // 208 x 48 px, black
forms::Picture FadeStrip();          // 2692 x 7 px
forms::Picture HeaderStripe();       // 10 x 56 px
forms::Picture NoImage();            // grey, "No Image"
forms::Picture ImageAttached();      // "Image Attached"
forms::Picture AssociationsNone();   // 33 x 29 px
forms::Picture AssociationsSome();
forms::Picture CodeBadge();          // 141 x 16 px
forms::Picture HasNotes();           // 16 x 16 px
forms::Picture WebIcon();
forms::Picture MailIcon();
forms::Picture Decoration();         // 270 x 266 px, faint
// A face for a picture button or a small picture box: a glyph text on a plain ground.
forms::Picture ButtonFace(const QString& glyph, int widthPx, int heightPx, forms::Color ground = forms::vbWhite);
// Makes the button graphical with that face on white.
void GlyphButton(forms::CommandButton& button, const QString& glyph, int widthPx, int heightPx);

}  // namespace artwork
