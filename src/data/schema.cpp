#include "data/schema.h"

#include "common/site_secrets.h"
#include "data/search_index.h"
#include "data/upgrade_steps.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

void text(dao::TableDef& table, const QString& name, int size)
{
    table.createField(name, dao::dbText, size).allowZeroLength = true;
}

void memo(dao::TableDef& table, const QString& name)
{
    table.createField(name, dao::dbMemo).allowZeroLength = true;
}

dao::Database createFile(const QString& path, const QString& connect)
{
    if (QFileInfo::exists(path))
        throw vb::RuntimeError(QStringLiteral("DAO.DBEngine"), 3204, QStringLiteral("Database already exists."));
    return dao::Engine::createDatabase(path, connect);
}

dao::TableDef listingTable(const dao::Database& db)
{
    dao::TableDef t = db.createTableDef(QStringLiteral("Listing"));
    text(t, QStringLiteral("Vendor_Number"), 12);
    text(t, QStringLiteral("Company_Name"), 75);
    text(t, QStringLiteral("Address1"), 120);
    text(t, QStringLiteral("Address2"), 120);
    text(t, QStringLiteral("City"), 50);
    text(t, QStringLiteral("State"), 50);
    text(t, QStringLiteral("ZipCode"), 20);
    text(t, QStringLiteral("Country"), 50);
    text(t, QStringLiteral("WebSite"), 80);
    text(t, QStringLiteral("EMail"), 80);
    text(t, QStringLiteral("Telephone"), 30);
    text(t, QStringLiteral("Fax"), 30);
    text(t, QStringLiteral("Cell"), 30);
    text(t, QStringLiteral("AltPhone"), 30);
    text(t, QStringLiteral("Pager"), 30);
    memo(t, QStringLiteral("Notes"));
    text(t, QStringLiteral("Last_Update"), 30);
    text(t, QStringLiteral("Last_By"), 30);
    text(t, QStringLiteral("Logo_Path"), 255);
    text(t, QStringLiteral("Category"), 35);
    for (int i = 1; i <= 6; ++i)
        text(t, QStringLiteral("xField%1").arg(i), 255);
    return t;
}

dao::TableDef peopleTable(const dao::Database& db)
{
    dao::TableDef t = db.createTableDef(QStringLiteral("Dozudi_g"));
    text(t, QStringLiteral("VNum"), 12);
    t.createField(QStringLiteral("ConNum"), dao::dbLong).attributes = dao::dbAutoIncrField;
    text(t, QStringLiteral("Name"), 50);
    text(t, QStringLiteral("Title"), 50);
    text(t, QStringLiteral("Home"), 30);
    text(t, QStringLiteral("Work"), 30);
    text(t, QStringLiteral("Cellular"), 30);
    text(t, QStringLiteral("Pager"), 30);
    text(t, QStringLiteral("E-Mail"), 80);
    text(t, QStringLiteral("xField1"), 255);
    return t;
}

dao::TableDef lookupTable(const dao::Database& db, const QString& table, const QString& column, int size)
{
    dao::TableDef t = db.createTableDef(table);
    text(t, column, size);
    return t;
}

// The tables of a contact database at its first level; every later level keeps them.
std::vector<dao::TableDef> baseTables(const dao::Database& db)
{
    return {listingTable(db), peopleTable(db), lookupTable(db, QStringLiteral("Categories"), QStringLiteral("Category"), 35),
            lookupTable(db, QStringLiteral("gState"), QStringLiteral("State"), 50),
            lookupTable(db, QStringLiteral("gCountry"), QStringLiteral("Country"), 50)};
}

