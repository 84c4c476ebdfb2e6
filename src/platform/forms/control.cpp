#include "platform/forms/internal.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QToolTip>
#include <algorithm>
#include <utility>

namespace forms {

namespace {
const char* kWindowed = "forms_windowed";

// Puts the widget just under its first windowed sibling; false when it has none.
bool stackUnderWindowed(QWidget* widget)
{
    for (QObject* child : widget->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling && sibling != widget && sibling->property(kWindowed).toBool()) {
            widget->stackUnder(sibling);
            return true;
        }
    }
    return false;
}
}  // namespace

// ---- Names: the code's, and what assistive technology reads ---------------------------------------
namespace detail {
QStringList controlNames(const char* list)
{
    QStringList names = QString::fromLatin1(list).split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

QString withoutAccessKeys(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" is one "&"; a lone "&" at the end has nothing to mark and stays.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text += caption.at(i);
    }
    return text;
}

namespace {
const char* kAccessibleRole = "forms_accessibleRole";
const char* kControl = "forms_control";

// A combo box: named by its label as the other inputs are (Qt names a combo on Linux by its text),
// its value the text it shows; its list of entries is its last child, as in Qt's own combo.
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        // A chosen entry reads as it shows, without what blanks push out of sight.
        const int chosen = combo()->currentIndex();
        if (chosen >= 0 && combo()->itemText(chosen) == combo()->currentText()) {
            const QVariant shown = combo()->itemData(chosen, Qt::AccessibleTextRole);
            if (shown.isValid())
                return shown.toString();
        }
        return combo()->currentText();
    }
    int childCount() const override { return QAccessibleWidget::childCount() + (combo()->view() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index == widgets && combo()->view())
            return QAccessible::queryAccessibleInterface(combo()->view());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && combo()->view() && child->object() == combo()->view())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// A left click in the middle, as the user gives it: the control's MouseDown, MouseUp and Click.
void pressPicture(QWidget* widget)
{
    const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(middle);
    QMouseEvent down(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

// A picture or a label: a push button with a press action when it answers a click, else a graphic
// or a text; a picture that holds controls is the pane they sit on.
class PictureAccessible : public QAccessibleWidget {
public:
    PictureAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role), role_(role) {}
    QAccessible::Role role() const override
    {
        if (clickable())
            return QAccessible::PushButton;
        const Control* c = control();
        return c && role_ == QAccessible::Graphic && c->holdsControls() ? QAccessible::Pane : role_;
    }
    QStringList actionNames() const override
    {
        return clickable() ? QStringList{pressAction()} + QAccessibleWidget::actionNames() : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !clickable()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        Control* c = control();
        if (c->Click.connected())
            pressPicture(widget());
        else
            guarded([c] { c->DblClick(); });
    }

private:
    QAccessible::Role role_;
    Control* control() const { return static_cast<Control*>(widget()->property(kControl).value<void*>()); }
    bool clickable() const
    {
        const Control* c = control();
        return c && widget()->isEnabled() && c->actsOnClick();
    }
};

// An option button: Qt would call a button that is not auto-exclusive a check box.
class OptionAccessible : public QAccessibleWidget {
public:
    explicit OptionAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::RadioButton) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// What the screen shows as no control at all (a picture or a drawing that says and does nothing,
// a blank button that cannot be pressed) is left off the tree.
bool offTheTree(QWidget* widget)
{
    const auto* control = static_cast<const Control*>(widget->property(kControl).value<void*>());
    return control && control->decorative();
}

// An area controls sit in (a form's client area, a frame, a picture box's inside): its children as
// Qt lists them, less the decoration.
class AreaAccessible : public QAccessibleWidget {
public:
    AreaAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    int childCount() const override { return static_cast<int>(listed().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> children = listed();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const std::vector<QWidget*> children = listed();
        const auto at = std::find(children.begin(), children.end(), child->object());
        return at == children.end() ? -1 : static_cast<int>(at - children.begin());
    }

private:
    std::vector<QWidget*> listed() const
    {
        std::vector<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w && !w->isWindow() && !qobject_cast<QMenu*>(w) && !qobject_cast<QFocusFrame*>(w) &&
                w->objectName() != QLatin1String("qt_rubberband") && !offTheTree(w))
                children.push_back(w);
        }
        return children;
    }
};

// Our own widgets carry their role; everything else keeps the interface Qt gives it.
QAccessibleInterface* accessibleWithRole(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kAccessibleRole);
    if (!role.isValid())
        return nullptr;
    if (role.toInt() == QAccessible::RadioButton)
        return new OptionAccessible(widget);
    if (role.toInt() == QAccessible::ComboBox && qobject_cast<QComboBox*>(widget))
        return new ComboAccessible(widget);
    if (role.toInt() == QAccessible::Graphic || role.toInt() == QAccessible::StaticText)
        return new PictureAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (role.toInt() == QAccessible::Client || role.toInt() == QAccessible::Grouping)
        return new AreaAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}
}  // namespace

