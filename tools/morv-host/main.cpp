// morv-host: plays the host for a site. It makes sites (through morv-host-init-site), hands the add-in
// its host context over the session bus and starts it, then lasts as long as the add-in does.
#include "common/site_secrets.h"
#include "host_command.h"
#include "platform/automation/automation.h"
#include "platform/automation/dbus_server.h"
#include "site/host_profile.h"
#include "site/layout.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const QString kProgId = QStringLiteral("PELLORIN.clsMain");
const QString kMailProgId = QStringLiteral("Wistral.clsMain");
constexpr int kStartWaitMs = 20000;

using morv_host::failure;
using morv_host::ownFolder;
using morv_host::pellorinExecutable;
using morv_host::usage;

// ---- talking to the add-in --------------------------------------------------------------------------

bool onBus(const QDBusConnection& bus, const QString& service = kProgId)
{
    return bus.interface()->isServiceRegistered(service);
}

// Waits for the add-in's name to appear (registered = true) or go away, handling bus events meanwhile.
// Losing the bus ends the wait too.
bool waitForName(const QDBusConnection& bus, bool registered, int timeoutMs, const QString& service = kProgId)
{
    QDBusServiceWatcher watcher(service, bus,
                                registered ? QDBusServiceWatcher::WatchForRegistration
                                           : QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    automation::whenDisconnected(bus, &loop, [&loop] { loop.quit(); });
    QTimer bound;
    if (timeoutMs >= 0) {
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(timeoutMs);
    }
    if (bus.isConnected() && onBus(bus, service) != registered)
        loop.exec();
    return onBus(bus, service) == registered;
}

// A helper add-in of the host (the e-mail add-in, the siblings' stand-in), started beside the add-in
// for as long as this host runs. `service` is the bus name that tells it is up.
struct HelperAddIn {
    QString exe;
    QString service;
    const char* what;
    std::unique_ptr<QProcess> process;
};

std::optional<HelperAddIn> startHelper(const QString& exe, const QString& service, const char* what,
                                       const QString& profileFile)
{
    HelperAddIn helper{exe, service, what, std::make_unique<QProcess>()};
    helper.process->setProgram(exe);
    helper.process->setArguments({QStringLiteral("--profile"), profileFile});
    helper.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.process->start();
    return helper;
}

// The host's e-mail add-in, when the site has it installed and it is not on the bus yet. A mail add-in
// that cannot start leaves the add-in's "Missing Add-In".
std::optional<HelperAddIn> startMailAddIn(const QDBusConnection& bus, const HostProfile& profile,
                                          const QString& profileFile)
{
    if (!profile.mailAddInInstalled() || onBus(bus, kMailProgId))
        return std::nullopt;
    return startHelper(ownFolder() + QStringLiteral("/wistral"), kMailProgId, "the e-mail add-in", profileFile);
}

// The stand-in for the sibling add-ins, when the site has any of them installed and none is on the bus
// yet. Siblings that cannot start are the add-in's link failures.
std::optional<HelperAddIn> startSiblingAddIns(const QDBusConnection& bus, const HostProfile& profile,
                                              const QString& profileFile)
{
    QString first;
    for (const QString& name : HostProfile::siblingNames()) {
        const QString progId = name + QStringLiteral(".clsMain");
        if (profile.siblingFolder(progId).isEmpty())
            continue;
        if (onBus(bus, progId))
            return std::nullopt;
        if (first.isEmpty())
            first = progId;
    }
    if (first.isEmpty())
        return std::nullopt;
    return startHelper(ownFolder() + QStringLiteral("/siblings"), first, "the sibling add-ins", profileFile);
}

// Waits for a helper started beside the add-in to come up on the bus; one that does not is stopped.
void awaitHelper(const QDBusConnection& bus, std::optional<HelperAddIn>& helper)
{
    if (!helper)
        return;
    if (!helper->process->waitForStarted(kStartWaitMs) || !waitForName(bus, true, kStartWaitMs, helper->service)) {
        std::fprintf(stderr, "morv-host: %s %s did not start\n", helper->what, qPrintable(helper->exe));
        helper.reset();
    }
}

// Whether the add-in's start-up has shown its main window or a box it waits on, as its signal tells;
// a wait for it ends then.
struct MainWindowWatch {
    bool shown = false;
    QEventLoop* waiting = nullptr;
};

// Waits, handling bus events, until the add-in's start-up has shown its main window or a box, the
// add-in or the bus has gone, or kStartWaitMs have passed.
void awaitMainWindow(const QDBusConnection& bus, MainWindowWatch& watch)
{
    QDBusServiceWatcher watcher(kProgId, bus, QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    automation::whenDisconnected(bus, &loop, [&loop] { loop.quit(); });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(kStartWaitMs);
    watch.waiting = &loop;
    if (!watch.shown && bus.isConnected() && onBus(bus))
        loop.exec();
    watch.waiting = nullptr;
}

// Starts the add-in's process when its name is not on the bus, without waiting for it. It finds the
// host library beside us, and the host library finds the host's store (alerts, reminders, calendar
// calls) in `store`.
bool launchAddIn(const QDBusConnection& bus, const QString& store, bool* started, QString* error)
{
    *started = false;
    if (onBus(bus))
        return true;
    const QString exe = pellorinExecutable();
    if (exe.isEmpty()) {
        *error = QStringLiteral("cannot find the pellorin executable");
        return false;
    }
    // Our environment, with the host library's folders and the store set.
    const QByteArray libs = qgetenv("PELLORIN_HOST_LIB_DIR");
    const QByteArray own = ownFolder().toLocal8Bit();
    const std::vector<QByteArray> set{"PELLORIN_HOST_LIB_DIR=" + (libs.isEmpty() ? own : libs + ':' + own),
                                      "MORV_HOST_STORE=" + store.toLocal8Bit()};
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PELLORIN_HOST_LIB_DIR=", 22) != 0 && std::strncmp(*e, "MORV_HOST_STORE=", 16) != 0)
            envp.push_back(*e);
    for (const QByteArray& entry : set)
        envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);
    QByteArray program = exe.toLocal8Bit();
    char* argv[] = {program.data(), nullptr};
    // Detached as QProcess::startDetached would (a session of its own, SIGPIPE as by default), but
    // spawned without forking this process twice, which took 15-20 ms of the user's wait here against
    // 1-5 ms. The add-in is our child then: never waited for, it is reaped as an orphan once we end.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.constData(), nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        *error = QStringLiteral("cannot start %1").arg(exe);
        return false;
    }
    *started = true;
    return true;
}

