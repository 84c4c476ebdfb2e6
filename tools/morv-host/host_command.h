#pragma once
// What morv-host and morv-host-init-site, which it runs for init-site, both say and look for.
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <cstdio>

namespace morv_host {

inline int usage(int status)
{
    std::fprintf(status == 0 ? stdout : stderr,
                 "usage: morv-host init-site DIR [--demo] [--base] [--password-stdin | --password-fd N]\n"
                 "                 [--override-code C] [--program-dir DIR] [--no-mail-add-in] [--no-siblings]\n"
                 "                 [--smtp-relay smtp://HOST:PORT]\n"
                 "       morv-host [--site DIR] start\n"
                 "       morv-host [--site DIR] alert NAME\n"
                 "       morv-host [--site DIR] view CODE NAME\n"
                 "The site folder defaults to $PELLORIN_SITE, else ~/.local/share/pellorin-demo.\n");
    return status;
}

inline int failure(const QString& message)
{
    std::fprintf(stderr, "morv-host: %s\n", qPrintable(message));
    return 1;
}

inline QString ownFolder() { return QCoreApplication::applicationDirPath(); }

inline QString pellorinExecutable()
{
    const QString beside = ownFolder() + QStringLiteral("/pellorin");
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString programDir = QString::fromLocal8Bit(qgetenv("PELLORIN_PROGRAM_DIR"));
    if (!programDir.isEmpty() && QFileInfo(programDir + QStringLiteral("/pellorin")).isExecutable())
        return programDir + QStringLiteral("/pellorin");
    return QString();
}

}  // namespace morv_host
