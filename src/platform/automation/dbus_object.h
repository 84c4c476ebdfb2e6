#pragma once
#include "platform/automation/automation.h"

#include <QVariant>

// The D-Bus side of CreateObject, apart so its marshalling can be tested without a bus.
namespace automation::detail {

struct DBusAddress {
    QString service;    // "PELLORIN.clsMain"
    QString path;       // "/clsMain"
    QString interface;  // "PELLORIN._clsMain"
};
// The address of a ProgID's service; nullopt when the ProgID makes no valid D-Bus names.
std::optional<DBusAddress> dbusAddressOf(const QString& progId);

// A value as a D-Bus message argument; source names the object in the error a Null raises.
QVariant toDBus(const Value& value, const QString& source);
// A D-Bus reply argument as a value; what has no Variant or Collection form raises 13 from source.
Value fromDBus(const QVariant& value, const QString& source);

// A proxy for the ProgID's service when the session bus has it or can start it, else nullptr.
ObjectPtr connectDBusObject(const QString& progId);

}  // namespace automation::detail
