#pragma once
#include "common/header_band.h"
#include "platform/forms/services.h"

#include <QString>

namespace forms {
class CommandButton;
class Form;
class PictureBox;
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
// The detail panel's background: a dark band behind the white company name (bandPx tall), a light
// field area down to the rule under the fields (fieldsPx), and a paler ground below it. With `part`,
// only that top left part of it, with the same pixels as there in the whole picture.
forms::Picture PanelBackground(int widthPx, int heightPx, int bandPx, int fieldsPx, QSize part = QSize());
struct PanelArgs {
    int widthPx = 0, heightPx = 0, bandPx = 0, fieldsPx = 0;
    QSize part;
    bool operator==(const PanelArgs&) const = default;
};
// Paints that background and the decoration on another thread while the program starts: the first
// call of each that asks for the same picture takes it from there instead of painting its own.
void PreparePanelPictures(const PanelArgs& panel);
// Waits for what is being painted ahead and drops what no window took: before the application ends.
void DropPreparedPictures();
// The title and button faces are the band's.
using band::ButtonFace;
// Makes the button graphical with that face on white.
void GlyphButton(forms::CommandButton& button, const QString& glyph, int widthPx, int heightPx);

}  // namespace artwork
