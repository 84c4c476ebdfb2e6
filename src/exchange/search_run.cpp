// The search finds its rows in the file's search index when the text has three characters or more
// and the file has the index: the index gives every row whose fields hold the text (in upper case, as
// one run) and maybe more, and each row it gives is checked as the scan checks it, so the companies
// found and their order are the scan's. Otherwise it reads every company and every person once. Either
// way both tables are read at the same time, each in parts by row number, each part on a connection of
// its own and a thread of its own, all joined before the search goes on: the click still runs the whole
// search, but the reading (and decrypting) of many pages no longer waits on one core. A common text
// gives thousands of rows from the index, spread over most of the pages.
#include "exchange/exchange_runs.h"

#include "data/frame.h"
#include "data/search_index.h"
#include "exchange/search_text.h"
#include "exchange/text_1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The fields compared, in order, as the index has them; the country is left out on request. Bracketed
// for Jet's dialect (the scan), double-quoted for SQLite's (the index).
QString fieldList(const QStringList& fields, QChar open, QChar close)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << open + f + close;
    return quoted.join(QLatin1String(", "));
}
const QString kCompanyFields = fieldList(search_index::companies().fields, u'[', u']');
const QString kCompanyColumnsNative = fieldList(search_index::companies().fields, u'"', u'"');
const int kCountryColumn = static_cast<int>(search_index::companies().fields.indexOf(QStringLiteral("Country")));
const int kCompanyColumns = static_cast<int>(search_index::companies().fields.size());
// A person's fields compared, after the code of their company.
const QString kPersonFields = QStringLiteral("VNum, ") + fieldList(search_index::people().fields, u'[', u']');
const QString kPersonColumnsNative = QStringLiteral("VNum, ") + fieldList(search_index::people().fields, u'"', u'"');
const int kPersonColumns = static_cast<int>(search_index::people().fields.size()) + 1;
// A company without a category is an active one.
const QString kActiveOnly = QStringLiteral(" AND (Category <> 'INACTIVE' OR Category IS NULL)");

struct Company {
    QString key;   // the code in upper case, as a company's people are found by it
    QString name;
    bool hit = false;
    qint64 row = 0;  // by the index
};

// Whether the index can give the rows for a text in upper case: three characters or more (the
// trigrams), none beyond the basic plane and no NUL.
bool indexable(const QString& upper)
{
    if (upper.size() < 3)
        return false;
    return std::none_of(upper.begin(), upper.end(), [](QChar c) { return c.isSurrogate() || c.isNull(); });
}

bool companyHit(const dao::Query& q, int first, const exchange::SearchText& text, const SearchRun& run)
{
    bool hit = false;
    for (int c = 0; c < kCompanyColumns && !hit; ++c)
        hit = !(c == kCountryColumn && run.skipCountry) && text.foundIn(q.utf8(first + c));
    return hit;
}

bool personHit(const dao::Query& q, const exchange::SearchText& text)
{
    for (int c = 1; c < kPersonColumns; ++c)
        if (text.foundIn(q.utf8(c)))
            return true;
    return false;
}

qint64 rowsPerPart = 10000;
bool indexUse = true;

// A part of a table: a span of row numbers, or the rows the index gave (a JSON array of row numbers).
struct Range {
    qint64 from = 0;
    qint64 to = -1;
    QString rows;
};

