// The main window's controls, their looks and the layout pass at 96 and 120 dpi.
#include "browser_fixture.h"

#include "browser/frmBigLogo.h"
#include "support/child_run.h"
#include "support/live_display.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <gmock/gmock.h>
#include <map>

namespace {

// Checks where the main window puts its controls, how they look before browsing starts, and
// whether the zoom window keeps its picture inside its client area. The layout tests fix the twips
// per pixel first, then have laidOut size the window and run Form_Resize, and compare the result
// with tables of places or with a snapshot from an earlier pass. The scale has to be set before
// the window is made, so tests that go through several scales on the main window discard its forms
// in between. The zoom tests work through a callback queued before ShowImageZoom, and one of them
// reads the pixels of the window as drawn.
class LayoutTest : public BrowserTest {
protected:
    // The window at its design size with one layout pass; T is the caption allowance the pass used.
    frmMain& laidOut()
    {
        frmMain& m = main();
        m.move(0, 0, 13875, 9330);
        // Called directly, so that a pass has run for certain, whether or not the move raised a
        // resize.
        m.Form_Resize();
        return m;
    }
    // Outer less inner height is the caption plus the borders, and outer less inner width is the
    // borders alone, so the difference is the caption. It varies with the desktop, which is why
    // places that hang on it are computed and not written as numbers.
    static double allowance(const frmMain& m)
    {
        return std::round((m.height() - m.scaleHeight()) - (m.width() - m.scaleWidth()));
    }
    // Every control's place, for comparing passes.
    static std::map<const forms::Control*, std::array<double, 4>> places(const frmMain& m)
    {
        // Keyed by the control's address, so two maps can be compared only if both come from the
        // same window.
        std::map<const forms::Control*, std::array<double, 4>> out;
        for (const forms::Control* c : m.controls())
            out[c] = {c->left(), c->top(), c->width(), c->height()};
        return out;
    }
};

// One row of a layout table: a control of the window and the place expected for it, in twips.
struct Place {
    const char* name;
    forms::Control frmMain::*control;
    double left, top, width, height;  // NAN: not checked
};

// Checks only the sides that have a number. NAN is equal to nothing, itself included, so it has to
// be sorted out with isnan before comparing. One twip of difference is allowed for rounding.
void expectPlace(const frmMain& m, const Place& p)
{
    SCOPED_TRACE(p.name);
    const forms::Control& c = m.*(p.control);
    if (!std::isnan(p.left)) {
        EXPECT_NEAR(c.left(), p.left, 1.0);
    }
    if (!std::isnan(p.top)) {
        EXPECT_NEAR(c.top(), p.top, 1.0);
    }
    if (!std::isnan(p.width)) {
        EXPECT_NEAR(c.width(), p.width, 1.0);
    }
    if (!std::isnan(p.height)) {
        EXPECT_NEAR(c.height(), p.height, 1.0);
    }
}

// Fills the first two fields of a Place: the name as text and the member pointer. The cast is
// there because C++ does not convert a pointer to a member of a derived type into one to a member
// of its base type.
#define CTRL(name) #name, reinterpret_cast<forms::Control frmMain::*>(&frmMain::name)
// Marks a side that the table leaves unchecked.
constexpr double X = NAN;

TEST_F(LayoutTest, AtNinetySixDpiTheDesignSizeGivesTheDesignLayout)
{
    // 1440 twips make an inch, so 15 twips a pixel is 96 dpi.
    forms::testing::ScopedTwipsPerPixel dpi(15);
    const frmMain& m = laidOut();
    // The top shared by the row of buttons, measured up from the window's bottom: with an
    // allowance of 300 it is 9330 - 1755 - 300 = 7275.
    const double rowTop = 9330 - 1755 - allowance(m);
    // The places depend on one another. Picture18 ends at 120 + 8111.2 = 8231.2 and Picture5
    // starts 100 further on, at 8331.2. Picture7, Picture14 and Picture6 stand 1000 apart. A
    // change to one offset in the layout can therefore move several rows of this table.
    const Place places[] = {
        {CTRL(picMain), 120, 1080, 13660, 9075},
        {CTRL(Picture2), 0, 0, 13530, 7130},
        {CTRL(Picture3), 10575, 105, X, X},
        {CTRL(Combo1), 3960, 80, 5960, X},
        {CTRL(Command61), 9960, 80, X, X},
        {CTRL(Combo2), 3960, 500, 6395, X},
        {CTRL(Shape2), X, 6770, 13925, X},
        {CTRL(Picture18), 120, 3840, 8111.2, 2780},
        {CTRL(Picture5), 8331.2, 3840, 5028.8, 2430},
        {CTRL(Picture7), 12430, 6390, X, X},
        {CTRL(Picture14), 11430, 6390, X, X},
        {CTRL(Picture6), 10430, 6390, X, X},
        {CTRL(Label5), 6037.1, 1320, X, X},
        {CTRL(Label26), 7597.1, X, 5222.9, X},
        {CTRL(Command8), 12950, rowTop, X, X},
        {CTRL(Command9), 12290, rowTop, X, X},
        {CTRL(Command26), 6350, rowTop, X, X},
        {CTRL(Command5), 0, rowTop, X, X},
        {CTRL(Command17), 3300, rowTop, X, X},
        {CTRL(Command7), 3980, rowTop, X, X},
        {CTRL(cmdMail), 8990, rowTop, X, X},
        {CTRL(Command25), 50, 100, X, X},
        {CTRL(Command2), 13030, 50, X, X},
        {CTRL(Label2), 0, 30, 13410, X},
        {CTRL(Label38), 780, 6810, X, X},
        {CTRL(Label35), 8, 6790, X, X},
        {CTRL(Picture13), 11330, 6790, X, X},
        {CTRL(Label36), X, 8130, X, X},
        {CTRL(Command6), -900, -500, X, X},
    };
    for (const Place& p : places)
        expectPlace(m, p);
    // A line has end points and no left, top, width and height, so it cannot be a row of the
    // table.
    EXPECT_NEAR(m.Line4.y1(), 6695, 1.0);
    EXPECT_NEAR(m.Line4.x2(), 13630, 1.0);
}

// Lists only what the large font layout is checked for: Picture3 and the width of Combo1, for
// example, are each 600 more than in the design layout. It is shared by the test that sets the
// scale itself and the one that takes it from the desktop.
void expectLargeFontLayout(const frmMain& m)
{
    const Place places[] = {
        {CTRL(Picture3), 11175, 190, X, X},
        {CTRL(Command25), X, 40, X, X},
        {CTRL(Command29), X, 10, X, X},
        {CTRL(Command4), X, 10, X, X},
        {CTRL(Command2), X, 10, X, X},
        {CTRL(Label2), X, 5, X, X},
        {CTRL(Label38), 800, X, X, X},
        {CTRL(Label35), X, 6800, X, X},
        {CTRL(Picture13), 11680, 6830, X, X},
        {CTRL(Label22), X, -5, m.Picture13.width(), X},
        {CTRL(Combo1), X, X, 6560, X},
    };
    for (const Place& p : places)
        expectPlace(m, p);
    EXPECT_EQ(m.Label22.fontSize(), 8);
    // Given relative to Label38, whose own top the table leaves open.
    EXPECT_NEAR(m.Label45.top(), m.Label38.top() + 10, 1.0);
}

TEST_F(LayoutTest, WithLargeFontsTheSecondSetOfOffsetsIsUsed)
{
    // 1440 / 12 = 120 dpi.
    forms::testing::ScopedTwipsPerPixel dpi(12);
    expectLargeFontLayout(laidOut());
}

// A desktop set to 120 dpi (QT_FONT_DPI, as Xft.dpi would be) is large fonts: Qt reads it when the
// process starts, so the window is laid out in a child process.
TEST_F(LayoutTest, ADesktopAt120DpiGetsTheLargeFontLayout)
{
    // The same test body runs in both processes. The child checks the layout and returns here;
    // without that return it would go on to start a child of its own.
    if (testsupport::inChildRun()) {
        // Drops a scale fixed earlier, so that the next line sees the one that follows from the
        // desktop's 120 dpi.
        forms::setTwipsPerPixel(0);
        ASSERT_EQ(forms::twipsPerPixelX(), 12);
        expectLargeFontLayout(laidOut());
        return;
    }
    const testsupport::ChildRun run = testsupport::runThisTestInChild({QStringLiteral("QT_FONT_DPI=120")});
    // The child's failures are not seen by this process, so its output is passed on as the
    // message.
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST_F(LayoutTest, PassesAtOneSizeAgreeAndRestoringRepairsAMinimisedLayout)
{
    // 96, 120 and 144 dpi.
    for (const int twipsPerPixel : {15, 12, 10}) {
        SCOPED_TRACE(twipsPerPixel);
        // The window of the last round was built at another scale and must not be used again.
        forms::discardAllForms();
        forms::testing::ScopedTwipsPerPixel dpi(twipsPerPixel);
        frmMain& m = laidOut();
        const auto first = places(m);

        // A pass that added its offsets to the current places, instead of working from the
        // window's size, would drift here.
        m.Form_Resize();
        EXPECT_EQ(places(m), first);

        // Far too small for the layout: the button row would come to 600 - 1755 - 300 = -1455 with
        // a caption of 300. Places squeezed at this size must not carry over into the next pass.
        m.move(0, 0, 1500, 600);
        m.Form_Resize();
        m.move(0, 0, 13875, 9330);
        m.Form_Resize();
        // Compared exactly, without the one twip of tolerance the tables allow.
        EXPECT_EQ(places(m), first);
    }
}

TEST_F(LayoutTest, TheWindowAndItsControlsLookAsDesigned)
{
    // Browsing is not started here, so the captions and states below are the ones the window has
    // before any company is shown.
    const frmMain& m = main();
    EXPECT_EQ(m.caption(), "MORV Pellorin");
    EXPECT_EQ(m.backColor(), forms::RGB(224, 224, 224));
    EXPECT_FALSE(m.Timer1.enabled());
    EXPECT_EQ(m.Timer1.interval(), 10);
    EXPECT_EQ(m.Label45.caption(), "0 / 0");
    EXPECT_EQ(m.Label39.caption(), "00/00/0000");
    EXPECT_EQ(m.Label12.caption(), "Category:");
    EXPECT_EQ(m.Label12.fontName(), "Arial");
    EXPECT_EQ(m.Label12.fontSize(), 9);
    EXPECT_TRUE(m.Label12.fontBold());
    EXPECT_EQ(m.Label12.foreColor(), forms::RGB(128, 0, 0));
    EXPECT_EQ(m.Label47.caption(), "N O T E S");
    EXPECT_EQ(m.Label48.caption(), "A S S O C I A T E D      C O N T A C T S");
    EXPECT_EQ(m.Label18.caption(), "INACTIVE");
    EXPECT_FALSE(m.Label18.visible());
    EXPECT_FALSE(m.Command17.enabled());
    EXPECT_FALSE(m.picHasNotes.visible());
    EXPECT_FALSE(m.picImg.visible());
    EXPECT_TRUE(m.Combo1.sorted());
    EXPECT_TRUE(m.List1.sorted());
    EXPECT_EQ(m.Combo1.style(), forms::vbComboDropdownList);
    for (const forms::Label* lh : {&m.LH1, &m.LH2, &m.LH3, &m.LH4, &m.LH5, &m.LH6})
        EXPECT_FALSE(lh->visible());
    const std::pair<const forms::Control*, const char*> tips[] = {
        {&m.Combo1, "Click here to narrow your search by selecting a category."},
        {&m.Combo2, "Displays all entries associated within the current category."},
        {&m.Command61, "Show all categories."},
        {&m.Picture3, "Click to view the ABOUT screen."},
        {&m.Image1, "Click to view image at normal size."},
        {&m.Label19, "Address (1)"},
        {&m.Label31, "E-Mail Address"},
        {&m.Text1, "Notes"},
        {&m.List1, "List of associated contacts."},
        {&m.picHasNotes, "Item has notes."},
        {&m.Picture7, "Click to DELETE the selected contact."},
        {&m.Label35, "Displays the number of entries within the current category. (Click for graph.)"},
        {&m.Picture12, "Company rating."},
        {&m.Label45, "Record pointer."},
        {&m.Label22, "Company Code (Click for listing.)"},
        {&m.Command5, "Click here to EXIT the Pellorin."},
        {&m.Command11, "Click to perform a detalied SEARCH."},
        {&m.Command8, "Advance to next record."},
        {&m.Command9, "View previous record."},
        {&m.cmdMail, "E-Mail company information."},
        {&m.Command29, "Click to load map."},
    };
    // The whole text is compared letter for letter, so a change to a tip in the window needs the
    // same change in this table.
    for (const auto& [control, tip] : tips)
        EXPECT_EQ(control->toolTipText(), QString::fromLatin1(tip));
}

// Image Zoom's picture lies inside the window's client area however it is sized: at the picture's own
// size, stretched from the menu and stretched by a resize, at 96 and 120 dpi.
TEST_F(LayoutTest, ImageZoomsPictureStaysInsideItsWindow)
{
    startBrowsing();
    for (const int twipsPerPixel : {15, 12}) {
        SCOPED_TRACE(twipsPerPixel);
        forms::testing::ScopedTwipsPerPixel dpi(twipsPerPixel);
        // Large enough that the picture and not the minimums decides the window's size: at 15
        // twips a pixel it is 4500 x 3000, against 2800 x 1650.
        QPixmap picture(300, 200);
        picture.fill(Qt::blue);
        modals.onNext<frmBigLogo>([](frmBigLogo& zoom) {
            auto expectInside = [&](const char* how) {
                SCOPED_TRACE(how);
                EXPECT_GE(zoom.Image1.top(), 0);
                EXPECT_GE(zoom.Image1.left(), 0);
                EXPECT_LE(zoom.Image1.top() + zoom.Image1.height(), zoom.scaleHeight());
                EXPECT_LE(zoom.Image1.left() + zoom.Image1.width(), zoom.scaleWidth());
            };
            expectInside("own size");
            zoom.menStretch.click();
            expectInside("stretched from the menu");
            // Measured from the present height, so the window grows at either scale and the
            // stretched picture is laid out again.
            zoom.setHeight(zoom.height() + 600);
            expectInside("stretched by a resize");
            zoom.unload();
        });
        ShowImageZoom(picture, 2800, 1650);
    }
}

// The part of the window's picture in the given colour: its bounding box in the grabbed window.
QRect partIn(const QImage& image, QColor colour)
{
    // Starts empty and grows by each pixel of exactly this colour. If there is none it stays
    // empty, and the size checks of the caller then fail.
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

// The same on an X server under a window manager, where the menu bar is a real one: the whole picture
// shows below it, at its own size and stretched, at 96 and 120 dpi.
TEST_F(LayoutTest, ImageZoomShowsItsWholePictureBelowARealMenuBar)
{
    PELLORIN_AT_NINETY_SIX_AND_A_HUNDRED_AND_TWENTY_DPI_ON_A_LIVE_DISPLAY();
    startBrowsing();
    QPixmap picture(300, 190);
    picture.fill(Qt::blue);
    modals.onNext<frmBigLogo>([](frmBigLogo& zoom) {
        QWidget* window = zoom.widget();
        // A grab is only worth reading once the window system has put the window on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QMenuBar* bar = window->findChild<QMenuBar*>();
        // Without a visible menu bar the checks below would have nothing to measure from.
        ASSERT_TRUE(bar && bar->isVisible());
        // Pending events are handled first, so that a stretch just clicked is laid out before the
        // grab.
        auto shown = [&] {
            QApplication::processEvents();
            return partIn(window->grab().toImage(), Qt::blue);
        };
        const QRect own = shown();
        EXPECT_EQ(own.size(), QSize(300, 190)) << "the picture at its own size";
        // QRect::bottom is the last row inside the rectangle: a bar 22 rows high at the top ends
        // at row 21, and the picture may start at 22.
        EXPECT_GE(own.top(), bar->geometry().bottom() + 1);
        zoom.menStretch.click();
        const QRect stretched = shown();
        const QWidget* image = zoom.Image1.widget();
        EXPECT_TRUE(window->rect().contains(QRect(image->mapTo(window, QPoint(0, 0)), image->size())))
            << "the stretched picture's box lies inside the window";
        // A picture partly covered or cut off would leave a blue box smaller than the control.
        EXPECT_EQ(stretched.size(), image->size()) << "the stretched picture shows whole";
        EXPECT_GE(stretched.top(), bar->geometry().bottom() + 1);
        zoom.unload();
    });
    ShowImageZoom(picture, 2800, 1650);
    // Shows that the window did open; otherwise the checks in the callback would never have run
    // and the test would pass without them.
    EXPECT_THAT(modals.shown(), ::testing::ElementsAre("frmBigLogo"));
}

TEST_F(LayoutTest, TheExitButtonAndClosingTheWindowEndTheAddIn)
{
    startBrowsing();
    main().Command5.click();
    EXPECT_EQ(ends, 1);

    forms::testing::closeBox(main());
    // At least one more end is asked for and not exactly one, so closing may report it more than
    // once.
    EXPECT_GE(ends, 2);
}

}  // namespace