// Before anything asks for the widget's interface: the first one made is kept.
void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWithRole);
        return true;
    }();
    (void)installed;
    widget->setProperty(kAccessibleRole, static_cast<int>(role));
}
}  // namespace detail

// ---- Default and Cancel buttons ----------------------------------------------------------------------
namespace detail {
namespace {
CommandButton* buttonFor(Form& form, int keyCode)
{
    for (Control* control : form.controls()) {
        auto* button = dynamic_cast<CommandButton*>(control);
        if (!button || !button->visible() || !button->widget()->isEnabled())
            continue;
        if ((keyCode == vbKeyReturn && button->isDefault()) || (keyCode == vbKeyEscape && button->cancel()))
            return button;
    }
    return nullptr;
}
}  // namespace

bool pressDefaultButton(Form& form, int keyCode)
{
    if (keyCode != vbKeyReturn && keyCode != vbKeyEscape)
        return false;
    if (CommandButton* button = buttonFor(form, keyCode)) {
        button->click();
        return true;
    }
    // As a dialog does: Escape closes a modal window without a Cancel button of its own, as its
    // close box would.
    const auto& controls = form.controls();
    const bool hasCancel = std::any_of(controls.begin(), controls.end(), [](Control* control) {
        const auto* button = dynamic_cast<CommandButton*>(control);
        return button && button->cancel();
    });
    if (keyCode == vbKeyEscape && !hasCancel && form.isModal() && form.visible()) {
        form.closeRequested(vbFormControlMenu);
        return true;
    }
    return false;
}

// Escape with a Cancel button on the form presses it before any control or the form hears the key.
bool pressCancelButton(Form& form)
{
    if (CommandButton* button = buttonFor(form, vbKeyEscape)) {
        button->click();
        return true;
    }
    return false;
}
}  // namespace detail

// ---- Bridge: Qt events to VB events -----------------------------------------------------------------
void ControlBridge::watch(QObject* object)
{
    object->installEventFilter(this);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setAttribute(Qt::WA_NoMousePropagation);
        widget->setMouseTracking(true);  // MouseMove comes with no button held as well
    }
}

// Straight to the widget: past the filters, and never on to its container, where VB would not send it.
void ControlBridge::deliver(QObject* target, QEvent* event)
{
    const bool was = bypass_;
    bypass_ = true;
    target->event(event);
    bypass_ = was;
}

bool ControlBridge::eventFilter(QObject* watched, QEvent* event)
{
    // Every other event passes untouched: a window's whole tree hears some (a modal window closing).
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (bypass_)
            return false;
        break;
    // A key delivered to the control may move the focus (Tab): the focus events it causes are the
    // control's own.
    case QEvent::FocusIn:
    case QEvent::FocusOut: break;
    case QEvent::ContextMenu:
        if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard || !opensMenuFromKeys())
            return false;
        break;
    default: return false;
    }
    // Qt hands input to a disabled widget only when it is sent directly; VB's disabled controls get none.
    if (control_->widget() && !control_->widget()->isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: return keyPress(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = detail::vbKeyCode(key);
        if (!code)
            return false;
        const int shift = detail::vbShift(key->modifiers());
        Form& form = control_->form();
        detail::guarded([&] {
            if (form.keyPreview())
                form.KeyUp(code, shift);
            if (code)
                control_->KeyUp(code, shift);
        });
        if (code == 0)
            event->accept();
        return code == 0;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: mouse(watched, event); return false;
    case QEvent::ContextMenu:
        // The menu key: the window system asks for the menu first, then hands on the key itself.
        menuKeyToCome_ = true;
        rightClickFromKeys();
        event->accept();
        return true;
    case QEvent::FocusIn:
        if (watched == control_->widget()) {
            control_->focusCameBack_ = static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason;
            detail::guarded([&] { control_->GotFocus(); });
        }
        return false;
    case QEvent::FocusOut:
        if (watched == control_->widget())
            detail::guarded([&] { control_->LostFocus(); });
        return false;
    default: return false;
    }
}

