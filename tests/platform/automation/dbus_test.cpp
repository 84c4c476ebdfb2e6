// Calls through a real session bus to a service of this process on a connection of its own.
// Run under dbus-run-session; without a session bus these cases are skipped.
#include "platform/automation/automation.h"
#include "platform/automation/dbus_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using automation::Collection;
using automation::Value;
using automation::Values;

// Handles events until `done` holds or the bound has passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // wakes the wait below now and then, so the bound holds
    wake.start(50);
    // The condition is tested before each wait, so one that already holds returns at once without
    // handling events.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The condition is asked once more, so one that came true in the last round before the
    // deadline still counts. It may therefore be called again after it has held, and must not
    // change anything.
    return done();
}

// Answers Where, Echo (its first argument back), Signature (the call's argument types), Nothing,
// Give (a reply of the D-Bus type named by its argument) and Fail (a D-Bus error).
class TestService : public QDBusVirtualObject {
public:
    // Keeps the latest call as it arrived, so that a test can check the path, interface and member
    // the proxy put on the wire.
    QDBusMessage last;

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override
    {
        last = m;
        connection.send(reply(m));
        // Returning true tells Qt that the message has been dealt with; on false it would send an
        // error reply of its own.
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    static QDBusMessage reply(const QDBusMessage& m)
    {
        const QString member = m.member();
        if (member == QLatin1String("Where"))
            return m.createReply(QStringLiteral("dbus"));
        // value(0) gives an invalid QVariant when the call has no arguments, where indexing would
        // be out of range.
        if (member == QLatin1String("Echo"))
            return m.createReply(m.arguments().value(0));
        if (member == QLatin1String("Signature"))
            return m.createReply(m.signature());
        if (member == QLatin1String("Nothing"))
            return m.createReply();
        if (member == QLatin1String("Fail"))
            return m.createErrorReply(QStringLiteral("org.pellorin.Test.Failed"), QStringLiteral("The work failed."));
        // A kind that is not listed falls through to the error at the end, just like an unknown
        // member.
        if (member == QLatin1String("Give")) {
            const QString kind = m.arguments().value(0).toString();
            if (kind == QLatin1String("as"))
                return m.createReply(QStringList{QStringLiteral("Velmara Systems"), QStringLiteral("MSVS")});
            if (kind == QLatin1String("a{sv}"))
                return m.createReply(QVariantMap{{QStringLiteral("k"), 1}});
        }
        return m.createErrorReply(QDBusError::UnknownMethod, member);
    }
};

class DBusTest : public ::testing::Test {
protected:
    // Skipping or a failed assertion leaves this method early, but TearDown still runs, so it
    // can't count on a connection being there.
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        // With no plugins to find, an object that is created here must come from the bus.
        automation::setPluginPath({});
        // The process number keeps test runs on the same bus from claiming each other's name. With
        // process 4711 the ProgID is "PlTestP4711.clsMain".
        progId = QStringLiteral("PlTestP%1.clsMain").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(serve(progId));
    }

    void TearDown() override
    {
        // If no connection of this name was opened, this gives a disconnected one, and the
        // clean-up below is passed over.
        QDBusConnection service(kConnection);
        if (service.isConnected()) {
            for (const QString& name : serviceNames)
                service.unregisterService(name);
            // The objects are taken off the bus before the fixture destroys the TestService they
            // point to.
            for (const QString& path : paths)
                service.unregisterObject(path);
            // Connections are kept by name for the whole process, so without this the next test
            // would be handed the old one.
            QDBusConnection::disconnectFromBus(kConnection);
        }
        automation::setPluginPath({});
    }

    // Can be called several times in one test: asking for the same connection name again returns
    // the open connection. Returns false when either the path or the name can't be registered.
    bool serve(const QString& name)
    {
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        // The path has to match the one the client derives from the ProgID: everything after the
        // first dot, so "PlTest.clsEcho" is served at "/clsEcho".
        const QString path = QLatin1Char('/') + name.section(QLatin1Char('.'), 1);
        // Qt refuses a second object on an occupied path, so a path already in use is kept and
        // just the new name is added. One TestService answers on all of them.
        if (!paths.contains(path)) {
            if (!service.registerVirtualObject(path, &object, QDBusConnection::SingleNode))
                return false;
            paths << path;
        }
        serviceNames << name;
        return service.registerService(name);
    }

