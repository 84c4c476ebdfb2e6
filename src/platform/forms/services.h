#pragma once
#include <QColor>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>

// The small services around the forms: units, colours, pictures, the screen, the App object, DoEvents,
// the clipboard, opening a document with the desktop, and the common dialogs' service.
namespace forms {

// ---- Units -----------------------------------------------------------------------------------------
// Twips per pixel: 15 at 96 dpi, 12 at 120 dpi. Taken from the screen's logical DPI unless a test or
// the program overrides it. Every geometry call converts with the value current at that call.
//
// Called before the QApplication is made. Left alone, Qt turns a DPI the user set (QT_FONT_DPI,
// Xft.dpi) of 120 into pixels 1.25 times larger at 96 dpi, and the windows never see large fonts.
// Here only whole multiples become larger pixels; the rest stays the logical DPI, as Windows' own
// DPI setting behaves: 120 dpi is 12 twips a pixel, with fonts drawn at 120 dpi.
inline void prepareScreenUnits()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}
// Reads the font configuration of the desktop ahead of the first text drawn (it takes tens of
// milliseconds), so that a program can do it on another thread while it starts. Safe on any thread.
void prepareFonts();
// Loads the picture format plugins ahead of the first picture read, which otherwise loads each of
// them while it looks for the one that reads the file. Safe on any thread, once the application exists.
void preparePictureFormats();
// Loads the fonts most controls use, on the calling thread (each thread keeps its own loaded fonts):
// for the GUI thread, a moment it would otherwise spend waiting.
void prepareWindowFonts();
int twipsPerPixelX();
int twipsPerPixelY();
void setTwipsPerPixel(int twipsPerPixel);  // 0 = from the screen again
int twipsToPixelsX(double twips);          // rounded to the nearest pixel
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);

// ---- Colours: VB colour longs, 0x00BBGGRR; system colours have the high bit set --------------------
using Color = long;
constexpr Color RGB(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
constexpr Color vbBlack = 0x000000, vbWhite = 0xFFFFFF, vbRed = 0x0000FF, vbGreen = 0x00FF00,
                vbBlue = 0xFF0000, vbYellow = 0x00FFFF, vbCyan = 0xFFFF00, vbMagenta = 0xFF00FF;
constexpr Color vbButtonFace = 0x8000000F, vbButtonText = 0x80000012, vbWindowBackground = 0x80000005,
                vbWindowText = 0x80000008, vbHighlight = 0x8000000D, vbHighlightText = 0x8000000E,
                vbGrayText = 0x80000011, vbInfoBackground = 0x80000018, vbApplicationWorkspace = 0x8000000C;
QColor toQColor(Color color);
Color fromQColor(const QColor& color);

// ---- Pictures --------------------------------------------------------------------------------------
using Picture = QPixmap;
// Raises 53 "File not found" for a missing file and 481 "Invalid picture" for one Qt cannot read.
// An empty path gives the empty picture (VB's LoadPicture()).
Picture LoadPicture(const QString& path = QString());
// The text a picture shows (a button's face drawn with its caption): what assistive technology reads
// for the control that shows it. Copies of the picture share it; a picture drawn on is another.
void setPictureText(const Picture& picture, const QString& text);
QString pictureText(const Picture& picture);

// ---- Mouse pointers and keys -----------------------------------------------------------------------
enum MousePointer : int {
    vbDefault = 0, vbArrow = 1, vbCrosshair = 2, vbIbeam = 3, vbSizePointer = 5, vbSizeNESW = 6, vbSizeNS = 7,
    vbSizeNWSE = 8, vbSizeWE = 9, vbUpArrow = 10, vbHourglass = 11, vbNoDrop = 12, vbArrowHourglass = 13,
    vbArrowQuestion = 14, vbSizeAll = 15, vbCustom = 99,
};
enum KeyCode : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17, vbKeyMenu = 18,
    vbKeyPause = 19, vbKeyCapital = 20, vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34,
    vbKeyEnd = 35, vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40,
    vbKeyInsert = 45, vbKeyDelete = 46, vbKey0 = 48, vbKeyA = 65, vbKeyNumpad0 = 96, vbKeyMultiply = 106,
    vbKeyAdd = 107, vbKeySubtract = 109, vbKeyDecimal = 110, vbKeyDivide = 111,
    vbKeyF1 = 112, vbKeyF2 = 113, vbKeyF3 = 114, vbKeyF4 = 115, vbKeyF5 = 116, vbKeyF6 = 117, vbKeyF7 = 118,
    vbKeyF8 = 119, vbKeyF9 = 120, vbKeyF10 = 121, vbKeyF11 = 122, vbKeyF12 = 123,
};
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
enum MouseButton : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// ---- DoEvents --------------------------------------------------------------------------------------
// Processes every pending event, posted ones included (host calls arriving over D-Bus among them).
int DoEvents();

