/*
 * Lets automation calls reach an object served by another process on the session bus. A ProgID of
 * two names is turned into a service, path and interface, and a proxy is made only once that
 * service is running or has been started. Each call on the proxy marshals its arguments, blocks
 * for the reply and converts the first reply argument back. A value that cannot be converted
 * raises an error with the ProgID as its source.
 */
#include "platform/automation/dbus_object.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QRegularExpression>

#include <limits>

namespace automation::detail {

namespace {

// libdbus's DBUS_TIMEOUT_INFINITE: a call waits as long as the service works, as automation calls do.
constexpr int kNoTimeout = std::numeric_limits<int>::max();
constexpr long kAutomationError = 440;

// Narrows to a Long when the number fits 32 bits and otherwise widens to a Double, so a large
// count is not wrapped: 3000000000 comes back as the Double 3000000000. Beyond 2^53 the Double
// rounds.
Value integer(qint64 v)
{
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return vb::Variant(static_cast<int32_t>(v));
    return vb::Variant(static_cast<double>(v));
}

// The Variant's own type picks the D-Bus type, so the caller decides the signature the service
// sees: an Integer goes out as 16 bits, a Long as 32.
QVariant scalarToDBus(const vb::Variant& v, const QString& source)
{
    switch (v.type()) {
    // D-Bus has no empty value, so Empty travels as a zero-length string and would come back as a
    // String.
    case vb::VarType::Empty: return QString();
    case vb::VarType::Null: vb::raise(vb::err::InvalidUseOfNull, source);
    case vb::VarType::Integer: return QVariant::fromValue<qint16>(v.toInt());
    case vb::VarType::Long: return QVariant::fromValue<qint32>(v.toLong());
    case vb::VarType::Byte: return QVariant::fromValue<uchar>(v.toByte());
    case vb::VarType::Double:
    // A Date travels as its plain number; the receiver cannot tell it from a Double.
    case vb::VarType::Date: return v.toDouble();
    case vb::VarType::String: return v.toText();
    case vb::VarType::Boolean: return v.toBool();
    }
    vb::raise(vb::err::TypeMismatch, source);
}

vb::Variant scalar(const QVariant& value, const QString& source)
{
    const Value v = fromDBus(value, source);
    if (v.isCollection())
        vb::raise(vb::err::TypeMismatch, source);  // a collection holds no collections
    return v.variant();
}

// Reads arrays that Qt hands over still marshalled, such as an array of 32-bit integers.
// Structures and maps raise a type mismatch.
Value fromArgument(const QDBusArgument& arg, const QString& source)
{
    if (arg.currentType() != QDBusArgument::ArrayType)
        vb::raise(vb::err::TypeMismatch, source);
    Collection items;
    arg.beginArray();
    // asVariant() also moves the read position to the next element, so it must run exactly once
    // per pass.
    while (!arg.atEnd())
        items << scalar(arg.asVariant(), source);
    arg.endArray();
    return items;
}

class DBusObject final : public Object {
public:
    DBusObject(QString progId, DBusAddress address) : progId_(std::move(progId)), address_(std::move(address)) {}

    vb::Variant call(const QString& member, const Args& args) override
    {
        return invoke(member, Values(args.begin(), args.end())).variant();
    }

    Value invoke(const QString& member, const Values& args) override
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(address_.service, address_.path, address_.interface, member);
        // All arguments are converted before anything is sent, so a Null among them raises without
        // the service seeing the call.
        QVariantList out;
        out.reserve(args.size());
        for (const Value& a : args)
            out << toDBus(a, progId_);
        message.setArguments(out);
        // Waiting handles other events, so a service that calls back into this process is served.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::BlockWithGui, kNoTimeout);
        // Errors from the service and from the bus itself both arrive here. The D-Bus error name
        // becomes the source of the runtime error and its text the description.
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw vb::RuntimeError(reply.errorName(), kAutomationError, reply.errorMessage());
        // A method without a result gives a default Value; reply arguments after the first are
        // dropped.
        return reply.arguments().isEmpty() ? Value() : fromDBus(reply.arguments().first(), progId_);
    }

private:
    QString progId_;
    DBusAddress address_;
};

}  // namespace

