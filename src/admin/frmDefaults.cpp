/*
 * Edits the defaults for notes, startup, the call timer and report output. ShowDefaults fills the
 * controls from the settings in memory and keeps the same settings in `shown`; on SAVE, values()
 * reads the controls under the same names, and the entries that differ are stored. Memory is
 * brought up to date after the store has succeeded, so a failed save leaves it alone. Colours are
 * held in the swatches' back colours, which loading, picking, resetting and saving all use. RESET
 * changes the controls and stores nothing by itself.
 */
#include "admin/frmDefaults.h"

#include "common/header_band.h"
#include "admin/admin_neighbours.h"
#include "admin/admin_windows.h"
#include "admin/frmAdmin.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <tuple>

namespace {

// The leading blank is part of the entry. It sorts the entry ahead of the named categories, and
// text without it would not match when the list is set.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");
// The colour the dialog starts from: reading it back means nothing was chosen.
constexpr forms::Color kMarker = forms::RGB(20, 10, 30);

// Settings hold colours as decimal text, so a swatch set to 8388608 is written as "8388608", the
// form showColour reads back.
QString colourText(forms::Color colour) { return QString::number(colour); }

// A colour setting's number; one that is no number leaves the swatch as it was.
void showColour(forms::PictureBox& swatch, const QString& setting)
{
    resume([&] { swatch.setBackColor(static_cast<forms::Color>(vb::Variant(setting).toLong())); });
}

// The number the text begins with, as decimal text ("007" is "7").
QString numberIn(const QString& text) { return vb::Variant(vb::Val(text)).toText(); }

}  // namespace