// ---- Screen ----------------------------------------------------------------------------------------
class Screen {
public:
    double width() const;   // twips
    double height() const;  // twips
    int twipsPerPixelX() const { return forms::twipsPerPixelX(); }
    int twipsPerPixelY() const { return forms::twipsPerPixelY(); }
    // vbHourglass (11) puts the wait pointer over the whole application; vbDefault (0) takes it away.
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);

private:
    int mousePointer_ = vbDefault;
};
Screen& screen();

// ---- App -------------------------------------------------------------------------------------------
class AppObject {
public:
    // The program folder without a trailing "/": PELLORIN_PROGRAM_DIR when set (tests), else the
    // executable's folder.
    QString path() const;
    QString exeName() const;
    QString title() const;
    void setTitle(const QString& title);
    int major() const;
    int minor() const;
    int revision() const;
    QString legalCopyright() const;
    // True when another process of this user already held the instance lock when this process first
    // asked; the lock is then held until the process ends.
    bool prevInstance();

private:
    QString title_;
};
AppObject& app();

// ---- Clipboard -------------------------------------------------------------------------------------
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void clear() = 0;
    virtual void setText(const QString& text) = 0;
    virtual QString getText() = 0;
    virtual void setData(const Picture& picture) = 0;
    virtual Picture getData() = 0;
};
std::shared_ptr<ClipboardService> setClipboardService(std::shared_ptr<ClipboardService> service);
ClipboardService& clipboard();  // the system clipboard unless replaced

// ---- Opening a document, folder, web or mail address with the desktop --------------------------------
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual bool open(const QString& target) = 0;  // false when nothing could be started
};
// The program's service: starts `program` (xdg-open) with the target as its one argument, detached,
// never through a shell.
class DesktopShell : public ShellService {
public:
    explicit DesktopShell(QString program = QStringLiteral("xdg-open"));
    bool open(const QString& target) override;
    QString program() const { return program_; }
    // A target that starts with "-" is passed as "./-..." so the opener never reads it as an option.
    QStringList arguments(const QString& target) const;

private:
    QString program_;
};
std::shared_ptr<ShellService> setShellService(std::shared_ptr<ShellService> service);
bool shellOpen(const QString& target);

// ---- Common dialogs' service -----------------------------------------------------------------------
struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString filter;       // VB form: "Text File|*.txt|All Files|*.*"; a description may have no pattern
    int filterIndex = 1;  // one-based
    QString fileName;     // preset: often a pattern such as "*.TXT"
    QString initDir;
    QString defaultExt;
    long flags = 0;
};
struct FileDialogAnswer {
    bool accepted = false;
    QString fileName;     // when the user accepts without choosing a file: the preset name unchanged
    int filterIndex = 1;
};
struct ColorDialogRequest {
    QString title;
    Color color = 0;
    long flags = 0;
};
struct ColorDialogAnswer {
    bool accepted = false;
    Color color = 0;
};
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;
    virtual ColorDialogAnswer colorDialog(const ColorDialogRequest& request) = 0;
};
std::shared_ptr<DialogService> setDialogService(std::shared_ptr<DialogService> service);
DialogService& dialogService();

}  // namespace forms
