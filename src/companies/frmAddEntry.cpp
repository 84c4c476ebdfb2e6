/*
 * Builds the company entry form and answers the user while it is filled in: layout, keys, logo
 * preview and lookups. The constructor places the boxes from two tables of rows, then connects the
 * events; two more tables of control pairs drive Enter and F2. Text3 is the source of the logo:
 * leaving it and picking a file both lead to ShowPreview, which sets Image1 and the shared
 * Shown().strLogoPath. The lookups and the attributes window open through CompanyHooks, and a
 * lookup's choice comes back in the shared Lookup() record.
 */
#include "companies/frmAddEntry.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/lookup_handover.h"
#include "common/resume.h"
#include "common/shown_company.h"
#include "common/windows_helpers.h"
#include "companies/companies.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <array>

namespace {

constexpr forms::Color kNavy = forms::RGB(0, 0, 128);
constexpr forms::Color kFormBack = forms::RGB(224, 224, 224);

// The picture picker's file name: the patterns that limit the listing, and what comes back unchanged
// when the user chose nothing.
const QString kPictureFiles = QStringLiteral("*.BMP;*.JPG;*.PSD;*.TGA;*.GIF;*.TIF;*.PCX;*.MIC;*.SWF;*.PDF");

// Twips. A step of 390 with boxes 315 high leaves 75 between rows. The ninth row on the left
// starts at 1200 + 390 * 8 = 4320 and ends at 4635, above the notes caption at 4800; a tenth would
// run from 4710 to 5025 and cover that caption.
constexpr double kRowStep = 390;
constexpr double kFirstRow = 1200;
constexpr double kBoxHeight = 315;

// Right-justified so that the text ends next to its box. A caption that stands above its box has
// to change the alignment after this call, as Label18 does. The text is read as Latin-1, so
// captions must stay within that character set.
void fieldCaption(forms::Label& l, const char* text)
{
    l.setBackStyle(forms::vbTransparent);
    l.setForeColor(kNavy);
    l.setFontName(QStringLiteral("Arial"));
    l.setFontBold(true);
    l.setAlignment(forms::vbRightJustify);
    l.setCaption(QString::fromLatin1(text));
}

// The glyph is drawn 6 pixels smaller than the button each way, which leaves room for the button's
// edge. At 15 twips to the pixel, a button of 360 by 315 is 24 by 21 pixels and its glyph 18 by
// 15. The floor of 1 keeps a very small button from asking for a glyph of zero or negative size.
void glyphButton(forms::CommandButton& b, const char* glyph, const char* tip, double left, double top, double width,
                 double height)
{
    b.move(left, top, width, height);
    artwork::GlyphButton(b, QString::fromLatin1(glyph), std::max(1, forms::twipsToPixelsX(width) - 6),
                         std::max(1, forms::twipsToPixelsY(height) - 6));
    b.setToolTipText(QString::fromLatin1(tip));
}

}  // namespace

