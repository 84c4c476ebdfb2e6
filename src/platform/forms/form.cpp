/*
 * Runs forms with Visual Basic behaviour on top of Qt windows. A form keeps its position and size
 * in twips and placeWindow turns them into pixels, while resizes by the user come back through
 * FormWindow and windowResized. Qt events enter through FormWindow and FormClient, which raise the
 * form's events inside guarded, so that errors in handlers do not unwind through Qt. A form goes
 * through load, show, perhaps a modal loop, and unloadWith; retireForm puts off its destruction
 * until the event loop runs. The lists allForms and shownForms serve the whole process.
 */
#include "platform/forms/internal.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cxxabi.h>
#include <map>

namespace forms {

namespace detail {

namespace {
// A function-local static is built on first use, so a handler can be set even while globals
// elsewhere are still being initialised. It is returned by reference because
// setUnhandledErrorHandler assigns through it; empty means that the message box is used.
std::function<void(const std::exception&)>& unhandledHandler()
{
    static std::function<void(const std::exception&)> handler;
    return handler;
}

// A handler that was set takes over completely and no message box appears. Without one, a
// vb::RuntimeError shows its number and description, and other exceptions show only what().
void showUnhandled(const std::exception& error)
{
    if (auto& handler = unhandledHandler()) {
        handler(error);
        return;
    }
    QString text;
    if (const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error))
        text = QStringLiteral("Run-time error '%1':\n\n%2").arg(runtime->number()).arg(runtime->description());
    else
        text = QString::fromLocal8Bit(error.what());
    MsgBox(text, vbCritical);
}

ModalHook g_modalHook;
PopupHook g_popupHook;
}  // namespace

// Handlers run on top of Qt's event dispatch, and Qt does not support exceptions passing through
// it, so they end here. The inner try covers the reporting itself: if the installed handler or the
// message box throws, that second error is dropped.
void guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        try {
            showUnhandled(error);
        } catch (...) {
        }
    }
}

// An empty hook restores the normal course: runModal then spins its own event loop, and popupMenu
// opens the real menu.
void setModalHook(ModalHook hook) { g_modalHook = std::move(hook); }
const ModalHook& modalHook() { return g_modalHook; }
void setPopupHook(PopupHook hook) { g_popupHook = std::move(hook); }
const PopupHook& popupHook() { return g_popupHook; }

// Forms in order of construction, loaded or not. The pointers are not owned: the constructor adds
// them and the destructor takes them out.
std::vector<Form*>& allForms()
{
    static std::vector<Form*> forms;
    return forms;
}

// Ordered by the latest show: show removes the form and appends it again, so the last entry is the
// newest. Hiding leaves a form in the list, so readers must check visible().
std::vector<Form*>& shownForms()
{
    static std::vector<Form*> forms;
    return forms;
}

}  // namespace detail

void setUnhandledErrorHandler(std::function<void(const std::exception&)> handler)
{
    detail::unhandledHandler() = std::move(handler);
}

// ---- The window ------------------------------------------------------------------------------------
namespace {

// The position is cut to whole pixels before the conversion, so 10.7 pixels count as 10.
float twipsX(double px) { return static_cast<float>(pixelsToTwipsX(static_cast<int>(px))); }
float twipsY(double px) { return static_cast<float>(pixelsToTwipsY(static_cast<int>(px))); }

// The form's own surface: its mouse events are the form's.
class FormClient : public QWidget {
public:
    FormClient(Form* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        detail::setAccessibleRole(this, QAccessible::Client);
        setAutoFillBackground(true);
        // Without tracking, Qt sends move events only while a button is down, and MouseMove would
        // stay silent for a bare pointer.
        setMouseTracking(true);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_ = true;
        raise(form_->MouseDown, e);
    }
    // MouseUp comes before Click, and Click needs a press that began here and a release still
    // inside the surface: dragging out and letting go raises MouseUp alone.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        raise(form_->MouseUp, e);
        if (pressed_ && rect().contains(e->position().toPoint()))
            detail::guarded([&] { form_->Click(); });
        pressed_ = false;
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // Qt sends the second press of a double click as this event, followed by a release.
        // Clearing pressed_ makes that release raise MouseUp without a second Click.
        pressed_ = false;
        detail::guarded([&] { form_->DblClick(); });
    }
    void mouseMoveEvent(QMouseEvent* e) override { raise(form_->MouseMove, e); }
    void paintEvent(QPaintEvent* e) override
    {
        QWidget::paintEvent(e);
        detail::guarded([&] { form_->Paint(); });
    }

private:
    void raise(Event<int, int, float, float>& event, QMouseEvent* e)
    {
        // A move event has no button of its own, so the buttons held down are combined: with left
        // and right both down, the two codes are or-ed together. Press and release report the one
        // button that changed.
        const int button = e->type() == QEvent::MouseMove ? detail::vbButton(Qt::LeftButton) * bool(e->buttons() & Qt::LeftButton) |
                                                                 detail::vbButton(Qt::RightButton) * bool(e->buttons() & Qt::RightButton)
                                                           : detail::vbButton(e->button());
        const int shift = detail::vbShift(e->modifiers());
        const float x = twipsX(e->position().x());
        const float y = twipsY(e->position().y());
        detail::guarded([&] { event(button, shift, x, y); });
    }
    Form* form_;
    bool pressed_ = false;
};

