#pragma once
#include "data/schema.h"
#include "site/host_profile.h"
#include "site/layout.h"

#include <QString>
#include <QStringList>
#include <vector>

// A site as the stand-in host keeps it: the host's folders and databases, the add-in's data and
// backup folders, the host profile, and the add-in's gConfig.mdb in the program folder.
namespace site {

struct Options {
    QString dir;
    QString programDir;      // where the add-in's gConfig.mdb goes
    SchemaLevel level = SchemaLevel::Complete;
    bool demo = false;
    QString password;        // empty: the secrets file's, or a new one when it has none
    QString overrideCode;    // likewise
    QString retryCount = QStringLiteral("10");
    bool mailAddIn = true;   // the host's e-mail add-in is installed
    QString smtpRelay;       // the relay it sends through (smtp://host:port); empty: none
    bool siblings = true;    // the four sibling add-ins are installed, with their data files
};

// The signed-in user of a new site's profile.
struct User {
    QString account = QStringLiteral("1001");
    QString fullName = QStringLiteral("DEMO ADMINISTRATOR");
    QString title = QStringLiteral("MAINTENANCE MANAGER");
    QString email = QStringLiteral("admin@site.example");
    QString accessLevel = QStringLiteral("2");
};

// Creates the site. Refuses a folder that already holds a host profile. The database password and
// the override code go to the secrets file (site_secrets::filePath()); they are never printed. A
// secrets file that already holds them keeps them, so the user's other sites stay readable, and a
// password or code other than the ones it holds is refused. The first site of a program folder is
// configured by its gConfig.mdb; a site made while that names another live site gets a gConfig.mdb
// of its own in its data folder and that folder as its site override path (R_PATH item 8), so that
// each site keeps its own data however many are made with one build.
bool create(const Options& options, QString* error = nullptr);

// The profile of a new site: the host's folders, the user, a preferred date format in the order of
// the user's regional short date, reminders allowed.
HostProfile defaultProfile(const Layout& layout, const User& user = User());

// The program's gConfig.mdb pointing at a data and a backup folder, replacing any there by a rename.
void writeConfig(const QString& programDir, const QString& dataDir, const QString& backupDir);

// The host's databases: hostcore.mdb (Keys with Retry_Count) and hoststaff.mdb (EMPS).
void createHostCore(const QString& file, const QString& retryCount);
void createHostStaff(const QString& file, const std::vector<User>& users);

// Rows for demonstrations and tests, written with bound parameters. Upper-casing is the caller's.
struct Company {
    QString code;
    QString name;
    QString category = QStringLiteral("GENERAL");
    QString rating = QStringLiteral("2");  // not written at the base level, which has no Rating
    QString address1{}, address2{}, city{}, state{}, zipCode{}, country{};
    QString telephone{}, fax{}, email{}, webSite{};
    QString notes{};
    QString logoPath = QStringLiteral("NONE");
};
struct Person {
    QString companyCode;
    QString name;
    QString title{};
    QString work{};
    QString email{};
    QString photo = QStringLiteral("NONE");  // path of the person's picture
};
void addCompanies(const QString& rivedor, const std::vector<Company>& companies);
void addPeople(const QString& rivedor, const std::vector<Person>& people);
void addAssociation(const QString& rivedor, const QString& codeA, const QString& codeB);  // both rows
void addCategory(const QString& rivedor, const QString& category);

// A handful of companies (one of them INACTIVE), people, categories and associations, with a logo
// for every company and a portrait for every person drawn into picturesDir. Needs a QGuiApplication.
void fillDemoData(const QString& rivedor, const QString& picturesDir);

// The sibling add-ins' data files as the stand-in siblings keep them: the tables and columns the
// company cascades reach, each table with a key column, the name columns indexed. `sibling` is named as
// in HostProfile::siblingNames(); the folder is created when missing; a file already there is refused
// (3204), as is an unknown sibling (5).
void createSiblingFiles(const QString& sibling, const QString& folder);
// Every sibling's files, each in a folder of its own below `dir` (dir/Tobrisk ...). Returns the
// folders in the order of HostProfile::siblingNames().
QStringList createSiblingData(const QString& dir);
// Equipment, inventory, work orders and purchase orders naming the demo companies, in folders in the
// order of HostProfile::siblingNames().
void fillDemoSiblingData(const QStringList& folders);

// Six lower-case letters; seven upper-case letters and digits.
QString generatePassword();
QString generateOverrideCode();

}  // namespace site
