// The import reads its file a block of lines at a time and checks and inserts a block's lines in one
// database attempt holding the write lock, so that a file of many lines does not open, lock and commit
// the database once per line. What the user sees stays per line: each line is checked after the lines
// before it were inserted, and a line whose database step fails for good is reported by its own box
// and skipped, the lines around it imported.
#include "exchange/exchange_runs.h"

#include "common/host_log.h"
#include "data/frame.h"
#include "data/search_index.h"

#include "platform/dao/text_order.h"

#include <QFile>
#include <QScopeGuard>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using exchange::ImportKind;
using exchange::ImportRecord;
using exchange::ParsedLine;

// A block holds the write lock for about half a second on a large site: readers go on meanwhile, and
// another writer waits within its retry's budget. Each commit costs its syncs and a part of the search
// index to merge, so smaller blocks make a large import markedly slower.
constexpr int kBlockLines = 5000;

struct Reports {
    QString checkCode, insertCode;
};

Reports reportsOf(ImportKind kind)
{
    return kind == ImportKind::Company ? Reports{QStringLiteral("PL361"), QStringLiteral("PL359")}
                                       : Reports{QStringLiteral("PL360"), QStringLiteral("PL358")};
}

const QString kCheckTitle = QStringLiteral("Retrieval Error");
const QString kCheckSentence = QStringLiteral("Could not retrieve data from database.");
const QString kInsertTitle = QStringLiteral("Update Failed");
const QString kInsertSentence = QStringLiteral("Could not update database.");

