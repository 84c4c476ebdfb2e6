/*
 * Compares the functions of the win32 namespace with tables of expected results: short-date
 * patterns, network mounts, the machine name, US-English dates, top-most windows, combo list
 * widths and the screen in twips. Several tests change state that belongs to the whole process:
 * the regional date override, the mount table path, the screen override and Qt's default locale.
 * They put a neutral value back at the end, since a later test in the same program would read what
 * was left. Tests on shown windows run the event loop between a change and its check, because
 * activation and painting arrive as events.
 */
#include "platform/win32/win32.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// ---- regional short date

struct LocaleCase {
    const char* locale;
    const char* pattern;
};

TEST(RegionalShortDate, LocalePatternsUseWindowsLettersWithFourDigitYears)
{
    // The Bulgarian row carries a quoted literal, which has to come through with its quotes. The
    // Hungarian row ends in a dot that belongs to the pattern.
    const LocaleCase cases[] = {
        {"en_US", "M/d/yyyy"},       {"en_GB", "dd/MM/yyyy"},         {"de_DE", "dd.MM.yyyy"},
        {"fr_FR", "dd/MM/yyyy"},     {"ja_JP", "yyyy/MM/dd"},         {"hu_HU", "yyyy. MM. dd."},
        {"bg_BG", "d.MM.yyyy 'г'."}, {"C", "MM/dd/yyyy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The pattern is read as UTF-8 because of the Cyrillic letter in the bg_BG row; Latin-1
        // would turn it into two wrong characters.
        EXPECT_EQ(win32::shortDatePatternOf(QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.pattern));
    }
}

TEST(RegionalShortDate, TheOverrideStandsForTheUsersSetting)
{
    win32::setRegionalShortDateOverride(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(win32::regionalShortDate(), "dd.MM.yyyy");
    // An empty override is a setting of its own and gives an empty pattern. It takes nullopt, as
    // below, to go back to the system locale.
    win32::setRegionalShortDateOverride(QString());
    EXPECT_EQ(win32::regionalShortDate(), "");

    win32::setRegionalShortDateOverride(std::nullopt);
    EXPECT_EQ(win32::regionalShortDate(), win32::shortDatePatternOf(QLocale::system()));
}

// ---- network mounts

class NetworkMountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile table(dir.filePath("mounts"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // Each row holds source, mount point, type, options and two numbers. Row order matters for
        // /media/share, which is mounted twice. The doubled backslash puts \040 into the file, the
        // octal escape with which a mount table writes a space.
        table.write(
            "sysfs /sys sysfs rw,nosuid 0 0\n"
            "/dev/sda1 / ext4 rw,relatime 0 0\n"
            "//fileserver/plans /mnt/plans cifs rw,vers=3.0 0 0\n"
            "//fileserver/pla /mnt/pla smb3 rw 0 0\n"
            "nas:/export/data /srv/data nfs4 rw 0 0\n"
            "tmpfs /srv/data/scratch tmpfs rw 0 0\n"
            "old:/gone /media/share nfs rw 0 0\n"
            "//new/share /media/share cifs rw 0 0\n"
            "me@box:/home/me /home/me/box fuse.sshfs rw 0 0\n"
            "//office/My\\040Docs /mnt/my\\040docs cifs rw 0 0\n"
            "portal /run/user/1000/doc fuse.portal rw 0 0\n");
        // Closing flushes the rows to disk before anything reads the table.
        table.close();
        win32::setMountTableFile(dir.filePath("mounts"));
    }
    // Runs before the member dir is destroyed, so the path is cleared before the file it names
    // disappears.
    void TearDown() override { win32::setMountTableFile({}); }

    QTemporaryDir dir;
};

struct MountCase {
    const char* path;
    const char* source;  // "" when not on a network mount
    // Compared only when a mount is found, so rows without a source leave it empty.
    const char* mountPoint;
};

TEST_F(NetworkMountTest, APathGivesTheSourceOfTheNetworkMountHoldingIt)
{
    // The deepest mount point holding the path decides, and its type is looked at afterwards:
    // /srv/data/scratch/tmp.txt lies below the nfs4 mount /srv/data and the tmpfs mount
    // /srv/data/scratch, so the answer is the tmpfs one and no network name results. The row with
    // ".." shows that the path is normalised before it is compared.
    const MountCase cases[] = {
        {"/mnt/plans", "//fileserver/plans", "/mnt/plans"},
        {"/mnt/plans/site/logo.bmp", "//fileserver/plans", "/mnt/plans"},
        {"/mnt/plans/../plans/a.txt", "//fileserver/plans", "/mnt/plans"},
        {"/mnt/pla/x", "//fileserver/pla", "/mnt/pla"},         // a mount point that prefixes another
        {"/mnt/plansX/a", "", ""},                               // not below /mnt/plans
        {"/srv/data/report.csv", "nas:/export/data", "/srv/data"},
        {"/srv/data/scratch/tmp.txt", "", ""},                   // a local mount inside the share
        {"/media/share/a", "//new/share", "/media/share"},       // the later mount covers the earlier
        {"/home/me/box/notes", "me@box:/home/me", "/home/me/box"},
        {"/mnt/my docs/letter.doc", "//office/My Docs", "/mnt/my docs"},
        {"/run/user/1000/doc/x", "", ""},                        // fuse, but not a network file system
        {"/home/me/notes", "", ""},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win32::networkNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.source));
        const auto mount = win32::networkMountOf(QString::fromUtf8(c.path));
        // Both functions have to agree: a mount is returned exactly for the rows that name a
        // source.
        EXPECT_EQ(mount.has_value(), *c.source != '\0');
        if (mount) {
            EXPECT_EQ(mount->mountPoint, QString::fromUtf8(c.mountPoint));
        }
    }
}

