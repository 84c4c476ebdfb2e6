#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/settings_screens.h"
#include "data/settings_store.h"
#include "platform/forms/forms.h"

#include <array>

// The administration screen: the security flags, the company numbering and the two database
// folders, and the hub of the other administration windows. The settings load fills it (hidden);
// its save writes the settings back through SaveAdminSettings.
class frmAdmin : public forms::Form {
public:
    frmAdmin();

    // ---- Header ----
    forms::Shape Shape1{this};
    forms::PictureBox Picture1{this};  // the main window's header picture, put here by the opener
    forms::PictureBox Picture2{this};  // title
    forms::PictureBox picFade{this};

    // ---- Company Code Assignment ----
    forms::Frame Frame2{this};
    forms::OptionButton Option1{this};  // codes typed by the user
    forms::OptionButton Option2{this};  // codes assigned by the system from Text5
    forms::Line Line1{this};
    forms::Line Line2{this};
    forms::Label Label45{this};
    forms::TextBox Text5{this};         // the next company code

    // ---- Administrative Functions ----
    forms::Frame Frame3{this};
    forms::CommandButton Command2{this};   // repair databases
    forms::CommandButton Command5{this};   // bulk delete
    forms::CommandButton Command3{this};   // data export
    forms::CommandButton Command8{this};   // data import
    forms::CommandButton Command7{this};   // defaults
    forms::CommandButton Command9{this};   // alert conditions
    forms::CommandButton Command18{this};  // reporting options
    forms::CommandButton Command10{this};  // report editor
    forms::CommandButton Command4{this};   // backup / restore
    forms::CommandButton Command11{this};  // summary report
    forms::CommandButton Command12{this};  // attribute definitions
    forms::CommandButton Command13{this};  // unused

    // ---- System Parameters, in their order on the screen ----
    forms::Frame Frame1{this};
    forms::CheckBox Check10{this};
    forms::CheckBox Check5{this};
    forms::CheckBox Check2{this};
    forms::CheckBox Check7{this};
    forms::CheckBox Check8{this};
    forms::CheckBox Check6{this};
    forms::CheckBox Check3{this};
    forms::CheckBox Check1{this};
    forms::CheckBox Check9{this};
    forms::CheckBox Check4{this};
    forms::CheckBox Check11{this};
    forms::CheckBox Check12{this};
    forms::CheckBox Check13{this};
    forms::CheckBox Check15{this};
    forms::CheckBox Check14{this};
    forms::CheckBox Check16{this};
    forms::CheckBox Check17{this};
    forms::CheckBox Check18{this};

    // ---- Databases ----
    forms::Frame Frame4{this};
    forms::Label Label24{this};
    forms::TextBox Text6{this};           // active database folder ("$APP" = the program folder)
    forms::CommandButton Command1{this};  // browse for it
    forms::Label Label34{this};
    forms::TextBox Text2{this};           // backup folder
    forms::CommandButton Command6{this};  // browse for it

    forms::CommandButton Command16{this};  // save
    forms::CommandButton Command15{this};  // close
    forms::CommonDialog CD1{this};

    // Check1 .. Check18 in order of their numbers, for code that walks them.
    std::array<forms::CheckBox*, 18> checks();
    // What the settings load writes.
    AdminSettingsControls settingsControls();
    // The values the screen showed when it was opened (none: a save stores them all).
    SettingValues shown;

    // The handlers, public so that tests and the opener can press them as the user does.
    void Command16_Click();
    void Command15_Click();

private:
    void Form_Load();
    void Option1_Click();
    void Option2_Click();
    void Text5_KeyPress(int& KeyAscii);
    void Command1_Click();
    void Command6_Click();
    void browseFor(forms::TextBox& box, const QString& filter, const QString& preset, const QString& title,
                   const QString& required);
    // One folder box's trailing separators: false (after its box) when the text ends in two.
    bool cutTrailingSeparator(forms::TextBox& box, const QString& message);

    void Command2_Click();
    void Command5_Click();
    void Command3_Click();
    void Command8_Click();
    void Command7_Click();
    void Command9_Click();
    void Command18_Click();
    void Command10_Click();
    void Command4_Click();
    void Command11_Click();
    void Command12_Click();
};

// The main window's way in for a system administrator: loads the settings into the screen, puts the
// main window's header picture into its header and shows it modally. Anyone else is refused.
void ShowAdministration();
