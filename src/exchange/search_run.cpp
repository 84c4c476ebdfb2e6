// The search reads every company and every person once. Each table is read in parts, each part on a
// connection of its own and a thread of its own, joined before the pass returns: the click still
// runs the whole search, but the reading of many pages no longer waits on one core.
#include "exchange/exchange_runs.h"

#include "common/retry_state.h"
#include "data/frame.h"
#include "exchange/search_text.h"
#include "exchange/text_1252.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <exception>
#include <future>
#include <optional>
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

// Runs one scan per part, each on a connection opened in the attempt's session; the first error of
// any part is the attempt's.
template <class Result, class Scan>
std::vector<Result> scanInParts(DbSession& s, const QString& table, Scan scan)
{
    const QString file = DataFile(QStringLiteral("rivedor.mdb"));
    dao::Database& first = s.open(file);
    const std::vector<Range> parts = partsOf(first, table, partsPerTable());
    std::vector<dao::Database*> connections{&first};
    while (connections.size() < parts.size())
        connections.push_back(&s.open(file));
    std::vector<Result> results(parts.size());
    std::vector<std::future<void>> running;
    for (size_t i = 1; i < parts.size(); ++i)
        running.push_back(std::async(std::launch::async,
                                     [&, i] { scan(*connections[i], parts[i], results[i]); }));
    std::exception_ptr failure;
    try {
        if (!parts.empty())
            scan(*connections[0], parts[0], results[0]);
    } catch (...) {
        failure = std::current_exception();
    }
    for (auto& r : running) {
        try {
            r.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

}  // namespace

bool RunSearch(const SearchRun& run, QStringList& found, const std::function<void()>& beforeReport)
{
    const exchange::SearchText text(run.text);
    std::vector<Company> companies;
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

    const bool companiesRead = RunDatabaseOperation(
        QStringLiteral("PL315"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        giveUpReport([&](DbSession& s) {
            found.clear();
            companies.clear();
            std::vector<std::vector<Company>> parts = scanInParts<std::vector<Company>>(
                s, QStringLiteral("Listing"),
                [&](dao::Database& db, Range r, std::vector<Company>& out) { scanCompanies(db, text, run, r, out); });
            for (auto& part : parts)
                std::move(part.begin(), part.end(), std::back_inserter(companies));
        }));
    if (!companiesRead)
        return false;
    for (const Company& c : companies)
        if (c.hit)
            found << c.name;

    QSet<QString> peopleFound;
    const bool peopleRead = RunDatabaseOperation(
        QStringLiteral("PL316"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        giveUpReport([&](DbSession& s) {
            peopleFound.clear();
            const std::vector<QSet<QString>> parts = scanInParts<QSet<QString>>(
                s, QStringLiteral("Dozudi_g"),
                [&](dao::Database& db, Range r, QSet<QString>& out) { scanPeople(db, text, r, out); });
            for (const QSet<QString>& part : parts)
                peopleFound.unite(part);
        }));
    if (!peopleRead)
        return false;
    for (const Company& c : companies)
        if (!c.hit && peopleFound.contains(c.key))
            found << c.name;
    return true;
}