int partsPerTable()
{
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

// The table's row numbers cut into parts of about equal span.
std::vector<Range> partsOf(dao::Database& db, const QString& table, int parts)
{
    // Apart, each is one step down the table's tree; together in one SELECT they read every row.
    dao::Query q = db.prepareNative(QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(table));
    q.run();
    std::vector<Range> out;
    if (!q.next() || q.isNull(0))
        return out;
    const qint64 low = q.field(0).toDouble();
    const qint64 high = q.field(1).toDouble();
    // A small table is read whole on one connection: parts only pay where there are many pages.
    parts = static_cast<int>(std::clamp<qint64>((high - low) / rowsPerPart + 1, 1, parts));
    const qint64 span = (high - low) / parts + 1;
    for (qint64 from = low; from <= high; from += span)
        out.push_back({from, std::min(high, from + span - 1), {}});
    return out;
}

void scanCompanies(dao::Database& db, const exchange::SearchText& text, const SearchRun& run, Range range,
                   std::vector<Company>& out)
{
    QString sql = QStringLiteral("SELECT %1 FROM Listing WHERE rowid BETWEEN ? AND ?").arg(kCompanyFields);
    if (!run.includeInactive)
        sql += kActiveOnly;
    dao::Query q = db.prepare(sql);
    q.run({vb::Variant(static_cast<double>(range.from)), vb::Variant(static_cast<double>(range.to))});
    while (q.next())
        out.push_back({exchange::UpperText(q.text(0)), q.text(1), companyHit(q, 0, text, run)});
}

void scanPeople(dao::Database& db, const exchange::SearchText& text, Range range, QSet<QString>& out)
{
    dao::Query q = db.prepare(QStringLiteral("SELECT %1 FROM Dozudi_g WHERE rowid BETWEEN ? AND ?").arg(kPersonFields));
    q.run({vb::Variant(static_cast<double>(range.from)), vb::Variant(static_cast<double>(range.to))});
    while (q.next())
        if (personHit(q, text))
            out.insert(exchange::UpperText(q.text(0)));
}

// ---- by the index ----

// The rows the index gives for the text, in their order, cut into parts of about equal count: the
// rows that hold a common text often lie together (made in one run), so equal spans of row numbers
// would leave one part with most of the work.
std::vector<Range> candidatesOf(dao::Database& db, const search_index::Table& table, const QString& match, int parts)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?1 ORDER BY rowid").arg(table.index));
    q.run({match});
    std::vector<qint64> rows;
    while (q.next())
        rows.push_back(static_cast<qint64>(q.field(0).toDouble()));
    if (rows.empty())
        return {};
    const qint64 perPart = std::min<qint64>(rowsPerPart, 1000);
    parts = static_cast<int>(std::clamp<qint64>(static_cast<qint64>(rows.size()) / perPart + 1, 1, parts));
    std::vector<Range> out;
    const std::size_t each = (rows.size() + static_cast<std::size_t>(parts) - 1) / static_cast<std::size_t>(parts);
    for (std::size_t first = 0; first < rows.size(); first += each) {
        QStringList numbers;
        for (std::size_t i = first; i < std::min(rows.size(), first + each); ++i)
            numbers << QString::number(rows[i]);
        out.push_back({rows[first], rows[std::min(rows.size(), first + each) - 1],
                       QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')});
    }
    return out;
}

// The companies of a part whose own fields hold the text, in the order of their rows, each row the
// index gave checked as the scan checks it.
void indexedCompanies(dao::Database& db, const exchange::SearchText& text, const SearchRun& run, Range range,
                      std::vector<Company>& out)
{
    QString sql = QStringLiteral("SELECT rowid, %1 FROM Listing WHERE rowid IN (SELECT value FROM json_each(?1))")
                      .arg(kCompanyColumnsNative);
    if (!run.includeInactive)
        sql += kActiveOnly;
    dao::Query q = db.prepareNative(sql + QStringLiteral(" ORDER BY rowid"));
    q.run({range.rows});
    while (q.next())
        if (companyHit(q, 1, text, run))
            out.push_back({exchange::UpperText(q.text(1)), q.text(2), true, static_cast<qint64>(q.field(0).toDouble())});
}

// The codes (in upper case) of a part's people whose fields hold the text.
void indexedPeople(dao::Database& db, const exchange::SearchText& text, Range range, QSet<QString>& out)
{
    dao::Query q = db.prepareNative(
        QStringLiteral("SELECT %1 FROM Dozudi_g WHERE rowid IN (SELECT value FROM json_each(?1))").arg(kPersonColumnsNative));
    q.run({range.rows});
    while (q.next())
        if (personHit(q, text))
            out.insert(exchange::UpperText(q.text(0)));
}

// The names of the companies, not among `hits`, whose code in upper case is one of `keys` (the people
// found), in the order of their rows. Most such companies are usually hits themselves, so their rows
// are first found in the codes' index alone, and only the others are read.
QStringList companiesOfPeople(dao::Database& db, const SearchRun& run, const QSet<QString>& keys, const QSet<qint64>& hits)
{
    // All the codes in one statement: the engine steps down the codes' index once for each, in order.
    QJsonArray list;
    for (const QString& key : keys)
        list.append(key);
    dao::Query rowsOf = db.prepareNative(QStringLiteral("SELECT rowid, jet_ucase(Vendor_Number) FROM Listing WHERE "
                                                        "jet_ucase(Vendor_Number) IN (SELECT value FROM json_each(?1))"));
    rowsOf.run({QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    std::map<qint64, QString> others;  // row -> the key it was found by
    while (rowsOf.next()) {
        const auto row = static_cast<qint64>(rowsOf.field(0).toDouble());
        if (!hits.contains(row))
            others.emplace(row, rowsOf.text(1));
    }
    const QString activeOnly = run.includeInactive ? QString() : kActiveOnly;
    std::map<qint64, QString> found;
    dao::Query byRow =
        db.prepareNative(QStringLiteral("SELECT Company_Name, Vendor_Number FROM Listing WHERE rowid = ?1") + activeOnly);
    for (const auto& [row, key] : others) {
        byRow.run({vb::Variant(static_cast<double>(row))});
        if (byRow.next() && exchange::UpperText(byRow.text(1)) == key)
            found.emplace(row, byRow.text(0));
    }
    if (keys.contains(QString())) {  // a code that is Null reads as an empty one
        dao::Query noCode = db.prepareNative(
            QStringLiteral("SELECT rowid, Company_Name FROM Listing WHERE Vendor_Number IS NULL") + activeOnly);
        noCode.run();
        while (noCode.next()) {
            const auto row = static_cast<qint64>(noCode.field(0).toDouble());
            if (!hits.contains(row))
                found.emplace(row, noCode.text(1));
        }
    }
    QStringList names;
    for (auto& [row, name] : found)
        names << name;
    return names;
}

// One table's scan in parts: a connection per part, opened in the attempt's session, and a thread per
// part. The parts, cut by the first connection, run from start() to wait(); wait() raises the first
// error of any part.
template <class Result>
class PartedScan {
public:
    using Cut = std::function<std::vector<Range>(dao::Database&, int parts)>;
    using Scan = std::function<void(dao::Database&, Range, Result&)>;

    void start(DbSession& s, const Cut& cut, Scan scan)
    {
        const QString file = DataFile(QStringLiteral("rivedor.mdb"));
        dao::Database& first = s.open(file);
        const std::vector<Range> parts = cut(first, partsPerTable());
        std::vector<dao::Database*> connections{&first};
        while (connections.size() < parts.size())
            connections.push_back(&s.open(file));
        results_.assign(parts.size(), Result());
        for (size_t i = 0; i < parts.size(); ++i)
            running_.push_back(std::async(std::launch::async, [this, scan, db = connections[i], part = parts[i], i] {
                scan(*db, part, results_[i]);
            }));
    }

    std::vector<Result> wait()
    {
        std::exception_ptr failure;
        for (auto& r : running_) {
            try {
                r.get();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        running_.clear();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(results_);
    }

    ~PartedScan()
    {
        for (auto& r : running_)
            if (r.valid())
                r.wait();
    }

private:
    std::vector<Result> results_;
    std::vector<std::future<void>> running_;
};

}  // namespace

void SetSearchRowsPerPart(qint64 rows)
{
    rowsPerPart = std::max<qint64>(1, rows);
}

void SetSearchIndexUse(bool use)
{
    indexUse = use;
}

bool RunSearch(const SearchRun& run, QStringList& found, const std::function<void()>& beforeReport)
{
    const exchange::SearchText text(run.text);
    const QString upper = exchange::UpperText(run.text);
    const QString file = DataFile(QStringLiteral("rivedor.mdb"));
    // Whether the file's index gives the rows: settled by the first attempt that opens it.
    std::optional<bool> indexed;
    // The index keeps no columns: a company found only by a country the search skips is a row more
    // to check, never a row missed.
    const QString match = text.storedForm().isEmpty()
                              ? search_index::Trigrams(upper)
                              : search_index::Trigrams(upper) + QStringLiteral(" OR ") + search_index::Trigrams(text.storedForm());
    const auto cutCompanies = [&](dao::Database& db, int parts) {
        return *indexed ? candidatesOf(db, search_index::companies(), match, parts)
                        : partsOf(db, QStringLiteral("Listing"), parts);
    };
    const auto cutPeople = [&](dao::Database& db, int parts) {
        return *indexed ? candidatesOf(db, search_index::people(), match, parts)
                        : partsOf(db, QStringLiteral("Dozudi_g"), parts);
    };
    const auto scanCompaniesPart = [&](dao::Database& db, Range r, std::vector<Company>& out) {
        if (*indexed)
            indexedCompanies(db, text, run, r, out);
        else
            scanCompanies(db, text, run, r, out);
    };
    const auto scanPeoplePart = [&](dao::Database& db, Range r, QSet<QString>& out) {
        if (*indexed)
            indexedPeople(db, text, r, out);
        else
            scanPeople(db, text, r, out);
    };
    const auto unite = [](std::vector<QSet<QString>> parts) {
        QSet<QString> all;
        for (const QSet<QString>& part : parts)
            all.unite(part);
        return all;
    };

    // The people are read while the companies are: what they give (or how they failed) waits for the
    // people's own operation, which takes it as its first attempt.
    std::vector<Company> companies;
    std::optional<QSet<QString>> peopleFound;
    std::exception_ptr peopleFailure;
    const bool companiesRead = RunDatabaseOperation(
        QStringLiteral("PL315"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            found.clear();
            companies.clear();
            if (!indexed)
                indexed = indexUse && indexable(upper) && search_index::Present(s.open(file));
            PartedScan<std::vector<Company>> companyScan;
            PartedScan<QSet<QString>> peopleScan;
            bool readPeople = !peopleFound && !peopleFailure;
            if (readPeople) {
                try {
                    peopleScan.start(s, cutPeople, scanPeoplePart);
                } catch (...) {
                    peopleFailure = std::current_exception();
                    readPeople = false;
                }
            }
            companyScan.start(s, cutCompanies, scanCompaniesPart);
            if (readPeople) {
                try {
                    peopleFound = unite(peopleScan.wait());
                } catch (...) {
                    peopleFailure = std::current_exception();
                }
            }
            for (auto& part : companyScan.wait())
                std::move(part.begin(), part.end(), std::back_inserter(companies));
        },
        FailureReport::WithError, beforeReport);
    if (!companiesRead)
        return false;
    QSet<qint64> hitRows;  // by the index, whose companies are all hits
    for (const Company& c : companies)
        if (c.hit) {
            found << c.name;
            hitRows.insert(c.row);
        }

    QStringList byPeople;
    const bool peopleRead = RunDatabaseOperation(
        QStringLiteral("PL316"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            if (!peopleFound) {
                if (peopleFailure)
                    std::rethrow_exception(std::exchange(peopleFailure, nullptr));
                PartedScan<QSet<QString>> peopleScan;
                peopleScan.start(s, cutPeople, scanPeoplePart);
                peopleFound = unite(peopleScan.wait());
            }
            if (*indexed)
                byPeople = companiesOfPeople(s.open(file), run, *peopleFound, hitRows);
        },
        FailureReport::WithError, beforeReport);
    if (!peopleRead)
        return false;
    if (*indexed) {
        found << byPeople;
        return true;
    }
    for (const Company& c : companies)
        if (!c.hit && peopleFound->contains(c.key))
            found << c.name;
    return true;
}
