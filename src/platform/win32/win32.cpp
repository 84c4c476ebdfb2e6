/*
 * Answers a handful of Windows system questions through Qt and the kernel's mount table: the short
 * date pattern, the network source behind a path, the machine name, English dates, topmost
 * windows, drop-down width and screen size in twips. Three function-local statics hold
 * replacements for the date pattern, the mount table and the screen; the setters fill them and the
 * queries look at them on each call, so a change takes effect at once. Both date functions walk
 * their pictures through scanPicture, and the twips functions all start from screen().
 */
#include "platform/win32/win32.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>

#include <array>
#include <functional>

namespace win32 {

namespace {

// Returned by reference so the setter can assign through it; without a value the system locale
// decides. Being local to the function, it is built on first use and does not depend on the
// start-up order of other statics.
std::optional<QString>& shortDateOverride()
{
    static std::optional<QString> pattern;
    return pattern;
}

// An empty name stands for the live table of the running process.
QString& mountTableFile()
{
    static QString file;
    return file;
}

std::optional<ScreenInfo>& screenOverride()
{
    static std::optional<ScreenInfo> info;
    return info;
}

// Runs of one pattern letter, and quoted text, as Windows and Qt pictures both have them.
// run(letter, count) gets each run of a letter, literal() everything else.
void scanPicture(const QString& picture, const QString& letters,
                 const std::function<void(QChar, qsizetype)>& run,
                 const std::function<void(const QString&)>& literal)
{
    const QChar quote = QLatin1Char('\'');
    // The loop has no step of its own, since each branch moves i past what it consumed. With the
    // letters "dMy", "d 'de' M" yields run d 1, a blank, "de", a blank and run M 1.
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == quote) {
            QString text;
            ++i;
            if (i < picture.size() && picture[i] == quote) {  // '' outside quotes is one quote
                literal(QString(quote));
                ++i;
                continue;
            }
            for (; i < picture.size(); ++i) {
                if (picture[i] == quote) {
                    // A doubled quote inside quoted text is one quote and does not end it:
                    // 'o''clock' gives o'clock.
                    if (i + 1 < picture.size() && picture[i + 1] == quote) {
                        text += quote;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += picture[i];
            }
            // Text whose closing quote is absent runs to the end of the picture and is still
            // delivered.
            literal(text);
            continue;
        }
        qsizetype n = 1;
        if (letters.contains(c)) {
            while (i + n < picture.size() && picture[i + n] == c)
                ++n;
            run(c, n);
        } else {
            literal(QString(c));
        }
        i += n;
    }
}

QString quoted(const QString& text)
{
    // Text with letters goes back into quotes, or a later scan would read the d of "de" as a day.
    // Separators such as "/" or ". " pass unchanged.
    bool plain = true;
    for (const QChar c : text)
        plain = plain && !c.isLetter() && c != QLatin1Char('\'');
    if (plain)
        return text;
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The kernel writes blanks, tabs, newlines and backslashes in names as \ooo.
QString unescapeMountField(const QString& raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        // Three characters must follow the backslash and read as octal, so \040 becomes a blank;
        // otherwise the backslash is copied as it stands.
        const uint code = raw[i] == QLatin1Char('\\') && i + 3 < raw.size() ? raw.mid(i + 1, 3).toUInt(&ok, 8) : 0;
        if (ok) {
            out += QChar(code);
            // Skips the three digits; the loop's own step moves past the backslash.
            i += 3;
        } else {
            out += raw[i];
        }
    }
    return out;
}

QStringList mountFields(const QString& line)
{
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    QStringList fields;
    // Splitting comes before unescaping, so a blank written as \040 inside a name does not cut the
    // field in two.
    for (const auto& raw : line.split(blanks, Qt::SkipEmptyParts))
        fields << unescapeMountField(raw);
    return fields;
}

bool contains(const QString& mountPoint, const QString& path)
{
    // The root needs its own answer, because the prefix built below would be "//".
    if (mountPoint == QLatin1String("/"))
        return true;
    // The added slash keeps /mnt/data from claiming /mnt/database.
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

}  // namespace

// ---- regional short date

QString regionalShortDate()
{
    if (shortDateOverride())
        return *shortDateOverride();
    return shortDatePatternOf(QLocale::system());
}

void setRegionalShortDateOverride(std::optional<QString> pattern)
{
    // Passing no value hands the choice back to the system locale.
    shortDateOverride() = std::move(pattern);
}

QString shortDatePatternOf(const QLocale& locale)
{
    // The C locale's dates are POSIX's %m/%d/%y, month first; Qt's own C data would say "d MMM yyyy".
    if (locale.language() == QLocale::C)
        return QStringLiteral("MM/dd/yyyy");
    QString out;
    // Rebuilds the locale's picture piece by piece, changing just the length of the year and
    // quoting literal text again.
    scanPicture(
        locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"),
        [&](QChar c, qsizetype n) {
            // Short years are widened to four digits, so "d/M/yy" becomes "d/M/yyyy".
            if (c == QLatin1Char('y') && n <= 2)
                n = 4;
            out += QString(n, c);
        },
        [&](const QString& text) { out += quoted(text); });
    return out;
}

// ---- network mounts

void setMountTableFile(const QString& file)
{
    mountTableFile() = file;
}

bool isNetworkFileSystem(const QString& fsType)
{
    static const QStringList network = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
        QStringLiteral("afs"),   QStringLiteral("ceph"),      QStringLiteral("glusterfs"),
        QStringLiteral("lustre"), QStringLiteral("davfs"),    QStringLiteral("sshfs"),
    };
    // Mounts made through FUSE carry a prefix of five characters, so "fuse.sshfs" is looked up as
    // "sshfs".
    const QString type = fsType.startsWith(QLatin1String("fuse.")) ? fsType.mid(5) : fsType;
    return network.contains(type);
}

// Finds the mount that holds the path and returns it if its file system is a network one. An empty
// path or a table that cannot be opened gives no value.
std::optional<NetworkMount> networkMountOf(const QString& path)
{
    const QString table = mountTableFile().isEmpty() ? QStringLiteral("/proc/self/mounts") : mountTableFile();
    QFile file(table);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // The path must be absolute, without ".." or a closing slash, because contains() compares
    // plain text.
    const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());

