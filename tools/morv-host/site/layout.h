#pragma once
#include <QString>

// Where a site keeps its things, below the site folder. The host's start command needs no more of a
// site than this and its profile, so it stays apart from the site set-up.
namespace site {

struct Layout {
    QString dir;             // the site folder
    QString profile;         // host.profile
    QString hostDir;         // the host's own folders below it
    QString logDir;
    QString alertsDir;
    QString mailDir;
    QString companyInfoDir;
    QString userDbDir;       // hoststaff.mdb
    QString systemDbDir;     // hostcore.mdb
    QString dataDir;         // rivedor.mdb, gSecplg.mdb
    QString backupDir;
    QString picturesDir;     // the demo data's logos and portraits
    QString siblingsDir;     // the sibling add-ins' data folders, one below it for each

    static Layout of(const QString& dir);
};

}  // namespace site
