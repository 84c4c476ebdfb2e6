/*
 * Runs one export from query to finished file. RunExport reads the rows inside a first
 * RunDatabaseOperation, has ExportWriter turn each into bytes and passes them in blocks to an
 * ExportFile, noting the rows the writer refuses. The file is put in its place only by a second
 * operation, after keepWithout has agreed to any rows left out. Each way out before that commit
 * drops the ExportFile and leaves an earlier file of that name untouched.
 */
#include "exchange/exchange_runs.h"

#include "common/host_context.h"
#include "data/frame.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>
#include <vector>

namespace {

// Upper case with a leading space, because RunExport compares it with the upper-cased, untrimmed
// category text.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");
constexpr qsizetype kFlushBytes = 256 * 1024;

[[noreturn]] void raiseFileError(long number, const QString& description)
{
    throw vb::RuntimeError(QStringLiteral("Pellorin"), number, description);
}

// The export file, written beside its place and put there whole when the export is done, so that a
// failed export leaves an earlier file of that name as it was.
class ExportFile {
public:
    explicit ExportFile(const QString& name) : file_(name)
    {
        // A missing folder gives error 76; a name that is itself a folder, or one that cannot be
        // opened for writing, gives 75.
        const QFileInfo info(name);
        if (!info.absoluteDir().exists())
            raiseFileError(76, QStringLiteral("Path not found"));
        if (info.isDir() || !file_.open(QIODevice::WriteOnly))
            raiseFileError(75, QStringLiteral("Path/File access error"));
    }
    // Empties the caller's buffer once its bytes are taken, so the same buffer can be filled
    // again. A short write raises the error.
    void write(QByteArray& bytes)
    {
        if (file_.write(bytes) != bytes.size())
            raiseFileError(57, QStringLiteral("Device I/O error"));
        bytes.clear();
    }
    void commit()
    {
        if (!file_.commit())
            raiseFileError(57, QStringLiteral("Device I/O error"));
    }

private:
    QSaveFile file_;
};

}  // namespace

bool RunExport(exchange::RecordKind kind, const QString& categoryText, exchange::ExportType type,
               const QString& fileName, const std::function<bool(const QStringList&, bool)>& keepWithout)
{
    // A contact export never filters. For companies "Hotels" gives true and goes to the query as
    // "HOTELS", while " All Categories" gives false and the query runs without a parameter.
    const bool oneCategory = kind == exchange::RecordKind::Company && vb::UCase(categoryText) != kAllCategories;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = vb::Format(now, Host().strDateFormat) + QLatin1Char(' ') + vb::Format(now, QStringLiteral("hh:mm:ss am/pm"));
    const exchange::ExportWriter writer(type, kind);
    const int fields = static_cast<int>(exchange::ExportFields(kind).size());
    // An export is tried once: the administrator sees the failure at once and runs it again.
    std::optional<ExportFile> file;
    QStringList leftOut;
    bool allShifted = true;
    const bool written = RunDatabaseOperation(
        QStringLiteral("PL311"), QStringLiteral("Export Error"), QStringLiteral("Could not export data."), [&](DbSession& s) {
            leftOut.clear();
            allShifted = true;
            file.reset();
            file.emplace(fileName);
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            dao::Query rows = db.prepare(exchange::ExportQuery(kind, oneCategory));
            rows.run(oneCategory ? dao::Params{vb::Variant(vb::UCase(categoryText))} : dao::Params{});
            QByteArray bytes;
            writer.begin(bytes, categoryText, stamp);
            std::vector<QByteArrayView> values(static_cast<size_t>(fields));
            while (rows.next()) {
                for (int i = 0; i < fields; ++i)
                    values[static_cast<size_t>(i)] = rows.utf8(i);
                if (const auto clash = writer.storedRow(bytes, values)) {
                    leftOut << exchange::RowClashStatus(kind, QString::fromUtf8(values[0]), QString::fromUtf8(values[1]), *clash);
                    // Stays true only while every refused row would read back shifted; one row
                    // refused for another reason makes it false for good.
                    allShifted = allShifted && clash->shifts();
                }
                if (bytes.size() >= kFlushBytes)
                    file->write(bytes);
            }
            writer.end(bytes);
            // Writes what is left below the 262,144 bytes of a block, and the closing line if the
            // type has one. An empty buffer passes, as 0 bytes written equals its size.
            file->write(bytes);
            rows.close();
        },
        FailureReport::WithError, {}, 1);
    if (!written)
        return false;
    // The file is not in its place yet: rows left out are told while the user can still drop it.
    if (!leftOut.isEmpty() && !(keepWithout && keepWithout(leftOut, allShifted)))
        return false;
    // The commit has its own operation so that its failure is reported like one of the reading.
    // QSaveFile also refuses here if an earlier write failed.
    return RunDatabaseOperation(QStringLiteral("PL311"), QStringLiteral("Export Error"), QStringLiteral("Could not export data."),
                                [&](DbSession&) { file->commit(); }, FailureReport::WithError, {}, 1);
}
