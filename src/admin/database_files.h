#pragma once
#include <QString>

#include <exception>

// The administration's work on whole database files. Each raises a vb::RuntimeError at the first
// step that fails, and none leaves a database missing or half-written, whenever the process stops:
// a new file is written and flushed beside the one it replaces and takes its place by one rename.
// Each first clears what killed operations left in its folders (ClearLeftovers).

// Compacts gSecplg.mdb and rivedor.mdb of `dataFolder` and gConfig.mdb of `configFolder`, in the
// order gSecplg, gConfig, rivedor, each through a copy named with "X" before ".mdb" that must open
// with the site's password and hold the same tables and rows before it replaces the database.
// Refuses before touching anything when a database is missing (3024), when a copy of an earlier
// compaction is still there (3204: a compaction running now holds it, or its database is missing
// and it may be all that is left) or when a database stays in use (3045, naming who has it open).
// A later database's failure leaves the earlier ones compacted.
void CompactDatabases(const QString& dataFolder, const QString& configFolder);

// Backs the contact database up to `backup`: a consistent copy taken with SQLite's online backup
// while others go on using the database, written beside `backup`, checked whole (SQLite's full
// integrity check, a schema the system made: ContactDatabaseDamage) and only then renamed over it.
// A copy that fails its check never replaces the last backup: the error names the damage.
void BackupContactDatabase(const QString& database, const QString& backup);

// Puts a copy of `backup` in the place of the contact database `database`, once the copy is checked
// as a backup is (3031 for another password, 3343 for a damaged or foreign file, naming `backup`) and
// its search index is built afresh from its rows.
// The replaced database is kept beside it under a name no earlier restore used (NextKeptCopyOf),
// which is answered.
QString RestoreContactDatabase(const QString& backup, const QString& database);

// Where a restore keeps the database it replaces: "RIVEDOR.OLD" in the database's folder, or while
// that exists the first of "RIVEDOR.OLD.1", "RIVEDOR.OLD.2", ... that does not.
QString NextKeptCopyOf(const QString& database);

// What a failure box shows of an error: "source: number: description", never the database password.
QString FailureText(const std::exception& e);
