#pragma once
#include "platform/dao/dao.h"

// Empties Ratings and Reports of rivedor.mdb and writes the six default ratings and twenty-three
// default reports, as one database operation (PL373) that reports its own failure.
void ResetDefaultRatingsAndReports();

// The same rows into an open rivedor.mdb (deleting first), inside the caller's transaction.
void WriteDefaultRatingsAndReports(dao::Database& db);

// The company attribute report.
void InsertAttributeReport(dao::Database& db);
