#pragma once
#include "platform/dao/dao.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a write into a record other than a company's checks first, inside its own transaction and
// under the write lock: another user may have deleted the record since the window loaded it, or
// deleted it and added another under the same key. The company rows have their own (company_rows.h).

// A kind of record of the contact database: its table and the columns that name one record.
struct RecordTable {
    QString table;
    QStringList keyColumns;
    // A record that is its key and nothing else (a value of a lookup list): any record stored under
    // the key is the one seen, and a record under another key is another.
    bool keyOnly = false;
};

// A record a window loaded. `rows` are the stored records the window shows as one (a row of a list
// that stands for every stored copy): each a number RecordRows gave it, which no later record is
// given, or, in a table it does not number, its rowid negated, good only while it keeps `key`.
struct SeenRecord {
    QString table;
    QStringList key;     // as loaded, trimmed
    QList<qint64> rows;  // empty: none seen
    bool empty() const { return rows.isEmpty(); }
};

// Every record of the table stored now, by its key (upper case, trimmed, joined by "|"): the records
// of one key together, in the table's order. One read for a window that lists them.
QHash<QString, SeenRecord> SeeEveryRecord(dao::Database& db, const RecordTable& table);
// The lookup key SeeEveryRecord files a record under.
QString RecordKey(const QStringList& key);

// Under the write lock, before a write that rests on what the user saw: the rowids of the seen
// records still stored (whatever their key now, for a numbered table), in the table's order; empty
// when every one is gone, also when another record now holds the key. For a key-only table the
// records stored under the seen key (`rows` is not looked at).
QList<qint64> SeenRecordRows(dao::Database& db, const RecordTable& table, const SeenRecord& seen);

// The box for a write refused because the record it changes is gone, in the words of the company's:
// "<Kind> Not Found", "The <kind> <name> no longer exists. Another user has deleted it.", the outcome.
void ShowRecordGone(const QString& kind, const QString& name, const QString& outcome);
