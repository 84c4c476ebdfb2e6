/*
 * Prepares a report's stored SQL for the engine: restores its apostrophes, replaces its variables
 * by parameters or text, and tests whether a text is a single SELECT that returns rows. The tildes
 * have to be turned back before the binding, because the binding finds literals by their quotes.
 * Binding and test skip literals with the same helper, so they agree on where one ends. The values
 * reach the binding through callbacks, whose form the two value functions at the end fit.
 */
#include "output/report_sql.h"

#include "common/host_context.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>

namespace {

// Matched with regard to case. No entry is the beginning of another, so their order does not
// affect which one is found.
const std::array<QString, 7> kVariables{QStringLiteral("_!DF_"), QStringLiteral("_!CD_"), QStringLiteral("_!CT_"),
                                        QStringLiteral("_!CU_"), QStringLiteral("_!UN_"), QStringLiteral("_!UT_"),
                                        QStringLiteral("_!UC_")};

// The variable starting at `pos`, or an empty text.
QString variableAt(const QString& sql, qsizetype pos)
{
    for (const QString& v : kVariables)
        if (QStringView(sql).mid(pos).startsWith(v))
            return v;
    return {};
}

// The end (one past the closing quote) of the literal opening at `pos`; a doubled quote stays inside.
qsizetype literalEnd(const QString& sql, qsizetype pos)
{
    // The opening character decides what closes the literal: an apostrophe between double quotes
    // is plain text.
    const QChar quote = sql[pos];
    qsizetype i = pos + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // In 'O''B' the doubled quote at 2 moves the scan to 4, the quote at 5 closes, and 6
            // is returned.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();  // unclosed: the engine reports it
}

}  // namespace

QString ReportSqlFromStored(const QString& stored)
{
    QString sql = stored;
    // Applies to each tilde wherever it stands, inside literals too, so a tilde cannot be kept as
    // text.
    sql.replace(QLatin1Char('~'), QLatin1Char('\''));
    return sql;
}

