/*
 * Makes automation objects by ProgID from an in-process factory, a shared library or a D-Bus
 * service, and raises an error when none of them gives one. Factories and the plugin path share
 * one registry behind a mutex and have to be set before the CreateObject call that is to use them.
 * Loaded libraries are remembered weakly: the objects made from a library are what keeps it
 * loaded.
 */
#include "platform/automation/automation.h"

#include "platform/automation/dbus_object.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace automation {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, Factory> factories;  // by lower-case ProgID
    // Unset means the program's own folder; a list set empty means that no folder is searched.
    std::optional<QStringList> pluginPath;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString firstPart(const QString& progId)
{
    return progId.section(QLatin1Char('.'), 0, 0);
}

ObjectPtr fromFactory(const QString& progId)
{
    // Copied out and run after the lock is released: the mutex is not recursive, so a factory that
    // itself creates an object would otherwise block on it.
    Factory factory;
    {
        QMutexLocker lock(&registry().mutex);
        factory = registry().factories.value(progId.toLower());
    }
    return factory ? factory() : nullptr;
}

using CreateFunction = Object* (*)(const char*);

// A plugin loaded for the objects it made; unloaded when the last of them is gone.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const QString& file) : library_(file) {}
    // Needed because QLibrary's own destructor does not unload.
    ~LoadedPlugin() { library_.unload(); }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool load() { return library_.load(); }
    CreateFunction entry() { return reinterpret_cast<CreateFunction>(library_.resolve("automation_create")); }

private:
    QLibrary library_;
};

// Shared between the objects of one library: Qt counts one load per QLibrary only while the
// library is not loaded yet, so separate QLibrary objects would unload under each other.
std::shared_ptr<LoadedPlugin> loadPlugin(const QString& file)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<LoadedPlugin>> loaded;
    // Held through the load, so two threads asking for the same file end up sharing one
    // LoadedPlugin.
    QMutexLocker lock(&mutex);
    // An entry whose objects are gone locks to null; the file is then loaded again and the entry
    // replaced.
    if (auto plugin = loaded.value(file).lock())
        return plugin;
    auto plugin = std::make_shared<LoadedPlugin>(file);
    if (!plugin->load())
        return nullptr;
    loaded.insert(file, plugin);
    return plugin;
}

ObjectPtr fromPlugin(const QString& progId)
{
    // "PELLORIN.clsMain" looks for libpellorin.so.
    const QString name = QStringLiteral("lib%1.so").arg(firstPart(progId).toLower());
    for (const QString& folder : pluginPath()) {
        const QString file = QFileInfo(folder + QLatin1Char('/') + name).absoluteFilePath();
        if (!QFileInfo(file).isFile())
            continue;
        auto plugin = loadPlugin(file);
        const CreateFunction create = plugin ? plugin->entry() : nullptr;
        // A library that does not load, lacks the entry point or returns null is passed over, and
        // the next folder is tried.
        if (Object* object = create ? create(progId.toUtf8().constData()) : nullptr) {
            // The object's code lives in the library: it goes before the library does.
            return ObjectPtr(object, [plugin](Object* o) { delete o; });
        }
    }
    return nullptr;
}

}  // namespace

const vb::Variant& Value::variant() const
{
    if (isCollection_)
        vb::raise(vb::err::TypeMismatch);
    return variant_;
}

const Collection& Value::items() const
{
    if (!isCollection_)
        vb::raise(vb::err::TypeMismatch);
    return items_;
}

bool Value::operator==(const Value& o) const
{
    // An Empty Variant and an empty collection are therefore unequal.
    if (isCollection_ != o.isCollection_)
        return false;
    return isCollection_ ? items_ == o.items_ : variant_ == o.variant_;
}

Value Object::invoke(const QString& member, const Values& args)
{
    Args plain;
    plain.reserve(args.size());
    for (const Value& a : args)
        plain << a.variant();
    return call(member, plain);
}

ObjectPtr CreateObject(const QString& progId)
{
    // A null result leads on to the next source, but an error raised by a factory ends the search,
    // as nothing here catches it.
    if (auto object = fromFactory(progId))
        return object;
    if (auto object = fromPlugin(progId))
        return object;
    if (auto object = detail::connectDBusObject(progId))
        return object;
    vb::raise(vb::err::CannotCreateObject, progId);
}

void registerFactory(const QString& progId, Factory factory)
{
    QMutexLocker lock(&registry().mutex);
    // Replaces a factory registered earlier under the same ProgID in whatever case.
    registry().factories.insert(progId.toLower(), std::move(factory));
}

void unregisterFactory(const QString& progId)
{
    QMutexLocker lock(&registry().mutex);
    registry().factories.remove(progId.toLower());
}

void setPluginPath(const QStringList& folders)
{
    QMutexLocker lock(&registry().mutex);
    registry().pluginPath = folders;
}

QStringList pluginPath()
{
    QMutexLocker lock(&registry().mutex);
    if (registry().pluginPath)
        return *registry().pluginPath;
    // The program's folder is known once the application object exists; before that there is
    // nothing to search.
    return QCoreApplication::instance() ? QStringList{QCoreApplication::applicationDirPath()} : QStringList{};
}

}  // namespace automation