bool ControlBridge::keyPress(QObject* watched, QKeyEvent* event)
{
    Form& form = control_->form();
    const int original = detail::vbKeyCode(event);
    const int shift = detail::vbShift(event->modifiers());
    int code = original;
    const int originalAscii = detail::keyAsciiOf(event);
    int ascii = originalAscii;
    bool swallow = false;
    bool pressed = false;
    detail::guarded([&] {
        if (original == vbKeyEscape && detail::pressCancelButton(form)) {
            pressed = true;
            return;
        }
        if (code) {
            if (form.keyPreview())
                form.KeyDown(code, shift);
            if (code)
                control_->KeyDown(code, shift);
        }
        if (original && !code) {
            swallow = true;
            return;
        }
        if (ascii) {
            if (form.keyPreview())
                form.KeyPress(ascii);
            if (ascii)
                control_->KeyPress(ascii);
            if (ascii)
                control_->onUserKeyText(ascii);
            if (!ascii) {
                swallow = true;
                return;
            }
        }
        if (isMenuKey(event) && opensMenuFromKeys()) {
            if (!std::exchange(menuKeyToCome_, false) || event->key() != Qt::Key_Menu)
                rightClickFromKeys();
            pressed = true;
            return;
        }
        if (control_->clicksOnKeys() && (code == vbKeyReturn || code == vbKeySpace)) {
            if (control_->Click.connected())
                control_->Click();
            else
                control_->DblClick();
            pressed = true;
            return;
        }
        if (code == vbKeyReturn || code == vbKeyEscape) {
            auto* button = dynamic_cast<CommandButton*>(control_);
            const bool ownsEnter =
                button || (dynamic_cast<TextBox*>(control_) && static_cast<TextBox*>(control_)->multiLine());
            if (code == vbKeyReturn && button) {
                // A focused button is the one Enter presses, whichever is the form's default.
                button->click();
                pressed = true;
            } else if (!(code == vbKeyReturn && ownsEnter)) {
                pressed = detail::pressDefaultButton(form, code);
            }
        }
    });
    event->accept();
    if (swallow || pressed)
        return true;
    if (ascii != originalAscii) {
        // The handler typed another character: the control receives that one instead.
        const QString text = ascii == 13 ? QStringLiteral("\r") : vb::Chr(ascii);
        const int key = ascii == 13  ? int(Qt::Key_Return)
                        : ascii == 8 ? int(Qt::Key_Backspace)
                                     : int(text.at(0).toUpper().unicode());
        QKeyEvent replacement(QEvent::KeyPress, key, event->modifiers() & Qt::ShiftModifier, text);
        deliver(watched, &replacement);
        event->accept();
        return true;
    }
    // Delivered here so that a key the control leaves alone does not travel on to its container.
    deliver(watched, event);
    event->accept();
    return true;
}

// Shift+F10 and the menu key open the menu a right click opens on the control, as Windows asks
// for it: the control hears the right button pressed and released in its middle.
bool ControlBridge::isMenuKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

bool ControlBridge::opensMenuFromKeys() const
{
    return control_->MouseDown.connected() || control_->MouseUp.connected();
}

void ControlBridge::rightClickFromKeys()
{
    QWidget* target = control_->widget();
    const float x = static_cast<float>(pixelsToTwipsX(target->width() / 2));
    const float y = static_cast<float>(pixelsToTwipsY(target->height() / 2));
    QPointer<QWidget> anchor = target;
    std::swap(detail::keyboardMenuAnchor(), anchor);
    detail::guarded([&] {
        control_->MouseDown(vbRightButton, 0, x, y);
        control_->MouseUp(vbRightButton, 0, x, y);
    });
    std::swap(detail::keyboardMenuAnchor(), anchor);
}

namespace detail {
QPointer<QWidget>& keyboardMenuAnchor()
{
    static QPointer<QWidget> anchor;
    return anchor;
}
}  // namespace detail

