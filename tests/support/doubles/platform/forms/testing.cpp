/*
 * Plays the user and the desktop for forms under test. Each double shares an Impl with the service
 * or hook it installs on construction: the test queues answers through the double, the forms' code
 * uses them up when it asks, and the requests stay recorded for the test to read. The later
 * functions turn twips, VB key codes and shift masks into Qt events, or drive a list or combo box
 * directly. A service double restores the service it found, so two doubles for the same service
 * must be destroyed in reverse order of construction.
 */
#include "platform/forms/testing.h"
#include "platform/forms/internal.h"
#include "platform/forms/tree.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <deque>
#include <stdexcept>

namespace forms::testing {

// ---- ScriptedBoxes ---------------------------------------------------------------------------------
class ScriptedBoxes::Impl : public BoxService {
public:
    int msgBox(const ShownBox& box) override
    {
        // Recorded before the answer is picked, so boxes answered by default are listed too.
        shown.push_back(box);
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return defaultAnswer(box.buttons);
    }

    QString inputBox(const ShownBox& box) override
    {
        shown.push_back(box);
        if (!inputs.empty()) {
            QString answer = inputs.front();
            inputs.pop_front();
            return answer;
        }
        return box.defaultText;
    }

    // Works out which button Enter would press, from the VB button flags. With vbYesNo +
    // vbDefaultButton2 = 260, the low three bits give 4, the set {vbYes, vbNo}, and bits 8 and 9
    // give 1, so the answer is vbNo.
    static int defaultAnswer(int buttons)
    {
        static const std::vector<std::vector<int>> results = {
            {vbOK}, {vbOK, vbCancel}, {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel}, {vbYes, vbNo}, {vbRetry, vbCancel},
        };
        // The row is the button set's own number, so the order of the table matters. Values 6 and
        // 7 are taken as the last row.
        const auto& set = results.at(std::min(buttons & 0x7, 5));
        // A default button beyond the end of the set falls back to its last button: index 3 in a
        // set of two becomes 1.
        const size_t index = std::min<size_t>((buttons >> 8) & 0x3, set.size() - 1);
        return set[index];
    }

    // Message and input boxes have separate queues but one list of shown boxes, so the two kinds
    // of answer can be queued in any relative order while asked() numbers the boxes together.
    std::deque<int> answers;
    std::deque<QString> inputs;
    std::vector<ShownBox> shown;
};

ScriptedBoxes::ScriptedBoxes() : impl_(std::make_shared<Impl>()) { previous_ = setBoxService(impl_); }
ScriptedBoxes::~ScriptedBoxes() { setBoxService(previous_); }
void ScriptedBoxes::answerNext(int msgBoxResult) { impl_->answers.push_back(msgBoxResult); }
void ScriptedBoxes::answerNextInput(const QString& text) { impl_->inputs.push_back(text); }

// The reference points into the recorded list, so it must not be kept past the next box shown or a
// clear().
const ShownBox& ScriptedBoxes::asked(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("no box number " + std::to_string(index) + " was shown (" +
                                std::to_string(count()) + " shown)");
    return impl_->shown[static_cast<size_t>(index)];
}

int ScriptedBoxes::count() const { return static_cast<int>(impl_->shown.size()); }
const std::vector<ShownBox>& ScriptedBoxes::shown() const { return impl_->shown; }
// Forgets the boxes shown so far; answers still queued stay for the boxes to come.
void ScriptedBoxes::clear() { impl_->shown.clear(); }

// ---- ScriptedDialogs -------------------------------------------------------------------------------
class ScriptedDialogs::Impl : public DialogService {
public:
    // One scripted reply. File and colour dialogs draw from the same queue, so replies must be
    // queued in the order the dialogs will open, whatever their kind.
    struct Answer {
        enum Kind { File, Unchanged, Cancel, ChosenColor } kind;
        QString path;
        int filterIndex = 1;
        Color color = 0;
    };

