// morv-host-init-site: makes a site for morv-host, which runs it with the arguments that follow
// "morv-host init-site" (and its standard input and descriptors, which may carry the password).
#include "common/site_secrets.h"
#include "host_command.h"
#include "platform/dao/dao.h"
#include "site/site.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <unistd.h>

using morv_host::failure;
using morv_host::usage;

namespace {

// The first line of what the file descriptor gives, without its line break; nullopt when it cannot be
// read. A password is never taken from the command line, where every user's process list shows it.
std::optional<QString> readSecretLine(int fd)
{
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0 || c == '\n' || line.size() > 256)
            break;
        line += c;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// The add-in's program folder, where its gConfig.mdb lives.
QString programFolder(const QString& given)
{
    if (!given.isEmpty())
        return QDir(given).absolutePath();
    const QString env = QString::fromLocal8Bit(qgetenv("PELLORIN_PROGRAM_DIR"));
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    const QString exe = morv_host::pellorinExecutable();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

int initSite(const QStringList& args)
{
    site::Options options;
    QString programDir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--demo"))
            options.demo = true;
        else if (a == QLatin1String("--base"))
            options.level = SchemaLevel::Base;
        else if (a == QLatin1String("--password"))
            return failure(QStringLiteral("--password would show the password in the process list and the shell's "
                                          "history; give it on standard input with --password-stdin, or on a file "
                                          "descriptor with --password-fd N"));
        else if (a == QLatin1String("--password-stdin") || a == QLatin1String("--password-fd")) {
            bool ok = true;
            const int fd = a == QLatin1String("--password-fd") ? value().toInt(&ok) : 0;
            const std::optional<QString> password = ok && fd >= 0 ? readSecretLine(fd) : std::nullopt;
            if (!password || password->isEmpty())
                return failure(QStringLiteral("no password could be read from %1").arg(a));
            options.password = *password;
        }
        else if (a == QLatin1String("--override-code"))
            options.overrideCode = value();
        else if (a == QLatin1String("--program-dir"))
            programDir = value();
        else if (a == QLatin1String("--no-mail-add-in"))
            options.mailAddIn = false;
        else if (a == QLatin1String("--no-siblings"))
            options.siblings = false;
        else if (a == QLatin1String("--smtp-relay"))
            options.smtpRelay = value();
        else if (a.startsWith(QLatin1String("--")) || !options.dir.isEmpty())
            return usage(2);
        else
            options.dir = a;
    }
    if (options.dir.isEmpty())
        return usage(2);
    if (!options.password.isEmpty() &&
        (options.password.size() != 6 || options.password.contains(QRegularExpression(QStringLiteral("[^a-z]")))))
        return failure(QStringLiteral("the database password must be six lower-case letters"));
    options.programDir = programFolder(programDir);
    if (options.programDir.isEmpty())
        return failure(QStringLiteral("cannot find the add-in's program folder: set PELLORIN_PROGRAM_DIR"));
    QString error;
    if (!site::create(options, &error))
        return failure(error);
    std::printf("Site created in %s (program folder %s).\n", qPrintable(QDir(options.dir).absolutePath()),
                qPrintable(options.programDir));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    site_secrets::keepOutOfCoreFiles();
    // Drawing the demo site's pictures needs the GUI side of Qt but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The keys of the files a new site gets are kept for the add-in's start-ups.
    dao::setKeyStore({site_secrets::findDerivedKey, site_secrets::keepDerivedKey});
    return initSite(app.arguments().mid(1));
}