    // Gives up the name but leaves the connection and the object in place, so to a client the
    // service looks as if it had gone. Removing the name from the list keeps TearDown from
    // releasing it twice.
    void stopServing(const QString& name)
    {
        QDBusConnection(kConnection).unregisterService(name);
        serviceNames.removeAll(name);
    }

    static inline const QString kConnection = QStringLiteral("pellorin-test-service");
    TestService object;
    QStringList serviceNames;
    QStringList paths;
    QString progId;
};

TEST_F(DBusTest, ACallReachesTheServiceNamedByTheProgId)
{
    auto proxy = automation::CreateObject(progId);
    EXPECT_EQ(proxy->call("Echo", {"hello"}).toText(), "hello");

    EXPECT_EQ(object.last.path(), "/clsMain");
    // The interface is built from the first part of the ProgID, so 4711 as process number gives
    // "PlTestP4711._clsMain".
    EXPECT_EQ(object.last.interface(), progId.section('.', 0, 0) + "._clsMain");
    EXPECT_EQ(object.last.member(), "Echo");
}

struct WireCase {
    const char* label;
    Value argument;
    const char* signature;
    // Differs from the argument for Empty, which goes out as an empty string and returns as one:
    // the trip does not bring Empty back.
    Value echoed;
};

TEST_F(DBusTest, ArgumentsTravelAsTheirDBusTypesAndComeBack)
{
    const WireCase cases[] = {
        {"String", vb::Variant("text"), "s", vb::Variant("text")},
        {"Integer", vb::Variant(int16_t(-12)), "n", vb::Variant(int16_t(-12))},
        {"Byte", vb::Variant(uint8_t(153)), "y", vb::Variant(uint8_t(153))},
        {"Long", vb::Variant(int32_t(-70000)), "i", vb::Variant(int32_t(-70000))},
        {"Double", vb::Variant(0.25), "d", vb::Variant(0.25)},
        {"Boolean", vb::Variant(true), "b", vb::Variant(true)},
        {"Empty", Value(), "s", vb::Variant("")},
        {"Collection", Collection{"C:/host/", int16_t(2), uint8_t(1)}, "av",
         Collection{"C:/host/", int16_t(2), uint8_t(1)}},
        {"empty Collection", Collection{}, "av", Collection{}},
    };
    auto proxy = automation::CreateObject(progId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The signature is read on the receiving side, so it shows the type that really travelled.
        // An echo alone could hide a wrong type that is converted back on return.
        EXPECT_EQ(proxy->invoke("Signature", {c.argument}), Value(QString::fromLatin1(c.signature)));
        const Value back = proxy->invoke("Echo", {c.argument});
        EXPECT_EQ(back, c.echoed);
        // value(0) yields a default Variant for the empty collection, on both sides alike, so this
        // case needs no branch of its own.
        const vb::Variant& first = back.isCollection() ? back.items().value(0) : back.variant();
        const vb::Variant& wanted = c.echoed.isCollection() ? c.echoed.items().value(0) : c.echoed.variant();
        EXPECT_EQ(first.type(), wanted.type());
    }
    // The signatures of the arguments follow one another without a separator: s for the text, n
    // for the Integer and av for the collection.
    EXPECT_EQ(proxy->invoke("Signature", {"a", int16_t(1), Collection{"b"}}), Value("snav"));
}

TEST_F(DBusTest, RepliesWithoutAValueOrWithArraysOfTextComeBackAsEmptyAndCollections)
{
    auto proxy = automation::CreateObject(progId);
    EXPECT_TRUE(proxy->call("Nothing").isEmpty());
    EXPECT_EQ(proxy->invoke("Give", {"as"}), Value(Collection{"Velmara Systems", "MSVS"}));
    EXPECT_THROW(proxy->call("Give", {"as"}), vb::RuntimeError);  // a collection is no Variant
    // The map arrives as a valid reply, and it is the conversion to a Value that fails.
    EXPECT_THROW(proxy->invoke("Give", {"a{sv}"}), vb::RuntimeError);
}

