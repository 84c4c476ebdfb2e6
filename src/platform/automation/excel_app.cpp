/*
 * Stands in for Excel by collecting cells, column widths and styles in memory and writing them to
 * an .xlsx file with libxlsxwriter. Members arrive by name through call(), and most of them need a
 * workbook to have been added first. Setting Visible to True is what writes the file: it prepares
 * a private folder, clears out old reports, writes under a temporary name, renames the result and
 * hands it to the open callback. Reading Visible then tells whether that callback accepted the
 * file.
 */
#include "platform/automation/excel_app.h"

#include "platform/automation/automation.h"
#include "platform/vb/error.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace automation {

namespace {

[[noreturn]] void refuse(const QString& what)
{
    throw vb::RuntimeError(QStringLiteral("Excel.application"), 1004, what);
}

// "A" -> 0, "BZ" -> 77.
int columnIndex(const QString& letters)
{
    int n = 0;
    // Letters count from 1 to 26 with no zero digit, hence the +1 here and the -1 at the end: "BZ"
    // is 2 * 26 + 26 - 1 = 77.
    for (const QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n - 1;
}

QString columnLetters(int index)
{
    QString s;
    // The inverse of columnIndex. Taking 1 off before each division makes up for the missing zero
    // digit: 77 starts at n = 78, gives Z from 77 % 26 = 25, goes on with n = 2, gives B and stops
    // at 0.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

// "A1:BZ1" -> first and last cell (zero-based); "A:A" -> whole columns.
struct Area {
    // Zero-based, with both corners included.
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};
Area areaOf(const QString& text)
{
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]+)\\$?(\\d*)$"));
    const QStringList parts = text.split(QLatin1Char(':'));
    Area a;
    for (int i = 0; i < parts.size() && i < 2; ++i) {
        const QRegularExpressionMatch m = cell.match(parts[i].trimmed());
        if (!m.hasMatch())
            refuse(QStringLiteral("Method 'Range' of object '_Global' failed"));
        const int col = columnIndex(m.captured(1));
        // Without a row number the first corner starts at the top and the second ends at 1048575,
        // the last row of a sheet, so "A:A" covers the column.
        const int row = m.captured(2).isEmpty() ? (i == 0 ? 0 : 1048575) : m.captured(2).toInt() - 1;
        (i == 0 ? a.col1 : a.col2) = col;
        (i == 0 ? a.row1 : a.row2) = row;
    }
    // A single cell is an area whose corners coincide: "B2" gives row 1 and column 1 for both.
    if (parts.size() == 1) {
        a.row2 = a.row1;
        a.col2 = a.col1;
    }
    return a;
}

class ExcelApplication : public Object {
public:
    ExcelApplication(QString folder, std::function<bool(const QString&)> open)
        : folder_(std::move(folder)), open_(std::move(open))
    {
    }

