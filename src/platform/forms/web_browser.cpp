/*
 * Loads a local HTML page into a text-document view and prints it, either whole or, for a long
 * page, as a moving window of neighbouring segments. navigate() chooses between the two by whether
 * LongPage::open() returns an object, and that pointer in the view then steers scrolling,
 * showsSegments() and printing alike. execWB() wraps the current page as a Printable and hands it
 * to the current PrinterService, which picks the printer and lets the page draw itself. Pictures
 * on screen and in printed segments go through the same file lookup and cache. The printer
 * service, file check, size limits and picture cache are shared by all browsers in the process.
 */
#include "platform/forms/web_browser.h"

#include "platform/forms/internal.h"
#include "platform/forms/long_page.h"
#include "platform/vb/variant.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <vector>

namespace forms {

// ---- Printers ----------------------------------------------------------------------------------------

namespace {
std::function<bool(const QString&)>& printFileCheck()
{
    // Built on first use, so the check can be set from another file's static initialisation. It
    // stays empty until then, and print() tests for that, since calling an empty std::function
    // throws.
    static std::function<bool(const QString&)> check;
    return check;
}
}  // namespace

void setPrintFileCheck(std::function<bool(const QString&)> refused) { printFileCheck() = std::move(refused); }

// Every way to return false is told apart by lastFailure_: a cancelled dialog or a refused file
// leaves it empty, while a missing default printer or a printer error fills it. It is cleared
// first so that an earlier job's text cannot be taken for this one's.
bool SystemPrinters::print(const Printable& document, const PrintJob& job, QWidget* parent)
{
    lastFailure_.clear();
    QPrinter printer(QPrinter::HighResolution);
    if (job.showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Asked only when the dialog chose a named PDF file, and before printTo(), because drawing
        // is what starts writing that file.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() && printFileCheck() &&
            printFileCheck()(printer.outputFileName()))
            return false;
    } else {
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        // Null both when no printer exists and when printers exist without a default; the list of
        // names decides which of the two messages fits.
        if (target.isNull()) {
            lastFailure_ = QPrinterInfo::availablePrinterNames().isEmpty()
                               ? QStringLiteral("No printer is set up on this computer.")
                               : QStringLiteral("No default printer is chosen on this computer.");
            return false;
        }
        printer.setPrinterName(target.printerName());
    }
    printer.setDocName(job.title);
    document.printTo(printer);
    // printTo() returns nothing, so the printer's state after drawing is the sign of a failed job.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        lastFailure_ = QStringLiteral("The printer %1 reported an error.").arg(printer.printerName());
        return false;
    }
    return true;
}

namespace {
std::shared_ptr<PrinterService>& currentPrinters()
{
    static std::shared_ptr<PrinterService> service = std::make_shared<SystemPrinters>();
    return service;
}
}  // namespace

// Returns the service that was in place, so a caller can put it back later. Null installs a fresh
// SystemPrinters, which keeps the pointer non-null for printerService() to dereference.
std::shared_ptr<PrinterService> setPrinterService(std::shared_ptr<PrinterService> service)
{
    auto previous = currentPrinters();
    currentPrinters() = service ? std::move(service) : std::make_shared<SystemPrinters>();
    return previous;
}

// The reference is good only while the service stays installed or someone else holds its shared
// pointer.
PrinterService& printerService() { return *currentPrinters(); }

// ---- The view ------------------------------------------------------------------------------------------

namespace {
// A page of this size lays out in a fraction of a second; a segment in well under that.
qint64 longPageBytes = 512 << 10;
// The limits start at 524,288 bytes for a long page and 131,072 for a segment. navigate() reads
// them when it opens a page, so a change through setLongPage() leaves the page already shown as it
// is.
qint64 segmentBytes = 128 << 10;

// A document that loads its pictures as the view does: the pages of a long page laid out for printing.
class PageDocument : public QTextDocument {
public:
    explicit PageDocument(std::function<QVariant(const QUrl&)> load) : load_(std::move(load)) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Other kinds get an invalid variant instead of the base class's lookup, so a style sheet
        // named by the page is not read while printing.
        return type == QTextDocument::ImageResource ? load_(name) : QVariant();
    }

private:
    std::function<QVariant(const QUrl&)> load_;
};
}  // namespace