TEST_F(NetworkMountTest, AMissingMountTableMeansNoNetworkMounts)
{
    // The file "absent" is not created, so the table cannot be opened; the result is an empty name
    // for a path that SetUp's table would have matched.
    win32::setMountTableFile(dir.filePath("absent"));
    EXPECT_EQ(win32::networkNameOf("/mnt/plans/a"), "");
}

TEST(NetworkFileSystems, TypesThatReachAnotherMachine)
{
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "ceph", "fuse.glusterfs"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(win32::isNetworkFileSystem(QString::fromLatin1(type)));
    }
    // For FUSE the part after the dot decides: fuse.sshfs above is a network type, while plain
    // fuse and fuse.portal are not.
    for (const char* type : {"ext4", "tmpfs", "fuse", "fuse.portal", "overlay", "vfat", "proc"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(win32::isNetworkFileSystem(QString::fromLatin1(type)));
    }
}

// ---- machine

TEST(MachineName, IsTheHostNameAlone)
{
    EXPECT_EQ(win32::machineName(), QSysInfo::machineHostName());
    // Needed beside the comparison above, which two empty strings would also pass.
    EXPECT_FALSE(win32::machineName().isEmpty());
}

// ---- US-English dates

struct DateCase {
    QDate date;
    const char* picture;
    const char* text;
};

