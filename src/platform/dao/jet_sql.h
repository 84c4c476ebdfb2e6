#pragma once
// Internal to the dao sources: the Jet translator with what it learns of a statement beyond its SQL.
#include "platform/dao/dao.h"

#include <QSet>
#include <optional>
#include <vector>

namespace dao::detail {

// The columns of a table or stored query, as the translator asks for them to type its expressions.
class JetCatalog {
public:
    struct Column {
        QString name;
        int type = 0;  // FieldType; 0 when the declared type says nothing
    };
    virtual ~JetCatalog() = default;
    // nullptr for a name that is no table or query.
    virtual const std::vector<Column>* columns(const QString& table) = 0;
};

// What a Jet expression is known to give before it runs.
enum class JetType { Unknown, Null, Number, Text, Date, Bool };

struct JetResultColumn {
    JetType type = JetType::Unknown;
    bool star = false;     // "*" or "t.*": as many columns as its tables have
    QString starTable;     // "t" of "t.*"; empty for "*"
};

struct JetSource {
    QString name;   // the alias, or the table as written
    QString table;  // the table or query it reads; empty for a subquery
};

struct JetTranslation {
    QString sql;
    std::vector<JetResultColumn> columns;  // of the outermost SELECT
    std::vector<JetSource> sources;        // its FROM clause
    QString makeTable;                     // SELECT ... INTO: the table to make
};

struct JetOptions {
    JetCatalog* catalog = nullptr;
    const Params* params = nullptr;           // typed as their values
    const QSet<QString>* unknownNames = nullptr;  // upper case, as SQLite names them: read as Null parameters
};

JetTranslation translate(const QString& jetSql, const JetOptions& options);

// CREATE TABLE and ALTER TABLE ... ADD in Jet's DDL, read into the fields the schema layer makes, so
// that a table made by SQL keeps the same rules. std::nullopt for any other statement.
struct JetDdl {
    enum Kind { CreateTable, AddField } kind = CreateTable;
    QString table;
    std::vector<Field> fields;
    std::vector<QStringList> uniqueKeys;  // PRIMARY KEY and UNIQUE, each over its fields
    std::optional<size_t> primaryKey;     // which of them is the primary key
};
std::optional<JetDdl> parseDdl(const QString& jetSql);

}  // namespace dao::detail