BoundReportSql BindReportVariables(const QString& sql, const std::function<QString(const QString&)>& valueOf,
                                   const std::function<QString(const QString&)>& dateValueOf)
{
    BoundReportSql out;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('#')) {
            const qsizetype close = sql.indexOf(QLatin1Char('#'), i + 1);
            // Without a closing # the search gives -1, and the lone # is copied below as an
            // ordinary character.
            if (close > i) {
                const QString inner = sql.mid(i + 1, close - i - 1);
                QString date;
                bool replaced = false;
                for (qsizetype j = 0; j < inner.size();) {
                    const QString v = variableAt(inner, j);
                    if (v.isEmpty()) {
                        date += inner[j++];
                        continue;
                    }
                    date += dateValueOf ? dateValueOf(v) : valueOf(v);
                    replaced = true;
                    j += v.size();
                }
                // Only a date goes into the statement's text.
                const bool take = replaced && dao::isDateLiteral(date);
                // A literal without variables is copied untested. With ReportVariableDateValue,
                // "#_!CT_#" at five past two in the afternoon gives the candidate 14:05:00, taken
                // if it reads as a date.
                out.sql += QLatin1Char('#') + (take ? date : inner) + QLatin1Char('#');
                i = close + 1;
                continue;
            }
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = literalEnd(sql, i);
            // The length test matters for a quote that is the last character: there end - i is 1,
            // and sql[end - 1] is the opening quote itself.
            const bool closed = end - i >= 2 && sql[end - 1] == c;
            const QString inner = closed ? sql.mid(i + 1, end - i - 2) : QString();
            if (closed && !variableAt(inner, 0).isEmpty() && variableAt(inner, 0).size() == inner.size()) {
                // The quotes go together with the variable, since a ? left between them would be
                // text and not a placeholder: '_!CU_' becomes a bare ?.
                out.sql += QLatin1Char('?');
                out.params << vb::Variant(valueOf(inner));
                i = end;
                continue;
            }
            // Inside a longer literal: the value is written in with its quotes doubled.
            out.sql += c;
            qsizetype j = i + 1;
            // Stops before the closing quote, which is added once after the loop; an unclosed
            // literal runs to the end of the text.
            const qsizetype stop = closed ? end - 1 : end;
            while (j < stop) {
                const QString v = variableAt(sql, j);
                if (!v.isEmpty() && j + v.size() <= stop) {
                    QString value = valueOf(v);
                    // Doubles just the quote that delimits this literal: it's becomes it''s
                    // between apostrophes and stays as it is between double quotes.
                    value.replace(c, QString(2, c));
                    out.sql += value;
                    j += v.size();
                } else {
                    out.sql += sql[j];
                    ++j;
                }
            }
            if (closed)
                out.sql += c;
            i = end;
            continue;
        }
        if (c == QLatin1Char('[')) {  // a name in brackets is left as written
            const qsizetype close = sql.indexOf(QLatin1Char(']'), i);
            // An unclosed bracket takes the rest of the text with it, unchanged.
            const qsizetype end = close < 0 ? sql.size() : close + 1;
            out.sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        const QString v = variableAt(sql, i);
        if (!v.isEmpty()) {
            out.sql += QLatin1Char('?');
            // Appended in the same step as its ?, which keeps the parameters in the order of the
            // placeholders.
            out.params << vb::Variant(valueOf(v));
            i += v.size();
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

QString ReportVariableValue(const QString& variable)
{
    const HostContext& host = Host();
    if (variable == QLatin1String("_!DF_"))
        return host.strDateFormat;
    // The clock is read anew at each call, so a date and a time in one statement come from
    // separate readings.
    if (variable == QLatin1String("_!CD_"))
        return vb::Format(QDateTime::currentDateTime(), host.strDateFormat);
    if (variable == QLatin1String("_!CT_"))
        return vb::Format(QDateTime::currentDateTime(), QStringLiteral("hh:mm:ss am/pm"));
    if (variable == QLatin1String("_!CU_"))
        return host.strUserAccount;
    if (variable == QLatin1String("_!UN_"))
        return host.strUserFullName;
    if (variable == QLatin1String("_!UT_"))
        return host.strUserTitle;
    if (variable == QLatin1String("_!UC_"))
        return host.strUserClass;
    // An unknown code gives an empty text and no error.
    return {};
}

QString ReportVariableDateValue(const QString& variable)
{
    if (variable == QLatin1String("_!CD_"))
        return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    // Without an AP marker Qt's hh runs from 00 to 23, so the text needs no am or pm to be
    // unambiguous.
    if (variable == QLatin1String("_!CT_"))
        return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    return ReportVariableValue(variable);
}

bool IsSingleRowQuery(const QString& sql)
{
    // The text outside literals and bracketed names, upper-cased, each literal as one blank.
    QString bare;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Skipped so that a semicolon or the word INTO inside a literal does not count; the
            // blank keeps the words on either side apart.
            i = literalEnd(sql, i);
            bare += QLatin1Char(' ');
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = sql.indexOf(QLatin1Char(']'), i);
            i = close < 0 ? sql.size() : close + 1;
            bare += QLatin1Char(' ');
        } else {
            bare += c.toUpper();
            ++i;
        }
    }
    bare = bare.trimmed();
    // Closing semicolons are allowed: "SELECT 1 ; ;" shrinks to "SELECT 1". One still left after
    // that stands between statements.
    while (bare.endsWith(QLatin1Char(';')))
        bare = bare.chopped(1).trimmed();
    if (bare.contains(QLatin1Char(';')))
        return false;
    while (bare.startsWith(QLatin1Char('(')))
        bare = bare.mid(1).trimmed();
    const QStringList words = bare.split(QRegularExpression(QStringLiteral("[^A-Z0-9_]+")), Qt::SkipEmptyParts);
    // A crosstab (TRANSFORM ... PIVOT) is Jet's own: the engine has no such statement.
    if (words.isEmpty() || words.first() != QLatin1String("SELECT"))
        return false;
    // Whole words are compared, so a column INTO_DATE passes, while INTO at any depth of the
    // statement refuses it.
    return !words.contains(QLatin1String("INTO"));
}