// Holds the shown document and, for a long page, which of its segments are loaded. The range
// shownFirst to shownLast includes both ends and means something only while longPage is set.
class WebBrowser::View : public QTextBrowser {
public:
    View()
    {
        // A clicked link leaves the page where it is. Without undo, replacing the document and
        // rewriting picture formats keeps no history in memory.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setUndoRedoEnabled(false);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
    }

    QString folder;
    std::function<QString(const QString&)> resolver;
    std::unique_ptr<detail::LongPage> longPage;
    size_t shownFirst = 0;  // the segments in the document
    size_t shownLast = 0;
    // True while the view itself replaces the document or moves the scroll bar. Both can emit
    // valueChanged, and followScroll() would then start another shift inside the one still
    // running.
    bool shifting = false;

    // Segments first .. last become the document, laid out before this returns.
    void showSegments(size_t first, size_t last)
    {
        shifting = true;
        setHtml(longPage->html(first, last));
        // Has to come before the layout is asked for: missing pictures get a new size here, and
        // the row positions measured afterwards depend on it.
        keepPictures();
        (void)document()->documentLayout()->documentSize();
        shownFirst = first;
        shownLast = last;
        shifting = false;
    }

    // How far down the document the segment after the first shown one begins.
    qreal secondSegmentTop() const
    {
        // The first segment fills rows 0 to rows - 1 of its table, so the row with index `rows`
        // starts the next one: after 40 rows, the top of row 40 is measured. Zero is returned when
        // there is no such table or row.
        const detail::LongPage::Segment& first = longPage->segments().at(shownFirst);
        const std::vector<QTextTable*> tables = detail::outerTables(*document());
        if (first.tableIndex < 0 || first.tableIndex >= int(tables.size()) ||
            first.rows >= tables[size_t(first.tableIndex)]->rows())
            return 0;
        return detail::rowTop(*document(), *tables[size_t(first.tableIndex)], first.rows);
    }

    // Near the end of what is shown the next segment comes in and the first goes; near the start the
    // one before comes back. The rows in sight stay where they are.
    void followScroll()
    {
        if (!longPage || shifting)
            return;
        // A shift starts within one page step of either end. With a maximum of 3000 and a step of
        // 600, scrolling down to 2400 brings in the next segment.
        QScrollBar* bar = verticalScrollBar();
        const int near = bar->pageStep();
        const size_t count = longPage->segments().size();
        if (bar->value() >= bar->maximum() - near && shownLast + 1 < count) {
            const int value = bar->value();
            // With a single segment loaded nothing is dropped: the next one is added below, both
            // tops count as zero and the scroll value stays the same.
            const bool drop = shownLast > shownFirst;
            // Measured before showSegments() replaces the document. The same row is measured again
            // afterwards and the bar moves by the difference: at value 2500, with the row going
            // from 1400 to 20, the new value is 2500 - 1380 = 1120.
            const qreal oldTop = drop ? secondSegmentTop() : 0;
            showSegments(drop ? shownFirst + 1 : shownFirst, shownLast + 1);
            const qreal newTop = drop ? firstRowTop() : 0;
            // showSegments() has cleared the flag on its way out, so it is raised again around the
            // move of the bar.
            shifting = true;
            bar->setValue(value - qRound(oldTop - newTop));
            shifting = false;
        } else if (bar->value() <= near && shownFirst > 0) {
            // The mirror case: the row that was first becomes the start of the second segment. At
            // value 300, with that row going from 20 to 1420, the bar ends at 1700.
            // secondSegmentTop() is called after the shift because it reads the new shownFirst.
            const int value = bar->value();
            const qreal oldTop = firstRowTop();
            showSegments(shownFirst - 1, shownLast > shownFirst ? shownLast - 1 : shownLast);
            shifting = true;
            bar->setValue(value + qRound(secondSegmentTop() - oldTop));
            shifting = false;
        }
    }

    // Where the first row of a document that starts inside a table lies.
    qreal firstRowTop() const
    {
        const std::vector<QTextTable*> tables = detail::outerTables(*document());
        return tables.empty() || tables.front()->rows() == 0 ? 0 : detail::rowTop(*document(), *tables.front(), 0);
    }

    // Makes an empty document that finds its pictures through this view's folder and resolver. The
    // loader captures the view, so the document must not outlive it.
    std::unique_ptr<QTextDocument> pageDocument()
    {
        return std::make_unique<PageDocument>([this](const QUrl& name) {
            const QString file = localFile(name);
            if (file.isEmpty())
                return QVariant();
            const QImage image = picture(file);
            return image.isNull() ? QVariant() : QVariant(image);
        });
    }

