#pragma once
#include "platform/forms/forms.h"

#include <QString>

// What the windows of associations and categories share in their look.
namespace look {

// A caption over a list: Arial bold, dark blue, sized to its text.
void Caption(forms::Label& label, const QString& text);
// A wait notice: a small picture and a label beside it, both hidden until used.
void WaitNotice(forms::PictureBox& picture, forms::Label& label, const QString& text);
// A picture button with a glyph face, 580 x 480 twips.
void PictureButton(forms::CommandButton& button, const QString& glyph, const QString& toolTip);

// The window opens with this inner size; its border and caption come on top.
void SetInnerSize(forms::Form& form, double widthTwips, double heightTwips);
// A window the user may maximise and restore but not minimise; `closeBox` gives it a close box.
void MaximiseBoxOnly(forms::Form& form, bool closeBox);
// A fixed dialog with a title bar but no close box: it closes through its own buttons.
void DialogWithoutCloseBox(forms::Form& form);
// The screen has large fonts: 12 twips a pixel.
bool LargeFonts();

// The pictures of the association tree's nodes: a company, and a company associated with it.
forms::Picture CompanyNode();
forms::Picture AssociatedNode();

}  // namespace look
