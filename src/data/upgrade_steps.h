#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <array>

// The changes each upgrade step makes to rivedor.mdb, in order, without opening, locking or
// reporting: the upgrades run them in a transaction, a complete new file runs them all.
namespace upgrade_steps {

// A point inside a step where tests may inject a fault (the hook throws).
void checkpoint(const QString& where);

bool hasMarker(dao::Database& db, const QString& step);  // errors when Keys is missing

void applyV20(dao::Database& db);  // columns, "INACTIVE", tables, ratings, marker, Relatives, defaults
void applyV30(dao::Database& db);
void applyV31(dao::Database& db);
void applyV33(dao::Database& db);
void applyV37(dao::Database& db);
void applyV40(dao::Database& db);
// SiblingCascades: a deletion or rename still to be carried into a sibling add-in's file, one row a
// file, written with the change itself and removed once that file is done.
void applySiblingCascades(dao::Database& db);
// CompanyRows: each company's number, handed out once (AUTOINCREMENT) by a trigger on every row added
// to Listing and dropped with the row, so that a window tells the company it loaded from one added
// later under the same code. Listing itself keeps its columns: reports and exports read all of them.
extern const char* const kCompanyRows;
void applyCompanyRows(dao::Database& db);
// RecordRows: the same number for each report and each alert condition (their tables keep no key a
// user cannot re-use), by table name and rowid. Tables missing when it runs get no triggers; their
// records are then told apart by rowid and key alone.
extern const char* const kRecordRows;
void applyRecordRows(dao::Database& db);

// The steps in the order they run, each with the marker it writes: the start-up runs those whose marker
// is missing, a complete new file runs them all, and the restore check knows a file of each level by
// them. A step added here is added to the start-up's list as well (upgrades.cpp checks the two agree).
struct Step {
    const char* marker;
    void (*apply)(dao::Database& db);
};
inline constexpr std::array<Step, 9> kSteps{{
    {"V20", &applyV20},
    {"V30", &applyV30},
    {"V31", &applyV31},
    {"V33", &applyV33},
    {"V37", &applyV37},
    {"V40", &applyV40},
    {"CASCADES1", &applySiblingCascades},
    {"COMPANYROWS1", &applyCompanyRows},
    {"RECORDROWS1", &applyRecordRows},
}};

// The companies by category and name, with their codes: a list of the companies of some categories
// (the copy dialog's) is read from this index alone, never from the wide rows.
extern const char* const kCategoryIndex;
// Whether the file's category index is that one (files made before it have it without the code).
bool categoryIndexCovers(dao::Database& db);

}  // namespace upgrade_steps