// The frame a window of each border style has around its inner area, in pixels: fixed, so that a
// window's outer size relates to its inner size the same way on every desktop.
int borderPx(int style)
{
    switch (style) {
    case vbBSNone: return 0;
    case vbSizable:
    case vbSizableToolWindow: return 4;
    default: return 3;
    }
}
int captionPx(int style)
{
    switch (style) {
    case vbBSNone: return 0;
    case vbFixedToolWindow:
    case vbSizableToolWindow: return 16;
    default: return 20;
    }
}

}  // namespace

FormWindow::FormWindow(Form* form) : QWidget(nullptr, Qt::Window), form_(form)
{
    client_ = new FormClient(form, this);
    // Otherwise closing the last window could make Qt end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// The bar is made on the first call with create set; before that the result is null and callers
// must check it. The filter is installed here because the Escape handling in eventFilter depends
// on it.
QMenuBar* FormWindow::menuBar(bool create)
{
    if (!menuBar_ && create) {
        menuBar_ = new QMenuBar(this);
        menuBar_->installEventFilter(this);
    }
    return menuBar_;
}

// A menu used from the keyboard leaves the focus on the menu bar when the window has no other stop to
// give it back to, and the bar takes every Escape: one it has no use for (no menu or title open) is
// the window's, as in a window without a menu.
bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == menuBar_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !menuBar_->activeAction())
        return this->event(event);
    return QWidget::eventFilter(watched, event);
}

int FormWindow::menuBarHeight() const
{
    // Asks isHidden, not isVisible: a bar shown inside a window that is not yet on screen is not
    // visible, but must already take its height from the client area.
    return menuBar_ && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0;
}

// Must run after a change of the window's size or of its menu bar, since the client is placed by
// hand and not by a Qt layout. Only controls directly on the form get updateSight here; those
// inside a container are skipped.
void FormWindow::layoutClient()
{
    const int mh = menuBarHeight();
    if (menuBar_)
        menuBar_->setGeometry(0, 0, width(), mh);
    client_->setGeometry(0, mh, width(), std::max(0, height() - mh));
    for (Control* control : form_->controls())
        if (!control->container())
            control->updateSight();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window itself: the event is refused first, and unloadWith hides the
    // window only if neither QueryUnload nor Unload cancels.
    event->ignore();
    detail::guarded([&] { form_->closeRequested(vbFormControlMenu); });
}

void FormWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutClient();
    // ownResize is set while placeWindow sets the size, so that the form does not take its own
    // change for one made by the user.
    if (!ownResize)
        form_->windowResized();
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const int state = isMinimized() ? vbMinimized : isMaximized() ? vbMaximized : vbNormal;
        // setWindowState stores the new state before it touches the window, so the change it
        // causes finds the two equal and stops here. A change made by the user or the desktop goes
        // on.
        if (state != form_->windowState())
            detail::guarded([&] { form_->setWindowState(state); });
    }
}

bool FormWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate: form_->windowActivated(true); break;
    case QEvent::WindowDeactivate: form_->windowActivated(false); break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = detail::vbKeyCode(key);
        const int shift = detail::vbShift(key->modifiers());
        bool swallowed = false;
        // The order decides who gets the key: the cancel button has first call on Escape, then
        // come KeyDown, KeyPress and the default button. A handler that sets its argument to 0
        // ends the chain. keyAsciiOf reads the Qt event, so a code that KeyDown changes to another
        // non-zero value alters what pressDefaultButton sees, but not the character.
        detail::guarded([&] {
            if (code == vbKeyEscape && detail::pressCancelButton(*form_)) {
                swallowed = true;
                return;
            }
            if (code) {
                form_->KeyDown(code, shift);
                swallowed = code == 0;
            }
            int ascii = detail::keyAsciiOf(key);
            if (!swallowed && ascii) {
                form_->KeyPress(ascii);
                swallowed = ascii == 0;
            }
            if (!swallowed && code)
                swallowed = detail::pressDefaultButton(*form_, code);
        });
        if (swallowed)
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = detail::vbKeyCode(key);
        if (code)
            detail::guarded([&] { form_->KeyUp(code, detail::vbShift(key->modifiers())); });
        break;
    }
    default: break;
    }
    return QWidget::event(event);
}

