/*
 * Offers the fields of the company shown in the main window as check boxes and copies the ticked
 * ones as text. Seventeen fields go through the shared table fields_ and ClipboardLines; the
 * attributes have one box of their own, Check18, because they yield several lines. That box is
 * therefore placed, ticked, cleared and copied by separate steps beside the table.
 * ShowCompanyClipboard sets the header picture and then runs the dialog modally.
 */
#include "output/frmMainClip.h"

#include "common/header_band.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "platform/vb/variant.h"

#include <array>
#include <tuple>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Returns a function instead of the text, so the label is read at the copy and not when the dialog
// is built.
std::function<QString()> labelOf(ShownField field)
{
    return [field] { return ShownText(field); };
}

}  // namespace

frmMainClip::frmMainClip()
{
    FORMS_NAME_CONTROLS(Picture1, Picture2, picFade, Label2, Check1, Check17, Check2, Check3, Check4, Check5,
                        Check6, Check7, Check8, Check9, Check10, Check11, Check12, Check13, Check14, Check15,
                        Check16, Check18, Command4, Command3, Command20, Command5);
    setCaption(QStringLiteral("Copy to Clipboard"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 5760, 5310);

    band::GreyHeader(Picture1, Picture2, picFade, 5880, QStringLiteral("COPY TO CLIPBOARD"), 209, 2400, 3135);
    Label2.move(120, 1140, 5400, 255);
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setFontName(QStringLiteral("Arial"));
    Label2.setFontBold(true);
    Label2.setCaption(QStringLiteral("Select the fields you want to copy:"));

    // Position in this table, not the number in a box's name, decides the place on screen and the
    // order of the lines: Check17 comes second, right after the company name.
    fields_ = {
        {&Check1, "Company Name", true, "COMPANY NAME: ", labelOf(ShownField::Name)},
        {&Check17, "Company Code", false, "COMPANY CODE: ", labelOf(ShownField::Code)},
        {&Check2, "Address (1)", true, "ADDRESS (1): ", labelOf(ShownField::Address1)},
        {&Check3, "Address (2)", true, "ADDRESS (2): ", labelOf(ShownField::Address2)},
        {&Check4, "City", true, "CITY: ", labelOf(ShownField::City)},
        {&Check5, "State / Province", true, "STATE / PROVINCE: ", labelOf(ShownField::State)},
        {&Check6, "Zip Code", true, "ZIP CODE: ", labelOf(ShownField::ZipCode)},
        {&Check7, "Country", true, "COUNTRY: ", labelOf(ShownField::Country)},
        {&Check8, "Telephone Number", true, "TELEPHONE NUMBER: ", labelOf(ShownField::Telephone)},
        {&Check9, "Alternate Telephone Number", true, "ALT. TELEPHONE NUMBER: ", labelOf(ShownField::AltPhone)},
        {&Check10, "Fax Number", true, "FAX NUMBER: ", labelOf(ShownField::Fax)},
        {&Check11, "Pager Number", true, "PAGER NUMBER: ", labelOf(ShownField::Pager)},
        {&Check12, "Cellular Number", true, "CELLULAR NUMBER: ", labelOf(ShownField::Cell)},
        {&Check13, "Web Site Address", true, "WEB SITE: ", labelOf(ShownField::WebSite)},
        {&Check14, "E-Mail Address", true, "E-MAIL: ", labelOf(ShownField::EMail)},
        {&Check15, "Category", false, "CATEGORY: ", labelOf(ShownField::Category)},
        {&Check16, "Notes", true, "NOTES: ", [] { return ShownNotes(); }},
    };
    // The copy exists only for the layout. Check18 has no value function, so it must stay out of
    // fields_, where ClipboardLines would call an empty function. As index 17 at nine a column it
    // lands in column 1, row 8, at 1440 + 8 * 300 = 3840, and ends at 4095, above the buttons at
    // 4260.
    std::vector<ClipField> boxes = fields_;
    boxes.push_back({&Check18, "Attributes", true, "", nullptr});
    PlaceClipFields(boxes, 240, 1440, 2760, 9);

    const std::initializer_list<std::tuple<forms::CommandButton*, const char*, const char*, double>> buttons{
        {&Command4, "ALL", "Click to select all fields.", 120},
        {&Command3, "NONE", "Click to deselect all fields.", 780},
        {&Command20, "COPY", "Click to copy the selected entry information to your clipboard.", 4300},
        {&Command5, "X", "Click to close the copy screen.", 4960},
    };
    for (const auto& [button, glyph, tip, left] : buttons) {
        button->move(left, 4260, 580, 480);
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        button->setToolTipText(QString::fromLatin1(tip));
    }
    // Enter copies and Esc closes, without the mouse.
    Command20.setDefault(true);
    Command5.setCancel(true);

    Load.connect(this, &frmMainClip::Form_Load);
    Command4.Click.connect(this, &frmMainClip::Command4_Click);
    Command3.Click.connect(this, &frmMainClip::Command3_Click);
    Command20.Click.connect(this, &frmMainClip::Command20_Click);
    Command5.Click.connect(this, &frmMainClip::Command5_Click);
}

void frmMainClip::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, 2770, 370);
}

void frmMainClip::Command4_Click()
{
    for (const ClipField& field : fields_)
        resume([&] { field.box->setValue(forms::vbChecked); });
    // Check18 is not in fields_, so the loop does not reach it.
    resume([&] { Check18.setValue(forms::vbChecked); });
}

void frmMainClip::Command3_Click()
{
    for (const ClipField& field : fields_)
        resume([&] { field.box->setValue(forms::vbUnchecked); });
    resume([&] { Check18.setValue(forms::vbUnchecked); });
}

void frmMainClip::Command20_Click()
{
    resume([&] { forms::clipboard().clear(); });
    const bool titled = AskForFieldTitles();
    QString text = ClipboardLines(fields_, titled);
    // The attribute lines follow the table's lines, so they come after the notes.
    if (Check18.value() == forms::vbChecked)
        text += attributeLines(titled);
    resume([&] { forms::clipboard().setText(text); });
}

void frmMainClip::Command5_Click()
{
    unload();
}

// The two forms leave out different lines: a titled copy drops attributes whose caption is
// "(Undefined)" but keeps those with an empty value, while an untitled copy drops blank values and
// pays no heed to captions.
QString frmMainClip::attributeLines(bool titled)
{
    const QStringList values = ShownAttributes();
    QString text;
    if (titled) {
        std::array<QString, 6> captions;
        // If the hook throws, the six captions stay empty and the values are still copied.
        resume([&] { captions = ClipboardHooks().applyAttributeHeaders(); });
        // A caption "Region:" with the value "North" gives "REGION: North". values.value() returns
        // an empty string past the end of the list, so fewer than six values do no harm.
        for (std::size_t n = 0; n < captions.size(); ++n)
            if (vb::Trim(captions[n]) != QLatin1String("(Undefined)"))
                text += vb::UCase(captions[n]) + QLatin1Char(' ') + values.value(static_cast<qsizetype>(n)) + kCrLf;
    } else {
        for (const QString& value : values)
            if (!vb::Trim(value).isEmpty())
                text += value + kCrLf;
    }
    return text;
}

void ShowCompanyClipboard()
{
    // The picture has to be copied first, as the modal show returns only after the dialog is
    // closed.
    frmMainClip& clip = forms::get<frmMainClip>();
    band::CopyLogo<frmMain>(clip.Picture1);
    clip.show(forms::vbModal);
}