// Waits for an add-in this host started to appear on the bus.
bool awaitAddIn(const QDBusConnection& bus, bool started, QString* error)
{
    if (!started || waitForName(bus, true, kStartWaitMs))
        return true;
    *error = bus.isConnected() ? QStringLiteral("the add-in did not appear on the session bus")
                               : QStringLiteral("the session bus has gone");
    return false;
}

automation::Collection textItems(const QStringList& items)
{
    automation::Collection c;
    for (const QString& item : items)
        c << vb::Variant(item);
    return c;
}

automation::Collection userItems(const QStringList& items)
{
    automation::Collection c = textItems(items);
    const QDate date = QDate::fromString(items.value(14), QStringLiteral("MM/dd/yyyy"));
    if (date.isValid() && c.size() > 14)
        c[14] = vb::Variant(QDateTime(date, QTime(0, 0)));
    return c;
}

automation::Collection flagItems(const QStringList& items)
{
    automation::Collection c = textItems(items);
    for (qsizetype i = 4; i <= 6 && i < items.size(); ++i) {
        bool ok = false;
        const int n = items[i].trimmed().toInt(&ok);
        if (ok && n >= 0 && n <= 255)
            c[i] = vb::Variant(static_cast<uint8_t>(n));
    }
    return c;
}

struct Command {
    QString name;  // start, alert, view
    QStringList args;
};

