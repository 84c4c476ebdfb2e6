#pragma once
#include "common/hook.h"
#include "platform/forms/forms.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace forms {
class FlexGrid;
}

// The controls the settings load writes. Their windows belong to the layers above this one, which
// set these accessors when the add-in wires its windows. A window not built yet is not built for
// them: its writes are kept and the window applies them when it is first built, so a start-up
// builds no window it does not show.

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
    forms::ComboBox& Combo1;  // start-up category, filled by the category load
    forms::CheckBox& Check1;  // the INACTIVE watermark
    forms::PictureBox& Picture3;
    forms::PictureBox& Picture4;
    forms::PictureBox& Picture5;
    forms::PictureBox& Picture6;
    forms::PictureBox& Picture7;
    forms::PictureBox& Picture8;
    forms::PictureBox& Picture9;
};

struct OutputSettingsControls {
    forms::FlexGrid& MFG1;  // the report grid
};

// Writes to a window's controls while the window is not built: the last write under each key
// replaces the earlier ones, and the window runs them in their order when it is built.
template <class Controls>
class PendingControlWrites {
public:
    using Write = std::function<void(const Controls&)>;
    void add(const char* key, Write write)
    {
        std::erase_if(writes_, [key](const auto& kept) { return kept.first == key; });
        writes_.emplace_back(key, std::move(write));
    }
    void applyTo(const Controls& controls)
    {
        std::vector<std::pair<std::string, Write>> writes = std::move(writes_);
        writes_.clear();
        for (const auto& [key, write] : writes)
            write(controls);
    }

private:
    std::vector<std::pair<std::string, Write>> writes_;
};

// A window's controls: written now when the window is built, else when it is.
template <class Controls>
struct SettingsScreen {
    explicit SettingsScreen(const char* name) : built(name) {}
    RequiredHook<std::optional<Controls>()> built;  // nothing while the window is not built
    PendingControlWrites<Controls> pending;
    void write(const char* key, typename PendingControlWrites<Controls>::Write write)
    {
        if (const std::optional<Controls> controls = built())
            write(*controls);
        else
            pending.add(key, std::move(write));
    }
};

struct MainSettingsControls {
    forms::CommandButton& cmdMail;    // the e-mail button
    forms::TextBox& Text1;            // the notes box
    std::function<void()> showNotesSaveState;  // the notes save button as the notes and rights stand
};

struct SettingsScreenNeighbours {
    SettingsScreen<AdminSettingsControls> admin{"SettingsScreenHooks().admin"};           // frmAdmin
    SettingsScreen<DefaultsSettingsControls> defaults{"SettingsScreenHooks().defaults"};  // frmDefaults
    SettingsScreen<OutputSettingsControls> output{"SettingsScreenHooks().output"};        // frmOutput
    RequiredHook<MainSettingsControls()> main{"SettingsScreenHooks().main"};              // frmMain
    // Run as the last step of a load that went through.
    Hook<void()> loadReportHeaderSettings;
};

SettingsScreenNeighbours& SettingsScreenHooks();