    vb::Variant call(const QString& member, const Args& args) override
    {
        // The cells come one call each: the common member is matched first, without copying.
        if (args.size() == 3 && member.compare(QLatin1String("Cells.Value"), Qt::CaseInsensitive) == 0) {
            // Raises 91 until Workbooks.Add has been called, as Excel does for an object that is
            // not set.
            requireBook();
            // Callers count from 1, the grid from 0. The limits are a sheet's 1048576 rows and
            // 16384 columns.
            const int row = args[0].toLong() - 1, col = args[1].toLong() - 1;
            if (row < 0 || col < 0 || row > 1048575 || col > 16383)
                refuse(QStringLiteral("Application-defined or object-defined error"));
            // Rows and columns grow only as far as they are used, so rows differ in length. The
            // gaps hold Empty, which writes nothing unless a style covers it.
            if (static_cast<size_t>(row) >= cells_.size())
                cells_.resize(static_cast<size_t>(row) + 1);
            std::vector<vb::Variant>& line = cells_[static_cast<size_t>(row)];
            if (static_cast<size_t>(col) >= line.size())
                line.resize(static_cast<size_t>(col) + 1);
            line[static_cast<size_t>(col)] = args[2];
            return {};
        }
        const QString m = member.toLower();
        if (m == QLatin1String("workbooks.add")) {
            hasBook_ = true;
            return {};
        }
        if (m == QLatin1String("visible")) {
            if (args.isEmpty())
                return shown_;  // read: a program shows the workbook
            // Setting False, or setting True without a workbook, does nothing and raises nothing.
            // Each True with a workbook writes a further file.
            if (args[0].toBool() && hasBook_)
                save();
            return {};
        }
        if (m == QLatin1String("activeworkbook.fullname"))
            return file_;  // the file written, once shown
        // The members above can be used without a workbook; everything below raises 91 without
        // one, even an unknown name.
        requireBook();
        if (m == QLatin1String("columns.columnwidth") && args.size() == 2) {
            const Area a = areaOf(args[0].toText());
            for (int c = a.col1; c <= a.col2; ++c)
                widths_[c] = args[1].toDouble();
            return {};
        }
        if (m == QLatin1String("columns.autofit") && args.size() == 1) {
            const int col = args[0].toLong() - 1;
            size_t longest = 0;
            // Rows too short to reach the column are skipped. Length is counted in characters, not
            // measured in a font: a longest text of 10 gives a width of 12, an empty column 1.
            for (const std::vector<vb::Variant>& line : cells_)
                if (static_cast<size_t>(col) < line.size())
                    longest = std::max(longest, static_cast<size_t>(textOf(line[static_cast<size_t>(col)]).size()));
            widths_[col] = std::max(1.0, static_cast<double>(longest) * 1.1 + 1);
            return {};
        }
        // Column 78 gives "$BZ:$BZ"; both places take the same letters.
        if (m == QLatin1String("columns.addresslocal") && args.size() == 1) {
            const QString letters = columnLetters(args[0].toLong() - 1);
            return QStringLiteral("$%1:$%1").arg(letters);
        }
        // Accepted so that callers go on, but no format is applied.
        if (m == QLatin1String("range.autoformat"))
            return {};
        if (m == QLatin1String("range.font.bold") && args.size() == 2) {
            styled_.push_back({areaOf(args[0].toText()), args[1].toBool(), -1});
            return {};
        }
        if (m == QLatin1String("range.interior.color") && args.size() == 2) {
            // The False leaves bold alone, since formatAt joins the bold flags of all covering
            // styles.
            styled_.push_back({areaOf(args[0].toText()), false, args[1].toLong()});
            return {};
        }
        throw vb::RuntimeError(QStringLiteral("Excel.application"), 438,
                               QStringLiteral("Object doesn't support this property or method: ") + member);
    }

private:
    // One formatting request, kept in the order it came because a later colour overrides an
    // earlier one.
    struct Style {
        Area area;
        bool bold;
        long colour;  // BGR as VB's RGB(); -1 none
    };

    void requireBook() const
    {
        if (!hasBook_)
            throw vb::RuntimeError(QStringLiteral("Excel.application"), 91,
                                   QStringLiteral("Object variable or With block variable not set"));
    }

    // A leading apostrophe marks text and is not part of it, so one is dropped: "'00123" becomes
    // "00123".
    static QString textOf(const vb::Variant& v)
    {
        const QString t = v.textOrEmpty();
        return t.startsWith(QLatin1Char('\'')) ? t.mid(1) : t;
    }

    // The formats of the cell at (row, col): bold and fill from every style that covers it.
    lxw_format* formatAt(lxw_workbook* book, int row, int col)
    {
        bool bold = false;
        long colour = -1;
        for (const Style& s : styled_) {
            if (row < s.area.row1 || row > s.area.row2 || col < s.area.col1 || col > s.area.col2)
                continue;
            bold = bold || s.bold;
            if (s.colour >= 0)
                colour = s.colour;
        }
        // libxlsxwriter takes a null format as the default look.
        if (!bold && colour < 0)
            return nullptr;
        // Cells that look alike share one format, so a large styled area does not add a format for
        // each cell. The workbook owns the formats.
        const auto key = std::make_pair(bold, colour);
        if (auto it = formats_.find(key); it != formats_.end())
            return it->second;
        lxw_format* f = workbook_add_format(book);
        if (bold)
            format_set_bold(f);
        if (colour >= 0) {
            // Swaps the red and blue bytes, as libxlsxwriter wants red highest: RGB(255, 204, 0)
            // is 0x00CCFF in VB and becomes 0xFFCC00.
            const uint32_t rgb = static_cast<uint32_t>(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb);
        }
        formats_[key] = f;
        return f;
    }

