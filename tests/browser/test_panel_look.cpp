// What the detail panel shows the eye: its background picture under the name and the fields, the
// INACTIVE watermark over it, the last-update line, the button captions, and the demo site's pictures.
#include "browser_fixture.h"

#include "browser/artwork.h"
#include "common/settings.h"
#include "data/paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the usual accessibility rules define them.
double luminance(const QColor& c)
{
    // Turns a stored channel of 0 to 255 into linear light from 0 to 1.
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The area of a control of the panel, in the panel's pixels.
QRect pixelsOf(const forms::Control& c)
{
    // At 15 twips a pixel, the panel's 13530 x 7130 twips become 902 x 475 pixels.
    return QRect(forms::twipsToPixelsX(c.left()), forms::twipsToPixelsY(c.top()), forms::twipsToPixelsX(c.width()),
                 forms::twipsToPixelsY(c.height()));
}

// The lowest contrast between ink and the picture anywhere in the area.
double lowestContrast(const QImage& picture, const QRect& area, const QColor& ink)
{
    // Starts above the highest ratio there is, 21, so the first pixel replaces it.
    double lowest = 100;
    // A label may reach beyond the picture, and pixels may only be read inside it.
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            lowest = std::min(lowest, contrast(picture.pixelColor(x, y), ink));
    return lowest;
}

QImage rendered(forms::Control& c)
{
    // Lets pending changes, such as a label just hidden, take effect before the grab.
    QApplication::processEvents();
    // One format without transparency, so that images from different sources compare by colour
    // alone.
    return c.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

double rightOf(const forms::Control& c) { return c.left() + c.width(); }

// The panel background's two downward gradients, below its band, painted the plain way over their
// whole rectangles: the fast picture must match them pixel for pixel.
QImage paintedPanelGround(int w, int h, int bandPx, int fieldsPx, QSize part)
{
    // Only the requested part is allocated, and the painter cuts off the rest. The rows of the
    // band are never painted here and hold no defined pixels, so the result may be compared only
    // through belowBand.
    QImage image(part.boundedTo(QSize(w, h)), QImage::Format_RGB32);
    QPainter p(&image);
    auto vertical = [&](int from, int to, QColor top, QColor bottom, const QRect& r) {
        QLinearGradient g(0, from, 0, to);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(r, g);
    };
    // The gradient runs to the full height h and not to the end of the part, so a row has the same
    // shade however much of the picture is made.
    vertical(fieldsPx, h, QColor(232, 236, 242), QColor(214, 220, 230), QRect(0, fieldsPx, w, h - fieldsPx));
    vertical(bandPx, fieldsPx, Qt::white, QColor(246, 248, 252), QRect(0, bandPx, w, fieldsPx - bandPx));
    return image;
}

// The rows below the band and its edge lines.
QImage belowBand(const QImage& image, int bandPx)
{
    // The three extra rows are the edge lines, which the painted comparison picture lacks as well.
    return image.copy(0, bandPx + 3, image.width(), std::max(0, image.height() - bandPx - 3));
}

class PanelLookTest : public BrowserTest {};

TEST_F(PanelLookTest, ThePanelHasABackgroundPictureThatTheNameAndTheFieldsReadOn)
{
    for (int twipsPerPixel : {15, 12}) {
        SCOPED_TRACE(twipsPerPixel);
        forms::testing::ScopedTwipsPerPixel dpi(twipsPerPixel);
        // The window has to be built anew at this scale, as its pictures are made in pixels.
        forms::discardAllForms();
        frmMain& m = main();
        m.move(0, 0, 13875, 9330);
        m.Form_Resize();

        const QImage picture = m.Picture2.picture().toImage();
        ASSERT_FALSE(picture.isNull());
        // At least as large as the panel, since a smaller picture would leave a strip bare.
        EXPECT_GE(picture.width(), forms::twipsToPixelsX(m.Picture2.width()));
        EXPECT_GE(picture.height(), forms::twipsToPixelsY(m.Picture2.height()));
        // The white company name over the band, the black values and the corner buttons' ground.
        EXPECT_GE(lowestContrast(picture, pixelsOf(m.Label2), Qt::white), 7.0);
        // The labels that show values are checked over their whole area, so the darkest spot of
        // the ground under each one decides.
        for (const forms::Label* value : {&m.Label19, &m.Label32, &m.Label43, &m.Label26, &m.Label33})
            EXPECT_GE(lowestContrast(picture, pixelsOf(*value), Qt::black), 12.0) << value->toolTipText().toStdString();
        // The grey watermark can be told from the ground it lies on.
        QRect mark = pixelsOf(m.Label18);
        // Widened to the panel, because the mark lies across it; the area checked below ends at
        // Line3. The limit of 1.15 is low, as the mark is meant to be faint and only has to be
        // told from the ground.
        mark.setWidth(forms::twipsToPixelsX(m.Picture2.width()));
        EXPECT_GE(lowestContrast(picture, mark.intersected(QRect(0, mark.top(), picture.width(),
                                                                 pixelsOf(m.Line3).top() - mark.top())),
                                 QColor(0xE0, 0xE0, 0xE0)),
                  1.15);
    }
}

TEST_F(PanelLookTest, ThePanelGroundHasThePixelsOfItsGradientsPaintedWhole)
{
    struct Case {
        int w, h, band, fields;
        QSize part;
    };
    // The parts of 902 x 475 and 1128 x 594 are the panel at 15 and 12 twips a pixel, and 30, 235
    // and 38, 294 are 450 and 3525 twips at those scales. In the 200 x 100 case the fields would
    // start at row 235, below the picture, so the upper gradient is cut off and not squeezed. The
    // last case has no band at all.
    for (const Case& c : {Case{1600, 1200, 30, 235, QSize(1600, 1200)}, Case{1600, 1200, 30, 235, QSize(902, 475)},
                          Case{1280, 1024, 38, 294, QSize(1128, 594)}, Case{200, 100, 30, 235, QSize(200, 100)},
                          Case{50, 40, 0, 0, QSize(50, 40)}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " part " << c.part.width() << "x" << c.part.height());
        const QImage made =
            artwork::PanelBackground(c.w, c.h, c.band, c.fields, c.part).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(belowBand(made, c.band), belowBand(paintedPanelGround(c.w, c.h, c.band, c.fields, c.part), c.band));
    }
}

// The panel's pictures painted ahead on another thread while the program starts are the ones the
// window would paint itself; a preparation for another size is not taken.
TEST_F(PanelLookTest, PicturesPaintedAheadAreTheOnesPaintedInPlace)
{
    // Both references are made before anything is prepared, so they are painted in place.
    const QImage gear = artwork::Decoration().toImage();
    const QImage background = artwork::PanelBackground(1600, 1200, 30, 235, QSize(902, 475)).toImage();

    artwork::PreparePanelPictures({1600, 1200, 30, 235, QSize(902, 475)});
    EXPECT_EQ(artwork::PanelBackground(1600, 1200, 30, 235, QSize(902, 475)).toImage(), background);
    EXPECT_EQ(artwork::Decoration().toImage(), gear);

    // Prepared for 902 x 475 but asked for 500 x 300 below: the result must be the right part of
    // the whole picture and not the prepared one.
    artwork::PreparePanelPictures({1600, 1200, 30, 235, QSize(902, 475)});
    EXPECT_EQ(artwork::PanelBackground(1600, 1200, 30, 235, QSize(500, 300)).toImage(),
              artwork::PanelBackground(1600, 1200, 30, 235).toImage().copy(0, 0, 500, 300));
    EXPECT_EQ(artwork::Decoration().toImage(), gear);

    forms::discardAllForms();
    const QImage shown = main().Picture2.picture().toImage();
    const QImage shownGear = main().Image4.picture().toImage();
    // A new window is needed, as the present one already has its pictures. The preparation has to
    // come before main() builds it.
    forms::discardAllForms();
    PrepareMainWindowPictures();
    EXPECT_EQ(main().Picture2.picture().toImage(), shown);
    EXPECT_EQ(main().Image4.picture().toImage(), shownGear);
}

// The picture is made at first only as far as the panel reaches, and whole once the panel grows: each
// part has the whole picture's pixels.
TEST_F(PanelLookTest, ThePanelBackgroundMadeInPartHasTheWholePicturesPixels)
{
    const QImage whole = artwork::PanelBackground(1600, 1200, 30, 235).toImage();
    // The panel's own part, a single row, a single column, and a size beyond the picture, which is
    // cut to 1600 x 1200.
    for (const QSize part : {QSize(902, 475), QSize(1600, 1), QSize(1, 1200), QSize(3000, 3000)}) {
        SCOPED_TRACE(part.width());
        const QImage made = artwork::PanelBackground(1600, 1200, 30, 235, part).toImage();
        EXPECT_EQ(made, whole.copy(QRect(QPoint(0, 0), part.boundedTo(whole.size()))));
    }

    forms::discardAllForms();
    frmMain& m = main();
    const QSize covered(forms::twipsToPixelsX(m.Picture2.width()), forms::twipsToPixelsY(m.Picture2.height()));
    // The whole picture covers the screen, or the panel where that is larger.
    const QSize full(std::max(forms::twipsToPixelsX(forms::screen().width()), covered.width()),
                     std::max(forms::twipsToPixelsY(forms::screen().height()), covered.height()));
    // 450 and 3525 twips are where the band ends and the fields begin, 30 and 235 pixels at 15
    // twips a pixel.
    const QImage slow = artwork::PanelBackground(full.width(), full.height(), forms::twipsToPixelsY(450),
                                                 forms::twipsToPixelsY(3525)).toImage();
    ASSERT_NE(covered, full);  // the screen is larger than the panel at first
    EXPECT_EQ(m.Picture2.picture().toImage(), slow.copy(QRect(QPoint(0, 0), covered)));
    m.move(0, 0, forms::screen().width() + 3000, forms::screen().height() + 3000);  // beyond the screen
    m.Form_Resize();
    // The panel has outgrown the part made first, so the window must now hold the whole picture.
    EXPECT_EQ(m.Picture2.picture().toImage(), slow);
}

TEST_F(PanelLookTest, TheInactiveWatermarkIsPaintedOverThePictureAndUnderTheValues)
{
    addCompanies({{.code = QStringLiteral("Z9"), .name = QStringLiteral("ZENITH"), .category = QStringLiteral("INACTIVE"),
                   .address1 = QStringLiteral("1 LONG ROAD"), .city = QStringLiteral("NOWHERE"),
                   .telephone = QStringLiteral("555-0199")}});
    // Set before browsing starts, so that the mark is on when the company is shown.
    AppSettings().intWMark = 1;
    startBrowsing();
    frmMain& m = main();
    chooseCompany(QStringLiteral("ZENITH"));
    ASSERT_TRUE(m.Label18.visible());

    const QImage with = rendered(m.Picture2);
    // Hiding the mark is the one change between the two grabs, so a pixel that differs belongs to
    // the mark.
    m.Label18.setVisible(false);
    const QImage without = rendered(m.Picture2);
    ASSERT_EQ(with.size(), without.size());

    const QRect mark = pixelsOf(m.Label18).intersected(with.rect());
    int marked = 0;
    int valueInk = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
        for (int x = mark.left(); x <= mark.right(); ++x) {
            const QColor before = without.pixelColor(x, y);
            if (with.pixelColor(x, y) != before)
                ++marked;
            if (before.lightness() < 60) {  // the black text of a value: the mark stays behind it
                ++valueInk;
                EXPECT_EQ(with.pixelColor(x, y), before) << x << "," << y;
            }
        }
    }
    // Without these two counts the test would also pass if the mark were not drawn, or if no text
    // lay under it.
    EXPECT_GT(marked, 3000);
    EXPECT_GT(valueInk, 50);
}

TEST_F(PanelLookTest, TheLastUpdateLineNeverOverlapsWhateverTheDateFormat)
{
    struct Case {
        int twipsPerPixel;
        const char* dateFormat;
        bool designPlaces;  // a short date leaves every label where it was designed
    };
    // The long format writes the date below as a weekday, a month name, a day and a year, several
    // times the width of 09/30/2026.
    const Case cases[] = {
        {15, "MM/DD/YYYY", true},
        {15, "DDDD, MMMM DD, YYYY", false},
        {12, "DDDD, MMMM DD, YYYY", false},
        {15, "DD-MMMM-YYYY", false},
    };
    addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")}});
    // Has no WHERE, so each listing gets the date and the long user name, which presses on the
    // rating picture at the end of the line.
    exec(QStringLiteral("UPDATE Listing SET Last_Update = ?, Last_By = ?"),
         {QStringLiteral("09/30/2026"), QStringLiteral("MAXIMILIAN VANDERBILT-OKONKWO")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dateFormat) + " at " + std::to_string(c.twipsPerPixel));
        forms::testing::ScopedTwipsPerPixel dpi(c.twipsPerPixel);
        forms::discardAllForms();
        // Set after the old window is gone and before browsing fills the new one, which writes the
        // date in this format.
        Host().strDateFormat = QString::fromLatin1(c.dateFormat);

        startBrowsing();

        frmMain& m = main();
        ASSERT_EQ(m.Label41.caption(), "by");
        // The five controls are checked as a chain from left to right, each ending at or before
        // the start of the next.
        EXPECT_LE(rightOf(m.Label38), m.Label39.left());
        EXPECT_LE(rightOf(m.Label39), m.Label41.left());
        EXPECT_LE(rightOf(m.Label41), m.Label40.left());
        EXPECT_LE(rightOf(m.Label40), m.Picture12.left());
        // A name squeezed to no width would pass the chain above but could not be read.
        EXPECT_GT(m.Label40.width(), 0);
        if (c.designPlaces) {
            EXPECT_EQ(m.Label39.left(), 2040);
            EXPECT_EQ(m.Label41.left(), 3050);
            EXPECT_EQ(m.Label40.left(), 3300);
        }
        // A second pass at the same size agrees.
        const double userLeft = m.Label40.left();
        m.Form_Resize();
        EXPECT_EQ(m.Label40.left(), userLeft);
    }
}

