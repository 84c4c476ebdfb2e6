#pragma once
#include "platform/dao/dao.h"

// The last update's stamp: today's date ("MM/dd/yyyy", US English) and the user's full name.

// Stamps the shown company's row, and shows both in the main window's last-update labels. Reports its
// own failure (PL369) and never fails its caller. Only the company the main window loaded is stamped:
// one another user added under its code since is not.
void StampLastUpdate();

// The stamp written into the row `listingRow` (SeenListingRow), inside a write's own transaction.
void StampCompanyRow(dao::Database& db, qint64 listingRow);
// The stamp just written, shown in the main window's last-update labels.
void ShowStamp();
