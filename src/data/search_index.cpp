#include "data/search_index.h"

#include "data/frame.h"
#include "data/upgrade_steps.h"
#include "data/upgrades.h"

#include <algorithm>

namespace search_index {

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

QString joined(const QStringList& fields, const QString& pattern)
{
    QStringList out;
    for (const QString& f : fields)
        out << pattern.arg(quoted(f));
    return out.join(QLatin1String(", "));
}

bool objectExists(dao::Database& db, const QString& type, const QString& name)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2"));
    q.run({type, name});
    return q.next();
}

QString indexRow(const Table& t, const char* row)
{
    return QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (%3.rowid, %4);")
        .arg(quoted(t.index), joined(t.fields, QStringLiteral("%1")), QLatin1String(row),
             joined(t.fields, QStringLiteral("jet_ucase(") + QLatin1String(row) + QStringLiteral(".%1)")));
}

// Indexes the table's rows (all of them, or those a WHERE added after it picks).
QString indexRows(const Table& t)
{
    return QStringLiteral("INSERT INTO %1(rowid, %2) SELECT rowid, %3 FROM %4")
        .arg(quoted(t.index), joined(t.fields, QStringLiteral("%1")), joined(t.fields, QStringLiteral("jet_ucase(%1)")),
             quoted(t.table));
}

QString insertTrigger(const Table& t)
{
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
        .arg(quoted(t.index + QStringLiteral("_insert")), quoted(t.table), indexRow(t, "new"));
}

// What makes an index of this release: rows only, no columns or positions (detail=none). The search
// asks for single trigrams and checks every row it is given, so positions were never read, and they
// made the index several times larger and every bulk write several times slower.
const QString kLean = QStringLiteral("detail=none");

QString dropRow(const Table& t) { return QStringLiteral("DELETE FROM %1 WHERE rowid = old.rowid;").arg(quoted(t.index)); }

// The three triggers that keep the table's index current, by name.
std::array<std::pair<QString, QString>, 3> triggers(const Table& t)
{
    return {{{t.index + QStringLiteral("_insert"), insertTrigger(t)},
             {t.index + QStringLiteral("_delete"), QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
                                                       .arg(quoted(t.index + QStringLiteral("_delete")), quoted(t.table), dropRow(t))},
             {t.index + QStringLiteral("_update"),
              QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
                  .arg(quoted(t.index + QStringLiteral("_update")), joined(t.fields, QStringLiteral("%1")), quoted(t.table),
                       dropRow(t), indexRow(t, "new"))}}};
}

// Whether each of the table's triggers is there as this release makes it: a file without one would
// leave the rows it misses out of the index for good.
bool triggersWhole(dao::Database& db, const Table& t)
{
    for (const auto& [name, statement] : triggers(t)) {
        dao::Query q = db.prepareNative(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1"));
        q.run({name});
        if (!q.next() || q.text(0) != statement)
            return false;
    }
    return true;
}

void createFor(dao::Database& db, const Table& t)
{
    db.executeNative(IndexStatement(t));
    // Each commit writes its rows as a new part of the index, and parts are merged once this many lie
    // side by side: at the default of 4 an import's blocks are rewritten twice as often, for a search
    // that reads a few small parts more.
    db.executeNative(QStringLiteral("INSERT INTO %1(%1, rank) VALUES ('automerge', 16)").arg(quoted(t.index)));
    for (const auto& [name, statement] : triggers(t))
        db.executeNative(statement);
    db.executeNative(indexRows(t));
}

// The index of an earlier release, which kept positions: dropped with its triggers.
void dropFor(dao::Database& db, const Table& t)
{
    for (const char* trigger : {"_insert", "_delete", "_update"})
        db.executeNative(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(t.index + QLatin1String(trigger))));
    db.executeNative(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(t.index)));
}

// A setting of the table's index as stored, or FTS5's default when none is.
long setting(dao::Database& db, const Table& t, const char* key, long fallback)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT v FROM %1 WHERE k = ?1").arg(quoted(t.index + QStringLiteral("_config"))));
    q.run({QString::fromLatin1(key)});
    return q.next() && !q.isNull(0) ? q.text(0).toLong() : fallback;
}

long totalChanges(dao::Database& db)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT total_changes()"));
    q.run();
    return q.next() ? q.text(0).toLong() : 0;
}

bool isLean(dao::Database& db, const Table& t)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    q.run({t.index});
    return q.next() && q.text(0).contains(kLean);
}

}  // namespace

const Table& companies()
{
    static const Table t{QStringLiteral("Listing"), QStringLiteral("Listing_search"),
                         {QStringLiteral("Vendor_Number"), QStringLiteral("Company_Name"), QStringLiteral("Address1"),
                          QStringLiteral("Address2"), QStringLiteral("City"), QStringLiteral("State"),
                          QStringLiteral("ZipCode"), QStringLiteral("Country"), QStringLiteral("WebSite"),
                          QStringLiteral("EMail"), QStringLiteral("Telephone"), QStringLiteral("Fax"),
                          QStringLiteral("Cell"), QStringLiteral("AltPhone"), QStringLiteral("Pager"),
                          QStringLiteral("Notes"), QStringLiteral("Logo_Path")}};
    return t;
}