void ControlBridge::mouse(QObject* watched, QEvent* event)
{
    auto* e = static_cast<QMouseEvent*>(event);
    QWidget* target = control_->widget();
    QPoint pos = e->position().toPoint();
    if (auto* w = qobject_cast<QWidget*>(watched); w && w != target && target && target->isAncestorOf(w))
        pos = w->mapTo(target, pos);
    const float x = static_cast<float>(pixelsToTwipsX(pos.x()));
    const float y = static_cast<float>(pixelsToTwipsY(pos.y()));
    const int shift = detail::vbShift(e->modifiers());
    detail::guarded([&] {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (!leftButtonOnly_ || e->button() == Qt::LeftButton) {
                pressed_ = false;
                control_->DblClick();
                break;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
            if (leftButtonOnly_ && e->button() == Qt::LeftButton && target && !target->hasFocus())
                target->setFocus(Qt::MouseFocusReason);
            pressed_ = true;
            control_->MouseDown(detail::vbButton(e->button()), shift, x, y);
            break;
        case QEvent::MouseButtonRelease: {
            const bool wasPressed = pressed_;
            pressed_ = false;
            control_->MouseUp(detail::vbButton(e->button()), shift, x, y);
            if (mouseClicks_ && wasPressed && target && target->rect().contains(pos))
                control_->Click();
            break;
        }
        default: {
            int buttons = 0;
            if (e->buttons() & Qt::LeftButton)
                buttons |= vbLeftButton;
            if (e->buttons() & Qt::RightButton)
                buttons |= vbRightButton;
            if (e->buttons() & Qt::MiddleButton)
                buttons |= vbMiddleButton;
            control_->MouseMove(buttons, shift, x, y);
            break;
        }
        }
    });
}

// ---- The controls' look -----------------------------------------------------------------------------
namespace {
// The layouts give each caption the room Windows' controls leave it: a 13-pixel check box and a
// 12-pixel option circle with 3 pixels before the text, a button's text clipped only by its frame.
// The desktop's style asks for more and cuts the captions' ends.
class WindowsMetrics : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return scaled(13);
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return scaled(12);
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing: return scaled(3);
        case PM_ButtonMargin: return scaled(2);
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    static int scaled(int pixelsAt96) { return std::max(1, pixelsAt96 * 15 / twipsPerPixelX()); }
};

