#pragma once
#include "platform/vb/variant.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Late-bound objects by ProgID. Members are called by name; a property put is a call with the
// property's name and its value as the one argument. Failures are vb::RuntimeError.
namespace automation {

using Args = QList<vb::Variant>;

class Object {
public:
    virtual ~Object() = default;
    virtual vb::Variant call(const QString& member, const Args& args = {}) = 0;
};
using ObjectPtr = std::shared_ptr<Object>;
using Factory = std::function<ObjectPtr()>;

// Creates an object by ProgID: a registered in-process factory first (built-ins and test fakes),
// then an in-process plugin found on the plugin path (the host library), then a D-Bus session-bus
// service named by the ProgID. Nothing answering raises 429 "ActiveX component can't create object".
ObjectPtr CreateObject(const QString& progId);

void registerFactory(const QString& progId, Factory factory);
void unregisterFactory(const QString& progId);

// Folders searched for in-process plugins (lib<first part of ProgID, lower case>.so).
void setPluginPath(const QStringList& folders);
QStringList pluginPath();

}  // namespace automation