frmAddEntry::frmAddEntry()
{
    FORMS_NAME_CONTROLS(Picture3, Image1, Picture1, Picture2, picFade, Label1, Text1, Label2, Text2, Label3, Text3,
                        Command1, Label4, Text4, Label5, Text5, Label6, Text6, Label7, Combo1, Command2, Label8,
                        Text8, Label9, Combo2, Command3, Label10, Text10, Label11, Text11, Label12, Text12, Label13,
                        Text13, Label14, Text14, Label15, Text15, Label16, Text16, Label17, Combo3, Command4,
                        Label18, Text7, Command16, cmdAttributes, Check1, Command5, LH1, LH2, LH3, LH4, LH5, LH6,
                        lblOrgCo);
    setCaption(QStringLiteral("Entry Form"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(kFormBack);
    move(0, 0, 11310, 8025);

    // ---- Header ----
    band::Logo(Picture3);
    Picture3.setPicture(artwork::ProductLogo());
    Image1.move(1440, 60, 1305, 825);
    Image1.setStretch(true);
    Image1.setBorderStyle(forms::vbBSFixedSingle);
    Image1.setMousePointer(forms::vbCustom);
    Image1.setToolTipText(QStringLiteral("Click to view image at normal size."));
    Image1.setPicture(artwork::NoImage());
    // Both titles take the same place in the header, so just one may be visible at a time. Hiding
    // Picture2 below makes a new form look like an add, in step with the initial value of mode.
    for (auto [picture, glyph] : {std::pair{&Picture1, "ADD"}, std::pair{&Picture2, "EDIT"}})
        band::TitlePicture(*picture, 9720, 310, 1275, 285, QString::fromLatin1(glyph), 85, 19, forms::vbWhite);
    Picture2.setVisible(false);
    band::Fade(picFade, -100, 960, 11510);

    // ---- The two columns of boxes ----
    struct Row {
        // References to the form's own controls, so building the tables copies no control. The box
        // is held as the base Control, which lets text boxes and lists share one table.
        forms::Label& label;
        const char* caption;
        forms::Control& box;
        int maxLength;  // text boxes only
        const char* tip;
    };
    // An entry's position is its row on the screen, and both tables start at the same height, so
    // entry i on the left is level with entry i on the right. Reordering entries moves boxes but
    // not the path of Enter, which has its own table below.
    const std::array<Row, 9> left{{
        {Label1, "Company Code:", Text1, 12, "Enter unique Company Code here."},
        {Label2, "Company Name:", Text2, 75, "Enter Company Name here."},
        {Label3, "Company Logo:", Text3, 255, "Enter the path of the company associated image file."},
        {Label4, "Address (1):", Text4, 120, "Enter Address of company here."},
        {Label5, "Address (2):", Text5, 120, "Enter other address information here."},
        {Label6, "City:", Text6, 50, "Enter City here."},
        {Label7, "State / Province:", Combo1, 0, "Select State / Province from listing."},
        {Label8, "Zip Code:", Text8, 20, "Enter Zip Code here."},
        {Label9, "Country:", Combo2, 0, "Select country from listing."},
    }};
    const std::array<Row, 8> right{{
        {Label10, "Telephone Number:", Text10, 30, "Enter Telephone Number here."},
        {Label11, "Alternate Telephone Number:", Text11, 30, "Enter Alternate Telephone Number here."},
        {Label12, "Fax Number:", Text12, 30, "Enter Fax Number here."},
        {Label13, "Pager Number:", Text13, 30, "Enter Pager Number here."},
        {Label14, "Cellular Number:", Text14, 30, "Enter Cellular Number here."},
        {Label15, "Web Site:", Text15, 80, "Enter Web Site address here (http://)"},
        {Label16, "E-Mail:", Text16, 80, "Enter E-Mail address here."},
        {Label17, "Assign to Category:", Combo3, 0, "Select Category from listing."},
    }};
    // For index 6, State / Province, the top is 1200 + 390 * 6 = 3540; the caption goes 45 lower,
    // to 3585, to line up with the text inside the box.
    auto place = [](const Row& row, double labelLeft, double labelWidth, double boxLeft, double boxWidth, int index) {
        const double top = kFirstRow + kRowStep * index;
        fieldCaption(row.label, row.caption);
        row.label.move(labelLeft, top + 45, labelWidth, 255);
        row.box.move(boxLeft, top, boxWidth, kBoxHeight);
        row.box.setToolTipText(QString::fromLatin1(row.tip));
        // The control's real type decides the rest of the setup: a text box gets its length limit,
        // while a list becomes a sorted drop-down that takes no free typing, so the 0 in its row
        // is never applied.
        if (auto* text = dynamic_cast<forms::TextBox*>(&row.box)) {
            text->setMaxLength(row.maxLength);
            text->setFontName(QStringLiteral("Arial"));
        } else if (auto* list = dynamic_cast<forms::ComboBox*>(&row.box)) {
            list->setStyle(forms::vbComboDropdownList);
            list->setSorted(true);
        }
    };
    for (size_t i = 0; i < left.size(); ++i)
        place(left[i], 120, 1500, 1680, 3480, static_cast<int>(i));
    for (size_t i = 0; i < right.size(); ++i)
        place(right[i], 5280, 2460, 7860, 3240, static_cast<int>(i));
    // the picker and the lookups stand beside their boxes
    for (forms::Control* box : {static_cast<forms::Control*>(&Text3), static_cast<forms::Control*>(&Combo1),
                                static_cast<forms::Control*>(&Combo2)})
        box->setWidth(3060);
    // The narrowed boxes and their buttons fill the width of a full box: 7860 + 2820 = 10680, a
    // gap of 60, then the button from 10740 to 11100, which is also 7860 + 3240. On the left the
    // sums end at 5160 in the same way.
    Combo3.setWidth(2820);
    // The buttons take their height on the form from the boxes, so this must come after the loops
    // that place them.
    glyphButton(Command1, "...", "Click to select logo image file.", 4800, Text3.top(), 360, kBoxHeight);
    glyphButton(Command2, "?", "State / province lookup.", 4800, Combo1.top(), 360, kBoxHeight);
    glyphButton(Command3, "?", "Country lookup.", 4800, Combo2.top(), 360, kBoxHeight);
    glyphButton(Command4, "?", "Category lookup.", 10740, Combo3.top(), 360, kBoxHeight);

    fieldCaption(Label18, "Notes:");
    Label18.setAlignment(forms::vbLeftJustify);
    Label18.move(120, 4800, 1500, 240);  // ends where the notes box begins
    // The notes box is left out of the Enter table below, so Enter starts a new line in it and "|"
    // can be typed there. It gets no length limit here either.
    Text7.setMultiLine(true);
    Text7.setScrollBars(forms::vbVertical);
    Text7.setFontName(QStringLiteral("Arial"));
    Text7.move(120, 5040, 10980, 1680);
    Text7.setToolTipText(QStringLiteral("Notes"));

    // ---- Buttons ----
    glyphButton(Command16, "SAVE", "Click to save / update entry.", 120, 6840, 580, 480);
    glyphButton(cmdAttributes, "ATTR", "Attributes.", 780, 6840, 580, 480);
    Check1.setCaption(QStringLiteral("&Keep form visible after saving."));
    Check1.setBackColor(kFormBack);
    Check1.move(1500, 6960, 3600, 255);
    Check1.setToolTipText(QStringLiteral("Select to keep form visible after saving."));
    glyphButton(Command5, "X", "Click to close screen.", 10520, 6840, 580, 480);
    Command5.setCancel(true);

    // ---- Hidden ----
    const std::array<forms::Label*, 7> hidden{&LH1, &LH2, &LH3, &LH4, &LH5, &LH6, &lblOrgCo};
    for (size_t i = 0; i < hidden.size(); ++i) {
        hidden[i]->move(5400 + 600.0 * static_cast<double>(i), 6960, 495, 255);
        hidden[i]->setVisible(false);
    }

    // ---- Events ----
    Load.connect(this, &frmAddEntry::Form_Load);
    // Down the left column, then down the right, passing over the picker and lookup buttons. The
    // last step puts the focus on the save button without pressing it, so saving takes a further
    // key.
    const std::array<std::pair<forms::Control*, forms::Control*>, 17> enterOrder{{
        {&Text1, &Text2}, {&Text2, &Text3}, {&Text3, &Text4}, {&Text4, &Text5}, {&Text5, &Text6}, {&Text6, &Combo1},
        {&Combo1, &Text8}, {&Text8, &Combo2}, {&Combo2, &Text10}, {&Text10, &Text11}, {&Text11, &Text12},
        {&Text12, &Text13}, {&Text13, &Text14}, {&Text14, &Text15}, {&Text15, &Text16}, {&Text16, &Combo3},
        {&Combo3, &Command16},
    }};
    for (const auto& [box, next] : enterOrder) {
        // Plain pointer copies for the handler to capture: box and next refer to entries of a
        // local array that is gone when the constructor returns, while the controls they point to
        // live as long as the form.
        forms::Control* typed = box;
        forms::Control* following = next;
        box->KeyPress.connect([this, typed, following](int& KeyAscii) { NextOnEnter(*typed, *following, KeyAscii); });
        // Text1 is left out because its own handler must first see whether the box is locked; with
        // both connected, a locked code would be selected as well.
        if (auto* text = dynamic_cast<forms::TextBox*>(box); text && text != &Text1)
            text->GotFocus.connect([this, text] { SelectOnFocus(*text); });
    }
    Text1.GotFocus.connect(this, &frmAddEntry::Text1_GotFocus);
    Text3.LostFocus.connect(this, &frmAddEntry::Text3_LostFocus);
    const std::array<std::pair<forms::Control*, forms::CommandButton*>, 4> f2{
        {{&Text3, &Command1}, {&Combo1, &Command2}, {&Combo2, &Command3}, {&Combo3, &Command4}}};
    for (const auto& [box, button] : f2) {
        forms::CommandButton* pressed = button;
        // F2 presses the button beside the box, so the key and the mouse run the same handler and
        // a change to that handler covers both.
        box->KeyDown.connect([pressed](int& KeyCode, int) {
            if (KeyCode == forms::vbKeyF2)
                resume([&] { pressed->click(); });
        });
    }
    Command1.Click.connect(this, &frmAddEntry::Command1_Click);
    Command2.Click.connect(this, &frmAddEntry::Command2_Click);
    Command3.Click.connect(this, &frmAddEntry::Command3_Click);
    Command4.Click.connect(this, &frmAddEntry::Command4_Click);
    Image1.Click.connect(this, &frmAddEntry::Image1_Click);
    Command16.Click.connect(this, &frmAddEntry::Command16_Click);
    cmdAttributes.Click.connect(this, &frmAddEntry::cmdAttributes_Click);
    Command5.Click.connect(this, &frmAddEntry::Command5_Click);
}

void frmAddEntry::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    resume([&] { SetComboDropWidth(Combo3, 230); });
    // Both titles are adjusted, whichever one the mode shows. With the form 11310 wide, the left
    // edge passed is 11310 - 1570 = 9740.
    band::LargeFontsTitle(Picture1, *this, width() - 1570, 370);
    band::LargeFontsTitle(Picture2, *this, width() - 1570, 370);
}

// ---- Keys ---------------------------------------------------------------------------------------------------

// Enter goes on to the next box without a sound or a character; "|" cannot be typed into a one-line box.
void frmAddEntry::NextOnEnter(forms::Control& box, forms::Control& next, int& KeyAscii)
{
    // KeyAscii is a reference to the caller's value, so setting it to 0 is what cancels the key.
    // It is cleared before the focus moves, so the next box has no part in this key.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        // 124 is "|". The cast keeps the rule to text boxes; a list passes the key on unchanged.
        resume([&] { next.setFocus(); });
    } else if (KeyAscii == 124 && dynamic_cast<forms::TextBox*>(&box)) {
        KeyAscii = 0;
    }
}

