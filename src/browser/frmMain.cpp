/*
 * Builds the main window in code and lays it out again whenever its size changes. The constructor
 * runs the design steps from header to menu, with nested controls placed in twips relative to
 * their container, and connects the remaining handlers last. Form_Resize then derives positions
 * and sizes from the window, in an order where later rules read what earlier ones have just set.
 * At the design size of 13875 by 9330 most rules give back the design coordinates, so a number
 * changed in a design step usually needs its counterpart changed in Form_Resize. The panel
 * background is made again only when the panel outgrows it.
 */
#include "browser/frmMain.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "common/rating_picture.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>

namespace {

using forms::RGB;
constexpr forms::Color kGrey224 = RGB(224, 224, 224);
constexpr forms::Color kMaroon = RGB(128, 0, 0);
constexpr forms::Color kNavy = RGB(0, 0, 128);
constexpr forms::Color kDarkNavy = RGB(0, 0, 64);
constexpr forms::Color kGrey64 = RGB(64, 64, 64);
constexpr forms::Color kGrey128 = RGB(128, 128, 128);
constexpr forms::Color kCyan = RGB(0, 255, 255);
constexpr forms::Color kLightCyan = RGB(128, 255, 255);
constexpr forms::Color kYellow = RGB(255, 255, 0);

// There are 1440 twips to an inch, so 12 twips per pixel means 120 dpi, while 96 dpi gives 15. The
// test is for exactly that value: a still denser screen, such as 144 dpi with 10 twips per pixel,
// takes the ordinary layout.
bool largeFonts()
{
    return forms::twipsPerPixelX() == 12;
}

// Sets all three font properties together, so calling it again with bold left out turns bold off.
void font(forms::Control& c, double size, bool bold = false)
{
    c.setFontName(QStringLiteral("Arial"));
    c.setFontSize(size);
    c.setFontBold(bold);
}

// A label that shows a value or a caption: transparent, text only.
void label(forms::Label& l, const QString& caption, forms::Color color, double size, bool bold)
{
    l.setBackStyle(forms::vbTransparent);
    l.setForeColor(color);
    font(l, size, bold);
    l.setCaption(caption);
}

// A label in the status band style: white on navy, centred, single border.
void badge(forms::Label& l, const QString& caption)
{
    l.setBackStyle(forms::vbOpaque);
    l.setBackColor(kNavy);
    l.setForeColor(forms::vbWhite);
    l.setAlignment(forms::vbCenter);
    l.setBorderStyle(forms::vbBSFixedSingle);
    font(l, 8.25, true);
    l.setCaption(caption);
}

// A row of small picture boxes used as buttons on the detail panel, each with its glyph and tooltip.
struct PanelButton {
    forms::PictureBox* box;
    const char* glyph;
    const char* tip;
};
// Places the boxes from left to right, each one step after the last: the notes buttons, with left
// 180 and step 260, land at 180, 440 and 700. The face size is given separately in pixels and has
// to agree with the box size in twips: 270 by 195 twips is 18 by 13 pixels at 15 twips per pixel.
void panelButtonRow(forms::PictureBox& panel, std::initializer_list<PanelButton> buttons, double left, double step,
                    double top, double width, double height, int faceWidthPx, int faceHeightPx)
{
    double x = left;
    for (const PanelButton& b : buttons) {
        forms::PictureBox& p = *b.box;
        // The container comes before the move because the coordinates are meant relative to the
        // panel, not to the form.
        p.setContainer(panel);
        p.move(x, top, width, height);
        p.setBorderStyle(forms::vbBSNoBorder);
        p.setMousePointer(forms::vbCustom);
        p.setPicture(artwork::ButtonFace(QString::fromLatin1(b.glyph), faceWidthPx, faceHeightPx, kNavy));
        p.setToolTipText(QString::fromLatin1(b.tip));
        x += step;
    }
}

void pictureButton(forms::CommandButton& b, const QString& glyph, const QString& tip, forms::Color back = forms::vbWhite)
{
    b.setStyle(forms::vbButtonGraphical);
    b.setBackColor(back);
    // The face is drawn from the button's present size less 6 pixels each way, so the button must
    // be moved to its final size before this call. A width of 375 twips is 25 pixels at 96 dpi and
    // gives a face 19 pixels wide. The lower limit of 1 keeps a very small button from asking for
    // an empty or negative picture.
    const int w = std::max(1, forms::twipsToPixelsX(b.width()) - 6);
    const int h = std::max(1, forms::twipsToPixelsY(b.height()) - 6);
    b.setPicture(artwork::ButtonFace(glyph, w, h, back));
    b.setToolTipText(tip);
}

void frame(forms::Shape& s, double left, double top, double width, double height, forms::Color border)
{
    s.setShape(forms::vbShapeRoundedRectangle);
    s.setBorderColor(border);
    s.move(left, top, width, height);
}

// Form_Resize reaches the same size by its own rules: a window 13875 wide gives picMain 13660 and
// the panel 13530, and a height of 9330 less 2200 gives 7130. Change these together with those
// rules.
constexpr double kPanelWidth = 13530;  // the panel's design size, in twips
constexpr double kPanelHeight = 7130;

// The panel's background is large enough for the window maximised on this screen; the band ends
// below the name and the corner buttons, the light field area at the rule under the fields. At
// first only the part the panel covers is made: a screen-sized picture costs the start-up tens of
// milliseconds, most in touching fresh memory. Once the panel outgrows it, the whole is made at once
// (not again at each step of a drag). This is the background for a panel of that size: the part it
// covers, or the whole picture.
artwork::PanelArgs panelBackgroundFor(double widthTwips, double heightTwips, bool whole)
{
    // Each axis takes the larger of the screen and the design panel, so a small screen still gets
    // a picture that covers the design. At 15 twips per pixel, a screen 800 pixels wide still
    // yields 902, which is 13530 / 15.
    const QSize full(std::max(forms::twipsToPixelsX(forms::screen().width()), forms::twipsToPixelsX(kPanelWidth)),
                     std::max(forms::twipsToPixelsY(forms::screen().height()), forms::twipsToPixelsY(kPanelHeight)));
    // The covered part is cut to the full size. A panel stretched beyond one screen would
    // otherwise ask for more than the whole picture holds, and fitPanelBackground would find it
    // too small at each resize.
    const QSize covered = QSize(forms::twipsToPixelsX(widthTwips), forms::twipsToPixelsY(heightTwips)).boundedTo(full);
    // At 96 dpi the band ends at 450 / 15 = 30 pixels and the field area at 3525 / 15 = 235
    // pixels. The second value must match the height of Line3, which designPanel draws along that
    // edge.
    return {full.width(), full.height(), forms::twipsToPixelsY(450), forms::twipsToPixelsY(3525), whole ? full : covered};
}

void fitPanelBackground(forms::PictureBox& panel)
{
    // Only the covered part is wanted here, for the comparison; whether the whole is to be made is
    // decided further down.
    const QSize covered = panelBackgroundFor(panel.width(), panel.height(), false).part;
    const QSize made = panel.picture().size();
    // The expanded size equals the made size only if the picture is at least as large in both
    // directions. A picture of 902 by 475 fails for a panel of 1000 by 450, because one short side
    // is enough. A shrinking panel keeps its larger picture.
    if (!panel.picture().isNull() && made.expandedTo(covered) == made)
        return;
    // An existing picture that turned out too small is what asks for the whole. The first call,
    // with no picture yet, therefore makes just the covered part, and the next one that finds it
    // too small makes the full size.
    const artwork::PanelArgs a = panelBackgroundFor(panel.width(), panel.height(), !panel.picture().isNull());
    panel.setPicture(artwork::PanelBackground(a.widthPx, a.heightPx, a.bandPx, a.fieldsPx, a.part));
}

}  // namespace

