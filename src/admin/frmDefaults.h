#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/settings_screens.h"
#include "platform/forms/forms.h"

// The defaults screen: the watermark switch and the colour swatches that the settings load fills.
class frmDefaults : public forms::Form {
public:
    frmDefaults();

    forms::CheckBox Check1{this};      // show the INACTIVE watermark
    forms::PictureBox Picture3{this};  // call timer background
    forms::PictureBox Picture4{this};  // call timer foreground
    forms::PictureBox Picture5{this};  // report background
    forms::PictureBox Picture6{this};  // report foreground
    forms::PictureBox Picture7{this};  // heading background
    forms::PictureBox Picture8{this};  // heading foreground
    forms::PictureBox Picture9{this};  // output background
    forms::CommandButton Command10{this};  // the manual e-mail parameters
    // What the settings load writes.
    DefaultsSettingsControls settingsControls()
    {
        return {Check1, Picture3, Picture4, Picture5, Picture6, Picture7, Picture8, Picture9};
    }

private:
    void Command10_Click();
};
