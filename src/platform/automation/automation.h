#pragma once
#include "platform/vb/variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Late-bound objects by ProgID. Members are called by name; a property put is a call with the
// property's name and its value as the one argument. Failures are vb::RuntimeError.
namespace automation {

using Args = QList<vb::Variant>;

// An automation collection: items read by position (Item(1) is the first), appended with Add.
using Collection = QList<vb::Variant>;

// An argument or result of a member that may take or give a collection: a Variant or a Collection.
class Value {
public:
    Value() = default;  // Empty
    Value(vb::Variant v) : variant_(std::move(v)) {}
    Value(Collection items) : items_(std::move(items)), isCollection_(true) {}
    template <typename T>
        requires(std::is_constructible_v<vb::Variant, T> && !std::is_same_v<std::decay_t<T>, vb::Variant>)
    Value(T&& v) : variant_(std::forward<T>(v))
    {
    }

    bool isCollection() const { return isCollection_; }
    // The Variant; a collection raises 13 (type mismatch).
    const vb::Variant& variant() const;
    // The collection's items; a Variant raises 13.
    const Collection& items() const;

    bool operator==(const Value& o) const;

private:
    vb::Variant variant_;
    Collection items_;
    bool isCollection_ = false;
};
using Values = QList<Value>;

class Object {
public:
    virtual ~Object() = default;
    virtual vb::Variant call(const QString& member, const Args& args = {}) = 0;
    // The same call where arguments or the result may be collections. Objects that never see a
    // collection need not override it: it goes to call(), and a collection argument raises 13.
    virtual Value invoke(const QString& member, const Values& args = {});
};
using ObjectPtr = std::shared_ptr<Object>;
using Factory = std::function<ObjectPtr()>;

// Creates an object by ProgID: a registered in-process factory first (built-ins and test fakes),
// then an in-process plugin found on the plugin path (the host library), then a D-Bus session-bus
// service named by the ProgID. Nothing answering raises 429 "ActiveX component can't create object"
// with the ProgID as source. A factory or plugin giving no object counts as not answering.
//
// D-Bus services (ProgIDs of two parts): well-known name = the ProgID ("PELLORIN.clsMain"), object
// path "/" + the class ("/clsMain"), interface the ProgID's first part + "._" + the class
// ("PELLORIN._clsMain"). A service that is not running but can be activated is started by the bus.
// A call waits for its reply without a time limit, handling other events (not user input) meanwhile,
// so a service may call back.
// Member names are sent as written. Arguments go as: String s, Integer n, Byte y, Long i, Double d,
// Boolean b, Date d (its serial number, days from 30 December 1899), Empty "" (s), Collection av;
// a Null argument raises 94. Results come back as: s String, n Integer, y Byte, i Long, d Double,
// b Boolean, other integers Long (Double beyond its range), av/as/ay and other arrays of plain
// values a Collection, no result Empty; anything else raises 13. A D-Bus error raises a
// vb::RuntimeError with the error's name as source, 440 (Automation error) as number and its
// message as description.
ObjectPtr CreateObject(const QString& progId);

// Factories match ProgIDs without regard to case, as Windows does.
void registerFactory(const QString& progId, Factory factory);
void unregisterFactory(const QString& progId);

// Folders searched for in-process plugins (lib<first part of ProgID, lower case>.so).
// Until set: the program's own folder.
void setPluginPath(const QStringList& folders);
QStringList pluginPath();

}  // namespace automation

// In-process plugins.
// A plugin is a shared library built in this tree with the same compiler and Qt, named
// lib<first part of the ProgID in lower case>.so ("libvuruvod.so" for "vuruvod.clsMorv"), exporting
//     extern "C" automation::Object* automation_create(const char* progId);   // progId in UTF-8
// which returns a new object for a ProgID it serves (the caller owns and deletes it) or nullptr.
// The library is loaded for each object made and unloaded when the last of them is gone.
// It takes vb and automation code from the program that loads it, which is therefore linked with
// ENABLE_EXPORTS ON; the plugin links Qt only (add_library(<name> MODULE ...)).
// PELLORIN_AUTOMATION_PLUGIN("vuruvod.clsMorv", ClassName) writes the entry point for one class.
#define PELLORIN_AUTOMATION_PLUGIN(progIdLiteral, ClassName)                                               \
    extern "C" Q_DECL_EXPORT automation::Object* automation_create(const char* progId)                     \
    {                                                                                                       \
        if (QString::fromUtf8(progId).compare(QStringLiteral(progIdLiteral), Qt::CaseInsensitive) != 0)     \
            return nullptr;                                                                                 \
        return new ClassName;                                                                               \
    }
