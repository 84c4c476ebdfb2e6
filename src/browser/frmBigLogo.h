#pragma once
#include "platform/forms/forms.h"

// The picture zoom: a picture at its own size, or stretched to the window, with the clipboard and
// the picture file of the shown company (or of the person in the contact form) at hand.
class frmBigLogo : public forms::Form {
public:
    frmBigLogo();
    forms::Image Image1{this};

    forms::Menu menCopy{this};
    forms::Menu menCtoClip{this, menCopy};
    forms::Menu menClearClip{this, menCopy};
    forms::Menu menTools{this};
    forms::Menu menEdit{this, menTools};
    forms::Menu menRefresh{this, menTools};
    forms::Menu menView{this};
    forms::Menu menStretch{this, menView};
    forms::Menu menNormal{this, menView};

private:
    void Form_Resize();
    void menStretch_Click();
    void menNormal_Click();
    void menCtoClip_Click();
    void menClearClip_Click();
    void menEdit_Click();
    void menRefresh_Click();
};

// Opens the zoom on a picture: sized to it (its width + 120 twips, its height + the main window's
// caption height + 410), at least minWidth by minHeight twips, shown modally.
void ShowImageZoom(const forms::Picture& picture, double minWidth, double minHeight);
