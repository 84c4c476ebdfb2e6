#include "platform/forms/web_browser.h"

#include "platform/forms/internal.h"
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
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace forms {

// ---- Printers ----------------------------------------------------------------------------------------

bool SystemPrinters::print(const QTextDocument& document, const PrintJob& job, QWidget* parent)
{
    lastFailure_.clear();
    QPrinter printer(QPrinter::HighResolution);
    if (job.showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    } else {
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull()) {
            lastFailure_ = QPrinterInfo::availablePrinterNames().isEmpty()
                               ? QStringLiteral("No printer is set up on this computer.")
                               : QStringLiteral("No default printer is chosen on this computer.");
            return false;
        }
        printer.setPrinterName(target.printerName());
    }
    printer.setDocName(job.title);
    document.print(&printer);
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

std::shared_ptr<PrinterService> setPrinterService(std::shared_ptr<PrinterService> service)
{
    auto previous = currentPrinters();
    currentPrinters() = service ? std::move(service) : std::make_shared<SystemPrinters>();
    return previous;
}

PrinterService& printerService() { return *currentPrinters(); }

// ---- The view ------------------------------------------------------------------------------------------

class WebBrowser::View : public QTextBrowser {
public:
    View()
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setUndoRedoEnabled(false);
    }

    QString folder;
    std::function<QString(const QString&)> resolver;

    // A picture's local file; empty for anything that is not a local file.
    QString localFile(const QUrl& url) const
    {
        if (url.scheme().isEmpty() || url.isLocalFile()) {
            QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
            if (path.isEmpty())
                return QString();
            if (QDir::isRelativePath(path))
                path = QDir(folder).filePath(path);
            return resolver ? resolver(path) : path;
        }
        return QString();
    }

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
        static QCache<QString, QImage> cache(32);
        const QFileInfo info(file);
        if (!info.isFile())
            return QImage();
        const QString key = info.absoluteFilePath() + QLatin1Char('|') +
                            QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                            QString::number(info.size());
        if (const QImage* known = cache.object(key))
            return *known;
        QImage image(file);
        if (!image.isNull())
            cache.insert(key, new QImage(image));
        return image;
    }

    // Puts every picture of the page into the document itself, so that a copy made for printing
    // carries them as well.
    void keepPictures()
    {
        QTextDocument* doc = document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                const QString name = fragment.charFormat().toImageFormat().name();
                const QVariant image = loadResource(QTextDocument::ImageResource, QUrl(name));
                if (image.isValid())
                    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
            }
        }
    }
};

namespace {

// The character set a page's <meta> names, looked for near its start.
bool namesUtf8(const QByteArray& page)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*utf-?8"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(page.left(2048))).hasMatch();
}

QString localPathOf(const QString& location)
{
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
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        page = file.readAll();
    v->folder = QFileInfo(path).absolutePath();
    v->document()->clear();
    v->document()->setBaseUrl(QUrl::fromLocalFile(v->folder + QLatin1Char('/')));
    v->setHtml(namesUtf8(page) ? QString::fromUtf8(page) : vb::fromWindows1252(page));
    v->keepPictures();
}

QString WebBrowser::documentText() const { return view()->document()->toPlainText(); }

const QTextDocument& WebBrowser::document() const { return *view()->document(); }

bool WebBrowser::execWB(int command, int option)
{
    if (command != OLECMDID_PRINT)
        detail::raiseError(5, QStringLiteral("Invalid procedure call or argument"));
    PrintJob job;
    job.title = QFileInfo(localPathOf(location_)).fileName();
    job.showDialog = option != OLECMDEXECOPT_DONTPROMPTUSER;
    return printerService().print(*view()->document(), job, widget() ? widget()->window() : nullptr);
}

}  // namespace forms