void createBase(dao::Database& db)
{
    for (const dao::TableDef& table : baseTables(db))
        db.appendTableDef(table);
    db.createQueryDef(QStringLiteral("qryState"), QStringLiteral("SELECT State FROM gState ORDER BY State;"));
    db.createQueryDef(QStringLiteral("qryCountry"), QStringLiteral("SELECT Country FROM gCountry ORDER BY Country;"));
    db.createQueryDef(QStringLiteral("qryCategory"), QStringLiteral("SELECT Category FROM Categories ORDER BY Category;"));
    // lookups by company code, by name and a company's people
    db.execute(QStringLiteral("CREATE INDEX Listing_Vendor_Number ON Listing (Vendor_Number)"));
    // with the code, so that the companies read in name order with their codes come from the index alone
    db.execute(QStringLiteral("CREATE INDEX Listing_Company_Name ON Listing (Company_Name, Vendor_Number)"));
    db.execute(QStringLiteral("CREATE INDEX Dozudi_g_VNum ON Dozudi_g (VNum)"));
    db.execute(QString::fromLatin1(upgrade_steps::kCategoryIndex));
    // the category chart counts each category's companies in category order
    db.execute(QStringLiteral("CREATE INDEX Categories_Category ON Categories (Category)"));
    db.execute(QStringLiteral("Insert into Categories(Category) values ('GENERAL')"));
}

// The first values of the settings a new installation starts with (flags "1" on, "0" off).
struct Setting {
    const char* column;
    const char* value;
};

constexpr std::array<Setting, 34> kSecurity{{
    {"AutoInc", "1"},   {"NextNum", "1000"},  {"SysClose", "0"},   {"DispInfo", "1"},      {"RegAdd", "1"},
    {"RegEdit", "1"},   {"RegDel", "0"},      {"Lookup", "0"},     {"ROPrint", "1"},       {"AddNotes", "1"},
    {"WebLinks", "1"},  {"MaxScreen", "0"},   {"ConAssoc", "1"},   {"XLinks", "1"},        {"CatBK", "1"},
    {"CatTrans", "0"},  {"PPreview", "0"},    {"ModRate", "1"},    {"RepCreate", "1"},     {"WMark", "1"},
    {"repHeader", "0"}, {"NoteFont", "8"},    {"OutFont", "8"},    {"OutCellWidth", "1200"}, {"CallBG", "8388608"},
    {"CallFG", "16777215"}, {"OutBG", "16777215"}, {"OutFG", "8388608"}, {"OutBG2", "16711680"}, {"OutFG2", "16777215"},
    {"RepBG", "16777215"}, {"RepImage", " "}, {"StCat", ""}, {"StCountry", ""},
}};

// The legacy settings of gConfig: the first upgrade moves them into gSecurity.
constexpr std::array<Setting, 13> kLegacy{{
    {"AutoInc", "1"},  {"NextNum", "1000"}, {"SysClose", "0"}, {"DispInfo", "1"}, {"Lookup", "0"},
    {"RegAdd", "1"},   {"RegDel", "0"},     {"RegEdit", "1"},  {"ROPrint", "1"},  {"WebLinks", "1"},
    {"AddNotes", "1"}, {"fFlag1", "0"},     {"fFlag5", " "},
}};

