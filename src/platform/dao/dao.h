#pragma once
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A DAO-like layer over SQLCipher: one encrypted file per database, opened by path and connect string
// ("MS Access;PWD=..."), recordsets over SELECTs, statements with bound parameters, Jet's SQL dialect.
// Every failure is a vb::RuntimeError with source "DAO.Database" (or the like) and Jet's number.
namespace dao {

using Params = QList<vb::Variant>;

// Field types as DAO numbers them.
enum FieldType : int {
    dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6, dbDouble = 7,
    dbDate = 8, dbText = 10, dbMemo = 12,
};
constexpr long dbAutoIncrField = 16;

// Jet's error numbers the system relies on.
namespace jet {
constexpr long CouldNotFindFile = 3024;       // "Could not find file '...'."
constexpr long NotAValidPassword = 3031;      // "Not a valid password."
constexpr long FileInUse = 3045;              // "Could not use '...'; file already in use."
constexpr long UnrecognizedDatabase = 3343;   // "Unrecognized database format '...'."
constexpr long FieldTooSmall = 3163;          // "The field is too small to accept the amount of data you attempted to add. ..."
constexpr long ItemNotFound = 3265;           // "Item not found in this collection."
constexpr long NoCurrentRecord = 3021;        // "No current record."
constexpr long Locked = 3260;                 // "Couldn't update; currently locked by user '...' on machine '...'."
constexpr long TableExists = 3010;            // "Table '...' already exists."
constexpr long SyntaxError = 3075;            // "Syntax error ... in query expression '...'."
constexpr long DuplicateKey = 3022;           // "The changes you requested to the table were not successful because they would create duplicate values ..."
constexpr long ZeroLength = 3315;             // "Field '...' cannot be a zero-length string."
constexpr long CannotOpenMore = 3048;
constexpr long ReservedError = 3000;          // "Reserved error (...); there is no message for this error."
constexpr long InvalidArgument = 3001;        // "Invalid argument."
constexpr long ObjectExists = 3012;           // "Object '...' already exists."
constexpr long ReadOnly = 3027;               // "Cannot update. Database or object is read-only."
constexpr long NoTransaction = 3034;          // "You tried to commit or rollback a transaction without first beginning a transaction."
constexpr long DiskError = 3043;              // "Disk or network error."
constexpr long InvalidPath = 3044;            // "'...' isn't a valid path."
constexpr long TooFewParameters = 3061;       // "Too few parameters. Expected n."
constexpr long CannotExecuteSelect = 3065;    // "Cannot execute a select query."
constexpr long InputTableNotFound = 3078;     // "The database engine cannot find the input table or query '...'. ..."
constexpr long AmbiguousField = 3079;         // "The specified field '...' could refer to more than one table ..."
constexpr long CharactersAfterEnd = 3142;     // "Characters found after end of SQL statement."
constexpr long DuplicateField = 3191;         // "Cannot define field more than once."
constexpr long DatabaseExists = 3204;         // "Database already exists."
constexpr long NoFieldsDefined = 3264;        // "No field defined--cannot append TableDef or Index."
constexpr long RequiredNull = 3314;           // "The field '...' cannot contain a Null value because the Required property ..."
constexpr long ValidationRule = 3317;         // "One or more values are prohibited by the validation rule ..."
constexpr long ObjectInvalid = 3420;          // "Object invalid or no longer set."
constexpr long UndefinedFunction = 3085;      // "Undefined function '...' in expression."
constexpr long DataTypeMismatch = 3464;       // "Data type mismatch in criteria expression."
constexpr long NumericOverflow = 3349;        // "Numeric field overflow."
constexpr long UnknownInsertField = 3127;     // "The INSERT INTO statement contains the following unknown field name: ..."
constexpr long InvalidOperation = 3219;       // "Invalid operation."
constexpr long QueryTooComplex = 3360;        // "Query is too complex."
constexpr long NotInAggregate = 3122;         // "You tried to execute a query that does not include the specified expression ..."
constexpr long CreateTableSyntax = 3290;      // "Syntax error in CREATE TABLE statement."
constexpr long FieldDefinitionSyntax = 3292;  // "Syntax error in field definition."
}  // namespace jet

struct Field {
    QString name;
    int type = dbText;
    int size = 0;             // Text(n): n; others 0
    long attributes = 0;      // dbAutoIncrField for AutoNumber
    bool allowZeroLength = false;
    bool required = false;
};

struct TableDef {
    QString name;
    std::vector<Field> fields;
    Field& createField(const QString& name, int type, int size = 0);  // appended to fields
};

class Database;

// The rows of one SELECT, read when opened. Fields are found by name without regard to case.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    bool isOpen() const;
    bool eof() const;
    bool bof() const;
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    long recordCount() const;           // rows reached so far, as DAO (all rows after moveLast); here all rows
    int fieldCount() const;
    QString fieldName(int index) const;
    vb::Variant field(int index) const;
    vb::Variant operator[](const QString& name) const;  // 3265 for an unknown name, 3021 at EOF/BOF
    void close();

private:
    friend class Database;
    struct Data;
    const Data& data() const;  // 3420 once closed
    std::unique_ptr<Data> d;
};

