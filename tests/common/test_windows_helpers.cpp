// The small platform helpers the windows and the start-up use.
#include "common/windows_helpers.h"
#include "platform/win32/win32.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One screen resolution with a length in twips and the whole pixels it should give. PrintTo puts
// the values in words, so a failing case can be told from the test output.
struct PixelCase {
    double dpi;
    int32_t twips;
    int32_t pixels;
    friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.twips << " twips at " << c.dpi << " dpi"; }
};

class TwipsToPixelsTest : public testing::TestWithParam<PixelCase> {
protected:
    // The screen override is set through a free function and would outlast the test, so the
    // resolution of one case would reach whatever runs next in this process.
    void TearDown() override { win32::setScreenOverride(std::nullopt); }
};

class RegionalDateTest : public testing::Test {
protected:
    void TearDown() override { win32::setRegionalShortDateOverride(std::nullopt); }
};

class UncPathTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // The helper reads this table in place of the system's own. It holds one local disk and two
    // network mounts, a cifs and an nfs4 one, so both kinds of network source are covered beside a
    // path that is on neither.
    void SetUp() override
    {
        QFile table(dir.path() + QStringLiteral("/mounts"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("/dev/sda1 / ext4 rw 0 0\n"
                    "//fileserver/plant /mnt/Plant cifs rw 0 0\n"
                    "nas:/export/pictures /srv/pictures nfs4 rw 0 0\n");
        // Closing writes out the buffered lines before the helper is pointed at the file.
        table.close();
        win32::setMountTableFile(table.fileName());
    }
    void TearDown() override { win32::setMountTableFile(QString()); }
};

}  // namespace

TEST_P(TwipsToPixelsTest, ConvertsWithHalvesToEven)
{
    const PixelCase& c = GetParam();
    win32::setScreenOverride(win32::ScreenInfo{QSize(1024, 768), c.dpi, c.dpi});
    // The second argument picks the axis. Both axes are given the same dpi, so one expected value
    // serves for both.
    EXPECT_EQ(TwipsToPixels(c.twips, 0), c.pixels);
    EXPECT_EQ(TwipsToPixels(c.twips, 1), c.pixels);
}

// Pixels are twips * dpi / 1440. At 120 dpi 6 twips give 0.5, 18 give 1.5 and 30 give 2.5, which
// become 0, 2 and 2; rounding halves up would give 1, 2 and 3. At 96 dpi 7 twips are 0.47 and give
// 0.
INSTANTIATE_TEST_SUITE_P(Screens, TwipsToPixelsTest,
                         testing::Values(PixelCase{96, 1440, 96}, PixelCase{96, 7, 0}, PixelCase{120, 6, 0},
                                         PixelCase{120, 18, 2}, PixelCase{120, 30, 2}, PixelCase{96, 0, 0}));

TEST_F(RegionalDateTest, PatternComesBackAsTenCharacters)
{
    // The result is ten characters long whatever the pattern: the eight of M/d/yyyy are filled up
    // with two NULs, the twelve of "dddd, MMMM d" lose their last two, and an empty pattern gives
    // ten NULs.
    const QString nul(1, QChar(0));
    const struct {
        QString pattern;
        QString expected;
    } cases[] = {
        {QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yyyy") + nul + nul},
        {QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yyyy")},
        {QStringLiteral("dddd, MMMM d"), QStringLiteral("dddd, MMMM")},
        {QString(), QString(10, QChar(0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        win32::setRegionalShortDateOverride(c.pattern);
        EXPECT_EQ(GetRegionalShortDate(), c.expected);
    }
}

TEST(FormatDateFixedLocaleTest, StoredDatesAreUsEnglishWhateverTheUser)
{
    const QDateTime seventhOfMarch(QDate(2026, 3, 7), QTime(15, 30));
    EXPECT_EQ(FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), seventhOfMarch, 1033), "03/07/2026");
    // The overload for a number takes days counted from 30 December 1899, here 46088, and must
    // give the same text as the QDateTime one.
    const double serial = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 7));
    EXPECT_EQ(FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), serial, 1033), "03/07/2026");
    EXPECT_EQ(FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), QDateTime(), 1033), "");
}

TEST_F(UncPathTest, APathOnANetworkMountGetsTheNetworkName)
{
    EXPECT_EQ(GetUncPath(QStringLiteral("/mnt/Plant/pics/a.jpg")), "//fileserver/plant/pics/a.jpg");
    // The mount point itself has nothing after it to carry over, so the source comes back bare. A
    // path under no network mount gives "~" rather than an empty string.
    EXPECT_EQ(GetUncPath(QStringLiteral("/srv/pictures")), "nas:/export/pictures");
    EXPECT_EQ(GetUncPath(QStringLiteral("/home/user/a.jpg")), "~");
}

TEST(MachineNameTest, IsTheNameAlone)
{
    const QString name = GetMachineName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LT(name.size(), 256);
    EXPECT_FALSE(name.contains(QChar(0)));
}

TEST(SetWindowTopMostTest, OnlyMinusOneSwitchesOnAndReportsIt)
{
    QWidget window;
    window.show();
    EXPECT_EQ(SetWindowTopMost(&window, -1), 1);
    EXPECT_TRUE(win32::isTopMost(&window));
    // 1 is not zero either, yet it switches the state off: only -1 counts as true here. A null
    // window gives 0, even with -1.
    EXPECT_EQ(SetWindowTopMost(&window, 1), 0);
    EXPECT_FALSE(win32::isTopMost(&window));
    EXPECT_EQ(SetWindowTopMost(nullptr, -1), 0);
}
