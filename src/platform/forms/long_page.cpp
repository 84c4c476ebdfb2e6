/*
 * Scans an HTML file as raw bytes for places to cut it, rebuilds a small complete page around a
 * byte range, and prints such pages one after another. LongPage::open runs a Scanner over the file
 * and records cut offsets at row starts; html() later reads the bytes back from disk and wraps
 * them so that Qt can parse them alone. printLongPage lays out one segment, finds through
 * rowStarts, outerTables and rowTop which table row reaches its last page, and begins the next
 * document at that row's offset. Offsets count bytes of the file, not characters, so the file must
 * stay unchanged while a LongPage is in use.
 */
#include "platform/forms/long_page.h"

#include "platform/vb/variant.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstring>

namespace forms::detail {

namespace {

// A tag name has to be followed by one of these, so that looking for "tr" does not match "<track".
bool nameEnds(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

// Whether the bytes at p spell `word` (lower case) without regard to case, then end a tag name.
bool tagNamed(const char* p, qsizetype available, const char* word)
{
    const auto n = static_cast<qsizetype>(std::strlen(word));
    // The byte after the name is read below, so a name that touches the end of the data does not
    // count as a match.
    if (available <= n)
        return false;
    // Setting bit 0x20 turns ASCII capitals into small letters and leaves '/' as it is, so
    // "/table" can be compared the same way.
    for (qsizetype i = 0; i < n; ++i)
        if ((p[i] | 0x20) != word[i])
            return false;
    return nameEnds(p[n]);
}

// The tables, rows and body of a page as its bytes go by; tags in comments are no tags.
struct Scanner {
    // An empty callback is skipped, so a user sets just those it needs. Offsets passed out are
    // relative to the file, as `base` is added to the position in the buffer.
    std::function<void(qint64 begin, qint64 end)> outerTable;  // a table outside any table opens
    std::function<void(qint64 at)> outerRow;                   // a row of such a table starts
    std::function<void(qint64 end)> body;                      // the <body> tag ends
    // Tables open at this point. It is kept between feed() calls, and a scan that starts inside a
    // table has to set it to 1 first.
    int depth = 0;

    // Reads data[0, n), which starts at the file's offset `base`; returns how much it took. Without
    // `last`, a tag that runs past the end is left for the next call.
    qsizetype feed(const char* data, qsizetype n, qint64 base, bool last)
    {
        qsizetype i = 0;
        while (i < n) {
            const void* lt = std::memchr(data + i, '<', static_cast<size_t>(n - i));
            if (!lt)
                return n;
            i = static_cast<const char*>(lt) - data;
            const char* p = data + i;
            const qsizetype available = n - i;
            // The longest name tested, "</table" with its closing byte, needs 8 bytes. With 16 at
            // hand no tag name is judged on a part of it.
            if (!last && available < 16)
                return i;
            if (available >= 4 && std::memcmp(p, "<!--", 4) == 0) {
                // The search starts after the four opening bytes. A comment still open is handed
                // back whole, so the caller's buffer grows until its end arrives; at the end of
                // the file it swallows the rest.
                const qsizetype close = QByteArray::fromRawData(p + 4, available - 4).indexOf("-->");
                if (close < 0)
                    return last ? n : i;
                i += 4 + close + 3;
                continue;
            }
            const bool table = tagNamed(p + 1, available - 1, "table");
            const bool bodyTag = tagNamed(p + 1, available - 1, "body");
            if (table || bodyTag) {
                const void* gt = std::memchr(p, '>', static_cast<size_t>(available));
                if (!gt && !last)
                    return i;
                const qsizetype end = gt ? static_cast<const char*>(gt) - data + 1 : n;
                if (table) {
                    // Tested before the depth goes up, so a nested table changes the depth but is
                    // not reported.
                    if (depth == 0 && outerTable)
                        outerTable(base + i, base + end);
                    ++depth;
                } else if (body) {  // the <body> tag
                    body(base + end);
                }
                i = end;
                continue;
            }
            if (tagNamed(p + 1, available - 1, "/table")) {
                // Stray closing tags must not push the depth below zero, or the next outer table
                // would not be seen as one.
                depth = std::max(0, depth - 1);
            } else if (depth == 1 && tagNamed(p + 1, available - 1, "tr")) {
                if (outerRow)
                    outerRow(base + i);
            }
            // Steps past this '<' alone; the next memchr finds the following one.
            ++i;
        }
        return n;
    }
};

bool namesUtf8(const QByteArray& start)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*utf-?8"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the start can be searched before its encoding is
    // known.
    return charset.match(QString::fromLatin1(start.left(2048))).hasMatch();
}

// The resolution that the page margins are reckoned in: 96 if the application asks for it, else
// the primary screen's rounded value, or 100 when there is no screen.
qreal defaultDpi(bool x)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(x ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
    return 100;
}

// One page of a laid-out document, numbered `number`, as QTextDocument::print draws it.
void printPage(int index, int number, QPainter& painter, const QTextDocument& doc, const QRectF& body,
               const QPointF& pageNumberPos, qreal below = -1)
{
    painter.save();
    // The layout is one tall strip of pages. Page 3 of height 1000 is moved up by 2000, so its
    // part of the strip, 2000 to 3000, lands on the paper.
    painter.translate(body.left(), body.top() - (index - 1) * body.height());
    QRectF view(0, (index - 1) * body.height(), body.width(), body.height());
    // A cut at or beyond the page's bottom changes nothing, and the default of -1 lies above the
    // first page, so it means no cut.
    if (below >= view.top() && below < view.bottom())
        view.setBottom(below);  // what lies under `below` goes on the next page
    QAbstractTextDocumentLayout::PaintContext context;
    painter.setClipRect(view);
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    // The number may stand below a shortened view, so the clip has to go before it is drawn.
    painter.setClipping(false);
    painter.setFont(QFont(doc.defaultFont()));
    const QString text = QString::number(number);
    // Taking off the text's width makes the number end at pageNumberPos.x(), however many digits
    // it has.
    painter.drawText(qRound(pageNumberPos.x() - painter.fontMetrics().horizontalAdvance(text)),
                     qRound(pageNumberPos.y() + (index - 1) * body.height()), text);
    painter.restore();
}

}  // namespace

// Reads the file once, block by block, and cuts at the first outer row that lies at least
// `segmentBytes` after the segment's start. Segments can be longer than that, since a cut waits
// for a row.
std::unique_ptr<LongPage> LongPage::open(const QString& file, qint64 longerThan, qint64 segmentBytes)
{
    QFile in(file);
    if (in.size() <= longerThan || !in.open(QIODevice::ReadOnly))
        return nullptr;
    auto page = std::unique_ptr<LongPage>(new LongPage);
    page->file_ = file;
    page->size_ = in.size();

    qint64 segmentStart = 0;
    qint64 tableBegin = 0, tableEnd = 0;  // the outer table open now
    qint64 startTableBegin = 0, startTableEnd = 0;  // the one the current segment starts inside
    int rows = 0;
    int tables = 0;  // outer tables in the current segment's document
    bool bodySeen = false;
    qint64 headEnd = 0;
    Scanner scan;
    scan.body = [&](qint64 end) {
        // The first <body> tag counts; later ones leave the head as it is. Without one headEnd
        // stays 0 and the head is empty.
        if (!bodySeen) {
            bodySeen = true;
            headEnd = end;
        }
    };
    scan.outerTable = [&](qint64 begin, qint64 end) {
        tableBegin = begin;
        tableEnd = end;
        rows = 0;
        ++tables;
    };
    scan.outerRow = [&](qint64 at) {
        // With segmentBytes 1000 and rows at 400, 900 and 1300, the cut falls at 1300: the first
        // segment is [0, 1300) with 2 rows, and the row at 1300 becomes the first of the next.
        if (at - segmentStart >= segmentBytes && at > segmentStart) {
            page->segments_.push_back({segmentStart, at, startTableBegin, startTableEnd, rows, tables - 1});
            segmentStart = at;
            // Set after the push, because the finished segment still needs the table it started
            // inside itself.
            startTableBegin = tableBegin;
            startTableEnd = tableEnd;
            rows = 0;
            // The next segment's document begins with this table's opening tag put in again, so
            // one table is counted already.
            tables = 1;
        }
        ++rows;
    };

    QByteArray window;
    qint64 base = 0;
    constexpr qint64 kBlock = 1 << 20;
    for (;;) {
        const QByteArray block = in.read(kBlock);
        // An empty read marks the end, and one more feed() with `last` set then takes what earlier
        // calls left over.
        const bool last = block.isEmpty();
        window += block;
        if (last && window.isEmpty())
            break;
        const qsizetype taken = scan.feed(window.constData(), window.size(), base, last);
        // `base` has to move by just what is removed from the window, or the offsets reported
        // later would be wrong.
        base += taken;
        window.remove(0, taken);
        if (last)
            break;
    }
    // Without a cut there is a single segment, and the page is not treated as long.
    if (page->segments_.empty())
        return nullptr;
    page->segments_.push_back({segmentStart, page->size_, startTableBegin, startTableEnd, rows, tables - 1});
    const QByteArray start = page->bytes(0, std::min<qint64>(page->size_, 2048));
    page->utf8_ = namesUtf8(start);
    page->head_ = page->bytes(0, headEnd);
    return page;
}

// Opens the file anew for each call, so no handle is held between calls. An empty range or a
// failed open or seek gives empty bytes.
QByteArray LongPage::bytes(qint64 from, qint64 to) const
{
    QFile in(file_);
    if (to <= from || !in.open(QIODevice::ReadOnly) || !in.seek(from))
        return {};
    return in.read(to - from);
}

QString LongPage::decode(const QByteArray& bytes) const
{
    // Cuts fall on '<', a byte that is not part of any longer UTF-8 sequence, so no character is
    // split between two segments.
    return utf8_ ? QString::fromUtf8(bytes) : vb::fromWindows1252(bytes);
}

QString LongPage::html(qint64 from, qint64 to, qint64 tableBegin, qint64 tableEnd) const
{
    QByteArray out;
    // A range from 0 brings its own head. For a later one, the head and the table's opening tag
    // make its first row parse as a row of that table.
    if (from > 0) {
        out += head_;
        out += bytes(tableBegin, tableEnd);
    }
    out += bytes(from, to);
    if (to < size_)
        out += "</TABLE></body></html>";
    return decode(out);
}

QString LongPage::html(size_t first, size_t last) const
{
    const Segment& a = segments_.at(first);
    return html(a.begin, segments_.at(last).end, a.tableBegin, a.tableEnd);
}

std::vector<qint64> LongPage::rowStarts(qint64 from, qint64 to, int* tableIndex) const
{
    const QByteArray data = bytes(from, to);
    std::vector<qint64> starts;
    // Starting inside a table, the opening tag that html() puts in front is not among these bytes,
    // so the count and the scanner's depth both start at 1. With no table found the index comes
    // out as -1.
    int tables = from > 0 ? 1 : 0;
    Scanner scan;
    scan.depth = from > 0 ? 1 : 0;
    scan.outerTable = [&](qint64, qint64) {
        // A new outer table drops the rows gathered so far, which leaves those of the last one.
        starts.clear();
        ++tables;
    };
    scan.outerRow = [&](qint64 at) { starts.push_back(at); };
    scan.feed(data.constData(), data.size(), from, true);
    *tableIndex = tables - 1;
    return starts;
}

std::vector<QTextTable*> outerTables(const QTextDocument& document)
{
    std::vector<QTextTable*> tables;
    // Tables nested in cells are not direct children of the root frame, so they stay out, which
    // matches the scanner's count at depth 0.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables.push_back(table);
    return tables;
}

qreal rowTop(const QTextDocument& document, QTextTable& table, int row)
{
    const QTextBlock block = table.cellAt(row, 0).firstCursorPosition().block();
    // The position is measured from the top of the whole document, not of a page, so it can be
    // compared with multiples of the page height.
    return document.documentLayout()->blockBoundingRect(block).top();
}

namespace {
// Where the lowest text of row `row` ends.
qreal rowBottom(const QTextDocument& document, QTextTable& table, int row)
{
    // Cells of a row can differ in height, so the largest bottom among its columns decides.
    qreal bottom = 0;
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (!cell.isValid())
            continue;
        const QTextBlock last = cell.lastCursorPosition().block();
        bottom = std::max(bottom, document.documentLayout()->blockBoundingRect(last).bottom());
    }
    return bottom;
}
}  // namespace

