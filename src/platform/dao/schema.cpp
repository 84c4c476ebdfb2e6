// Tables, fields and stored queries. A field's DAO type lives in its declared SQLite type, its rules in
// CHECK constraints named "<table>.<field>:<rule>", which the error mapping turns back into Jet's numbers.
#include "platform/dao/database_p.h"

#include <algorithm>

namespace dao {

namespace {

// Used when a text field gives no size, both in writing a declaration and in reading one back.
constexpr int kDefaultTextSize = 255;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The three parts form one quoted name: table Orders, field City and rule size give
// "Orders.City:size". fieldInfo looks for the ending of such names in the table's SQL, so a change
// of pattern must be made there too.
QString ruleName(const QString& table, const QString& field, const char* rule)
{
    return quoted(table + QLatin1Char('.') + field + QLatin1Char(':') + QLatin1String(rule));
}

bool isText(int type) { return type == dbText || type == dbMemo; }

int textSize(const Field& f) { return f.size > 0 ? f.size : kDefaultTextSize; }

// Each name written here is read back by fieldFromDeclared, so the two must change together.
// INTEGER also matters to SQLite itself, which allows AUTOINCREMENT only on a column declared with
// exactly that type.
QString declaredType(const Field& f)
{
    switch (f.type) {
    case dbBoolean: return QStringLiteral("BIT");
    case dbByte: return QStringLiteral("TINYINT");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("INTEGER");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("REAL");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbText: return QStringLiteral("VARCHAR(%1)").arg(textSize(f));
    case dbMemo: return QStringLiteral("LONGTEXT");
    default: fail(source::fields, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    }
}

bool isAutoNumber(const Field& f) { return f.type == dbLong && (f.attributes & dbAutoIncrField) != 0; }

// One column definition with Jet's rules for its values.
QString columnDefinition(const QString& table, const Field& f)
{
    // Only the test trims the name; the column keeps the spaces it was given.
    if (f.name.trimmed().isEmpty())
        fail(source::fields, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    QString sql = quoted(f.name) + QLatin1Char(' ') + declaredType(f);
    // Returns before the NOT NULL below, since SQLite never stores Null in such a key. fieldInfo
    // therefore reports an AutoNumber field created here as not required.
    if (isAutoNumber(f))
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");  // never hands out a number twice
    if (isText(f.type)) {
        // The collation makes comparisons, and the indexes on this column, ignore case. Each
        // connection that uses the table must have it registered.
        sql += QStringLiteral(" COLLATE JETTEXT");
        const QString column = quoted(f.name);
        if (f.type == dbText)
            sql += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(ruleName(table, f.name, "size"), column)
                       .arg(textSize(f));
        // For a Null, length() is Null and a CHECK lets that pass, so these two rules bind only
        // real texts. NOT NULL alone keeps Nulls out.
        if (!f.allowZeroLength)
            sql += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) > 0)").arg(ruleName(table, f.name, "zls"), column);
    }
    // The default also lets ALTER TABLE add the column to a table that has rows, which then read
    // as 0; SQLite refuses a NOT NULL column without one.
    if (f.type == dbBoolean)
        return sql + QStringLiteral(" NOT NULL DEFAULT 0");  // a Yes/No field is never Null
    if (f.required)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

}  // namespace

// Exact names are tried before the looser tests, because TINYINT and SMALLINT also contain INT.
// BIGINT falls through to dbLong, NVARCHAR(40) to dbText with size 40, and a name that matches
// nothing, LONGTEXT or an empty one among them, to dbMemo.
Field fieldFromDeclared(const QString& name, const QString& declared)
{
    Field f;
    f.name = name;
    const QString t = declared.toUpper();
    const qsizetype paren = t.indexOf(QLatin1Char('('));
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    if (base == QLatin1String("BIT"))
        f.type = dbBoolean;
    else if (base == QLatin1String("TINYINT"))
        f.type = dbByte;
    else if (base == QLatin1String("SMALLINT"))
        f.type = dbInteger;
    else if (base == QLatin1String("CURRENCY"))
        f.type = dbCurrency;
    else if (base == QLatin1String("REAL"))
        f.type = dbSingle;
    else if (base == QLatin1String("DOUBLE") || base.contains(QLatin1String("FLOA")))
        f.type = dbDouble;
    else if (base == QLatin1String("DATETIME"))
        f.type = dbDate;
    else if (base.contains(QLatin1String("INT")))
        f.type = dbLong;
    else if (base.contains(QLatin1String("CHAR")))
        f.type = dbText;
    else
        f.type = dbMemo;
    // Takes what stands between the parentheses: "VARCHAR( 40 )" gives 40. Something that is not a
    // whole number gives 0, which textSize later reads as the default size.
    if (f.type == dbText)
        f.size = paren < 0 ? kDefaultTextSize : t.mid(paren + 1).section(QLatin1Char(')'), 0, 0).trimmed().toInt();
    return f;
}

// The reference points into the fields vector, so it holds only until the next field is added. A
// size given for a type other than dbText is dropped.
Field& TableDef::createField(const QString& fieldName, int type, int size)
{
    Field f;
    f.name = fieldName;
    f.type = type;
    f.size = type == dbText ? size : 0;
    fields.push_back(f);
    return fields.back();
}

// Works in memory only; the database learns of the table in appendTableDef.
TableDef Database::createTableDef(const QString& tableName) const
{
    TableDef t;
    t.name = tableName;
    return t;
}

namespace {

// types is pasted into the SQL as a ready list of quoted words, so it must be fixed text from the
// code; the name is bound. SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT
// brings, count as absent.
bool objectExists(detail::Connection& c, const QString& name, const char* types)
{
    Statement st(c,
                 QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN (%1) AND name = ?1 COLLATE JETTEXT "
                                "AND substr(name, 1, 7) <> 'sqlite_'")
                     .arg(QLatin1String(types)),
                 QStringLiteral("TableDefs"));
    st.bind({vb::Variant(name)});
    return st.step();
}

// Gives the CREATE statement as SQLite keeps it, and doubles as the check that a table or view
// exists.
QString createSql(detail::Connection& c, const QString& table)
{
    Statement st(c, QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE JETTEXT"),
                 QStringLiteral("TableDefs"));
    st.bind({vb::Variant(table)});
    if (!st.step())
        fail(source::tableDefs, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
}

struct ColumnInfo {
    QString name;
    QString declared;
    bool notNull = false;
    bool primaryKey = false;
};

std::vector<ColumnInfo> columnsOf(detail::Connection& c, const QString& table)
{
    createSql(c, table);  // 3265 for an unknown table; the name below is then a real one
    Statement st(c, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), QStringLiteral("Fields"));
    std::vector<ColumnInfo> out;
    // Columns 1, 2, 3 and 5 are the name, declared type, NOT NULL flag and place in the primary
    // key. That place counts from 1, so any value but 0 means the column belongs to the key.
    while (st.step())
        out.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2))),
                       sqlite3_column_int(st.get(), 3) != 0, sqlite3_column_int(st.get(), 5) != 0});
    return out;
}

}  // namespace

