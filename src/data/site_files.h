#pragma once
#include <QString>
#include <QStringList>
#include <chrono>

// The site's database files as files: what may not be written over, and what killed operations left.

// The data, configuration and backup folders of the site in use: the override folder for all three
// when one is set, else strDataPath, the program folder and gConfig's DozudiBackup ("$APP" and an
// unset folder are the program folder). A backup folder that cannot be read is left out.
QStringList SiteFolders();

// Why `target` may not be written by an export, a saved report or a printout to a file, as a sentence
// naming it: it is one of the site's databases (rivedor.mdb, gSecplg.mdb, gConfig.mdb, the host's and
// the siblings' files, the backup RIVEDOR.BAK or a copy a restore kept), or the journal, WAL,
// shared-memory or lock file of one, by name whatever the case and with blanks or dots after it,
// anywhere; or the very file of the site's or the host's folders through another name; or it is
// reached through a link that sits in one of those folders or leads into one (the whole chain
// followed, to where the file would land); or a lock file beside it is held by a connection of some
// process. When one of those folders cannot be found (the backup folder is read from gConfig.mdb),
// the target cannot be checked, and that is the reason. Empty when it may be written.
QString WhyNotWritable(const QString& target);

// When `target` may not be written: the critical box "Invalid File" that says why, and true.
bool RefuseProtectedTarget(const QString& target);

// Removes what killed backups, restores and compactions left in `folders`: their temporary copies
// ("RIVEDOR.BAK.XXXXXX", "rivedor-restore-XXXXXX.mdb", "RIVEDOR.OLD.XXXXXX", the compactions'
// "rivedorX.mdb", "gSecplgX.mdb", "gConfigX.mdb"), the journals beside them and their lock files.
// Each goes only under its own sole use, which its writer holds from before the file exists until it
// has taken its place, so the files of an operation still running stay; and a compaction's copy
// stays while its database is missing, as it may be all that is left of it. Answers what is left
// (files held by a running operation, or kept for that reason); errors are passed over.
QStringList ClearLeftovers(const QStringList& folders);

// ClearLeftovers of the site's folders; errors are passed over.
void ClearSiteLeftovers();

// How long compaction and restore wait for those who have a database open to close it, and a backup
// for a database under sole use or a writer's commit, before they give up and name who is in the way
// (10 s; tests shorten it).
std::chrono::milliseconds SoleUsePatience();
void SetSoleUsePatience(std::chrono::milliseconds patience);
