/*
 * Builds and runs a modal picker that turns a click on one of six rating pictures into the shown
 * company's rating. Rows count 1 to 6 from the top while ratings run from 5 down to 0, so a row
 * and its rating add up to 6. The constructor lays out the controls and wires the events, and
 * activation replaces the first captions with the names held in strRatingText. A pick changes only
 * the main window's picture and Shown().strRating; SaveNotesAndRating is what later writes the
 * rating to the database.
 */
#include "companies/frmRatings.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/rating_names.h"
#include "common/rating_picture.h"
#include "common/resume.h"
#include "common/shown_company.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr forms::Color kNavy = forms::RGB(0, 0, 128);

// A large blue star outline in the lower right corner of a black panel.
forms::Picture panelBackground()
{
    forms::Picture picture(297, 169);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    QPolygonF star;
    const QPointF centre(240, 120);
    // Ten points, 36 degrees apart, alternate between the outer radius 60 and the inner radius 24.
    // The first angle is -90 degrees, which points up because y grows downwards: i = 0 gives (240,
    // 60), and i = 1 lies 24 from the centre at -54 degrees.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 60 : 24;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    p.drawPolygon(star);
    return picture;
}

// Makes no range check, so the caller must pass a rating the table holds; the callers here pass 5
// - i or 6 - row, which stay within 0 to 5.
QString ratingName(int rating) { return strRatingText()[static_cast<std::size_t>(rating)]; }

}  // namespace