void frmAddEntry::SelectOnFocus(forms::TextBox& box)
{
    resume([&] { box.setSelStart(0); });
    // The length comes from the trimmed text, so blanks at the end stay out of the selection:
    // "ABC" followed by two blanks selects three characters. An empty box selects nothing.
    resume([&] { box.setSelLength(static_cast<int>(vb::Trim(box.text()).size())); });
}

void frmAddEntry::Text1_GotFocus()
{
    // A locked code cannot be typed over, so the focus goes on to the name and nothing is selected
    // here.
    if (Text1.locked()) {
        resume([&] { Text1.passFocusOn(Text2); });
        return;
    }
    SelectOnFocus(Text1);
}

// Runs each time the box is left, even with the path unchanged, so a picture replaced on disk is
// read again.
void frmAddEntry::Text3_LostFocus() { ShowPreview(); }

// ---- The picture ------------------------------------------------------------------------------------------

void frmAddEntry::ShowPreview()
{
    // The path is trimmed once, and the trimmed form is used both for loading and for the shared
    // state; a box holding just blanks counts as having no logo.
    const QString path = vb::Trim(Text3.text());
    if (path.isEmpty()) {
        resume([&] { Image1.setPicture(NoLogoPicture()); });
        Shown().strLogoPath.clear();
        return;
    }
    try {
        // The resolved path serves this load alone. Text3 and strLogoPath keep the spelling that
        // was typed, so a difference in letter case on disk does not change what the entry holds.
        Image1.setPicture(forms::LoadPicture(ResolvePathCaseInsensitive(path)));
    } catch (const std::exception&) {
        // A file that is missing or no picture gets a picture of its own, which tells a bad path
        // apart from an empty one.
        resume([&] { Image1.setPicture(UnreadableLogoPicture()); });
    }
    // Reached after a failed load too: the shared path follows the box, not the success of the
    // preview.
    Shown().strLogoPath = path;
}

