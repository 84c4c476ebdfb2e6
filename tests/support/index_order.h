#pragma once
// A database file seen past the dao layer, for the tests of reindexing: its indexes rebuilt under
// another order of text (as a file indexed by an older program has them), and lookups made through
// each index compared with a scan of its table.
#include "platform/vb/collation.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace testsupport {

using TextOrder = int (*)(void*, int, const void*, int, const void*);

inline int wordSortOrder(void*, int n1, const void* s1, int n2, const void* s2)
{
    return vb::CompareText(std::string_view(static_cast<const char*>(s1), static_cast<size_t>(n1)),
                           std::string_view(static_cast<const char*>(s2), static_cast<size_t>(n2)));
}

// Another order than the program's: the word sort backwards.
inline int reversedOrder(void* p, int n1, const void* s1, int n2, const void* s2)
{
    return -wordSortOrder(p, n1, s1, n2, s2);
}

class RawFile {
public:
    // The collation JETTEXT sorts by `order`; a password keys the connection as SQLCipher does.
    RawFile(const QString& path, const QString& password, TextOrder order)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
        if (!password.isEmpty())
            exec(QStringLiteral("PRAGMA key = '%1'").arg(QString(password).replace(QLatin1Char('\''), QLatin1String("''"))));
        sqlite3_create_collation_v2(db_, "JETTEXT", SQLITE_UTF8, nullptr, order, nullptr);
    }
    ~RawFile() { sqlite3_close_v2(db_); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql.toStdString() + ": " + message);
        }
    }

    // Rebuilds every index on text under this connection's order and marks the file as indexed by
    // a program before the current order.
    void reindexAsAnOlderProgram()
    {
        exec(QStringLiteral("REINDEX JETTEXT"));
        exec(QStringLiteral("PRAGMA user_version = 1"));
    }

    int userVersion() { return texts(QStringLiteral("PRAGMA user_version")).value(0).toInt(); }

    // The indexes whose first field is text: "<index>|<table>|<field>".
    QStringList textIndexes()
    {
        QStringList out;
        for (const QString& row : texts(QStringLiteral("SELECT name || '|' || tbl_name FROM sqlite_master "
                                                       "WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"))) {
            const QString index = row.section(QLatin1Char('|'), 0, 0);
            // Its first row is the first field: seqno, cid, name, desc, coll, key.
            const QStringList first = texts(QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(index), QString(), {2, 4});
            if (first.size() >= 2 && first[1].compare(QLatin1String("JETTEXT"), Qt::CaseInsensitive) == 0)
                out << row + QLatin1Char('|') + first[0];
        }
        return out;
    }

    // The values of an index's first field that a lookup through the index finds in another number
    // of rows than a scan of the table does.
    QStringList missedLookups(const QString& indexTableField)
    {
        const QString index = indexTableField.section(QLatin1Char('|'), 0, 0);
        const QString table = indexTableField.section(QLatin1Char('|'), 1, 1);
        const QString field = indexTableField.section(QLatin1Char('|'), 2, 2);
        QStringList missed;
        const QStringList values =
            texts(QStringLiteral("SELECT \"%1\" FROM \"%2\" NOT INDEXED WHERE \"%1\" IS NOT NULL").arg(field, table));
        for (const QString& value : values) {
            const auto count = [&](const QString& access) {
                return texts(QStringLiteral("SELECT count(*) FROM \"%1\" %2 WHERE \"%3\" = ?1").arg(table, access, field),
                             value)
                    .value(0);
            };
            if (count(QStringLiteral("INDEXED BY \"%1\"").arg(index)) != count(QStringLiteral("NOT INDEXED")))
                missed << value;
        }
        return missed;
    }

    int rowCount(const QString& table) { return texts(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).value(0).toInt(); }

private:
    // The first column of every row, or the given columns of the first row.
    QStringList texts(const QString& sql, const QString& parameter = QString(), const std::vector<int>& columnsOfFirst = {})
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql.toStdString() + ": " + sqlite3_errmsg(db_));
        const QByteArray bound = parameter.toUtf8();
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, bound.constData(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
        const auto text = [st](int column) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            return p ? QString::fromUtf8(p) : QString();
        };
        QStringList out;
        if (!columnsOfFirst.empty()) {
            if (sqlite3_step(st) == SQLITE_ROW)
                for (const int c : columnsOfFirst)
                    out << text(c);
        } else {
            while (sqlite3_step(st) == SQLITE_ROW)
                out << text(0);
        }
        sqlite3_finalize(st);
        return out;
    }

    sqlite3* db_ = nullptr;
};

}  // namespace testsupport
