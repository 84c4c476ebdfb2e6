/*
 * Opens, keys, copies and replaces SQLCipher files and runs translated Jet statements on them,
 * turning SQLite's failures into runtime errors with Jet's numbers. An open takes the lock beside
 * the file, reads the salt from its header, keys the connection, tests the first page and brings
 * the indexes up to the current text order, in that order. Statement text goes through prepareJet
 * to a Statement, whose failures end in Connection::raiseLast. A Database and its transaction
 * depth share one Data object behind a pointer, while SoleUse holds the lock under which files are
 * compacted, backed up into, removed or renamed.
 */
#include "platform/dao/database_p.h"
#include "platform/dao/jet_text.h"
#include "platform/dao/text_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {

namespace {

// Retries belong to the caller's frame; SQLite only waits out a commit in progress.
constexpr int kBusyTimeoutMs = 150;
// Must agree with the page size useFileFormat sets: saltOf refuses a keyed file whose length is
// not a multiple of it, and the damage checks divide the length by it to count pages.
constexpr qint64 kPageSize = 1024;
// The length is given because the header's sixteenth byte is a NUL: built from the literal alone
// the array would end at 15 bytes and never equal the 16 that saltOf reads.
const QByteArray kPlainHeader("SQLite format 3\0", 16);

// Answers an empty string both when the prefix is absent and when nothing follows it, so callers
// test for empty to mean "not this message".
QString afterPrefix(const QString& message, const char* prefix)
{
    return message.startsWith(QLatin1String(prefix)) ? message.mid(static_cast<qsizetype>(qstrlen(prefix))) : QString();
}

// Tells the constraint kinds apart by SQLite's extended code, since the primary code is the same
// for all of them. What is neither a unique, primary key nor NOT NULL failure is read as one of
// the named CHECK rules.
[[noreturn]] void raiseConstraint(int extended, const QString& message)
{
    if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
        fail(source::database, jet::DuplicateKey,
              QStringLiteral("The changes you requested to the table were not successful because they would create "
                             "duplicate values in the index, primary key, or relationship. Change the data in the "
                             "field or fields that contain duplicate data, remove the index, or redefine the index to "
                             "permit duplicate entries and try again."));
    if (extended == SQLITE_CONSTRAINT_NOTNULL) {
        const QString field = afterPrefix(message, "NOT NULL constraint failed: ");
        fail(source::database, jet::RequiredNull,
              QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field "
                             "is set to True. Enter a value in this field.")
                  .arg(field));
    }
    // Our own rules are CHECK constraints named "<table>.<field>:<rule>".
    const QString name = afterPrefix(message, "CHECK constraint failed: ");
    // The last colon splits the name, so a colon inside a table or field name stays with the name.
    // "Orders.Note:size" gives the rule "size" and the field "Orders.Note"; a name with no colon
    // has no rule and ends as 3317 with the whole name.
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    const QString rule = colon < 0 ? QString() : name.mid(colon + 1);
    const QString field = colon < 0 ? name : name.left(colon);
    if (rule == QLatin1String("size"))
        fail(source::database, jet::FieldTooSmall,
              QStringLiteral("The field is too small to accept the amount of data you attempted to add.  "
                             "Try inserting or pasting less data."));
    if (rule == QLatin1String("zls"))
        fail(source::database, jet::ZeroLength, QStringLiteral("Field '%1' cannot be a zero-length string.").arg(field));
    fail(source::database, jet::ValidationRule,
          QStringLiteral("One or more values are prohibited by the validation rule '%1' set for the table.").arg(field));
}

// SQLite reports these failures under one general code, so the English message is the only thing
// that tells them apart. The prefixes must match SQLite's wording exactly; a message that none of
// them fits is carried whole inside the 3000 error.
[[noreturn]] void raiseError(detail::Connection& d, const QString& message, const QString& jetSql)
{
    if (QString t = afterPrefix(message, "no such table: "); !t.isEmpty())
        fail(source::database, jet::InputTableNotFound,
              QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it exists and "
                             "that its name is spelled correctly.")
                  .arg(t.section(QLatin1Char('.'), -1)));
    if (QString c = afterPrefix(message, "no such column: "); !c.isEmpty()) {
        // Left on the connection for prepareJet, which catches the 3061 below, reads the name from
        // here and tries again to find further unknown names. It has to be set before the throw.
        d.unknownColumn = c;
        fail(source::database, jet::TooFewParameters, QStringLiteral("Too few parameters. Expected 1."));
    }
    static const QRegularExpression noField(QStringLiteral("^table (.+) has no column named (.+)$"));
    if (const auto m = noField.match(message); m.hasMatch())
        fail(source::database, jet::UnknownInsertField,
              QStringLiteral("The INSERT INTO statement contains the following unknown field name: '%1'. Make sure you "
                             "have typed the name correctly, and try the operation again.")
                  .arg(m.captured(2)));
    if (QString f = afterPrefix(message, "no such function: "); !f.isEmpty())
        fail(source::database, jet::UndefinedFunction, QStringLiteral("Undefined function '%1' in expression.").arg(f));
    if (message.startsWith(QLatin1String("wrong number of arguments to function ")))
        fail(source::database, jet::SyntaxError,
              QStringLiteral("Wrong number of arguments used with function in query expression '%1'.").arg(jetSql));
    if (QString f = afterPrefix(message, "ambiguous column name: "); !f.isEmpty())
        fail(source::database, jet::AmbiguousField,
              QStringLiteral("The specified field '%1' could refer to more than one table listed in the FROM clause "
                             "of your SQL statement.")
                  .arg(f));
    static const QRegularExpression exists(QStringLiteral("^(table|view) (.+) already exists$"));
    if (const auto m = exists.match(message); m.hasMatch())
        fail(source::database, jet::TableExists, QStringLiteral("Table '%1' already exists.").arg(m.captured(2)));
    if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("incomplete input")))
        fail(source::database, jet::SyntaxError, QStringLiteral("Syntax error in query expression '%1'.").arg(jetSql));
    fail(source::database, jet::ReservedError,
          QStringLiteral("Reserved error (%1); there is no message for this error.").arg(message));
}

