#pragma once
#include <QDate>
#include <QLocale>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QWidget;

// What the Win32 helpers of the system stand on: the regional short date, the network name behind
// a mounted folder, the machine name, US-English date pictures, top-most windows and the screen.
namespace win32 {

// ---- regional short date

// The user's short-date pattern in Windows letters ("M/d/yyyy", "dd/MM/yyyy", "dd.MM.yyyy"), from the
// locale that rules dates (LC_ALL, LC_TIME, LANG). Empty when the locale gives none.
QString regionalShortDate();
// Tests set the pattern the user would have; an empty text is a user without one; nullopt ends it.
void setRegionalShortDateOverride(std::optional<QString> pattern);
// The short-date pattern of a locale in Windows letters. Two-digit years widen to four, as Windows'
// own short dates have them.
QString shortDatePatternOf(const QLocale& locale);

// ---- network name of a mounted folder

// A mount whose file system reaches another machine.
struct NetworkMount {
    QString source;      // "//server/share", "server:/export", "user@host:/dir"
    QString mountPoint;  // the local folder it is mounted on
    QString fsType;      // "cifs", "nfs4", "fuse.sshfs" ...
};

// The mount holding path (an absolute path, "." and ".." allowed), when it is a network mount.
// The innermost mount wins, so a local file system mounted inside a share is not the share.
std::optional<NetworkMount> networkMountOf(const QString& path);
// Its source, or an empty text when path is not on a network mount.
QString networkNameOf(const QString& path);
// Tests read the mount table from this file instead of /proc/self/mounts; an empty text ends it.
void setMountTableFile(const QString& file);
bool isNetworkFileSystem(const QString& fsType);

// ---- machine

// The host name as the system reports it; callers decide about case.
QString machineName();

// ---- US-English dates

// Locale identifier of US English (1033), the locale of the dates stored in records.
constexpr uint32_t LocaleEnUs = 1033;

// A date written in a Windows date picture in US English, whatever the user's locale:
// d dd ddd dddd, M MM MMM MMMM, y yy yyyy yyyyy, g gg (era "A.D."), 'quoted text', '' a quote;
// other characters are copied. Empty for an invalid date or a locale other than LocaleEnUs.
QString formatDate(const QDate& date, const QString& picture, uint32_t locale = LocaleEnUs);

// ---- windows

// Keeps the window above all others (on) or lets others cover it again (off), then raises and
// activates it as SetWindowPos does. A visible window stays visible. False without a window.
bool setTopMost(QWidget* window, bool on);
bool isTopMost(const QWidget* window);
// The least width of a combo box's drop-down list (CB_SETDROPPEDWIDTH); never narrower than the box.
// False without a combo box or for a negative width.
bool setComboDropWidth(QComboBox* combo, int pixels);

// ---- screen

struct ScreenInfo {
    QSize pixels;       // the primary screen's size
    double dpiX = 96;   // logical dots per inch
    double dpiY = 96;
};

// The primary screen (a 1024 x 768 screen at 96 dpi when there is none), or the override.
ScreenInfo screen();
// Tests choose the screen; nullopt ends it.
void setScreenOverride(std::optional<ScreenInfo> info);
// 1440 / dpi: 15 at 96 dpi, 12 at 120 dpi.
int twipsPerPixelX();
int twipsPerPixelY();
QSize screenSizeTwips();

}  // namespace win32
