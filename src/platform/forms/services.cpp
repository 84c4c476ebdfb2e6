/*
 * Gives forms their surroundings on top of Qt: units, colours, pictures, the screen, the
 * application object, the clipboard, the opener and the common dialogs, with helpers that turn Qt
 * input into VB codes. Clipboard, opener and dialogs each live in a static slot that is filled on
 * first use. Their setters return the service they replace and treat null as a request for the
 * desktop one, and calls look in the slot each time, so a swap takes effect at once. Pixel
 * conversions and screen sizes share one scale, which is either an override or derived from the
 * primary screen. Failures meant for VB-style handlers leave through detail::raiseError as
 * exceptions.
 */
#include "platform/forms/internal.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLockFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace forms {

// ---- Units -----------------------------------------------------------------------------------------
namespace {
// Zero means no override: the scale then comes from the screen.
int g_twipsOverride = 0;

// An inch has 1440 twips, so 96 dpi gives 15 and 144 dpi gives 10. The result is a whole number:
// 110 dpi gives 13.09, which becomes 13. Without a GUI application or a screen it is 15. It is at
// least 1, because the conversions to pixels divide by it.
int screenTwipsPerPixel(bool horizontal)
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return 15;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    if (dpi <= 0)
        return 15;
    return std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
}
}  // namespace

void prepareFonts()
{
    // The configuration fontconfig loads here is the one Qt's font database finds later.
    FcInit();
}

void prepareWindowFonts()
{
    const QFont regular = detail::defaultFont();
    QFont bold = regular;
    bold.setPointSizeF(9);
    bold.setBold(true);
    // Measuring text makes Qt resolve and load each font now instead of when a window first draws
    // with it. The width itself is not used.
    for (const QFont& font : {regular, bold})
        QFontMetrics(font).horizontalAdvance(QStringLiteral("Ag"));
}

void preparePictureFormats()
{
    // An empty buffer matches no format, so the search does not end early at a plugin that accepts
    // it. The answer is dropped; what counts is that the plugins have been loaded.
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader reader(&nothing);
    reader.canRead();  // asks every format plugin whether it knows the data
}

int twipsPerPixelX() { return g_twipsOverride > 0 ? g_twipsOverride : screenTwipsPerPixel(true); }
int twipsPerPixelY() { return g_twipsOverride > 0 ? g_twipsOverride : screenTwipsPerPixel(false); }

void setTwipsPerPixel(int twipsPerPixel)
{
    // Zero or a negative value removes the override. It is stored before the loop so that a form
    // asking for the scale while it adjusts gets the new one.
    g_twipsOverride = std::max(0, twipsPerPixel);
    for (Form* form : detail::allForms())
        form->applyTwipsPerPixel();
}