    // Later lines mount over earlier ones, so the last of the longest mount points holds the path.
    std::optional<NetworkMount> best;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList f = mountFields(line);
        // The fields used are source, mount point and type; a shorter line, such as the empty one
        // after the last newline, is skipped.
        if (f.size() < 3 || !contains(f[1], wanted))
            continue;
        // Equal length also replaces the earlier entry, so of two mounts on /mnt/a the later one
        // wins.
        if (!best || f[1].size() >= best->mountPoint.size())
            best = NetworkMount{f[0], f[1], f[2]};
    }
    // The type is tested after the search, not during it, so that a local disk mounted below a
    // network share is recognised as local.
    if (!best || !isNetworkFileSystem(best->fsType))
        return std::nullopt;
    return best;
}

QString networkNameOf(const QString& path)
{
    const auto mount = networkMountOf(path);
    return mount ? mount->source : QString();
}

// ---- machine

QString machineName()
{
    return QSysInfo::machineHostName();
}

// ---- US-English dates

QString formatDate(const QDate& date, const QString& picture, uint32_t locale)
{
    // Fixed names keep the result English whatever locale the program runs in.
    static const std::array<const char*, 12> months = {"January", "February", "March",     "April",
                                                       "May",     "June",     "July",      "August",
                                                       "September", "October", "November", "December"};
    static const std::array<const char*, 7> days = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};
    if (!date.isValid() || locale != LocaleEnUs)
        return {};
    QString out;
    scanPicture(
        picture, QStringLiteral("dMyg"),
        [&](QChar c, qsizetype n) {
            // Pads with zeros to the width: 7 gives "7" at width 1 and "07" at width 2.
            const auto number = [](int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
            switch (c.unicode()) {
            case 'd':
                // One or two letters give the number, three the short name and more the full name,
                // as a length of -1 leaves the name whole. Qt counts weekdays from Monday as 1,
                // hence the table's order and the minus one. Months work alike.
                if (n <= 2)
                    out += number(date.day(), static_cast<int>(n));
                else
                    out += QLatin1String(days[date.dayOfWeek() - 1]).left(n == 3 ? 3 : -1);
                break;
            case 'M':
                if (n <= 2)
                    out += number(date.month(), static_cast<int>(n));
                else
                    out += QLatin1String(months[date.month() - 1]).left(n == 3 ? 3 : -1);
                break;
            case 'y':
                // For 2006, "y" gives 6, "yy" gives 06, and longer runs give 2006.
                if (n <= 2)
                    out += number(date.year() % 100, static_cast<int>(n));
                else
                    out += number(date.year(), 4);
                break;
            default:  // g: the era
                out += QStringLiteral("A.D.");
                break;
            }
        },
        [&](const QString& text) { out += text; });
    return out;
}

