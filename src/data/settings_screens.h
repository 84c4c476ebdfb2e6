#pragma once
#include "common/hook.h"
#include "platform/forms/forms.h"

// The controls the settings load writes. Their windows belong to the layers above this one, which
// set these accessors when the add-in wires its windows. Asking for a window's controls loads it
// hidden, as touching an unloaded form does; the load cannot run without them.

struct AdminSettingsControls {
    forms::OptionButton& Option1;  // codes typed by the user
    forms::OptionButton& Option2;  // codes assigned by the system
    forms::TextBox& Text5;         // the next company code
    forms::CheckBox& Check1;
    forms::CheckBox& Check2;
    forms::CheckBox& Check3;
    forms::CheckBox& Check4;
    forms::CheckBox& Check5;
    forms::CheckBox& Check6;
    forms::CheckBox& Check7;
    forms::CheckBox& Check8;
    forms::CheckBox& Check9;
    forms::CheckBox& Check10;
    forms::CheckBox& Check11;
    forms::CheckBox& Check12;
    forms::CheckBox& Check13;
    forms::CheckBox& Check14;
    forms::CheckBox& Check15;
    forms::CheckBox& Check16;
    forms::CheckBox& Check17;
    forms::CheckBox& Check18;
    forms::TextBox& Text6;           // active database folder
    forms::CommandButton& Command1;  // browse for it
    forms::TextBox& Text2;           // backup folder
    forms::CommandButton& Command6;  // browse for it
};

struct DefaultsSettingsControls {
    forms::CheckBox& Check1;  // the INACTIVE watermark
    forms::PictureBox& Picture3;
    forms::PictureBox& Picture4;
    forms::PictureBox& Picture5;
    forms::PictureBox& Picture6;
    forms::PictureBox& Picture7;
    forms::PictureBox& Picture8;
    forms::PictureBox& Picture9;
};

struct MainSettingsControls {
    forms::CommandButton& cmdMail;    // the e-mail button
    forms::TextBox& Text1;            // the notes box
    forms::CommandButton& Command17;  // the notes save button
};

struct SettingsScreenNeighbours {
    RequiredHook<AdminSettingsControls()> admin{"SettingsScreenHooks().admin"};           // frmAdmin
    RequiredHook<DefaultsSettingsControls()> defaults{"SettingsScreenHooks().defaults"};  // frmDefaults
    RequiredHook<void(double points)> setOutputFontSize{"SettingsScreenHooks().setOutputFontSize"};  // frmOutput.MFG1
    RequiredHook<MainSettingsControls()> main{"SettingsScreenHooks().main"};              // frmMain
    // Run as the last step of a load that went through.
    Hook<void()> loadReportHeaderSettings;
};

SettingsScreenNeighbours& SettingsScreenHooks();
