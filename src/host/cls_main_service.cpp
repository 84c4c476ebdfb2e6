/*
 * Offers one clsMain object on D-Bus and ends the process once nobody needs it. A call comes in at
 * handleMessage, is looked up in the table of members(), has its signature compared with the
 * table's and runs the entry's lambda, which converts arguments and result. The introspection text
 * is made from the same table, so what is announced and what is accepted agree. Each calling
 * client is recorded, and when the last has left with no window loaded, the event loop is told to
 * exit. serve() puts the object on the bus before it claims the service name.
 */
#include "host/cls_main_service.h"

#include "host/cls_main.h"
#include "platform/automation/dbus_server.h"
#include "platform/forms/form.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <functional>
#include <limits>
#include <map>

namespace cls_main_service {
namespace {

// Standard D-Bus error names, which client libraries recognise.
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

// A loop, because a D-Bus variant may itself hold a variant.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// An "av" argument: its items, each unwrapped from its variant.
QVariantList listOf(const QVariant& argument)
{
    // The list may come already decoded. Its items are not unwrapped here, but fromDBus does that
    // for each item anyway.
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>())
        return argument.toList();
    const auto arg = argument.value<QDBusArgument>();
    QVariantList items;
    arg.beginArray();
    // asVariant reads one item and moves on to the next, which is what brings the loop to its end.
    while (!arg.atEnd())
        items << unwrap(arg.asVariant());
    arg.endArray();
    return items;
}

Collection collectionOf(const QVariant& argument)
{
    Collection items;
    for (const QVariant& item : listOf(argument)) {
        // An item of a kind the add-in has no value for keeps its variable as it was, as Null does.
        try {
            items << fromDBus(item);
        } catch (const vb::RuntimeError&) {
            // The failed item still takes its place: the setters go by position, and leaving it
            // out would put every later item in the wrong field.
            items << vb::Variant::null();
        }
    }
    return items;
}

QString textOf(const QVariant& argument) { return argument.toString(); }

QVariant toDBus(const Collection& items)
{
    QVariantList list;
    // D-Bus has no null value, so Null and Empty both travel as an empty string and the caller
    // cannot tell them apart.
    for (const vb::Variant& item : items)
        list << QVariant::fromValue(QDBusVariant(item.isNull() || item.isEmpty() ? QVariant(QString())
                                                                                 : item.toQVariant()));
    return list;
}

// One row serves the lookup, the signature check, the call and the introspection. An argument is
// written as type, one blank, name ("s strCID"); signature() and introspection() both split it
// there.
struct Member {
    QString name;
    QStringList in;   // "signature name" of each argument
    QString out;      // signature of the result, empty for none
    std::function<QVariant(const QVariantList&)> call;