// The arguments are the same as those of the first fitPanelBackground call in designPanel: the
// panel's design size and the covered part only. Keep the two in step, or the picture prepared
// here will not be the one that call asks for.
void PrepareMainWindowPictures() { artwork::PreparePanelPictures(panelBackgroundFor(kPanelWidth, kPanelHeight, false)); }

void DropMainWindowPictures() { artwork::DropPreparedPictures(); }

frmMain::frmMain()
{
    setCaption(QStringLiteral("MORV Pellorin"));
    setBorderStyle(forms::vbFixedSingle);
    setBackColor(kGrey224);
    setMousePointer(forms::vbArrow);
    setIcon(artwork::ProductLogo());
    setStartUpPosition(forms::vbStartUpScreen);
    move(0, 0, 13875, 9330);

    FORMS_NAME_CONTROLS(
        Shape1, Picture1, Picture4, Picture10, Image1, Label12, Label13, Combo1, Command61, Combo2, Picture3, picFade,
        Picture15, Picture16, Image2, Image3, Command6, Command15, Command16, Command18, Command24, Command23, picMain,
        Picture2, Label2, Label19, Label20, Label21, Label30, Label23, Label28, Label32, Label43, Label26, Label29,
        Label25, Label33, Label27, Label31, Label3, Label9, Label4, Label6, Label1, Label15, Label17, Label42, Label5,
        Label10, Label14, Label16, Label8, Label11, Shape3, Shape4, Shape5, Shape6, Shape7, Shape8, Shape9, Shape10,
        Shape11, Shape12, Shape13, Shape14, Shape15, Shape16, Line3, Label47, Picture8, Picture9, Picture11, Picture18,
        Text1, Label48, Picture5, List1, Label44, picHasNotes, Picture6, Picture14, Picture7, picImg, Image5, Image4,
        Label36, Label37, Command25, Command29, Command4, Command2, Picture24, Picture25, Shape2, Line4, Label35,
        Label38, Label39, Label41, Label40, Picture12, Label45, Label7, Picture13, Label22, Label18, Command5,
        Command14, Command12, Command13, Command19, Command17, Command7, Command26, Command1, Command21, Command20,
        cmdMail, Command10, Command3, Command11, Command22, Command9, Command8, LH1, LH2, LH3, LH4, LH5, LH6,
        menPopup, menEquip, menInv, menMaint, menPurch, menAttributes, menBar, menCopySelected, menCopyAllContacts,
        menDeleteFromAll);
    // The header step places picMain, the panel step puts Picture2 into it, and the status band
    // then fills Picture2. The two connect calls come last, so the property changes made by the
    // design steps happen before those handlers are attached.
    designHeader();
    designPanel();
    designStatusBand();
    designButtonRow();
    designHidden();
    designMenu();
    connectEvents();
    connectToolEvents();
}