// Writes values in the forms readValue reads back: True as -1, a date as its serial number in a
// double, Empty and Null both as NULL. The index counts from 1, as SQLite's parameters do.
void bindValue(sqlite3_stmt* st, int index, const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: sqlite3_bind_null(st, index); break;
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Byte: sqlite3_bind_int64(st, index, v.toLong()); break;
    case vb::VarType::Boolean: sqlite3_bind_int(st, index, v.toBool() ? -1 : 0); break;
    case vb::VarType::Double: sqlite3_bind_double(st, index, v.toDouble()); break;
    case vb::VarType::Date: sqlite3_bind_double(st, index, detail::serialFromDateTime(v.toDate())); break;
    case vb::VarType::String: {
        const QByteArray b = v.toText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; `b` is gone at the end of this
        // case, long before the statement is stepped.
        sqlite3_bind_text(st, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

struct Connect {
    QString path;
    QString password;
    QByteArray salt;  // empty: no key (a file without a password)
    int flags = SQLITE_OPEN_READWRITE;
};

// Opens and keys the handle but reads nothing from the file, so a wrong key goes unnoticed until
// checkReadable. The caller holds the lock by now and has read the salt of an existing file. The
// path is stored first because later errors name the file by it.
void connectTo(detail::Connection& d, const Connect& c)
{
    d.path = c.path;
    detail::useFileFormat();
    const int rc = sqlite3_open_v2(QFile::encodeName(c.path).constData(), &d.db, c.flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK)
        fail(source::workspace, jet::DiskError, QStringLiteral("Disk or network error."));
    // The salt, not the password, decides whether the file is keyed. The key has to be given
    // before any statement touches the file, or SQLCipher would read the first page as plain
    // SQLite.
    if (!c.salt.isEmpty()) {
        const QByteArray key = detail::rawKey(c.password, c.salt, c.path);
        sqlite3_key_v2(d.db, "main", key.constData(), static_cast<int>(key.size()));
    }
    sqlite3_busy_timeout(d.db, kBusyTimeoutMs);
    // Result codes now carry detail in their higher bits, which is why the rest of the code
    // compares `rc & 0xFF`. SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xFF is 19,
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(d.db, 1);
    // SQLite's functions keep this pointer to the connection's state, so the connection must stay
    // at one address while it is open. Moving a Database moves only the pointer to its Data and
    // keeps that true.
    detail::registerJetFunctions(d.db, &d.state);
}

// 16 MB of decrypted pages: a statement that reads the same index more than once (TOP with its ties, a
// join) decrypts each page once. Only what is read takes memory. Set once the key has been checked:
// the pragma reads the schema, and after a page that fails to decrypt SQLCipher fails every later
// statement alike.
void keepPages(detail::Connection& d)
{
    // A negative cache_size counts kibibytes rather than pages: 16384 of them are 16 MiB whatever
    // the page size. A failure is ignored, as it costs speed and not correctness.
    sqlite3_exec(d.db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
}

[[noreturn]] void raiseUnrecognized(const QString& path)
{
    fail(source::workspace, jet::UnrecognizedDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}

[[noreturn]] void raiseNotFound(const QString& path)
{
    fail(source::workspace, jet::CouldNotFindFile, QStringLiteral("Could not find file '%1'.").arg(path));
}

// A descriptor opened only for this is enough: fsync flushes what the system holds for the file,
// including pages written earlier through SQLite's own descriptor. Callers close their connection
// first, so that nothing is written after the flush.
void fsyncFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || ::fsync(f.handle()) != 0)
        fail(source::engine, jet::DiskError, QStringLiteral("Disk or network error."));
}

}  // namespace

[[noreturn]] void fail(const QString& source, long number, const QString& description)
{
    throw vb::RuntimeError(source, number, description);
}

// ---- connection ----

detail::Connection::~Connection()
{
    // This body runs before the members are destroyed, so the handle is closed before the lock
    // member lets the file go. sqlite3_close_v2 accepts a handle with statements still unfinalized
    // and defers the real close until the last of them is finalized.
    if (db)
        sqlite3_close_v2(db);
}

// Turns the connection's latest failure into a runtime error and does not return. It reads the
// message and extended code from the handle, so no other call on this connection may come between
// the failure and this one.
void detail::Connection::raiseLast(int rc, const QString& jetSql)
{
    // An error raised inside a SQL function reaches SQLite as a general failure; the original,
    // with its own number, is thrown instead. It is copied out and cleared first, so that the next
    // failing statement does not raise it again.
    if (state.functionError) {
        const vb::RuntimeError e = *state.functionError;
        state.functionError.reset();
        throw e;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    const int extended = sqlite3_extended_errcode(db);
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: fail(source::database, jet::Locked, QStringLiteral("Couldn't update; currently locked."));
    case SQLITE_CONSTRAINT: raiseConstraint(extended, message);
    case SQLITE_READONLY: fail(source::database, jet::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: fail(source::database, jet::UnrecognizedDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL: fail(source::database, jet::DiskError, QStringLiteral("Disk or network error."));
    default: raiseError(*this, message, jetSql);
    }
}

// For the layer's own statements: they take no parameters and any rows they give are read and
// dropped. The loop matters for a SELECT, whose work is done only as it is stepped. The same text
// serves as the SQL and as what a syntax error quotes.
void detail::Connection::exec(const QString& sql)
{
    Statement st(*this, sql, sql);
    while (st.step()) {
    }
}

// Compiles exactly one statement. `sql` is what SQLite gets, while `jetSql` is kept for error
// messages, so that a caller sees the text it wrote and not the translation.
Statement::Statement(detail::Connection& d, const QString& sql, const QString& jetSql) : d_(d), jetSql_(jetSql)
{
    if (!d.db)
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(d.db, utf8.constData(), static_cast<int>(utf8.size()), &st_, &tail);
    if (rc != SQLITE_OK)
        d.raiseLast(rc, jetSql);
    // SQLite reports success with no statement for text that holds only blanks or comments;
    // stepping a null statement later would be a misuse, so it is refused here.
    if (!st_)
        fail(source::database, jet::SyntaxError, QStringLiteral("Syntax error in query expression '%1'.").arg(jetSql));
    // SQLite compiles the first statement and points `tail` behind it. "SELECT 1; " passes, as
    // only blanks and semicolons follow, while "SELECT 1; SELECT 2" stops at the second S with
    // 3142. `tail` points into `utf8`, which has to live until the loop ends.
    for (; tail && *tail; ++tail)
        if (!QChar::isSpace(static_cast<uchar>(*tail)) && *tail != ';') {
            // A constructor that throws gets no destructor call, so the compiled statement must be
            // finalized by hand here.
            sqlite3_finalize(st_);
            st_ = nullptr;
            fail(source::database, jet::CharactersAfterEnd, QStringLiteral("Characters found after end of SQL statement."));
        }
}

Statement::~Statement()
{
    sqlite3_finalize(st_);
}

// Checks the count before binding anything. Too few parameters report how many are missing, not
// how many the statement has: two placeholders and one value give "Expected 1". A surplus is an
// error too, 3001.
void Statement::bind(const Params& params)
{
    const int expected = sqlite3_bind_parameter_count(st_);
    if (params.size() < expected)
        fail(source::database, jet::TooFewParameters,
              QStringLiteral("Too few parameters. Expected %1.").arg(expected - params.size()));
    if (params.size() > expected)
        fail(source::database, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    for (int i = 0; i < expected; ++i)
        bindValue(st_, i + 1, params[i]);
}

// True means a row is ready, false that the run is complete. Callers stop at false, because
// stepping a finished statement again would start it over and repeat a write.
bool Statement::step()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reset ends the failed run and frees its locks, yet leaves the step's error on the
    // connection, where raiseLast reads it.
    sqlite3_reset(st_);
    d_.raiseLast(rc, jetSql_);
}

// ---- Jet statements ----

const std::vector<detail::JetCatalog::Column>* ConnectionCatalog::columns(const QString& table)
{
    // The result, found or not, is cached under the upper-case name, so a translation that asks
    // for a missing table again costs no second lookup. The caller gets null for an unknown table,
    // otherwise a pointer into the cache that is good only while this catalog lives.
    const QString key = table.toUpper();
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        std::optional<std::vector<Column>> found;
        Statement exists(d_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE JETTEXT"),
                         QStringLiteral("TableDefs"));
        exists.bind({vb::Variant(table)});
        if (exists.step()) {
            std::vector<Column> columns;
            Statement info(d_, QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))),
                           QStringLiteral("Fields"));
            while (info.step()) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
                const QString declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2)));
                // A column with no declared type, such as a computed column of a view, is recorded
                // as type 0 rather than guessed from its name.
                columns.push_back({name, declared.isEmpty() ? 0 : fieldFromDeclared(name, declared).type});
            }
            found = std::move(columns);
        }
        it = cache_.insert(key, std::move(found));
    }
    return it->has_value() ? &**it : nullptr;
}