frmRatings::frmRatings()
{
    FORMS_NAME_CONTROLS(Shape1, Picture8, Picture9, picFade, Label7, Picture7, Picture1, Picture2, Picture3, Picture4,
                        Picture5, Picture6, Label1, Label2, Label3, Label4, Label5, Label6, Command5);
    setCaption(QStringLiteral("Company Ratings"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    // The design's 4545 twips are its inner height (the close button ends at 4440): the outer height
    // adds the title bar and borders.
    move(0, 0, 4695, 4950);

    band::Ground(Shape1, 0, 0, 4695, 975, forms::vbWhite, forms::RGB(0, 0, 255), 3);
    band::Logo(Picture8, false);
    band::TitlePicture(Picture9, 3240, 310, 1275, 285, QStringLiteral("RATINGS"), 85, 19);
    band::Fade(picFade, 0, 960, 4695);
    Label7.move(120, 1065, 4000, 255);
    Label7.setCaption(QStringLiteral("Select a rating for this company:"));
    Label7.setForeColor(kNavy);
    Label7.setFontName(QStringLiteral("Arial"));
    Label7.setFontSize(8.25);
    Label7.setFontBold(true);
    Label7.setBackStyle(forms::vbTransparent);
    Picture7.move(120, 1320, 4455, 2535);
    Picture7.setBackColor(forms::vbBlack);
    Picture7.setPicture(panelBackground());

    // In row order, best rating first. These stand only until Form_Activate writes the names from
    // strRatingText over them.
    const char* captions[] = {"= Superior; Preferred Status", "= Excellent", "= Good; Above Average", "= Average",
                              "= Poor", "= Bad"};
    // Index i is row i + 1 and rating 5 - i: i = 0 puts rating 5 at 120 twips, i = 5 puts rating 0
    // at 1920, inside the panel's height of 2535.
    for (int i = 0; i < 6; ++i) {
        const double top = 120 + 360 * i;
        forms::PictureBox& picture = *pictures()[static_cast<std::size_t>(i)];
        picture.setContainer(Picture7);
        picture.move(120, top, 1155, 270);
        picture.setBorderStyle(forms::vbBSNoBorder);
        picture.setPicture(RatingPicture(5 - i));
        picture.setMousePointer(forms::vbCustom);
        // The handlers capture i by value, since they run long after the loop variable is gone.
        picture.MouseMove.connect([this, i](int, int, float, float) { HighlightRating(i + 1); });
        picture.Click.connect([this, i] { pick(i + 1); });
        // Chosen by keyboard as well: Tab to a rating, Space or Enter takes it.
        picture.widget()->setFocusPolicy(Qt::StrongFocus);
        picture.KeyDown.connect([this, i](int& key, int) {
            if (key == forms::vbKeySpace || key == forms::vbKeyReturn) {
                // The key arrives by reference; it is cleared before pick, which ends by unloading
                // the form.
                key = 0;
                pick(i + 1);
            }
        });
        forms::Label& name = *names()[static_cast<std::size_t>(i)];
        name.setContainer(Picture7);
        // The design's 3735 twips run past the panel's inner edge; the name ends at that edge instead.
        name.move(1320, top, 4455 - 60 - 1320, 255);
        name.setCaption(QString::fromLatin1(captions[i]));
        name.setForeColor(forms::vbWhite);
        name.setFontName(QStringLiteral("Arial"));
        name.setFontSize(8.25);
        name.setFontBold(true);
        name.setBackStyle(forms::vbTransparent);
    }

    Command5.move(4000, 3960, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 22);
    Command5.setCancel(true);
    Command5.setToolTipText(QStringLiteral("Click to close the ratings screen."));

    Load.connect(this, &frmRatings::Form_Load);
    Activate.connect(this, &frmRatings::Form_Activate);
    // Both the form and the panel clear the highlight, because a quick mouse move can leave a
    // picture and land on either of them.
    MouseMove.connect([this](int, int, float, float) { HighlightRating(0); });
    Picture7.MouseMove.connect([this](int, int, float, float) { HighlightRating(0); });
    Command5.Click.connect([this] { resume([this] { unload(); }); });
}

std::array<forms::PictureBox*, 6> frmRatings::pictures()
{
    return {&Picture1, &Picture2, &Picture3, &Picture4, &Picture5, &Picture6};
}

std::array<forms::Label*, 6> frmRatings::names() { return {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6}; }

void frmRatings::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    // 12 twips per pixel means 120 dots per inch, an inch being 1440 twips. At that scale the star
    // is dropped and the panel keeps its plain black background.
    if (forms::twipsPerPixelX() == 12)
        resume([this] { Picture7.setPicture(forms::Picture()); });
    band::LargeFontsTitle(Picture9, *this, 3400, 370);
}

void frmRatings::Form_Activate()
{
    // The names are read at each activation, so the captions follow whatever the table holds by
    // then. Row index 0 shows rating 5 and index 5 shows rating 0.
    for (int i = 0; i < 6; ++i) {
        resume([&] { names()[static_cast<std::size_t>(i)]->setCaption(QStringLiteral(" = ") + ratingName(5 - i)); });
        // A screen reader names each rating's stars by the rating they give.
        resume([&] { pictures()[static_cast<std::size_t>(i)]->setBuddyName(ratingName(5 - i)); });
    }
}

void frmRatings::HighlightRating(int row)
{
    // Mouse moves arrive in a stream, so the labels are repainted only when the row changes. The
    // starting value 0 matches the all-white labels the constructor leaves.
    if (row == highlighted_)
        return;
    highlighted_ = row;
    // Whitening every name first means the previously highlighted row needs no separate handling.
    for (forms::Label* name : names())
        resume([&] { name->setForeColor(forms::vbWhite); });
    if (row >= 1 && row <= 6)
        resume([&] { names()[static_cast<std::size_t>(row - 1)]->setForeColor(forms::vbYellow); });
}

void frmRatings::pick(int row)
{
    frmMain& m = forms::get<frmMain>();
    // Row 2, for example, gives rating 4, and its picture at index 1 was drawn with
    // RatingPicture(4), so picture, tooltip and stored number agree.
    const int rating = 6 - row;
    resume([&] { m.Picture12.setPicture(pictures()[static_cast<std::size_t>(row - 1)]->picture()); });
    resume([&] { m.Picture12.setToolTipText(QStringLiteral("Rating: ") + ratingName(rating)); });
    Shown().strRating = QString::number(rating);
    // Comes after strRating is set, so that the save state is worked out with the new rating in
    // place.
    ShowNotesSaveState();
    resume([this] { unload(); });
}

void ShowRatingPicker()
{
    frmRatings& f = forms::get<frmRatings>();
    // Has to come before the show, because a modal show returns only when the form is closed.
    band::CopyLogo<frmMain>(f.Picture8);
    resume([&] { f.show(forms::vbModal); });
}