QString insertSql(ImportKind kind)
{
    QStringList names;
    for (const exchange::ImportColumn& c : exchange::ImportColumns(kind))
        names << QLatin1Char('[') + c.name + QLatin1Char(']');
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(kind == ImportKind::Company ? QStringLiteral("Listing") : QStringLiteral("Dozudi_g"),
             names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Texts equal as the database's collation finds them equal, so that a set answers as `=` would.
struct CollationLess {
    bool operator()(const QString& a, const QString& b) const { return dao::compareText(a, b) < 0; }
    bool operator()(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) const
    {
        if (const int first = dao::compareText(a.first, b.first))
            return first < 0;
        return dao::compareText(a.second, b.second) < 0;
    }
};

// The codes, names and people already stored, read once for a run instead of looked up line by
// line. They are read under the write lock and read again whenever another connection has committed
// since (SQLite's data_version of the connection the run keeps), so a check is never answered from
// rows older than the lock it is made under.
struct KnownRows {
    std::set<QString, CollationLess> codes;
    std::set<QString, CollationLess> names;                           // companies only
    std::set<std::pair<QString, QString>, CollationLess> contacts;    // (VNum, Name), people only
    qint64 version = 0;

    void read(dao::Database& db, ImportKind kind)
    {
        codes.clear();
        names.clear();
        contacts.clear();
        const bool company = kind == ImportKind::Company;
        dao::Query listing = db.prepare(company ? QStringLiteral("SELECT Vendor_Number, Company_Name FROM Listing")
                                                : QStringLiteral("SELECT Vendor_Number FROM Listing"));
        for (listing.run(); listing.next();) {
            if (!listing.isNull(0))
                codes.insert(listing.text(0));
            if (company && !listing.isNull(1))
                names.insert(listing.text(1));
        }
        if (company)
            return;
        dao::Query people = db.prepare(QStringLiteral("SELECT VNum, Name FROM Dozudi_g"));
        for (people.run(); people.next();)
            if (!people.isNull(0) && !people.isNull(1))
                contacts.emplace(people.text(0), people.text(1));
    }
};

qint64 dataVersion(dao::Database& db)
{
    dao::Query q = db.prepare(QStringLiteral("PRAGMA data_version"));
    q.run();
    return q.next() ? q.text(0).toLongLong() : -1;
}

// The checks answered from the rows known, the inserts made through a statement prepared once for
// the block, and each row inserted known from then on.
class DatabaseStore : public exchange::ImportStore {
public:
    DatabaseStore(dao::Database& db, ImportKind kind, KnownRows& known, search_index::BulkInsert& indexed)
        : known_(known), kind_(kind), indexed_(indexed), insert_(db.prepare(insertSql(kind)))
    {
    }
    bool companyCodeExists(const QString& code) override { return known_.codes.contains(code); }
    bool companyNameExists(const QString& name) override { return known_.names.contains(name); }
    bool contactExists(const QString& code, const QString& name) override
    {
        return known_.contacts.contains({code, name});
    }
    void insert(const ImportRecord& record) override
    {
        values_.clear();
        for (size_t i = 0; i < record.utf8Ends.size(); ++i)
            values_.push_back(record.utf8Value(i));
        insert_.runTexts(values_);
        indexed_.inserted();
        if (kind_ == ImportKind::Company) {
            known_.codes.insert(record.code);
            known_.names.insert(record.name);
        } else {
            known_.contacts.emplace(record.code, record.name);
        }
    }

private:
    KnownRows& known_;
    ImportKind kind_;
    search_index::BulkInsert& indexed_;
    dao::Query insert_;
    std::vector<QByteArrayView> values_;
};

// Checks and inserts the lines of a block; each status line goes out once its line is committed.
class Block {
public:
    Block(ImportKind kind, const std::function<void(const QString&)>& addStatus) : kind_(kind), addStatus_(addStatus) {}

    void add(ParsedLine line) { lines_.push_back({std::move(line), false}); }
    bool empty() const { return lines_.empty(); }

    void run()
    {
        size_t next = 0;
        bool oneByOne = false;
        while (next < lines_.size()) {
            const size_t end = oneByOne ? next + 1 : lines_.size();
            size_t current = next;
            std::vector<Status> statuses;
            const bool done = RunDatabaseOperation(
                reportsOf(kind_).checkCode, kCheckTitle, kCheckSentence, [&](DbSession& s) {
                    statuses.clear();
                    current = next;
                    // The run keeps its connection from block to block, so that data_version tells
                    // whether anyone else has written since; a failed attempt leaves nothing of it.
                    try {
                        if (!db_) {
                            db_ = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
                            // The block's changed pages stay in memory until it commits: writing them
                            // out earlier would take the lock that shuts other instances' reads out.
                            db_->execute(QStringLiteral("PRAGMA cache_size = -16384"));
                        }
                        db_->beginExclusiveTrans();
                        const qint64 version = dataVersion(*db_);
                        if (!known_ || version != known_->version) {
                            known_.emplace();
                            known_->read(*db_, kind_);
                            known_->version = version;
                        }
                        {
                            search_index::BulkInsert indexed(*db_, kind_ == ImportKind::Company ? search_index::companies()
                                                                                                 : search_index::people());
                            {
                                DatabaseStore store(*db_, kind_, *known_, indexed);
                                for (; current < end; ++current)
                                    statuses.push_back(finish(s, store, lines_[current]));
                            }
                            indexed.finish();
                        }
                        current = end;
                        db_->commitTrans();
                    } catch (...) {
                        forget();
                        throw;
                    }
                });
            if (done) {
                for (const Status& status : statuses) {
                    added_ = added_ || status.added;
                    stored_ = stored_ || status.added;
                    if (status.added)
                        addStatus_(exchange::AddedStatus(*status.added));
                    else if (!status.refusal.isEmpty())
                        addStatus_(status.refusal);
                }
                next = end;
                continue;
            }
            // The lines before the one that failed were undone with it: they go again, one line to an
            // attempt, so that any further failure is that line's alone. The failed line was reported.
            // A commit that failed after the last line belongs to the block's one line when it has one.
            if (current < end)
                lines_[current].failed = true;
            else if (oneByOne)
                lines_[next].failed = true;
            oneByOne = true;
            while (next < lines_.size() && lines_[next].failed)
                ++next;
        }
        lines_.clear();
    }

    // The parts the run's blocks left side by side in the search index, merged once at its end. Quiet
    // when it cannot: the index finds the same rows unmerged, and later writes merge them as they go.
    void mergeIndex() noexcept
    {
        if (!added_)
            return;
        try {
            if (!db_)
                db_ = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
            db_->beginExclusiveTrans();
            search_index::MergeParts(*db_, kind_ == ImportKind::Company ? search_index::companies() : search_index::people());
            db_->commitTrans();
        } catch (...) {
            forget();
        }
        added_ = false;
    }

    // The run's connection, closed at its end.
    void close() { forget(); }

    // Whether a line of the run was stored.
    bool stored() const { return stored_; }

private:
    void forget() noexcept
    {
        known_.reset();
        if (!db_)
            return;
        try {
            if (db_->isOpen() && db_->inTransaction())
                db_->rollback();
        } catch (...) {
        }
        try {
            db_->close();
        } catch (...) {
        }
        db_.reset();
    }

    struct Line {
        ParsedLine parsed;
        bool failed;  // its database step failed for good: reported by its box, no status line
    };

    // A line's status: its text is made once the line's block has committed, not by every attempt.
    struct Status {
        QString refusal;
        const ImportRecord* added = nullptr;
    };

    Status finish(DbSession& s, DatabaseStore& store, const Line& line)
    {
        if (line.failed)
            return {};
        if (!line.parsed.record)
            return {line.parsed.refusal};
        const ImportRecord& record = *line.parsed.record;
        s.setReport(reportsOf(kind_).checkCode, kCheckTitle, kCheckSentence);
        QString refusal = exchange::CheckImportRecord(record, store);
        if (!refusal.isEmpty())
            return {std::move(refusal)};
        s.setReport(reportsOf(kind_).insertCode, kInsertTitle, kInsertSentence);
        store.insert(record);
        return {QString(), &record};
    }

    ImportKind kind_;
    const std::function<void(const QString&)>& addStatus_;
    std::vector<Line> lines_;
    std::optional<dao::Database> db_;
    std::optional<KnownRows> known_;
    bool added_ = false;  // a line was imported since the index's parts were merged
    bool stored_ = false;
};

// Only a regular file is read: a FIFO would block the open, a device or a folder never ends. Opened
// without blocking and then looked at, so what is looked at is what is read.
bool openRegularFile(QFile& file, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace

bool RunImport(ImportKind kind, const QString& path, const std::function<void(const QString&)>& addStatus, bool* stored)
{
    const QString what = kind == ImportKind::Company ? QStringLiteral("Company Import") : QStringLiteral("Contact Import");
    QFile file;
    if (!openRegularFile(file, path)) {
        WriteHostLog(what + QStringLiteral(" not performed: invalid file and / or path."));
        return false;
    }
    Block block(kind, addStatus);
    const auto closing = qScopeGuard([&] {
        block.close();
        if (stored)
            *stored = block.stored();
    });
    qint64 number = 0;
    QByteArrayView line;
    try {
        const exchange::ImportFileForm form = exchange::DetectImportForm(file);
        const exchange::ImportEncoding encoding = form.encoding;
        exchange::ImportLineReader reader(file, encoding, form.lineEnd);
        while (reader.readBytes(line)) {
            ++number;
            block.add(reader.tooLong() ? exchange::TooLongLine(number) : exchange::ParseImportBytes(kind, line, encoding, number));
            if (number % kBlockLines == 0)
                block.run();
        }
    } catch (const std::exception&) {
        block.run();  // the lines read before the failure are imported all the same
        block.mergeIndex();
        WriteHostLog(what + QStringLiteral(" stopped: the file could not be read to its end."));
        return false;
    }
    block.run();
    block.mergeIndex();
    WriteHostLog(what + QStringLiteral(" performed."));
    return true;
}