// ---- Form ------------------------------------------------------------------------------------------
Form::Form() : window_(std::make_unique<FormWindow>(this))
{
    detail::allForms().push_back(this);
    window_->setFont(detail::defaultFont());
    // Pushes the default colour into the client's palette, which would otherwise keep Qt's own.
    setBackColor(backColor_);
    placeWindow();
}

Form::~Form()
{
    auto& all = detail::allForms();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    auto& shown = detail::shownForms();
    shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
    if (window_ && window_->modalLoop)
        window_->modalLoop->quit();
    if (!QCoreApplication::instance())
        (void)window_.release();  // the toolkit is gone: nothing left to free it with
}

void Form::load()
{
    if (state_ == State::Loaded || loading_)
        return;
    // Marked as loaded before the Load handler runs, so that a nested load, such as the one in
    // show, returns at once. loading_ covers a handler that unloads the form: state_ is then
    // Unloaded, yet Load must not start over until this call ends.
    state_ = State::Loaded;
    loading_ = true;
    window_->setObjectName(formName());
    struct Done {
        Form* form;
        ~Done() { form->loading_ = false; }
    } done{this};
    Load();
    // Applies each timer's own setting again once the Load handler has had its chance to change
    // it.
    for (Timer* timer : timers_)
        timer->setEnabled(timer->enabled());
}

void Form::show(int modal)
{
    load();
    if (state_ != State::Loaded)
        return;  // unloaded by its own Load handler
    if (modal == vbModal) {
        // Qt applies a changed modality only when a window is shown anew, so a visible one is
        // hidden first.
        if (window_->isVisible())
            window_->hide();
        window_->setWindowModality(Qt::ApplicationModal);
        modal_ = true;
    }
    const bool first = !shownOnce_;
    if (first) {
        if (startUpPosition_ == vbStartUpOwner)
            centreOnOwner();
        else if (startUpPosition_ == vbStartUpScreen)
            centreOnScreen();
        applyTabOrder();
        nameInputsAfterLabels();
    }
    switch (windowState_) {
    case vbMinimized: window_->showMinimized(); break;
    case vbMaximized: window_->showMaximized(); break;
    default: window_->show(); break;
    }
    window_->raise();
    window_->activateWindow();
    auto& shown = detail::shownForms();
    shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
    shown.push_back(this);
    shownOnce_ = true;
    if (first)
        Resize();
    // active_ is set before the event, so a WindowActivate that Qt delivers later finds no change
    // in windowActivated and does not raise Activate a second time.
    if (!active_) {
        active_ = true;
        Activate();
    }
    if (modal == vbModal)
        runModal();
}

void Form::runModal()
{
    // The guard restores the state on every way out: after the hook, the early return, the loop or
    // an exception. A window that is still visible stays modal.
    struct Done {
        Form* form;
        ~Done()
        {
            form->modal_ = false;
            if (form->window_) {
                form->window_->modalLoop = nullptr;
                if (!form->window_->isVisible())
                    form->window_->setWindowModality(Qt::NonModal);
            }
        }
    } done{this};
    // A hook stands in for the event loop, and the modal show ends as soon as the hook returns.
    if (const auto& hook = detail::modalHook()) {
        hook(*this);
        return;
    }
    // The Resize or Activate handler may already have hidden or unloaded the form. Nothing would
    // then be left to quit the loop, and show would hang.
    if (!window_->isVisible() || !isLoaded())
        return;
    QEventLoop loop;
    window_->modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
}

void Form::hide()
{
    window_->hide();
    active_ = false;
    // Ends the loop in runModal, so that the modal show can return to its caller. unloadWith gets
    // the same effect by calling hide.
    if (window_->modalLoop)
        window_->modalLoop->quit();
}

bool Form::unload() { return unloadWith(vbFormCode); }

void Form::closeRequested(int unloadMode) { unloadWith(unloadMode); }

bool Form::unloadWith(int unloadMode)
{
    // A form that is not loaded counts as unloaded, and a second unload from inside QueryUnload or
    // Unload returns true without raising them again.
    if (state_ != State::Loaded || unloading_)
        return true;
    unloading_ = true;
    struct Done {
        Form* form;
        ~Done() { form->unloading_ = false; }
    } done{this};
    int cancel = 0;
    QueryUnload(cancel, unloadMode);
    if (cancel)
        return false;
    // Both events can refuse through cancel, which is still 0 here. Nothing has been taken down
    // yet, so after a refusal the timers go on and the window stays.
    Unload(cancel);
    if (cancel)
        return false;
    for (Timer* timer : timers_)
        timer->stop();
    // Changed before hide, so that window events caused by the hiding find the form no longer
    // loaded and raise no Deactivate.
    state_ = State::Unloaded;
    hide();
    // The instance may live on a while (until it is destroyed outside any handler), but what its
    // controls hold goes now: a window opened and closed again and again must not pile it up.
    for (Control* control : controls_)
        control->formUnloaded();
    return true;
}

