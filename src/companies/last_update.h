#pragma once
#include "data/company_rows.h"

// Stamps the shown company's row with today's date ("MM/dd/yyyy", US English) and the user's full
// name, and shows both in the main window's last-update labels. Reports its own failure (PL369) and
// never fails its caller.
void StampLastUpdate();

// The same stamp written by a save inside its own transaction, on the company the user saw (checked
// by the caller under the write lock); the caller shows it with ShowOwnLastUpdate once stored.
void WriteLastUpdate(dao::Database& db, const SeenCompany& company);
// The main window's last-update labels: today, this user.
void ShowOwnLastUpdate();
