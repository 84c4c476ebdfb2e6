#pragma once
#include <QWidget>  // before the forms headers, which use QPointer<QWidget>

#include "platform/forms/forms.h"

// The hidden logo window: borderless, 3060 x 915 twips, holding only the product logo, which
// coLogPic puts on the clipboard for the host.
class frmLogo : public forms::Form {
public:
    frmLogo();
    forms::PictureBox picLogo{this};
};

// The product logo (our own artwork, drawn once).
forms::Picture ProductLogo();

// Shows frmLogo above the screen, puts its picture on the clipboard and hides it again.
void CopyLogoToClipboard();