    FileDialogAnswer fileDialog(const FileDialogRequest& request) override
    {
        files.push_back(request);
        const Answer answer = next();
        FileDialogAnswer result;
        // The request's filter comes back unless a file is chosen, whose answer brings its own
        // filter index.
        result.filterIndex = request.filterIndex;
        if (answer.kind == Answer::File) {
            result.accepted = true;
            result.fileName = answer.path;
            result.filterIndex = answer.filterIndex;
        } else if (answer.kind == Answer::Unchanged) {
            result.accepted = true;
            result.fileName = request.fileName;
        }
        return result;
    }

    ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override
    {
        colors.push_back(request);
        // A reply meant for a file dialog is used up here all the same and leaves the result not
        // accepted, with the request's colour.
        const Answer answer = next();
        ColorDialogAnswer result;
        result.color = request.color;
        if (answer.kind == Answer::ChosenColor) {
            result.accepted = true;
            result.color = answer.color;
        }
        return result;
    }

    // Takes the oldest reply off the queue. Copying it out before the pop matters, as the pop
    // destroys the queued element.
    Answer next()
    {
        if (answers.empty())
            return {Answer::Cancel, {}, 1, 0};
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<Answer> answers;
    std::vector<FileDialogRequest> files;
    std::vector<ColorDialogRequest> colors;
};

ScriptedDialogs::ScriptedDialogs() : impl_(std::make_shared<Impl>()) { previous_ = setDialogService(impl_); }
ScriptedDialogs::~ScriptedDialogs() { setDialogService(previous_); }
void ScriptedDialogs::chooseFile(const QString& path, int filterIndex)
{
    impl_->answers.push_back({Impl::Answer::File, path, filterIndex, 0});
}
void ScriptedDialogs::acceptUnchanged() { impl_->answers.push_back({Impl::Answer::Unchanged, {}, 1, 0}); }
void ScriptedDialogs::cancelNext() { impl_->answers.push_back({Impl::Answer::Cancel, {}, 1, 0}); }
void ScriptedDialogs::chooseColor(Color color) { impl_->answers.push_back({Impl::Answer::ChosenColor, {}, 1, color}); }
const std::vector<FileDialogRequest>& ScriptedDialogs::fileDialogs() const { return impl_->files; }
const std::vector<ColorDialogRequest>& ScriptedDialogs::colorDialogs() const { return impl_->colors; }

// ---- MemoryClipboard -------------------------------------------------------------------------------
class MemoryClipboard::Impl : public ClipboardService {
public:
    // Empties text and picture together, whereas setText and setData each replace their own part
    // and leave the other as it was.
    void clear() override
    {
        text.clear();
        picture = Picture();
        ++clears;
    }
    void setText(const QString& value) override { text = value; }
    QString getText() override { return text; }
    void setData(const Picture& value) override { picture = value; }
    Picture getData() override { return picture; }

    QString text;
    Picture picture;
    int clears = 0;
};

MemoryClipboard::MemoryClipboard() : impl_(std::make_shared<Impl>()) { previous_ = setClipboardService(impl_); }
MemoryClipboard::~MemoryClipboard() { setClipboardService(previous_); }
QString MemoryClipboard::text() const { return impl_->text; }
Picture MemoryClipboard::picture() const { return impl_->picture; }
int MemoryClipboard::clears() const { return impl_->clears; }

// ---- RecordingShell --------------------------------------------------------------------------------
class RecordingShell::Impl : public ShellService {
public:
    bool open(const QString& target) override
    {
        // The target is recorded whatever result says, so a test of a failed start can still see
        // what was asked for.
        opened << target;
        return result;
    }
    QStringList opened;
    bool result = true;
};

RecordingShell::RecordingShell() : impl_(std::make_shared<Impl>()) { previous_ = setShellService(impl_); }
RecordingShell::~RecordingShell() { setShellService(previous_); }
QStringList RecordingShell::opened() const { return impl_->opened; }
void RecordingShell::setResult(bool started) { impl_->result = started; }

// ---- ModalDriver -----------------------------------------------------------------------------------
class ModalDriver::Impl {
public:
    // Stands in for the user of one modal form: runs the next handler, then makes sure the form
    // does not stay open.
    void run(Form& form)
    {
        // Noted before the handler runs, so a form opened from within a handler is listed after
        // the one that opened it.
        shown << form.formName();
        if (!handlers.empty()) {
            // The handler leaves the queue before it is called. A handler that shows another modal
            // form re-enters run(), which must find the next handler there and not this one again.
            auto handler = std::move(handlers.front());
            handlers.pop_front();
            handler(form);
        }
        // A handler that unloaded or hid the form has finished with it; a form still visible is
        // counted and closed.
        if (form.isLoaded() && form.visible()) {
            ++leftOpen;
            // The form may stay visible after this request, in which case it is hidden outright so
            // that the modal wait can end.
            form.closeRequested(vbFormControlMenu);
            if (form.visible())
                form.hide();
        }
    }

