#pragma once
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Test doubles for the forms' services, and a user at the keyboard and mouse. Each double installs
// itself while it lives and puts back the service it replaced. Only tests and benchmarks link them.
namespace forms {
class Chart;
class Node;
class TreeView;
}  // namespace forms

namespace forms::testing {

// ---- Message and input boxes: records every box, answers from a queue ----------------------------
// With the queue empty a message box answers its default button and an input box its default text,
// as pressing Enter would.
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    void answerNext(int msgBoxResult);          // vbYes, vbNo, vbOK ...
    void answerNextInput(const QString& text);  // "" = the user cancelled
    const ShownBox& asked(int index) const;     // the index-th box shown (message or input)
    int count() const;
    const std::vector<ShownBox>& shown() const;
    void clear();

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<BoxService> previous_;
};

// ---- Common dialogs ----------------------------------------------------------------------------------
// With the queue empty a dialog is cancelled.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void chooseFile(const QString& path, int filterIndex = 1);
    void acceptUnchanged();            // OK without choosing a file: the preset name comes back
    void cancelNext();
    void chooseColor(Color color);
    const std::vector<FileDialogRequest>& fileDialogs() const;
    const std::vector<ColorDialogRequest>& colorDialogs() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<DialogService> previous_;
};

// ---- Clipboard kept in memory --------------------------------------------------------------------------
class MemoryClipboard {
public:
    MemoryClipboard();
    ~MemoryClipboard();
    MemoryClipboard(const MemoryClipboard&) = delete;
    MemoryClipboard& operator=(const MemoryClipboard&) = delete;

    QString text() const;
    Picture picture() const;
    int clears() const;        // how many times it was cleared

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<ClipboardService> previous_;
};

// ---- Shell-open: records the targets instead of starting anything --------------------------------------
class RecordingShell {
public:
    RecordingShell();
    ~RecordingShell();
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    QStringList opened() const;
    void setResult(bool started);  // what open() reports (true by default)

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<ShellService> previous_;
};

// ---- Modal forms: the test plays the user of each modal window ------------------------------------------
// When a form is shown modally the next scripted handler runs at once, inside show(). The form's
// nested loop then runs only while the form is still open; a form the handler leaves open (or one
// with no handler queued) is closed as by its close box, and counted in leftOpen().
class ModalDriver {
public:
    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    void onNext(std::function<void(Form&)> handler);
    template <class T>
    void onNext(std::function<void(T&)> handler)
    {
        onNext([handler](Form& form) {
            if (auto* typed = dynamic_cast<T*>(&form))
                handler(*typed);
        });
    }
    QStringList shown() const;  // formName() of every modal form shown, in order
    int leftOpen() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// ---- Popup menus: records each menu offered and picks an item (or none) ---------------------------------
struct ShownPopup {
    QString menu;               // the top menu's caption
    QStringList captions;       // the visible items, separators as "-"
    std::vector<bool> enabled;  // per visible item
};
class PopupMenus {
public:
    PopupMenus();
    ~PopupMenus();
    PopupMenus(const PopupMenus&) = delete;
    PopupMenus& operator=(const PopupMenus&) = delete;

    void chooseNext(const QString& caption);  // with the queue empty the menu is dismissed
    const std::vector<ShownPopup>& shown() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// ---- Units -----------------------------------------------------------------------------------------
class ScopedTwipsPerPixel {
public:
    explicit ScopedTwipsPerPixel(int twipsPerPixel) { setTwipsPerPixel(twipsPerPixel); }
    ~ScopedTwipsPerPixel() { setTwipsPerPixel(0); }
    ScopedTwipsPerPixel(const ScopedTwipsPerPixel&) = delete;
    ScopedTwipsPerPixel& operator=(const ScopedTwipsPerPixel&) = delete;
};

// The per-user instance lock behind App.PrevInstance, moved for a test; "" puts the default back.
void setInstanceLockFile(const QString& path);

// ---- A user at the keyboard and mouse: real Qt events sent to the control's widget ---------------------
// Without a position the press lands where it hits: a button's face, a check box's box, a control's middle.
void click(Control& control, int button = vbLeftButton, float xTwips = -1, float yTwips = -1);
void doubleClick(Control& control);
void press(Control& control, int button, int shift = 0, float xTwips = -1, float yTwips = -1);  // down and up
void pressKey(Control& control, int vbKeyCode, int shift = 0);  // down, character (if any), up
void type(Control& control, const QString& text);                // one character at a time
void choose(ComboBox& combo, int index);                         // picks an entry from the drop-down
void choose(ListBox& list, int index);                           // clicks an entry
void check(ListBox& list, int index, bool checked);              // clicks an entry's check box
void clickForm(Form& form, int button = vbLeftButton, float xTwips = -1, float yTwips = -1);
void closeBox(Form& form);                                       // the window's close box

// A left click on a node's text, as the user makes it; nothing when the node is not in sight.
void clickNode(TreeView& tree, const Node& node);
// A click on the button that expands or collapses a node.
void clickExpander(TreeView& tree, const Node& node);
// A left click on the middle of a series' bar, as the user makes it (library pl_chart_doubles).
void clickSeries(Chart& chart, int series, int row = 1);

}  // namespace forms::testing
