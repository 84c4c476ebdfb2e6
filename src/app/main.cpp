// The add-in process: the host creates PELLORIN.clsMain on the session bus and drives it from there.
#include "host/cls_main.h"
#include "host/cls_main_service.h"
#include "host/startup.h"
#include "platform/automation/automation.h"
#include "platform/automation/dbus_server.h"
#include "platform/forms/services.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pellorin %s\n", PELLORIN_VERSION);
            return 0;
        }
    }
    forms::prepareScreenUnits();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellorin"));
    QApplication::setQuitOnLastWindowClosed(false);  // the host's release, a Drop or the main window ends it
    setHostLibraryPath();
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