TEST_F(DBusTest, ADBusErrorIsARuntimeErrorNamedByIt)
{
    auto proxy = automation::CreateObject(progId);
    try {
        proxy->call("Fail");
        ADD_FAILURE() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        // The D-Bus error name takes the place of the source and its message that of the
        // description, while the number is the general 440.
        EXPECT_EQ(e.source(), "org.pellorin.Test.Failed");
        EXPECT_EQ(e.number(), 440);
        EXPECT_EQ(e.description(), "The work failed.");
    }
}

TEST_F(DBusTest, AServiceThatIsGoneCannotBeCreatedAndItsProxyFails)
{
    // The proxy is made while the service is still there, so the test covers both a new creation
    // and an object already held.
    auto proxy = automation::CreateObject(progId);
    stopServing(progId);

    try {
        automation::CreateObject(progId);
        ADD_FAILURE() << "created";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.source(), progId);
        EXPECT_EQ(e.number(), 429);
        EXPECT_EQ(e.description(), "ActiveX component can't create object");
    }
    try {
        // The proxy notices the loss when it is called. The error then comes from the bus itself,
        // so its source is the bus's error name and not the ProgID.
        proxy->call("Where");
        ADD_FAILURE() << "answered";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.source(), "org.freedesktop.DBus.Error.ServiceUnknown");
    }
}

TEST_F(DBusTest, APluginComesBeforeAService)
{
    const QString echo = QStringLiteral("PlTest.clsEcho");
    ASSERT_TRUE(serve(echo));
    // The service is asked first with no plugin path, to show that it does answer for this ProgID.
    // Otherwise the plugin's answer below would not prove that it has precedence.
    EXPECT_EQ(automation::CreateObject(echo)->call("Where").toText(), "dbus");

    automation::setPluginPath({QStringLiteral(TEST_PLUGIN_DIR)});
    EXPECT_EQ(automation::CreateObject(echo)->call("Where").toText(), "plugin");
}

TEST_F(DBusTest, ClientsAreReleasedOnceTheLastOfThemHasLeftTheBus)
{
    QDBusConnection served = QDBusConnection::sessionBus();
    automation::DBusClients clients(served);
    int released = 0;
    // The callback counts instead of setting a flag, so that a release reported once for each
    // client would be noticed.
    clients.onReleased([&] { ++released; });
    // Only the name is kept: a connection closes when no QDBusConnection refers to it any more.
    const QString firstName =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "pellorin-test-client-1").baseService();
    const QString secondName =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "pellorin-test-client-2").baseService();

    clients.used(served.baseService());  // this process's own calls hold nothing
    EXPECT_FALSE(clients.any());
    clients.used(firstName);
    clients.used(secondName);
    // The first client is named twice, but its single departure has to be enough; counting calls
    // instead of clients would leave it held for good.
    clients.used(firstName);
    EXPECT_TRUE(clients.any());

    QDBusConnection::disconnectFromBus("pellorin-test-client-1");
    QDBusConnection::disconnectFromBus("pellorin-test-client-2");
    ASSERT_TRUE(waitUntil([&] { return released > 0; }));
    // The release may have been reported too early, with the second client still on the bus.
    // Waiting until its name is gone and then handling the remaining events gives a surplus
    // release the chance to show up before the count is checked.
    EXPECT_TRUE(waitUntil([&] { return !served.interface()->isServiceRegistered(secondName).value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(clients.any());

    // A client that has left before its call is seen holds nothing either.
    clients.used(firstName);
    EXPECT_FALSE(clients.any());
    // The callback runs for this late client too, which raises the count from 1 to 2. It may come
    // after used() has returned, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return released == 2; }));
}

}  // namespace