    // The types a call must carry; a call carrying others runs nothing.
    QString signature() const
    {
        // For cView the arguments "s strCID" and "s strCName" give "ss", the form in which a D-Bus
        // message states its own types.
        QString types;
        for (const QString& arg : in)
            types += arg.section(QLatin1Char(' '), 0, 0);
        return types;
    }
};

// The lambdas read a[0] and a[1] without checking the count. They rely on handleMessage having
// compared the signature first, so a new caller of call must do the same.
const std::vector<Member>& members()
{
    // Static, so the lambdas can use it without capturing it. One object is enough because clsMain
    // has no state of its own.
    static const clsMain cls{};
    static const std::vector<Member> table = {
        {"Identify", {}, "s", [](const QVariantList&) { return QVariant(cls.Identify()); }},
        {"Author", {}, "av", [](const QVariantList&) { return toDBus(cls.Author()); }},
        {"coLogPic", {}, "s", [](const QVariantList&) { return QVariant(cls.coLogPic()); }},
        {"Drop", {}, "", [](const QVariantList&) { return QVariant(); }},  // answered before the end
        {"Register", {}, "av", [](const QVariantList&) { return toDBus(cls.Register()); }},
        {"M_Execute", {}, "", [](const QVariantList&) { cls.M_Execute(); return QVariant(); }},
        {"M_ExecAlert", {"s strOX"}, "",
         [](const QVariantList& a) { cls.M_ExecAlert(textOf(a[0])); return QVariant(); }},
        {"R_PATH", {"av gPaths"}, "", [](const QVariantList& a) { cls.R_PATH(collectionOf(a[0])); return QVariant(); }},
        {"R_USER", {"av strUinfo"}, "",
         [](const QVariantList& a) { cls.R_USER(collectionOf(a[0])); return QVariant(); }},
        {"R_FLAG", {"av strFlag"}, "", [](const QVariantList& a) { cls.R_FLAG(collectionOf(a[0])); return QVariant(); }},
        {"CLOC", {}, "s", [](const QVariantList&) { return QVariant(cls.CLOC()); }},
        {"DLOC", {}, "s", [](const QVariantList&) { return QVariant(cls.DLOC()); }},
        {"ELOC", {}, "s", [](const QVariantList&) { return QVariant(cls.ELOC()); }},
        {"RRP", {}, "n", [](const QVariantList&) { return QVariant::fromValue<short>(cls.RRP()); }},
        {"Cert", {}, "s", [](const QVariantList&) { return QVariant(cls.Cert()); }},
        {"CertDet", {}, "s", [](const QVariantList&) { return QVariant(cls.CertDet()); }},
        {"Ping", {}, "s", [](const QVariantList&) { return QVariant(cls.Ping()); }},
        {"cView", {"s strCID", "s strCName"}, "y",
         [](const QVariantList& a) { return QVariant::fromValue<uchar>(cls.cView(textOf(a[0]), textOf(a[1]))); }},
        {"SetOverride", {"s strSitePath", "s strKey"}, "",
         [](const QVariantList& a) { cls.SetOverride(textOf(a[0]), textOf(a[1])); return QVariant(); }},
    };
    return table;
}

// The comparison is exact, so case matters: "ping" does not find Ping.
const Member* find(const QString& name)
{
    for (const Member& m : members())
        if (m.name == name)
            return &m;
    return nullptr;
}

class ClsMainObject : public QDBusVirtualObject {
public:
    explicit ClsMainObject(const QDBusConnection& connection) : clients_(connection)
    {
        // Runs when the clients_ object reports a release; endIfReleased then decides whether the
        // process may go.
        clients_.onReleased([this] { endIfReleased(); });
    }

    QString introspect(const QString& path) const override
    {
        return path == kPath ? introspection() : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False tells Qt that the message was not handled here. Once a reply or an error has been
        // sent the answer is true.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // D-Bus lets a method call leave out its interface; such a call is accepted.
        if (!message.interface().isEmpty() && message.interface() != kInterface)
            return false;
        // Recorded before the member is looked up, so a client whose call is then refused counts
        // as a user too.
        clients_.used(message.service());
        const Member* member = find(message.member());
        if (!member) {
            connection.send(message.createErrorReply(kUnknownMethod, QStringLiteral("No member %1").arg(message.member())));
            return true;
        }
        // Types must match to the letter: R_PATH takes "av", and a client sending an array of
        // strings, "as", gets an error and nothing runs.
        if (message.signature() != member->signature()) {
            connection.send(message.createErrorReply(
                kInvalidArgs, QStringLiteral("%1 takes arguments of the types \"%2\", not \"%3\"")
                                  .arg(member->name, member->signature(), message.signature())));
            return true;
        }
        const QVariantList args = message.arguments();
        // Handled apart because no reply could follow the end of the process. The table's entry
        // for Drop does nothing and serves the lookup and the introspection.
        if (member->name == QLatin1String("Drop")) {
            connection.send(message.createReply());
            // A round trip to the bus makes sure the reply has left before the process ends.
            connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
            clsMain().Drop();
            return true;
        }
        QVariant result;
        // A failure becomes an error reply, so the client is not left waiting for its timeout and
        // the exception does not pass into Qt's dispatching.
        try {
            result = member->call(args);
        } catch (const vb::RuntimeError& e) {
            connection.send(message.createErrorReply(QStringLiteral("PELLORIN.Error"), e.joined()));
            return true;
        } catch (const std::exception& e) {
            connection.send(message.createErrorReply(QStringLiteral("PELLORIN.Error"), QString::fromLocal8Bit(e.what())));
            return true;
        }
        // A member without a result returns an invalid QVariant, which has no D-Bus type, so its
        // reply carries no argument at all.
        connection.send(member->out.isEmpty() ? message.createReply() : message.createReply(result));
        return true;
    }

private:
    // Every program that used the object has left: with no window loaded that is the host's last
    // release, and the process ends. A call still waiting in a nested event loop (a message box of
    // a caller that has gone) finishes first.
    void endIfReleased()
    {
        // A client that has come back or a window opened in the meantime calls off an exit that
        // was being waited for. Disconnecting an empty connection does nothing.
        if (clients_.any() || !forms::loadedForms().empty()) {
            QObject::disconnect(deferred_);
            deferred_ = {};
            return;
        }
        // Level 1 is the main event loop alone. With a message box open it is 2, and the check is
        // repeated each time the dispatcher is about to wait, until the box has closed.
        if (QThread::currentThread()->loopLevel() > 1) {
            // Connected once, however many releases arrive while the nested loop runs.
            if (!deferred_)
                deferred_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                             this, [this] { endIfReleased(); });
            return;
        }
        // Disconnected before the exit, so that the check does not run again while the loop winds
        // down.
        QObject::disconnect(deferred_);
        deferred_ = {};
        QCoreApplication::exit(0);
    }

