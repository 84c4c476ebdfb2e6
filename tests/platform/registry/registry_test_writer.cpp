// registry_test_writer <value prefix> <count>: writes <prefix>0 .. <prefix><count-1> under
// Software\MorvConsole, each holding its own name, then exits with 0 when every write succeeded.
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString prefix = args[1];
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) {
        registry::Key key;
        if (registry::createKey(QStringLiteral("Software\\MorvConsole"), key) != registry::Success)
            return 1;
        const QString name = prefix + QString::number(i);
        if (key.setValue(name, registry::RegSz, registry::szData(name.toLatin1())) != registry::Success)
            return 1;
    }
    return 0;
}
