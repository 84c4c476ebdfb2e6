#pragma once
#include "platform/forms/forms.h"

// "Image Zoom": a picture at its own size or stretched to the window, with the clipboard, the picture
// file's own program and a reload from the file. ShowImageZoom (browser.h) opens it.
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
    void stretchImage(double w, double h);
    void menStretch_Click();
    void menNormal_Click();
    void menCtoClip_Click();
    void menClearClip_Click();
    void menEdit_Click();
    void menRefresh_Click();
};
