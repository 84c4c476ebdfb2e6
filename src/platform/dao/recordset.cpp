#include "platform/dao/database_p.h"

#include <QHash>
#include <QRegularExpression>

namespace dao {

struct Recordset::Data {
    QStringList names;
    QHash<QString, int> byName;  // upper-case name -> first column of that name
    std::vector<vb::Variant> values;  // row after row
    long rows = 0;
    long position = 0;  // -1 before the first row, rows after the last
    // The last name asked for and its column: a loop over the rows asks for the same few names on
    // every row, and folding the name each time cost more than reading the value.
    mutable QString lastName;
    mutable int lastColumn = -1;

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

Recordset Database::openRecordset(const QString& jetSql, const Params& params)
{
    if (!isOpen())
        fail(source::database, jet::ObjectInvalid, QStringLiteral("Object invalid or no longer set."));
    Statement st(*d, translateJetSql(selectOf(jetSql)), jetSql);
    st.bind(params);

    auto data = std::make_unique<Recordset::Data>();
    const int columns = st.columns();
    std::vector<ColumnKind> kinds;
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), c));
        data->names << name;
        kinds.push_back(columnKind(sqlite3_column_decltype(st.get(), c)));
    }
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
    if (r.lastColumn < 0 || name != r.lastName) {
        const auto it = r.byName.constFind(nameKey(name));
        if (it == r.byName.cend())
            itemNotFound();
        r.lastName = name;
        r.lastColumn = it.value();
    }
    return field(r.lastColumn);
}

void Recordset::close() { d.reset(); }

}  // namespace dao