QString Form::caption() const { return window_->windowTitle(); }
void Form::setCaption(const QString& caption) { window_->setWindowTitle(caption); }

int Form::nonClientWidthPx() const { return 2 * borderPx(borderStyle_); }
int Form::nonClientHeightPx() const
{
    return frameHeightPx() + window_->menuBarHeight();
}
// The window's widget holds the menu bar above the inner area: only the borders and the title bar
// lie outside it.
int Form::frameHeightPx() const { return 2 * borderPx(borderStyle_) + captionPx(borderStyle_); }

double Form::left() const { return left_; }
double Form::top() const { return top_; }

double Form::width() const
{
    // A minimized form reports a fixed 160 pixels, a maximized one the live window plus the
    // computed frame. In the normal state the stored twips are returned without a round trip
    // through whole pixels.
    switch (windowState_) {
    case vbMinimized: return pixelsToTwipsX(160);
    case vbMaximized: return pixelsToTwipsX(window_->width() + nonClientWidthPx());
    default: return width_;
    }
}

double Form::height() const
{
    switch (windowState_) {
    case vbMinimized: return pixelsToTwipsY(24);
    case vbMaximized: return pixelsToTwipsY(window_->height() + frameHeightPx());
    default: return height_;
    }
}

double Form::scaleWidth() const
{
    switch (windowState_) {
    case vbMinimized: return 0;
    case vbMaximized: return pixelsToTwipsX(window_->client()->width());
    default: return std::max(0.0, width_ - pixelsToTwipsX(nonClientWidthPx()));
    }
}

double Form::scaleHeight() const
{
    switch (windowState_) {
    case vbMinimized: return 0;
    case vbMaximized: return pixelsToTwipsY(window_->client()->height());
    // The menu bar comes off too: with a frame of 28 pixels and a bar of 22, the inner height is
    // 50 pixels less than height_, and a form lower than that reports 0.
    default: return std::max(0.0, height_ - pixelsToTwipsY(nonClientHeightPx()));
    }
}

void Form::setLeft(double twips) { move(twips, top_, width_, height_); }
void Form::setTop(double twips) { move(left_, twips, width_, height_); }
void Form::setWidth(double twips) { move(left_, top_, twips, height_); }
void Form::setHeight(double twips) { move(left_, top_, width_, twips); }
void Form::move(double left, double top) { move(left, top, width_, height_); }

void Form::move(double left, double top, double width, double height)
{
    // Both checks come before anything is stored, so a refused move leaves the form as it was. The
    // single setters pass through here, so setLeft on a maximized form raises 384 too.
    if (width < 0 || height < 0)
        detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    if (windowState_ != vbNormal)
        detail::raiseError(384, QStringLiteral("A form can't be moved or sized while minimized or maximized"));
    const bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    placeWindow();
    // Raised unguarded, so an error in the Resize handler travels up to the caller of move.
    // windowResized is called from Qt and has to guard the same event.
    if (sized && isLoaded())
        Resize();
}

void Form::placeWindow()
{
    // While the form is minimized or maximized the stored rectangle waits; setWindowState calls
    // this again on the return to normal.
    if (windowState_ != vbNormal)
        return;
    const int x = twipsToPixelsX(left_);
    const int y = twipsToPixelsY(top_);
    const int w = std::max(0, twipsToPixelsX(width_) - nonClientWidthPx());
    const int h = std::max(0, twipsToPixelsY(height_) - frameHeightPx());
    window_->ownResize = true;
    window_->move(x, y);
    // The limits go first: a fixed window 300 pixels wide has 300 as its maximum, and a resize to
    // 400 would be cut back to that.
    applyFixedSize();
    window_->resize(w, h);
    window_->layoutClient();
    window_->ownResize = false;
}