frmDefaults::frmDefaults()
{
    FORMS_NAME_CONTROLS(Shape1, Picture1, Picture2, picFade, Label1, Text1, Label2, Combo1, Label3, Combo2, Label4,
                        Check1, Label5, Picture3, Command1, Label6, Picture4, Command2, Label7, Text2, Label8, Text3,
                        Label9, Picture5, Command3, Label10, Picture6, Command4, Label11, Picture7, Command6, Label12,
                        Picture8, Command7, Label13, Picture9, Command8, Command16, Command9, Command10, Command5);
    setCaption(QStringLiteral("Defaults"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    SetClientSize(*this, 6480, 7020);

    band::NavyTitleHeader(Shape1, Picture1, Picture2, picFade, 6480, QStringLiteral("DEFAULTS"), 5040, 330, 1320);

    // Row r starts at 1260 + 390 * r, so row 6 is at 3600. The labels, fields and swatches below
    // all use this grid.
    constexpr double kRow = 390;
    constexpr double kFirst = 1260;
    constexpr double kField = 3120;
    const std::initializer_list<std::tuple<forms::Label*, const char*>> labels{
        {&Label1, "Default note font size:"}, {&Label2, "Startup Category:"},     {&Label3, "Default Country:"},
        {&Label4, "Show Inactive watermark:"}, {&Label5, "Call Timer background:"}, {&Label6, "Call Timer foreground:"},
        {&Label7, "Report output font size:"}, {&Label8, "Default column width:"},  {&Label9, "Report background:"},
        {&Label10, "Report foreground:"},      {&Label11, "Heading background:"},   {&Label12, "Heading foreground:"},
        {&Label13, "Output background:"}};
    // A label's place in the table above is its row. The fields name their rows by number, so
    // moving a label means changing those numbers too: Label7 is seventh, hence row 6 for Text2.
    int row = 0;
    for (const auto& [label, caption] : labels) {
        label->setBackStyle(forms::vbTransparent);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontSize(8.25);
        label->setFontBold(true);
        label->setAlignment(forms::vbRightJustify);
        label->setCaption(QString::fromLatin1(caption));
        label->move(120, kFirst + row++ * kRow + 30, 2880, 210);
    }
    const auto rowTop = [&](int r) { return kFirst + r * kRow; };

    // Each entry gives the box, its row, the most characters it takes, its width and its tooltip.
    const std::initializer_list<std::tuple<forms::TextBox*, int, int, double, const char*>> boxes{
        {&Text1, 0, 3, 615, "Default font size for notes."},
        {&Text2, 6, 2, 615, "Default font size for report output."},
        {&Text3, 7, 5, 975, "Default column width for report output."}};
    for (const auto& [box, r, length, width, tooltip] : boxes) {
        box->setFontName(QStringLiteral("Arial"));
        box->setFontSize(8.25);
        box->setMaxLength(length);
        box->setToolTipText(QString::fromLatin1(tooltip));
        box->move(kField, rowTop(r) - 15, width, 315);
        // One handler serves the three boxes, since each takes a whole number.
        box->KeyPress.connect(this, &frmDefaults::digitsOnly);
    }
    Combo1.setToolTipText(QStringLiteral("Click to set default startup category."));
    Combo2.setToolTipText(QStringLiteral("Click to select default country setting."));
    for (forms::ComboBox* list : {&Combo1, &Combo2}) {
        // A drop-down list accepts nothing but its own entries, which is why ShowDefaults has to
        // see both lists filled before it selects anything.
        list->setStyle(forms::vbComboDropdownList);
        list->setSorted(true);
        list->setFontName(QStringLiteral("Arial"));
        list->setFontSize(8.25);
    }
    Combo1.move(kField, rowTop(1) - 15, 3240, 315);
    Combo2.move(kField, rowTop(2) - 15, 3240, 315);
    Check1.setCaption(QStringLiteral("Yes"));
    Check1.setFontName(QStringLiteral("Arial"));
    Check1.setFontSize(8.25);
    Check1.setToolTipText(QStringLiteral("Enable / Disable inactive watermark."));
    Check1.move(kField, rowTop(3), 1200, 255);

    // Each caption marks a different letter as its access key: H, A, N, G, C and E. The word has
    // six letters, so the seventh button goes without.
    const std::initializer_list<std::tuple<forms::PictureBox*, forms::CommandButton*, int, const char*, const char*>> swatches{
        {&Picture3, &Command1, 4, "C&HANGE", "Click to select Call Timer background color."},
        {&Picture4, &Command2, 5, "CH&ANGE", "Click to select Call Timer foreground color."},
        {&Picture5, &Command3, 8, "CHA&NGE", "Click to select report background color."},
        {&Picture6, &Command4, 9, "CHAN&GE", "Click to select report foreground color."},
        {&Picture7, &Command6, 10, "&CHANGE", "Click to select heading background color."},
        {&Picture8, &Command7, 11, "CHANG&E", "Click to select heading foreground color."},
        {&Picture9, &Command8, 12, "CHANGE", "Click to select output background color."}};
    for (const auto& [swatch, button, r, caption, tooltip] : swatches) {
        swatch->move(kField, rowTop(r) - 15, 615, 315);
        // A starting colour until ShowDefaults puts in the stored one. A colour setting that is no
        // number leaves whatever the swatch shows at that point.
        swatch->setBackColor(forms::vbWhite);
        button->setCaption(QString::fromLatin1(caption));
        button->setFontName(QStringLiteral("Arial"));
        button->setFontSize(8.25);
        button->setToolTipText(QString::fromLatin1(tooltip));
        button->move(kField + 735, rowTop(r) - 15, 1095, 315);
        // The handler runs long after this loop, so it captures the pointer by value. The plain
        // local is needed because a structured binding cannot be captured in a lambda before
        // C++20.
        forms::PictureBox* target = swatch;
        button->Click.connect([this, target] { pickColour(*target); });
    }

    artwork::GlyphButton(Command16, QStringLiteral("SAVE"), 33, 26);
    Command16.setToolTipText(QStringLiteral("Click to save default settings."));
    Command16.move(120, 6420, 580, 480);
    Command9.setCaption(QStringLiteral("RESET"));
    Command9.setFontName(QStringLiteral("Arial"));
    Command9.setFontSize(8.25);
    Command9.setToolTipText(QStringLiteral("Click to reset settings to their default values."));
    Command9.move(840, 6480, 1095, 375);
    artwork::GlyphButton(Command10, QStringLiteral("@"), 33, 26);
    Command10.setToolTipText(QStringLiteral("Configure manual e-mail parameters."));
    Command10.move(5040, 6420, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Click to close the defaults screen."));
    Command5.setCancel(true);
    Command5.move(5760, 6420, 580, 480);

    Load.connect(this, &frmDefaults::Form_Load);
    Command16.Click.connect(this, &frmDefaults::Command16_Click);
    Command9.Click.connect(this, &frmDefaults::Command9_Click);
    Command10.Click.connect(this, &frmDefaults::Command10_Click);
    Command5.Click.connect(this, &frmDefaults::Command5_Click);
}

// Sets up what depends on the window being built. Combo1's entries do not come from a query here,
// unlike the countries; ShowDefaults asks for the categories before it selects one.
void frmDefaults::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    resume([&] { Combo1.setDropDownHeight(300); });
    resume([&] { Combo2.setDropDownHeight(300); });
    band::LargeFontsTitle(Picture2, *this, scaleWidth() - Picture2.width() - 190, 360);
    // what the settings and category loads wrote while the window was not built
    SettingsScreenHooks().defaults.pending.applyTo(settingsControls());
}

void frmDefaults::LoadCountries()
{
    // Clearing the list loses the choice, so it is remembered here and put back after the reload.
    const QString chosen = Combo2.text();
    RunDatabaseOperation(QStringLiteral("PL329"), QStringLiteral("Retrieval Error"),
                         QStringLiteral("Could not retrieve data from database."), [&](DbSession& s) {
                             // Part of the operation, so running it again starts from an empty
                             // list instead of adding each country a second time.
                             Combo2.clear();
                             dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
                             dao::Recordset rs =
                                 db.openRecordset(QStringLiteral("SELECT Country FROM gCountry order by Country ASC"));
                             // Entries are trimmed and upper-cased, which is the spelling RESET
                             // uses for its country. A null country becomes an empty entry.
                             for (; !rs.eof(); rs.moveNext())
                                 Combo2.addItem(vb::UCase(vb::Trim(rs[QStringLiteral("Country")].textOrEmpty())));
                         });
    resume([&] {
        if (!chosen.isEmpty())
            Combo2.setText(chosen);
    });
}

void frmDefaults::digitsOnly(int& KeyAscii)
{
    // Setting the code to 0 cancels the key. Digits are 48 to 57, and codes up to 10 pass so that
    // Backspace (8) works; a minus sign (45) or a point (46) is dropped. Text that arrives without
    // key presses is not filtered, so SAVE still reads the boxes through Val.
    if (KeyAscii > 10 && (KeyAscii < 48 || KeyAscii > 57))
        KeyAscii = 0;
}

void frmDefaults::pickColour(forms::PictureBox& swatch)
{
    // Set before each use, because the dialog object would otherwise still hold the colour picked
    // for another swatch.
    resume([&] { CD1.setColor(kMarker); });
    resume([&] { CD1.showColor(); });
    // A cancelled or failed dialog leaves the marker in place, and the swatch then keeps its
    // colour.
    if (CD1.color() != kMarker)
        resume([&] { swatch.setBackColor(CD1.color()); });
}

// Runs in a fixed order: check the note size, correct the report sizes, copy the controls, store
// the differences, then update memory and close. Every early return comes before memory is
// touched.
void frmDefaults::Command16_Click()
{
    const double noteSize = vb::Val(Text1.text());
    // Both limits are allowed. An empty box reads as 0 and is refused, with the focus put back on
    // it.
    if (noteSize < 5 || noteSize > 200) {
        forms::MsgBox(QStringLiteral("Invalid font size. You may select a value between 5 and 200."),
                      forms::vbOKOnly | forms::vbCritical, QStringLiteral("Invalid Value"));
        resume([&] { Text1.setFocus(); });
        return;
    }
    // The report sizes are corrected rather than refused. The new text goes into the box itself
    // because values() reads the box again for the store; changing a local copy alone would save
    // the old text.
    if (vb::Val(Text2.text()) < 1)
        Text2.setText(QStringLiteral("8"));
    if (vb::Val(Text3.text()) < 1)
        Text3.setText(QStringLiteral("2500"));

    // Normalised to the leading number, so "012" is kept as "12", the same form that values()
    // stores.
    const QString outFont = numberIn(Text2.text());
    const QString cellWidth = numberIn(Text3.text());
    const QString category = Combo1.text();
    const QString country = Combo2.text();
    const forms::Color callBG = Picture3.backColor(), callFG = Picture4.backColor();
    const QString outBG = colourText(Picture5.backColor()), outFG = colourText(Picture6.backColor()),
                  outBG2 = colourText(Picture7.backColor()), outFG2 = colourText(Picture8.backColor()),
                  repBG = colourText(Picture9.backColor());
    const bool watermark = Check1.value() == forms::vbChecked;

    // Comparing with `shown` means that an untouched setting is not written, so a change made to
    // it elsewhere in the meantime is not overwritten. StoreSettings is given the texts for its
    // own failure box.
    const bool saved = StoreSettings(SettingsTable::Security, ChangedSettings(shown, values()), QStringLiteral("PL352"),
                                     QStringLiteral("Update Failed"), QStringLiteral("Could not update database."));
    if (!saved)
        return;  // its box is shown; the screen stays open with what was set, and memory as it was

    // From here on the store has succeeded, and the running program takes over the same values.
    Settings& st = AppSettings();
    st.strOutCellWidth = cellWidth;
    st.strOutFont = outFont;
    // The call timer colours are numbers in memory, while the report colours are decimal text,
    // hence the cast here and colourText for the others.
    st.lngCallBG = static_cast<int32_t>(callBG);
    st.lngCallFG = static_cast<int32_t>(callFG);
    st.strOutBG = outBG;
    st.strOutBG2 = outBG2;
    st.strOutFG = outFG;
    st.strOutFG2 = outFG2;
    st.strRepBG = repBG;
    st.strStCat = category;
    st.strStCountry = country;
    st.intWMark = watermark ? 1 : 0;
    st.strNoteFont = vb::Trim(Text1.text());
    // The note box of the main window changes at once, without waiting for the settings to be
    // loaded again.
    resume([&] { forms::get<frmMain>().Text1.setFontSize(noteSize); });
    WriteHostLog(QStringLiteral("Updated default settings."));
    if (!st.blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Defaults successfully saved."), forms::vbOKOnly | forms::vbInformation,
                      QStringLiteral("Success"));
    resume([&] { unload(); });
}

SettingValues frmDefaults::values() const
{
    // The names and the text form have to match those ShowDefaults puts in `shown`. Numbers pass
    // through numberIn on both sides, so a stored "08" and a box reading "08" both become "8" and
    // do not count as a change.
    return {{QStringLiteral("NoteFont"), numberIn(Text1.text())},
            {QStringLiteral("StCat"), Combo1.text()},
            {QStringLiteral("StCountry"), Combo2.text()},
            {QStringLiteral("CallBG"), colourText(Picture3.backColor())},
            {QStringLiteral("CallFG"), colourText(Picture4.backColor())},
            {QStringLiteral("OutBG"), colourText(Picture5.backColor())},
            {QStringLiteral("OutFG"), colourText(Picture6.backColor())},
            {QStringLiteral("OutBG2"), colourText(Picture7.backColor())},
            {QStringLiteral("OutFG2"), colourText(Picture8.backColor())},
            {QStringLiteral("RepBG"), colourText(Picture9.backColor())},
            {QStringLiteral("OutFont"), numberIn(Text2.text())},
            {QStringLiteral("OutCellWidth"), numberIn(Text3.text())},
            {QStringLiteral("WMark"), Check1.value() == forms::vbChecked ? QStringLiteral("1") : QStringLiteral("0")}};
}

// Each control is set in its own resume, so one that refuses its value, such as a list without
// that entry, does not stop the rest. Closing without SAVE drops all of it.
void frmDefaults::Command9_Click()
{
    resume([&] { Text1.setText(QStringLiteral("8")); });
    resume([&] { Text2.setText(QStringLiteral("8")); });
    resume([&] { Combo1.setText(kAllCategories); });
    resume([&] { Combo2.setText(QStringLiteral("UNITED STATES OF AMERICA")); });
    resume([&] { Check1.setValue(forms::vbChecked); });
    resume([&] { Picture3.setBackColor(8388608); });
    resume([&] { Picture4.setBackColor(16777215); });
    resume([&] { Text3.setText(QStringLiteral("1200")); });
    resume([&] { Picture5.setBackColor(16777215); });
    resume([&] { Picture6.setBackColor(8388608); });
    resume([&] { Picture7.setBackColor(16711680); });
    resume([&] { Picture8.setBackColor(16777215); });
    resume([&] { Picture9.setBackColor(16777215); });
}

void frmDefaults::Command10_Click()
{
    // The administrator check is made again for this step. The two pictures are handed over so
    // that the mail window can carry the same header.
    if (RequireAdministrator())
        resume([&] { AdminHooks().mailParameters(Picture1.picture(), picFade.picture()); });
}

// Leaves without asking. Edits live in the controls until SAVE, so neither the database nor the
// settings in memory have changed.
void frmDefaults::Command5_Click() { unload(); }

void ShowDefaults(const forms::Picture& header)
{
    if (!RequireAdministrator())
        return;
    const Settings& st = AppSettings();
    // Comes before Combo1 is set below, because a category can be selected only once it is in the
    // list.
    RefreshAfterCompanyChange(CompanyChange::categoriesWanted());
    frmDefaults& screen = forms::get<frmDefaults>();
    resume([&] { screen.LoadCountries(); });
    // Adds a blank entry so that no default country can be chosen. It has to follow LoadCountries,
    // which clears the list.
    resume([&] { screen.Combo2.addItem(QStringLiteral(" ")); });
    resume([&] {
        // A blank setting selects nothing here instead of looking for an entry that reads as
        // empty.
        if (!vb::Trim(st.strStCountry).isEmpty())
            screen.Combo2.setText(st.strStCountry);
    });
    resume([&] { screen.Picture1.setPicture(header); });
    resume([&] { screen.Combo1.setText(st.strStCat); });
    resume([&] { screen.Text3.setText(st.strOutCellWidth); });
    resume([&] { screen.Text1.setText(st.strNoteFont); });
    resume([&] { screen.Picture3.setBackColor(st.lngCallBG); });
    resume([&] { screen.Picture4.setBackColor(st.lngCallFG); });
    // The report colours come as text and go through showColour, which copes with a setting that
    // is no number; the call timer colours above are numbers already.
    showColour(screen.Picture5, st.strOutBG);
    showColour(screen.Picture6, st.strOutFG);
    showColour(screen.Picture7, st.strOutBG2);
    showColour(screen.Picture8, st.strOutFG2);
    showColour(screen.Picture9, st.strRepBG);
    resume([&] { screen.Text2.setText(st.strOutFont); });
    // Exactly 1 ticks the box; any other stored number counts as off, and `shown` below treats it
    // the same way.
    resume([&] { screen.Check1.setValue(st.intWMark == 1 ? forms::vbChecked : forms::vbUnchecked); });
    // With no startup category selected, the list falls back to all categories. `shown` keeps the
    // setting as loaded, so if that was empty, the next SAVE sees a difference and stores the
    // fallback.
    resume([&] {
        if (vb::Trim(screen.Combo1.text()).isEmpty())
            screen.Combo1.setText(kAllCategories);
    });
    // The settings as loaded, which the screen shows: a save stores the values that differ from them.
    screen.shown = {{QStringLiteral("NoteFont"), numberIn(st.strNoteFont)},
                    {QStringLiteral("StCat"), st.strStCat},
                    {QStringLiteral("StCountry"), st.strStCountry},
                    {QStringLiteral("CallBG"), colourText(static_cast<forms::Color>(st.lngCallBG))},
                    {QStringLiteral("CallFG"), colourText(static_cast<forms::Color>(st.lngCallFG))},
                    {QStringLiteral("OutBG"), st.strOutBG},
                    {QStringLiteral("OutFG"), st.strOutFG},
                    {QStringLiteral("OutBG2"), st.strOutBG2},
                    {QStringLiteral("OutFG2"), st.strOutFG2},
                    {QStringLiteral("RepBG"), st.strRepBG},
                    {QStringLiteral("OutFont"), numberIn(st.strOutFont)},
                    {QStringLiteral("OutCellWidth"), numberIn(st.strOutCellWidth)},
                    {QStringLiteral("WMark"), st.intWMark == 1 ? QStringLiteral("1") : QStringLiteral("0")}};
    // The modal show does not return until the screen closes, and SAVE runs during it, so the
    // controls and `shown` must be complete by this point.
    resume([&] { screen.show(forms::vbModal); });
}
