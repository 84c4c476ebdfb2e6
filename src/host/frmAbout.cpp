/*
 * Lays out the About box and fills it on demand. The constructor fixes what never varies:
 * positions, fonts, fixed texts and event connections. ShowAboutBox then writes the user, access
 * level, version and banner picture into the labels left blank or dashed, and only after that
 * shows the box modally, because a modal show does not return until the box is closed. Form_Load
 * takes the fade strip from the main window and shifts a few controls for large fonts.
 */
#include "host/frmAbout.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/host_library.h"
#include "common/resume.h"
#include "common/settings.h"
#include "host/frmLogo.h"
#include "platform/automation/automation.h"
#include "platform/vb/variant.h"

#include <array>

namespace {

constexpr forms::Color kNavy = forms::RGB(0, 0, 128);
constexpr forms::Color kDarkBlue = forms::RGB(0, 0, 96);

// Gives a label the box's common look. The transparent back lets the grey of Picture3 show
// through, and callers that pass no size or weight get plain 8.25 point.
void text(forms::Label& label, const QString& caption, double size = 8.25, bool bold = false)
{
    label.setBackStyle(forms::vbTransparent);
    label.setFontName(QStringLiteral("Arial"));
    label.setFontSize(size);
    label.setFontBold(bold);
    label.setCaption(caption);
}

// Turns the host's level text into the words shown beside "Access:". A text without a level
// becomes -1 and lands in the default branch, as does a number outside 0 to 2: level 2 gives
// SYSTEM ADMINISTRATOR, level 7 gives UNKNOWN.
QString levelName(const QString& level)
{
    switch (AccessLevelOf(level).value_or(-1)) {
    case 0: return QStringLiteral("READ-ONLY");
    case 1: return QStringLiteral("REGULAR");
    case 2: return QStringLiteral("SYSTEM ADMINISTRATOR");
    default: return QStringLiteral("UNKNOWN");
    }
}

}  // namespace

// Label15 shows this address from a literal of its own, without the scheme, so a change here needs
// the same change there.
QString MakerWebSite() { return QStringLiteral("http://www.velmara.example"); }

frmAbout::frmAbout()
{
    FORMS_NAME_CONTROLS(Shape3, Picture6, Picture1, picFade, Picture3, Picture2, Label2, Label4, Label3, Label5, Label7,
                        Label9, Label11, Label13, Label12, Label14, Label8, Label10, Label6, Label15, Label17, picLogo,
                        Command1);
    setCaption(QStringLiteral("About the Pellorin"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 6495, 5865);

    // The ground starts 60 twips outside the window and reaches 6555, past the 6495 width, so no
    // edge of it shows. It ends at 960, exactly where the fade strip begins.
    band::Ground(Shape3, -60, -60, 6615, 1020, kDarkBlue, forms::vbBlue);
    band::Logo(Picture6);
    band::TitlePicture(Picture1, 5380, 330, 855, 330, QStringLiteral("ABOUT"), 57, 22, kDarkBlue);
    band::Fade(picFade, -135, 960, 6765);

    Picture3.move(120, 1080, 6255, 4095);
    Picture3.setBorderStyle(forms::vbBSFixedSingle);
    Picture3.setBackColor(forms::RGB(212, 212, 212));
    // Once these controls sit in Picture3, the positions set below count from its corner, not from
    // the window's. A new control for the grey panel has to join this list before it is moved.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Picture2, &Label2, &Label4, &Label3, &Label5, &Label7, &Label9, &Label11, &Label13, &Label12, &Label14,
             &Label8, &Label10, &Label6, &Label15, &Label17, &picLogo, &Command1})
        c->setContainer(Picture3);

    Picture2.move(-50, 190, 3120, 720);
    Picture2.setBorderStyle(forms::vbBSNoBorder);
    Picture2.setAutoSize(true);
    Picture2.setToolTipText(QStringLiteral("Pellorin logo."));
    // Label2 and Label4 stay blank here; ShowAboutBox writes the product name and the version into
    // them.
    text(Label2, QString(), 9.75, true);
    Label2.move(3240, 240, 2900, 255);
    text(Label4, QString(), 9.75, true);
    Label4.move(3240, 540, 2900, 255);
    text(Label3, QStringLiteral("This program is protected by copyright law. Copying or distributing it, or any part "
                                "of it, without permission is not allowed."));
    Label3.setWordWrap(true);
    Label3.move(120, 960, 6000, 420);
    text(Label5, QStringLiteral("Copyright (C) Velmara Systems. All rights reserved."));
    Label5.move(120, 1395, 6000, 210);

    // Captions and values are paired by index alone, so both arrays must keep the same order. The
    // label numbers follow no sequence and are no guide to the rows.
    const std::array<std::pair<forms::Label*, const char*>, 4> captions{
        {{&Label7, "Name:"}, {&Label11, "Account Name / No.:"}, {&Label12, "Title:"}, {&Label8, "Access:"}}};
    const std::array<std::pair<forms::Label*, const char*>, 4> values{{{&Label9, "Your Account Name."},
                                                                      {&Label13, "Your Account Name / Number."},
                                                                      {&Label14, "Your Account Title."},
                                                                      {&Label10, "Your Role (Access Level)."}}};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Rows are 225 twips apart and 210 high: tops fall at 1680, 1905, 2130 and 2355. The last
        // row ends at 2565, just above Label6 at 2595, so a fifth row would run into it.
        const double top = 1680 + 225.0 * static_cast<double>(i);
        text(*captions[i].first, QString::fromLatin1(captions[i].second));
        captions[i].first->setForeColor(kNavy);
        captions[i].first->move(120, top, 1740, 210);
        text(*values[i].first, QStringLiteral("----"), 8.25, true);
        values[i].first->move(1920, top, 4200, 210);
        values[i].first->setToolTipText(QString::fromLatin1(values[i].second));
    }

    text(Label6, QStringLiteral("For more information about this add-in, or to learn more about additional add-ins for "
                                "your MORV console, visit us at"));
    Label6.setWordWrap(true);
    Label6.move(120, 2595, 6000, 375);
    text(Label15, QStringLiteral("www.velmara.example"), 8.25, true);
    Label15.setFontUnderline(true);
    Label15.setForeColor(forms::vbBlue);
    Label15.setAutoSize(true);
    Label15.move(2400, 2970);
    Label15.setMousePointer(forms::vbCustom);
    Label15.setToolTipText(QStringLiteral("Visit the Velmara Systems web site."));
    picLogo.move(120, 3390, 2010, 480);
    picLogo.setBorderStyle(forms::vbBSNoBorder);
    picLogo.setAutoSize(true);
    // The logo is drawn 188 by 45 pixels; at 32 pixels high it keeps its proportions and comes out
    // about 134 wide.
    picLogo.setPicture(ProductLogo().scaledToHeight(32, Qt::SmoothTransformation));
    text(Label17, QStringLiteral("Pellorin is made by Velmara Systems."));
    Label17.move(2300, 3510);
    Label17.setAutoSize(true);

    Command1.move(5520, 3480, 580, 480);
    artwork::GlyphButton(Command1, QStringLiteral("X"), 33, 26);
    Command1.setToolTipText(QStringLiteral("Click to close the About screen."));
    // As both default and cancel button, it closes the box on Enter as well as on Esc.
    Command1.setDefault(true);
    Command1.setCancel(true);

    Load.connect(this, &frmAbout::Form_Load);
    Command1.Click.connect(this, &frmAbout::Command1_Click);
    Label15.Click.connect(this, &frmAbout::Label15_Click);
}