void frmMain::designHeader()
{
    band::Ground(Shape1, -120, -120, 14175, 1095, forms::vbWhite, forms::vbBlue, 3);

    band::Logo(Picture1);
    Picture1.setPicture(artwork::ProductLogo());
    Timer1.setContainer(Picture1);
    Timer1.setInterval(10);
    // The timer stays still until other code enables it; its interval of 10 is only set up here.
    Timer1.setEnabled(false);

    Picture4.move(1350, 60, 150, 840);
    Picture4.setBorderStyle(forms::vbBSNoBorder);
    Picture4.setAutoSize(true);
    Picture4.setPicture(artwork::HeaderStripe());

    Picture10.move(1500, 40, 1335, 855);
    Image1.setContainer(Picture10);
    // Inside the frame's sunken border: the design's 1305 x 825 lost the picture's right and lower edges.
    Image1.move(0, 0, 1275, 795);
    // The picture is scaled to the box instead of the box taking the picture's size, so images of
    // different sizes leave the header layout alone.
    Image1.setStretch(true);
    Image1.setBorderStyle(forms::vbBSFixedSingle);
    Image1.setMousePointer(forms::vbCustom);
    Image1.setToolTipText(QStringLiteral("Click to view image at normal size."));
    Image1.setPicture(artwork::NoImage());

    label(Label12, QStringLiteral("Category:"), kMaroon, 9, true);
    Label12.move(3000, 120);
    Label12.setAutoSize(true);
    label(Label13, QStringLiteral("Company:"), kMaroon, 9, true);
    Label13.move(3000, 525);
    Label13.setAutoSize(true);

    for (forms::ComboBox* combo : {&Combo1, &Combo2}) {
        // A sorted list files each new item by its text, so an item's index does not tell the
        // order in which it was added, and adding one can shift the indexes of others.
        combo->setSorted(true);
        combo->setBackColor(RGB(0xEE, 0xEE, 0xEE));
        font(*combo, 8.25);
    }
    // Combo1 ends at 3960 + 5960 = 9920, and Command61 follows 40 twips later at 9960. Form_Resize
    // keeps that gap while it widens or narrows the box.
    Combo1.move(3960, 80, 5960, 330);
    Combo1.setToolTipText(QStringLiteral("Click here to narrow your search by selecting a category."));
    Combo2.move(3960, 500, 6395, 330);
    Combo2.setToolTipText(QStringLiteral("Displays all entries associated within the current category."));

    // Placed before pictureButton is called, since the face is sized from the button's width and
    // height.
    Command61.move(9960, 80, 375, 330);
    pictureButton(Command61, QStringLiteral("*"), QStringLiteral("Show all categories."), RGB(0xD7, 0xD7, 0xD7));

    Picture3.move(10575, 105, 3120, 720);
    Picture3.setBorderStyle(forms::vbBSNoBorder);
    Picture3.setAutoSize(true);
    Picture3.setBackColor(forms::vbBlack);
    Picture3.setMousePointer(forms::vbCustom);
    Picture3.setPicture(artwork::Banner());
    Picture3.setToolTipText(QStringLiteral("Click to view the ABOUT screen."));

    band::Fade(picFade, -135, 960, 40380, true);
    picFade.setPicture(artwork::FadeStrip());

    picMain.move(120, 1080, 13660, 9075);
    picMain.setBorderStyle(forms::vbBSNoBorder);
    picMain.setBackColor(kGrey224);
}

