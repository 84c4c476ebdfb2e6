#pragma once
#include <QByteArray>
#include <QString>

// The site's secrets: the database password and the site-override code. They are settings, never in
// the program's text, kept in a per-user file readable by its owner only (mode 0600). The file is
// $XDG_CONFIG_HOME/pellorin/site.secrets unless PELLORIN_SECRETS names another. The site set-up writes it.
namespace site_secrets {

QString filePath();
QString databasePassword();  // empty when the file or the entry is missing
QString overrideCode();
QString connectString();     // "MS Access;PWD=" + password
// `text` with every occurrence of the database password masked, for an error kept, logged or shown.
QString withoutPassword(const QString& text);

// Whether the database password could be read from the file.
enum class Status { Read, Missing, Unreadable, NoPassword };
Status status();

// Writes both entries (creating the folder), mode 0600. Returns false when the file cannot be written.
bool write(const QString& databasePassword, const QString& overrideCode, const QString& path = filePath());

// Drops what was read, so the next call reads the file again (tests switch sites).
void reload();

// A process that holds the password leaves no core file and lets no other process of the user read
// its memory (ptrace, /proc/<pid>/mem). Called first thing in main().
void keepOutOfCoreFiles();

// Keys derived from the password, kept in the same file by each database file's salt so that a new
// process opens a file without deriving its key again (the database layer's key store). A key is
// taken only for the derivation id it was kept with; the file keeps the last few, and with each key
// kept drops those of database files that are gone or hold another salt now (replaced by a compaction
// or a restore). Keys are kept only in an existing secrets file, written whole to a new file renamed
// over it, mode 0600.
QByteArray findDerivedKey(const QByteArray& salt, const QByteArray& derivationId);  // empty: none kept
void keepDerivedKey(const QByteArray& salt, const QByteArray& derivationId, const QByteArray& key,
                    const QString& databaseFile = QString());
// Drops the keys of database files that are gone or hold another salt now, and has a key kept under a
// temporary name name the file it was renamed to, without keeping a new key: after a database file is
// renamed into place (a compaction, a restore, a backup).
void pruneDerivedKeys();

}  // namespace site_secrets