void Form::applyFixedSize()
{
    const bool fixed = borderStyle_ == vbFixedSingle || borderStyle_ == vbFixedDialog ||
                       borderStyle_ == vbFixedToolWindow || borderStyle_ == vbBSNone;
    if (fixed && windowState_ == vbNormal) {
        const int w = std::max(0, twipsToPixelsX(width_) - nonClientWidthPx());
        const int h = std::max(0, twipsToPixelsY(height_) - frameHeightPx());
        if (maxButton_) {
            // A window manager offers no maximise to a window whose size hints are fixed, so a fixed
            // window with a maximise button keeps only its size as the least.
            window_->setMinimumSize(w, h);
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            window_->setFixedSize(w, h);
        }
    } else {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Form::windowResized()
{
    // A maximized form only raises Resize: width_ and height_ keep the normal size for a later
    // restore. A minimized form ignores the event.
    if (windowState_ != vbNormal) {
        if (windowState_ == vbMaximized && isLoaded())
            detail::guarded([&] { Resize(); });
        return;
    }
    // Compared in pixels, because width_ may not be a whole number of them and writing it back
    // would change it by rounding. This also drops a resize that placeWindow made on a hidden
    // window and that Qt reports only when the window is shown.
    const int expectedW = std::max(0, twipsToPixelsX(width_) - nonClientWidthPx());
    const int expectedH = std::max(0, twipsToPixelsY(height_) - frameHeightPx());
    if (window_->width() == expectedW && window_->height() == expectedH)
        return;
    width_ = pixelsToTwipsX(window_->width() + nonClientWidthPx());
    height_ = pixelsToTwipsY(window_->height() + frameHeightPx());
    if (isLoaded())
        detail::guarded([&] { Resize(); });
}

void Form::windowActivated(bool active)
{
    if (active == active_ || !isLoaded() || !window_->isVisible())
        return;
    active_ = active;
    detail::guarded([&] { active ? Activate() : Deactivate(); });
}

void Form::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    centreOn(screen->availableGeometry());
}

// The owner is the window the user was working in: the active one, else the last one shown that is
// still open. Without one the form goes to the middle of the screen, as VB places an ownerless form.
void Form::centreOnOwner()
{
    const Form* owner = nullptr;
    if (QWidget* active = QApplication::activeWindow())
        for (const Form* form : detail::allForms())
            if (form != this && form->widget() == active && form->visible())
                owner = form;
    if (!owner) {
        // The loop does not stop at a match: the newest show is last in the list, so the last
        // visible entry wins.
        for (const Form* form : detail::shownForms())
            if (form != this && form->visible())
                owner = form;
    }
    if (!owner || owner->windowState() == vbMinimized) {
        centreOnScreen();
        return;
    }
    // Where the desktop drew a frame the owner may have been moved: its frame says where it is now.
    const QWidget* window = owner->widget();
    if (window->frameGeometry() != window->geometry())
        centreOn(window->frameGeometry());
    else
        centreOn(QRect(twipsToPixelsX(owner->left_), twipsToPixelsY(owner->top_), twipsToPixelsX(owner->width_),
                       twipsToPixelsY(owner->height_)));
}

void Form::centreOn(const QRect& area)
{
    const int w = twipsToPixelsX(width_);
    const int h = twipsToPixelsY(height_);
    // Half of the spare room goes on each side: a form 400 pixels wide in an area 1000 wide that
    // starts at 100 lands at 100 + 300 = 400.
    int x = area.x() + (area.width() - w) / 2;
    int y = area.y() + (area.height() - h) / 2;
    // Kept on the screen the area is on, its title bar reachable.
    if (const QScreen* screen = QGuiApplication::screenAt(area.center()) ? QGuiApplication::screenAt(area.center())
                                                                         : QGuiApplication::primaryScreen()) {
        const QRect bounds = screen->availableGeometry();
        // QRect::right is one less than the true edge, hence the + 1. The min pulls a form back
        // from the far edge and the max comes last, so a form larger than the screen starts at its
        // left and top edges.
        x = std::max(bounds.left(), std::min(x, bounds.right() + 1 - w));
        y = std::max(bounds.top(), std::min(y, bounds.bottom() + 1 - h));
    }
    left_ = pixelsToTwipsX(x);
    top_ = pixelsToTwipsY(y);
    placeWindow();
}

bool Form::visible() const { return window_->isVisible(); }

void Form::setVisible(bool visible)
{
    if (visible)
        show();
    else
        hide();
}

bool Form::enabled() const { return window_->isEnabled(); }
void Form::setEnabled(bool enabled) { window_->setEnabled(enabled); }
int Form::windowState() const { return windowState_; }

void Form::setWindowState(int state)
{
    if (state == windowState_)
        return;
    const int previous = windowState_;
    // Stored before the window is touched, because changeEvent and windowResized compare with it.
    // applyFixedSize then sees a state other than normal and lifts a fixed size, which would keep
    // the window from growing.
    windowState_ = state;
    if (previous == vbNormal)
        applyFixedSize();
    switch (state) {
    case vbMinimized:
        if (window_->isVisible())
            window_->showMinimized();
        else
            window_->setWindowState(Qt::WindowMinimized);
        break;
    case vbMaximized:
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (window_->isVisible())
            window_->showMaximized();
        else
            window_->setWindowState(Qt::WindowMaximized);
        break;
    default:
        // Clears the state for a hidden window as well; placeWindow then puts back the stored
        // rectangle and the size limits.
        window_->setWindowState(Qt::WindowNoState);
        if (window_->isVisible())
            window_->showNormal();
        placeWindow();
        break;
    }
    if (isLoaded())
        Resize();
}

void Form::setBorderStyle(int style)
{
    borderStyle_ = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == vbBSNone)
        flags |= Qt::FramelessWindowHint;
    else if (style == vbFixedToolWindow || style == vbSizableToolWindow)
        flags = Qt::Tool;
    else if (style == vbFixedDialog)
        flags = Qt::Dialog;
    // The flags are built anew from the style, so the topmost setting has to be carried over from
    // the window.
    if (window_->windowFlags() & Qt::WindowStaysOnTopHint)
        flags |= Qt::WindowStaysOnTopHint;
    // The window type chosen above gives way to a plain window with its title bar buttons listed
    // one by one. Flags outside the type mask, such as stays-on-top, survive.
    if (maxButton_ && style != vbBSNone)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // setWindowFlags hides the window, so one that was on screen has to be shown again.
    const bool shown = window_->isVisible();
    window_->setWindowFlags(flags);
    placeWindow();
    if (shown)
        window_->show();
}

