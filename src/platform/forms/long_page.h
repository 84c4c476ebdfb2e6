#pragma once
// A page too long to lay out whole: its file is cut into segments between the rows of its tables,
// and only a few segments at a time become a document (the preview), or one at a time (printing).
#include <QByteArray>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;
class QTextTable;

namespace forms::detail {

class LongPage {
public:
    struct Segment {
        qint64 begin = 0;      // the file's bytes [begin, end)
        qint64 end = 0;
        qint64 tableBegin = 0; // the opening tag of the table a later segment starts inside
        qint64 tableEnd = 0;
        int rows = 0;          // rows of the table the segment ends inside, counted within the segment
        int tableIndex = 0;    // that table among the tables outside any table in the segment's document
    };

    // Nothing when the file is short, cannot be read, or has no row to cut at.
    static std::unique_ptr<LongPage> open(const QString& file, qint64 longerThan, qint64 segmentBytes);

    const std::vector<Segment>& segments() const { return segments_; }
    // The HTML of the bytes [from, to): after the page's head and the opening tag of the table `from`
    // lies inside when it is not the start, closed after when `to` is not the file's end.
    QString html(qint64 from, qint64 to, qint64 tableBegin, qint64 tableEnd) const;
    QString html(size_t first, size_t last) const;  // segments first .. last
    // Where each row of the table the bytes [from, to) end inside starts, as the document of html()
    // numbers them; and that table's place among the document's outermost tables.
    std::vector<qint64> rowStarts(qint64 from, qint64 to, int* tableIndex) const;
    qint64 size() const { return size_; }

private:
    QByteArray bytes(qint64 from, qint64 to) const;
    QString decode(const QByteArray& bytes) const;

    QString file_;
    qint64 size_ = 0;
    bool utf8_ = false;
    QByteArray head_;  // the start of the file up to the end of its <body> tag
    std::vector<Segment> segments_;
};

// The top of row `row` of `table` as the document is laid out (its first cell's first line).
qreal rowTop(const QTextDocument& document, QTextTable& table, int row);
// The document's outermost tables, in order.
std::vector<QTextTable*> outerTables(const QTextDocument& document);

// Prints a long page as QTextDocument::print prints a whole one (its margins, page size and page
// numbers), laying out one segment at a time; each segment's last page is carried over into the next
// segment, so that the pages break where they would in the whole page. `makeDocument` gives an empty
// document that can load the page's pictures.
bool printLongPage(const LongPage& page, QPagedPaintDevice& printer, const QFont& defaultFont,
                   const std::function<std::unique_ptr<QTextDocument>()>& makeDocument);

}  // namespace forms::detail