TEST(FixedLocaleDates, PicturesAreWrittenInUsEnglishWhateverTheUsersLocale)
{
    // With a German default, a formatter that followed it would write "Samstag" and "März" in the
    // long picture below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Quotes follow the Windows rules: '' outside quoted text is one quote, and inside it too, so
    // ''yy 'it''s' gives '26 it's. Runs longer than four letters count as the full name, a single
    // y drops the leading zero of 05, and time letters such as hh:mm stay as they are. An invalid
    // date gives an empty text.
    const DateCase cases[] = {
        {QDate(2026, 3, 7), "MM/dd/yyyy", "03/07/2026"},
        {QDate(2026, 12, 25), "MM/dd/yyyy", "12/25/2026"},
        {QDate(2026, 3, 7), "M/d/yy", "3/7/26"},
        {QDate(2005, 3, 7), "y", "5"},
        {QDate(2026, 3, 7), "dddd, MMMM d, yyyy", "Saturday, March 7, 2026"},
        {QDate(2026, 3, 7), "ddd MMM dd", "Sat Mar 07"},
        {QDate(2026, 9, 14), "MMMMM ddddd", "September Monday"},
        {QDate(2026, 3, 7), "'Day' d 'of' MMMM", "Day 7 of March"},
        {QDate(2026, 3, 7), "''yy 'it''s'", "'26 it's"},
        {QDate(2026, 3, 7), "gg yyyy", "A.D. 2026"},
        {QDate(2026, 3, 7), "yyyy-MM-dd hh:mm", "2026-03-07 hh:mm"},
        {QDate(987, 6, 5), "yyyy", "0987"},
        {QDate(2026, 3, 7), "", ""},
        {QDate(), "MM/dd/yyyy", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(win32::formatDate(c.date, QString::fromLatin1(c.picture)), QString::fromLatin1(c.text));
    }
    QLocale::setDefault(QLocale::c());
}

TEST(FixedLocaleDates, OnlyUsEnglishIsKnown)
{
    EXPECT_EQ(win32::formatDate(QDate(2026, 3, 7), "MM/dd/yyyy", win32::LocaleEnUs), "03/07/2026");
    // Another locale id gives an empty text; it does not fall back to English.
    EXPECT_EQ(win32::formatDate(QDate(2026, 3, 7), "MM/dd/yyyy", 1031), "");
}

// ---- windows

TEST(TopMost, SwitchingOnAndOffKeepsTheWindowShownAndInFront)
{
    QWidget window;
    QWidget other;
    window.show();
    other.show();
    // The other window is made active first, otherwise the later check that window is active could
    // pass without setTopMost doing anything.
    other.activateWindow();
    QApplication::processEvents();

    EXPECT_TRUE(win32::setTopMost(&window, true));
    QApplication::processEvents();
    EXPECT_TRUE(win32::isTopMost(&window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &window);

    other.activateWindow();  // switching on again still brings it to the front
    QApplication::processEvents();
    EXPECT_TRUE(win32::setTopMost(&window, true));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);

    other.activateWindow();
    QApplication::processEvents();
    // Switching off brings the window to the front as well, so it must be active afterwards
    // although other was active before.
    EXPECT_TRUE(win32::setTopMost(&window, false));
    QApplication::processEvents();
    EXPECT_FALSE(win32::isTopMost(&window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

// A shown window changes its place in the stacking where it is: rebuilding it would map and paint
// it once more. Its flags are those a hidden window gets for the same switch.
TEST(TopMost, AShownWindowKeepsItsNativeWindowAndGetsTheFlagsOfAHiddenOne)
{
    QWidget shown;
    QWidget hidden;
    shown.show();
    QApplication::processEvents();
    // The id and the handle are kept from before the switch; a rebuilt native window would come
    // with new ones.
    const WId id = shown.winId();
    const QWindow* handle = shown.windowHandle();
    int paints = 0;
    struct PaintCount : QObject {
        int& n;
        explicit PaintCount(int& count) : n(count) {}
        // Returning false lets the event go on to the widget, so counting does not disturb its
        // painting.
        bool eventFilter(QObject*, QEvent* e) override { n += e->type() == QEvent::Paint; return false; }
    } counter(paints);
    // Installed after the first round of events, so the paint that belongs to show() is not
    // counted.
    shown.installEventFilter(&counter);

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        EXPECT_TRUE(win32::setTopMost(&shown, on));
        EXPECT_TRUE(win32::setTopMost(&hidden, on));
        QApplication::processEvents();
        EXPECT_EQ(shown.winId(), id);
        EXPECT_EQ(shown.windowHandle(), handle);
        // QWidget and QWindow hold their flags separately. A change made to the native window
        // alone would leave the two out of step.
        EXPECT_EQ(shown.windowHandle()->flags(), shown.windowFlags());
        EXPECT_EQ(shown.windowFlags(), hidden.windowFlags());
        EXPECT_TRUE(shown.isVisible());
        EXPECT_FALSE(hidden.isVisible());
    }
    EXPECT_EQ(paints, 0);
}

TEST(TopMost, AHiddenWindowStaysHiddenAndAChildActsOnItsWindow)
{
    QWidget window;
    QWidget child(&window);
    // The call goes to the child, but the result is read from the parent window.
    EXPECT_TRUE(win32::setTopMost(&child, true));
    EXPECT_TRUE(win32::isTopMost(&window));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(win32::setTopMost(nullptr, true));
    EXPECT_FALSE(win32::isTopMost(nullptr));
}

TEST(ComboDropWidth, TheListOpensAtLeastThatWideButNeverNarrowerThanTheBox)
{
    struct Case {
        int boxWidth;
        int dropWidth;
        int atLeast;
    };
    // The larger of the two widths wins: a 100 pixel box with 230 asked for opens at 230 or more,
    // a 300 pixel box stays at 300 or more.
    const Case cases[] = {{100, 230, 230}, {300, 230, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxWidth);
        QWidget window;
        QComboBox combo(&window);
        combo.addItems({"A", "B"});
        combo.setFixedWidth(c.boxWidth);
        window.show();
        EXPECT_TRUE(win32::setComboDropWidth(&combo, c.dropWidth));
        combo.showPopup();
        QApplication::processEvents();
        // The view sits inside a popup window of its own, and it is that window's width the user
        // sees.
        EXPECT_GE(combo.view()->window()->width(), c.atLeast);
        combo.hidePopup();
    }
    EXPECT_FALSE(win32::setComboDropWidth(nullptr, 230));
}

// ---- screen

struct ScreenCase {
    double dpi;
    int twipsPerPixel;
};

TEST(Screen, TwipsPerPixelFollowTheLogicalDpi)
{
    // An inch has 1440 twips, so 96 dpi gives 1440 / 96 = 15 twips per pixel and 120 dpi gives 12.
    const ScreenCase cases[] = {{96, 15}, {120, 12}, {144, 10}, {192, 8}, {72, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        win32::setScreenOverride(win32::ScreenInfo{QSize(1280, 1024), c.dpi, c.dpi});
        EXPECT_EQ(win32::twipsPerPixelX(), c.twipsPerPixel);
        EXPECT_EQ(win32::twipsPerPixelY(), c.twipsPerPixel);
        EXPECT_EQ(win32::screenSizeTwips(), QSize(1280 * c.twipsPerPixel, 1024 * c.twipsPerPixel));
    }
    // Different values per axis show a mix-up of X and Y: 800 * 15 = 12000 across, 600 * 12 = 7200
    // down.
    win32::setScreenOverride(win32::ScreenInfo{QSize(800, 600), 96, 120});
    EXPECT_EQ(win32::screenSizeTwips(), QSize(12000, 7200));
    win32::setScreenOverride(std::nullopt);
}

TEST(Screen, WithoutOverrideItIsThePrimaryScreen)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // Relies on the override having been cleared by whichever test set it before.
    const win32::ScreenInfo info = win32::screen();
    EXPECT_EQ(info.pixels, primary->geometry().size());
    EXPECT_EQ(info.dpiX, primary->logicalDotsPerInchX());
    // The quotient is rounded to the nearest whole number: 100 dpi would give 14.4 and so 14.
    EXPECT_EQ(win32::twipsPerPixelX(), qRound(1440 / primary->logicalDotsPerInchX()));
}

}  // namespace