    std::deque<std::function<void(Form&)>> handlers;
    QStringList shown;
    int leftOpen = 0;
};

ModalDriver::ModalDriver() : impl_(std::make_shared<Impl>())
{
    // The hook keeps its own share of the Impl and does not refer to the driver itself.
    detail::setModalHook([impl = impl_](Form& form) { impl->run(form); });
}
// No earlier hook is put back, unlike with the services, so only one driver should be alive at a
// time. The same holds for PopupMenus.
ModalDriver::~ModalDriver() { detail::setModalHook(nullptr); }
void ModalDriver::onNext(std::function<void(Form&)> handler) { impl_->handlers.push_back(std::move(handler)); }
QStringList ModalDriver::shown() const { return impl_->shown; }
int ModalDriver::leftOpen() const { return impl_->leftOpen; }

// ---- PopupMenus ------------------------------------------------------------------------------------
class PopupMenus::Impl {
public:
    // Records the menu as the user would see it, then returns the item to pick, or null when the
    // menu is dismissed.
    Menu* run(Menu& top)
    {
        ShownPopup popup;
        popup.menu = top.caption();
        for (Menu* item : top.items()) {
            if (!item->visible())
                continue;
            popup.captions << item->caption();
            // Pushed in step with the captions, hidden items being skipped for both, so one index
            // serves the two lists.
            popup.enabled.push_back(item->enabled());
        }
        shown.push_back(popup);
        if (choices.empty())
            return nullptr;
        // The choice is used up even when no visible item bears it. The caption must match
        // exactly, and the first match wins.
        const QString choice = choices.front();
        choices.pop_front();
        for (Menu* item : top.items())
            if (item->visible() && item->caption() == choice)
                return item;
        return nullptr;
    }

    std::deque<QString> choices;
    std::vector<ShownPopup> shown;
};

PopupMenus::PopupMenus() : impl_(std::make_shared<Impl>())
{
    detail::setPopupHook([impl = impl_](Menu& top) { return impl->run(top); });
}
PopupMenus::~PopupMenus() { detail::setPopupHook(nullptr); }
void PopupMenus::chooseNext(const QString& caption) { impl_->choices.push_back(caption); }
const std::vector<ShownPopup>& PopupMenus::shown() const { return impl_->shown; }

void setInstanceLockFile(const QString& path) { detail::setInstanceLockPath(path); }

// ---- The user --------------------------------------------------------------------------------------
namespace {
// Finds the widget that receives the mouse. A scroll area, such as a list or tree, handles mouse
// events through its viewport, and positions are relative to that.
QWidget* mouseTarget(Control& control)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control.widget()))
        return area->viewport();
    return control.childArea();
}

// Turns a position in twips into a pixel inside the widget. If either coordinate is negative, both
// are ignored and a default spot is used.
QPoint pointIn(QWidget* widget, float xTwips, float yTwips)
{
    if (xTwips < 0 || yTwips < 0) {
        // A check box or radio button can be wider than its indicator and text, and Qt takes no
        // click in the empty part, so the middle could miss. The style is asked where the
        // indicator lies instead.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const auto element = qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxIndicator
                                                                  : QStyle::SE_RadioButtonIndicator;
            return button->style()->subElementRect(element, &option, button).center();
        }
        return widget->rect().center();
    }
    QPoint p(twipsToPixelsX(xTwips), twipsToPixelsY(yTwips));
    // A point outside the widget becomes its middle. At 15 twips to the pixel, x = 600 is pixel
    // 40, which a widget 30 pixels wide does not contain.
    if (!widget->rect().contains(p))
        p = widget->rect().center();
    return p;
}

