#pragma once
#include "platform/dao/dao.h"

#include <QString>

// New database files as an installation ships them. Each raises vb::RuntimeError on failure and
// refuses to overwrite an existing file.
enum class SchemaLevel {
    Base,      // rivedor.mdb before any upgrade step (its first two start-ups upgrade it)
    Complete,  // every table, column and default row; all six version markers
};

// rivedor.mdb: companies, people, lookups ("GENERAL"), stored queries; at Complete also Keys,
// Ratings, Reports, Relatives and Alerts with their rows.
void CreateContactDatabase(const QString& path, SchemaLevel level);

// gSecplg.mdb with its one gSecurity row (the same first values at either level).
void CreateSecurityDatabase(const QString& path, SchemaLevel level);

// gConfig.mdb with its one gConfig row: the two folders and the legacy settings the first upgrade moves.
void CreateConfigDatabase(const QString& path, const QString& dataPath = QStringLiteral("$APP"),
                          const QString& backupPath = QStringLiteral("$APP"));

// What is wrong with an open contact database, as the end of a sentence ("it fails the integrity
// check: ...", "its table Listing has no column City"); empty when SQLite's full check finds it whole
// and it has every table and column of the first level (a backup of an older level is whole).
QString ContactDatabaseDamage(dao::Database& db);