void frmMain::designPanel()
{
    Picture2.setContainer(picMain);
    Picture2.move(0, 0, kPanelWidth, kPanelHeight);
    Picture2.setBorderStyle(forms::vbBSNoBorder);
    Picture2.setBackColor(kGrey224);
    // Needs the panel's size from the move above. With no picture set yet, this makes only the
    // part the design panel covers.
    fitPanelBackground(Picture2);

    Image4.setContainer(Picture2);
    // A bitmap at its own size (4050 x 3990 twips at 96 dpi), as the large-font place assumes.
    Image4.move(9530, 2200, 4050, 3990);
    Image4.setPicture(artwork::Decoration());

    Label2.setContainer(Picture2);
    label(Label2, QString(), forms::vbWhite, 18, true);
    Label2.setAlignment(forms::vbCenter);
    Label2.move(0, 30, 13410, 405);
    Label2.setToolTipText(QStringLiteral("Company Name"));

    struct Field {
        // References tie each row to the form's own controls, so the loop below sets up the real
        // labels and not copies of them.
        forms::Label& value;
        double left, top, height;
        const char* tip;
        forms::Label& caption;
        const char* text;
        forms::Color color;
    };
    // The order of the rows matters: the first eight form the left column and the remaining six
    // the right one, and the loop tells them apart by index alone. A field added on the left must
    // go before the State / Province row, and the limit of 8 must grow with it.
    const std::array<Field, 14> fields{{
        {Label19, 1440, 600, 255, "Address (1)", Label3, " Address (1)", kNavy},
        {Label20, 1440, 960, 250, "Address (2)", Label9, " Address (2)", kNavy},
        {Label21, 1440, 1320, 250, "City", Label4, " City", kNavy},
        {Label30, 1440, 1680, 250, "Zip Code", Label6, " ZIP Code", kNavy},
        {Label23, 1440, 2040, 255, "Telephone Number", Label1, " Telephone #", kMaroon},
        {Label28, 1440, 2400, 255, "Fax Number", Label15, " Fax #", kMaroon},
        {Label32, 1440, 2760, 250, "Cellular Number", Label17, " Cellular #", kMaroon},
        {Label43, 1440, 3120, 250, "Category", Label42, " Category", forms::vbBlack},
        {Label26, 7597, 1320, 250, "State / Province", Label5, " State / Province ", kNavy},
        {Label29, 7597, 1680, 250, "Country", Label10, " Country ", kNavy},
        {Label25, 7597, 2040, 250, "Alternate Telephone Number", Label14, " Alt. Telephone # ", kMaroon},
        {Label33, 7597, 2400, 250, "Pager Number", Label16, " Pager # ", kMaroon},
        {Label27, 7597, 2760, 250, "Web Site Address", Label8, " Web Site ", kGrey64},
        {Label31, 7597, 3120, 255, "E-Mail Address", Label11, " E-Mail ", kGrey64},
    }};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        f.value.setContainer(Picture2);
        label(f.value, QString(), forms::vbBlack, 9, true);
        f.value.move(f.left, f.top, 4000, f.height);
        f.value.setToolTipText(QString::fromLatin1(f.tip));
        f.caption.setContainer(Picture2);
        label(f.caption, QString::fromLatin1(f.text), f.color, 9, true);
        // Left captions get a fixed width of 1200, which fits inside their frames of 1250. Right
        // captions size themselves to their text. Form_Resize later moves Label8 and Label11 480
        // twips further right, from 6037 to 6517, to make room for the web and mail icons.
        if (i < 8) {
            f.caption.move(120, f.top, 1200, 255);
        } else {
            f.caption.move(6037, f.top);
            f.caption.setAutoSize(true);
        }
    }
    // The two link-like values are recoloured after the loop, because the loop gives each value
    // label black text.
    Label27.setForeColor(kNavy);
    Label27.setFontUnderline(true);
    Label31.setForeColor(kNavy);
    Label31.setFontUnderline(true);

    const std::array<forms::Shape*, 8> left{&Shape3, &Shape4, &Shape5, &Shape6, &Shape7, &Shape8, &Shape9, &Shape10};
    const std::array<double, 8> leftTops{580, 950, 1310, 1670, 2030, 2380, 2750, 3110};
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i]->setContainer(Picture2);
        // The frame tops lie 10 to 20 twips above the tops of their labels, so the border encloses
        // the text: 580 for the label at 600, 950 for the one at 960.
        frame(*left[i], 120, leftTops[i], 1250, 255, i < 2 ? kDarkNavy : kNavy);
    }
    const std::array<forms::Shape*, 6> right{&Shape11, &Shape12, &Shape13, &Shape14, &Shape15, &Shape16};
    const std::array<double, 6> rightTops{1310, 1670, 2030, 2390, 2750, 3110};
    for (std::size_t i = 0; i < right.size(); ++i) {
        right[i]->setContainer(Picture2);
        // The last two frames surround the captions that move 480 right for their icons, and are
        // narrower by the same amount: 1520 - 480 = 1040. After a resize both kinds end at one
        // edge, 6037 + 1520 = 6517 + 1040 = 7557, just short of the values at 7597.
        frame(*right[i], 6037, rightTops[i], i < 4 ? 1520 : 1040, 255, kNavy);
    }
    Line3.setContainer(Picture2);
    Line3.setBorderColor(kGrey128);
    Line3.setBorderWidth(2);
    Line3.setPoints(-50, 3525, 10030, 3525);

    // Notes.
    Label47.setContainer(Picture2);
    badge(Label47, QStringLiteral("N O T E S"));
    Label47.move(120, 3600, 8096, 240);
    panelButtonRow(Picture2,
                   {{&Picture8, "-", "Decrease font size."},
                    {&Picture9, "=", "Return font size to default setting."},
                    {&Picture11, "+", "Increase font size."}},
                   180, 260, 3630, 270, 195, 18, 13);
    // Brought to the front because the three boxes, from 3630 to 3825, lie within the notes
    // heading, which is opaque and spans 3600 to 3840; behind it they could not be seen.
    for (forms::PictureBox* p : {&Picture8, &Picture9, &Picture11})
        p->zOrder(0);
    Picture18.setContainer(Picture2);
    Picture18.move(120, 3840, 8111, 2780);
    Picture18.setBorderStyle(forms::vbBSNoBorder);
    Picture18.setBackColor(forms::vbWhite);
    Text1.setMultiLine(true);
    // Inside Picture18 the text box has its own origin, so its left of 40 is a margin within the
    // white box. The border is off because Picture18 supplies the surface.
    Text1.setContainer(Picture18);
    Text1.setScrollBars(forms::vbVertical);
    Text1.setBorderStyle(forms::vbBSNoBorder);
    Text1.setForeColor(forms::vbBlack);
    Text1.setBackColor(forms::vbWhite);
    font(Text1, 8.25);
    Text1.move(40, 0, 8001, 2715);
    Text1.setToolTipText(QStringLiteral("Notes"));

    // People.
    Label48.setContainer(Picture2);
    badge(Label48, QStringLiteral("A S S O C I A T E D      C O N T A C T S"));
    Label48.move(8331, 3600, 5014, 255);
    Picture5.setContainer(Picture2);
    Picture5.setBorderStyle(forms::vbBSNoBorder);
    Picture5.move(8331, 3840, 5029, 2430);
    List1.setContainer(Picture5);
    // Contacts are kept in order of their text, so code that pairs list rows with records cannot
    // rely on the order of adding.
    List1.setSorted(true);
    font(List1, 8.25);
    List1.move(0, 0, 5029, 2430);
    List1.setToolTipText(QStringLiteral("List of associated contacts."));
    Label44.setContainer(Picture2);
    badge(Label44, QStringLiteral("0"));
    Label44.move(8331, 6370, 735, 255);
    picHasNotes.setContainer(Picture2);
    picHasNotes.move(9166, 6385, 240, 240);
    picHasNotes.setBorderStyle(forms::vbBSNoBorder);
    picHasNotes.setPicture(artwork::HasNotes());
    picHasNotes.setToolTipText(QStringLiteral("Item has notes."));
    picHasNotes.setVisible(false);
    panelButtonRow(Picture2,
                   {{&Picture6, "ADD", "Click to ADD a new contact."},
                    {&Picture14, "EDIT", "Click to EDIT the selected contact."},
                    {&Picture7, "DELETE", "Click to DELETE the selected contact."}},
                   10430, 1000, 6390, 915, 240, 61, 16);
    picImg.setContainer(Picture2);
    picImg.move(12010, 2220, 1455, 1335);
    picImg.setVisible(false);
    Image5.setContainer(picImg);
    Image5.move(15, 15, 1395, 1275);
    Image5.setStretch(true);

    // Panel buttons.
    Command25.setContainer(Picture2);
    // Form_Resize sets the same top of 40 for large fonts but leaves the ordinary value of 100
    // alone, so that one is given only here.
    Command25.move(50, largeFonts() ? 40 : 100, 250, 300);
    pictureButton(Command25, QStringLiteral("!"), QStringLiteral("Create a reminder."), forms::vbBlack);
    struct Corner {
        forms::CommandButton& button;
        const char* glyph;
        const char* tip;
        forms::Color back;
    };
    const std::array<Corner, 3> corner{{
        {Command29, "M", "Click to load map.", kCyan},
        {Command4, "T", "Click to display the call timer.", kCyan},
        {Command2, "A", "View associated companies.", forms::vbWhite},
    }};
    for (const Corner& c : corner) {
        c.button.setContainer(Picture2);
        // All three share left 0 for now and lie on top of each other. The first Form_Resize
        // spreads them from the right edge: with a panel of 13530 they go to 12230, 12630 and
        // 13030.
        c.button.move(0, 50, 375, 375);
        pictureButton(c.button, QString::fromLatin1(c.glyph), QString::fromLatin1(c.tip), c.back);
        c.button.setMousePointer(forms::vbCustom);
    }
    // Replaces the letter face that the loop has just given this button, so it has to stay after
    // the loop.
    Command2.setPicture(artwork::AssociationsNone());
    Picture24.setContainer(Picture2);
    Picture24.move(6037, 2700, 420, 375);
    Picture24.setBorderStyle(forms::vbBSNoBorder);
    Picture24.setMousePointer(forms::vbCustom);
    Picture24.setPicture(artwork::WebIcon());
    Picture24.setToolTipText(QStringLiteral("Click to open web site."));
    Picture25.setContainer(Picture2);
    Picture25.move(6037, 3060, 435, 375);
    Picture25.setBorderStyle(forms::vbBSNoBorder);
    Picture25.setMousePointer(forms::vbCustom);
    Picture25.setPicture(artwork::MailIcon());
    Picture25.setToolTipText(QStringLiteral("Click to send e-mail."));

    // The watermark lies over the fields but under nothing that takes clicks.
    Label18.setContainer(Picture2);
    label(Label18, QStringLiteral("INACTIVE"), kGrey224, 95.25, false);
    Label18.setAlignment(forms::vbCenter);
    Label18.setWordWrap(true);
    Label18.move(0, 360, 13530, 2175);
    Label18.setAutoSize(true);
    Label18.setVisible(false);
    Label18.zOrder(1);
}

