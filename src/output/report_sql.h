#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <functional>

// A report's SQL as it runs: placeholders where host values stand, and the values bound to them.
struct BoundReportSql {
    QString sql;
    dao::Params params;
};

// The stored text of a report with every "~" turned back into an apostrophe.
QString ReportSqlFromStored(const QString& stored);

// Puts the host values in place of the report variables (_!DF_, _!CD_, _!CT_, _!CU_, _!UN_, _!UT_,
// _!UC_, upper case as written). A variable outside any literal, or one that is a whole literal, becomes
// a bound parameter; one inside a longer literal is written into it with the literal's quote doubled.
// One pass from left to right: a value put in is never searched for variables again.
BoundReportSql BindReportVariables(const QString& sql, const std::function<QString(const QString& variable)>& valueOf);

// The host values of the variables now: the date format, the date and time, the user's account,
// full name, title and class.
QString ReportVariableValue(const QString& variable);

// True when the text is one statement that returns rows (SELECT or TRANSFORM, not SELECT ... INTO).
bool IsSingleRowQuery(const QString& sql);
