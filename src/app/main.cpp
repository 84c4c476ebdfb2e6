// The add-in process: the host creates PELLORIN.clsMain on the session bus and drives it from there.
#include "browser/frmMain.h"
#include "common/site_secrets.h"
#include "host/cls_main.h"
#include "host/cls_main_service.h"
#include "host/startup.h"
#include "platform/automation/automation.h"
#include "platform/automation/dbus_server.h"
#include "platform/dao/dao.h"
#include "platform/forms/services.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The host library ships in the host's folder; the program folder comes first, then the folders
// the host names in PELLORIN_HOST_LIB_DIR.
void setHostLibraryPath()
{
    QStringList folders{forms::app().path()};
    const QString extra = QString::fromLocal8Bit(qgetenv("PELLORIN_HOST_LIB_DIR"));
    for (const QString& folder : extra.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << folder;
    automation::setPluginPath(folders);
}

// The start-up's first paint of what the user is to see, the main window or a box the start-up waits
// on, is told on the bus (signal "Shown" of interface "PELLORIN.Startup" on /clsMain), so that the
// host starts its helpers only then. With
// PELLORIN_STARTUP_MARKER naming a file, the process also appends "main <ns>" when it starts, and
// "derived <keys derived so far>" and "shown <ns>" at that paint (the monotonic clock), so that the
// start-up benchmark can time the host's start command from outside.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QString markerPath) : path_(std::move(markerPath)) { write("main"); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            const frmMain* main = forms::holder<frmMain>().peek();
            // A paint the start-up forces before its window reaches the screen shows the user nothing:
            // the window is seen once the display has exposed it.
            if (main && main->visible() && window == main->widget() && window->windowHandle() &&
                window->windowHandle()->isExposed()) {
                write("derived", dao::keysDerived());
                write("shown");
                QCoreApplication::instance()->removeEventFilter(this);
                tell();
            } else if (window->isModal()) {
                tell();
            }
        }
        return false;
    }

private:
    void tell()
    {
        if (std::exchange(told_, true))
            return;
        QDBusConnection::sessionBus().send(
            QDBusMessage::createSignal(cls_main_service::kPath, QStringLiteral("PELLORIN.Startup"), QStringLiteral("Shown")));
    }

    void write(const char* what) const
    {
        if (path_.isEmpty())
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        write(what, qint64(now.tv_sec) * 1000000000 + now.tv_nsec);
    }

    void write(const char* what, qint64 value) const
    {
        if (path_.isEmpty())
            return;
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QByteArray(what) + ' ' + QByteArray::number(value) + '\n');
    }

    QString path_;
    bool told_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    site_secrets::keepOutOfCoreFiles();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pellorin %s\n", PELLORIN_VERSION);
            return 0;
        }
    }
    forms::prepareScreenUnits();
    FirstPaintWatch firstPaint(qEnvironmentVariable("PELLORIN_STARTUP_MARKER"));
    // The font configuration and the database engine are set up beside the connection to the display
    // and the wait for the host's calls, instead of at the main window's first text and first open.
    std::jthread warmUp([] {
        forms::prepareFonts();
        dao::prepareEngine();
    });
    QApplication app(argc, argv);
    app.installEventFilter(&firstPaint);
    // Painted beside the wait for the host's calls, in case the host starts the main window.
    PrepareMainWindowPictures();
    std::jthread pictureFormats([] { forms::preparePictureFormats(); });
    // What runs beside the start-up ends before the application does, on every way out of main:
    // the application's end takes down the fonts and the thread pool that work uses.
    const auto finishWarmUps = qScopeGuard([&] {
        pictureFormats.join();
        warmUp.join();
        DropMainWindowPictures();
    });
    QApplication::setApplicationName(QStringLiteral("Pellorin"));
    QApplication::setQuitOnLastWindowClosed(false);  // the host's release, a Drop or the main window ends it
    setHostLibraryPath();
    // Each database file's key is derived once per user, not once per process and file.
    dao::setKeyStore({site_secrets::findDerivedKey, site_secrets::keepDerivedKey});
    RegisterStartupHook();

    QString error;
    if (!cls_main_service::serve(QDBusConnection::sessionBus(), &error)) {
        std::fprintf(stderr, "pellorin: cannot serve PELLORIN.clsMain: %s\n", qPrintable(error));
        return 1;
    }
    // The host's first call takes a few round trips to come: the fonts are loaded meanwhile.
    QTimer::singleShot(0, &app, [] { forms::prepareWindowFonts(); });
    // Without its bus no host can reach the add-in again: it ends at once, as on a Drop.
    automation::whenDisconnected(QDBusConnection::sessionBus(), &app, [] {
        std::fprintf(stderr, "pellorin: the session bus has gone\n");
        EndProcessAtOnce();
    });
    return app.exec();
}
