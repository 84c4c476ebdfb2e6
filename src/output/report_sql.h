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
// Inside a #...# date literal the values (from `dateValueOf` when given) are written in only when the
// literal then reads as a date; otherwise the literal is left as written, for the engine to refuse.
// One pass from left to right: a value put in is never searched for variables again.
BoundReportSql BindReportVariables(const QString& sql, const std::function<QString(const QString& variable)>& valueOf,
                                   const std::function<QString(const QString& variable)>& dateValueOf = {});

// The host values of the variables now: the date format, the date and time, the user's account,
// full name, title and class.
QString ReportVariableValue(const QString& variable);
// The same inside a date literal: the date and the time in the forms a date literal reads whatever the
// host's date format (month first), the others as ReportVariableValue.
QString ReportVariableDateValue(const QString& variable);

// True when the text is one statement that returns rows (a SELECT, not SELECT ... INTO; not a
// TRANSFORM, which the engine cannot run).
bool IsSingleRowQuery(const QString& sql);
