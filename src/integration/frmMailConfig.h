#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/settings_store.h"
#include "platform/forms/forms.h"

// The manual e-mail parameters: the ten mail switches kept as Keys rows.
class frmMailConfig : public forms::Form {
public:
    frmMailConfig();

    forms::PictureBox Picture4{this};     // header picture, set by the opener
    forms::PictureBox Picture11{this};    // fade strip, set by the opener
    forms::PictureBox Picture1{this};     // banner
    forms::Label Label1{this};            // the note on what the parameters govern
    forms::Frame Frame2{this};            // " Options "
    forms::CheckBox Check1{this};         // DISABLML
    forms::CheckBox Check2{this};         // DISABLEMLSUPP
    forms::CheckBox Check3{this};         // DISABLEMLACCT
    forms::CheckBox Check4{this};         // DISABLEMLFREE
    forms::CheckBox Check7{this};         // ALLOWREGML
    forms::CheckBox Check8{this};         // ALLOWROML
    forms::Frame Frame1{this};            // " Defaults "
    forms::OptionButton Option3{this};    // the directory
    forms::OptionButton Option1{this};    // MLDEFACCOUNT
    forms::OptionButton Option2{this};    // MLDEFFREE
    forms::CheckBox Check5{this};         // MLDEFHTML
    forms::CheckBox Check6{this};         // MLDEFATTACH, shown only
    forms::CommandButton cmdSave{this};
    forms::CommandButton cmdClose{this};

private:
    void Form_Load();
    void cmdSave_Click();
    void cmdClose_Click();

    SettingValues shown_;  // the switches the screen showed when it was opened
};

// The defaults screen's button: the window shown modally with the opener's header picture and fade strip.
void OpenMailConfig(const forms::Picture& header, const forms::Picture& fade);
