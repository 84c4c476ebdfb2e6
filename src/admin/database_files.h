#pragma once
#include <QString>

#include <exception>

// The administration's work on whole database files. Each raises a vb::RuntimeError at the first
// step that fails, and none leaves a database missing or half-written, whenever the process stops:
// a new file is written and flushed beside the one it replaces and takes its place by one rename.
// A database that any connection (of this process or another) has open is not touched (3045).

// Compacts gSecplg.mdb and rivedor.mdb of `dataFolder` and gConfig.mdb of `configFolder`, in the
// order gSecplg, gConfig, rivedor, each through a copy named with "X" before ".mdb" that must open
// with the site's password and hold the same tables and rows before it replaces the database.
// Refuses before touching anything when a database is missing (3024), when a copy of an earlier
// compaction is in the way (3204: it may be all that is left of a database, so it is never
// removed here) or when a database is in use (3045). A later database's failure leaves the
// earlier ones compacted.
void CompactDatabases(const QString& dataFolder, const QString& configFolder);

// Copies the contact database to `backup` byte for byte. The database is held for sole use while it
// is read, so the copy is of a database no one is writing; the previous backup stays as it was
// until the new one is complete.
void BackupContactDatabase(const QString& database, const QString& backup);

// Puts a copy of `backup` in the place of the contact database `database`. The copy must open with
// the site's password and be a contact database (3031 or 3343 otherwise); the replaced database is
// kept beside it as KeptCopyOf(database).
void RestoreContactDatabase(const QString& backup, const QString& database);

// Where a restore keeps the database it replaced: "RIVEDOR.OLD" in the database's folder.
QString KeptCopyOf(const QString& database);

// What a failure box shows of an error: "source: number: description", never the database password.
QString FailureText(const std::exception& e);