// Translates the Jet text and compiles it, repeating while SQLite meets names it does not know.
// With no unknown name the first round returns. With unknown names `a` and `b`, round one adds A,
// round two adds B and round three, where nothing new turns up, ends in "Expected 2".
JetStatement prepareJet(detail::Connection& d, const QString& jetSql, const Params& params)
{
    if (!d.db)
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    auto catalog = std::make_unique<ConnectionCatalog>(d);
    QSet<QString> unknown;
    // Each name SQLite does not know is one parameter Jet would ask for: count them all.
    for (;;) {
        detail::JetOptions options;
        options.catalog = catalog.get();
        options.params = &params;
        options.unknownNames = unknown.isEmpty() ? nullptr : &unknown;
        JetStatement out;
        out.translation = detail::translate(jetSql, options);
        try {
            d.unknownColumn.clear();
            out.statement = std::make_unique<Statement>(d, out.translation.sql, jetSql);
        } catch (const vb::RuntimeError& e) {
            const QString name = d.unknownColumn.toUpper();
            // A name already in the set would come back in each round, so it ends the loop, as
            // does a set of 1000 names. Together these two tests bound the number of rounds.
            if (e.number() == jet::TooFewParameters && !name.isEmpty() && !unknown.contains(name) && unknown.size() < 1000) {
                unknown.insert(name);
                continue;
            }
            // With no unknown names so far this is an ordinary error and goes out unchanged.
            // Otherwise the count of missing parameters below takes precedence over whatever
            // failed in this round.
            if (unknown.isEmpty())
                throw;
        }
        if (unknown.isEmpty()) {
            out.catalog = std::move(catalog);
            return out;
        }
        qsizetype expected = unknown.size();
        // Placeholders left without a value count as missing too. Two unknown names, three
        // placeholders and one given value make 2 + (3 - 1) = 4. When the last round failed to
        // compile there is no statement, and the names alone are counted.
        if (out.statement)
            expected += std::max<qsizetype>(0, sqlite3_bind_parameter_count(out.statement->get()) - params.size());
        fail(source::database, jet::TooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(expected));
    }
}

// ---- values ----

ColumnKind columnKind(const char* declaredType)
{
    // SQLite gives no declared type for an expression, which is then read as stored. The names are
    // compared whole and without regard to case, so a type outside these lists is Plain.
    if (!declaredType)
        return ColumnKind::Plain;
    const QByteArray t = QByteArray(declaredType).toUpper();
    if (t == "BIT" || t == "BOOLEAN" || t == "YESNO")
        return ColumnKind::Boolean;
    if (t == "TINYINT" || t == "BYTE")
        return ColumnKind::Byte;
    if (t == "SMALLINT" || t == "SHORT")
        return ColumnKind::Integer;
    if (t == "DATETIME" || t == "DATE")
        return ColumnKind::Date;
    return ColumnKind::Plain;
}

