// wistral: the stand-in for the host's e-mail add-in. Serves "Wistral.clsMain" on the session bus
// (object /clsMain, interface Wistral._clsMain) with SendMail, and sends through the SMTP relay that
// the host profile given with --profile names. Ends when the session bus goes away.
#include "platform/automation/dbus_server.h"
#include "site/host_profile.h"
#include "wistral/send_mail.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <curl/curl.h>

namespace {

const QString kService = QStringLiteral("Wistral.clsMain");
const QString kPath = QStringLiteral("/clsMain");
const QString kInterface = QStringLiteral("Wistral._clsMain");
// Texts for arguments 1 to 19, a 16-bit integer for 20 (HTML or not), texts for 21 to 25.
const QString kSignature = QString(19, QLatin1Char('s')) + QLatin1Char('n') + QString(5, QLatin1Char('s'));

class MailObject : public QDBusVirtualObject {
public:
    explicit MailObject(QString profile) : profile_(std::move(profile)) {}

    QString introspect(const QString& path) const override
    {
        if (path != kPath)
            return QString();
        QString xml = QStringLiteral("<interface name=\"%1\"><method name=\"SendMail\">").arg(kInterface);
        for (int i = 0; i < kSignature.size(); ++i)
            xml += QStringLiteral("<arg name=\"a%1\" type=\"%2\" direction=\"in\"/>").arg(i + 1).arg(kSignature[i]);
        xml += QStringLiteral("<arg name=\"result\" type=\"s\" direction=\"out\"/></method></interface>");
        return xml;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kInterface || message.member() != QLatin1String("SendMail")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such member: %1").arg(message.member())));
            return true;
        }
        if (message.signature() != kSignature) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                     QStringLiteral("SendMail takes (%1)").arg(kSignature)));
            return true;
        }
        QString error;
        const auto request = wistral::MailRequest::fromArguments(message.arguments(), &error);
        QString answer = error;
        if (request) {
            // Read at every message, so that a relay named in the profile later is used at once.
            const HostProfile profile = profile_.isEmpty() ? HostProfile() : HostProfile::load(profile_);
            answer = wistral::SendMail(*request, profile.smtpRelay(), nullptr, profile.smtpAllowPlain());
        }
        connection.send(message.createReply(QVariant(answer)));
        return true;
    }

private:
    QString profile_;
};

int usage()
{
    std::fprintf(stderr, "usage: wistral [--profile HOST-PROFILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Started by the host for as long as it runs: a host ended by a signal takes it along.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString profile;
    if (args.size() == 2 && args[0] == QLatin1String("--profile"))
        profile = args[1];
    else if (!args.isEmpty())
        return usage();

    curl_global_init(CURL_GLOBAL_DEFAULT);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "wistral: no session bus\n");
        return 1;
    }
    MailObject object(profile);
    if (!bus.registerVirtualObject(kPath, &object) || !bus.registerService(kService)) {
        std::fprintf(stderr, "wistral: cannot serve %s: %s\n", qPrintable(kService), qPrintable(bus.lastError().message()));
        return 1;
    }
    // Without its bus no add-in can reach it again: it ends at once, as the add-in does.
    automation::whenDisconnected(bus, &app, [] {
        std::fprintf(stderr, "wistral: the session bus has gone\n");
        std::_Exit(0);
    });
    const int status = app.exec();
    curl_global_cleanup();
    return status;
}
