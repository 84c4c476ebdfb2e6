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
// check: ...", "its table Listing has no column City", "it holds an index "x" that this system does not
// make"); empty when SQLite's full check finds it whole and its schema is one the system makes: every
// table (columns, types, collations, constraints), index, trigger and view as a new file at one of the
// levels its upgrade steps lead through has them, apart from what earlier releases made otherwise (a
// stored query's quoting of names, the older forms of two indexes, the search index keeping positions
// or missing in part, which a start-up or a restore builds afresh).
QString ContactDatabaseDamage(dao::Database& db);
