#pragma once
// Shared by the forms' sources only.
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QAccessible>
#include <QCursor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

class QKeyEvent;
class QTextLayout;
class QMenuBar;
class QEventLoop;

namespace forms {

class Menu;

namespace detail {

QCursor cursorFor(int pointer, const Picture& icon);
QFont defaultFont();            // Arial 8.25 (drawn with Liberation Sans where Arial is missing)
int vbKeyCode(const QKeyEvent* event);
int vbShift(Qt::KeyboardModifiers modifiers);
int vbButton(Qt::MouseButton button);
int keyAsciiOf(const QKeyEvent* event);  // 0: no character for KeyPress
[[noreturn]] void raiseError(long number, const QString& description);
// A caption as Windows reads it out: "&Save" is "Save", "&&" is "&".
QString withoutAccessKeys(const QString& caption);
// The role assistive technology sees for a widget the forms draw themselves.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Enter presses the form's Default button, Escape its Cancel button (or closes a modal form without
// one); false when there is none to press.
bool pressDefaultButton(Form& form, int keyCode);
// Escape on a form with a Cancel button: pressed before a control or the form hears the key.
bool pressCancelButton(Form& form);

// Runs a VB event raised by Qt (a user action, a timer): an error that escapes the handler goes to
// the unhandled-error handler instead of through Qt.
void guarded(const std::function<void()>& handler);

// The control whose menu the keyboard asked for, while its handlers run: the menu opens there
// rather than at the mouse.
QPointer<QWidget>& keyboardMenuAnchor();

// Hooks the test doubles install.
using ModalHook = std::function<void(Form&)>;
void setModalHook(ModalHook hook);
const ModalHook& modalHook();
using PopupHook = std::function<Menu*(Menu&)>;
void setPopupHook(PopupHook hook);
const PopupHook& popupHook();
void setInstanceLockPath(const QString& path);

std::vector<Form*>& allForms();
std::vector<Form*>& shownForms();  // in the order they were last shown
void paintSunkenBorder(QPainter& painter, const QRect& rect);
// A label's caption as Windows draws it: wrapped at word breaks to `width` pixels (when `wrap`),
// explicit line breaks kept, each line the font's whole-pixel height below the last. Lays the caption
// out into `layout` when given (for drawing at `alignment`) and answers the size it takes.
// The distance between a list box's default tab stops, in pixels, for the list's font.
qreal listTabStop(const QFont& font);
QSize layoutCaption(const QString& caption, const QFont& font, int width, bool wrap, int alignment = vbLeftJustify,
                    QTextLayout* layout = nullptr);

}  // namespace detail

// The top-level window of a Form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* form);
    QWidget* client() const { return client_; }
    QMenuBar* menuBar(bool create);
    void layoutClient();
    int menuBarHeight() const;
    QEventLoop* modalLoop = nullptr;
    bool ownResize = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form* form_;
    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
};

// Turns a control's Qt events into its VB events.
class ControlBridge : public QObject {
public:
    explicit ControlBridge(Control* control) : control_(control) {}
    void watch(QObject* object);        // also a child that receives the control's input
    void setMouseClicks(bool on) { mouseClicks_ = on; }
    // A list box answers the left button only: the focus and DblClick come from it, and a
    // double-click of another button is a press.
    void setLeftButtonOnly(bool on) { leftButtonOnly_ = on; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void deliver(QObject* target, QEvent* event);  // past the filter

private:
    bool keyPress(QObject* watched, QKeyEvent* event);
    static bool isMenuKey(const QKeyEvent* event);
    bool opensMenuFromKeys() const;
    void rightClickFromKeys();
    bool handleDefaultButtons(int keyCode);
    void mouse(QObject* watched, QEvent* event);
    Control* control_;
    bool mouseClicks_ = false;
    bool leftButtonOnly_ = false;
    bool pressed_ = false;
    bool bypass_ = false;
    bool menuKeyToCome_ = false;  // the menu key's request came before the key itself
};

}  // namespace forms
