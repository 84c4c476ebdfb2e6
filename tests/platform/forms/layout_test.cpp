// Placement in twips at 96 dpi (15 twips a pixel) and 120 dpi (12), containers, pictures.
#include "probe_forms.h"
#include "platform/forms/testing.h"
#include "support/child_run.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// The form the layout tests place and measure. Member controls are built in declaration order
// before the constructor body runs, so the body can move them and hand them to containers. Label3
// goes into Picture2 and Text2 into Frame1, and each is moved only after setContainer, so its
// coordinates count from the container and not from the form. Image1, Line3, Label1 and Text1 stay
// directly on the form for single tests to set up.
class frmLayout : public Form {
public:
    frmLayout()
    {
        setBorderStyle(vbFixedSingle);
        Picture2.move(120, 1080, 3000, 2000);
        Label3.setContainer(Picture2);
        Label3.move(0, 0, 1200, 255);
        Frame1.move(4000, 1080, 3000, 2000);
        Text2.setContainer(Frame1);
        Text2.move(120, 240, 1500, 300);
    }
    TextBox Text1{this};
    // Declared after Text1 on purpose: the stacking test needs a graphic control that was made
    // later than a windowed one and still lies beneath it.
    Label Label1{this};
    PictureBox Picture2{this};
    Label Label3{this};
    Frame Frame1{this};
    TextBox Text2{this};
    Image Image1{this};
    Line Line3{this};
};

// One move in twips and the widget rectangle it must give at a stated unit. The twips are doubles
// because the control has to give back exactly what it was handed, not a value recomputed from
// pixels.
struct PlaceCase {
    const char* name;
    int twipsPerPixel;
    double left, top, width, height;
    QRect pixels;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }


class TwipsPlacement : public ::testing::TestWithParam<PlaceCase> {};

// Checks both sides of a move: the widget gets whole pixels, while left, top, width and height
// still return the twips passed in. The unit is also read back through the free function and
// through screen(), which must agree.
TEST_P(TwipsPlacement, PlacesAtTheNearestPixelAndKeepsTheTwips)
{
    const PlaceCase& c = GetParam();
    // Set before the form is built, so that the moves in its constructor already use this unit.
    // The form is declared later and therefore destroyed first, while the unit is still in force.
    t::ScopedTwipsPerPixel units(c.twipsPerPixel);
    frmLayout f;
    f.Text1.move(c.left, c.top, c.width, c.height);
    EXPECT_EQ(f.Text1.widget()->geometry(), c.pixels);
    EXPECT_EQ(f.Text1.left(), c.left);
    EXPECT_EQ(f.Text1.top(), c.top);
    EXPECT_EQ(f.Text1.width(), c.width);
    EXPECT_EQ(f.Text1.height(), c.height);
    EXPECT_EQ(twipsPerPixelX(), c.twipsPerPixel);
    EXPECT_EQ(screen().twipsPerPixelY(), c.twipsPerPixel);
}

// The rounded rows show that edges are rounded, not sizes. At 15 twips, left 100 gives 6.67, so 7,
// and the right edge 1100 gives 73.33, so 73; the width is 73 - 7 = 66, although 1000 / 15 alone
// would round to 67. At 12 twips the edges 100 and 1100 give 8 and 92, hence 84, and the top and
// bottom edges 7 and 257 give 1 and 21, hence a height of 20. Controls that touch in twips
// therefore also touch in pixels.
const PlaceCase kPlaceCases[] = {
    {"At96Dpi", 15, 120, 240, 1500, 300, QRect(8, 16, 100, 20)},
    {"At120Dpi", 12, 120, 240, 1500, 300, QRect(10, 20, 125, 25)},
    {"RoundedAt96Dpi", 15, 100, 7, 1000, 250, QRect(7, 0, 66, 17)},
    {"RoundedAt120Dpi", 12, 100, 7, 1000, 250, QRect(8, 1, 84, 20)},
};