void frmMain::designStatusBand()
{
    Shape2.setContainer(Picture2);
    // The band is drawn larger than what shows: it starts at -120 and ends at 13805 and 7265,
    // beyond the panel's 13530 by 7130, so its left, right and lower borders are cut off by the
    // panel.
    Shape2.move(-120, 6770, 13925, 495);
    Shape2.setBackStyle(forms::vbOpaque);
    Shape2.setBackColor(forms::vbBlack);
    Shape2.setBorderColor(forms::vbBlack);
    Line4.setContainer(Picture2);
    Line4.setBorderColor(kGrey224);
    Line4.setBorderWidth(2);
    Line4.setPoints(0, 6695, 13630, 6695);

    Label35.setContainer(Picture2);
    badge(Label35, QStringLiteral("0"));
    Label35.move(8, 6790, 735, 255);
    Label35.setMousePointer(forms::vbCustom);
    Label35.setToolTipText(
        QStringLiteral("Displays the number of entries within the current category. (Click for graph.)"));

    Label38.setContainer(Picture2);
    label(Label38, QStringLiteral("Last Updated on"), forms::vbWhite, 8.25, false);
    Label38.setAlignment(forms::vbCenter);
    Label38.move(780, 6810);
    Label38.setAutoSize(true);
    Label39.setContainer(Picture2);
    label(Label39, QStringLiteral("00/00/0000"), kYellow, 9, true);
    Label39.setAlignment(forms::vbCenter);
    Label39.move(2040, 6810);
    Label39.setAutoSize(true);
    Label39.setToolTipText(QStringLiteral("Date this entry was last updated."));
    Label41.setContainer(Picture2);
    label(Label41, QStringLiteral("by"), forms::vbWhite, 8.25, false);
    Label41.move(3050, 6810);
    Label41.setAutoSize(true);
    Label40.setContainer(Picture2);
    label(Label40, QString(), kYellow, 9, true);
    Label40.move(3300, 6810, 4830, 255);
    Label40.setToolTipText(QStringLiteral("Last user to update this entry."));
    // Connected after the first captions are set, so the design step does not trigger a layout.
    // Label40 is left out because nothing stands after it to be pushed; its room depends on the
    // three labels before it and the panel's width.
    for (forms::Label* l : {&Label38, &Label39, &Label41})
        l->Change.connect([this] { placeLastUpdateLine(); });

    Picture12.setContainer(Picture2);
    Picture12.move(8300, 6780, 1155, 270);
    Picture12.setBorderStyle(forms::vbBSNoBorder);
    Picture12.setAutoSize(true);
    Picture12.setPicture(RatingPicture(0));
    Picture12.setToolTipText(QStringLiteral("Company rating."));

    Label45.setContainer(Picture2);
    label(Label45, QStringLiteral("0 / 0"), kCyan, 8.25, true);
    Label45.setAlignment(forms::vbCenter);
    Label45.move(9630, 6810, 1050, 210);
    Label45.setToolTipText(QStringLiteral("Record pointer."));

    Label7.setContainer(Picture2);
    label(Label7, QStringLiteral("Code:"), forms::vbWhite, 8.25, false);
    Label7.move(10830, 6810);
    Label7.setAutoSize(true);
    Picture13.setContainer(Picture2);
    Picture13.move(11330, 6790, 2115, 240);
    Picture13.setBorderStyle(forms::vbBSNoBorder);
    Picture13.setAutoSize(true);
    Picture13.setPicture(artwork::CodeBadge());
    // The code text sits inside the badge, so it moves with Picture13 and Form_Resize has no need
    // to set its left. Its top of 15 and height of 225 fill the badge's 240 exactly.
    Label22.setContainer(Picture13);
    label(Label22, QString(), kLightCyan, 8.25, true);
    Label22.setAlignment(forms::vbRightJustify);
    Label22.move(0, 15, 2055, 225);  // no lower than its badge
    Label22.setMousePointer(forms::vbCustom);
    Label22.setToolTipText(QStringLiteral("Company Code (Click for listing.)"));

    Label36.setContainer(Picture2);
    label(Label36, QString(), forms::vbBlack, 8.25, false);
    Label36.move(4920, 6800, 1215, 255);
    Label37.setContainer(Picture2);
    label(Label37, QString(), forms::vbBlack, 8.25, false);
    Label37.move(6240, 6800, 735, 255);
}