// The stored value's own type leads, because SQLite does not hold a column to its declared type;
// `kind` only refines it. Thus text found in a date column comes back as text instead of failing.
vb::Variant readValue(sqlite3_stmt* st, int column, ColumnKind kind)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: return vb::Variant::null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(st, column);
        switch (kind) {
        case ColumnKind::Boolean: return vb::Variant(v != 0);
        // A value too large for the declared type is widened, not cut: breaking out of the switch
        // leads to the range test below. 40000 in an Integer column passes 32767 and becomes a
        // Long; 3,000,000,000 passes 2,147,483,647 and becomes a Double.
        case ColumnKind::Byte:
            if (v >= 0 && v <= 255)
                return vb::Variant(static_cast<uint8_t>(v));
            break;
        case ColumnKind::Integer:
            if (v >= INT16_MIN && v <= INT16_MAX)
                return vb::Variant(static_cast<int16_t>(v));
            break;
        case ColumnKind::Date: return vb::Variant(detail::dateTimeFromSerial(static_cast<double>(v)));
        case ColumnKind::Plain: break;
        }
        if (v >= INT32_MIN && v <= INT32_MAX)
            return vb::Variant(static_cast<int32_t>(v));
        return vb::Variant(static_cast<double>(v));
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, column);
        if (kind == ColumnKind::Date)
            return vb::Variant(detail::dateTimeFromSerial(v));
        return vb::Variant(v);
    }
    default: {
        // The text has to be fetched before its byte count is asked for, since the fetch may
        // convert the value to UTF-8 and the count is that of the converted form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return vb::Variant(QString::fromUtf8(p, sqlite3_column_bytes(st, column)));
    }
    }
}

// ---- Engine ----