void frmAddEntry::Command1_Click()
{
    QString chosen;
    try {
        CD1.setInitDir(Text3.text());
        // The patterns double as the mark for "nothing chosen". The test below raises the dialog's
        // answer to capitals but not the constant, so the constant must stay in capitals or the
        // two would never match.
        CD1.setFileName(kPictureFiles);
        CD1.setFilter(QStringLiteral("IMAGE FILES"));
        CD1.setDialogTitle(QStringLiteral("Select Image File:"));
        chosen = CD1.showOpen();
    } catch (const std::exception&) {
        // A dialog that fails ends the pick here, with Text3 and the preview as they were.
        return;
    }
    // Nothing chosen: the preset patterns come back, or nothing at all after a cancel.
    if (chosen.isEmpty() || vb::UCase(vb::Trim(CD1.fileName())) == kPictureFiles)
        return;
    resume([&] { Text3.setText(CD1.fileName()); });
    // Called directly, since filling the box from code is not the same as the user leaving it and
    // the picker button may hold the focus.
    ShowPreview();
    resume([&] { Text4.setFocus(); });
    // A file on a network mount keeps the path it was picked by: every machine of the site opens the
    // share at its mount point, none by the share's own name.
}

void frmAddEntry::Image1_Click()
{
    resume([&] { ShowImageZoom(Image1.picture(), 2800, 1650); });
}