std::optional<DBusAddress> dbusAddressOf(const QString& progId)
{
    // Bus-name elements may not start with a digit; interface elements and path elements are narrower.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Exactly two elements are accepted: "Main" and "A.B.C" give nullopt, and so does
    // "My-App.Main", because a hyphen is not allowed in interface or path elements.
    const QStringList parts = progId.split(QLatin1Char('.'));
    if (parts.size() != 2 || !name.match(parts[0]).hasMatch() || !name.match(parts[1]).hasMatch())
        return std::nullopt;
    return DBusAddress{progId, QLatin1Char('/') + parts[1], parts[0] + QStringLiteral("._") + parts[1]};
}

QVariant toDBus(const Value& value, const QString& source)
{
    if (!value.isCollection())
        return scalarToDBus(value.variant(), source);
    // A list of variants lets the elements differ in type, and an empty collection still has a
    // definite signature.
    QVariantList items;
    items.reserve(value.items().size());
    for (const vb::Variant& item : value.items())
        items << scalarToDBus(item, source);
    return items;  // av
}

// Built-in Qt types are chosen by their constant ids in the switch. The D-Bus types have ids
// assigned at run time, which cannot be case labels, so they are compared afterwards.
Value fromDBus(const QVariant& value, const QString& source)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType: return Value();
    case QMetaType::QString: return vb::Variant(value.toString());
    case QMetaType::Short: return vb::Variant(static_cast<int16_t>(value.value<qint16>()));
    case QMetaType::UChar: return vb::Variant(static_cast<uint8_t>(value.value<uchar>()));
    case QMetaType::Int: return vb::Variant(static_cast<int32_t>(value.toInt()));
    // Unsigned types go through the 64-bit path because their upper half does not fit the signed
    // type of the same width: 65535 becomes a Long, 4294967295 a Double.
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong: return integer(value.toLongLong());
    case QMetaType::ULongLong: {
        const quint64 v = value.toULongLong();
        // Compared before the cast, since a value above the signed 64-bit maximum would turn
        // negative in it.
        return v > quint64(std::numeric_limits<qint64>::max()) ? Value(vb::Variant(static_cast<double>(v)))
                                                                : integer(static_cast<qint64>(v));
    }
    case QMetaType::Double: return vb::Variant(value.toDouble());
    case QMetaType::Bool: return vb::Variant(value.toBool());
    case QMetaType::QStringList: {
        Collection items;
        for (const QString& s : value.toStringList())
            items << vb::Variant(s);
        return items;
    }
    case QMetaType::QByteArray: {
        Collection items;
        // char may be signed; the cast brings a byte such as 0xFF back as 255 instead of -1.
        for (const char c : value.toByteArray())
            items << vb::Variant(static_cast<uint8_t>(c));
        return items;
    }
    case QMetaType::QVariantList: {
        Collection items;
        for (const QVariant& item : value.toList())
            items << scalar(item, source);
        return items;
    }
    default: break;
    }
    // Recursion unwraps a variant held inside another variant, however deep.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return fromDBus(value.value<QDBusVariant>().variant(), source);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return vb::Variant(value.value<QDBusObjectPath>().path());
    if (value.metaType() == QMetaType::fromType<QDBusSignature>())
        return vb::Variant(value.value<QDBusSignature>().signature());
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return fromArgument(value.value<QDBusArgument>(), source);
    vb::raise(vb::err::TypeMismatch, source);
}

ObjectPtr connectDBusObject(const QString& progId)
{
    const auto address = dbusAddressOf(progId);
    if (!address)
        return nullptr;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return nullptr;
    // A service already on the bus is used as it is; only an absent one is looked up among the
    // activatable names and started.
    if (!daemon->isServiceRegistered(address->service).value()) {
        // Started now rather than by the first call, so a service that cannot start is a 429 here.
        if (!daemon->activatableServiceNames().value().contains(address->service))
            return nullptr;
        // The bus also answers validly when another program has started the service in the
        // meantime, so that race still connects.
        if (!daemon->startService(address->service).isValid())
            return nullptr;
    }
    return std::make_shared<DBusObject>(progId, *address);
}

}  // namespace automation::detail