void frmMain::designButtonRow()
{
    struct RowButton {
        forms::CommandButton& button;
        double left;
        const char* glyph;
        const char* tip;
    };
    // Buttons are 580 wide and mostly 660 apart, leaving gaps of 80. Command7 stands 680 after
    // Command17, and a wide gap separates it from Command26, where the right-hand group begins.
    // Form_Resize shifts only that group and Command7 sideways; the first six keep the places
    // given here.
    const std::array<RowButton, 18> row{{
        {Command5, 0, "EXIT", "Click here to EXIT the Pellorin."},
        {Command14, 660, "ADD", "Click here to ADD a new entry."},
        {Command12, 1320, "EDIT", "Click here to EDIT the current entry."},
        {Command13, 1980, "DEL", "Click here to DELETE the current entry."},
        {Command19, 2640, "COPY", "Click here to COPY the current entry."},
        {Command17, 3300, "SAVE", "Click to save notes and / or new company rating."},
        {Command7, 3980, "ADM", "Click for the Administrator's menu."},
        {Command26, 6350, "CAL", "Click to view calendar."},
        {Command1, 7010, "CLIP", "Copy company information to the clipboard."},
        {Command21, 7670, "LINK", "View associated links."},
        {Command20, 8330, "RPT", "Click to view available reports."},
        {cmdMail, 8990, "MAIL", "E-Mail company information."},
        {Command10, 9650, "PRT", "Click to PRINT current entry."},
        {Command3, 10310, "BULK", "Click to BULK PRINT entries."},
        {Command11, 10970, "FIND", "Click to perform a detalied SEARCH."},
        {Command22, 11630, "HELP", "Click for additional help."},
        {Command9, 12290, "<", "View previous record."},
        {Command8, 12950, ">", "Advance to next record."},
    }};
    for (const RowButton& b : row) {
        b.button.setContainer(picMain);
        b.button.move(b.left, 7275, 580, 480);
        // Compares addresses, so the dark red face goes to this one control wherever its row
        // stands in the table.
        pictureButton(b.button, QString::fromLatin1(b.glyph), QString::fromLatin1(b.tip),
                      &b.button == &Command7 ? RGB(0x8F, 0x00, 0x15) : forms::vbWhite);
    }
    // Nothing can be saved through this button until other code enables it.
    Command17.setEnabled(false);
}

void frmMain::designHidden()
{
    const std::array<forms::Label*, 6> attributes{&LH1, &LH2, &LH3, &LH4, &LH5, &LH6};
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        attributes[i]->setContainer(picMain);
        attributes[i]->move(600.0 * static_cast<double>(i), 8000, 495, 255);
        attributes[i]->setVisible(false);
    }
    // Picture15 and Picture16 keep the two association pictures on the form without showing them.
    // The first is the same artwork that Command2 starts with.
    Picture15.move(12500, 1680, 495, 435);
    Picture15.setPicture(artwork::AssociationsNone());
    Picture15.setVisible(false);
    Picture16.move(13000, 1680, 495, 435);
    Picture16.setPicture(artwork::AssociationsSome());
    Picture16.setVisible(false);
    Image2.move(4320, 7995, 1275, 795);
    Image2.setStretch(true);
    Image2.setPicture(artwork::NoImage());
    // Image2 is not made invisible like its neighbours. It is sent to the back, and its place lies
    // within the area of picMain, which covers it.
    Image2.zOrder(1);
    Image3.move(135, 7920, 1275, 795);
    Image3.setStretch(true);
    Image3.setPicture(artwork::ImageAttached());
    Image3.setVisible(false);
    // The position in this list decides the digit, not the control's number: Command24 comes fifth
    // and answers to Alt+5, Command23 comes sixth and answers to Alt+6.
    const std::array<forms::CommandButton*, 6> stamps{&Command6, &Command15, &Command16, &Command18, &Command24, &Command23};
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        stamps[i]->setCaption(QStringLiteral("&%1").arg(i + 1));
        // From -900 and 735 wide, each button ends at -165, left of the window's edge. They are
        // moved away and not hidden, since a hidden button would not answer to its Alt key.
        stamps[i]->move(-900, 8400, 735, 255);
        stamps[i]->setTabStop(false);  // out of sight: reached by Alt and its digit only
    }
}

void frmMain::designMenu()
{
    // Hidden first: a visible top menu would build the window's menu bar only to hide it again.
    menPopup.setVisible(false);
    menPopup.setCaption(QStringLiteral("Main"));
    menEquip.setCaption(QStringLiteral("View Associated Equipment"));
    menInv.setCaption(QStringLiteral("View Associated Inventory"));
    menMaint.setCaption(QStringLiteral("View Associated Work Orders"));
    menPurch.setCaption(QStringLiteral("View Associated Purchase Orders"));
    menAttributes.setCaption(QStringLiteral("View Attributes"));
    // A single dash as caption makes a separator line between the view items and the contact
    // items.
    menBar.setCaption(QStringLiteral("-"));
    menCopySelected.setCaption(QStringLiteral("Copy Selected Contact"));
    menCopyAllContacts.setCaption(QStringLiteral("Copy All Contacts"));
    menDeleteFromAll.setCaption(QStringLiteral("Delete Contact from All"));
    // The contact commands start greyed out and must be enabled elsewhere before they can be
    // chosen.
    for (forms::Menu* item : {&menCopySelected, &menCopyAllContacts, &menDeleteFromAll})
        item->setEnabled(false);
}

