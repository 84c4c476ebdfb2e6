/*
 * Remembers which stored records a window loaded and, before a later write, finds those still
 * there. SeeEveryRecord groups the rows by folded key and notes a positive number from RecordRows
 * or a negated rowid for each. SeenRecordRows turns these back into current rowids, choosing its
 * query by the sign, or goes by the key alone for a key-only table. ShowRecordGone words the
 * refusal when a record is gone.
 */
#include "data/record_rows.h"

#include "data/upgrade_steps.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/variant.h"

#include <algorithm>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString keyText(const QStringList& key)
{
    QStringList folded;
    for (const QString& part : key)
        folded << vb::UCase(vb::Trim(part));
    return folded.join(QLatin1Char('|'));
}

QString keyColumnsList(const RecordTable& t)
{
    QStringList columns;
    // A null column counts as an empty key part. The alias t must match the one both queries of
    // SeeEveryRecord give the table.
    for (const QString& c : t.keyColumns)
        columns << QStringLiteral("Trim(Coalesce(t.%1, ''))").arg(c);
    return columns.join(QStringLiteral(", "));
}

bool numbered(dao::Database& db) { return db.tableExists(QString::fromLatin1(upgrade_steps::kRecordRows)); }

}  // namespace

QString RecordKey(const QStringList& key) { return keyText(key); }

QHash<QString, SeenRecord> SeeEveryRecord(dao::Database& db, const RecordTable& t)
{
    QHash<QString, SeenRecord> every;
    const int n = static_cast<int>(t.keyColumns.size());
    // A record without a number (a table RecordRows does not cover) is known by its rowid, negated.
    dao::Query q = db.prepareNative(
        numbered(db) ? QStringLiteral("SELECT Coalesce(r.RecordRow, -t.rowid), %1 FROM %2 AS t LEFT JOIN RecordRows AS r "
                                      "ON r.TableName = ?1 AND r.TableRow = t.rowid ORDER BY t.rowid")
                           .arg(keyColumnsList(t), t.table)
                     : QStringLiteral("SELECT -t.rowid, %1 FROM %2 AS t ORDER BY t.rowid").arg(keyColumnsList(t), t.table));
    // Only the query with the join has a ?1 to fill.
    q.run(numbered(db) ? dao::Params{t.table} : dao::Params{});
    while (q.next()) {
        QStringList key;
        for (int i = 1; i <= n; ++i)
            key << vb::Trim(q.text(i));
        // Rows whose keys differ only in case or outer blanks share one entry, and the first row's
        // spelling stays: unnumbered rows 3 "Acme " and 7 "ACME" give key "Acme" with rows -3 and
        // -7.
        SeenRecord& seen = every[keyText(key)];
        if (seen.empty()) {
            seen.table = t.table;
            seen.key = key;
        }
        seen.rows << q.text(0).toLongLong();
    }
    return every;
}

QList<qint64> SeenRecordRows(dao::Database& db, const RecordTable& t, const SeenRecord& seen)
{
    QList<qint64> rows;
    if (t.keyOnly) {
        QStringList keyEquals;
        for (const QString& column : t.keyColumns)
            keyEquals << column + QStringLiteral(" = ?");
        dao::Params key;
        for (const QString& part : seen.key)
            key << part;
        dao::Query q = db.prepareNative(
            QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid").arg(t.table, keyEquals.join(QStringLiteral(" AND "))));
        q.run(key);
        while (q.next())
            rows << q.text(0).toLongLong();
        return rows;
    }
    if (seen.empty())
        return rows;
    const bool hasNumbers = numbered(db);
    // Stays unset without RecordRows, since SQLite cannot prepare a statement that names a missing
    // table.
    std::optional<dao::Query> byNumber;
    if (hasNumbers)
        byNumber = db.prepareNative(QStringLiteral("SELECT t.rowid FROM RecordRows AS r JOIN %1 AS t ON t.rowid = r.TableRow "
                                                   "WHERE r.RecordRow = ?1 AND r.TableName = ?2")
                                        .arg(t.table));
    // Without a number a record is its rowid while it keeps the key it was loaded with.
    QStringList keyEquals;
    // The first value holds the place of ?1, set for each row in the loop; the key parts follow
    // from ?2 on.
    dao::Params byRowidArgs{0.0};
    for (qsizetype i = 0; i < t.keyColumns.size(); ++i) {
        keyEquals << QStringLiteral("Trim(Coalesce(%1, '')) = ?%2 COLLATE JETTEXT").arg(t.keyColumns[i]).arg(i + 2);
        byRowidArgs << seen.key.value(i);
    }
    // The stored value is already negative, so -7 finds rowid 7. The key is compared too because
    // SQLite may give a deleted record's rowid to a new one.
    dao::Query byRowid = db.prepareNative(
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid = -?1 AND %2").arg(t.table, keyEquals.join(QStringLiteral(" AND "))));
    for (const qint64 row : seen.rows) {
        dao::Query* q = &byRowid;
        if (row > 0) {
            if (!byNumber)  // a number means nothing in a file without RecordRows (one restored from before it)
                continue;
            q = &*byNumber;
            q->run({static_cast<double>(row), t.table});
        } else {
            byRowidArgs[0] = static_cast<double>(row);
            q->run(byRowidArgs);
        }
        if (q->next())
            rows << q->text(0).toLongLong();
        // Ends this read so that the same prepared statement can run for the next row.
        q->reset();
    }
    // The rowids were gathered in the order of seen.rows; sorting puts them in table order
    // whichever query found them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ShowRecordGone(const QString& kind, const QString& name, const QString& outcome)
{
    // Only the first letter is raised: "person" gives "Person Not Found".
    const QString title = kind.left(1).toUpper() + kind.mid(1) + QStringLiteral(" Not Found");
    forms::MsgBox(QStringLiteral("The ") + kind + QLatin1Char(' ') + vb::Trim(name) +
                      QStringLiteral(" no longer exists. Another user has deleted it.") + kCrLf + kCrLf + outcome,
                  forms::vbOKOnly | forms::vbExclamation, title);
}
