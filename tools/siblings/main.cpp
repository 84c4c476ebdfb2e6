// siblings: the stand-in for the host's four sibling add-ins, the equipment (Tobrisk), inventory
// (Kesmund), maintenance (Orlavex) and purchasing (Fenwary) add-ins. For each sibling that the host
// profile given with --profile names as installed it serves "<Name>.clsMain" on the session bus
// (object /clsMain, interface <Name>._clsMain) with SetOverride, DLOC and eView, and writes each call
// to the host log. Ends when the session bus goes away.
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "platform/automation/automation.h"
#include "platform/automation/dbus_server.h"
#include "platform/dao/dao.h"
#include "site/host_profile.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sys/prctl.h>

namespace {

const QString kPath = QStringLiteral("/clsMain");

// What tells the siblings apart: what they keep, how many texts eView takes and which is the
// company's name, and where the sibling records the companies it knows (by upper-case name).
struct Kind {
    const char* name;
    const char* records;
    int viewArgs;
    int nameArg;
    const char* file;
    const char* table;
    const char* column;
};

const std::array<Kind, 4> kKinds{{
    {"Tobrisk", "Equipment", 2, 1, "assetreg.mdb", "Equip", "eManufacturer"},
    {"Kesmund", "Inventory", 6, 2, "stockreg.mdb", "MfgVend", "CompName"},
    {"Orlavex", "Work Orders", 5, 1, "jobplan.mdb", "JobPlan", "Contractor"},
    {"Fenwary", "Purchase Orders", 5, 1, "orderbook.mdb", "Header", "Supplier"},
}};

QString interfaceOf(const Kind& k) { return QString::fromLatin1(k.name) + QStringLiteral("._clsMain"); }
QString serviceOf(const Kind& k) { return QString::fromLatin1(k.name) + QStringLiteral(".clsMain"); }

struct Installed {
    const Kind* kind;
    QString folder;
    QString overridePath;  // the last site override accepted
};

// The sibling's view of one company: a small window of its own, left open for the user to close.
void showView(const Installed& s, const QString& code, const QString& name)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromLatin1(s.kind->name) + QStringLiteral(" - ") +
                           QString::fromLatin1(s.kind->records));
    auto* layout = new QVBoxLayout(window);
    QString text = QString::fromLatin1(s.kind->records) + QStringLiteral(" of\n") + code.trimmed() +
                   QStringLiteral("  ") + name.trimmed();
    if (!s.overridePath.trimmed().isEmpty())
        text += QStringLiteral("\n\nSite: ") + s.overridePath;
    layout->addWidget(new QLabel(text, window));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    layout->addWidget(buttons);
    window->show();
    window->raise();
    window->activateWindow();
}

// A sibling knows a company its database names; without a database of its own it knows them all.
bool knows(const Installed& s, const QString& name)
{
    const QString file = ResolvePathCaseInsensitive(s.folder + QLatin1Char('/') + QString::fromLatin1(s.kind->file));
    if (!QFileInfo::exists(file))
        return true;
    dao::Database db = dao::Engine::openDatabase(file, site_secrets::connectString());
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?")
                            .arg(QString::fromLatin1(s.kind->column), QString::fromLatin1(s.kind->table));
    dao::Recordset rs = db.openRecordset(sql, {name.trimmed()});
    const bool found = !rs.eof();
    rs.close();
    db.close();
    return found;
}

class SiblingObject : public QDBusVirtualObject {
public:
    explicit SiblingObject(QList<Installed> installed) : installed_(std::move(installed)) {}

    QString introspect(const QString& path) const override
    {
        if (path != kPath)
            return QString();
        QString xml;
        for (const Installed& s : installed_) {
            xml += QStringLiteral("<interface name=\"%1\">").arg(interfaceOf(*s.kind));
            xml += QStringLiteral("<method name=\"SetOverride\"><arg name=\"path\" type=\"s\" direction=\"in\"/>"
                                  "<arg name=\"code\" type=\"s\" direction=\"in\"/></method>");
            xml += QStringLiteral("<method name=\"DLOC\"><arg name=\"folder\" type=\"s\" direction=\"out\"/></method>");
            xml += QStringLiteral("<method name=\"eView\">");
            for (int i = 0; i < s.kind->viewArgs; ++i)
                xml += QStringLiteral("<arg name=\"a%1\" type=\"s\" direction=\"in\"/>").arg(i + 1);
            xml += QStringLiteral("<arg name=\"shown\" type=\"n\" direction=\"out\"/></method></interface>");
        }
        return xml;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        Installed* s = nullptr;
        for (Installed& candidate : installed_)
            if (interfaceOf(*candidate.kind) == message.interface())
                s = &candidate;
        const QString member = message.member();
        const int texts = member == QLatin1String("SetOverride") ? 2
                        : member == QLatin1String("DLOC")        ? 0
                        : member == QLatin1String("eView") && s  ? s->kind->viewArgs
                                                                 : -1;
        if (!s || texts < 0) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such member: %1").arg(member)));
        } else if (message.signature() != QString(texts, QLatin1Char('s'))) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                     QStringLiteral("%1 takes %2 texts").arg(member).arg(texts)));
        } else {
            QStringList args;
            for (const QVariant& a : message.arguments())
                args << a.toString();
            connection.send(member == QLatin1String("SetOverride") ? setOverride(*s, message, args)
                            : member == QLatin1String("DLOC")      ? dloc(*s, message)
                                                                   : eView(*s, message, args));
        }
        return true;
    }

