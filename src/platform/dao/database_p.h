#pragma once
// Internal to the dao sources: the connection behind a Database and one prepared statement on it.
#include "platform/dao/connection.h"
#include "platform/dao/dao.h"
#include "platform/dao/jet_sql.h"
#include "platform/dao/lock_file.h"

#include <QHash>
#include <vector>
#include <memory>

namespace dao {

namespace source {
inline const QString workspace = QStringLiteral("DAO.Workspace");
inline const QString engine = QStringLiteral("DAO.DBEngine");
inline const QString database = QStringLiteral("DAO.Database");
inline const QString recordset = QStringLiteral("DAO.Recordset");
inline const QString fields = QStringLiteral("DAO.Fields");
inline const QString tableDefs = QStringLiteral("DAO.TableDefs");
}  // namespace source

[[noreturn]] void fail(const QString& source, long number, const QString& description);

namespace detail {
struct Connection {
    sqlite3* db = nullptr;
    QString path;
    ConnectionState state;
    LockFile lock;  // released after the connection closes
    std::vector<LockFile> attachedLocks;  // one per attached file, released with the connection's
    int transactionDepth = 0;
    QString unknownColumn;  // the name of SQLite's last "no such column"

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Raises SQLite's last error as the runtime error Jet raises for it.
    [[noreturn]] void raiseLast(int rc, const QString& jetSql);
    // Runs SQL that takes no parameters and returns no rows (the layer's own statements).
    void exec(const QString& sql);
};

// The rows a statement just run changed itself, as Jet's RecordsAffected counts them: SQLite's total
// also counts what the statement's triggers (the search index's) wrote, and sqlite3_changes alone keeps
// the last count of an earlier statement when this one changed nothing.
inline long rowsChangedSince(sqlite3* db, int totalBefore)
{
    return sqlite3_total_changes(db) == totalBefore ? 0 : sqlite3_changes(db);
}
}  // namespace detail

struct Database::Data : detail::Connection {};

class Statement {
public:
    // sql is already SQLite's; jetSql is what the caller wrote, for error texts.
    Statement(detail::Connection& d, const QString& sql, const QString& jetSql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const Params& params);
    bool step();  // true while a row is there
    sqlite3_stmt* get() const { return st_; }
    int columns() const { return sqlite3_column_count(st_); }

private:
    detail::Connection& d_;
    QString jetSql_;
    sqlite3_stmt* st_ = nullptr;
};

// The columns of tables and stored queries, read once per statement from SQLite's schema.
class ConnectionCatalog : public detail::JetCatalog {
public:
    explicit ConnectionCatalog(detail::Connection& d) : d_(d) {}
    const std::vector<Column>* columns(const QString& table) override;

private:
    detail::Connection& d_;
    QHash<QString, std::optional<std::vector<Column>>> cache_;
};

// A statement in Jet's dialect, prepared: an unknown name counts as one of Jet's parameters.
struct JetStatement {
    std::unique_ptr<ConnectionCatalog> catalog;
    std::unique_ptr<Statement> statement;
    detail::JetTranslation translation;
};
JetStatement prepareJet(detail::Connection& d, const QString& jetSql, const Params& params);

// CREATE TABLE or ALTER TABLE ... ADD through the schema layer.
void runDdl(Database& db, detail::JetDdl ddl);

// A field's DAO type and size from its declared SQLite type.
Field fieldFromDeclared(const QString& name, const QString& declared);

// How a column's declared type reads back (DAO's field types over SQLite's storage classes).
enum class ColumnKind { Plain, Boolean, Byte, Integer, Date };
ColumnKind columnKind(const char* declaredType);
vb::Variant readValue(sqlite3_stmt* st, int column, ColumnKind kind);

}  // namespace dao