const Table& people()
{
    static const Table t{QStringLiteral("Dozudi_g"), QStringLiteral("Dozudi_g_search"),
                         {QStringLiteral("Name"), QStringLiteral("Title"), QStringLiteral("Home"), QStringLiteral("Work"),
                          QStringLiteral("Cellular"), QStringLiteral("Pager"), QStringLiteral("E-Mail"),
                          QStringLiteral("Notes")}};
    return t;
}

const std::array<const Table*, 2>& tables()
{
    static const std::array<const Table*, 2> both{&companies(), &people()};
    return both;
}

QString IndexStatement(const Table& t, Release release)
{
    // contentless: the rows stay in their table only; contentless_delete lets a trigger drop a row by
    // its number alone, whatever its values were when it was indexed.
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', contentless_delete=1, %3"
                          "tokenize='trigram case_sensitive 1')")
        .arg(quoted(t.index), joined(t.fields, QStringLiteral("%1")),
             release == Release::This ? kLean + QStringLiteral(", ") : QString());
}

const char* const kCodeIndex = "Listing_search_code";

BulkInsert::BulkInsert(dao::Database& db, const Table& table) : db_(db), table_(table)
{
    if (!objectExists(db, QStringLiteral("trigger"), table.index + QStringLiteral("_insert")))
        return;
    db.executeNative(QStringLiteral("DROP TRIGGER %1").arg(quoted(table.index + QStringLiteral("_insert"))));
    suspended_ = true;
}

void BulkInsert::inserted()
{
    if (!suspended_)
        return;
    rows_ << QString::number(db_.lastInsertedRow());
}

void BulkInsert::finish()
{
    if (!suspended_)
        return;
    if (!rows_.isEmpty()) {
        // Merging at each block's commit rewrote the parts of the blocks before, again and again: the
        // block's part is written out while merging is off (setting it back writes out what is
        // pending first), so that no commit ever leaves the setting changed.
        const long automerge = setting(db_, table_, "automerge", 4);
        db_.executeNative(QStringLiteral("INSERT INTO %1(%1, rank) VALUES ('automerge', 0)").arg(quoted(table_.index)));
        db_.executeNative(indexRows(table_) + QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?1))"),
                          {QLatin1Char('[') + rows_.join(QLatin1Char(',')) + QLatin1Char(']')});
        db_.executeNative(QStringLiteral("INSERT INTO %1(%1, rank) VALUES ('automerge', ?1)").arg(quoted(table_.index)),
                          {static_cast<int>(automerge)});
    }
    db_.executeNative(insertTrigger(table_));
    rows_.clear();
    suspended_ = false;
}

void MergeParts(dao::Database& db, const Table& table)
{
    // Each step merges up to 500 pages of the levels holding enough parts; a step that changes fewer
    // than two rows found nothing to merge. The bound is far beyond any index's size.
    const QString merge = QStringLiteral("INSERT INTO %1(%1, rank) VALUES ('merge', 500)").arg(quoted(table.index));
    for (int step = 0; step < 100000; ++step) {
        const long before = totalChanges(db);
        db.executeNative(merge);
        if (totalChanges(db) - before < 2)
            break;
    }
}

bool Present(dao::Database& db)
{
    return objectExists(db, QStringLiteral("table"), companies().index) &&
           objectExists(db, QStringLiteral("table"), people().index) &&
           objectExists(db, QStringLiteral("index"), QString::fromLatin1(kCodeIndex));
}

bool Current(dao::Database& db)
{
    return Present(db) && std::all_of(tables().begin(), tables().end(), [&](const Table* t) {
               return isLean(db, *t) && triggersWhole(db, *t);
           });
}

void Create(dao::Database& db)
{
    for (const Table* t : tables()) {
        if (isLean(db, *t) && triggersWhole(db, *t))
            continue;
        dropFor(db, *t);
        createFor(db, *t);
        if (t == &companies())
            upgrade_steps::checkpoint(QStringLiteral("SearchIndex.companies"));
    }
    if (!objectExists(db, QStringLiteral("index"), QString::fromLatin1(kCodeIndex)))
        db.executeNative(QStringLiteral("CREATE INDEX %1 ON Listing (jet_ucase(Vendor_Number))").arg(QString::fromLatin1(kCodeIndex)));
}

void Rebuild(dao::Database& db)
{
    for (const Table* t : tables())
        dropFor(db, *t);
    db.executeNative(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(QString::fromLatin1(kCodeIndex))));
    if (db.fieldNames(people().table).contains(QStringLiteral("Notes"), Qt::CaseInsensitive))
        Create(db);
}

QString Trigrams(const QString& upper)
{
    QStringList terms;
    const qsizetype last = upper.size() - 3;
    // every third one, and the last, which may overlap the one before it
    for (qsizetype i = 0;; i = std::min(i + 3, last)) {
        const QString term = QLatin1Char('"') + upper.mid(i, 3).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        if (!terms.contains(term))
            terms << term;
        if (i >= last)
            break;
    }
    return QLatin1Char('(') + terms.join(QLatin1String(" AND ")) + QLatin1Char(')');
}

}  // namespace search_index

void BuildSearchIndex(const std::function<void()>& beforeBuilding)
{
    BuildOnce(
        [](dao::Database& db) {
            return search_index::Current(db) ||
                   !db.fieldNames(QStringLiteral("Dozudi_g")).contains(QStringLiteral("Notes"), Qt::CaseInsensitive);
        },
        [](dao::Database& db) {
            search_index::Create(db);
            upgrade_steps::checkpoint(QStringLiteral("SearchIndex.built"));
        },
        beforeBuilding);
}