    void save()
    {
        const QByteArray folder = QFile::encodeName(folder_);
        preparePrivateFolder(folder);
        // Must follow the folder check, which throws for a folder of someone else, so files are
        // deleted only in this user's own.
        RemoveOldReports(folder_, std::chrono::hours(24));
        // Written under a name of its own, made exclusively (mode 0600), and put in its place whole:
        // a failure leaves no half-written report, and no name planted by anyone else is followed.
        QByteArray temporary = folder + "/.Report-XXXXXX";
        // The Xs are replaced in place, so from here on the array holds the real name. The
        // descriptor is closed at once because libxlsxwriter opens the file by name.
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            refuse(QStringLiteral("Cannot create a file in ") + folder_);
        ::close(fd);
        // Deletes the temporary file on every way out, including the exceptions refuse() throws
        // below, until its path is cleared.
        struct Remove {
            QByteArray path;
            ~Remove()
            {
                if (!path.isEmpty())
                    ::unlink(path.constData());
            }
        } removeTemporary{temporary};
        lxw_workbook_options options{};
        // libxlsxwriter builds the parts of the file in temporary files; this keeps them in the
        // private folder too. The option wants a writable pointer, hence the copy.
        QByteArray tmpdir = folder;
        options.tmpdir = tmpdir.data();
        lxw_workbook* book = workbook_new_opt(temporary.constData(), &options);
        if (!book)
            refuse(QStringLiteral("Cannot create a file in ") + folder_);
        // Formats left from an earlier save belonged to a workbook that has been closed and freed.
        formats_.clear();
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (const auto& [col, width] : widths_)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);
        // Styled cells with nothing written still carry their look (the heading row over A:BZ).
        for (const Style& s : styled_)
            if (s.area.row2 - s.area.row1 < 16 && s.area.col2 - s.area.col1 < 256)
                for (int r = s.area.row1; r <= s.area.row2; ++r) {
                    // Growing the grid gives writeCell an Empty cell to put the format on: A1:BZ1
                    // makes row 0 at least 78 cells long. Larger areas are left out, so a style on
                    // A:A shows only on cells already in the grid instead of creating a million
                    // rows.
                    if (static_cast<size_t>(r) >= cells_.size())
                        cells_.resize(static_cast<size_t>(r) + 1);
                    if (cells_[static_cast<size_t>(r)].size() <= static_cast<size_t>(s.area.col2))
                        cells_[static_cast<size_t>(r)].resize(static_cast<size_t>(s.area.col2) + 1);
                }
        lxw_error error = LXW_NO_ERROR;
        for (size_t r = 0; r < cells_.size() && error == LXW_NO_ERROR; ++r)
            for (size_t c = 0; c < cells_[r].size() && error == LXW_NO_ERROR; ++c)
                error = writeCell(book, sheet, static_cast<int>(r), static_cast<int>(c), cells_[r][c]);
        // Closed even after a failed cell, because closing is also what frees the workbook. The
        // first error is the one reported.
        const lxw_error closed = workbook_close(book);
        if (error == LXW_NO_ERROR)
            error = closed;
        if (error != LXW_NO_ERROR)
            refuse(QString::fromUtf8(lxw_strerror(error)));
        QString file;
        for (int n = 1;; ++n) {
            file = QDir(folder_).filePath(QStringLiteral("Report %1.xlsx").arg(n));
            // Test and rename are one step, so a report made by another process at the same moment
            // is not overwritten. If "Report 1.xlsx" exists, the loop tries 2, and so on; any
            // other failure ends it.
            if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, QFile::encodeName(file).constData(), RENAME_NOREPLACE) == 0)
                break;
            if (errno != EEXIST)
                refuse(QStringLiteral("Cannot create the file ") + file);
        }
        // The temporary name no longer exists, so the guard is disarmed.
        removeTemporary.path.clear();
        // Set before the file is opened, so FullName names it even when opening fails or there is
        // no callback.
        file_ = file;
        shown_ = open_ && open_(file);
    }

    static void preparePrivateFolder(const QByteArray& folder)
    {
        // Parents get the default permissions; only the last folder is made with mode 0700. One
        // that exists already is let through here and judged below.
        QDir().mkpath(QFileInfo(QFile::decodeName(folder)).absolutePath());
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            refuse(QStringLiteral("Cannot create the folder ") + QFile::decodeName(folder));
        // Ours alone: not a link, owned by this user, and closed to everyone else.
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // Tested on the open descriptor, so the folder judged is the one opened. Ownership comes
        // before the mode: a folder of this user with mode 0755 has 055 left under the mask and is
        // closed to 0700, while a foreign one is refused untouched.
        const bool ours = dir >= 0 && ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() &&
                          ((st.st_mode & 077) == 0 || ::fchmod(dir, 0700) == 0);
        if (dir >= 0)
            ::close(dir);
        if (!ours)
            refuse(QStringLiteral("The folder ") + QFile::decodeName(folder) + QStringLiteral(" is not this user's own"));
    }

    lxw_error writeCell(lxw_workbook* book, lxw_worksheet* sheet, int r, int c, const vb::Variant& value)
    {
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        lxw_format* format = formatAt(book, r, c);
        const QString text = value.textOrEmpty();
        // Nothing to show: the cell is written only if it has a format to carry. A lone apostrophe
        // is an empty text.
        if (value.isEmpty() || value.isNull() || text == QLatin1String("'"))
            return format ? worksheet_write_blank(sheet, row, col, format) : LXW_NO_ERROR;
        // Judged with the apostrophe still in place, so "'123" stays text while "12.50" becomes
        // the number 12.5. Values that are not strings go by their own type.
        const bool number = value.type() == vb::VarType::String ? IsPlainDecimal(text) : value.isNumeric();
        if (number)
            return worksheet_write_number(sheet, row, col, value.toDouble(), format);
        return worksheet_write_string(sheet, row, col, CellText(textOf(value)).toUtf8().constData(), format);
    }

    QString folder_;
    std::function<bool(const QString&)> open_;
    bool hasBook_ = false;
    QString file_;
    // What the open callback returned at the last save.
    bool shown_ = false;
    std::vector<std::vector<vb::Variant>> cells_;  // row after row
    std::map<int, double> widths_;
    std::vector<Style> styled_;
    // Holds pointers into the workbook being written, so it means something only during one
    // save().
    std::map<std::pair<bool, long>, lxw_format*> formats_;
};

}  // namespace

