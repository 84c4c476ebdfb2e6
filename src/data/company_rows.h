#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

// What a write into a company's rows checks first, inside its own transaction and under the write
// lock: another user may have deleted the company since the window was opened on it.

// True when a company of this code is stored.
bool CompanyExists(dao::Database& db, const QString& code);

// The box for a write refused because its company is gone: names the company and says what
// happened to the write ("Nothing was saved.").
void ShowCompanyGone(const QString& company, const QString& outcome);
// The box for a write refused because the person it changes is gone, as ShowCompanyGone says it.
void ShowPersonGone(const QString& person, const QString& outcome);
// The box for companies left out of a write to several: the heading, one name a line, the outcome.
void ShowCompaniesSkipped(const QString& heading, const QStringList& companies, const QString& outcome);