void Database::appendTableDef(const TableDef& table)
{
    if (!isOpen())
        fail(source::tableDefs, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    // Tables and views share one set of names in SQLite, so a stored query blocks a table of its
    // name as well.
    if (objectExists(*d, table.name, "'table', 'view'"))
        fail(source::tableDefs, jet::TableExists, QStringLiteral("Table '%1' already exists.").arg(table.name));
    if (table.fields.empty())
        fail(source::tableDefs, jet::NoFieldsDefined, QStringLiteral("No field defined--cannot append TableDef or Index."));
    // All definitions are built before anything is run, so a bad field raises its error while the
    // database is still unchanged.
    QStringList columns;
    for (const Field& f : table.fields)
        columns << columnDefinition(table.name, f);
    d->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", "))));
}

void Database::appendField(const QString& table, const Field& field)
{
    if (!isOpen())
        fail(source::tableDefs, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    // The loop also raises the error for an unknown table, through columnsOf.
    for (const ColumnInfo& c : columnsOf(*d, table))
        if (c.name.compare(field.name, Qt::CaseInsensitive) == 0)
            fail(source::fields, jet::DuplicateField, QStringLiteral("Cannot define field more than once."));
    // SQLite cannot add a primary key column to a table that exists already.
    if (isAutoNumber(field))
        fail(source::fields, jet::InvalidArgument, QStringLiteral("Invalid argument."));
    d->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnDefinition(table, field)));
}

