// Writes the print templates into the program folder as the printouts read them (every line ending
// in CR LF; plain ASCII, which Windows-1252 reads unchanged) and draws the standard header picture
// cmp.jpg that the templates name.
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QFile>
#include <cstdio>

namespace {

// Returns the exit code as well, so main can report a failure and leave in one statement.
int fail(const QString& why)
{
    std::fprintf(stderr, "make_print_resources: %s\n", qPrintable(why));
    return 1;
}

// Checks and converts the whole template in memory before it opens the target, so a refused
// template leaves the file in the folder as it was. On false, error holds the text to show.
bool writeTemplate(const QString& source, const QString& folder, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(source);
        return false;
    }
    const QByteArray text = in.readAll();
    QByteArray out;
    // Each line end may grow by one byte; a sixteenth more covers lines of about 16 bytes or
    // longer, and shorter ones only cost a reallocation.
    out.reserve(text.size() + text.size() / 16);
    int line = 1;
    for (const char c : text) {
        // DEL and the bytes of any multi-byte UTF-8 character lie above 0x7E, so they are refused
        // along with the control characters other than tab, CR and LF.
        if (static_cast<unsigned char>(c) > 0x7E || (c < 0x20 && c != '\n' && c != '\t' && c != '\r')) {
            *error = QStringLiteral("%1:%2: only printable ASCII belongs in a template (use an HTML entity)")
                         .arg(source)
                         .arg(line);
            return false;
        }
        // CR is dropped here and put back before each LF, so LF and CR LF both come out as one CR
        // LF. A CR on its own disappears.
        if (c == '\r')
            continue;
        if (c == '\n') {
            out += "\r\n";
            ++line;
        } else {
            out += c;
        }
    }
    // Ends an unfinished last line; an empty template stays empty.
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    // QSaveFile writes to a temporary file that takes the target's name only in commit, so a short
    // write leaves an earlier template in place.
    QSaveFile file(folder + QLatin1Char('/') + QFileInfo(source).fileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    return true;
}

// The standard header: a dark band with the product's name, a ring emblem and a thin rule.
QImage headerPicture()
{
    const int w = 1200, h = 150;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, w, 0);
    ground.setColorAt(0, QColor(0x1B, 0x2A, 0x3A));
    ground.setColorAt(1, QColor(0x3E, 0x5C, 0x76));
    p.fillRect(image.rect(), ground);
    p.setPen(QPen(QColor(0xE8, 0xB0, 0x4B), 6));
    p.setBrush(Qt::NoBrush);
    // Centred on half the height of 150; with half the pen's width the ring reaches 47 from the
    // centre, so it ends at x 127, clear of the text at 150.
    p.drawEllipse(QPointF(80, 75), 44, 44);
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), 4));
    p.drawEllipse(QPointF(80, 75), 26, 26);
    p.setBrush(QColor(0xE8, 0xB0, 0x4B));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(80, 75), 9, 9);

    QFont name(QStringLiteral("Liberation Sans"));
    name.setPixelSize(64);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(name);
    p.setPen(QColor(0xF2, 0xF2, 0xF2));
    p.drawText(QRect(150, 18, w - 170, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PELLORIN"));
    QFont line(QStringLiteral("Liberation Sans"));
    line.setPixelSize(24);
    p.setFont(line);
    p.setPen(QColor(0xC9, 0xD6, 0xE2));
    p.drawText(QRect(154, 96, w - 170, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Company and Contact Directory"));
    p.fillRect(QRect(0, h - 6, w, 6), QColor(0xE8, 0xB0, 0x4B));
    // Ends the painting before the image is handed out, so no painter is still active on it.
    p.end();
    return image;
}

}  // namespace

// Only failures are worth a line: the offscreen platform's notices are not.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv)
{
    // Must come before the application object, which chooses its platform plugin when it is built;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return fail(QStringLiteral("usage: make_print_resources FOLDER TEMPLATE..."));
    const QString folder = args[0];
    QString error;
    // Stops at the first failure; templates written before it stay.
    for (const QString& source : args.mid(1))
        if (!writeTemplate(source, folder, &error))
            return fail(error);
    QSaveFile picture(folder + QStringLiteral("/cmp.jpg"));
    if (!picture.open(QIODevice::WriteOnly) || !headerPicture().save(&picture, "JPG", 92) || !picture.commit())
        return fail(QStringLiteral("cannot write %1").arg(picture.fileName()));
    return 0;
}