void Form::setMaxButton(bool on)
{
    maxButton_ = on;
    setBorderStyle(borderStyle_);
}

void Form::setBackColor(Color color)
{
    backColor_ = color;
    QPalette palette = window_->client()->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    window_->client()->setPalette(palette);
    window_->client()->setAutoFillBackground(true);
}

void Form::setIcon(const Picture& icon) { window_->setWindowIcon(QIcon(icon)); }

void Form::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (pointer == vbDefault)
        window_->unsetCursor();
    else
        window_->setCursor(detail::cursorFor(pointer, Picture()));
}

void Form::setMouseIcon(const Picture& icon)
{
    // The icon is not stored: it takes effect only if the pointer is already vbCustom, so the
    // pointer has to be set first.
    if (mousePointer_ == vbCustom)
        window_->setCursor(detail::cursorFor(vbCustom, icon));
}

void Form::setTopMost(bool topMost)
{
    const bool shown = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (shown)
        window_->show();
}

void Form::setFocus()
{
    window_->activateWindow();
    window_->setFocus();
}

void Form::zOrder(int position)
{
    if (position == 0)
        window_->raise();
    else
        window_->lower();
}

void Form::refresh() { window_->repaint(); }

Control* Form::activeControl() const
{
    // The focus may sit on an inner widget of a control, so the search climbs from it to the
    // nearest ancestor that is a registered control's widget. The result is null when the focus is
    // nowhere or outside this form's controls.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (Control* control : controls_)
            if (control->widget() == w)
                return control;
    return nullptr;
}

QString Form::formName() const
{
    // typeid gives the derived class once that class's constructor has begun; inside Form's own
    // constructor it would give Form. The demangled text comes from malloc, hence std::free, and
    // loses its qualifier: app::MainForm becomes MainForm. If demangling fails, the raw name is
    // used.
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const auto colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

QWidget* Form::widget() const { return window_.get(); }
QWidget* Form::client() const { return window_->client(); }

void Form::registerControl(Control* control) { controls_.push_back(control); }
void Form::unregisterControl(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}
void Form::registerTimer(Timer* timer) { timers_.push_back(timer); }
void Form::unregisterTimer(Timer* timer) { timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end()); }
void Form::registerMenu(Menu* menu) { menus_.push_back(menu); }
void Form::unregisterMenu(Menu* menu)
{
    menus_.erase(std::remove(menus_.begin(), menus_.end(), menu), menus_.end());
    updateMenuBar();
}

void Form::updateMenuBar()
{
    bool anyVisible = false;
    for (Menu* menu : menus_)
        anyVisible = anyVisible || (!menu->parent() && menu->visible());
    // No bar is created for a form without visible top-level menus, but one that exists is still
    // fetched, emptied and hidden.
    QMenuBar* bar = window_->menuBar(anyVisible);
    if (!bar)
        return;
    bar->clear();
    for (Menu* menu : menus_)
        if (!menu->parent() && menu->visible())
            bar->addAction(menu->action());
    // Set before placeWindow, because menuBarHeight reads the hidden state. The window keeps its
    // outer size, so a bar that appears takes its height from the client area.
    bar->setVisible(anyVisible);
    placeWindow();
}