TEST_F(PanelLookTest, ButtonCaptionsKeepClearOfTheButtonsEdges)
{
    const frmMain& m = main();
    // The captions of these buttons are part of their pictures, so they are checked as pixels.
    for (const forms::CommandButton* b : {&m.Command5, &m.Command19, &m.Command3, &m.Command22, &m.cmdMail, &m.Command12}) {
        SCOPED_TRACE(b->toolTipText().toStdString());
        const QImage face = b->picture().toImage();
        ASSERT_FALSE(face.isNull());
        // The corner pixel gives the ground colour, and the two outer columns on each side must
        // match it in each row.
        const QColor ground = face.pixelColor(0, 0);
        for (int y = 0; y < face.height(); ++y)
            for (int x : {0, 1, face.width() - 2, face.width() - 1})
                EXPECT_EQ(face.pixelColor(x, y), ground) << x << "," << y;
        // Still large enough to read: a four-letter caption reaches across at least half the face.
        int left = face.width(), right = -1;
        // Finds the first and last column with ink. A blank face leaves left at the width and
        // right at -1, so the difference is negative and the check below fails.
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixelColor(x, y) != ground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(right - left, face.width() / 2);
    }
}

TEST_F(PanelLookTest, TheDemoSiteShowsALogoForEachCompanyAPortraitForEachPersonAndTheWatermark)
{
    const QString pictures = site.root() + QStringLiteral("/pictures");
    // Must run before browsing starts, which reads the companies into the list.
    site::fillDemoData(site.contactFile(), pictures);
    AppSettings().intWMark = 1;
    startBrowsing();
    frmMain& m = main();

    const QStringList companies = comboEntries(m.Combo2);
    ASSERT_EQ(companies.size(), 6);
    int inactive = 0;
    for (const QString& name : companies) {
        SCOPED_TRACE(name.toStdString());
        chooseCompany(name);
        const QString logo = rows(QStringLiteral("SELECT Logo_Path FROM Listing WHERE Company_Name = ?"), {name}).value(0);
        // The stored path is in capitals while the file's name may not be, so the file is looked
        // up without regard to case.
        EXPECT_EQ(logo, logo.toUpper());
        EXPECT_TRUE(QFileInfo::exists(ResolvePathCaseInsensitive(logo)));
        // Image2 and Image3 are other pictures of the window, and a company with a logo must not
        // show either in its place.
        EXPECT_FALSE(samePicture(m.Image1.picture(), m.Image2.picture()));
        EXPECT_FALSE(samePicture(m.Image1.picture(), m.Image3.picture()));
        EXPECT_TRUE(samePicture(m.Image1.picture(), forms::LoadPicture(ResolvePathCaseInsensitive(logo))));

        // Each company is judged by its own category, so the mark must also go away again when an
        // active company follows the inactive one.
        const bool isInactive = m.Label43.caption() == QLatin1String("INACTIVE");
        inactive += isInactive ? 1 : 0;
        EXPECT_EQ(m.Label18.visible(), isInactive);

        // Guards the choice of entry 0 below.
        ASSERT_GT(m.List1.listCount(), 0);
        m.List1.setFocus();
        forms::testing::choose(m.List1, 0);
        EXPECT_TRUE(m.picImg.visible());
        EXPECT_FALSE(m.Image5.picture().isNull());
        // Gives the focus back to the company list, from which the next round chooses.
        m.Combo2.setFocus();
    }
    EXPECT_EQ(inactive, 1);
    // The loop looks at the first contact of each company only; this query covers the rest of the
    // rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT xField1 FROM Dozudi_g WHERE xField1 = 'NONE' OR xField1 = ''")).size(), 0);
}

}  // namespace