// ---- Lookups and attributes ---------------------------------------------------------------------------------

void frmAddEntry::OpenLookup(const QString& table, const QString& recordSource, forms::ComboBox& box)
{
    // The request and the answer travel through one shared record, so the table name has to be set
    // and the old result cleared before the editor opens. Without the clearing, closing the editor
    // with no choice would put the previous lookup's result, perhaps a country, into this box.
    LookupHandover& lookup = Lookup();
    lookup.strLookupTable = table;
    lookup.strLookupResult.clear();
    resume([&] { CompanyHooks().showLookupEditor(recordSource); });
    // Read straight after the hook returns, so the hook must not return before the user is done.
    // An empty result leaves the box's present choice alone.
    if (!lookup.strLookupResult.isEmpty())
        resume([&] { box.setText(lookup.strLookupResult); });
}

// The three lookups differ in the table named in the shared record, the query handed to the editor
// and the list that receives the choice.
void frmAddEntry::Command2_Click() { OpenLookup(QStringLiteral("gState"), QStringLiteral("qryState"), Combo1); }
void frmAddEntry::Command3_Click() { OpenLookup(QStringLiteral("gCountry"), QStringLiteral("qryCountry"), Combo2); }
void frmAddEntry::Command4_Click() { OpenLookup(QStringLiteral("Categories"), QStringLiteral("qryCategory"), Combo3); }

void frmAddEntry::cmdAttributes_Click()
{
    // The attributes window works on the hidden labels LH1 to LH6 of this form, so its changes
    // wait there until the entry itself is saved.
    resume([&] { CompanyHooks().editEntryAttributes(); });
}

// Closes at once: nothing is saved and no question is asked about typed text.
void frmAddEntry::Command5_Click() { unload(); }