int run(const QString& siteDir, const Command& command)
{
    QString error;
    const HostProfile profile = HostProfile::load(site::Layout::of(siteDir).profile, &error);
    if (!error.isEmpty())
        return failure(error);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return failure(QStringLiteral("no session bus (run under dbus-run-session)"));

    // The add-in's start-up is most of what the user waits for: it is launched as soon as this host
    // knows it has to be.
    bool started = false;
    if (!launchAddIn(bus, profile.path.value(1), &started, &error))
        return failure(error);
    // The helpers the add-in calls only on a user's command (MAIL, LINK) start once an add-in started
    // here has shown its main window (or a box its start-up waits on), so that they do not compete
    // with its start-up for the cores. The add-in tells that only after M_Execute or M_ExecAlert, so
    // the watch is in place in time while the add-in is still loading.
    QObject watching;
    MainWindowWatch mainWindow;
    automation::whenSignalled(bus, kProgId, QStringLiteral("/clsMain"), QStringLiteral("PELLORIN.Startup"),
                              QStringLiteral("Shown"), &watching, [&mainWindow] {
                                  mainWindow.shown = true;
                                  if (mainWindow.waiting)
                                      mainWindow.waiting->quit();
                              });
    if (!awaitAddIn(bus, started, &error))
        return failure(error);
    try {
        automation::ObjectPtr addIn = automation::CreateObject(kProgId);
        addIn->invoke(QStringLiteral("R_PATH"), {textItems(profile.path)});
        addIn->invoke(QStringLiteral("R_USER"), {userItems(profile.user)});
        addIn->invoke(QStringLiteral("R_FLAG"), {flagItems(profile.flag)});
        if (command.name == QLatin1String("start")) {
            addIn->call(QStringLiteral("M_Execute"));
        } else if (command.name == QLatin1String("alert")) {
            addIn->call(QStringLiteral("M_ExecAlert"), {command.args[0]});
        } else {
            const vb::Variant shown = addIn->call(QStringLiteral("cView"), {command.args[0], command.args[1]});
            if (shown.toInt() == 0) {
                // Released with no window loaded: an add-in we started ends with us.
                if (started)
                    addIn->call(QStringLiteral("Drop"));
                return failure(QStringLiteral("no such company"));
            }
        }
    } catch (const vb::RuntimeError& e) {
        return failure(e.joined());
    }
    if (started && command.name != QLatin1String("view"))
        awaitMainWindow(bus, mainWindow);
    std::optional<HelperAddIn> mailAddIn = startMailAddIn(bus, profile, site::Layout::of(siteDir).profile);
    std::optional<HelperAddIn> siblings = startSiblingAddIns(bus, profile, site::Layout::of(siteDir).profile);
    awaitHelper(bus, mailAddIn);
    awaitHelper(bus, siblings);
    std::printf("%s\n", command.name == QLatin1String("view") ? "Company view shown." : "Pellorin started.");
    std::fflush(stdout);
    waitForName(bus, false, -1);
    return bus.isConnected() ? 0 : failure(QStringLiteral("the session bus has gone"));
}

// init-site is a program of its own beside this one, so that the host's start command loads no GUI
// library. It gets the arguments after "init-site", and our standard input and descriptors, which may
// carry the password.
int runInitSite(int argc, char** argv)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    std::string program = length > 0 && length < ssize_t(sizeof self) ? std::string(self, size_t(length)) : argv[0];
    program = program.substr(0, program.rfind('/') + 1) + "morv-host-init-site";
    std::vector<char*> args{program.data()};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    return failure(QStringLiteral("cannot run %1: %2").arg(QString::fromLocal8Bit(program.c_str()),
                                                            QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "init-site") == 0)
        return runInitSite(argc, argv);
    site_secrets::keepOutOfCoreFiles();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(2);
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))
        return usage(0);

    QString siteDir = QString::fromLocal8Bit(qgetenv("PELLORIN_SITE"));
    if (siteDir.isEmpty())
        siteDir = QDir::homePath() + QStringLiteral("/.local/share/pellorin-demo");
    if (args[0] == QLatin1String("--site")) {
        if (args.size() < 2)
            return usage(2);
        siteDir = args[1];
        args = args.mid(2);
    }
    const QString name = args.value(0);
    const qsizetype needed = name == QLatin1String("start") ? 0
                           : name == QLatin1String("alert") ? 1
                           : name == QLatin1String("view")  ? 2
                                                            : -1;
    if (needed < 0 || args.size() != needed + 1)
        return usage(2);
    return run(siteDir, {name, args.mid(1)});
}
