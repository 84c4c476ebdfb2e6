#include "platform/forms/internal.h"

#include <QAccessibleObject>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace forms {

// ---- Open popup menus on the accessibility bus -------------------------------------------------------
namespace {
// Qt leaves popups out of the application's children while naming the application as their parent,
// so assistive technology walking the tree never meets an open right-click menu. The application
// lists its open menus after its windows.
QWidgetList openPopupMenus()
{
    QWidgetList open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget) && widget->isVisible())
            open << widget;
    return open;
}

class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + static_cast<int>(openPopupMenus().size());
    }
    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QWidgetList open = openPopupMenus();
        if (index - windows >= open.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(open.at(index - windows));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const int index = QAccessibleApplication::indexOfChild(child); index >= 0 || !child)
            return index;
        const qsizetype popup = openPopupMenus().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(popup);
    }
};

QAccessibleInterface* applicationAccessible(const QString&, QObject* object)
{
    return object && object == QCoreApplication::instance() && qobject_cast<QApplication*>(object)
               ? new ApplicationAccessible
               : nullptr;
}

// Before anything asks for the application's interface: the first one made is kept.
void installApplicationAccessible() { QAccessible::installFactory(applicationAccessible); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(installApplicationAccessible)

// ---- Timer -----------------------------------------------------------------------------------------
Timer::Timer(Form* form) : form_(form), timer_(std::make_unique<QTimer>())
{
    form_->registerTimer(this);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { fire(); });
}

Timer::~Timer()
{
    form_->unregisterTimer(this);
    timer_->stop();
}

void Timer::setInterval(int ms)
{
    if (ms < 0)
        detail::raiseError(380, QStringLiteral("Invalid property value"));
    interval_ = ms;
    restart();
}

void Timer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    restart();
}

void Timer::stop() { timer_->stop(); }

// A timer runs only while its form is loaded, as a VB timer does.
void Timer::restart()
{
    timer_->stop();
    if (enabled_ && interval_ > 0 && form_->isLoaded())
        timer_->start(interval_);
}

void Timer::fire()
{
    if (running_)
        return;
    running_ = true;
    detail::guarded([this] { Tick(); });
    running_ = false;
}

// ---- Menu ------------------------------------------------------------------------------------------
Menu::Menu(Form* form) : form_(form), action_(std::make_unique<QAction>())
{
    QObject::connect(action_.get(), &QAction::triggered, action_.get(), [this] { detail::guarded([this] { Click(); }); });
    form_->registerMenu(this);
}

Menu::Menu(Form* form, Menu& parent) : Menu(form)
{
    parent_ = &parent;
    parent.items_.push_back(this);
    if (!parent.menu_) {
        // Owned by its window, so that assistive technology finds an open popup under that window.
        parent.menu_ = std::make_unique<QMenu>(form->widget());
        parent.menu_->setAccessibleName(detail::withoutAccessKeys(parent.caption_));
        parent.action_->setMenu(parent.menu_.get());
    }
    parent.menu_->addAction(action_.get());
}

Menu::~Menu()
{
    for (Menu* item : items_)
        item->parent_ = nullptr;
    if (parent_) {
        auto& siblings = parent_->items_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (parent_->menu_)
            parent_->menu_->removeAction(action_.get());
    }
    if (!QCoreApplication::instance()) {
        (void)action_.release();
        (void)menu_.release();
    }
    form_->unregisterMenu(this);
}

void Menu::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Menu::setEnabled(bool enabled)
{
    enabled_ = enabled;
    update();
}

void Menu::setVisible(bool visible)
{
    visible_ = visible;
    update();
}

void Menu::setChecked(bool checked)
{
    checked_ = checked;
    update();
}

void Menu::update()
{
    // A separator's caption is the marker "-", never text: styles draw a separator's text on the line.
    action_->setSeparator(isSeparator());
    action_->setText(isSeparator() ? QString() : caption_);
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
    if (menu_) {
        menu_->setTitle(caption_);
        menu_->setAccessibleName(detail::withoutAccessKeys(caption_));  // a popup is read out by it
    }
    if (!parent_)
        form_->updateMenuBar();
}

void Menu::click()
{
    if (enabled_)
        Click();
}

QAction* Menu::action() const { return action_.get(); }
QMenu* Menu::qmenu() const { return menu_.get(); }

}  // namespace forms