INSTANTIATE_TEST_SUITE_P(Forms, TwipsPlacement, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The inner area expected for one fixed outer size, once in twips as the form reports it and once
// in pixels as its client widget has it.
struct WindowCase {
    const char* name;
    int twipsPerPixel;
    double scaleWidth, scaleHeight;
    QSize inner;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }


class WindowSize : public ::testing::TestWithParam<WindowCase> {};

// A fixed single border: 3 pixels each side and a 20-pixel caption around the inner area.
TEST_P(WindowSize, OuterSizeAndInnerArea)
{
    const WindowCase& c = GetParam();
    t::ScopedTwipsPerPixel units(c.twipsPerPixel);
    frmLayout f;
    // The same outer size in both cases; only the unit differs, so the border and caption, fixed
    // in pixels, take up a different number of twips.
    f.move(0, 0, 13875, 9330);
    EXPECT_EQ(f.width(), 13875);
    EXPECT_EQ(f.height(), 9330);
    EXPECT_EQ(f.scaleWidth(), c.scaleWidth);
    EXPECT_EQ(f.scaleHeight(), c.scaleHeight);
    EXPECT_EQ(f.client()->size(), c.inner);
}

// The frame takes 6 pixels across and 26 down. At 15 twips that is 13875 - 90 = 13785 and 9330 -
// 390 = 8940. At 12 twips it is 13875 - 72 = 13803 and 9330 - 312 = 9018, taken from the exact
// outer twips: the inner 1150 pixels times 12 would give 13800 instead. The pixel size comes from
// the rounded outer size, 1156 - 6 = 1150 and 778 - 26 = 752.
const WindowCase kWindowCases[] = {
    {"At96Dpi", 15, 13785, 8940, QSize(919, 596)},
    {"At120Dpi", 12, 13803, 9018, QSize(1150, 752)},
};

INSTANTIATE_TEST_SUITE_P(Forms, WindowSize, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, ContainedControlsArePlacedInTheirContainersInnerArea)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    EXPECT_EQ(f.Picture2.widget()->geometry(), QRect(8, 72, 200, 133));
    // A picture box keeps its children in a separate child area inside its border, so the label's
    // position has to be mapped to the outer widget to show the 2-pixel offset.
    EXPECT_EQ(f.Label3.widget()->parentWidget(), f.Picture2.childArea());
    EXPECT_EQ(f.Label3.widget()->mapTo(f.Picture2.widget(), QPoint(0, 0)), QPoint(2, 2));  // inside the border
    // The outer width is 3000 / 15 = 200 pixels; a 2-pixel border on each side leaves 196.
    EXPECT_EQ(f.Picture2.scaleWidth(), 196 * 15);
    // Unlike the picture box, a frame is itself the parent widget of its controls, so geometry can
    // be compared without mapping.
    EXPECT_EQ(f.Text2.widget()->parentWidget(), f.Frame1.widget());
    EXPECT_EQ(f.Text2.widget()->geometry(), QRect(8, 16, 100, 20));  // from the frame's corner
    EXPECT_EQ(f.Text2.container(), &f.Frame1);
}

// Qt hands a parent's font attributes down to child widgets that have not set them. Each control
// must therefore hold a complete font of its own, or bold, italic and underline would leak from
// the container into its contents.
TEST(Layout, AControlKeepsItsOwnFontInsideABoldItalicContainer)
{
    frmLayout f;
    f.Frame1.setFontBold(true);
    f.Frame1.setFontItalic(true);
    f.Picture2.setFontUnderline(true);
    EXPECT_FALSE(f.Text2.widget()->font().bold());
    EXPECT_FALSE(f.Text2.widget()->font().italic());
    EXPECT_FALSE(f.Label3.widget()->font().underline());
    EXPECT_FALSE(f.Text2.fontBold());
}

