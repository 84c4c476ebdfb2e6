// The search finds its rows in the file's search index when the text has three characters or more
// and the file has the index: the index gives every row whose fields hold the text (in upper case, as
// one run) and maybe more, and each row it gives is checked as the scan checks it, so the companies
// found and their order are the scan's. Otherwise it reads every company and every person once. Both
// tables are then read at the same time, each in parts, each part on a connection of its own and a
// thread of its own, all joined before the search goes on: the click still runs the whole search, but
// the reading (and decrypting) of many pages no longer waits on one core.
#include "exchange/exchange_runs.h"

#include "common/retry_state.h"
#include "data/frame.h"
#include "data/search_index.h"
#include "exchange/search_text.h"
#include "exchange/text_1252.h"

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

struct Range {
    qint64 from = 0;
    qint64 to = -1;
};

int partsPerTable()
{
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

// The table's row numbers cut into parts of about equal span.
std::vector<Range> partsOf(dao::Database& db, const QString& table, int parts)
{
    dao::Query q = db.prepare(QStringLiteral("SELECT min(rowid), max(rowid) FROM ") + table);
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
        out.push_back({from, std::min(high, from + span - 1)});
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

// The index's query for the text: the whole phrase, in any field the search compares.
QString matchOf(const QString& upper, bool skipCountry)
{
    const QString phrase = search_index::Phrase(upper);
    return skipCountry ? QStringLiteral("- {Country} : ") + phrase : phrase;
}

// The companies whose own fields hold the text, in the order of their rows, each row the index gives
// checked as the scan checks it; `rows` gets their row numbers.
std::vector<Company> indexedCompanies(dao::Database& db, const exchange::SearchText& text, const SearchRun& run,
                                      const QString& upper, QSet<qint64>& rows)
{
    QString sql = QStringLiteral("SELECT rowid, %1 FROM Listing WHERE rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH ?1)")
                      .arg(kCompanyColumnsNative, search_index::companies().index);
    if (!run.includeInactive)
        sql += kActiveOnly;
    dao::Query q = db.prepareNative(sql + QStringLiteral(" ORDER BY rowid"));
    q.run({matchOf(upper, run.skipCountry)});
    std::vector<Company> out;
    while (q.next()) {
        if (!companyHit(q, 1, text, run))
            continue;
        rows.insert(static_cast<qint64>(q.field(0).toDouble()));
        out.push_back({exchange::UpperText(q.text(1)), q.text(2), true});
    }
    return out;
}

// The names of the companies, not among `hits`, of the people whose fields hold the text, in the order
// of their rows: a company's people are those whose code is its own in upper case.
QStringList indexedByPeople(dao::Database& db, const exchange::SearchText& text, const SearchRun& run,
                            const QString& upper, const QSet<qint64>& hits)
{
    dao::Query people = db.prepareNative(
        QStringLiteral("SELECT %1 FROM Dozudi_g WHERE rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH ?1)")
            .arg(kPersonColumnsNative, search_index::people().index));
    people.run({matchOf(upper, false)});
    QSet<QString> keys;
    while (people.next())
        if (personHit(people, text))
            keys.insert(exchange::UpperText(people.text(0)));
    const QString activeOnly = run.includeInactive ? QString() : kActiveOnly;
    dao::Query byCode = db.prepareNative(
        QStringLiteral("SELECT rowid, Company_Name, Vendor_Number FROM Listing WHERE jet_ucase(Vendor_Number) = ?1") + activeOnly);
    std::map<qint64, QString> found;
    const auto collect = [&](dao::Query& q, const QString& key) {
        while (q.next()) {
            const auto row = static_cast<qint64>(q.field(0).toDouble());
            if (!hits.contains(row) && exchange::UpperText(q.text(2)) == key)
                found.emplace(row, q.text(1));
        }
    };
    for (const QString& key : std::as_const(keys)) {
        byCode.run({key});
        collect(byCode, key);
    }
    if (keys.contains(QString())) {  // a code that is Null reads as an empty one
        dao::Query noCode = db.prepareNative(
            QStringLiteral("SELECT rowid, Company_Name, Vendor_Number FROM Listing WHERE Vendor_Number IS NULL") + activeOnly);
        noCode.run();
        collect(noCode, QString());
    }
    QStringList names;
    for (auto& [row, name] : found)
        names << name;
    return names;
}

// One table's scan in parts: a connection per part, opened in the attempt's session, and a thread per
// part. The parts run from start() to wait(); wait() raises the first error of any part.
template <class Result>
class PartedScan {
public:
    using Scan = std::function<void(dao::Database&, Range, Result&)>;

    void start(DbSession& s, const QString& table, Scan scan)
    {
        const QString file = DataFile(QStringLiteral("rivedor.mdb"));
        dao::Database& first = s.open(file);
        const std::vector<Range> parts = partsOf(first, table, partsPerTable());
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
    auto giveUpReport = [&](DatabaseAttempt attempt) {
        return [attempt = std::move(attempt), &beforeReport, failures = 0](DbSession& s) mutable {
            try {
                attempt(s);
            } catch (const std::exception&) {
                if (++failures >= std::max<int>(1, Retry().intRetryCount) && beforeReport)
                    beforeReport();
                throw;
            }
        };
    };
    const auto scanCompaniesPart = [&](dao::Database& db, Range r, std::vector<Company>& out) {
        scanCompanies(db, text, run, r, out);
    };
    const auto scanPeoplePart = [&](dao::Database& db, Range r, QSet<QString>& out) { scanPeople(db, text, r, out); };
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
    bool indexed = false;
    QSet<qint64> hitRows;  // by the index
    const bool companiesRead = RunDatabaseOperation(
        QStringLiteral("PL315"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        giveUpReport([&](DbSession& s) {
            found.clear();
            companies.clear();
            hitRows.clear();
            if (indexUse && indexable(upper)) {
                dao::Database& db = s.open(file);
                indexed = search_index::Present(db);
                if (indexed) {
                    companies = indexedCompanies(db, text, run, upper, hitRows);
                    return;
                }
            }
            PartedScan<std::vector<Company>> companyScan;
            PartedScan<QSet<QString>> peopleScan;
            bool readPeople = !peopleFound && !peopleFailure;
            if (readPeople) {
                try {
                    peopleScan.start(s, QStringLiteral("Dozudi_g"), scanPeoplePart);
                } catch (...) {
                    peopleFailure = std::current_exception();
                    readPeople = false;
                }
            }
            companyScan.start(s, QStringLiteral("Listing"), scanCompaniesPart);
            if (readPeople) {
                try {
                    peopleFound = unite(peopleScan.wait());
                } catch (...) {
                    peopleFailure = std::current_exception();
                }
            }
            for (auto& part : companyScan.wait())
                std::move(part.begin(), part.end(), std::back_inserter(companies));
        }));
    if (!companiesRead)
        return false;
    for (const Company& c : companies)
        if (c.hit)
            found << c.name;

    QStringList byPeople;
    const bool peopleRead = RunDatabaseOperation(
        QStringLiteral("PL316"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        giveUpReport([&](DbSession& s) {
            if (indexed) {
                byPeople = indexedByPeople(s.open(file), text, run, upper, hitRows);
                return;
            }
            if (peopleFound)
                return;
            if (peopleFailure)
                std::rethrow_exception(std::exchange(peopleFailure, nullptr));
            PartedScan<QSet<QString>> peopleScan;
            peopleScan.start(s, QStringLiteral("Dozudi_g"), scanPeoplePart);
            peopleFound = unite(peopleScan.wait());
        }));
    if (!peopleRead)
        return false;
    if (indexed) {
        found << byPeople;
        return true;
    }
    for (const Company& c : companies)
        if (!c.hit && peopleFound->contains(c.key))
            found << c.name;
    return true;
}