// The stored twips stay as they are; only the pixel geometry is worked out again for the new
// scale.
void Form::applyTwipsPerPixel()
{
    placeWindow();
    for (Control* control : controls_)
        control->placeWidget();
}

void Form::applyTabOrder()
{
    // Done for all controls before the filter below reads the focus policies, so a policy changed
    // here counts.
    for (Control* control : controls_)
        control->offerToKeyboard();
    std::vector<Control*> order;
    for (Control* control : controls_)
        if (control->widget() && control->widget()->focusPolicy() != Qt::NoFocus)
            order.push_back(control);
    // The sort is stable, so controls with the same tabIndex keep the order in which they
    // registered.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    // Pictures that answer a click come after the window's own stops: the focus it opens with and
    // the order of its own stops stay as they were.
    const auto pictures =
        std::stable_partition(order.begin(), order.end(), [](Control* control) { return !control->clicksOnKeys(); });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget(), order[i]->widget());
    // Qt opens a window on the first stop after the window in its ring of stops, which still follows
    // the widgets' creation: a picture moved behind the others would keep that place.
    if (pictures == order.end() || window_->focusWidget())
        return;
    for (Control* control : order) {
        QWidget* stop = control->widget();
        // At the first show the window is not on screen yet and isVisible would be false;
        // isVisibleTo tells whether the control will appear along with it.
        if (stop->isVisibleTo(window_.get()) && stop->isEnabled()) {
            stop->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

namespace {
// When no label fits, the pointer stays null and the gap 1e9, which the first fitting label beats.
struct LabelBefore {
    const Label* label = nullptr;
    double gap = 1e9;  // twips between the label and the control
};

// The label a form places before a control: the nearest caption that ends left of it on its row, or
// stands just above it, in the same container.
LabelBefore labelBefore(const Control& control, const std::vector<Control*>& controls)
{
    constexpr double slack = 60;        // twips a label may reach into its box
    constexpr double nearAbove = 600;   // a label more than about two lines above names nothing
    constexpr double nearLeft = 3000;
    const double l = control.left(), t = control.top(), r = l + control.width(), b = t + control.height();
    LabelBefore best;
    for (const Control* other : controls) {
        const auto* label = dynamic_cast<const Label*>(other);
        if (!label || !label->visible() || label->container() != control.container() ||
            label->caption().trimmed().isEmpty())
            continue;
        const double ll = label->left(), lt = label->top(), lr = ll + label->width(), lb = lt + label->height();
        const double middle = (lt + lb) / 2;
        double gap = 1e9;
        // A label from 500 to 1900 with its middle at 640 fits a box at left 2000, top 500, height
        // 300: 1900 <= 2060, 100 <= 3000 and 440 <= 640 <= 860, so the gap is 100. Failing that,
        // it may stand above if the two overlap sideways. On equal gaps the label registered first
        // stays.
        if (lr <= l + slack && l - lr <= nearLeft && middle >= t - slack && middle <= b + slack)
            gap = l - lr;
        else if (lb <= t + slack && t - lb <= nearAbove && ll < r && lr > l)
            gap = t - lb;
        if (gap < best.gap)
            best = {label, gap};
    }
    return best;
}
}  // namespace

// Names for assistive technology, as Windows gave them: a control that takes the focus and has no
// caption of its own is named after its label; buttons that share a caption ("CHANGE") are told
// apart by the label of their row. A label names one input, the nearest: a list under a box's row
// is not named after the box's label.
void Form::nameInputsAfterLabels()
{
    // Counted after the same stripping and trimming as in the loop below, so that the lookup there
    // matches.
    QMap<QString, int> captions;
    for (const Control* control : controls_)
        if (const auto* button = dynamic_cast<const CommandButton*>(control))
            ++captions[detail::withoutAccessKeys(button->caption()).trimmed()];
    struct Unnamed {
        Control* control;
        bool shared;
        LabelBefore before;
    };
    // Two passes are needed: the smallest gap at a label is known only after all controls were
    // looked at, and only then can farther inputs be denied it.
    std::vector<Unnamed> unnamed;
    QMap<const Label*, double> nearest;  // the smallest gap of an input each label stands before
    for (Control* control : controls_) {
        QWidget* w = control->widget();
        // A name that is already set stays, so a second run would not replace it.
        if (!w || w->focusPolicy() == Qt::NoFocus || dynamic_cast<Label*>(control) || !control->buddyName().isEmpty())
            continue;
        const auto* button = dynamic_cast<const CommandButton*>(control);
        const QString caption = button ? detail::withoutAccessKeys(button->caption()).trimmed() : QString();
        const bool shared = !caption.isEmpty() && captions.value(caption) > 1;
        if (dynamic_cast<const CheckBox*>(control)) {
            // A check box that answers the question of the label on its row ("Show Inactive
            // watermark:" [x] "Yes") is named by the question.
            const LabelBefore before = labelBefore(*control, controls_);
            const QString question = before.label ? before.label->caption().simplified() : QString();
            const double middle = before.label ? before.label->top() + before.label->height() / 2 : 0;
            if (question.endsWith(QLatin1Char(':')) && middle >= control->top() && middle <= control->top() + control->height()) {
                control->setBuddyName(question.chopped(1).trimmed());
                continue;
            }
        }
        if (control->hasOwnName() && !shared)
            continue;
        const LabelBefore before = labelBefore(*control, controls_);
        // Shared buttons do not compete for a label, so the label of a row can name both its box
        // and its button.
        if (before.label && !shared)
            nearest[before.label] = std::min(nearest.value(before.label, before.gap), before.gap);
        unnamed.push_back({control, shared, before});
    }
    for (const Unnamed& u : unnamed) {
        // Two inputs at gaps of 80 and 400 from one label leave 80 in nearest: the first gets the
        // caption, the second an empty name. A shared button takes its label whatever the gap.
        const Label* label = u.before.label;
        if (label && !u.shared && u.before.gap > nearest.value(label))
            label = nullptr;  // it names a nearer input
        QString name = label ? label->caption().simplified() : QString();
        if (u.shared && name.endsWith(QLatin1Char(':')))
            name.chop(1);
        u.control->setBuddyName(name);
    }
}

void Form::popupMenu(Menu& menu)
{
    // Click is raised before the menu opens, so its handler can still set up the items.
    menu.Click();
    if (const auto& hook = detail::popupHook()) {
        // The hook may return null for no choice, and a disabled or hidden item is not clicked.
        if (Menu* chosen = hook(menu); chosen && chosen->enabled() && chosen->visible())
            chosen->click();
        return;
    }
    if (QMenu* qmenu = menu.qmenu()) {
        // With a keyboard anchor the menu opens at the centre of that widget, otherwise at the
        // mouse pointer. exec blocks until the menu closes.
        const QWidget* anchor = detail::keyboardMenuAnchor();
        qmenu->exec(anchor ? anchor->mapToGlobal(anchor->rect().center()) : QCursor::pos());
    }
}

// ---- The forms of the process ----------------------------------------------------------------------
namespace {
// Lends a form the deferred deletion of QObject: when Qt destroys the carrier, the form it owns
// goes with it.
class FormCarrier : public QObject {
public:
    explicit FormCarrier(std::unique_ptr<Form> form) : form_(std::move(form)) {}

private:
    std::unique_ptr<Form> form_;
};

// A QPointer turns null once its carrier is destroyed, so discardAllForms can delete each entry
// without destroying a form twice.
std::vector<QPointer<FormCarrier>>& carriers()
{
    static std::vector<QPointer<FormCarrier>> list;
    return list;
}

std::map<std::type_index, std::unique_ptr<FormHolderBase>>& holders()
{
    static std::map<std::type_index, std::unique_ptr<FormHolderBase>> map;
    return map;
}
}  // namespace

namespace detail {
void retireForm(std::unique_ptr<Form> form)
{
    // Without an application object the widgets cannot be destroyed, so the form is given up on
    // purpose, as the destructor of Form does with its window.
    if (!QCoreApplication::instance()) {
        (void)form.release();
        return;
    }
    // A form may be retired from one of its own handlers. deleteLater waits until control is back
    // in the event loop, so the code still running does not lose its object.
    auto* carrier = new FormCarrier(std::move(form));
    carriers().emplace_back(carrier);
    carrier->deleteLater();
}

// make runs only on the first request for a type. The holder sits behind a unique_ptr, so the
// reference stays good while holders for other types are added.
FormHolderBase& holderFor(std::type_index type, std::unique_ptr<FormHolderBase> (*make)())
{
    auto& map = holders();
    auto it = map.find(type);
    if (it == map.end())
        it = map.emplace(type, make()).first;
    return *it->second;
}
}  // namespace detail

void discardAllForms()
{
    // Holders go first, so that forms they pass to retireForm are in the list when it is taken.
    // The list is moved out before the deletes, so a form retired by a destructor cannot upset the
    // loop. Deleting directly needs no running event loop.
    for (auto& [type, holder] : holders())
        holder->discard();
    auto list = std::move(carriers());
    carriers().clear();
    for (auto& carrier : list)
        delete carrier.data();
}

// Returns a copy of the pointers, so the caller may load or unload forms while walking it.
std::vector<Form*> loadedForms()
{
    std::vector<Form*> loaded;
    for (Form* form : detail::allForms())
        if (form->isLoaded())
            loaded.push_back(form);
    return loaded;
}

}  // namespace forms