Qt::KeyboardModifiers modifiersOf(int shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & vbShiftMask)
        modifiers |= Qt::ShiftModifier;
    if (shift & vbCtrlMask)
        modifiers |= Qt::ControlModifier;
    if (shift & vbAltMask)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// Any code but the right and middle buttons counts as the left one.
Qt::MouseButton qtButton(int button)
{
    switch (button) {
    case vbRightButton: return Qt::RightButton;
    case vbMiddleButton: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, int button, int shift)
{
    const Qt::MouseButton b = qtButton(button);
    // Qt reports the buttons held after the event, so a release must no longer include the button
    // it lets go.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), b, held, modifiersOf(shift));
    // sendEvent delivers at once, so the handlers have run by the time it returns.
    QApplication::sendEvent(widget, &event);
}

// Both events go straight to this widget, whichever has the focus; the release comes here even if
// the press moved the focus elsewhere.
void sendKey(QWidget* widget, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

// Maps a VB key code to the Qt key and the text its event carries. Keys that type nothing get an
// empty text.
std::pair<int, QString> qtKeyOf(int code, int shift)
{
    if (code >= vbKeyA && code <= vbKeyA + 25) {
        // With vbKeyB, code - vbKeyA is 1, which gives "b", or "B" with Shift. Under Ctrl or Alt
        // the text is left empty, so that the event types no letter.
        const QChar ch(static_cast<char16_t>((shift & vbShiftMask ? 'A' : 'a') + (code - vbKeyA)));
        return {Qt::Key_A + (code - vbKeyA), shift & (vbCtrlMask | vbAltMask) ? QString() : QString(ch)};
    }
    if (code >= vbKey0 && code <= vbKey0 + 9)
        return {Qt::Key_0 + (code - vbKey0), QString(QChar(static_cast<char16_t>('0' + code - vbKey0)))};
    if (code >= vbKeyF1 && code <= vbKeyF1 + 23)
        return {Qt::Key_F1 + (code - vbKeyF1), QString()};
    switch (code) {
    case vbKeyReturn: return {Qt::Key_Return, QStringLiteral("\r")};
    case vbKeyEscape: return {Qt::Key_Escape, QStringLiteral("\x1b")};
    case vbKeyBack: return {Qt::Key_Backspace, QStringLiteral("\b")};
    case vbKeyTab: return {Qt::Key_Tab, QStringLiteral("\t")};
    case vbKeySpace: return {Qt::Key_Space, QStringLiteral(" ")};
    case vbKeyDelete: return {Qt::Key_Delete, QString()};
    case vbKeyInsert: return {Qt::Key_Insert, QString()};
    case vbKeyHome: return {Qt::Key_Home, QString()};
    case vbKeyEnd: return {Qt::Key_End, QString()};
    case vbKeyPageUp: return {Qt::Key_PageUp, QString()};
    case vbKeyPageDown: return {Qt::Key_PageDown, QString()};
    case vbKeyLeft: return {Qt::Key_Left, QString()};
    case vbKeyUp: return {Qt::Key_Up, QString()};
    case vbKeyRight: return {Qt::Key_Right, QString()};
    case vbKeyDown: return {Qt::Key_Down, QString()};
    // An unmapped code is still sent, as an unknown key without text.
    default: return {Qt::Key_unknown, QString()};
    }
}
}  // namespace

void press(Control& control, int button, int shift, float xTwips, float yTwips)
{
    QWidget* target = mouseTarget(control);
    // Worked out once for both events, so a handler that moves or resizes the control on the press
    // does not shift the release.
    const QPoint at = pointIn(target, xTwips, yTwips);
    sendMouse(target, QEvent::MouseButtonPress, at, button, shift);
    sendMouse(target, QEvent::MouseButtonRelease, at, button, shift);
}

void click(Control& control, int button, float xTwips, float yTwips) { press(control, button, 0, xTwips, yTwips); }

void doubleClick(Control& control)
{
    QWidget* target = mouseTarget(control);
    const QPoint at = pointIn(target, -1, -1);
    sendMouse(target, QEvent::MouseButtonPress, at, vbLeftButton, 0);
    sendMouse(target, QEvent::MouseButtonRelease, at, vbLeftButton, 0);
    // In Qt the second press of a double click arrives as this event and not as another
    // MouseButtonPress, hence press, release, double click, release.
    sendMouse(target, QEvent::MouseButtonDblClick, at, vbLeftButton, 0);
    sendMouse(target, QEvent::MouseButtonRelease, at, vbLeftButton, 0);
}

void pressKey(Control& control, int vbKeyCode, int shift)
{
    const auto [key, text] = qtKeyOf(vbKeyCode, shift);
    // Keys go to the control's own widget, not to a viewport as the mouse events do.
    sendKey(control.widget(), key, text, modifiersOf(shift));
}

void type(Control& control, const QString& text)
{
    for (const QChar ch : text) {
        // CR and LF each send a Return of their own, so a line break in the text should be a
        // single character.
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            sendKey(control.widget(), Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
            continue;
        }
        const bool upper = ch.isUpper();
        // Qt's codes for the letters A to Z are those of the capitals, so "a" is sent as key 65
        // with the text "a", and "A" as the same key with Shift.
        sendKey(control.widget(), ch.toUpper().unicode(), QString(ch), upper ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void choose(ComboBox& combo, int index)
{
    auto* widget = static_cast<QComboBox*>(combo.widget());
    // Qt drops input events for a disabled widget, but emitting a signal bypasses that, so the
    // check is made here.
    if (!widget->isEnabled())
        return;
    // Qt emits activated for a choice by the user and not for a change made by code. The drop-down
    // is not opened, and anything else that follows is up to the connected slots.
    emit widget->activated(index);
}

void choose(ListBox& list, int index)
{
    if (!list.widget()->isEnabled())
        return;
    // No mouse event is involved, so an entry scrolled out of sight can be chosen too.
    detail::guarded([&] { list.userChose(index); });
}

void check(ListBox& list, int index, bool checked)
{
    auto* widget = static_cast<QAbstractItemView*>(list.widget());
    // The range is checked before anything happens, so a bad index neither chooses an entry nor
    // reaches the model.
    if (!widget->isEnabled() || index < 0 || index >= list.listCount())
        return;
    // The entry is chosen before its mark changes, so handlers of the choice come first. The mark
    // is then set to the given state, not toggled.
    choose(list, index);
    // as the view sets a check mark the user clicks
    widget->model()->setData(widget->model()->index(index, 0), static_cast<int>(checked ? Qt::Checked : Qt::Unchecked),
                             Qt::CheckStateRole);
}

void clickForm(Form& form, int button, float xTwips, float yTwips)
{
    // The position counts from the corner of the client area, and the events go to that widget
    // itself even where a control covers the point.
    QWidget* target = form.client();
    const QPoint at = pointIn(target, xTwips, yTwips);
    sendMouse(target, QEvent::MouseButtonPress, at, button, 0);
    sendMouse(target, QEvent::MouseButtonRelease, at, button, 0);
}

// Sends the close event alone, leaving the outcome to the form's handling of it. Unlike
// QWidget::close(), the event does not by itself make Qt hide the window.
void closeBox(Form& form)
{
    QCloseEvent event;
    QApplication::sendEvent(form.widget(), &event);
}

void clickNode(TreeView& tree, const Node& node)
{
    const QRect rect = tree.nodeRect(node);
    if (rect.isEmpty())
        return;
    // The rectangle is in pixels of the viewport; click() takes twips, and pointIn turns them back
    // into pixels.
    click(tree, vbLeftButton, static_cast<float>(pixelsToTwipsX(rect.center().x())),
          static_cast<float>(pixelsToTwipsY(rect.center().y())));
}

void clickExpander(TreeView& tree, const Node& node)
{
    const QRect rect = tree.nodeRect(node);
    if (rect.isEmpty())
        return;
    // The expander sits in the indentation column just left of the node, so the click goes half a
    // column to the left: with the node at 40 and an indentation of 20, x is 30. It must not fall
    // below 0, which pointIn reads as no position given.
    const int x = rect.left() - static_cast<QTreeView*>(tree.widget())->indentation() / 2;
    click(tree, vbLeftButton, static_cast<float>(pixelsToTwipsX(x)), static_cast<float>(pixelsToTwipsY(rect.center().y())));
}

}  // namespace forms::testing
