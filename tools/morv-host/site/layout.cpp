/*
 * Derives a site's paths from its folder by joining text; no folder is created here, which is left
 * to the set-up.
 */
#include "site/layout.h"

#include <QDir>

namespace site {

Layout Layout::of(const QString& dir)
{
    Layout l;
    // Made absolute because defaultProfile() stores these paths, and relative ones would change
    // meaning with the working directory.
    l.dir = QDir(dir).absolutePath();
    l.profile = l.dir + QStringLiteral("/host.profile");
    l.hostDir = l.dir + QStringLiteral("/host");
    l.logDir = l.hostDir + QStringLiteral("/log");
    l.alertsDir = l.hostDir + QStringLiteral("/alerts");
    l.mailDir = l.hostDir + QStringLiteral("/mail");
    l.companyInfoDir = l.hostDir + QStringLiteral("/company");
    l.userDbDir = l.hostDir + QStringLiteral("/users");
    l.systemDbDir = l.hostDir + QStringLiteral("/system");
    l.dataDir = l.dir + QStringLiteral("/data");
    l.backupDir = l.dir + QStringLiteral("/backup");
    l.picturesDir = l.dir + QStringLiteral("/pictures");
    l.siblingsDir = l.dir + QStringLiteral("/siblings");
    return l;
}

}  // namespace site