TEST(Layout, ALabelSpacesItsLinesByTheFontsWholePixelHeightAsWindowsDoes)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    // QFontMetrics gives the height as a whole number, so an auto-sized label must come out at an
    // exact multiple of it: five lines are five times this value, with no fraction or extra
    // leading added up along the way.
    const int line = QFontMetrics(f.Label1.widget()->font()).height();
    for (const int lines : {1, 2, 5}) {
        SCOPED_TRACE(lines);
        f.Label1.setWordWrap(true);
        f.Label1.setAutoSize(true);
        // 750 twips are 50 pixels, wide enough for one word but not for two. The width is set on
        // every pass before the caption, so that each caption is wrapped at this width.
        f.Label1.setWidth(750);  // one word a line
        QStringList words;
        for (int i = 0; i < lines; ++i)
            words << QStringLiteral("Wrapped");
        f.Label1.setCaption(words.join(QLatin1Char(' ')));
        EXPECT_EQ(f.Label1.widget()->height(), lines * line);
    }
}

// Where a row of a grabbed list first has ink at or after `from` (dark text on the white list).
int firstInk(const QImage& image, int row, int from)
{
    // The search includes `from` itself, so a caller looking for the next glyph has to start
    // beyond the stroke it has just found.
    for (int x = from; x < image.width(); ++x)
        if (qGray(image.pixel(x, row)) < 128)
            return x;
    // No dark pixel up to the right edge; -1 can't be mistaken for a column.
    return -1;
}

// Measures tab stops from the painted image: one tab must carry the second letter to the first
// stop, and two more must carry the third letter to the third stop. Using the same letter
// throughout makes its side bearing and the row's left margin cancel out in the differences.
TEST(Layout, AListEntrysTabsGoToWindowsStops)
{
    t::ScopedTwipsPerPixel units(15);
    frmProbe f;
    f.List1.clear();
    f.List1.move(0, 0, 3000, 1500);
    f.List1.addItem(QStringLiteral("I\tI\t\tI"));
    // With no entry selected the row keeps its light background, which the search for dark pixels
    // depends on.
    f.List1.setListIndex(-1);
    f.show();
    QCoreApplication::processEvents();
    auto* list = static_cast<QListView*>(f.List1.widget());
    const QImage image = list->viewport()->grab().toImage();
    const QFontMetrics metrics(list->font());
    // Windows' dialog unit: a quarter of the font's average character over the alphabet; stops 32 apart.
    const int average =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    // Thirty-two quarters of an average character are eight whole ones. With an alphabet advance
    // of 312 pixels, 312 / 26 = 12 is twice the average, (12 + 1) / 2 rounds to 6, and the stop is
    // 48 pixels.
    const int stop = 8 * average;
    const int row = list->visualRect(list->model()->index(0, 0)).center().y();
    const int first = firstInk(image, row, 0);
    // Starting 3 pixels further on steps over the stem of the letter just found, which would
    // otherwise be found again.
    const int second = firstInk(image, row, first + 3);
    const int third = firstInk(image, row, second + 3);
    EXPECT_NEAR(second - first, stop, 1);
    EXPECT_NEAR(third - first, 3 * stop, 1);
}

// The DPI the user set for the desktop (QT_FONT_DPI here, Xft.dpi on X11) is read once when the
// process starts, so each DPI runs in a child process started the way the program starts.
struct DpiCase {
    // The twips per pixel are 1440 divided by the DPI that is left once the device pixel ratio is
    // taken out: 1440 / 144 = 10, but 192 dpi at ratio 2 counts as 96 and gives 15. Geometry and
    // font size are in those logical pixels, so the 192 row repeats the 96 row.
    int dpi;
    int twipsPerPixel;
    double devicePixelRatio;  // whole multiples of 96 dpi only
    QRect text1;              // 1500 x 300 twips at 120, 240
    int fontPixels;           // 8.25-point Arial, drawn at the same DPI
};
// The font sizes are 8.25 points times the DPI over 72, rounded: 11 at 96, 13.75 to 14 at 120, and
// 16.5 to 17 at 144.
const DpiCase kDpiCases[] = {
    {96, 15, 1, QRect(8, 16, 100, 20), 11},
    {120, 12, 1, QRect(10, 20, 125, 25), 14},
    {144, 10, 1, QRect(12, 24, 150, 30), 17},
    {192, 15, 2, QRect(8, 16, 100, 20), 11},
};

