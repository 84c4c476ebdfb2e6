#pragma once
#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// A session bus of the test's own (dbus-daemon --session), so tests that serve the add-in's
// well-known name can run side by side. isUp() is false when no daemon could be started.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isUp() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    QDBusConnection connection() const;
    // The environment of a program that is to use this bus.
    QProcessEnvironment environment() const;

    // Waits (bounded) until `service` is on the bus (true) or gone from it (false).
    bool waitFor(const QString& service, bool registered, int timeoutMs = 20000) const;

    // Ends the bus daemon, as the end of a session does; every connection to it is lost.
    void stop();

private:
    QProcess daemon_;
    QString address_;
    QString connectionName_;
};

}  // namespace testsupport