void frmAbout::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, Picture1.left() + 100, Picture1.top() + 30);
    // 12 twips per pixel means 120 dpi (1440 / 12), the large fonts setting. Text takes more room
    // there, so these three positions replace the constructor's.
    if (forms::twipsPerPixelX() == 12) {
        resume([&] { Label15.setLeft(3400); });
        resume([&] { Picture2.setTop(300); });
        resume([&] { Picture2.setLeft(290); });
    }
}

void frmAbout::Command1_Click()
{
    unload();
}

// Level 2 may follow the link whatever the settings say; another level, or a text without one,
// needs a nonzero bytWebLinks. The host library gets the date format before the browser call, and
// a failed call is reported as PL700.
void frmAbout::Label15_Click()
{
    // Without the right the link does nothing, and says nothing.
    if (AccessLevelOf(Host().strAccessLevel) != 2 && AppSettings().bytWebLinks == 0)
        return;
    const bool opened = CallHostLibrary([](automation::Object& morv) {
        morv.call(QStringLiteral("setDTFormat"), {Host().strDateFormat});
        morv.call(QStringLiteral("gBrowser"), {MakerWebSite(), vb::Variant(int16_t{1}), vb::Variant(int16_t{0})});
        forms::DoEvents();
    });
    if (!opened)
        ReportHostLibraryFailure(QStringLiteral("PL700"), HostLibraryDetail::LastError);
}

void ShowAboutBox()
{
    frmMain& main = forms::get<frmMain>();
    frmAbout& about = forms::get<frmAbout>();
    const HostContext& host = Host();
    // Character 153 is the trademark sign in the Windows-1252 code page.
    resume([&] { about.Label2.setCaption(QStringLiteral("Morv") + vb::Chr(153) + QStringLiteral(" Pellorin")); });
    resume([&] { about.Label9.setCaption(vb::UCase(host.strUserFullName)); });
    resume([&] { about.Label14.setCaption(vb::UCase(host.strUserTitle)); });
    resume([&] { about.Label13.setCaption(vb::UCase(host.strUserAccount)); });
    // Picture2 sizes itself to its picture, so the box shows the main window's banner at its own
    // size.
    resume([&] { about.Picture2.setPicture(main.Picture3.picture()); });
    band::CopyLogo<frmMain>(about.Picture6);
    resume([&] { about.Label10.setCaption(levelName(host.strAccessLevel)); });
    resume([&] {
        const forms::AppObject& app = forms::app();
        // Major 3, minor 2 and revision 15 read "Version 3.2 - B15".
        about.Label4.setCaption(QStringLiteral("Version %1.%2 - B%3").arg(app.major()).arg(app.minor()).arg(app.revision()));
    });
    resume([&] { about.show(forms::vbModal); });
}
