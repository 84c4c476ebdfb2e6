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
#include <QDir>
#include <QEvent>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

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

// With PELLORIN_STARTUP_MARKER naming a file, the process appends "main <ns>" when it starts, and
// "derived <keys derived so far>" and "shown <ns>" when the main window is first drawn (the monotonic
// clock), so that the start-up benchmark can time the host's start command from outside.
class StartupMarker : public QObject {
public:
    explicit StartupMarker(QString path) : path_(std::move(path)) { write("main"); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const frmMain* main = forms::holder<frmMain>().peek();
            if (main && main->visible() && static_cast<QWidget*>(watched)->window() == main->widget()) {
                write("derived", dao::keysDerived());
                write("shown");
                QCoreApplication::instance()->removeEventFilter(this);
            }
        }
        return false;
    }

private:
    void write(const char* what) const
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        write(what, qint64(now.tv_sec) * 1000000000 + now.tv_nsec);
    }

    void write(const char* what, qint64 value) const
    {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QByteArray(what) + ' ' + QByteArray::number(value) + '\n');
    }

    QString path_;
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
    std::unique_ptr<StartupMarker> marker;
    if (const QString path = qEnvironmentVariable("PELLORIN_STARTUP_MARKER"); !path.isEmpty())
        marker = std::make_unique<StartupMarker>(path);
    QApplication app(argc, argv);
    if (marker)
        app.installEventFilter(marker.get());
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
    // Without its bus no host can reach the add-in again: it ends at once, as on a Drop.
    automation::whenDisconnected(QDBusConnection::sessionBus(), &app, [] {
        std::fprintf(stderr, "pellorin: the session bus has gone\n");
        EndProcessAtOnce();
    });
    return app.exec();
}