    // A picture's local file; empty for anything that is not a local file.
    QString localFile(const QUrl& url) const
    {
        // An address with no scheme counts as a path, and one with a scheme other than file: ends
        // as an empty string. For a page in /srv/page, "logo.png" becomes /srv/page/logo.png.
        if (url.scheme().isEmpty() || url.isLocalFile()) {
            QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
            if (path.isEmpty())
                return QString();
            if (QDir::isRelativePath(path))
                path = QDir(folder).filePath(path);
            // The resolver runs last and sees the path already joined to the folder. If it answers
            // with an empty string, the callers treat the picture as missing.
            return resolver ? resolver(path) : path;
        }
        return QString();
    }

    // Reached from Qt when the document needs a picture it does not hold, and from keepPictures()
    // directly. An invalid variant means there is no picture.
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Only pictures, only from files: style sheets, frames and network addresses stay unloaded.
        if (type != QTextDocument::ImageResource)
            return QVariant();
        const QString file = localFile(name);
        if (file.isEmpty())
            return QVariant();
        const QImage image = picture(file);
        return image.isNull() ? QVariant() : QVariant(image);
    }

    // A picture file, read once while it stays the same: the same header and logos come back on page
    // after page.
    static QImage picture(const QString& file)
    {
        // Entries are inserted at the default cost of 1, so the limit is 32 pictures whatever
        // their size in memory.
        static QCache<QString, QImage> cache(32);
        const QFileInfo info(file);
        if (!info.isFile())
            return QImage();
        // Time and size are part of the key, so a rewritten file misses the cache and is read
        // again; the old entry stays until it is pushed out.
        const QString key = info.absoluteFilePath() + QLatin1Char('|') +
                            QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                            QString::number(info.size());
        if (const QImage* known = cache.object(key))
            return *known;
        QImage image(file);
        // The cache owns the copy it is given, and QImage shares its pixels, so neither this nor
        // returning a cached picture duplicates them. A failed read is not stored, so the file is
        // tried again next time.
        if (!image.isNull())
            cache.insert(key, new QImage(image));
        return image;
    }

    // Puts every picture of the page into the document itself, so that a copy made for printing
    // carries them as well. A picture that cannot be read shows nothing, rather than the text
    // engine's broken-picture icon.
    void keepPictures()
    {
        QTextDocument* doc = document();
        struct Missing {
            int position, length;
            QTextImageFormat format;
        };
        // Collected first and changed after the walk, because setting formats while iterating
        // could upset the block and fragment iterators. The later changes touch formats and not
        // text, so the stored positions stay right.
        std::vector<Missing> missing;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                const QString name = fragment.charFormat().toImageFormat().name();
                const QVariant image = loadResource(QTextDocument::ImageResource, QUrl(name));
                if (image.isValid())
                    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
                else
                    missing.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
            }
        }
        if (missing.empty())
            return;
        // Drawn as a clear picture of the room the icon would have taken, so the page lays out as before.
        const QUrl blank(QStringLiteral("forms-blank:picture"));
        QImage clear(1, 1, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        doc->addResource(QTextDocument::ImageResource, blank, clear);
        for (Missing& m : missing) {
            QTextCursor cursor(doc);
            cursor.setPosition(m.position);
            cursor.setPosition(m.position + m.length, QTextCursor::KeepAnchor);
            const bool width = m.format.hasProperty(QTextFormat::ImageWidth);
            const bool height = m.format.hasProperty(QTextFormat::ImageHeight);
            // A size given on one side is used for both: width 120 alone gives 120 by 120, neither
            // gives 16 by 16, and a full size is kept. The single clear pixel is stretched to fill
            // it.
            if (!width && !height) {
                m.format.setWidth(16);  // the icon's own size
                m.format.setHeight(16);
            } else if (!height) {
                m.format.setHeight(m.format.width());  // the icon is square
            } else if (!width) {
                m.format.setWidth(m.format.height());
            }
            // Only the name and any missing size change; the rest of the fragment's format is
            // carried over.
            m.format.setName(blank.toString());
            cursor.setCharFormat(m.format);
        }
    }
};

