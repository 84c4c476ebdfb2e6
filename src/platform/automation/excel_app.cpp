#include "platform/automation/excel_app.h"

#include "platform/automation/automation.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>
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
    for (const QChar c : letters)
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n - 1;
}

QString columnLetters(int index)
{
    QString s;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

// "A1:BZ1" -> first and last cell (zero-based); "A:A" -> whole columns.
struct Area {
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
        const int row = m.captured(2).isEmpty() ? (i == 0 ? 0 : 1048575) : m.captured(2).toInt() - 1;
        (i == 0 ? a.col1 : a.col2) = col;
        (i == 0 ? a.row1 : a.row2) = row;
    }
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
            requireBook();
            const int row = args[0].toLong() - 1, col = args[1].toLong() - 1;
            if (row < 0 || col < 0 || row > 1048575 || col > 16383)
                refuse(QStringLiteral("Application-defined or object-defined error"));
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
            if (args[0].toBool() && hasBook_)
                save();
            return {};
        }
        if (m == QLatin1String("activeworkbook.fullname"))
            return file_;  // the file written, once shown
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
            for (const std::vector<vb::Variant>& line : cells_)
                if (static_cast<size_t>(col) < line.size())
                    longest = std::max(longest, static_cast<size_t>(textOf(line[static_cast<size_t>(col)]).size()));
            widths_[col] = std::max(1.0, static_cast<double>(longest) * 1.1 + 1);
            return {};
        }
        if (m == QLatin1String("columns.addresslocal") && args.size() == 1) {
            const QString letters = columnLetters(args[0].toLong() - 1);
            return QStringLiteral("$%1:$%1").arg(letters);
        }
        if (m == QLatin1String("range.autoformat"))
            return {};
        if (m == QLatin1String("range.font.bold") && args.size() == 2) {
            styled_.push_back({areaOf(args[0].toText()), args[1].toBool(), -1});
            return {};
        }
        if (m == QLatin1String("range.interior.color") && args.size() == 2) {
            styled_.push_back({areaOf(args[0].toText()), false, args[1].toLong()});
            return {};
        }
        throw vb::RuntimeError(QStringLiteral("Excel.application"), 438,
                               QStringLiteral("Object doesn't support this property or method: ") + member);
    }

private:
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
        if (!bold && colour < 0)
            return nullptr;
        const auto key = std::make_pair(bold, colour);
        if (auto it = formats_.find(key); it != formats_.end())
            return it->second;
        lxw_format* f = workbook_add_format(book);
        if (bold)
            format_set_bold(f);
        if (colour >= 0) {
            const uint32_t rgb = static_cast<uint32_t>(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb);
        }
        formats_[key] = f;
        return f;
    }

    void save()
    {
        QDir().mkpath(folder_);
        QString file;
        for (int n = 1;; ++n) {
            file = QDir(folder_).filePath(QStringLiteral("Report %1.xlsx").arg(n));
            if (!QFileInfo::exists(file))
                break;
        }
        const QByteArray path = QFile::encodeName(file);
        lxw_workbook* book = workbook_new(path.constData());
        if (!book)
            refuse(QStringLiteral("Cannot create the file ") + file);
        formats_.clear();
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (const auto& [col, width] : widths_)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);
        // Styled cells with nothing written still carry their look (the heading row over A:BZ).
        for (const Style& s : styled_)
            if (s.area.row2 - s.area.row1 < 16 && s.area.col2 - s.area.col1 < 256)
                for (int r = s.area.row1; r <= s.area.row2; ++r) {
                    if (static_cast<size_t>(r) >= cells_.size())
                        cells_.resize(static_cast<size_t>(r) + 1);
                    if (cells_[static_cast<size_t>(r)].size() <= static_cast<size_t>(s.area.col2))
                        cells_[static_cast<size_t>(r)].resize(static_cast<size_t>(s.area.col2) + 1);
                }
        for (size_t r = 0; r < cells_.size(); ++r)
            for (size_t c = 0; c < cells_[r].size(); ++c)
                writeCell(book, sheet, static_cast<int>(r), static_cast<int>(c), cells_[r][c]);
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR)
            refuse(QString::fromUtf8(lxw_strerror(error)));
        file_ = file;
        shown_ = open_ && open_(file);
    }

    void writeCell(lxw_workbook* book, lxw_worksheet* sheet, int r, int c, const vb::Variant& value)
    {
        {
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            lxw_format* format = formatAt(book, r, c);
            const QString text = value.textOrEmpty();
            if (value.isEmpty() || value.isNull() || text == QLatin1String("'")) {
                if (format)
                    worksheet_write_blank(sheet, row, col, format);
            } else if (text.startsWith(QLatin1Char('\'')) || !value.isNumeric()) {
                worksheet_write_string(sheet, row, col, textOf(value).toUtf8().constData(), format);
            } else {
                worksheet_write_number(sheet, row, col, value.toDouble(), format);
            }
        }
    }

    QString folder_;
    std::function<bool(const QString&)> open_;
    bool hasBook_ = false;
    QString file_;
    bool shown_ = false;
    std::vector<std::vector<vb::Variant>> cells_;  // row after row
    std::map<int, double> widths_;
    std::vector<Style> styled_;
    std::map<std::pair<bool, long>, lxw_format*> formats_;
};

}  // namespace

void RegisterExcelApplication(const QString& folder, std::function<bool(const QString& file)> open)
{
    registerFactory(QStringLiteral("Excel.application"), [folder, open] {
        return std::make_shared<ExcelApplication>(folder, open);
    });
}

}  // namespace automation
