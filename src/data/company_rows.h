#pragma once
#include "common/seen_company.h"
#include "platform/dao/dao.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What a write into a company's rows checks first, inside its own transaction and under the write
// lock: another user may have deleted the company since the window was opened on it.

// True when a company of this code is stored.
bool CompanyExists(dao::Database& db, const QString& code);

// The company stored under `code` now, as a window that loads it keeps it; empty when there is none.
SeenCompany SeeCompany(dao::Database& db, const QString& code);

// Every company stored now as SeeCompany gives it, by its code in upper case: one read for a window
// that offers many companies to pick from.
QHash<QString, SeenCompany> SeeEveryCompany(dao::Database& db);

// Under the write lock, before a write that rests on what the user saw: true while the company seen
// is stored (under its code, whatever its name now), false when it was deleted, also when its code
// now holds another company.
bool IsSeenCompany(dao::Database& db, const SeenCompany& seen);

// The seen company's row in Listing as SQLite numbers it (its rowid), for a write that must reach that
// row alone ("... WHERE rowid = ?"); 0 when it is gone. Read under the write lock, as IsSeenCompany.
qint64 SeenListingRow(dao::Database& db, const SeenCompany& seen);

// The seen company's stored name (upper case, trimmed), read under the same lock; empty when gone.
QString StoredCompanyName(dao::Database& db, const SeenCompany& seen);

// SeenListingRow, with `storedName` set as StoredCompanyName gives it: for a write that names the
// company afterwards (its alert, the refresh) as stored, not as the window still shows it.
qint64 SeenListingRow(dao::Database& db, const SeenCompany& seen, QString& storedName);

// The box for a write refused because its company is gone: names the company and says what
// happened to the write ("Nothing was saved.").
void ShowCompanyGone(const QString& company, const QString& outcome);
// The box for a write refused because the person it changes is gone, as ShowCompanyGone says it.
void ShowPersonGone(const QString& person, const QString& outcome);
// The box for companies left out of a write to several: the heading, one name a line, the outcome.
void ShowCompaniesSkipped(const QString& heading, const QStringList& companies, const QString& outcome);