namespace {

// The character set a page's <meta> names, looked for near its start.
bool namesUtf8(const QByteArray& page)
{
    // Matches forms such as charset=utf-8 and charset = "UTF8". Reading the first 2048 bytes as
    // Latin-1 gives one character per byte, so a cut through a multi-byte character does no harm.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*utf-?8"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(page.left(2048))).hasMatch();
}

QString localPathOf(const QString& location)
{
    // Only a file: URL is unpacked. A plain path goes back untouched, so characters such as # and
    // % in a file name keep their place.
    const QUrl url(location);
    if (url.isLocalFile())
        return url.toLocalFile();
    return location;
}

}  // namespace

WebBrowser::WebBrowser(Form* form) : Control(form, new View, Layer::Windowed)
{
    setBackColor(vbWindowBackground);
    view()->setFrameShape(QFrame::StyledPanel);
}

// The cast relies on the constructor having given Control a View as its widget.
WebBrowser::View* WebBrowser::view() const { return static_cast<View*>(widget()); }

void WebBrowser::setFileResolver(std::function<QString(const QString&)> resolver)
{
    view()->resolver = std::move(resolver);
}

void WebBrowser::navigate(const QString& location)
{
    location_ = location;
    View* v = view();
    const QString path = localPathOf(location);
    QFile file(path);
    QByteArray page;
    // Set before any HTML goes in, since relative pictures are looked up against it while the page
    // loads.
    v->folder = QFileInfo(path).absolutePath();
    // A null result means the page takes the ordinary way: read whole and shown in one piece. If
    // the file cannot be opened, `page` stays empty and so does the view.
    v->longPage = path.isEmpty() ? nullptr : detail::LongPage::open(path, longPageBytes, segmentBytes);
    if (!v->longPage && !path.isEmpty() && file.open(QIODevice::ReadOnly))
        page = file.readAll();
    v->document()->clear();
    // The closing slash matters: without it, resolving "logo.png" against /srv/page would replace
    // the last part and give /srv/logo.png.
    v->document()->setBaseUrl(QUrl::fromLocalFile(v->folder + QLatin1Char('/')));
    if (v->longPage) {
        // One segment gives the range 0 to 0, two or more give 0 to 1. The long page must have at
        // least one segment, because size() - 1 is unsigned.
        v->showSegments(0, std::min<size_t>(1, v->longPage->segments().size() - 1));
        return;
    }
    v->setHtml(namesUtf8(page) ? QString::fromUtf8(page) : vb::fromWindows1252(page));
    v->keepPictures();
    (void)v->document()->documentLayout()->documentSize();
}

void WebBrowser::setLongPage(qint64 bytes, qint64 segment)
{
    longPageBytes = bytes;
    segmentBytes = segment;
}

bool WebBrowser::showsSegments() const { return view()->longPage != nullptr; }

// For a long page this is the text of the loaded segments only, so it changes as the view scrolls.
QString WebBrowser::documentText() const { return view()->document()->toPlainText(); }

const QTextDocument& WebBrowser::document() const { return *view()->document(); }

bool WebBrowser::execWB(int command, int option)
{
    if (command != OLECMDID_PRINT)
        detail::raiseError(5, QStringLiteral("Invalid procedure call or argument"));
    PrintJob job;
    job.title = QFileInfo(localPathOf(location_)).fileName();
    // Option 2 alone skips the dialog; 0, 1 and any other value show it.
    job.showDialog = option != OLECMDEXECOPT_DONTPROMPTUSER;
    View* v = view();
    // Both printables live on this stack frame and hold plain pointers, so a PrinterService has to
    // finish drawing before print() returns and must not keep the reference.
    struct WholePage : Printable {
        const QTextDocument* document;
        void printTo(QPagedPaintDevice& printer) const override { document->print(&printer); }
    } whole;
    whole.document = v->document();
    struct Segments : Printable {
        View* view;
        void printTo(QPagedPaintDevice& printer) const override
        {
            // Takes the view's default font so that printed text matches the screen. The long page
            // is dereferenced without a test because this printable is chosen only when there is
            // one.
            detail::printLongPage(*view->longPage, printer, view->document()->defaultFont(),
                                  [this] { return view->pageDocument(); });
        }
    } segments;
    segments.view = v;
    // The cast gives both branches a common base type, which the conditional needs to yield a
    // reference rather than fail on two unrelated structs.
    const Printable& what = v->longPage ? static_cast<const Printable&>(segments) : whole;
    return printerService().print(what, job, widget() ? widget()->window() : nullptr);
}

}  // namespace forms
