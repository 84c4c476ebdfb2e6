/*
 * Runs a dbus-daemon as a child process, takes the bus address from its standard output and opens
 * a Qt connection to it under a name of its own. The address is stored only once that connection
 * stands, so a stored address marks a bus that came up. Tests talk to the bus through connection()
 * and waitFor(), while child programs find it through environment().
 */
#include "support/private_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>

namespace testsupport {

PrivateBus::PrivateBus()
{
    // Qt keeps connections by name for the whole process, so the counter keeps two buses alive at
    // once apart: the first is "pellorin-test-bus-1".
    static std::atomic<int> count{0};
    connectionName_ = QStringLiteral("pellorin-test-bus-%1").arg(++count);
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    daemon_.start();
    if (!daemon_.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(10000);
    // Waits for a whole line, so an address that arrives in pieces is not cut short. A daemon that
    // exits ends the wait before the 10 seconds are up.
    while (!daemon_.canReadLine() && !deadline.hasExpired() && daemon_.state() == QProcess::Running)
        daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address.isEmpty())
        return;
    if (QDBusConnection::connectToBus(address, connectionName_).isConnected())
        address_ = address;
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    stop();
}

void PrivateBus::stop()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connection() const { return QDBusConnection(connectionName_); }

QProcessEnvironment PrivateBus::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool PrivateBus::waitFor(const QString& service, bool registered, int timeoutMs) const
{
    QDBusConnection bus = connection();
    auto there = [&] { return bus.interface()->isServiceRegistered(service).value() == registered; };
    QDBusServiceWatcher watcher(service, bus,
                                registered ? QDBusServiceWatcher::WatchForRegistration
                                           : QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The watcher is connected before this first check, so a change between the check and the loop
    // still ends the wait.
    if (!there())
        loop.exec();
    // Asked again, because the timeout ends the loop just as a change does.
    return there();
}

}  // namespace testsupport