bool Database::tableExists(const QString& tableName) const
{
    if (!isOpen())
        fail(source::tableDefs, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    return objectExists(*d, tableName, "'table'");
}

QStringList Database::tableNames() const
{
    if (!isOpen())
        fail(source::tableDefs, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    Statement st(*d, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_'"),
                 QStringLiteral("TableDefs"));
    QStringList names;
    while (st.step())
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

QStringList Database::fieldNames(const QString& table) const
{
    if (!isOpen())
        fail(source::tableDefs, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    QStringList names;
    for (const ColumnInfo& c : columnsOf(*d, table))
        names << c.name;
    return names;
}

Field Database::fieldInfo(const QString& table, const QString& fieldName) const
{
    if (!isOpen())
        fail(source::tableDefs, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    const QString sql = createSql(*d, table);
    for (const ColumnInfo& c : columnsOf(*d, table)) {
        if (c.name.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        Field f = fieldFromDeclared(c.name, c.declared);
        // The word can stand anywhere in the table's SQL; the primary key flag ties it to this
        // column.
        if (f.type == dbLong && c.primaryKey && sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            f.attributes = dbAutoIncrField;
        // A Yes/No column is created NOT NULL whatever the caller asked, so the flag says nothing
        // about required there.
        f.required = c.notNull && f.type != dbBoolean;
        // The rule names carry the table name as it was created, in any case.
        const QString zls = QLatin1Char('.') + c.name + QLatin1String(":zls\"");
        // The leading dot and the closing quote keep names apart: the rule of LastName does not
        // match a search for Name. A text column without the rule accepts empty texts.
        f.allowZeroLength = isText(f.type) && !sql.contains(zls, Qt::CaseInsensitive);
        return f;
    }
    fail(source::fields, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
}

// Takes its own copy of ddl because it changes the fields. The table or column is made first, as
// the indexes need it.
void runDdl(Database& db, detail::JetDdl ddl)
{
    // The primary key becomes a unique index below, and SQLite lets such an index hold many Nulls.
    // NOT NULL on its fields closes that gap.
    if (ddl.primaryKey)
        for (Field& f : ddl.fields)
            if (ddl.uniqueKeys[*ddl.primaryKey].contains(f.name, Qt::CaseInsensitive))
                f.required = true;
    if (ddl.kind == detail::JetDdl::AddField) {
        db.appendField(ddl.table, ddl.fields.front());
    } else {
        TableDef t = db.createTableDef(ddl.table);
        t.fields = ddl.fields;
        db.appendTableDef(t);
    }
    for (size_t k = 0; k < ddl.uniqueKeys.size(); ++k) {
        const QStringList& key = ddl.uniqueKeys[k];
        // Only a key made of the AutoNumber field alone is left out; a longer key that includes it
        // still gets its index.
        if (key.size() == 1) {
            const auto autoNumber = std::find_if(ddl.fields.begin(), ddl.fields.end(), [&](const Field& f) {
                return isAutoNumber(f) && f.name.compare(key.front(), Qt::CaseInsensitive) == 0;
            });
            if (autoNumber != ddl.fields.end())
                continue;  // its own key already
        }
        QStringList columns;
        for (const QString& name : key)
            columns << QLatin1Char('[') + name + QLatin1Char(']');
        // Index names are shared by the whole database in SQLite, so the table's name goes in
        // front. Orders with the key City, Street gives Orders_City_Street, or Orders_PrimaryKey
        // if that key is the primary one.
        const QString index = ddl.table + QLatin1Char('_') +
                              (ddl.primaryKey == k ? QStringLiteral("PrimaryKey") : key.join(QLatin1Char('_')));
        db.execute(QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3)")
                       .arg(index, ddl.table, columns.join(QStringLiteral(", "))));
    }
}

void Database::createQueryDef(const QString& queryName, const QString& jetSql)
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    if (objectExists(*d, queryName, "'table', 'view'"))
        fail(source::database, jet::ObjectExists, QStringLiteral("Object '%1' already exists.").arg(queryName));
    const QString select = translateJetSql(jetSql);
    Statement st(*d, QStringLiteral("CREATE VIEW %1 AS %2").arg(quoted(queryName), select), jetSql);
    // CREATE VIEW returns no rows, so one step completes it.
    st.step();
}

bool Database::queryDefExists(const QString& queryName) const
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    return objectExists(*d, queryName, "'view'");
}

}  // namespace dao
