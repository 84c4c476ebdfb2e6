#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/settings_screens.h"
#include "platform/forms/forms.h"

#include <array>

// The administration screen. The settings load fills it (hidden) and the administration save reads
// it back, so these controls hold the stored settings whenever the screen opens.
class frmAdmin : public forms::Form {
public:
    frmAdmin();

    forms::OptionButton Option1{this};  // codes typed by the user
    forms::OptionButton Option2{this};  // codes assigned by the system from Text5
    forms::TextBox Text5{this};         // the next company code

    forms::CheckBox Check1{this};
    forms::CheckBox Check2{this};
    forms::CheckBox Check3{this};
    forms::CheckBox Check4{this};
    forms::CheckBox Check5{this};
    forms::CheckBox Check6{this};
    forms::CheckBox Check7{this};
    forms::CheckBox Check8{this};
    forms::CheckBox Check9{this};
    forms::CheckBox Check10{this};
    forms::CheckBox Check11{this};
    forms::CheckBox Check12{this};
    forms::CheckBox Check13{this};
    forms::CheckBox Check14{this};
    forms::CheckBox Check15{this};
    forms::CheckBox Check16{this};
    forms::CheckBox Check17{this};
    forms::CheckBox Check18{this};

    forms::TextBox Text6{this};           // active database folder ("$APP" = the program folder)
    forms::CommandButton Command1{this};  // browse for it
    forms::TextBox Text2{this};           // backup folder
    forms::CommandButton Command6{this};  // browse for it
    forms::CommandButton Command18{this}; // the reporting options

    // Check1 .. Check18 in order, for code that walks them.
    std::array<forms::CheckBox*, 18> checks();
    // What the settings load writes.
    AdminSettingsControls settingsControls();

private:
    void Option1_Click();
    void Option2_Click();
    void Command18_Click();
};
