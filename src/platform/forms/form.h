#pragma once
#include "platform/forms/event.h"
#include "platform/forms/services.h"

#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class QWidget;
class QRect;

namespace forms {

class Control;
class Menu;
class Timer;
class FormWindow;

enum ShowMode : int { vbModeless = 0, vbModal = 1 };
enum UnloadMode : int { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3 };
enum WindowState : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum FormBorderStyle : int {
    vbBSNone = 0, vbFixedSingle = 1, vbSizable = 2, vbFixedDialog = 3, vbFixedToolWindow = 4, vbSizableToolWindow = 5,
};
enum StartUpPosition : int { vbStartUpManual = 0, vbStartUpOwner = 1, vbStartUpScreen = 2, vbStartUpWindowsDefault = 3 };

// A VB form. A window derives from it, owns its controls as members constructed with {this}, and
// connects their events to its handlers in its constructor:
//
//     class frmJump : public forms::Form {
//     public:
//         frmJump();
//         forms::TextBox Text1{this};
//         forms::CommandButton Command1{this};
//     private:
//         void Form_Load();
//         void Command1_Click();
//     };
//     frmJump::frmJump() {
//         setCaption("Jump"); move(0, 0, 4800, 2400);
//         Text1.move(120, 120, 2000, 315);
//         Load.connect(this, &frmJump::Form_Load);
//         Command1.Click.connect(this, &frmJump::Command1_Click);
//     }
//
// The constructor is the design state. Load runs once, when the form is first touched through
// forms::get<T>() (hidden) or shown. Unload runs QueryUnload and Unload, hides the window and marks
// the instance spent: the next forms::get<T>() builds a fresh one (controls back to design) and loads it.
class Form {
public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // ---- Lifetime ----
    // Raises Load once; no-op when loaded. A spent form used directly (not through forms::get) loads
    // again on the same controls: only forms::get<T>() gives back the design state.
    void load();
    bool isLoaded() const { return state_ == State::Loaded; }
    bool isSpent() const { return state_ == State::Unloaded; }  // unloaded: its holder builds a fresh one
    // vbModal runs a nested event loop until the form is hidden or unloaded; other windows take no input.
    void show(int modal = vbModeless);
    void hide();
    bool unload();                // false when QueryUnload or Unload set Cancel
    bool isModal() const { return modal_; }

    // ---- Properties (geometry in twips: outer size of the window, position on the screen) ----
    QString caption() const;
    void setCaption(const QString& caption);
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void move(double left, double top);
    void move(double left, double top, double width, double height);
    double scaleWidth() const;   // inner (client) area, twips
    double scaleHeight() const;
    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    int windowState() const;
    void setWindowState(int state);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    bool maxButton() const { return maxButton_; }
    void setMaxButton(bool on);   // also for a fixed border: the window can then be maximised
    int startUpPosition() const { return startUpPosition_; }
    void setStartUpPosition(int position) { startUpPosition_ = position; }
    Color backColor() const { return backColor_; }
    void setBackColor(Color color);
    Color foreColor() const { return foreColor_; }
    void setForeColor(Color color) { foreColor_ = color; }
    void setIcon(const Picture& icon);
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    void setMouseIcon(const Picture& icon);
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool preview) { keyPreview_ = preview; }
    // Always on top of other windows (the Win32 helpers' SetWindowPos HWND_TOPMOST).
    void setTopMost(bool topMost);

    void popupMenu(Menu& menu);   // synchronous; the chosen item's Click runs before it returns
    void setFocus();
    void zOrder(int position = 0);
    void refresh();
    Control* activeControl() const;

    QString formName() const;     // the window's class name, e.g. "frmJump"
    QWidget* widget() const;      // the top-level window
    QWidget* client() const;      // the inner area the controls sit on

    // ---- Events ----
    Event<> Load;
    Event<> Activate;
    Event<> Deactivate;
    Event<> Resize;
    Event<> Paint;
    Event<int&, int> QueryUnload;  // Cancel, UnloadMode
    Event<int&> Unload;            // Cancel
    Event<> Terminate;             // raised when the spent instance is discarded
    Event<> Click;
    Event<> DblClick;
    Event<int, int, float, float> MouseDown;  // Button, Shift, X, Y (twips)
    Event<int, int, float, float> MouseUp;
    Event<int, int, float, float> MouseMove;
    Event<int&, int> KeyDown;      // KeyCode, Shift (with KeyPreview also for its controls' keys)
    Event<int&, int> KeyUp;
    Event<int&> KeyPress;          // KeyAscii