bool IsPlainDecimal(const QString& text)
{
    // No leading zeros (a code such as "00123"), no sign but "-", at most 15 digits (what a double keeps).
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!decimal.match(text).hasMatch())
        return false;
    qsizetype digits = 0;
    // Digits on both sides of the point count, a leading zero too: "123456789012.3456" has 16 and
    // stays text.
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    return digits <= 15;
}

QString CellText(const QString& text)
{
    if (text.size() <= kMaxCellCharacters)
        return text;
    const QString marker = QStringLiteral(" [cut: %1 characters]").arg(text.size());
    // The marker's own length is taken off so that the result keeps within the limit. It names the
    // full length of the text; a five-digit length makes it 24 characters long.
    qsizetype keep = kMaxCellCharacters - marker.size();
    // A cut between the halves of a surrogate pair would leave half a character, so the first half
    // goes too.
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + marker;
}

// Only names the folder; save() creates it. The runtime directory is preferred when it exists,
// with the user's cache location as the fallback.
QString PrivateReportFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/pellorin-reports");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/pellorin-reports");
}

void RemoveOldReports(const QString& folder, std::chrono::seconds age)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-age.count());
    // The second pattern catches temporary files left by a process that ended during a save; their
    // leading dot is why hidden files are listed. Links are passed over.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("Report *.xlsx"), QStringLiteral(".Report-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& f : files)
        if (f.lastModified() < before)
            QFile::remove(f.filePath());
}

void RegisterExcelApplication(const QString& folder, std::function<bool(const QString& file)> open)
{
    // The lambda keeps its own copies of both arguments, and each run makes a new object with its
    // own cells and styles.
    registerFactory(QStringLiteral("Excel.application"), [folder, open] {
        return std::make_shared<ExcelApplication>(folder, open);
    });
}

}  // namespace automation