// ---- windows

bool setTopMost(QWidget* window, bool on)
{
    if (!window)
        return false;
    QWidget* top = window->window();
    // Read before the flags change, because setWindowFlags hides a shown widget.
    const bool visible = top->isVisible();
    if (isTopMost(top) != on) {
        const Qt::WindowFlags flags = top->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
        if (visible && top->windowHandle()) {
            // The widget's own switch would rebuild the shown window (hidden, mapped and painted
            // again); its native window takes the new stacking as it is.
            top->overrideWindowFlags(flags);
            top->windowHandle()->setFlags(flags);
        } else {
            top->setWindowFlags(flags);
        }
    }
    // A visible window comes to the front and takes focus even when its flag was already right or
    // is being cleared.
    if (visible) {
        top->raise();
        top->activateWindow();
    }
    return true;
}

bool isTopMost(const QWidget* window)
{
    // A child widget answers for the window it sits in, and a null pointer counts as not topmost.
    return window && window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool setComboDropWidth(QComboBox* combo, int pixels)
{
    if (!combo || pixels < 0)
        return false;
    // This is a minimum, so the list may still open wider than asked.
    combo->view()->setMinimumWidth(pixels);
    return true;
}

// ---- screen

ScreenInfo screen()
{
    if (screenOverride())
        return *screenOverride();
    // The primary screen can be asked for once an application object exists; before that, or with
    // no screen, a display of 1024 by 768 at 96 dpi is assumed.
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!s)
        return {QSize(1024, 768), 96, 96};
    return {s->geometry().size(), s->logicalDotsPerInchX(), s->logicalDotsPerInchY()};
}

void setScreenOverride(std::optional<ScreenInfo> info)
{
    screenOverride() = std::move(info);
}

namespace {
int twipsPerPixel(double dpi)
{
    // An inch has 1440 twips, so 96 dpi gives 15 and 120 dpi gives 12. A density of zero or less
    // falls back to 15, which also avoids dividing by zero.
    return dpi > 0 ? qRound(1440.0 / dpi) : 15;
}
}  // namespace

int twipsPerPixelX()
{
    return twipsPerPixel(screen().dpiX);
}

int twipsPerPixelY()
{
    return twipsPerPixel(screen().dpiY);
}

QSize screenSizeTwips()
{
    // Read once so that both axes come from the same screen state: 1024 by 768 at 96 dpi gives
    // 15360 by 11520.
    const ScreenInfo s = screen();
    return {s.pixels.width() * twipsPerPixel(s.dpiX), s.pixels.height() * twipsPerPixel(s.dpiY)};
}

}  // namespace win32