private:
    static QDBusMessage setOverride(Installed& s, const QDBusMessage& message, const QStringList& args)
    {
        const QString name = QString::fromLatin1(s.kind->name);
        if (!codeAccepted(args[1])) {
            WriteHostLogAs(name, QStringLiteral("SetOverride(%1) refused: not the site's override code").arg(args[0]));
            return message.createErrorReply(name + QStringLiteral(".Error.OverrideCode"),
                                            QStringLiteral("The override code is not the site's."));
        }
        s.overridePath = args[0];
        WriteHostLogAs(name, QStringLiteral("SetOverride(%1)").arg(args[0]));
        return message.createReply();
    }

    static QDBusMessage dloc(const Installed& s, const QDBusMessage& message)
    {
        WriteHostLogAs(QString::fromLatin1(s.kind->name), QStringLiteral("DLOC() = %1").arg(s.folder));
        return message.createReply(QVariant(s.folder));
    }

    static QDBusMessage eView(const Installed& s, const QDBusMessage& message, const QStringList& args)
    {
        const QString name = QString::fromLatin1(s.kind->name);
        const QString code = args[0];
        const QString company = args[s.kind->nameArg];
        const QString call = QStringLiteral("eView(%1, %2)").arg(code.trimmed(), company.trimmed());
        bool known = false;
        try {
            known = knows(s, company);
        } catch (const std::exception& e) {
            const QString failure = QString::fromUtf8(e.what());
            WriteHostLogAs(name, call + QStringLiteral(" failed: ") + failure);
            return message.createErrorReply(name + QStringLiteral(".Error.Database"),
                                            QStringLiteral("Cannot read the %1 database: %2").arg(name, failure));
        }
        if (known)
            showView(s, code, company);
        WriteHostLogAs(name, call + QStringLiteral(" = ") + QString::number(known ? 1 : 0));
        return message.createReply(QVariant::fromValue(static_cast<short>(known ? 1 : 0)));
    }

    // The code every add-in of the site is handed with an override, compared as the add-in's own
    // SetOverride compares it. A site without one accepts none.
    static bool codeAccepted(const QString& code)
    {
        const QString site = site_secrets::overrideCode().trimmed().toUpper();
        return !site.isEmpty() && code.trimmed().toUpper() == site;
    }

    QList<Installed> installed_;
};

int usage()
{
    std::fprintf(stderr, "usage: siblings --profile HOST-PROFILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    site_secrets::keepOutOfCoreFiles();
    // Started by the host for as long as it runs: a host ended by a signal takes them along.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the views come and go; the add-ins stay on the bus
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("--profile"))
        return usage();

    QString error;
    const HostProfile profile = HostProfile::load(args[1], &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "siblings: %s\n", qPrintable(error));
        return 1;
    }
    QList<Installed> installed;
    for (const Kind& k : kKinds) {
        const QString folder = profile.siblingFolder(serviceOf(k));
        if (!folder.isEmpty())
            installed.append({&k, folder, QString()});
    }
    if (installed.isEmpty()) {
        std::fprintf(stderr, "siblings: the host profile names no sibling add-in as installed\n");
        return 1;
    }

    // The host log as the host has it: its folder, its date format, the signed-in user.
    HostContext& host = Host();
    host.strLogPath = profile.path.value(3);
    host.strUserFullName = profile.user.value(1);
    host.strDateFormat = profile.flag.value(9);
    QStringList libraries{QCoreApplication::applicationDirPath()};
    libraries << QString::fromLocal8Bit(qgetenv("PELLORIN_HOST_LIB_DIR")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    automation::setPluginPath(libraries);
    dao::setKeyStore({site_secrets::findDerivedKey, site_secrets::keepDerivedKey});

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "siblings: no session bus\n");
        return 1;
    }
    SiblingObject object(installed);
    if (!bus.registerVirtualObject(kPath, &object)) {
        std::fprintf(stderr, "siblings: cannot serve %s: %s\n", qPrintable(kPath), qPrintable(bus.lastError().message()));
        return 1;
    }
    for (const Installed& s : installed) {
        if (!bus.registerService(serviceOf(*s.kind))) {
            std::fprintf(stderr, "siblings: cannot serve %s: %s\n", qPrintable(serviceOf(*s.kind)),
                         qPrintable(bus.lastError().message()));
            return 1;
        }
    }
    // Without its bus no add-in can reach them again: they end at once, as the add-in does.
    automation::whenDisconnected(bus, &app, [] {
        std::fprintf(stderr, "siblings: the session bus has gone\n");
        std::_Exit(0);
    });
    return app.exec();
}