// A statement prepared once and run again with new parameters, for work over many rows (a bulk
// import, an export, a search) where preparing or reading a whole row set each time would cost more
// than the rows themselves. A SELECT's rows are read one at a time. It must be closed (or destroyed)
// before its database closes. Errors are those of Database::execute and openRecordset.
class Query {
public:
    Query();
    ~Query();
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;

    bool isOpen() const;
    // Binds the parameters and runs the statement. One that returns no rows runs to its end and gives
    // the rows affected; a SELECT then stands before its first row and gives 0.
    long run(const Params& params = {});
    // The same for a statement whose parameters are all texts, given in UTF-8 (none Null): no value is
    // converted or copied on the way.
    long runTexts(const std::vector<QByteArrayView>& utf8);
    bool next();                          // the SELECT's next row; false after the last
    int fieldCount() const;
    QString fieldName(int index) const;
    vb::Variant field(int index) const;   // as a Recordset gives it; 3021 without a current row
    bool isNull(int index) const;
    QString text(int index) const;        // the value as text, "" for Null
    // The stored text as UTF-8 without a copy, valid until the next step; Null gives an empty view and
    // a number SQLite's own rendering of it.
    QByteArrayView utf8(int index) const;
    void reset();                         // ends the current run (a read ends with it)
    void close();

private:
    friend class Database;
    struct Data;
    std::unique_ptr<Data> d;
};

class Database {
public:
    Database();
    ~Database();  // closes
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    bool isOpen() const;
    QString name() const;  // the path it was opened with

    Recordset openRecordset(const QString& jetSql, const Params& params = {});
    long execute(const QString& jetSql, const Params& params = {});  // rows affected
    Query prepare(const QString& jetSql);
    // SQLite's own dialect, untranslated: the layer's own schema objects (triggers, full-text indexes)
    // and the statements that read them. Values still come as parameters.
    long executeNative(const QString& sql, const Params& params = {});
    Query prepareNative(const QString& sql);

    // Schema: tables, fields and stored queries.
    TableDef createTableDef(const QString& name) const;  // nothing written until appendTableDef
    void appendTableDef(const TableDef& table);          // 3010 when it exists
    void appendField(const QString& table, const Field& field);
    bool tableExists(const QString& name) const;
    QStringList tableNames() const;
    QStringList fieldNames(const QString& table) const;
    Field fieldInfo(const QString& table, const QString& field) const;  // type, size and rules as created
    void createQueryDef(const QString& name, const QString& jetSql);  // stored query, readable as a table
    bool queryDefExists(const QString& name) const;

    // Opens another database file on this connection under `alias` (a plain name), keyed with the
    // connect string's password, holding its own shared lock on that file until this database closes.
    // Its tables are named as in their own file (this file must have none of the same name); one
    // transaction then commits both files together or neither. Not inside a transaction (3219).
    // Errors are those openDatabase raises for that file.
    void attach(const QString& path, const QString& alias, const QString& connect);

    // Transactions (DAO keeps them on the workspace; one connection per database here).
    void beginTrans();
    void commitTrans();
    void rollback();
    bool inTransaction() const;
    // The row number of the row this connection inserted last.
    qint64 lastInsertedRow() const;

    // SQLite's full check of the file (every page, index and row, text compared as the collation
    // compares it), and with SQLCipher 4 each page's authentication: the faults it finds, none
    // for a whole file.
    QStringList integrityFaults();

    // Takes the database's write lock now (BEGIN IMMEDIATE): serialises a check-then-write against
    // other connections. Ended by commitTrans or rollback.
    void beginExclusiveTrans();

    void close();

private:
    friend class Engine;
    long makeTable(const QString& jetSql, const Params& params);
    struct Data;
    std::unique_ptr<Data> d;
};

