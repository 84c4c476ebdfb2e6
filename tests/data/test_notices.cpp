/*
 * Builds the two start-up notice forms through forms::get and checks the sizes, colours, captions
 * and label positions they come up with, the loading notice under two screen units.
 */
#include <QWidget>

#include "data/frmVersionUpdate.h"
#include "data/frmWait.h"
#include "platform/forms/testing.h"

#include <gtest/gtest.h>

class NoticeTest : public ::testing::Test {
protected:
    // A form that forms::get has built stays loaded for later callers, so it is discarded here and
    // the next test starts from a newly built one.
    void TearDown() override { forms::discardAllForms(); }
};

TEST_F(NoticeTest, UpgradeNoticeIsABlackBandWithItsWhiteLine)
{
    frmVersionUpdate& notice = forms::get<frmVersionUpdate>();
    EXPECT_EQ(notice.width(), 4680);
    EXPECT_EQ(notice.height(), 495);
    EXPECT_EQ(notice.backColor(), forms::vbBlack);
    EXPECT_FALSE(notice.visible());
    EXPECT_EQ(notice.Label1.caption(), QStringLiteral("Upgrading system... Please wait."));
    EXPECT_EQ(notice.Label1.foreColor(), forms::vbWhite);
    EXPECT_EQ(notice.Label1.backStyle(), forms::vbTransparent);
    EXPECT_EQ(notice.Label1.alignment(), forms::vbCenter);
    EXPECT_EQ(notice.Label1.fontName(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(notice.Label1.fontSize(), 11.25);
    EXPECT_TRUE(notice.Label1.fontBold());
    EXPECT_TRUE(notice.Label1.fontItalic());
    EXPECT_TRUE(notice.widget()->windowFlags() & Qt::FramelessWindowHint);
}

struct WaitLayoutCase {
    int twipsPerPixel;
    double width, height, label1Top, label2Top;
};

TEST_F(NoticeTest, LoadingNoticeMovesItsLinesUnderLargeFonts)
{
    // At 15 twips per pixel (96 dpi) the form is 4365 / 15 = 291 pixels wide; at 12 (120 dpi) it
    // is 4380 / 12 = 365.
    for (const WaitLayoutCase& c : {WaitLayoutCase{15, 4365, 525, 40, 240}, WaitLayoutCase{12, 4380, 455, 20, 230}}) {
        SCOPED_TRACE(c.twipsPerPixel);
        forms::testing::ScopedTwipsPerPixel unit(c.twipsPerPixel);
        frmWait& wait = forms::get<frmWait>();
        EXPECT_EQ(wait.width(), c.width);
        EXPECT_EQ(wait.height(), c.height);
        EXPECT_EQ(wait.Label1.top(), c.label1Top);
        EXPECT_EQ(wait.Label2.top(), c.label2Top);
        EXPECT_EQ(wait.Label1.caption(), QStringLiteral("Pellorin loading..."));
        EXPECT_EQ(wait.Label2.caption(), QStringLiteral("Please wait."));
        EXPECT_EQ(wait.Label2.foreColor(), forms::vbYellow);
        // Without the unload the second pass would get the form already laid out for 15 twips per
        // pixel, and the 12 case would fail.
        forms::holder<frmWait>().unload();
    }
}