// This body runs in two roles. The parent starts itself once for each case with QT_FONT_DPI set;
// the child finds its case by that variable, does the checks and returns. A DPI without a case
// fails instead of passing without having checked anything.
TEST(ScreenUnits, FollowTheDpiTheUserSet)
{
    if (testsupport::inChildRun()) {
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
        for (const DpiCase& c : kDpiCases) {
            if (c.dpi != dpi)
                continue;
            // Zero stands for no fixed unit, so the values checked next must come from the DPI the
            // process was started with.
            setTwipsPerPixel(0);
            EXPECT_EQ(twipsPerPixelX(), c.twipsPerPixel);
            EXPECT_EQ(twipsPerPixelY(), c.twipsPerPixel);
            EXPECT_EQ(screen().twipsPerPixelX(), c.twipsPerPixel);
            frmLayout f;
            f.Text1.move(120, 240, 1500, 300);
            EXPECT_EQ(f.Text1.widget()->geometry(), c.text1);
            EXPECT_EQ(f.widget()->devicePixelRatioF(), c.devicePixelRatio);
            EXPECT_EQ(QFontInfo(f.Text1.widget()->font()).pixelSize(), c.fontPixels);
            return;
        }
        ADD_FAILURE() << "no case for " << dpi << " dpi";
        return;
    }
    for (const DpiCase& c : kDpiCases) {
        SCOPED_TRACE(c.dpi);
        const testsupport::ChildRun run = testsupport::runThisTestInChild({QStringLiteral("QT_FONT_DPI=%1").arg(c.dpi)});
        // The child's output goes into the failure message, since its own failed expectations are
        // not recorded in this process.
        EXPECT_TRUE(run.passed) << run.output.toStdString();
    }
}

TEST(Layout, ChangingTheUnitReplacesLiveControls)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    f.Text1.move(1200, 600, 2400, 300);
    // Nothing is moved again after this call. The control has to be placed anew from its kept
    // twips: 1200 / 12 = 100, 600 / 12 = 50, 2400 / 12 = 200 and 300 / 12 = 25, where it stood at
    // 80, 40 with a size of 160 by 20 before.
    setTwipsPerPixel(12);
    EXPECT_EQ(f.Text1.widget()->geometry(), QRect(100, 50, 200, 25));
    EXPECT_EQ(f.Text1.left(), 1200);
}

TEST(Layout, GraphicControlsStayUnderWindowedOnes)
{
    frmLayout f;
    // Qt keeps sibling widgets in this list from bottom to top, so a lower index means lying
    // beneath.
    const QObjectList children = f.client()->children();
    // Label1 was made after Text1, yet lies beneath it; the image and the line likewise.
    EXPECT_LT(children.indexOf(f.Label1.widget()), children.indexOf(f.Text1.widget()));
    EXPECT_LT(children.indexOf(f.Image1.widget()), children.indexOf(f.Picture2.widget()));
    EXPECT_LT(children.indexOf(f.Line3.widget()), children.indexOf(f.Frame1.widget()));
}

