#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// The search's index of rivedor.mdb. For each of the two tables the search reads, an FTS5 trigram
// index of vb's upper case (UCase) of exactly the fields it reads: a text of three or more characters
// is found among the upper cases as one run, which is the search's own rule, so the index gives every
// row the search would find (and the search still checks each row it gives). The upper case is ours,
// not the trigram tokenizer's folding, which differs from it (ı and ſ are I and S to UCase, the
// accented letters Windows-1252 lacks in one case stay). Triggers keep the index current in the
// writing statement's own transaction; an index on the companies' codes in upper case finds the
// companies of the people found.
namespace search_index {

struct Table {
    QString table;        // the table searched
    QString index;        // its full-text index
    QStringList fields;   // the fields the search reads, in its order, in the table's SQL
};
const Table& companies();  // Listing: Vendor_Number first, Country among them
const Table& people();     // Dozudi_g: after VNum, which is read to find the company

const std::array<const Table*, 2>& tables();  // both

// The statement that makes a table's full-text index in this release, or the one the release before made
// (positions kept), which a file may hold until a start-up replaces it.
enum class Release { This, Earlier };
QString IndexStatement(const Table& t, Release release = Release::This);

// The index of the companies' codes in upper case, for "jet_ucase(Vendor_Number) = ?".
extern const char* const kCodeIndex;

// Whether the file has the whole index (both tables, the codes' index), of any release.
bool Present(dao::Database& db);
// Whether it is this release's index, which keeps rows only, with every trigger that keeps it current.
bool Current(dao::Database& db);
// Creates and fills the index in the caller's transaction, replacing an earlier release's or one that
// lacks a trigger. The people's Notes must be there (V20).
void Create(dao::Database& db);
// Builds the index afresh from the tables in the caller's transaction, whatever the file held of it: a
// file from elsewhere (a restored backup) is never trusted to hold the entries of its rows. A file whose
// people have no notes yet is left without one, which its first start-up builds after the upgrade.
void Rebuild(dao::Database& db);

// Many rows inserted into a table in one transaction. Every inserting statement runs in a savepoint of
// its own, at which the full-text index writes out what it holds, so its trigger would leave a segment
// per row, each merged again and again. Instead the trigger is dropped within the transaction and the
// rows inserted are indexed in one statement, which puts the trigger back, before the commit: any
// failure rolls the drop back with the rows. The part written for them is not merged with the parts
// before (the index's own merging is held back while it is written and set back before the commit):
// a run of many blocks merges its parts once, at its end, with MergeParts.
class BulkInsert {
public:
    BulkInsert(dao::Database& db, const Table& table);
    void inserted();  // after each row inserted into the table
    void finish();    // before the transaction commits

private:
    dao::Database& db_;
    const Table& table_;
    bool suspended_ = false;
    QStringList rows_;
};

// Merges the parts of the table's index that lie side by side, as many writes of a few rows each would
// have merged them on the way: after many BulkInserts, in a transaction of the caller's.
void MergeParts(dao::Database& db, const Table& table);

// The FTS5 query for the rows that may hold `upper` (already in upper case, three characters or more)
// as one run of characters: trigrams of it that together cover every character, in any order. A phrase
// query would give exactly the rows, but walking the positions of common trigrams costs more than
// checking the few extra rows; every trigram more is one list of rows more to walk.
QString Trigrams(const QString& upper);

}  // namespace search_index

// Builds the index of rivedor.mdb when it lacks it, or has an earlier release's, and its people have
// their notes: under the write lock, in one transaction, so that a failed build leaves the file as it
// was; `beforeBuilding` runs first (the upgrade notice goes up). Quiet when it cannot (a file in use,
// a full disk): the search keeps to what the file has (an earlier index, or every row) until a later
// start-up builds it.
void BuildSearchIndex(const std::function<void()>& beforeBuilding = {});