bool printLongPage(const LongPage& page, QPagedPaintDevice& printer, const QFont& defaultFont,
                   const std::function<std::unique_ptr<QTextDocument>()>& makeDocument)
{
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    // Has to come before the painter starts on the device and before the width and height are read
    // for `body`, as both depend on the margins.
    if (margins.left() == 0 && margins.right() == 0 && margins.top() == 0 && margins.bottom() == 0)
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter(&printer);
    if (!painter.isActive())
        return false;
    const qreal sourceDpiX = defaultDpi(true);
    const qreal sourceDpiY = defaultDpi(false);
    const qreal scaleX = qreal(printer.logicalDpiX()) / sourceDpiX;
    const qreal scaleY = qreal(printer.logicalDpiY()) / sourceDpiY;
    // Two centimetres in source pixels: at 96 dpi, 2 / 2.54 * 96 = 75.6, cut to 75. The layout
    // scales frame margins to its paint device itself, while the page number's position below is
    // scaled by hand.
    const int horizontalMargin = int((2 / 2.54) * sourceDpiX);
    const int verticalMargin = int((2 / 2.54) * sourceDpiY);
    const QRectF body(0, 0, printer.width(), printer.height());
    const QPointF pageNumberPos(body.width() - horizontalMargin * scaleX,
                                body.height() - verticalMargin * scaleY +
                                    QFontMetrics(defaultFont, painter.device()).ascent() +
                                    5 * painter.device()->logicalDpiY() / 72.0);

    const std::vector<LongPage::Segment>& segments = page.segments();
    // Where the next document starts. It can lie before segments[k].begin when rows were carried
    // over.
    qint64 from = 0;
    int number = 1;
    for (size_t k = 0; k < segments.size(); ++k) {
        const bool last = k + 1 == segments.size();
        const qint64 to = segments[k].end;
        std::unique_ptr<QTextDocument> doc = makeDocument();
        doc->setDefaultFont(defaultFont);
        doc->setHtml(page.html(from, to, segments[k].tableBegin, segments[k].tableEnd));
        doc->documentLayout()->setPaintDevice(painter.device());
        QTextFrameFormat frame = doc->rootFrame()->frameFormat();
        frame.setLeftMargin(horizontalMargin);
        frame.setRightMargin(horizontalMargin);
        frame.setTopMargin(verticalMargin);
        frame.setBottomMargin(verticalMargin);
        doc->rootFrame()->setFrameFormat(frame);
        doc->setPageSize(body.size());
        // Asking for the page count finishes the layout, so font, device, margins and page size
        // must be set by now; the row positions read below rest on it.
        const int pages = doc->pageCount();

        // The rows on the segment's last page go on with the next segment, which fills that page out; a
        // row that a page break cuts goes on whole, and the page before ends above it. A segment that
        // does not fill a page goes on whole.
        int printed = pages;
        qint64 next = to;
        qreal cut = -1;
        if (!last) {
            int index = -1;
            const std::vector<qint64> starts = page.rowStarts(from, to, &index);
            const std::vector<QTextTable*> tables = outerTables(*doc);
            // Row offsets come from the scanner and row positions from Qt's parser. If the two
            // disagree on the table or its number of rows, an index would point at the wrong row,
            // so the segment is printed as laid out.
            if (index >= 0 && index < int(tables.size()) && tables[size_t(index)]->rows() == int(starts.size())) {
                QTextTable& table = *tables[size_t(index)];
                const qreal lastTop = (pages - 1) * body.height();
                // The first row that reaches onto the last page.
                size_t r = 0;
                // Half a unit of tolerance keeps rounding from placing a row that starts right at
                // the page break on the wrong side.
                while (r + 1 < starts.size() && rowTop(*doc, table, int(r) + 1) <= lastTop + 0.5)
                    ++r;
                // With pages 1000 high and the last starting at 2000, say row 5 starts at 1900 and
                // row 6 at 2050. If row 5 ends at 1980, row 6 is carried over and page 2 prints in
                // full; if it ends at 2080, row 5 is carried over and page 2 is cut at 1900.
                if (r + 1 < starts.size() && rowBottom(*doc, table, int(r)) <= lastTop + 0.5)
                    ++r;  // it ends on the page before
                if (starts.empty()) {
                    // no row to go on with
                } else if (pages == 1) {
                    // Nothing is printed and `from` stays, so the next round lays out this segment
                    // and the next one together.
                    printed = 0;
                    // Keeping the start means that the document grows by a segment until it fills
                    // more than one page or the file ends.
                    next = from;
                } else if (starts[r] > from) {
                    // `next` must lie beyond `from`; otherwise the same rows would be laid out
                    // again without getting further.
                    printed = pages - 1;
                    next = starts[r];
                    cut = rowTop(*doc, table, int(r));
                }  // else one row longer than the pages before it: printed as laid out
            }
        }
        for (int i = 1; i <= printed; ++i) {
            // The painter already begins on a first page, so a new one is asked for from the
            // second on. `number` runs on across segments, while `i` starts again with each
            // document.
            if (number > 1 && !printer.newPage())
                return false;
            // The cut applies to the last page printed from this document; the pages before it are
            // drawn whole.
            printPage(i, number, painter, *doc, body, pageNumberPos, i == printed ? cut : -1);
            ++number;
        }
        from = next;
    }
    return true;
}

}  // namespace forms::detail
