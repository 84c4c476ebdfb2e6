#pragma once
#include <QString>

// The site's secrets: the database password and the site-override code. They are settings, never in
// the program's text, kept in a per-user file readable by its owner only (mode 0600). The file is
// $XDG_CONFIG_HOME/pellorin/site.secrets unless PELLORIN_SECRETS names another. The site set-up writes it.
namespace site_secrets {

QString filePath();
QString databasePassword();  // empty when the file or the entry is missing
QString overrideCode();
QString connectString();     // "MS Access;PWD=" + password

// Whether the database password could be read from the file.
enum class Status { Read, Missing, Unreadable, NoPassword };
Status status();

// Writes both entries (creating the folder), mode 0600. Returns false when the file cannot be written.
bool write(const QString& databasePassword, const QString& overrideCode, const QString& path = filePath());

// Drops what was read, so the next call reads the file again (tests switch sites).
void reload();

}  // namespace site_secrets
