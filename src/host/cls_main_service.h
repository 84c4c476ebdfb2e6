#pragma once
#include "platform/vb/variant.h"

#include <QDBusConnection>
#include <QString>
#include <QVariant>

// clsMain on the session bus: service "PELLORIN.clsMain", object "/clsMain", interface
// "PELLORIN._clsMain", the nineteen members in their order. Collections travel as "av", RRP's result
// as "n", cView's as "y", texts as "s".
namespace cls_main_service {

inline const QString kService = QStringLiteral("PELLORIN.clsMain");
inline const QString kPath = QStringLiteral("/clsMain");
inline const QString kInterface = QStringLiteral("PELLORIN._clsMain");

// Registers the object and then the name. False (with the reason) when either is refused,
// for instance because another process already holds the name.
// A call whose arguments are not of the member's types gets org.freedesktop.DBus.Error.InvalidArgs
// and runs nothing. Once every program that called the object has left the bus while no window is
// loaded (the host's last release), the event loop ends with 0.
bool serve(QDBusConnection connection, QString* error = nullptr);

// The interface's introspection data (an <interface> element).
QString introspection();

// A value as it arrives from the bus, as the add-in's code reads it.
vb::Variant fromDBus(const QVariant& value);

}  // namespace cls_main_service
