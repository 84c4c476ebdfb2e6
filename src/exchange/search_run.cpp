// The search reads every company and every person once. Both tables are read at the same time, each
// in parts, each part on a connection of its own and a thread of its own, all joined before the
// search goes on: the click still runs the whole search, but the reading (and decrypting) of many
// pages no longer waits on one core.
#include "exchange/exchange_runs.h"

#include "common/retry_state.h"
#include "data/frame.h"
#include "exchange/search_text.h"
#include "exchange/text_1252.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The company's fields compared, in order; the country is left out on request.
const QString kCompanyFields = QStringLiteral(
    "Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, WebSite, EMail, Telephone, "
    "Fax, Cell, AltPhone, Pager, Notes, Logo_Path");
constexpr int kCountryColumn = 7;
constexpr int kCompanyColumns = 17;
// A person's fields compared, after the code of their company.
const QString kPersonFields = QStringLiteral("VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], Notes");
constexpr int kPersonColumns = 9;

struct Company {
    QString key;   // the code in upper case, as a company's people are found by it
    QString name;
    bool hit = false;
};

qint64 rowsPerPart = 10000;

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
    if (!run.includeInactive)  // a company without a category is an active one
        sql += QStringLiteral(" AND (Category <> 'INACTIVE' OR Category IS NULL)");
    dao::Query q = db.prepare(sql);
    q.run({vb::Variant(static_cast<double>(range.from)), vb::Variant(static_cast<double>(range.to))});
    while (q.next()) {
        bool hit = false;
        for (int c = 0; c < kCompanyColumns && !hit; ++c)
            hit = !(c == kCountryColumn && run.skipCountry) && text.foundIn(q.utf8(c));
        out.push_back({exchange::UpperText(q.text(0)), q.text(1), hit});
    }
}

void scanPeople(dao::Database& db, const exchange::SearchText& text, Range range, QSet<QString>& out)
{
    dao::Query q = db.prepare(QStringLiteral("SELECT %1 FROM Dozudi_g WHERE rowid BETWEEN ? AND ?").arg(kPersonFields));
    q.run({vb::Variant(static_cast<double>(range.from)), vb::Variant(static_cast<double>(range.to))});
    while (q.next()) {
        for (int c = 1; c < kPersonColumns; ++c) {
            if (text.foundIn(q.utf8(c))) {
                out.insert(exchange::UpperText(q.text(0)));
                break;
            }
        }
    }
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

bool RunSearch(const SearchRun& run, QStringList& found, const std::function<void()>& beforeReport)
{
    const exchange::SearchText text(run.text);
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
    const bool companiesRead = RunDatabaseOperation(
        QStringLiteral("PL315"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        giveUpReport([&](DbSession& s) {
            found.clear();
            companies.clear();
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

    const bool peopleRead = RunDatabaseOperation(
        QStringLiteral("PL316"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        giveUpReport([&](DbSession& s) {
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
    for (const Company& c : companies)
        if (!c.hit && peopleFound->contains(c.key))
            found << c.name;
    return true;
}