// Sole use of a database file. Every open connection holds a shared lock on the lock file beside its
// database ("rivedor.ldb" beside "rivedor.mdb"), as Jet's lock file did; sole use is granted only while
// no connection of any process has the file open, and keeps new ones out (3045) until it is released.
// Whatever replaces or removes a database file holds it from before the file is read until the new one
// is in place, so no process is left writing to a file that is no longer there.
class SoleUse {
public:
    SoleUse();  // holds nothing
    // 3045 "Could not use '<path>'; file already in use." at once when the file is open or held
    // elsewhere (or no lock can be taken in its folder). The file itself need not exist.
    explicit SoleUse(const QString& path);
    // As above, waiting up to `patience` for those who have the file open to close it; no new
    // connection comes in meanwhile (they wait, 3045 after their own short wait). The refusal names
    // who is in the way, as far as their lock file says: "... file already in use by user 'u' on
    // machine 'm' (process p)."
    SoleUse(const QString& path, std::chrono::milliseconds patience);
    ~SoleUse();  // releases
    SoleUse(SoleUse&&) noexcept;
    SoleUse& operator=(SoleUse&&) noexcept;

    bool held() const;
    QString path() const;
    void release();

    // Removes the database file and its rollback journal, as for a copy that is to be thrown away.
    void removeDatabase() const;
    // Puts the flushed file of `replacement` (held as well) in this file's place with one rename,
    // with this file's permissions, and flushes the folder; then releases `replacement`. The file is
    // never missing and never half-written, whatever happens on the way.
    void replaceWith(SoleUse& replacement) const;

private:
    struct Hold;
    std::unique_ptr<Hold> d;
};

class Engine {
public:
    // Opens a database file. A missing file is 3024, a wrong password 3031, a foreign file 3343; a file
    // under sole use elsewhere is 3045 (after a short wait); a file another connection holds locked
    // raises 3260/3045 on the statement that needs the lock. `exclusive` takes sole use of the file
    // for as long as the database stays open.
    static Database openDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect);
    static Database openDatabase(const QString& path, const QString& connect) {
        return openDatabase(path, false, false, connect);
    }
    // Opens a file whose sole use the caller holds, to read or check it before it replaces another or
    // is replaced; the connection takes no lock of its own. 3420 when the sole use is not held.
    static Database openDatabase(const SoleUse& held, const QString& connect);
    // Creates a new, empty database file keyed with the connect string's password.
    static Database createDatabase(const QString& path, const QString& connect);
    // Writes a compacted copy of src to dst (dst must not exist), keyed with the same password, flushed.
    // Takes sole use of both files while it works (3045 when either is in use).
    static void compactDatabase(const QString& src, const QString& dst, const QString& connect);
    // The same for files whose sole use the caller holds and keeps (to put the copy in place after).
    static void compactDatabase(const SoleUse& src, const SoleUse& dst, const QString& connect);
    // Writes a consistent copy of src, as it stands at one moment, into dst (held by the caller,
    // which must not exist yet) with SQLite's online backup: src stays open to everyone meanwhile.
    // The copy is keyed as src is, with its salt, and flushed. Waits up to `patience` for a
    // writer's commit to end before the snapshot (3260 after it); 3045 when src is under sole use.
    static void backupDatabase(const QString& src, const SoleUse& dst, const QString& connect,
                               std::chrono::milliseconds patience);

private:
    enum class ConnectionLock { None, Shared, Sole };
    static Database openConnection(const QString& path, bool readOnly, const QString& connect, ConnectionLock lock);
};

// Who has `path` open or under sole use, as far as the lock file beside it tells (see SoleUse):
// "user 'u' on machine 'm' (process p)", several joined by ", ", or "another program"; empty when
// nobody holds it.
QString lockHolders(const QString& path);

// The Jet SQL dialect rewritten for SQLite; literals and bracketed names untouched. Exposed for tests and benchmarks.
QString translateJetSql(const QString& jetSql);

// Whether the text, put between # and #, is a date literal the dialect reads ("12/31/2006", "2006-12-31 10:30 PM").
bool isDateLiteral(const QString& inside);

// "MS Access;PWD=secret" -> "secret"
QString passwordOf(const QString& connect);

// Where keys derived from a password may be kept beyond the process, so that a later process opens
// the same file without deriving its key again. A key is asked for by the file's salt and a derivation
// id (a hash of the password and the derivation's settings, never the password); `find` answers the
// raw key or nothing. `keep` is told each key the process derives, with the file it was derived for,
// so that a store can drop the keys of files that are gone. Either may be left empty.
struct KeyStore {
    std::function<QByteArray(const QByteArray& salt, const QByteArray& derivationId)> find;
    std::function<void(const QByteArray& salt, const QByteArray& derivationId, const QByteArray& key, const QString& file)> keep;
};
void setKeyStore(KeyStore store);
// How many keys this process has derived (benchmarks and tests).
int keysDerived();
// Forgets the keys this process holds in memory, as a new process starts (tests).
void forgetDerivedKeys();
// Sets up the database engine (the cipher library and its file format) ahead of the first open, so
// that a program can do it on another thread while it starts. The first open does it otherwise.
void prepareEngine();

}  // namespace dao