TEST(Layout, ALineCoversItsTwoEnds)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    f.Line3.setBorderWidth(2);
    // The ends lie at -50 / 15 = -3.33 and 10030 / 15 = 668.67 pixels, so the widget must reach
    // from -3 to 669, even past the form's left edge. The height 3525 / 15 is 235, and the 2-pixel
    // pen needs a pixel on either side of it.
    f.Line3.setPoints(-50, 3525, 10030, 3525);
    const QRect box = f.Line3.widget()->geometry();
    EXPECT_LE(box.left(), -3);
    EXPECT_GE(box.right(), 669);
    EXPECT_LE(box.top(), 235 - 1);
    EXPECT_GE(box.bottom(), 235 + 1);
    // Moving one end must enlarge the widget as well, or the sloping line would be cut off: 4000 /
    // 15 rounds to 267.
    f.Line3.setY2(4000);
    EXPECT_GE(f.Line3.widget()->geometry().bottom(), 267);
}

TEST(Layout, PicturesSizeTheirControls)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    QPixmap logo(40, 30);
    logo.fill(Qt::blue);
    // The picture box follows its picture only with AutoSize on, and adds 2 pixels of border on
    // each side. The image control below takes the picture's size without such a setting and has
    // no border to add.
    f.Picture2.setAutoSize(true);
    f.Picture2.setPicture(logo);
    EXPECT_EQ(f.Picture2.width(), (40 + 4) * 15);  // with its border
    EXPECT_EQ(f.Picture2.height(), (30 + 4) * 15);
    f.Image1.setPicture(logo);
    EXPECT_EQ(f.Image1.width(), 600);
    EXPECT_EQ(f.Image1.height(), 450);
    f.Image1.setStretch(true);
    f.Image1.move(0, 0, 1305, 825);
    // The picture is set again after the move, because that is the step which resized the control
    // while Stretch was off.
    f.Image1.setPicture(logo);
    EXPECT_EQ(f.Image1.width(), 1305);  // stretched into its frame
}

TEST(Layout, PaintPictureDrawsACopyThatClsClears)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    f.Picture2.setBackColor(vbWhite);
    QPixmap red(10, 10);
    red.fill(Qt::red);
    // 150 twips are 10 pixels, so the 10-pixel square covers columns and rows 10 to 19: (12, 12)
    // lies inside it and (5, 5) outside.
    f.Picture2.paintPicture(red, 150, 150);
    EXPECT_EQ(f.Picture2.image().toImage().pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(f.Picture2.image().toImage().pixelColor(5, 5), QColor(Qt::white));
    f.Picture2.cls();
    EXPECT_EQ(f.Picture2.image().toImage().pixelColor(12, 12), QColor(Qt::white));
}

// Red sits in the lowest byte, the reverse of the usual RGB order, so 0x800000 is a dark blue and
// a dark red converts back to 0x000080. The last check passes a system colour, which has to be
// looked up and not split into bytes.
TEST(Layout, ColoursAreVbLongs)
{
    EXPECT_EQ(toQColor(0x800000), QColor(0, 0, 0x80));  // 0x00BBGGRR
    EXPECT_EQ(toQColor(RGB(0xE0, 0xE0, 0xE0)), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(fromQColor(QColor(0x80, 0, 0)), 0x000080);
    EXPECT_EQ(toQColor(vbWindowBackground), QColor(Qt::white));
}

TEST(Layout, AFormCentredOnTheScreenOnItsFirstShow)
{
    t::ScopedTwipsPerPixel units(15);
    frmLayout f;
    // The position 0, 0 must be overridden by the first show. On a work area 800 pixels wide
    // starting at 0, the expected left is (12000 - 4800) / 2 = 3600 twips.
    f.move(0, 0, 4800, 3600);
    f.setStartUpPosition(vbStartUpScreen);
    f.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(f.left(), (area.width() * 15 - 4800) / 2.0 + area.x() * 15, 1);
    EXPECT_NEAR(f.top(), (area.height() * 15 - 3600) / 2.0 + area.y() * 15, 1);
    f.unload();
}

}  // namespace