QStyle* controlStyle()
{
    static QPointer<QStyle> style;
    if (!style && QCoreApplication::instance()) {
        style = new WindowsMetrics;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
}  // namespace

// ---- Control ---------------------------------------------------------------------------------------
Control::Control(Form* form, QWidget* widget, Layer layer)
    : form_(form), widget_(widget), bridge_(std::make_unique<ControlBridge>(this)), layer_(layer)
{
    form_->registerControl(this);
    widget_->setFont(detail::defaultFont());
    attachWidget();
}

Control::~Control()
{
    form_->unregisterControl(this);
    for (Control* inner : contained_)
        inner->container_ = nullptr;
    if (container_) {
        auto& list = container_->contained_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (widget_ && QCoreApplication::instance())
        delete widget_.data();
}

void Control::attachWidget()
{
    if (QStyle* style = controlStyle(); style && widget_->style() != style)
        widget_->setStyle(style);
    QWidget* parent = container_ ? container_->innerArea() : form_->client();
    widget_->setParent(parent);
    widget_->setProperty(kWindowed, layer_ == Layer::Windowed);
    widget_->setProperty(detail::kControl, QVariant::fromValue<void*>(this));
    bridge_->watch(widget_);
    if (!name_.isEmpty())
        widget_->setObjectName(name_);
    if (!toolTip_.isEmpty())
        widget_->setToolTip(toolTip_);
    updateAccessibility();
    widget_->setEnabled(enabled_);
    takesFocus_ = widget_->focusPolicy() != Qt::NoFocus;
    if (!tabStop_ || leftPressFocus_)
        applyFocusPolicy();
    if (mousePointer_ != vbDefault)
        widget_->setCursor(detail::cursorFor(mousePointer_, mouseIcon_));
    placeWidget();
    applyShown();
    restack();
}

void Control::replaceWidget(QWidget* widget)
{
    QPointer<QWidget> old = widget_;
    const QFont font = old ? old->font() : detail::defaultFont();
    widget_ = widget;
    widget_->setFont(font);
    attachWidget();
    for (Control* inner : contained_) {
        inner->widget_->setParent(innerArea());
        inner->placeWidget();
        inner->applyShown();
    }
    colorsChanged();
    if (old)
        delete old.data();
}

QWidget* Control::innerArea() const { return widget_; }
QWidget* Control::childArea() const { return innerArea(); }

void Control::restack()
{
    if (!widget_ || !widget_->parentWidget())
        return;
    if (layer_ == Layer::Windowed) {
        widget_->raise();
        return;
    }
    // A graphic control goes above the other graphic controls but under every windowed one.
    if (!stackUnderWindowed(widget_))
        widget_->raise();
}

void Control::setContainer(Control& container)
{
    if (!container.isContainer() || &container == this)
        detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    if (container_) {
        auto& list = container_->contained_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    container_ = &container;
    container.contained_.push_back(this);
    widget_->setParent(container.innerArea());
    placeWidget();
    applyShown();
    restack();
}

void Control::setName(const QString& name)
{
    name_ = name;
    widget_->setObjectName(name);
}

void Control::setLeft(double twips) { move(twips, top_, width_, height_); }
void Control::setTop(double twips) { move(left_, twips, width_, height_); }
void Control::setWidth(double twips) { move(left_, top_, twips, height_); }
void Control::setHeight(double twips) { move(left_, top_, width_, twips); }
void Control::move(double left, double top) { move(left, top, width_, height_); }

void Control::move(double left, double top, double width, double height)
{
    if (width < 0 || height < 0)
        detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    placeWidget();
}

void Control::placeWidget()
{
    if (!widget_)
        return;
    const int x = twipsToPixelsX(left_);
    const int y = twipsToPixelsY(top_);
    const int right = twipsToPixelsX(left_ + width_);
    const int bottom = twipsToPixelsY(top_ + height_);
    widget_->setGeometry(x, y, std::max(0, right - x), std::max(0, bottom - y));
    updateSight();
    updateContainedSight();
}

void Control::updateSight()
{
    if (!widget_)
        return;
    bool out = false;
    if (const QWidget* area = widget_->parentWidget()) {
        const QRect place = widget_->geometry();
        out = (place.width() > 0 && place.x() + place.width() <= 0) ||
              (place.height() > 0 && place.y() + place.height() <= 0) || place.x() >= area->width() ||
              place.y() >= area->height();
    }
    if (out == outOfSight_)
        return;
    outOfSight_ = out;
    applyShown();
    shownChanged();
}

void Control::updateContainedSight()
{
    for (Control* inner : contained_)
        inner->updateSight();
}

void Control::applyShown()
{
    if (widget_)
        widget_->setVisible(visible_ && !outOfSight_);
}

bool Control::visible() const { return visible_; }

void Control::setVisible(bool visible)
{
    visible_ = visible;
    applyShown();
    shownChanged();
}

bool Control::enabled() const { return enabled_; }

void Control::setEnabled(bool enabled)
{
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void Control::setToolTipText(const QString& text)
{
    toolTip_ = text;
    widget_->setToolTip(text);
    updateAccessibility();
}

// Assistive technology reads the control by its name and description, as Windows gives them.
void Control::updateAccessibility()
{
    if (!widget_)
        return;
    // Only changes: each setting tells assistive technology, which builds the widget's interface.
    // A caption shared with other controls is told apart by the label of its row ("CHANGE Report
    // background").
    QString name = accessibleName();
    if (!buddyName_.isEmpty())
        name = name.isEmpty() ? buddyName_ : name + QLatin1Char(' ') + buddyName_;
    if (name.isEmpty() && takesFocus_)
        name = toolTip_;
    if (widget_->accessibleName() != name)
        widget_->setAccessibleName(name);
    // An editable combo's text box is what takes the keys: it carries the same name.
    if (auto* combo = qobject_cast<QComboBox*>(widget_.data()); combo && combo->lineEdit() &&
                                                                 combo->lineEdit()->accessibleName() != name)
        combo->lineEdit()->setAccessibleName(name);
    if (widget_->accessibleDescription() != toolTip_)
        widget_->setAccessibleDescription(toolTip_);
}

bool Control::saysAndDoesNothing() const
{
    return !holdsControls() && !actsOnClick() && !takesFocus_ && accessibleName().isEmpty() && buddyName_.isEmpty();
}

void Control::setBuddyName(const QString& name)
{
    buddyName_ = name;
    updateAccessibility();
}

void Control::setTabStop(bool stop)
{
    tabStop_ = stop;
    applyFocusPolicy();
}

void Control::takeFocusFromLeftPressOnly()
{
    leftPressFocus_ = true;
    bridge_->setLeftButtonOnly(true);
    applyFocusPolicy();
}

void Control::offerToKeyboard()
{
    if (keyClicks_ || takesFocus_ || !mouseOnly() || !actsOnClick())
        return;
    keyClicks_ = true;
    takesFocus_ = true;
    applyFocusPolicy();
    updateAccessibility();
}

namespace {
// Nothing to press on the screen: a blank label that answers a click is no stop for Tab.
bool blankLabel(const Control& control)
{
    const auto* label = dynamic_cast<const Label*>(&control);
    return label && label->caption().trimmed().isEmpty();
}
}  // namespace

// Qt gives the focus on a press of any button; a control that takes it from the left button only
// gets it from its bridge instead.
void Control::applyFocusPolicy()
{
    if (!takesFocus_)
        return;
    if (keyClicks_)
        widget_->setFocusPolicy(tabStop_ && !blankLabel(*this) ? Qt::TabFocus : Qt::NoFocus);
    else if (leftPressFocus_)
        widget_->setFocusPolicy(tabStop_ ? Qt::TabFocus : Qt::NoFocus);
    else
        widget_->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setForeColor(Color color)
{
    foreColor_ = color;
    colorsChanged();
}

void Control::setBackColor(Color color)
{
    backColor_ = color;
    colorsChanged();
}

void Control::colorsChanged()
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, toQColor(backColor_));
    palette.setColor(QPalette::WindowText, toQColor(foreColor_));
    widget_->setPalette(palette);
    widget_->update();
}

QString Control::fontName() const { return widget_->font().family(); }
double Control::fontSize() const { return widget_->font().pointSizeF(); }
bool Control::fontBold() const { return widget_->font().bold(); }
bool Control::fontItalic() const { return widget_->font().italic(); }
bool Control::fontUnderline() const { return widget_->font().underline(); }

namespace {
template <class Change>
void changeFont(QWidget* widget, Change change)
{
    QFont font = widget->font();
    change(font);
    widget->setFont(font);
}
}  // namespace

void Control::setFontName(const QString& name)
{
    changeFont(widget_, [&](QFont& f) { f.setFamily(name); });
    fontChanged();
}
void Control::setFontSize(double points)
{
    if (points <= 0)
        detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    changeFont(widget_, [&](QFont& f) { f.setPointSizeF(points); });
    fontChanged();
}
void Control::setFontBold(bool bold)
{
    changeFont(widget_, [&](QFont& f) { f.setBold(bold); });
    fontChanged();
}
void Control::setFontItalic(bool italic)
{
    changeFont(widget_, [&](QFont& f) { f.setItalic(italic); });
    fontChanged();
}
void Control::setFontUnderline(bool underline)
{
    changeFont(widget_, [&](QFont& f) { f.setUnderline(underline); });
    fontChanged();
}

void Control::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (pointer == vbDefault)
        widget_->unsetCursor();
    else
        widget_->setCursor(detail::cursorFor(pointer, mouseIcon_));
}

void Control::setMouseIcon(const Picture& icon)
{
    mouseIcon_ = icon;
    if (mousePointer_ == vbCustom)
        widget_->setCursor(detail::cursorFor(vbCustom, icon));
}

void Control::setFocus()
{
    if (!enabled_ || !visible_)
        detail::raiseError(5, QStringLiteral("Invalid procedure call or argument"));
    widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const { return widget_->hasFocus(); }

void Control::passFocusOn(Control& next)
{
    if (!focusCameBack_) {
        next.setFocus();
        return;
    }
    // Qt's own order of stops, walked backwards to the first one Tab would stop at.
    QWidget* window = widget_->window();
    for (QWidget* w = widget_->previousInFocusChain(); w && w != widget_; w = w->previousInFocusChain()) {
        if (w->window() == window && !w->isWindow() && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

void Control::zOrder(int position)
{
    if (position == 0) {
        restack();
        return;
    }
    if (layer_ == Layer::Graphic) {
        widget_->lower();
        return;
    }
    stackUnderWindowed(widget_);
}

void Control::refresh() { widget_->repaint(); }

}  // namespace forms