    // ---- Used by controls and the form machinery ----
    void registerControl(Control* control);
    void unregisterControl(Control* control);
    void registerTimer(Timer* timer);
    void unregisterTimer(Timer* timer);
    void registerMenu(Menu* menu);
    void unregisterMenu(Menu* menu);
    const std::vector<Control*>& controls() const { return controls_; }
    void closeRequested(int unloadMode);   // the window's close box and the like
    void windowResized();
    void windowActivated(bool active);
    void updateMenuBar();
    void applyTwipsPerPixel();             // re-places the window and its controls in the current unit

private:
    enum class State { Design, Loaded, Unloaded };
    bool unloadWith(int unloadMode);
    void runModal();
    void placeWindow();
    void applyFixedSize();
    void centreOnScreen();
    void centreOnOwner();
    void centreOn(const QRect& area);   // the window's outer rectangle centred on area (pixels)
    int nonClientWidthPx() const;
    int nonClientHeightPx() const;
    int frameHeightPx() const;
    void applyTabOrder();
    void nameInputsAfterLabels();

    std::unique_ptr<FormWindow> window_;
    State state_ = State::Design;
    bool loading_ = false;
    bool modal_ = false;
    bool shownOnce_ = false;
    bool active_ = false;
    bool unloading_ = false;
    int windowState_ = vbNormal;
    double left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;  // outer size, twips
    int borderStyle_ = vbSizable;
    bool maxButton_ = false;
    int startUpPosition_ = vbStartUpWindowsDefault;
    int mousePointer_ = vbDefault;
    Color backColor_ = vbButtonFace;
    Color foreColor_ = vbButtonText;
    bool keyPreview_ = false;
    std::vector<Control*> controls_;
    std::vector<Timer*> timers_;
    std::vector<Menu*> menus_;
    friend class FormWindow;
};

// ---- VB's implicit form variables: one instance per window class, loaded on first touch ----------

class FormHolderBase {
public:
    virtual ~FormHolderBase() = default;
    virtual void discard() = 0;   // unloads (if loaded) and destroys the instance
};

// Holds the one instance of a window class. get() builds and loads it on first touch (hidden), and
// replaces a spent (unloaded) instance by a fresh one, so unloading returns a form to its design state.
// A spent instance is destroyed later, never while its own handler may still be running.
template <class T>
class FormHolder : public FormHolderBase {
public:
    T& get()
    {
        if (instance_ && instance_->isSpent())
            retire();
        if (!instance_) {
            instance_ = std::make_unique<T>();
            instance_->load();
        }
        return *instance_;
    }
    T* operator->() { return &get(); }
    T& operator*() { return get(); }
    bool isLoaded() const { return instance_ && instance_->isLoaded(); }
    T* peek() const { return instance_ && !instance_->isSpent() ? instance_.get() : nullptr; }
    bool unload() { return instance_ && !instance_->isSpent() ? instance_->unload() : true; }
    void discard() override
    {
        if (instance_ && instance_->isLoaded())
            instance_->unload();
        if (instance_)
            retire();
    }

private:
    void retire();
    std::unique_ptr<T> instance_;
};

namespace detail {
// Takes a spent form and destroys it once control is back in the event loop.
void retireForm(std::unique_ptr<Form> form);
FormHolderBase& holderFor(std::type_index type, std::unique_ptr<FormHolderBase> (*make)());
}  // namespace detail

template <class T>
void FormHolder<T>::retire()
{
    instance_->Terminate();
    detail::retireForm(std::unique_ptr<Form>(instance_.release()));
}

// The process's holder of window class T (VB's global frmX).
template <class T>
FormHolder<T>& holder()
{
    auto& base = detail::holderFor(typeid(T), [] { return std::unique_ptr<FormHolderBase>(new FormHolder<T>()); });
    return static_cast<FormHolder<T>&>(base);
}
// Touching a form: loads it (hidden) when it is not loaded.
template <class T>
T& get()
{
    return holder<T>().get();
}
template <class T>
bool isLoaded()
{
    return holder<T>().isLoaded();
}

// An error that escapes a handler run by the user's action or a timer (there is no VB caller to
// receive it). By default a critical message box "Run-time error 'n':" with the description.
void setUnhandledErrorHandler(std::function<void(const std::exception&)> handler);

// Unloads and destroys every form held through holder<T>() (end of the program, between tests).
void discardAllForms();
// The forms loaded now, in the order they were made (VB's Forms collection).
std::vector<Form*> loadedForms();

}  // namespace forms