namespace {

// The salt SQLCipher keeps in a file's first 16 bytes; empty for a file without a password.
QByteArray saltOf(const QString& path, const QString& password)
{
    // The result also tells the callers whether to key the connection. An unencrypted file opened
    // with a password is refused as foreign (3343) instead of having the password ignored.
    if (!QFileInfo(path).isFile())
        raiseNotFound(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(source::workspace, jet::FileInUse, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
    const QByteArray header = file.read(detail::kSaltSize);
    const qint64 size = file.size();
    if (header == kPlainHeader) {
        if (!password.isEmpty())
            raiseUnrecognized(path);
        return {};
    }
    // A wrong key and a foreign file look alike to SQLCipher; only ours come in whole pages.
    if (size < kPageSize || size % kPageSize != 0)
        raiseUnrecognized(path);
    if (password.isEmpty())
        fail(source::workspace, jet::NotAValidPassword, QStringLiteral("Not a valid password."));
    return header;
}

// The rows of a pragma, or its error.
QStringList pragmaRows(detail::Connection& d, const char* pragma)
{
    // An error is appended as one more row instead of thrown, as the callers are already working
    // out which error to raise for a file that does not read.
    QStringList rows;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(d.db, pragma, -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        rows << QString::fromUtf8(sqlite3_errmsg(d.db));
    sqlite3_finalize(st);
    return rows;
}

// A keyed file whose first page does not open: a wrong key fails every page's check, damage only the
// pages it hit. A file whose other pages open with the key is the password's, and damaged.
[[noreturn]] void raiseUnreadableFirstPage(detail::Connection& d)
{
    const qint64 pages = QFileInfo(d.path).size() / kPageSize;
    qint64 failed = 0;
    for (const QString& row : pragmaRows(d, "PRAGMA cipher_integrity_check"))
        if (row.startsWith(QLatin1String("HMAC verification failed for page")))
            ++failed;
    // With a wrong key each page fails: 10 failures in 10 pages mean 3031. One failure in 10 means
    // the key fits and the file is damaged, 3343. A file of a single page cannot show the
    // difference and is reported as a wrong password.
    if (pages > 1 && failed < pages)
        fail(source::workspace, jet::UnrecognizedDatabase,
             QStringLiteral("The database '%1' is damaged: its first page cannot be read, while its other pages open with "
                            "the password.")
                 .arg(d.path));
    fail(source::workspace, jet::NotAValidPassword, QStringLiteral("Not a valid password."));
}

// A keyed file whose first page opens but which SQLite finds malformed at once: a file shorter than
// the pages its first page counts is cut short. Its pages are looked at as far as they go.
[[noreturn]] void raiseMalformed(detail::Connection& d)
{
    const qint64 pages = QFileInfo(d.path).size() / kPageSize;
    static const QRegularExpression beyond(QStringLiteral("invalid page number (\\d+)"));
    // With writable_schema on, SQLite goes past a schema it would otherwise refuse, so that
    // integrity_check gets to run at all. It reports at most 20 faults here, enough to look for a
    // page number beyond the end.
    sqlite3_exec(d.db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    const QStringList faults = pragmaRows(d, "PRAGMA integrity_check(20)");
    sqlite3_exec(d.db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
    for (const QString& fault : faults) {
        const QRegularExpressionMatch m = beyond.match(fault);
        // A file of 8,192 bytes has 8 pages; a fault naming page 12 shows that content was lost
        // from its end. Other faults leave the plain 3343 after the loop.
        if (m.hasMatch() && m.captured(1).toLongLong() > pages)
            fail(source::workspace, jet::UnrecognizedDatabase,
                 QStringLiteral("The database '%1' is damaged: it is cut short, its %2 pages end before the pages it "
                                "holds.")
                     .arg(d.path)
                     .arg(pages));
    }
    raiseUnrecognized(d.path);
}

// The first read decrypts the first page: a wrong key shows here.
void checkReadable(detail::Connection& d, bool keyed)
{
    // Uses the bare API and not Statement, because the raw result code decides the error and
    // raiseLast would already have mapped it to a Jet number.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(d.db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(d.db);
    sqlite3_finalize(st);
    if ((rc & 0xFF) == SQLITE_NOTADB && keyed)
        raiseUnreadableFirstPage(d);
    if ((rc & 0xFF) == SQLITE_BUSY)
        fail(source::workspace, jet::FileInUse, QStringLiteral("Could not use '%1'; file already in use.").arg(d.path));
    if ((rc & 0xFF) == SQLITE_CORRUPT && keyed)
        raiseMalformed(d);
    if (rc != SQLITE_OK)
        raiseUnrecognized(d.path);
}

// The order JETTEXT gives text, as the file's user_version records it: an index keeps its entries in
// the order of the collation it was built under, and a lookup under another order misses rows.
// 1: by code for symbols (files made before the word sort); 2: Windows' word sort.
constexpr int kCollationVersion = 2;

// SQLite's user_version is 0 in a file where it was never set, so such a file counts as older than
// either recorded order and is reindexed.
int collationVersion(detail::Connection& d)
{
    Statement st(d, QStringLiteral("PRAGMA user_version"), QStringLiteral("PRAGMA user_version"));
    return st.step() ? sqlite3_column_int(st.get(), 0) : 0;
}

// A file indexed under an older order is reindexed when it is opened, before any statement reads an
// index. The new version is written in the same transaction as the rebuilt indexes, so a process
// killed on the way leaves the file as it was, to be reindexed at the next open.
void reindexUnderCurrentOrder(detail::Connection& d)
{
    // A file nobody may write (an installed program folder) is read as it is.
    if (sqlite3_db_readonly(d.db, "main") == 1 || collationVersion(d) >= kCollationVersion)
        return;
    // IMMEDIATE takes the write lock now, so the version read next cannot change before the
    // commit. It stands outside the try because a refused BEGIN leaves nothing to roll back; that
    // refusal goes to whoever is opening the file.
    d.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (collationVersion(d) < kCollationVersion) {  // unless another connection did it meanwhile
            d.exec(QStringLiteral("REINDEX JETTEXT"));
            d.exec(QStringLiteral("PRAGMA user_version = %1").arg(kCollationVersion));
        }
        d.exec(QStringLiteral("COMMIT"));
    } catch (const vb::RuntimeError&) {
        // SQLite may have rolled back by itself after a severe error such as a full disk. The
        // rollback's own result is ignored so that the first error is the one rethrown.
        if (!sqlite3_get_autocommit(d.db))
            sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

[[noreturn]] void raiseInUse(const QString& path, const QString& holders = {})
{
    if (holders.isEmpty())
        fail(source::workspace, jet::FileInUse, QStringLiteral("Could not use '%1'; file already in use.").arg(path));
    fail(source::workspace, jet::FileInUse,
         QStringLiteral("Could not use '%1'; file already in use by %2.").arg(path, holders));
}

// A connection's shared lock waits as long as SQLite waits for a busy file; sole use does not wait.
// Where no lock file can be made (a read-only folder) nothing can replace the file either, so a
// connection goes on without one; sole use never does.
void lockFor(detail::Connection& d, const QString& path, detail::LockFile::Kind kind)
{
    // With kBusyTimeoutMs at 150, a shared lock is tried for 150 ms and sole use once. Sole use
    // taken through SoleUse does not pass here and brings its own patience.
    const auto patience = kind == detail::LockFile::Kind::Shared ? std::chrono::milliseconds(kBusyTimeoutMs)
                                                                  : std::chrono::milliseconds(0);
    const detail::LockFile::Outcome outcome = d.lock.take(path, kind, patience);
    if (outcome == detail::LockFile::Outcome::InUse ||
        (outcome == detail::LockFile::Outcome::Unlockable && kind == detail::LockFile::Kind::Sole))
        raiseInUse(path, d.lock.holders());
}

}  // namespace

// Opens a connection with the lock it needs; none when its caller holds sole use.
Database Engine::openConnection(const QString& path, bool readOnly, const QString& connect, ConnectionLock lock)
{
    if (!QFileInfo(path).isFile())
        raiseNotFound(path);
    Database database;
    database.d = std::make_unique<Database::Data>();
    // Locked before the header is read: a file replaced meanwhile would bring another salt.
    if (lock != ConnectionLock::None)
        lockFor(*database.d, path,
                lock == ConnectionLock::Sole ? detail::LockFile::Kind::Sole : detail::LockFile::Kind::Shared);
    Connect c{path, passwordOf(connect), {}, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE};
    c.salt = saltOf(path, c.password);
    connectTo(*database.d, c);
    checkReadable(*database.d, !c.salt.isEmpty());
    keepPages(*database.d);
    reindexUnderCurrentOrder(*database.d);
    return database;
}

Database Engine::openDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    Database database =
        openConnection(path, readOnly, connect, exclusive ? ConnectionLock::Sole : ConnectionLock::Shared);
    if (exclusive) {
        // Keeps the lock it takes until the database closes.
        try {
            // The mode alone locks nothing; it only stops SQLite from giving locks back. The empty
            // exclusive transaction then takes the file's lock, and the COMMIT leaves it held. A
            // failure in any of the three is reported as 3045.
            database.d->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            database.d->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            database.d->exec(QStringLiteral("COMMIT"));
        } catch (const vb::RuntimeError&) {
            raiseInUse(path);
        }
    }
    return database;
}

Database Engine::openDatabase(const SoleUse& held, const QString& connect)
{
    // The connection takes no lock since the caller's sole use already keeps others out, and would
    // keep this connection out as well. `held` therefore has to stay held until the returned
    // database is closed.
    if (!held.held())
        fail(source::engine, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    return openConnection(held.path(), false, connect, ConnectionLock::None);
}

Database Engine::createDatabase(const QString& path, const QString& connect)
{
    const QFileInfo info(path);
    if (info.exists())
        fail(source::workspace, jet::DatabaseExists, QStringLiteral("Database already exists."));
    if (!info.absoluteDir().exists())
        fail(source::workspace, jet::InvalidPath, QStringLiteral("'%1' isn't a valid path.").arg(info.absolutePath()));
    Connect c{path, passwordOf(connect), {}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
    // A database without a password gets no salt, and connectTo then sets no key. The salt is made
    // here because there is no file yet to read one from.
    if (!c.password.isEmpty())
        c.salt = detail::newSalt();
    Database database;
    database.d = std::make_unique<Database::Data>();
    // Locked before SQLite creates the file, so that whoever wants sole use of this path is kept
    // out from the first byte.
    lockFor(*database.d, path, detail::LockFile::Kind::Shared);
    connectTo(*database.d, c);
    keepPages(*database.d);
    // Writes the first page, and with it the salt, so that the file is complete from the start.
    database.d->exec(QStringLiteral("PRAGMA user_version = %1").arg(kCollationVersion));
    return database;
}

void Engine::compactDatabase(const QString& src, const QString& dst, const QString& connect)
{
    // A first test, before any lock is taken. It is repeated under the lock in the overload below,
    // since a file may appear in between.
    if (QFileInfo::exists(dst))
        fail(source::engine, jet::DatabaseExists, QStringLiteral("Database already exists."));
    const SoleUse from(src);
    const SoleUse to(dst);
    compactDatabase(from, to, connect);
}

// Exports the source into a fresh file through an attached database. The steps depend on their
// order: create, attach, export, detach, close, flush. Both sole uses stay with the caller, who
// can go on to put the copy in place with no gap in which another process could open either file.
void Engine::compactDatabase(const SoleUse& src, const SoleUse& dst, const QString& connect)
{
    if (!src.held() || !dst.held())
        fail(source::engine, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    Database from = openConnection(src.path(), false, connect, ConnectionLock::None);
    const QString target = dst.path();
    // The copy starts as an empty file, which SQLite takes for an empty database; ATTACH would not create it.
    QFile created(target);
    // NewOnly makes creation fail if the file exists, so a file that appeared since the test is
    // not overwritten.
    if (QFileInfo::exists(target) || !created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(source::engine, jet::DatabaseExists, QStringLiteral("Database already exists."));
    created.close();
    const QString password = passwordOf(connect);
    // The copy keeps the password but gets a salt of its own, so its raw key differs from the
    // source's and is derived anew.
    const QByteArray key = password.isEmpty() ? QByteArray() : detail::rawKey(password, detail::newSalt(), target);
    try {
        {
            // The inner block finalizes the ATTACH statement before the export starts. Path and
            // key are bound as parameters, so quotes in either need no escaping.
            Statement attach(*from.d, QStringLiteral("ATTACH DATABASE ?1 AS jet_compact KEY ?2"), QStringLiteral("ATTACH"));
            attach.bind({vb::Variant(target), vb::Variant(QString::fromLatin1(key))});
            attach.step();
        }
        from.d->exec(QStringLiteral("SELECT sqlcipher_export('jet_compact')"));
        from.d->exec(QStringLiteral("DETACH DATABASE jet_compact"));
        from.close();
        fsyncFile(target);
    } catch (const vb::RuntimeError& e) {
        // The connection is closed first, which also lets go of the attached copy, before that
        // copy is deleted. The error keeps its number and text but is raised again with the engine
        // as its source.
        from.close();
        dst.removeDatabase();  // ours, unfinished, with whatever journal a full disk left of it
        fail(source::engine, e.number(), e.description());
    }
}

void Engine::backupDatabase(const QString& src, const SoleUse& dst, const QString& connect,
                            std::chrono::milliseconds patience)
{
    if (!dst.held())
        fail(source::engine, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    const QString target = dst.path();
    if (QFileInfo::exists(target))
        fail(source::engine, jet::DatabaseExists, QStringLiteral("Database already exists."));
    Database from = openConnection(src, false, connect, ConnectionLock::Shared);
    Database to;
    try {
        // The copy takes the source's key and salt: it opens as the source does, with no new derivation.
        Connect c{target, passwordOf(connect), {}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
        // Read under the shared lock that `from` holds, so the header belongs to the same file
        // that is being copied.
        c.salt = saltOf(src, c.password);
        to.d = std::make_unique<Database::Data>();
        connectTo(*to.d, c);
        // A read transaction is the snapshot; it waits out a writer's commit, within the bound.
        sqlite3_busy_timeout(from.d->db, static_cast<int>(std::max<long long>(patience.count(), kBusyTimeoutMs)));
        from.d->exec(QStringLiteral("BEGIN"));
        // A plain BEGIN takes no lock; the first read does. Without this SELECT the snapshot would
        // start only inside the backup, and a busy source would show up there instead.
        from.d->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // SQLite records a backup's errors on the destination connection, which is why the
        // failures here are raised through `to` and not `from`.
        sqlite3_backup* backup = sqlite3_backup_init(to.d->db, "main", from.d->db, "main");
        if (!backup)
            to.d->raiseLast(sqlite3_errcode(to.d->db), QStringLiteral("backup"));
        // -1 copies all pages in one step, within the one read transaction, so no commit by
        // another connection can fall between two parts of the copy.
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            // A page that does not read back (SQLCipher's page check fails as a plain error) is damage.
            if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) {
                // A lock conflict says nothing about the file's condition, so only other failures
                // lead to the full check. At most the first three faults go into the message; if
                // none is found, the backup's own error is raised.
                const QStringList faults = from.integrityFaults();
                if (!faults.isEmpty())
                    fail(source::database, jet::UnrecognizedDatabase,
                         QStringLiteral("The database '%1' is damaged: %2.").arg(src, faults.mid(0, 3).join(QStringLiteral("; "))));
            }
            to.d->raiseLast(rc, QStringLiteral("backup"));
        }
        from.d->exec(QStringLiteral("COMMIT"));
        from.close();
        to.close();
        fsyncFile(target);
    } catch (const vb::RuntimeError&) {
        // Both handles are closed before the unfinished copy is removed, so that SQLite does not
        // go on working with a deleted file.
        to.close();
        from.close();
        dst.removeDatabase();
        throw;
    }
}

QString lockHolders(const QString& path) { return detail::lockHoldersOf(path); }

// ---- SoleUse ----

struct SoleUse::Hold {
    // A SoleUse without a Hold holds nothing: that is its state when default-constructed, moved
    // from or released, and held() and path() test for it.
    QString path;
    detail::LockFile lock;
};

SoleUse::SoleUse() = default;

SoleUse::SoleUse(const QString& path) : SoleUse(path, std::chrono::milliseconds(0)) {}

SoleUse::SoleUse(const QString& path, std::chrono::milliseconds patience) : d(std::make_unique<Hold>())
{
    d->path = path;
    // Any outcome but Taken refuses, including a folder where no lock file can be made. A shared
    // connection goes on in that case, but replacing or removing a file without the lock could
    // leave others writing to the old one.
    if (d->lock.take(path, detail::LockFile::Kind::Sole, patience) != detail::LockFile::Outcome::Taken)
        raiseInUse(path, d->lock.holders());
}

SoleUse::~SoleUse() = default;
SoleUse::SoleUse(SoleUse&&) noexcept = default;
SoleUse& SoleUse::operator=(SoleUse&&) noexcept = default;

bool SoleUse::held() const { return d && d->lock.held(); }

QString SoleUse::path() const { return d ? d->path : QString(); }

// Destroying the Hold drops the lock and the path together, so path() is empty afterwards. Calling
// it twice does no harm.
void SoleUse::release() { d.reset(); }

void SoleUse::removeDatabase() const
{
    if (!held())
        fail(source::engine, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    // A file that is not there counts as removed. The database goes first, so if it cannot be
    // deleted, its journal is still beside it for SQLite to recover from. The lock stays held
    // afterwards.
    for (const QString& file : {d->path, d->path + QStringLiteral("-journal")})
        if (QFileInfo::exists(file) && !QFile::remove(file))
            fail(source::engine, jet::DiskError, QStringLiteral("Disk or network error."));
}

void SoleUse::replaceWith(SoleUse& replacement) const
{
    if (!held() || !replacement.held())
        fail(source::engine, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    const QByteArray from = QFile::encodeName(replacement.path());
    const QByteArray to = QFile::encodeName(d->path);
    // Flushed before the rename: otherwise a power cut could leave the new name in place with
    // contents that never reached the disk.
    fsyncFile(replacement.path());
    // The mask drops the file type and keeps the permission bits: 0100640 & 07777 is 0640. Setting
    // them before the rename means the file never stands under its final name with other
    // permissions. Where no file was there before, the replacement keeps its own.
    struct stat original = {};
    if (::stat(to.constData(), &original) == 0)
        ::chmod(from.constData(), original.st_mode & 07777);
    // rename swaps the name in one step, so another process finds either the old file or the new
    // one. It works only within one file system; across two it fails and is raised as 3043, with
    // both files still where they were.
    if (::rename(from.constData(), to.constData()) != 0)
        fail(source::engine, jet::DiskError, QStringLiteral("Disk or network error."));
    // The rename is durable only once the folder is.
    const int folder = ::open(QFile::encodeName(QFileInfo(d->path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // The replacement's path no longer names a file, so its lock has nothing left to guard. This
    // object's own lock stays, and now covers the new file.
    replacement.release();
}

// ---- Database ----

Database::Database() = default;
Database::~Database() { close(); }
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&& o) noexcept
{
    // Written out because a defaulted assignment would drop the old Data without the rollback that
    // close() does. The self test keeps `x = std::move(x)` from closing the database it is meant
    // to keep.
    if (this != &o) {
        close();
        d = std::move(o.d);
    }
    return *this;
}

bool Database::isOpen() const { return d && d->db; }

QString Database::name() const { return d ? d->path : QString(); }

void Database::close()
{
    // Safe to repeat: a closed or moved-from database has no Data. SQLite's autocommit flag is
    // asked as well as the depth, since SQLite may have ended the transaction itself after an
    // error.
    if (!d)
        return;
    // An open transaction ends with the database, undone.
    if (d->db && d->transactionDepth > 0 && !sqlite3_get_autocommit(d->db))
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
    d.reset();
}

// SELECT ... INTO: a new table with the fields of the rows, then the rows.
long Database::makeTable(const QString& jetSql, const Params& params)
{
    // The SELECT is compiled here for its column names and types and is not run; the rows come
    // from the INSERT further down.
    JetStatement prepared = prepareJet(*d, jetSql, params);
    const detail::JetTranslation& t = prepared.translation;
    const Statement& st = *prepared.statement;
    TableDef table = createTableDef(t.makeTable);
    for (int c = 0; c < st.columns(); ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), c));
        const char* declared = sqlite3_column_decltype(st.get(), c);
        Field f;
        // A column taken straight from a table keeps its declared type and size. An expression has
        // none and gets the type the translation worked out: in SELECT Name, Price * 2 AS P INTO
        // T, a P known to be a number becomes a Double. An unknown type becomes a Memo, which has
        // no length limit.
        if (declared) {
            f = fieldFromDeclared(name, QString::fromUtf8(declared));
        } else {
            f.name = name;
            const auto type = static_cast<size_t>(c) < t.columns.size() ? t.columns[static_cast<size_t>(c)].type
                                                                        : detail::JetType::Unknown;
            f.type = type == detail::JetType::Date     ? dbDate
                     : type == detail::JetType::Bool   ? dbBoolean
                     : type == detail::JetType::Number ? dbDouble
                     : type == detail::JetType::Text   ? dbText
                                                       : dbMemo;
            f.size = f.type == dbText ? 255 : 0;
        }
        // The source rows may hold empty texts, and a field that forbids them would make the copy
        // fail.
        f.allowZeroLength = true;
        table.fields.push_back(f);
    }
    // `st` refers to this statement and is unusable from here on, so names and types had to be
    // collected first. `t` belongs to the translation and stays valid for the INSERT.
    prepared.statement.reset();
    appendTableDef(table);
    // The rows are matched to the new fields by position, which holds because the loop above added
    // one field for each column in order.
    Statement insert(*d, QStringLiteral("INSERT INTO `%1` SELECT * FROM (%2)").arg(QString(t.makeTable).replace(QLatin1Char('`'), QLatin1String("``")), t.sql), jetSql);
    insert.bind(params);
    // Taken after the table was made, so that only the copied rows are counted.
    const int before = sqlite3_total_changes(d->db);
    while (insert.step()) {
    }
    return detail::rowsChangedSince(d->db, before);
}

long Database::execute(const QString& jetSql, const Params& params)
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    const QStringView head = QStringView(jetSql).trimmed();
    // Jet's CREATE and ALTER are carried out by runDdl. When parseDdl does not take the text, it
    // goes on to the ordinary path below and is translated like any other statement.
    if (head.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) || head.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive))
        if (std::optional<detail::JetDdl> ddl = detail::parseDdl(jetSql)) {
            runDdl(*this, std::move(*ddl));
            return 0;
        }
    JetStatement prepared = prepareJet(*d, jetSql, params);
    // Tested before the column count, because a SELECT ... INTO has columns too and would be
    // refused as a plain SELECT. makeTable compiles the text again for itself, so this statement
    // is dropped first.
    if (!prepared.translation.makeTable.isEmpty()) {
        prepared.statement.reset();
        return makeTable(jetSql, params);
    }
    Statement& st = *prepared.statement;
    // Having result columns is what marks a SELECT; it is refused before anything is bound or run.
    if (st.columns() > 0)
        fail(source::database, jet::CannotExecuteSelect, QStringLiteral("Cannot execute a select query."));
    st.bind(params);
    const int before = sqlite3_total_changes(d->db);
    while (st.step()) {
    }
    return detail::rowsChangedSince(d->db, before);
}

void Database::attach(const QString& path, const QString& alias, const QString& connect)
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    // The alias is written into the SQL text itself, where a parameter cannot stand, so nothing
    // but letters, digits and underscores gets through.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(alias).hasMatch())
        fail(source::database, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    if (d->transactionDepth > 0)
        fail(source::database, jet::InvalidOperation, QStringLiteral("Invalid operation."));
    if (!QFileInfo(path).isFile())
        raiseNotFound(path);
    // Locked before its header is read, as an open does: compaction and restore keep out of it.
    detail::LockFile lock;
    if (lock.take(path, detail::LockFile::Kind::Shared, std::chrono::milliseconds(kBusyTimeoutMs)) ==
        detail::LockFile::Outcome::InUse)
        raiseInUse(path);
    const QString password = passwordOf(connect);
    const QByteArray salt = saltOf(path, password);
    const QByteArray key = salt.isEmpty() ? QByteArray() : detail::rawKey(password, salt, path);
    // The first read decrypts its first page: a wrong key shows here, not in the middle of a write.
    try {
        {
            Statement attach(*d, QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ?2").arg(alias), QStringLiteral("ATTACH"));
            attach.bind({vb::Variant(path), vb::Variant(QString::fromLatin1(key))});
            attach.step();
        }
        d->exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(alias));
    } catch (const vb::RuntimeError& e) {
        // Run without checking its result: when the ATTACH itself failed there is nothing to
        // detach, and that second failure must not hide the first.
        sqlite3_exec(d->db, QStringLiteral("DETACH DATABASE %1").arg(alias).toUtf8().constData(), nullptr, nullptr, nullptr);
        // The statement errors are turned into those of an open. An unreadable first page in a
        // file with a salt means the password (3031), a lock means the file is in use (3045), and
        // the rest is a foreign file (3343).
        if (e.number() == jet::UnrecognizedDatabase && !salt.isEmpty())
            fail(source::workspace, jet::NotAValidPassword, QStringLiteral("Not a valid password."));
        if (e.number() == jet::Locked)
            raiseInUse(path);
        raiseUnrecognized(path);
    }
    d->attachedLocks.push_back(std::move(lock));
}

// Nested transactions are savepoints inside the outermost one.
void Database::beginTrans()
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    // Depth 0 runs BEGIN, depth 1 SAVEPOINT jet_1, depth 2 SAVEPOINT jet_2. The depth rises only
    // after the statement succeeded, so a refused BEGIN leaves no transaction to commit.
    d->exec(d->transactionDepth == 0 ? QStringLiteral("BEGIN")
                                     : QStringLiteral("SAVEPOINT jet_%1").arg(d->transactionDepth));
    ++d->transactionDepth;
}

void Database::beginExclusiveTrans()
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    if (d->transactionDepth > 0)
        fail(source::database, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    d->exec(QStringLiteral("BEGIN IMMEDIATE"));
    d->transactionDepth = 1;
}

void Database::commitTrans()
{
    if (!isOpen() || d->transactionDepth == 0)
        fail(source::database, jet::NoTransaction,
              QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    // Undoes the numbering of beginTrans: at depth 2 the level is 1 and jet_1 is released, at
    // depth 1 it is 0 and COMMIT runs. If that COMMIT finds the file busy, the depth is unchanged
    // and the caller may commit again or roll back.
    const int level = d->transactionDepth - 1;
    d->exec(level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE jet_%1").arg(level));
    d->transactionDepth = level;
}

void Database::rollback()
{
    if (!isOpen() || d->transactionDepth == 0)
        fail(source::database, jet::NoTransaction,
              QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    const int level = d->transactionDepth - 1;
    // Lowered before the statements run, the reverse of commitTrans, so this level counts as ended
    // even when one of them throws.
    d->transactionDepth = level;
    if (level == 0) {
        // SQLite may have ended the transaction itself after an error.
        if (!sqlite3_get_autocommit(d->db))
            d->exec(QStringLiteral("ROLLBACK"));
    } else {
        d->exec(QStringLiteral("ROLLBACK TO jet_%1").arg(level));
        // ROLLBACK TO undoes the changes but leaves the savepoint open. Without the RELEASE, the
        // next beginTrans at this depth would stack a second jet_1 on the old one.
        d->exec(QStringLiteral("RELEASE jet_%1").arg(level));
    }
}

QStringList Database::integrityFaults()
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    QStringList faults;
    // An SQLCipher without the second pragma takes it for an unknown one and answers nothing.
    for (const char* pragma : {"PRAGMA integrity_check", "PRAGMA cipher_integrity_check"}) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(d->db, pragma, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const QString line = QString::fromUtf8(text ? text : "");
                if (line != QLatin1String("ok"))
                    faults << line;
            }
        }
        if (rc != SQLITE_DONE)
            faults << QString::fromUtf8(sqlite3_errmsg(d->db));
        sqlite3_finalize(st);
    }
    return faults;
}

bool Database::inTransaction() const { return isOpen() && d->transactionDepth > 0; }

qint64 Database::lastInsertedRow() const { return isOpen() ? sqlite3_last_insert_rowid(d->db) : 0; }

int compareText(QStringView a, QStringView b) { return detail::compareText(a, b); }

}  // namespace dao