// Rounds to the nearest pixel, halves away from zero. At 15 twips per pixel, 22 twips give 1 pixel
// and 23 give 2. Going from pixels to twips and back is exact, but the other way is not: 100 twips
// become 7 pixels, which are 105 twips.
int twipsToPixelsX(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int twipsToPixelsY(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }
double pixelsToTwipsX(int pixels) { return static_cast<double>(pixels) * twipsPerPixelX(); }
double pixelsToTwipsY(int pixels) { return static_cast<double>(pixels) * twipsPerPixelY(); }

// ---- Colours ---------------------------------------------------------------------------------------
QColor toQColor(Color color)
{
    // The high bit marks a system colour, whose low byte is an index into the table: 0x80000005
    // takes entry 5. The entries are written red first, unlike an ordinary Color, which has red in
    // its lowest byte.
    if (color & 0x80000000L) {
        // The classic system colours, fixed so that windows look the same on every desktop.
        static const unsigned rgb[] = {
            0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
            0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
            0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1,
        };
        const unsigned index = static_cast<unsigned>(color & 0xFF);
        // An index past the end of the table gives black instead of reading beyond it.
        const unsigned value = index < std::size(rgb) ? rgb[index] : 0;
        return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// Alpha is dropped. A system colour that has been through toQColor comes back as a plain colour,
// since the index is no longer known.
Color fromQColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

// ---- Pictures --------------------------------------------------------------------------------------
namespace {
// Texts are kept beside the pictures, under the cache key. Copies of a picture share that key, so
// a text set on one is found through the others until one of them is modified.
QHash<qint64, QString>& pictureTexts()
{
    static QHash<qint64, QString> texts;
    return texts;
}
}  // namespace

void setPictureText(const Picture& picture, const QString& text)
{
    // Null pictures are left out because they have no key of their own: a text stored for one
    // would belong to them all.
    if (!picture.isNull())
        pictureTexts().insert(picture.cacheKey(), text);
}

QString pictureText(const Picture& picture)
{
    return picture.isNull() ? QString() : pictureTexts().value(picture.cacheKey());
}

Picture LoadPicture(const QString& path)
{
    // An empty path is the way to ask for no picture, so it is not an error. A path that names no
    // regular file raises 53, while a file that cannot be decoded raises 481.
    if (path.isEmpty())
        return Picture();
    if (!QFileInfo(path).isFile())
        detail::raiseError(53, QStringLiteral("File not found"));
    Picture picture(path);
    if (picture.isNull())
        detail::raiseError(481, QStringLiteral("Invalid picture"));
    return picture;
}

// ---- DoEvents --------------------------------------------------------------------------------------
int DoEvents()
{
    // Posted events go first, then whatever else is pending, user input included. Event handlers
    // can therefore run inside this call, and the caller's state may have changed when it returns.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}

// ---- Screen ----------------------------------------------------------------------------------------
double Screen::width() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Uses the full screen, including space taken by panels. A screen 1920 pixels wide at 15 twips
    // per pixel gives 28800.
    return s ? pixelsToTwipsX(s->geometry().width()) : 0;
}

double Screen::height() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? pixelsToTwipsY(s->geometry().height()) : 0;
}

void Screen::setMousePointer(int pointer)
{
    // Qt keeps override cursors on a stack, and this method holds at most one entry there. The
    // first pointer pushes it, later ones replace it and vbDefault pops it. Pushing each time
    // would leave an old cursor showing after the reset, and popping without wasSet could remove
    // an override set elsewhere.
    const bool wasSet = mousePointer_ != vbDefault;
    mousePointer_ = pointer;
    if (pointer == vbDefault) {
        if (wasSet)
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    // No icon is passed, so vbCustom shows the pointing hand.
    const QCursor cursor = detail::cursorFor(pointer, Picture());
    if (wasSet)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

Screen& screen()
{
    static Screen s;
    return s;
}

// ---- App -------------------------------------------------------------------------------------------
namespace {
QString g_lockPath;

// A path set through setInstanceLockPath wins, then the session's runtime directory if it exists.
// The fallback in /tmp carries the user id, so that two users of one machine do not take each
// other's program for an earlier instance.
QString instanceLockPath()
{
    if (!g_lockPath.isEmpty())
        return g_lockPath;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/pellorin.lock");
    return QStringLiteral("/tmp/pellorin-%1.lock").arg(getuid());
}

// The answer of prevInstance together with the lock it rests on. QLockFile releases its lock when
// destroyed, so the object has to live as long as this process should count as running.
struct InstanceLock {
    std::unique_ptr<QLockFile> lock;
    bool asked = false;
    bool previous = false;
};
InstanceLock& instanceLock()
{
    static InstanceLock lock;
    return lock;
}
}  // namespace

namespace detail {
void setInstanceLockPath(const QString& path)
{
    g_lockPath = path;
    // Forgets the cached answer and, by destroying the QLockFile, releases a lock held at the old
    // path. The next prevInstance then tries the new one.
    instanceLock() = InstanceLock();
}
}  // namespace detail

QString AppObject::path() const
{
    // The environment variable takes precedence over the folder of the executable.
    QString dir = qEnvironmentVariable("PELLORIN_PROGRAM_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    // Callers get no trailing slash, so "/opt/app//" becomes "/opt/app". The size check keeps the
    // root as "/".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString AppObject::exeName() const
{
    // Cuts only the last suffix: "tool.v2.bin" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Setting an empty title brings the built-in one back.
QString AppObject::title() const { return title_.isEmpty() ? QStringLiteral("Pellorin") : title_; }
void AppObject::setTitle(const QString& title) { title_ = title; }
int AppObject::major() const { return PELLORIN_VERSION_MAJOR; }
int AppObject::minor() const { return PELLORIN_VERSION_MINOR; }
int AppObject::revision() const { return PELLORIN_VERSION_PATCH; }
QString AppObject::legalCopyright() const { return QStringLiteral("Copyright (C) The Pellorin developers"); }

bool AppObject::prevInstance()
{
    InstanceLock& state = instanceLock();
    // Only the first call tries the lock; later calls repeat its answer. A second attempt in the
    // same process would run into the lock this process already holds and report it as another
    // instance.
    if (!state.asked) {
        state.asked = true;
        state.lock = std::make_unique<QLockFile>(instanceLockPath());
        // With a timeout of 0 the call does not wait for the lock. Any failure to get it counts as
        // an earlier instance.
        state.previous = !state.lock->tryLock(0);
        if (state.previous)
            state.lock.reset();
    }
    return state.previous;
}

AppObject& app()
{
    static AppObject a;
    return a;
}

// ---- Clipboard -------------------------------------------------------------------------------------
namespace {
// Works on the ordinary clipboard, not on the X11 mouse selection. Each call needs a running
// QGuiApplication. Without matching content, getText gives an empty string and getData a null
// picture.
class SystemClipboard : public ClipboardService {
public:
    void clear() override { QGuiApplication::clipboard()->clear(); }
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString getText() override { return QGuiApplication::clipboard()->text(); }
    void setData(const Picture& picture) override { QGuiApplication::clipboard()->setPixmap(picture); }
    Picture getData() override { return QGuiApplication::clipboard()->pixmap(); }
};

std::shared_ptr<ClipboardService>& clipboardSlot()
{
    static std::shared_ptr<ClipboardService> service = std::make_shared<SystemClipboard>();
    return service;
}
}  // namespace

std::shared_ptr<ClipboardService> setClipboardService(std::shared_ptr<ClipboardService> service)
{
    auto previous = clipboardSlot();
    clipboardSlot() = service ? std::move(service) : std::make_shared<SystemClipboard>();
    return previous;
}

// The reference is good only while the service stays alive. Fetch it for each use instead of
// keeping it across setClipboardService, which may drop the last owner.
ClipboardService& clipboard() { return *clipboardSlot(); }

// ---- Shell -----------------------------------------------------------------------------------------
DesktopShell::DesktopShell(QString program) : program_(std::move(program)) {}

QStringList DesktopShell::arguments(const QString& target) const
{
    // A target such as "-notes.txt" would be read as an option by the opener, so it is passed as
    // "./-notes.txt".
    return {target.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + target : target};
}

namespace {
// xdg-open starts and then fails on its own where the desktop has no program for a file's type, so
// the desktop is asked first. When it cannot tell (no xdg-mime, no answer) the opener tries.
bool desktopHasProgramFor(const QString& file)
{
    // Returns false when there is no usable answer: the tool did not start, ran out of time,
    // crashed or exited with an error. An empty answer from a successful run still returns true,
    // and the callers below treat the two differently.
    auto query = [](const QStringList& args, QString& answer) {
        QProcess process;
        process.start(QStringLiteral("xdg-mime"), args);
        if (!process.waitForFinished(5000)) {
            // The process is killed and waited for, so that the QProcess is not destroyed while
            // its child still runs. The caller is blocked all this time, for up to about six
            // seconds a query.
            process.kill();
            process.waitForFinished(1000);
            return false;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        answer = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        return true;
    };
    QString type;
    QString program;
    // The file's type is needed for the second question. Without one the desktop cannot tell, so
    // the opener gets its chance.
    if (!query({QStringLiteral("query"), QStringLiteral("filetype"), file}, type) || type.isEmpty())
        return true;
    if (!query({QStringLiteral("query"), QStringLiteral("default"), type}, program))
        return true;
    // The only way to a false result: the desktop answered and named no program.
    return !program.isEmpty();
}
}  // namespace

bool DesktopShell::open(const QString& target)
{
    // Only existing local files are checked first. Web addresses and folders go straight to the
    // opener.
    const QFileInfo local(target);
    if (local.isFile() && !desktopHasProgramFor(local.absoluteFilePath()))
        return false;
    // True means that the opener was started, not that it managed to show the target.
    return QProcess::startDetached(program_, arguments(target));
}

namespace {
std::shared_ptr<ShellService>& shellSlot()
{
    static std::shared_ptr<ShellService> service = std::make_shared<DesktopShell>();
    return service;
}
}  // namespace

std::shared_ptr<ShellService> setShellService(std::shared_ptr<ShellService> service)
{
    auto previous = shellSlot();
    shellSlot() = service ? std::move(service) : std::make_shared<DesktopShell>();
    return previous;
}

bool shellOpen(const QString& target) { return shellSlot()->open(target); }

// ---- Common dialogs --------------------------------------------------------------------------------
namespace {
// "Text File|*.txt|All Files|*.*" as Qt's name filters; a description without a pattern lists everything.
QStringList qtNameFilters(const QString& vbFilter)
{
    QStringList filters;
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    // Descriptions and patterns alternate, so each step takes two parts. "Text File|*.txt" becomes
    // "Text File (*.txt)".
    for (int i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i);
        QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        // A closing "|" leaves an empty last part, which is skipped here. Filter indexes count the
        // filters that are kept.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        // VB separates patterns with semicolons and Qt with spaces: "*.bmp;*.jpg" becomes "*.bmp
        // *.jpg".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "CSV File (*.csv)" already shows its pattern: once is enough.
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        filters << (description.trimmed().endsWith(shown, Qt::CaseInsensitive)
                        ? description.trimmed()
                        : QStringLiteral("%1 %2").arg(description, shown));
    }
    return filters;
}

// The folder a file dialog opens in: the one the caller names, unless that is only the root (the
// programs' way of naming no folder at all); then the last one used, else the user's documents.
QString& lastFolderUsed()
{
    // Shared by open and save dialogs for as long as the program runs. It changes only when a
    // dialog is accepted with a file.
    static QString folder;
    return folder;
}
QString startFolder(const QString& initDir)
{
    // Cleaning comes first so that other spellings of the root, such as "/tmp/..", are recognised
    // as "/" too.
    const QString asked = QDir::cleanPath(initDir);
    if (!initDir.isEmpty() && asked != QLatin1String("/") && QFileInfo(asked).isDir())
        return asked;
    // Checked again on each use, since the folder may have been removed in the meantime.
    if (!lastFolderUsed().isEmpty() && QFileInfo(lastFolderUsed()).isDir())
        return lastFolderUsed();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

class QtDialogs : public DialogService {
public:
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override
    {
        const bool save = request.kind == FileDialogRequest::Save;
        QFileDialog dialog(QApplication::activeWindow(),
                           request.title.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                                                   : request.title,
                           startFolder(request.initDir));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A file to be saved need not exist yet, so the must-exist flag has an effect only when
        // opening.
        dialog.setFileMode(save || !(request.flags & cdlOFNFileMustExist) ? QFileDialog::AnyFile
                                                                         : QFileDialog::ExistingFile);
        // Qt asks before overwriting unless told not to, while VB asks only when the flag is set,
        // hence the negation.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & cdlOFNOverwritePrompt));
        const QStringList filters = qtNameFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // The request counts filters from 1 and the list from 0, so 2 selects the entry at 1.
            // Zero, negative or too large values select the first.
            dialog.selectNameFilter(filters.value(std::max(0, request.filterIndex - 1), filters.first()));
        }
        if (!request.defaultExt.isEmpty())
            dialog.setDefaultSuffix(request.defaultExt);
        // A preset such as "*.csv" is the filter's business: the name box starts empty.
        const bool pattern = request.fileName.contains(QLatin1Char('*')) || request.fileName.contains(QLatin1Char('?'));
        if (!request.fileName.isEmpty() && !pattern)
            dialog.selectFile(request.fileName);
        FileDialogAnswer answer;
        // Set before the dialog runs, so a cancelled answer still carries the caller's filter
        // index.
        answer.filterIndex = request.filterIndex;
        if (dialog.exec() != QDialog::Accepted)
            return answer;
        answer.accepted = true;
        answer.fileName = dialog.selectedFiles().value(0, request.fileName);
        if (!answer.fileName.isEmpty())
            lastFolderUsed() = QFileInfo(answer.fileName).absolutePath();
        // Back to counting from 1. A filter that is not in the list leaves the requested index in
        // place.
        const int index = filters.indexOf(dialog.selectedNameFilter());
        if (index >= 0)
            answer.filterIndex = index + 1;
        return answer;
    }

    ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override
    {
        const QColor chosen = QColorDialog::getColor(toQColor(request.color), QApplication::activeWindow(),
                                                     request.title.isEmpty() ? QStringLiteral("Color") : request.title);
        ColorDialogAnswer answer;
        // Qt reports a cancelled dialog as an invalid colour. The requested value is then returned
        // untouched, so a system colour stays one; an accepted choice is always a plain colour.
        answer.accepted = chosen.isValid();
        answer.color = chosen.isValid() ? fromQColor(chosen) : request.color;
        return answer;
    }
};

std::shared_ptr<DialogService>& dialogSlot()
{
    static std::shared_ptr<DialogService> service = std::make_shared<QtDialogs>();
    return service;
}
}  // namespace

std::shared_ptr<DialogService> setDialogService(std::shared_ptr<DialogService> service)
{
    auto previous = dialogSlot();
    dialogSlot() = service ? std::move(service) : std::make_shared<QtDialogs>();
    return previous;
}

DialogService& dialogService() { return *dialogSlot(); }

// ---- Shared helpers --------------------------------------------------------------------------------
namespace detail {

// Does not return: callers such as LoadPicture rely on the exception to end them and have no code
// for going on after it.
void raiseError(long number, const QString& description)
{
    throw vb::RuntimeError(QStringLiteral("Pellorin"), number, description);
}

// The icon matters only for vbCustom, where its centre becomes the hot spot. Pointers without a
// case get the arrow.
QCursor cursorFor(int pointer, const Picture& icon)
{
    switch (pointer) {
    case vbArrow: return Qt::ArrowCursor;
    case vbCrosshair: return Qt::CrossCursor;
    case vbIbeam: return Qt::IBeamCursor;
    case vbSizePointer:
    case vbSizeAll: return Qt::SizeAllCursor;
    case vbSizeNESW: return Qt::SizeBDiagCursor;
    case vbSizeNS: return Qt::SizeVerCursor;
    case vbSizeNWSE: return Qt::SizeFDiagCursor;
    case vbSizeWE: return Qt::SizeHorCursor;
    case vbUpArrow: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case vbNoDrop: return Qt::ForbiddenCursor;
    case vbArrowHourglass: return Qt::BusyCursor;
    case vbArrowQuestion: return Qt::WhatsThisCursor;
    case vbCustom: return icon.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(icon);
    default: return Qt::ArrowCursor;
    }
}

QFont defaultFont()
{
    // A static initialiser runs once, so repeated calls do not add the substitutions again. They
    // must be in place before the font below is resolved; Qt turns to them only where the named
    // family is missing.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    // Every attribute set, so none is taken from the parent widget: a control in a bold frame stays
    // regular, as a VB control does whatever its container's font.
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Masks are combined, so Shift with Alt gives both bits. Other modifiers, such as the Meta key,
// are ignored.
int vbShift(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

int vbButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
    }
}

int vbKeyCode(const QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Letters, digits and function keys are consecutive in both numberings, so the distance from
    // the first one carries over. A 5 gives vbKey0 + 5, or vbKeyNumpad0 + 5 from the keypad.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return vbKeyA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? vbKeyNumpad0 : vbKey0) + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vbKeyF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_CapsLock: return vbKeyCapital;
    // Qt names the character typed, whereas VB expects the code of the key, so the two characters
    // of one key share a code: ";" and ":" both give 186, "=" and "+" both 187. The pairs follow a
    // US keyboard. Keypad operators have codes of their own.
    case Qt::Key_Asterisk: return keypad ? vbKeyMultiply : 56;
    case Qt::Key_Plus: return keypad ? vbKeyAdd : 187;
    case Qt::Key_Minus: return keypad ? vbKeySubtract : 189;
    case Qt::Key_Period: return keypad ? vbKeyDecimal : 190;
    case Qt::Key_Slash: return keypad ? vbKeyDivide : 191;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Greater: return 190;
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

int keyAsciiOf(const QKeyEvent* event)
{
    const QString text = event->text();
    // Keys that type nothing, such as arrows and function keys, have no KeyAscii value.
    if (text.isEmpty())
        return 0;
    const QChar ch = text.at(0);
    // These keys are decided by name before the text is looked at, so their result does not depend
    // on what text the platform attaches to them. Tab and Delete yield 0 although they may carry a
    // control character.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
    }
    // Control characters pass through as they are: Ctrl+C, which arrives as character 3, gives 3.
    if (ch.unicode() < 32)
        return ch.unicode();
    if (ch.unicode() == 127)
        return 0;
    return vb::Asc(QString(ch));
}

void paintSunkenBorder(QPainter& painter, const QRect& rect)
{
    // Two nested frames, dark at the top and left and light at the bottom and right, make the area
    // look sunken. The order of drawing settles the corners: the light lines come later in each
    // frame and so own the bottom left and top right ones. Saving and restoring the painter gives
    // the caller its pen back.
    const QRect r = rect.adjusted(0, 0, -1, -1);
    painter.save();
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(0x69, 0x69, 0x69));
    painter.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
    painter.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(QColor(0xE3, 0xE3, 0xE3));
    painter.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
    painter.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
    painter.restore();
}

}  // namespace detail
}  // namespace forms
