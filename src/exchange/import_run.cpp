// The import reads its file a block of lines at a time and checks and inserts a block's lines in one
// database attempt holding the write lock, so that a file of many lines does not open, lock and commit
// the database once per line. What the user sees stays per line: each line is checked after the lines
// before it were inserted, and a line whose database step fails for good is reported by its own box
// and skipped, the lines around it imported.
#include "exchange/exchange_runs.h"

#include "common/host_log.h"
#include "data/frame.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using exchange::ImportKind;
using exchange::ImportRecord;
using exchange::ParsedLine;

// A block holds the write lock for about a tenth of a second.
constexpr int kBlockLines = 2000;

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

// The database behind the checks: statements prepared once for the block.
class DatabaseStore : public exchange::ImportStore {
public:
    DatabaseStore(dao::Database& db, ImportKind kind)
        : code_(db.prepare(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"))),
          name_(db.prepare(QStringLiteral("SELECT Company_Name FROM Listing WHERE Company_Name = ?"))),
          contact_(db.prepare(QStringLiteral("SELECT Name FROM Dozudi_g WHERE Name = ? AND VNum = ?"))),
          insert_(db.prepare(insertSql(kind)))
    {
    }
    bool companyCodeExists(const QString& code) override { return found(code_, {code}); }
    bool companyNameExists(const QString& name) override { return found(name_, {name}); }
    bool contactExists(const QString& code, const QString& name) override { return found(contact_, {name, code}); }
    void insert(const ImportRecord& record) override
    {
        dao::Params values;
        for (const QString& v : record.values)
            values << vb::Variant(v);
        insert_.run(values);
    }

private:
    static bool found(dao::Query& q, const dao::Params& params)
    {
        q.run(params);
        const bool any = q.next();
        q.reset();
        return any;
    }
    dao::Query code_, name_, contact_, insert_;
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
            QStringList statuses;
            const bool done = RunDatabaseOperation(
                reportsOf(kind_).checkCode, kCheckTitle, kCheckSentence, [&](DbSession& s) {
                    statuses.clear();
                    current = next;
                    dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
                    // The block's changed pages stay in memory until it commits: writing them out
                    // earlier would take the lock that shuts other instances' reads out as well.
                    db.execute(QStringLiteral("PRAGMA cache_size = -16384"));
                    DatabaseStore store(db, kind_);
                    for (; current < end; ++current)
                        statuses << finish(s, store, lines_[current]);
                    current = end;
                });
            if (done) {
                for (const QString& status : std::as_const(statuses))
                    if (!status.isEmpty())
                        addStatus_(status);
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

private:
    struct Line {
        ParsedLine parsed;
        bool failed;  // its database step failed for good: reported by its box, no status line
    };

    QString finish(DbSession& s, DatabaseStore& store, const Line& line)
    {
        if (line.failed)
            return QString();
        if (!line.parsed.record)
            return line.parsed.refusal;
        const ImportRecord& record = *line.parsed.record;
        s.setReport(reportsOf(kind_).checkCode, kCheckTitle, kCheckSentence);
        const QString refusal = exchange::CheckImportRecord(record, store);
        if (!refusal.isEmpty())
            return refusal;
        s.setReport(reportsOf(kind_).insertCode, kInsertTitle, kInsertSentence);
        store.insert(record);
        return exchange::AddedStatus(record);
    }

    ImportKind kind_;
    const std::function<void(const QString&)>& addStatus_;
    std::vector<Line> lines_;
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

bool RunImport(ImportKind kind, const QString& path, const std::function<void(const QString&)>& addStatus)
{
    const QString what = kind == ImportKind::Company ? QStringLiteral("Company Import") : QStringLiteral("Contact Import");
    QFile file;
    if (!openRegularFile(file, path)) {
        WriteHostLog(what + QStringLiteral(" not performed: invalid file and / or path."));
        return false;
    }
    Block block(kind, addStatus);
    qint64 number = 0;
    QString line;
    try {
        exchange::ImportLineReader reader(file, exchange::DetectImportEncoding(file));
        while (reader.readLine(line)) {
            ++number;
            block.add(reader.tooLong() ? exchange::TooLongLine(number) : exchange::ParseImportLine(kind, line, number));
            if (number % kBlockLines == 0)
                block.run();
        }
    } catch (const std::exception&) {
        block.run();  // the lines read before the failure are imported all the same
        WriteHostLog(what + QStringLiteral(" stopped: the file could not be read to its end."));
        return false;
    }
    block.run();
    WriteHostLog(what + QStringLiteral(" performed."));
    return true;
}
