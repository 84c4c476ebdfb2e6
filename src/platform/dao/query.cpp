/*
 * Compiles one SQL statement and runs it, either as a query whose rows are stepped through or as
 * an action whose changed rows are counted. Database::prepare and prepareNative build the Query;
 * run or runTexts then rewinds it, binds new values and, when it has no columns, steps it to its
 * end at once. With columns it is left before its first row, and next() moves from row to row.
 * onRow records whether a row is there to read, and the field readers depend on it.
 */
#include "platform/dao/database_p.h"

namespace dao {

// kinds and names are filled together, one entry per result column, so one index serves both. An
// empty names list marks a statement that returns no rows.
struct Query::Data {
    std::unique_ptr<Statement> statement;
    std::vector<ColumnKind> kinds;
    QStringList names;
    bool onRow = false;

    Data(detail::Connection& c, const QString& sql, const QString& jetSql)
        : statement(std::make_unique<Statement>(c, sql, jetSql))
    {
        for (int i = 0; i < statement->columns(); ++i) {
            names << QString::fromUtf8(sqlite3_column_name(st(), i));
            // SQLite gives a null declared type for an expression, and it is passed on as it
            // comes.
            kinds.push_back(columnKind(sqlite3_column_decltype(st(), i)));
        }
    }

    sqlite3_stmt* st() const { return statement->get(); }
};

namespace {

[[noreturn]] void objectInvalid()
{
    fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
}

}  // namespace

Query Database::prepare(const QString& jetSql)
{
    if (!isOpen())
        objectInvalid();
    Query q;
    q.d = std::make_unique<Query::Data>(*d, translateJetSql(jetSql), jetSql);
    return q;
}

Query Database::prepareNative(const QString& sql)
{
    if (!isOpen())
        objectInvalid();
    Query q;
    q.d = std::make_unique<Query::Data>(*d, sql, sql);
    return q;
}

long Database::executeNative(const QString& sql, const Params& params)
{
    if (!isOpen())
        objectInvalid();
    Statement st(*d, sql, sql);
    st.bind(params);
    // The total runs on for the life of the connection, so it must be read before the first step
    // to tell these changes from earlier ones.
    const int before = sqlite3_total_changes(d->db);
    while (st.step()) {
    }
    return detail::rowsChangedSince(d->db, before);
}

Query::Query() = default;
Query::~Query() = default;
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;

bool Query::isOpen() const { return d != nullptr; }

long Query::run(const Params& params)
{
    if (!d)
        objectInvalid();
    // SQLite refuses to bind to a statement that is part way through its rows, so the reset comes
    // first.
    sqlite3_reset(d->st());
    // A reset keeps the old bindings; without this, a parameter left unbound would repeat the last
    // run's value instead of being Null.
    sqlite3_clear_bindings(d->st());
    d->onRow = false;
    d->statement->bind(params);
    if (!d->names.isEmpty())
        return 0;
    sqlite3* db = sqlite3_db_handle(d->st());
    const int before = sqlite3_total_changes(db);
    while (d->statement->step()) {
    }
    return detail::rowsChangedSince(db, before);
}

long Query::runTexts(const std::vector<QByteArrayView>& utf8)
{
    if (!d)
        objectInvalid();
    sqlite3_reset(d->st());
    sqlite3_clear_bindings(d->st());
    d->onRow = false;
    const auto given = static_cast<qsizetype>(utf8.size());
    const int expected = sqlite3_bind_parameter_count(d->st());
    // The message gives the number still missing: 3 parameters and 1 text make it say 2.
    if (given < expected)
        fail(source::database, jet::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(expected - given));
    if (given > expected)
        fail(source::database, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    int index = 0;
    for (const QByteArrayView text : utf8) {
        // The statement runs to its end before this returns, so the texts need no copy; an empty one
        // still needs an address, or it would be Null.
        sqlite3_bind_text(d->st(), ++index, text.isEmpty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    if (!d->names.isEmpty())
        return 0;
    sqlite3* db = sqlite3_db_handle(d->st());
    const int before = sqlite3_total_changes(db);
    while (d->statement->step()) {
    }
    return detail::rowsChangedSince(db, before);
}

bool Query::next()
{
    if (!d)
        objectInvalid();
    // An action has already run to its end in run(); stepping it here would run it again.
    if (d->names.isEmpty())
        return false;
    d->onRow = d->statement->step();
    return d->onRow;
}

int Query::fieldCount() const
{
    if (!d)
        objectInvalid();
    return static_cast<int>(d->names.size());
}

QString Query::fieldName(int index) const
{
    // A closed query fails inside fieldCount(), so d is set from here on.
    if (index < 0 || index >= fieldCount())
        fail(source::fields, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
    return d->names[index];
}

vb::Variant Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        fail(source::fields, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
    if (!d->onRow)
        fail(source::recordset, jet::NoCurrentRecord, QStringLiteral("No current record."));
    return readValue(d->st(), index, d->kinds[static_cast<size_t>(index)]);
}

bool Query::isNull(int index) const
{
    if (index < 0 || index >= fieldCount())
        fail(source::fields, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
    if (!d->onRow)
        fail(source::recordset, jet::NoCurrentRecord, QStringLiteral("No current record."));
    return sqlite3_column_type(d->st(), index) == SQLITE_NULL;
}

QString Query::text(int index) const
{
    // Text is read straight from the row, whatever the column's kind. The rest goes through
    // field(), which also raises the errors for a bad index or a missing row.
    if (index >= 0 && index < fieldCount() && d->onRow && sqlite3_column_type(d->st(), index) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(d->st(), index));
        return QString::fromUtf8(p, sqlite3_column_bytes(d->st(), index));
    }
    return field(index).textOrEmpty();
}

// The view points into SQLite's own memory, so it must be used or copied before the next step or
// reset.
QByteArrayView Query::utf8(int index) const
{
    if (index < 0 || index >= fieldCount())
        fail(source::fields, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
    if (!d->onRow)
        fail(source::recordset, jet::NoCurrentRecord, QStringLiteral("No current record."));
    // Text first, then its length, as SQLite asks: a Null has no text at all.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(d->st(), index));
    if (!p)
        return {};
    return QByteArrayView(p, sqlite3_column_bytes(d->st(), index));
}

void Query::reset()
{
    if (d) {
        // The bindings stay, so next() starts again at the first row with the same values.
        sqlite3_reset(d->st());
        d->onRow = false;
    }
}

void Query::close() { d.reset(); }

}  // namespace dao