    automation::DBusClients clients_;
    QMetaObject::Connection deferred_;
};

}  // namespace

// Keeps the nearest type the add-in knows. Values wrapped in variants are unwrapped first, so
// callers may pass either form.
vb::Variant fromDBus(const QVariant& argument)
{
    const QVariant value = unwrap(argument);
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        return vb::Variant(value.toString());
    case QMetaType::Bool:
        return vb::Variant(value.toBool());
    case QMetaType::UChar:
        return vb::Variant(static_cast<uint8_t>(value.value<uchar>()));
    case QMetaType::Short:
        return vb::Variant(static_cast<int16_t>(value.value<short>()));
    case QMetaType::UShort:
    case QMetaType::Int:
        // An unsigned 16-bit value can reach 65535, too much for int16_t, so it is widened.
        return vb::Variant(static_cast<int32_t>(value.toInt()));
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Comparing as double covers signed and unsigned kinds in one test: 40000 becomes an
        // int32_t, while 3000000000 is beyond 2147483647 and stays a double. Beyond 2^53 a double
        // may lose the last digits.
        const double d = value.toDouble();
        if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
            return vb::Variant(static_cast<int32_t>(value.toLongLong()));
        return vb::Variant(d);
    }
    case QMetaType::Double:
        return vb::Variant(value.toDouble());
    default:
        if (value.canConvert<QString>())
            return vb::Variant(value.toString());
        // collectionOf catches this and puts Null in the item's place.
        vb::raise(vb::err::TypeMismatch);
    }
}

QString introspection()
{
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(kInterface);
    for (const Member& m : members()) {
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(m.name);
        for (const QString& in : m.in) {
            // "s strOX" splits into type "s" and name "strOX". An entry without the blank would
            // have no parts[1].
            const QStringList parts = in.split(QLatin1Char(' '));
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n").arg(parts[1], parts[0]);
        }
        if (!m.out.isEmpty())
            xml += QStringLiteral("      <arg name=\"result\" type=\"%1\" direction=\"out\"/>\n").arg(m.out);
        xml += QStringLiteral("    </method>\n");
    }
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

bool serve(QDBusConnection connection, QString* error)
{
    // The caller may pass no error string; the result alone then tells of the failure.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!connection.isConnected())
        return fail(QStringLiteral("no session bus"));
    // Static because the bus registration keeps a pointer to it after serve() has returned. It is
    // built once, with the connection of the first call that gets this far.
    static ClsMainObject object(connection);
    // A repeated call finds the path taken and goes straight on to the name.
    if (!connection.objectRegisteredAt(kPath) &&
        !connection.registerVirtualObject(kPath, &object, QDBusConnection::SingleNode))
        return fail(connection.lastError().message());
    // Claimed last, so a client that sees the name also finds the object. If the name is refused,
    // the object stays registered at its path.
    if (!connection.registerService(kService))
        return fail(QStringLiteral("%1 is already on the bus").arg(kService));
    return true;
}

}  // namespace cls_main_service
