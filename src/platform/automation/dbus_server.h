#pragma once
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QSet>
#include <QString>
#include <functional>

class QObject;

// The serving side of out-of-process automation over D-Bus.
namespace automation {

// The programs that use the objects this process serves, standing in for the references an
// automation server counts. D-Bus has no release: a program holds its reference from its first
// call until it leaves the bus, however it leaves (it ends, it crashes, its connection drops).
class DBusClients {
public:
    explicit DBusClients(const QDBusConnection& connection);

    // A call from `sender` (its unique name) has arrived. Calls from this process count for nothing.
    void used(const QString& sender);
    bool any() const { return !clients_.isEmpty(); }
    // Runs each time the last client has left the bus.
    void onReleased(std::function<void()> released) { released_ = std::move(released); }

private:
    void left(const QString& name);

    QDBusConnection connection_;
    QDBusServiceWatcher watcher_;
    QSet<QString> clients_;
    std::function<void()> released_;
};

// Runs `lost` once `connection` has lost its bus (the bus daemon ended or dropped the connection),
// unless `context` is gone by then. A connection that is not connected runs it at once.
void whenDisconnected(const QDBusConnection& connection, QObject* context, std::function<void()> lost);

// Runs `run` the first time `service` sends the signal `interface`.`name` (no arguments) from `path`,
// unless `context` is gone by then.
void whenSignalled(const QDBusConnection& connection, const QString& service, const QString& path,
                   const QString& interface, const QString& name, QObject* context, std::function<void()> run);

}  // namespace automation
