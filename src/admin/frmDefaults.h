#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/settings_screens.h"
#include "data/settings_store.h"
#include "platform/forms/forms.h"

#include <QStringList>

// The display and report defaults the whole site shares: notes font size, start-up category,
// default country, the INACTIVE watermark, the call timer's colours and the report grid's font size,
// column width and colours. Its controls are the working copy while it is open.
class frmDefaults : public forms::Form {
public:
    frmDefaults();

    forms::Shape Shape1{this};
    forms::PictureBox Picture1{this};  // the administration screen's header picture
    forms::PictureBox Picture2{this};  // title
    forms::PictureBox picFade{this};

    forms::Label Label1{this};
    forms::TextBox Text1{this};        // notes font size
    forms::Label Label2{this};
    forms::ComboBox Combo1{this};      // start-up category
    forms::Label Label3{this};
    forms::ComboBox Combo2{this};      // default country
    forms::Label Label4{this};
    forms::CheckBox Check1{this};      // show the INACTIVE watermark
    forms::Label Label5{this};
    forms::PictureBox Picture3{this};  // call timer background
    forms::CommandButton Command1{this};
    forms::Label Label6{this};
    forms::PictureBox Picture4{this};  // call timer foreground
    forms::CommandButton Command2{this};
    forms::Label Label7{this};
    forms::TextBox Text2{this};        // report font size
    forms::Label Label8{this};
    forms::TextBox Text3{this};        // report column width
    forms::Label Label9{this};
    forms::PictureBox Picture5{this};  // report background
    forms::CommandButton Command3{this};
    forms::Label Label10{this};
    forms::PictureBox Picture6{this};  // report foreground
    forms::CommandButton Command4{this};
    forms::Label Label11{this};
    forms::PictureBox Picture7{this};  // heading background
    forms::CommandButton Command6{this};
    forms::Label Label12{this};
    forms::PictureBox Picture8{this};  // heading foreground
    forms::CommandButton Command7{this};
    forms::Label Label13{this};
    forms::PictureBox Picture9{this};  // output background
    forms::CommandButton Command8{this};

    forms::CommandButton Command16{this};  // save
    forms::CommandButton Command9{this};   // reset
    forms::CommandButton Command10{this};  // manual e-mail parameters
    forms::CommandButton Command5{this};   // close
    forms::CommonDialog CD1{this};

    // What the settings load writes.
    DefaultsSettingsControls settingsControls()
    {
        return {Combo1, Check1, Picture3, Picture4, Picture5, Picture6, Picture7, Picture8, Picture9};
    }
    // Refills the country list from gCountry, keeping the chosen country where the list still has it.
    void LoadCountries();

    void Command16_Click();

    // The values the save stores, from the controls; and those shown when the screen was opened, so
    // that the save stores only what the user changed.
    SettingValues values() const;
    SettingValues shown;

private:
    void Form_Load();
    void pickColour(forms::PictureBox& swatch);
    void Command9_Click();
    void Command10_Click();
    void Command5_Click();
    void digitsOnly(int& KeyAscii);
};

// The administration screen's way in: refreshes the two lists, fills every control from the
// settings in memory and shows the screen modally.
void ShowDefaults(const forms::Picture& header);