// Layout: every pass computes the placed coordinates afresh from the window's size, so passes at one
// size agree. A rule that fails (a negative size while minimised) is skipped; the next pass repairs it.
void frmMain::Form_Resize()
{
    const bool large = largeFonts();
    const double W = width();
    const double H = height();
    // The frame's height overhead less its width overhead, which leaves roughly the title bar when
    // the borders are equal. With overheads of 390 and 90, T is 300 and the button row goes to
    // 9330 - 1755 - 300 = 7275, its design top.
    const double T = std::round((H - scaleHeight()) - (W - scaleWidth()));

    const std::array<forms::CommandButton*, 18> row{&Command5, &Command14, &Command12, &Command13, &Command19,
                                                    &Command17, &Command7, &Command1, &Command21, &Command20,
                                                    &Command10, &Command3, &Command26, &Command11, &Command22,
                                                    &Command9, &Command8, &cmdMail};
    for (forms::CommandButton* b : row)
        resume([&] { b->setTop(H - 1755 - T); });
    // Comes early because the widths of both combo boxes are later taken from the banner's left
    // edge.
    resume([&] { Picture3.setLeft(large ? W - 2700 : W - 3300); });
    if (large) {
        resume([&] { Picture3.setTop(190); });
        resume([&] { Command25.setTop(40); });
        resume([&] { Command29.setTop(10); });
        resume([&] { Command4.setTop(10); });
        resume([&] { Command2.setTop(10); });
        resume([&] { Label2.setTop(5); });
        resume([&] { Label38.setLeft(800); });
    }
    resume([&] { Shape1.setWidth(W + 300); });
    resume([&] { picMain.setWidth(W - 215); });
    resume([&] { Picture2.setWidth(picMain.width() - 130); });
    resume([&] { Picture2.setHeight(H - 2200); });
    // Must follow the two size changes of Picture2, since it measures the panel to decide whether
    // the background still covers it.
    resume([&] { fitPanelBackground(Picture2); });
    resume([&] { picMain.setHeight(H - 255); });
    // Read back only after the panel has been resized. If one of those steps was skipped, these
    // hold the size the panel really has, and the rules below fit that.
    const double PW = Picture2.width();
    const double PH = Picture2.height();
    resume([&] { Label35.setTop(large ? PH - 330 : PH - 340); });
    if (large) {
        resume([&] { Picture13.setTop(PH - 300); });
        resume([&] { Label22.setWidth(Picture13.width()); });
        resume([&] { Label22.setTop(-5); });
        // The font is changed before the height is set, so the height worked out from the badge is
        // what remains.
        resume([&] { Label22.setFontSize(8); });
        resume([&] { Label22.setHeight(Picture13.height() - Label22.top()); });  // no lower than its badge
    } else {
        resume([&] { Picture13.setTop(PH - 340); });
    }
    for (forms::Label* l : {&Label38, &Label39, &Label40, &Label41, &Label7})
        resume([&] { l->setTop(PH - 320); });
    // Start of a vertical chain: Shape2 places Line4, and Line4 limits the notes box. With PH 7130
    // the band goes to 6770, the line to 6695, and the notes get 6695 - 3840 - 75 = 2780 in
    // height.
    resume([&] { Shape2.setTop(PH - 360); });
    resume([&] { Shape2.setWidth(W + 50); });
    resume([&] {
        Line4.setY1(Shape2.top() - 75);
        Line4.setY2(Shape2.top() - 75);
    });
    resume([&] { Line3.setX2(PW - 3500); });
    resume([&] { Line4.setX2(PW + 100); });
    resume([&] { Label2.setWidth(PW - 120); });
    // Start of a chain running leftwards: the badge places Label7, which places the rating
    // picture, which in turn places the record pointer. At PW 13530 the badge goes to 11330,
    // Label7 to 10830 and Picture12 to 8290.
    resume([&] { Picture13.setLeft(large ? PW - 1850 : PW - 2200); });
    resume([&] { Label7.setLeft(Picture13.left() - 500); });
    resume([&] { Picture12.setTop(large ? Label7.top() + 10 : Label7.top() - 30); });
    resume([&] { Picture12.setLeft(Label7.left() - 2540); });
    resume([&] { Picture18.setHeight(Line4.y1() - Picture18.top() - 75); });
    resume([&] { Text1.setHeight(Picture18.height() - Text1.top() - 65); });
    // The notes take a fixed share of the panel and the contacts take what is left. At PW 13530
    // the notes are about 8111 wide, so the contacts start at 120 + 8111 + 100 = 8331 and get
    // 13530 - 170 - 8331 = 5029.
    resume([&] { Picture18.setWidth(PW * 0.5995); });
    resume([&] { Text1.setWidth(Picture18.width() - 110); });
    resume([&] { Label47.setWidth(Picture18.width() - 15); });
    resume([&] { Picture5.setLeft(Picture18.left() + Picture18.width() + 100); });
    resume([&] { Label48.setLeft(Picture5.left()); });
    resume([&] { Picture5.setHeight(Picture18.height() - 350); });
    resume([&] { List1.setHeight(Picture5.height()); });
    // Uses the left edge set a few steps above; run before that step, it would size the box from
    // its old place.
    resume([&] { Picture5.setWidth(PW - 170 - Picture5.left()); });
    resume([&] { List1.setWidth(Picture5.width()); });
    resume([&] { Label48.setWidth(Picture5.width() - 15); });
    // The contact buttons and the count hang below the list, so they follow its height: 3840 +
    // 2430 + 120 = 6390. Picture7 is placed first, and the other two take their top and left from
    // it.
    resume([&] { Picture7.setTop(Picture5.top() + Picture5.height() + 120); });
    resume([&] { Picture6.setTop(Picture7.top()); });
    resume([&] { Picture14.setTop(Picture7.top()); });
    resume([&] { Label44.setTop(Picture7.top() - 20); });
    resume([&] { picHasNotes.setTop(Label44.top() + 15); });
    resume([&] { Picture7.setLeft(PW - 1100); });
    resume([&] { Picture14.setLeft(Picture7.left() - 1000); });
    resume([&] { Picture6.setLeft(Picture14.left() - 1000); });
    resume([&] { Label44.setLeft(Picture5.left()); });
    resume([&] { picHasNotes.setLeft(Label44.left() + Label44.width() + 100); });
    // Both labels are put 1000 twips below the panel's lower edge. As they are inside the panel,
    // this takes them out of view without making them invisible.
    resume([&] { Label36.setTop(Picture2.top() + PH + 1000); });
    resume([&] { Label37.setTop(Picture2.top() + PH + 1000); });
    resume([&] { Label18.setWidth(PW); });
    // Follows the banner: with Picture3 at 10575 the category box is 10575 - 4615 = 5960 wide. The
    // company box below has no button beside it and gets 6395.
    resume([&] { Combo1.setWidth(Picture3.left() - 4615); });
    resume([&] { Command61.setLeft(Combo1.left() + Combo1.width() + 40); });
    resume([&] { Combo2.setWidth(Picture3.left() - 4180); });
    resume([&] { Command2.setLeft(PW - 500); });
    resume([&] { Command4.setLeft(Command2.left() - 400); });
    resume([&] { Command29.setLeft(Command4.left() - 400); });
    // Listed from right to left, because the index counts steps away from the right edge: Command8
    // goes to 13530 - 580 = 12950, Command9 to 12290, and Command26, at index 10, to 6350.
    // Changing the order here changes the order on screen.
    const std::array<forms::CommandButton*, 11> rightGroup{&Command8, &Command9, &Command22, &Command11, &Command3,
                                                           &Command10, &cmdMail, &Command20, &Command21, &Command1,
                                                           &Command26};
    for (std::size_t i = 0; i < rightGroup.size(); ++i)
        resume([&] { rightGroup[i]->setLeft(PW - 580 - 660.0 * static_cast<double>(i)); });
    resume([&] { Command7.setLeft(Command17.left() + 680); });
    // The right column keeps its share of the panel: 13530 * 0.4462 is about 6037. Its captions,
    // icons, values and frames all take their left from here, directly or through each other, so
    // this must run before them.
    resume([&] { Label5.setLeft(PW * 0.4462); });
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Label10, &Label14, &Label16, &Picture24, &Picture25})
        resume([&] { c->setLeft(Label5.left()); });
    resume([&] { Label8.setLeft(Picture24.left() + 480); });
    resume([&] { Label11.setLeft(Picture25.left() + 480); });
    resume([&] { Label26.setLeft(Label5.left() + 1560); });
    resume([&] { Label26.setWidth(PW - Label26.left() - 710); });
    for (forms::Label* l : {&Label29, &Label25, &Label33, &Label27, &Label31}) {
        resume([&] { l->setLeft(Label26.left()); });
        resume([&] { l->setWidth(PW - l->left() - 100); });
    }
    resume([&] { Label19.setWidth(PW - 2150); });
    resume([&] { Label20.setWidth(PW - 2150); });
    // The left values end just before the right column: with Picture25 at 6037 they are 4487 wide
    // from 1440, ending at 5927. The icon has to be placed first.
    for (forms::Label* l : {&Label21, &Label30, &Label23, &Label28, &Label32, &Label43})
        resume([&] { l->setWidth(Picture25.left() - 1550); });
    // A first width only; placeLastUpdateLine, called at the end, sets it again from the room that
    // remains.
    resume([&] { Label40.setWidth(PW - 8700); });
    resume([&] { Label45.setTop(large ? Label38.top() + 10 : Label38.top()); });
    resume([&] { Label45.setLeft(Picture12.left() + 1330); });
    for (forms::CommandButton* b : {&Command6, &Command15, &Command16, &Command18, &Command24, &Command23})
        resume([&] { b->setTop(-500); });
    // The design's place ends 50 twips past the panel's edge: the picture ends at the edge instead.
    resume([&] { Image4.setLeft(std::min(large ? PW - 3300 : PW - 4000, PW - Image4.width())); });
    resume([&] { Image4.setTop(Picture2.top() + 2200); });
    resume([&] { picImg.setLeft(PW - 1520); });
    const std::array<std::pair<forms::Shape*, forms::Label*>, 6> frames{{
        {&Shape11, &Label5}, {&Shape12, &Label10}, {&Shape13, &Label14},
        {&Shape14, &Label16}, {&Shape15, &Label8}, {&Shape16, &Label11},
    }};
    // Runs after the captions have moved, since each frame takes its left from the caption it
    // surrounds.
    for (const auto& [shape, caption] : frames)
        resume([&] { shape->setLeft(caption->left()); });
    // Last, because it needs the panel's final width and the left of Label38, which large fonts
    // change above.
    placeLastUpdateLine();
}

// The last-update line sits at its design places while its texts fit them; a longer text (a long date
// format) pushes the labels after it to the right, so that date, "by" and the user never overlap. The
// user's label keeps its right end, clear of the rating picture.
void frmMain::placeLastUpdateLine()
{
    const double gap = forms::pixelsToTwipsX(2);
    auto rightOf = [gap](const forms::Label& l) { return l.left() + l.width() + gap; };
    resume([&] { Label39.setLeft(std::max(2040.0, rightOf(Label38))); });
    resume([&] { Label41.setLeft(std::max(3050.0, rightOf(Label39))); });
    // The right end depends on the panel alone: 13530 - 5400 = 8130, left of the rating picture at
    // 8290. With Label40 at 3300 this gives the design width of 4830.
    const double userRight = Picture2.width() - 5400;
    resume([&] { Label40.setLeft(std::max(3300.0, rightOf(Label41))); });
    // A label pushed to 3400 shrinks to 4730 and keeps its right end. If the texts before it use
    // up all the room, the width stops at 0 instead of going negative.
    resume([&] { Label40.setWidth(std::max(0.0, userRight - Label40.left())); });
}
