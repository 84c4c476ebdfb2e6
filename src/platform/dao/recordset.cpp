#include "platform/dao/database_p.h"

#include <QHash>
#include <QRegularExpression>
#include <utility>

namespace dao {

struct Recordset::Data {
    QStringList names;
    QHash<QString, int> byName;  // upper-case name -> first column of that name
    std::vector<vb::Variant> values;  // row after row
    long rows = 0;
    long position = 0;  // -1 before the first row, rows after the last
    // The names asked for and their columns, as given: a loop over the rows asks for the same few
    // names on every row, and folding a name each time cost more than reading the value.
    mutable std::vector<std::pair<QString, int>> asked;

    const vb::Variant& at(long row, int column) const
    {
        return values[static_cast<size_t>(row) * static_cast<size_t>(names.size()) + static_cast<size_t>(column)];
    }
};

namespace {

QString nameKey(const QString& name)
{
    return name.toUpper();
}

[[noreturn]] void noCurrentRecord()
{
    fail(source::recordset, jet::NoCurrentRecord, QStringLiteral("No current record."));
}

[[noreturn]] void itemNotFound()
{
    fail(source::fields, jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
}

// DAO opens a recordset on a bare table or query name too.
QString selectOf(const QString& jetSql)
{
    static const QRegularExpression bareName(QStringLiteral("^\\s*(\\[[^\\]]+\\]|[\\w$]+)\\s*;?\\s*$"));
    const auto m = bareName.match(jetSql);
    if (m.hasMatch() && m.captured(1).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("SELECT * FROM ") + m.captured(1);
    return jetSql;
}

}  // namespace

namespace {

// The translator's column for each result column, where stars can be counted out; empty otherwise.
std::vector<const detail::JetResultColumn*> resultColumns(ConnectionCatalog& catalog, const detail::JetTranslation& t, int count)
{
    std::vector<const detail::JetResultColumn*> out;
    for (const detail::JetResultColumn& c : t.columns) {
        if (!c.star) {
            out.push_back(&c);
            continue;
        }
        for (const detail::JetSource& source : t.sources) {
            if (!c.starTable.isEmpty() && source.name.compare(c.starTable, Qt::CaseInsensitive) != 0)
                continue;
            const auto* columns = source.table.isEmpty() ? nullptr : catalog.columns(source.table);
            if (!columns)
                return {};
            for (size_t k = 0; k < columns->size(); ++k)
                out.push_back(nullptr);
        }
    }
    if (static_cast<int>(out.size()) != count)
        return {};
    return out;
}

// DAO names a field that two tables give by the same name "table.field".
void qualifyRepeatedNames(sqlite3_stmt* st, const detail::JetTranslation& t, QStringList& names)
{
    QHash<QString, int> seen;
    for (const QString& n : names)
        ++seen[nameKey(n)];
    QHash<QString, int> taken;  // "NAME|TABLE" -> how many of that table's columns of that name were named
    for (int c = 0; c < names.size(); ++c) {
        if (seen.value(nameKey(names[c])) < 2)
            continue;
        const char* table = sqlite3_column_table_name(st, c);
        if (!table)
            continue;
        const QString origin = QString::fromUtf8(table);
        const QString key = nameKey(names[c]) + QLatin1Char('|') + origin.toUpper();
        int nth = taken[key]++;
        QString qualifier = origin;
        for (const detail::JetSource& source : t.sources)
            if (source.table.compare(origin, Qt::CaseInsensitive) == 0 && nth-- == 0) {
                qualifier = source.name;
                break;
            }
        names[c] = qualifier + QLatin1Char('.') + names[c];
    }
}

}  // namespace

Recordset Database::openRecordset(const QString& jetSql, const Params& params)
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    JetStatement prepared = prepareJet(*d, selectOf(jetSql), params);
    Statement& st = *prepared.statement;
    const detail::JetTranslation& t = prepared.translation;
    // An action query, SELECT ... INTO among them, opens no recordset.
    if (st.columns() == 0 || !t.makeTable.isEmpty())
        fail(source::database, jet::InvalidOperation, QStringLiteral("Invalid operation."));
    st.bind(params);

    auto data = std::make_unique<Recordset::Data>();
    const int columns = st.columns();
    const auto translated = resultColumns(*prepared.catalog, t, columns);
    std::vector<ColumnKind> kinds;
    for (int c = 0; c < columns; ++c) {
        data->names << QString::fromUtf8(sqlite3_column_name(st.get(), c));
        ColumnKind kind = columnKind(sqlite3_column_decltype(st.get(), c));
        // An expression has no declared type: the translator knows dates and Yes/No values.
        if (kind == ColumnKind::Plain && !translated.empty() && translated[static_cast<size_t>(c)]) {
            if (translated[static_cast<size_t>(c)]->type == detail::JetType::Date)
                kind = ColumnKind::Date;
            else if (translated[static_cast<size_t>(c)]->type == detail::JetType::Bool)
                kind = ColumnKind::Boolean;
        }
        kinds.push_back(kind);
    }
    qualifyRepeatedNames(st.get(), t, data->names);
    // Where names repeat, the first column answers.
    for (int c = columns - 1; c >= 0; --c)
        data->byName[nameKey(data->names[c])] = c;
    while (st.step()) {
        for (int c = 0; c < columns; ++c)
            data->values.push_back(readValue(st.get(), c, kinds[static_cast<size_t>(c)]));
        ++data->rows;
    }
    Recordset rs;
    rs.d = std::move(data);
    return rs;
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

bool Recordset::isOpen() const { return d != nullptr; }

const Recordset::Data& Recordset::data() const
{
    if (!d)
        fail(source::recordset, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    return *d;
}

bool Recordset::eof() const
{
    const Data& r = data();
    return r.rows == 0 || r.position >= r.rows;
}

bool Recordset::bof() const
{
    const Data& r = data();
    return r.rows == 0 || r.position < 0;
}

void Recordset::moveNext()
{
    if (eof())
        noCurrentRecord();
    ++d->position;
}

void Recordset::movePrevious()
{
    if (bof())
        noCurrentRecord();
    --d->position;
}

void Recordset::moveFirst()
{
    if (data().rows == 0)
        noCurrentRecord();
    d->position = 0;
}

void Recordset::moveLast()
{
    if (data().rows == 0)
        noCurrentRecord();
    d->position = d->rows - 1;
}

long Recordset::recordCount() const { return data().rows; }

int Recordset::fieldCount() const { return static_cast<int>(data().names.size()); }

QString Recordset::fieldName(int index) const
{
    const Data& r = data();
    if (index < 0 || index >= r.names.size())
        itemNotFound();
    return r.names[index];
}

vb::Variant Recordset::field(int index) const
{
    const Data& r = data();
    if (index < 0 || index >= r.names.size())
        itemNotFound();
    if (eof() || bof())
        noCurrentRecord();
    return r.at(r.position, index);
}

vb::Variant Recordset::operator[](const QString& name) const
{
    const Data& r = data();
    for (const auto& [given, column] : r.asked)
        if (given == name)
            return field(column);
    const auto it = r.byName.constFind(nameKey(name));
    if (it == r.byName.cend())
        itemNotFound();
    if (r.asked.size() < 16)
        r.asked.emplace_back(name, it.value());
    return field(it.value());
}

void Recordset::close() { d.reset(); }

}  // namespace dao