template <size_t N>
void createOneRowTable(dao::Database& db, const QString& table, const std::array<Setting, N>& columns,
                       const QList<std::pair<QString, QString>>& leading = {})
{
    dao::TableDef t = db.createTableDef(table);
    QStringList names;
    dao::Params values;
    for (const auto& [name, value] : leading) {
        text(t, name, 255);
        names << name;
        values << vb::Variant(value);
    }
    for (const Setting& s : columns) {
        text(t, QString::fromLatin1(s.column), 255);
        names << QString::fromLatin1(s.column);
        values << vb::Variant(QString::fromLatin1(s.value));
    }
    db.appendTableDef(t);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("Insert into %1(%2) values (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// Builds a new file in one transaction; a file that could not be finished is removed again.
template <typename Build>
void buildFile(const QString& path, Build&& build, const QString& connect = site_secrets::connectString())
{
    dao::Database db = createFile(path, connect);
    try {
        db.beginTrans();
        build(db);
        db.commitTrans();
        db.close();
    } catch (...) {
        try {
            db.close();
        } catch (...) {
        }
        QFile::remove(path);
        throw;
    }
}

}  // namespace

namespace {

void buildContact(dao::Database& db, SchemaLevel level)
{
    createBase(db);
    if (level == SchemaLevel::Complete) {
        for (const upgrade_steps::Step& step : upgrade_steps::kSteps)
            step.apply(db);
        search_index::Create(db);
    }
}

// A stored query's statement without the quoting of names, which the dialect's translation has changed
// between releases: a file keeps the text of the release that made it.
QString unquoted(const QString& sql)
{
    QString text = sql;
    text.remove(QLatin1Char('`')).remove(QLatin1Char('"'));
    return text.simplified();
}

// One entry of a file's schema: a table, an index, a trigger or a view, with the statement that made it
// (none for the indexes SQLite makes for a table's own constraints, which its statement already says).
struct SchemaObject {
    QString type;
    QString name;
    QString sql;
    QString key() const { return type + QLatin1Char(' ') + name.toLower(); }
    // Views as the release that made them quoted names; everything else exactly.
    QString compared() const { return type == QLatin1String("view") ? unquoted(sql) : sql; }
};

using Schema = std::map<QString, SchemaObject>;  // by key()

Schema schemaOf(dao::Database& db)
{
    Schema objects;
    dao::Query q = db.prepareNative(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    q.run();
    while (q.next()) {
        SchemaObject o{q.text(0), q.text(1), q.text(2)};
        objects[o.key()] = o;
    }
    return objects;
}

// What a contact database of this system holds at each of its levels: the first level, then one after
// each upgrade step; and what the search index adds, which a start-up builds once the people have their
// notes. Made once, by the schema code, in a file of its own without a password (nothing is derived or
// kept for it).
struct Reference {
    std::vector<Schema> levels;
    Schema searchIndex;
};

const Reference& reference()
{
    static const Reference made = [] {
        QTemporaryDir dir;
        if (!dir.isValid())
            throw vb::RuntimeError(QStringLiteral("Pellorin"), 75, QStringLiteral("Path/File access error"));
        Reference r;
        buildFile(dir.filePath(QStringLiteral("rivedor.mdb")),
                  [&](dao::Database& db) {
                      createBase(db);
                      r.levels.push_back(schemaOf(db));
                      for (const upgrade_steps::Step& step : upgrade_steps::kSteps) {
                          step.apply(db);
                          r.levels.push_back(schemaOf(db));
                      }
                      search_index::Create(db);
                      for (const auto& [key, object] : schemaOf(db))
                          if (!r.levels.back().count(key))
                              r.searchIndex[key] = object;
                  },
                  QStringLiteral("MS Access;PWD="));
        return r;
    }();
    return made;
}

// Indexes as earlier releases made them, which files of those releases still hold: the category index
// without the codes (the start-up replaces it) and the name index without them (lookups by name read
// the rows for the codes). Each counts as this release's.
struct EarlierIndex {
    const char* name;
    const char* sql;
};
constexpr std::array<EarlierIndex, 2> kEarlierIndexes{{
    {"Listing_Category", "CREATE INDEX Listing_Category ON Listing (Category, Company_Name)"},
    {"Listing_Company_Name", "CREATE INDEX Listing_Company_Name ON Listing (Company_Name)"},
}};
// Indexes files of earlier releases lack: the start-up builds the first; without the second the category
// chart reads the rows.
constexpr std::array<const char*, 2> kLaterIndexes{{"Listing_Category", "Categories_Category"}};

// A name as a box shows it: a hostile file may give one of any length.
QString shownName(const QString& name)
{
    constexpr qsizetype kLongest = 80;
    return QLatin1Char('"') + (name.size() > kLongest ? name.left(kLongest) + QStringLiteral("...") : name) + QLatin1Char('"');
}

QString withArticle(const QString& type)
{
    return (type == QLatin1String("index") ? QStringLiteral("an ") : QStringLiteral("a ")) + type;
}

// What sets the file's own objects apart from one level's, as the end of a sentence; empty when nothing
// does. Objects of another form or name come first: they are what a hostile file adds.
QStringList differences(const Schema& file, const Schema& level)
{
    QStringList found;
    // A table first: the indexes SQLite makes for its constraints differ with it.
    for (const char* type : {"table", "index", "trigger", "view"})
        for (const auto& [key, object] : file) {
            const auto own = level.find(key);
            if (object.type == QLatin1String(type) && (own == level.end() || own->second.compared() != object.compared()))
                found << QStringLiteral("it holds %1 %2 that this system does not make").arg(withArticle(object.type), shownName(object.name));
        }
    for (const auto& [key, object] : level)
        if (!file.count(key))
            found << QStringLiteral("it has no %1 %2, which this system makes").arg(object.type, shownName(object.name));
    return found;
}

// The search index's objects: each as this release makes it, or its full-text tables as the release
// before made them. Any of them may be missing: a start-up or a restore builds the index afresh.
QString searchIndexDifference(const Schema& file)
{
    const Schema& own = reference().searchIndex;
    for (const auto& [key, object] : file) {
        const SchemaObject& ours = own.at(key);
        if (object.sql == ours.sql)
            continue;
        const bool earlier = std::any_of(search_index::tables().begin(), search_index::tables().end(), [&](const search_index::Table* t) {
            return object.name == t->index && object.sql == search_index::IndexStatement(*t, search_index::Release::Earlier);
        });
        if (!earlier)
            return QStringLiteral("it holds %1 %2 that this system does not make").arg(withArticle(object.type), shownName(object.name));
    }
    return {};
}

// What sets a file's schema apart from every level of this system's (the first difference from the
// nearest level), empty when it is one of them.
QString schemaDifference(dao::Database& db)
{
    const Reference& ref = reference();
    Schema file;
    Schema searchIndex;
    for (auto& [key, object] : schemaOf(db))
        (ref.searchIndex.count(key) ? searchIndex : file)[key] = object;
    if (const QString found = searchIndexDifference(searchIndex); !found.isEmpty())
        return found;
    std::vector<Schema> levels = ref.levels;
    for (const EarlierIndex& earlier : kEarlierIndexes) {
        const SchemaObject index{QStringLiteral("index"), QString::fromLatin1(earlier.name), QString::fromLatin1(earlier.sql)};
        auto found = file.find(index.key());
        if (found != file.end() && found->second.sql == index.sql)
            for (const Schema& level : levels)
                if (const auto own = level.find(index.key()); own != level.end()) {
                    found->second.sql = own->second.sql;
                    break;
                }
    }
    for (const char* later : kLaterIndexes) {
        const QString key = SchemaObject{QStringLiteral("index"), QString::fromLatin1(later), {}}.key();
        if (!file.count(key))
            for (Schema& level : levels)
                level.erase(key);
    }
    QStringList nearest;
    for (const Schema& level : levels) {
        const QStringList found = differences(file, level);
        if (found.isEmpty())
            return {};
        if (nearest.isEmpty() || found.size() <= nearest.size())
            nearest = found;
    }
    return nearest.first();
}

}  // namespace

void CreateContactDatabase(const QString& path, SchemaLevel level)
{
    buildFile(path, [level](dao::Database& db) { buildContact(db, level); });
}

void CreateSecurityDatabase(const QString& path, SchemaLevel /*level*/)
{
    buildFile(path, [](dao::Database& db) { createOneRowTable(db, QStringLiteral("gSecurity"), kSecurity); });
}

void CreateConfigDatabase(const QString& path, const QString& dataPath, const QString& backupPath)
{
    buildFile(path, [&](dao::Database& db) {
        createOneRowTable(db, QStringLiteral("gConfig"), kLegacy,
                          {{QStringLiteral("DozudiPath"), dataPath}, {QStringLiteral("DozudiBackup"), backupPath}});
    });
}

QString ContactDatabaseDamage(dao::Database& db)
{
    const QStringList faults = db.integrityFaults();
    if (!faults.isEmpty())
        return QStringLiteral("it fails the integrity check: ") + faults.mid(0, 3).join(QStringLiteral("; "));
    for (const dao::TableDef& table : baseTables(db)) {
        if (!db.tableExists(table.name))
            return QStringLiteral("it has no table %1, so it is no contact database").arg(table.name);
        QStringList present;
        for (const QString& name : db.fieldNames(table.name))
            present << name.toUpper();
        for (const dao::Field& field : table.fields)
            if (!present.contains(field.name.toUpper()))
                return QStringLiteral("its table %1 has no column %2").arg(table.name, field.name);
    }
    // A trigger runs inside every write of every user from the next start-up on, a view takes the name of
    // a table or stored query the system reads, a constraint or a unique index of a table's refuses or
    // replaces rows: everything is the system's own, exactly as one of its levels has it.
    return schemaDifference(db);
}