namespace {

// A bare form whose start-up position is fixed before its first show. It is put at 0, 0, so that
// any other place it opens at comes from that setting.
class frmPlaced : public Form {
public:
    explicit frmPlaced(int position, double width = 3000, double height = 2000)
    {
        setBorderStyle(vbFixedDialog);
        setStartUpPosition(position);
        move(0, 0, width, height);
    }
};

// The middle of the window's outer rectangle, as VB measures it (Left, Top, Width, Height).
QPoint centre(const Form& f)
{
    // QRect's center rounds down for even sizes, so 200 pixels from 0 give 99; comparisons with it
    // therefore allow 2 pixels.
    return QRect(twipsToPixelsX(f.left()), twipsToPixelsY(f.top()), twipsToPixelsX(f.width()), twipsToPixelsY(f.height()))
        .center();
}

TEST(StartUpPosition, EachFormOpensWhereItsStartUpPositionPlacesIt)
{
    t::ScopedTwipsPerPixel units(15);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    frmPlaced owner(vbStartUpManual, 6000, 4500);
    owner.move(1500, 1200);
    owner.show();

    frmPlaced onOwner(vbStartUpOwner);
    onOwner.show();
    // on the owner as the desktop shows it: its frame where it draws one
    const QWidget* ownerWindow = owner.widget();
    // Frame and content rectangles are equal when the desktop draws no window frame. The form's
    // own twips, which include border and caption, then supply the outer rectangle.
    const QPoint ownerCentre = ownerWindow->frameGeometry() != ownerWindow->geometry()
                                   ? ownerWindow->frameGeometry().center()
                                   : centre(owner);
    EXPECT_LE((centre(onOwner) - ownerCentre).manhattanLength(), 2);

    frmPlaced onScreen(vbStartUpScreen);
    onScreen.show();
    EXPECT_LE((centre(onScreen) - screen.center()).manhattanLength(), 2);

    frmPlaced manual(vbStartUpManual);
    manual.move(300, 450);
    manual.show();
    EXPECT_EQ(manual.widget()->pos(), QPoint(20, 30));

    // A window too large for its owner's place stays on the screen, its title bar reachable.
    owner.hide();
    // At 0, 0 the 400 by 300 pixel owner would put the 600 by 400 window at -100, -50 if it were
    // simply centred, so the corner checked below has to be brought back onto the screen.
    owner.move(0, 0);
    owner.show();
    frmPlaced big(vbStartUpOwner, 9000, 6000);
    big.show();
    EXPECT_TRUE(screen.contains(QPoint(twipsToPixelsX(big.left()), twipsToPixelsY(big.top()))));

    // Without an owner the screen's middle.
    owner.hide();
    // Every form opened earlier is hidden too, so that none of them can serve as the owner of the
    // next one.
    onOwner.hide();
    onScreen.hide();
    manual.hide();
    big.hide();
    frmPlaced alone(vbStartUpOwner);
    alone.show();
    EXPECT_LE((centre(alone) - screen.center()).manhattanLength(), 2);
}

TEST(StartUpPosition, AFixedWindowWithAMaximiseButtonCanBeMaximisedAndRestored)
{
    t::ScopedTwipsPerPixel units(15);
    frmPlaced f(vbStartUpManual);
    f.setBorderStyle(vbFixedSingle);
    f.setMaxButton(true);
    f.show();
    EXPECT_TRUE(f.widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A fixed border would pin the maximum size to the current one, which would also stop the
    // window from being maximised; the button requires a larger limit.
    EXPECT_GT(f.widget()->maximumWidth(), f.widget()->width());
    f.widget()->showMaximized();
    // The state change reaches the form through events, so they are run before its windowState is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.windowState(), vbMaximized);
    EXPECT_GT(f.widget()->width(), 200);
    f.setWindowState(vbNormal);
    // Once restored, the window must not be shrinkable again; 200 pixels above is its normal
    // width, 3000 / 15.
    EXPECT_EQ(f.widget()->minimumSize(), f.widget()->size());
}

}  // namespace
