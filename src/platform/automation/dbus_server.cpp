/*
 * Keeps count of the programs that use the served objects, and runs callbacks when the bus is lost
 * or a signal comes. A caller enters the set of clients by its unique bus name at its first call
 * and leaves it when the bus reports the name gone; emptying the set triggers the release
 * callback. The two watch classes exist to give bus signals a slot to land in, and each runs its
 * callback once.
 */
#include "platform/automation/dbus_server.h"

#include <QDBusConnectionInterface>
#include <QObject>
#include <QTimer>
#include <utility>

namespace automation {

namespace {

// The bus library's own signal on a connection that has lost its bus.
const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");
const QString kDisconnected = QStringLiteral("Disconnected");

class DisconnectWatch : public QObject {
    Q_OBJECT
public:
    DisconnectWatch(QObject* context, std::function<void()> lost) : QObject(context), lost_(std::move(lost)) {}

public Q_SLOTS:
    void disconnected()
    {
        // The callback is taken out before it runs, so a second notice, even one arriving while it
        // runs, finds nothing to call.
        if (auto lost = std::exchange(lost_, {}))
            lost();
    }

private:
    std::function<void()> lost_;
};

class SignalWatch : public QObject {
    Q_OBJECT
public:
    SignalWatch(QObject* context, std::function<void()> run) : QObject(context), run_(std::move(run)) {}

public Q_SLOTS:
    void signalled()
    {
        if (auto run = std::exchange(run_, {}))
            run();
    }

private:
    std::function<void()> run_;
};

}  // namespace

DBusClients::DBusClients(const QDBusConnection& connection) : connection_(connection)
{
    watcher_.setConnection(connection);
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // The watcher is a member and also the context of the connection, so the lambda's pointer to
    // this object cannot outlive it.
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, &watcher_,
                     [this](const QString& name) { left(name); });
}

void DBusClients::used(const QString& sender)
{
    // Repeated calls from a known client end here, without another round trip to the bus.
    if (sender.isEmpty() || clients_.contains(sender) || sender == connection_.baseService())
        return;
    watcher_.addWatchedService(sender);
    // The client may have left before the watch was in place: a unique name never comes back, so
    // asking once after the watch leaves no gap.
    if (!connection_.interface()->isServiceRegistered(sender).value()) {
        watcher_.removeWatchedService(sender);
        // A client that has already gone still counts as a release if nobody else is there. It is
        // posted to the event loop so the callback does not run inside used(), and the set is
        // tested again because another client may arrive first.
        if (clients_.isEmpty() && released_)
            QTimer::singleShot(0, &watcher_, [this] {
                if (clients_.isEmpty() && released_)
                    released_();
            });
        return;
    }
    clients_.insert(sender);
}

void DBusClients::left(const QString& name)
{
    watcher_.removeWatchedService(name);
    // Only the step from one client to none releases; a name that was never counted changes
    // nothing.
    if (!clients_.remove(name) || !clients_.isEmpty())
        return;
    if (released_)
        released_();
}

void whenDisconnected(const QDBusConnection& connection, QObject* context, std::function<void()> lost)
{
    auto* watch = new DisconnectWatch(context, std::move(lost));
    QDBusConnection bus = connection;
    // Subscribed before the connection is tested: a loss before the test is seen by the test, a
    // later one by the signal.
    bus.connect(QString(), kLocalPath, kLocalInterface, kDisconnected, watch, SLOT(disconnected()));
    if (!bus.isConnected())
        watch->disconnected();
}

void whenSignalled(const QDBusConnection& connection, const QString& service, const QString& path,
                   const QString& interface, const QString& name, QObject* context, std::function<void()> run)
{
    // The watch is a child of the context, so it is deleted with it and the callback can no longer
    // run.
    auto* watch = new SignalWatch(context, std::move(run));
    QDBusConnection bus = connection;
    bus.connect(service, path, interface, name, watch, SLOT(signalled()));
}

}  // namespace automation

#include "dbus_server.moc"
