/*
 * Builds a table that ties ten check boxes to their titles and to functions that fetch their
 * values, then copies the ticked ones as text. Two values come from the company shown in the main
 * window and eight from text boxes of the contact form, reached through contactBoxes. The opener
 * has to fill that array before a copy, because the copy does nothing without a person's name.
 */
#include "output/frmConClip.h"

#include "common/header_band.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "platform/vb/variant.h"

#include <stdexcept>
#include <tuple>

frmConClip::frmConClip()
{
    FORMS_NAME_CONTROLS(Picture1, Picture2, picFade, Label2, Check1, Check2, Check3, Check4, Check5, Check6, Check7,
                        Check8, Check9, Check10, Command4, Command3, Command20, Command5);
    setCaption(QStringLiteral("Copy to Clipboard"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 5760, 3930);

    band::GreyHeader(Picture1, Picture2, picFade, 5880, QStringLiteral("COPY TO CLIPBOARD"), 209, 2400, 3135);
    Label2.move(120, 1140, 5400, 255);
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setFontName(QStringLiteral("Arial"));
    Label2.setFontBold(true);
    Label2.setCaption(QStringLiteral("Select the fields you want to copy:"));

    auto company = [](ShownField field) {
        return [field] { return ShownText(field); };
    };
    // Captures this and the index, not the text box, since contactBoxes is still all null while
    // the constructor runs. The throw for a null entry makes ClipboardLines leave the line out
    // instead of following a null pointer.
    auto box = [this](std::size_t index) {
        return [this, index] {
            if (!contactBoxes[index])
                throw std::runtime_error("no contact form");
            return contactBoxes[index]->text();
        };
    };
    // The order here is the order of the boxes and of the copied lines. The numbers given to box()
    // must match the opener's order in contactBoxes, 0 for the name up to 7 for the notes.
    fields_ = {
        {&Check1, "Company Name", false, "COMPANY NAME: ", company(ShownField::Name)},
        {&Check2, "Company Code", false, "COMPANY CODE: ", company(ShownField::Code)},
        {&Check3, "Full Name", true, "FULL NAME: ", box(0)},
        {&Check4, "Title / Position", true, "TITLE / POSITION: ", box(1)},
        {&Check5, "Home Telephone", true, "HOME #: ", box(2)},
        {&Check6, "Work Number / Extension", true, "WORK # / EXTENSION: ", box(3)},
        {&Check7, "Cellular Number", true, "CELLULAR #: ", box(4)},
        {&Check8, "Pager Number / PIN", true, "PAGER # / PIN: ", box(5)},
        {&Check9, "E-Mail Address", true, "E-MAIL: ", box(6)},
        {&Check10, "Notes", true, "NOTES: ", box(7)},
    };
    // Ten boxes at five a column: Check6 has index 5, so it heads the second column at 240 + 2760
    // = 3000.
    PlaceClipFields(fields_, 240, 1440, 2760, 5);

    const std::initializer_list<std::tuple<forms::CommandButton*, const char*, const char*, double>> buttons{
        {&Command4, "ALL", "Click to select all fields.", 120},
        {&Command3, "NONE", "Click to deselect all fields.", 780},
        {&Command20, "COPY", "Click to copy the selected information to your clipboard.", 4300},
        {&Command5, "X", "Click to close the copy screen.", 4960},
    };
    for (const auto& [button, glyph, tip, left] : buttons) {
        button->move(left, 2955, 580, 480);  // under the fifth row of boxes, which ends at 2895
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        button->setToolTipText(QString::fromLatin1(tip));
    }
    Command5.setCancel(true);

    Load.connect(this, &frmConClip::Form_Load);
    Command4.Click.connect(this, &frmConClip::Command4_Click);
    Command3.Click.connect(this, &frmConClip::Command3_Click);
    Command20.Click.connect(this, &frmConClip::Command20_Click);
    Command5.Click.connect(this, &frmConClip::Command5_Click);
}

void frmConClip::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, width() - 940, 370);
}

void frmConClip::Command4_Click()
{
    for (const ClipField& field : fields_)
        resume([&] { field.box->setValue(forms::vbChecked); });
}

void frmConClip::Command3_Click()
{
    for (const ClipField& field : fields_)
        resume([&] { field.box->setValue(forms::vbUnchecked); });
}

void frmConClip::Command20_Click()
{
    // Tested before the clipboard is cleared, so without a person's name the user's earlier
    // clipboard content survives and no question appears.
    if (!contactBoxes[0] || vb::Trim(contactBoxes[0]->text()).isEmpty())
        return;
    resume([&] { forms::clipboard().clear(); });
    const bool titled = AskForFieldTitles();
    // Built after the question is answered, from what the boxes hold then. With no field ticked
    // the text is empty.
    const QString text = ClipboardLines(fields_, titled);
    resume([&] { forms::clipboard().setText(text); });
}

void frmConClip::Command5_Click()
{
    unload();
}
