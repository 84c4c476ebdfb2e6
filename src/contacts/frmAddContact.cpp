/*
 * Builds the contact form, wires its controls, and runs its save and its steps to the previous or
 * next person. The boxes are filled by LoadContact or by hand, and valuesToStore turns them into
 * the list that SaveContact writes. ContactState carries the mode, the company and the loaded
 * person between the openers, the loader and the save. Command16_Click turns each save outcome
 * into a message, a refresh of the main window, or a closed or emptied form. Browsing moves the
 * main window's selection first and then loads from it.
 */
#include "contacts/frmAddContact.h"

#include "browser/access_rights.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "browser/frmTimer.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/stored_text.h"
#include "companies/last_update.h"
#include "contacts/contact_save.h"
#include "contacts/contact_state.h"
#include "contacts/contacts.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <array>
#include <optional>
#include <tuple>

namespace {

using forms::RGB;
const QString kCrLf = QStringLiteral("\r\n");
constexpr forms::Color kNavy = RGB(0, 0, 128);
constexpr forms::Color kGrey224 = RGB(224, 224, 224);

frmMain& main() { return forms::get<frmMain>(); }

// A VB command button shows its picture only in the graphical style, so the style is set along
// with the face. The face is smaller than the button: 555 by 375 twips is 37 by 25 pixels at 15
// twips each, and the callers pass 31 by 19, which leaves 3 pixels on each side.
void glyphButton(forms::CommandButton& button, const QString& glyph, int widthPx, int heightPx)
{
    button.setStyle(forms::vbButtonGraphical);
    button.setPicture(artwork::ButtonFace(glyph, widthPx, heightPx));
}

// The picture is made on the first call and then shared by imgPic and Image1.
const forms::Picture& noImage()
{
    static const forms::Picture picture = artwork::NoImage();
    return picture;
}

void fieldLabel(forms::Label& label, const char* caption, double top)
{
    label.move(120, top, 2295, 300);
    label.setBackColor(kNavy);
    label.setForeColor(forms::vbWhite);
    label.setFontName(QStringLiteral("Arial"));
    label.setFontSize(8.25);
    label.setFontBold(true);
    label.setCaption(QString::fromLatin1(caption));
}

void fieldBox(forms::TextBox& box, int maxLength, const char* tip, double top)
{
    box.move(2460, top, 4140, 300);
    box.setFontName(QStringLiteral("Arial"));
    box.setFontSize(8.25);
    box.setMaxLength(maxLength);
    box.setToolTipText(QString::fromLatin1(tip));
}

// The box of 255 twips is exactly the 17 pixels of its face at 15 twips a pixel, so nothing is cut
// off. The navy passed to ButtonFace matches the label bar that the notes tools sit beside.
void smallPicture(forms::PictureBox& box, const char* glyph, const char* tip, double left, double top)
{
    box.move(left, top, 255, 255);
    box.setBorderStyle(forms::vbBSNoBorder);
    box.setMousePointer(forms::vbCustom);
    box.setPicture(artwork::ButtonFace(QString::fromLatin1(glyph), 17, 17, kNavy));
    box.setToolTipText(QString::fromLatin1(tip));
}

}  // namespace

// The controls are set up before any handler is attached, so the settings made in design reach no
// handler of this form.
frmAddContact::frmAddContact()
{
    design();
    connectEvents();
}

void frmAddContact::design()
{
    setCaption(QStringLiteral("Contact Information"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(kGrey224);
    move(0, 0, 9360, 8280);

    band::GreyHeader(Picture1, Picture2, picFade, 9480, QStringLiteral("CONTACT INFORMATION"), 209, 6000, 3135);
    Label10.move(120, 1110, 9015, 330);
    Label10.setBackColor(forms::vbBlack);
    Label10.setForeColor(forms::vbWhite);
    Label10.setFontName(QStringLiteral("Arial"));
    Label10.setFontSize(12);
    Label10.setFontBold(true);
    Label10.setAlignment(forms::vbCenter);

    // The order of the rows is the order on screen. Each label stands with its own box and length
    // limit, so a row can be moved without touching the loop below.
    const std::array<std::tuple<forms::Label*, const char*, forms::TextBox*, int, const char*>, 7> fields{{
        {&Label2, " Full Name: ", &Text1, 50, "Enter the name of the contact here."},
        {&Label7, " Title / Position: ", &Text2, 50, "Enter the contact's title / position  here."},
        {&Label1, " Home Telephone: ", &Text3, 30, "Enter the contact's home phone number here."},
        {&Label6, " Work Number / Extension: ", &Text4, 30, "Enter the contact's work number / extension here."},
        {&Label3, " Cellular Number: ", &Text5, 30, "Enter the contact's cellular number here."},
        {&Label4, " Pager Number / PIN: ", &Text6, 30, "Enter the contact's pager number / PIN here."},
        {&Label5, " E-Mail Address:", &Text7, 80, "Enter the contact's e-mail address here."},
    }};
    // Rows are 390 apart and 300 high. The first is at 1560 and the seventh at 1560 + 6 * 390 =
    // 3900, so it ends at 4200, clear of the notes label at 4380.
    double top = 1560;
    for (const auto& [label, caption, box, maxLength, tip] : fields) {
        fieldLabel(*label, caption, top);
        fieldBox(*box, maxLength, tip, top);
        top += 390;
    }
    // Needs Text7 already placed by the loop above. The offset of 22 centres the 255 high icon on
    // the 300 high box. The "@" face is replaced at once by the mail icon; the call is made for
    // the place, pointer and tip.
    smallPicture(Picture25, "@", "Click to send e-mail.", 6630, Text7.top() + 22);
    static const forms::Picture mail = artwork::MailIcon();
    Picture25.setPicture(mail);

    Label8.move(120, 4380, 8100, 285);
    Label8.setBackColor(kNavy);
    Label8.setForeColor(forms::vbWhite);
    Label8.setFontName(QStringLiteral("Arial"));
    Label8.setFontSize(8.25);
    Label8.setFontBold(true);
    Label8.setCaption(QStringLiteral("Notes / Additional Information:"));
    smallPicture(Picture11, "+", "Increase font size.", 8280, 4395);
    smallPicture(Picture8, "-", "Decrease font size.", 8580, 4395);
    smallPicture(Picture9, "=", "Return font size to default setting.", 8880, 4395);
    Text8.setMultiLine(true);
    Text8.setScrollBars(forms::vbVertical);
    Text8.setFontName(QStringLiteral("Arial"));
    Text8.setFontSize(8.25);
    Text8.move(120, 4680, 9015, 1920);
    Text8.setToolTipText(QStringLiteral("Notes / Additional Information"));
    // At 9600 the box lies below the form's height of 8280, so it is never in view. It carries the
    // picture path as text for valuesToStore to read.
    grafic.move(120, 9600, 4000, 300);
    grafic.setMaxLength(255);
    grafic.setEnabled(false);
    grafic.setBuddyName(QStringLiteral("Picture path"));

    imgPic.move(6840, 1560, 2355, 2130);
    imgPic.setStretch(true);
    imgPic.setBorderStyle(forms::vbBSFixedSingle);
    imgPic.setMousePointer(forms::vbCustom);
    imgPic.setToolTipText(QStringLiteral("Contact image. Click to view image at normal size."));
    imgPic.setPicture(noImage());
    // Image1 and Image2 are hidden stores of pictures: Image1 is copied into imgPic when there is
    // no picture, Image2 when the picture file cannot be loaded.
    Image1.move(120, 9000, 1275, 795);
    Image1.setStretch(true);
    Image1.setPicture(noImage());
    Image1.setVisible(false);
    Image2.move(1500, 9000, 1275, 795);
    Image2.setStretch(true);
    static const forms::Picture notFound = artwork::ImageAttached();
    Image2.setPicture(notFound);
    Image2.setVisible(false);
    Command1.move(7440, 3780, 555, 375);
    glyphButton(Command1, QStringLiteral("..."), 31, 19);
    Command1.setToolTipText(QStringLiteral("Click to select an image file."));
    Command2.move(8040, 3780, 555, 375);
    glyphButton(Command2, QStringLiteral("X"), 31, 19);
    Command2.setToolTipText(QStringLiteral("Click to delete the current image file."));

    // Both boxes get the same place, so only one of them may be visible at a time.
    // OpenSelectedContact hides Check1 for a change, and Form_Activate hides Check2 when adding.
    for (forms::CheckBox* check : {&Check1, &Check2}) {
        check->move(120, 6690, 4800, 255);
        check->setBackColor(kGrey224);
        check->setFontName(QStringLiteral("Arial"));
        check->setFontSize(8.25);
    }
    Check1.setCaption(QStringLiteral("&Keep form visible after saving."));
    Check1.setToolTipText(QStringLiteral("Select to keep form visible after saving."));
    Check2.setCaption(QStringLiteral("Update all records using this name."));
    Check2.setToolTipText(QStringLiteral("Select to update all records using this name."));
    Check2.setVisible(false);

    const std::array<std::tuple<forms::CommandButton*, const char*, const char*>, 9> row{{
        {&Command16, "SAVE", "Click to save / update contact information."},
        {&Command9, "<", "View previous record."},
        {&Command7, ">", "Advance to next record."},
        {&Command10, "PRINT", "Click to PRINT contact information."},
        {&Command20, "CLIP", "Click here to copy this information to your clipboard."},
        {&cmdMail, "MAIL", "E-Mail contact information."},
        {&Command25, "REM", "Create a reminder."},
        {&Command4, "CAL", "Click to view calendar."},
        {&Command8, "T", "Click to display the call timer."},
    }};
    // Nine buttons, 660 apart: the first starts at 120 and the last at 120 + 8 * 660 = 5400. The
    // close button is placed apart from them at the right.
    double left = 120;
    for (const auto& [button, glyph, tip] : row) {
        button->move(left, 7020, 580, 480);
        glyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        button->setToolTipText(QString::fromLatin1(tip));
        left += 660;
    }
    Command5.move(8560, 7020, 580, 480);
    glyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Click to close the contact information window."));
    // Makes the Esc key act as a click on this button.
    Command5.setCancel(true);

    // The position in this array decides the digit: Command6 at index 0 answers to Alt+1 and
    // Command23 at index 5 to Alt+6. The top of 8400 is below the form's height of 8280, which
    // keeps them out of view.
    const std::array<forms::CommandButton*, 6> stamps{&Command6, &Command15, &Command3, &Command18, &Command24, &Command23};
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        stamps[i]->setCaption(QStringLiteral("&%1").arg(i + 1));
        stamps[i]->move(120 + 780.0 * static_cast<double>(i), 8400, 735, 255);
        stamps[i]->setTabStop(false);  // out of sight: reached by Alt and its digit only
    }
}

void frmAddContact::connectEvents()
{
    Load.connect(this, &frmAddContact::Form_Load);
    Activate.connect(this, &frmAddContact::Form_Activate);
    Command16.Click.connect(this, &frmAddContact::Command16_Click);
    Command9.Click.connect(this, &frmAddContact::Command9_Click);
    Command7.Click.connect(this, &frmAddContact::Command7_Click);

    const std::array<forms::TextBox*, 7> boxes{&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7};
    // The lambda copies the box pointer, because the loop variable is gone by the time the event
    // fires.
    for (forms::TextBox* box : boxes)
        box->GotFocus.connect([this, box] { TextN_GotFocus(*box); });
    Text1.KeyPress.connect(this, &frmAddContact::Text1_KeyPress);
    const std::array<forms::TextBox*, 6> next{&Text3, &Text4, &Text5, &Text6, &Text7, &Text8};
    // Starts at 1 because Text1 has a filter of its own. The array of next boxes is one step
    // ahead: Text2 at index 1 takes next[0], which is Text3, and Text7 at index 6 takes next[5],
    // the notes.
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        forms::TextBox* following = next[i - 1];
        boxes[i]->KeyPress.connect([this, following](int& KeyAscii) { Text2to7_KeyPress(*following, KeyAscii); });
    }
    Text8.KeyPress.connect(this, &frmAddContact::Text8_KeyPress);

    Command1.Click.connect(this, &frmAddContact::Command1_Click);
    Command2.Click.connect(this, &frmAddContact::Command2_Click);
    imgPic.Click.connect(this, &frmAddContact::imgPic_Click);
    const std::array<std::pair<forms::Label*, forms::TextBox*>, 8> zooms{{
        {&Label2, &Text1}, {&Label7, &Text2}, {&Label1, &Text3}, {&Label6, &Text4},
        {&Label3, &Text5}, {&Label4, &Text6}, {&Label5, &Text7}, {&Label8, &Text8},
    }};
    for (const auto& [label, box] : zooms) {
        // A plain pointer is copied because a C++17 lambda cannot capture a structured binding.
        // The text is read at the click, so the zoom shows what is in the box then.
        forms::TextBox* shown = box;
        label->Click.connect([this, shown] { ZoomText(shown->text()); });
    }
    Label10.Click.connect([this] { ZoomText(Label10.caption()); });
    Picture11.Click.connect(this, &frmAddContact::Picture11_Click);
    Picture8.Click.connect(this, &frmAddContact::Picture8_Click);
    Picture9.Click.connect(this, &frmAddContact::Picture9_Click);

    const HostContext& host = Host();
    // Takes the time at the click, not when the form is built. In a VB format, mm directly after
    // hh means minutes, so the time part must keep that order.
    auto now = [&host] {
        return vb::Format(QDateTime::currentDateTime(), host.strDateFormat + QStringLiteral(" hh:mm:ss am/pm"));
    };
    Command6.Click.connect([this, &host, now] { Stamp(QStringLiteral("--") + host.strUserFullName + QStringLiteral(", ") + now()); });
    Command15.Click.connect([this, &host] { Stamp(QStringLiteral("--") + host.strUserFullName); });
    Command3.Click.connect([this, now] { Stamp(QStringLiteral("--") + now()); });
    Command18.Click.connect([this, &host] { Stamp(QStringLiteral("--") + host.strUserAccount); });
    Command24.Click.connect([this, &host] { Stamp(QStringLiteral("--") + host.strUserEmail); });
    Command23.Click.connect([this, &host] { Stamp(QStringLiteral("--") + host.strUserTitle); });

    Command8.Click.connect(this, &frmAddContact::Command8_Click);
    Command20.Click.connect(this, &frmAddContact::Command20_Click);
    Command5.Click.connect(this, &frmAddContact::Command5_Click);
    Command10.Click.connect(this, &frmAddContact::Command10_Click);

    Command25.Click.connect(this, &frmAddContact::Command25_Click);
    Command4.Click.connect(this, &frmAddContact::Command4_Click);
    Picture25.Click.connect(this, &frmAddContact::Picture25_Click);
    cmdMail.Click.connect(this, &frmAddContact::cmdMail_Click);
}

void frmAddContact::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, width() - 2980, 370);
}

// Runs each time the form becomes active, which is after the openers have set ContactState, so the
// mode and the list flag can be read here.
void frmAddContact::Form_Activate()
{
    const ContactFormState& state = ContactState();
    resume([&] { Text1.setFocus(); });  // on its first field, whichever way it was opened
    // a user without a stored size keeps the box's design size
    resume([&] {
        if (AppSettings().intNoteFontSize > 0)
            Text8.setFontSize(AppSettings().intNoteFontSize);
    });
    resume([&] {
        // The timer may not exist yet, hence the null test before its state is asked. While it is
        // on screen the button that opens it is disabled.
        const frmTimer* timer = forms::holder<frmTimer>().peek();
        if (timer && timer->isLoaded() && timer->visible())
            Command8.setEnabled(false);
    });
    resume([&] { SetBrowseButtons(); });
    // Updating everybody of a name makes sense only for a person already stored, so the box stays
    // hidden in mode 1.
    resume([&] { Check2.setVisible(state.bytContactMode != 1); });
}

void frmAddContact::TextN_GotFocus(forms::TextBox& box)
{
    // The start goes first, because setting it in a VB text box drops the selection length.
    // Trailing blanks are left out: "ANN  " selects 3 characters.
    resume([&] { box.setSelStart(0); });
    resume([&] { box.setSelLength(static_cast<int>(vb::Trim(box.text()).size())); });
}

// Setting KeyAscii to 0 swallows the key. The colon is refused in the name alone, because a list
// line joins name and title with " : " and the name is read back from that line. Enter moves on to
// the title.
void frmAddContact::Text1_KeyPress(int& KeyAscii)
{
    if (KeyAscii == '|' || KeyAscii == ':') {
        KeyAscii = 0;
    } else if (KeyAscii == forms::vbKeyReturn) {
        KeyAscii = 0;
        resume([&] { Text2.setFocus(); });
    }
}

// One handler for six boxes: connectEvents passes in the box that Enter should lead to. A colon is
// let through here, unlike in the name.
void frmAddContact::Text2to7_KeyPress(forms::TextBox& next, int& KeyAscii)
{
    if (KeyAscii == '|') {
        KeyAscii = 0;
    } else if (KeyAscii == forms::vbKeyReturn) {
        KeyAscii = 0;
        resume([&] { next.setFocus(); });
    }
}

// Enter is let through, since the notes have several lines. Stamp sends each of its characters
// through here too and drops those that come back as 0, so a change to this filter also changes
// the stamps.
void frmAddContact::Text8_KeyPress(int& KeyAscii)
{
    if (KeyAscii == '|')
        KeyAscii = 0;
}

// ---- The save ------------------------------------------------------------------------------------------

void frmAddContact::Command16_Click()
{
    // The button is disabled without the right; the save tests it itself whatever reaches it.
    if (!MayChangePeople())
        return;
    frmMain& m = main();
    const ContactFormState& state = ContactState();
    // Read before the save, because the refresh afterwards needs the category and company that
    // were chosen when the button was pressed.
    QString category, company;
    resume([&] { category = FilterCategory(); });
    resume([&] { company = SelectedCompany(); });

    ContactInput input;
    input.edit = state.bytContactMode == 2;
    input.loadFailed = state.blnLoadFailed;
    // The tick counts only for a change, so one left in the hidden box has no effect when adding.
    input.everyCompany = input.edit && Check2.value() == forms::vbChecked;
    input.oldName = input.edit ? state.strLoadedName : QString();
    input.company = state.company;
    input.companyCode = state.strCompanyCode;
    // Val reads the leading number of the text and gives 0 for an empty one, so an add without a
    // loaded person passes 0.
    input.conNum = vb::CLng(vb::Val(state.strConNum));
    // Taken once, before any step runs. SaveContact checks and writes this list, so what the steps
    // below do to the boxes does not alter what is stored.
    input.values = valuesToStore();
    input.loadedValues = state.loadedValues;

    bool hidden = false;
    // Does nothing unless the writing step has hidden the selectors. It may run twice for one
    // failed write, once as writeFailed and once under Result::Failed, and the second run changes
    // nothing.
    auto showSelectors = [&] {
        if (!hidden)
            return;
        resume([&] { m.Combo1.setVisible(true); });
        resume([&] { m.Combo2.setVisible(true); });
    };
    ContactSaveSteps steps;
    // Brings the screen in line with the values already taken: O'NEIL becomes O`NEIL and an empty
    // picture path becomes "NONE". It runs only after the name, load and character checks have
    // passed.
    steps.accepted = [&] {
        for (forms::TextBox* box : {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8})
            resume([&] {
                if (box->text().contains(QLatin1Char('\'')))
                    box->setText(QString(box->text()).replace(QLatin1Char('\''), QLatin1Char('`')));
            });
        resume([&] {
            if (vb::Trim(grafic.text()).isEmpty())
                grafic.setText(QStringLiteral("NONE"));
        });
    };
    steps.writing = [&] {
        hidden = true;
        resume([&] { m.Combo1.setVisible(false); });
        resume([&] { m.Combo2.setVisible(false); });
    };
    // The copy shares the flag by reference, so it sees the value that writing sets later. The
    // selectors are thus back before the failure is reported.
    steps.writeFailed = showSelectors;
    const ContactSaveOutcome outcome = SaveContact(input, steps);
    // Index 0 is there in any case, because valuesToStore returns nine entries whatever the boxes
    // hold.
    const QString& name = input.values[0];
    const QString& code = input.companyCode;
    using Result = ContactSaveOutcome::Result;
    // Each outcome but Saved returns from inside the switch and leaves the form open with its
    // entries. MissingName, ControlCharacter, NotLoaded and Duplicate come before the writing
    // step, so the selectors were not hidden and need no restoring.
    switch (outcome.result) {
    case Result::MissingName:
        forms::MsgBox(QStringLiteral("You must enter the name of the contact."), forms::vbCritical, QStringLiteral("Missing Field"));
        resume([&] { Text1.setFocus(); });
        return;
    case Result::ControlCharacter:
        RefuseControlCharacter(outcome.field);
        return;
    case Result::NotLoaded:
        forms::MsgBox(QStringLiteral("This contact could not be loaded, so it cannot be saved.") + kCrLf +
                          QStringLiteral("Close this window and open the contact again."),
                      forms::vbCritical, QStringLiteral("Cannot Save"));
        return;
    // The database operation has already told the user, so no second message is shown.
    case Result::Failed:
        showSelectors();
        return;
    case Result::Duplicate: {
        QString text = QStringLiteral("This contact already exists for this company!");
        // An empty duplicateAt means the shown company. Otherwise a change for everybody of the
        // name met another company that already has the new name, and that company is added below
        // the message.
        if (!outcome.duplicateAt.isEmpty())
            text += kCrLf + kCrLf + outcome.duplicateAt;
        forms::MsgBox(text, forms::vbCritical, QStringLiteral("Duplicate Entry"));
        resume([&] { Text1.setFocus(); });
        return;
    }
    case Result::CompanyGone:
        // The selectors come back first, so the main window is whole while the message is open.
        showSelectors();
        ShowCompanyGone(state.strCompanyName, QStringLiteral("Nothing was saved."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    case Result::PersonGone:
        showSelectors();
        ShowPersonGone(input.oldName.isEmpty() ? name : input.oldName, QStringLiteral("Nothing was saved."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    case Result::Saved:
        break;
    }

    // The person is stored: what follows only shows it, and a step that fails (the company renamed
    // meanwhile is no longer in the list under its old name) is passed over, never reported as a
    // failed save.
    QString alerted = outcome.storedCompany;
    resume([&] { RaiseCompanyAlert(1, alerted); });
    // Only people changed: the names are not read again, unless another user renamed the company,
    // which is then shown under its new name.
    RefreshAfterCompanyChange(CompanyChange::peopleChangedOf(outcome.storedCompany, company, category));
    showSelectors();
    resume([] { ShowStamp(); });
    // Rebuilds the line as the people list shows it, such as "ANN LEE : BUYER", or "ANN LEE"
    // without a title. It has to follow the refresh, which renews the list. When the line is not
    // found the selection is left alone.
    resume([&] {
        const QString title = vb::UCase(vb::Trim(Text2.text()));
        const QString line = title.isEmpty() ? name : name + QStringLiteral(" : ") + title;
        const QStringList people = ShownPeople();
        if (const qsizetype at = people.indexOf(line); at >= 0)
            SelectPerson(static_cast<int>(at));
    });
    WriteHostLog((input.edit ? QStringLiteral("Updated Contact: ") : QStringLiteral("Added Contact: ")) + name +
                 QStringLiteral(" - ") + code);
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(input.edit ? QStringLiteral("Contact information successfully updated.") : QStringLiteral("Contact successfully added."),
                      forms::vbInformation, QStringLiteral("Success"));
    // Unless the user asked to keep the form, it closes here. Otherwise it is emptied for another
    // person.
    if (Check1.value() != forms::vbChecked) {
        resume([&] { unload(); });
        return;
    }
    clearForNext();
}

// Gives the nine values in the order of SaveContact's column lists, so the two must change
// together. LoadContact uses it for its snapshot as well, so any change to the conversion applies
// to both sides of the comparison. The text boxes are trimmed and upper-cased, " o'neil " giving
// "O`NEIL", while the notes keep their case.
QStringList frmAddContact::valuesToStore() const
{
    auto ticked = [](const forms::TextBox& box) { return QString(box.text()).replace(QLatin1Char('\''), QLatin1Char('`')); };
    auto upper = [&](const forms::TextBox& box) { return vb::UCase(vb::Trim(ticked(box))); };
    const QString picture = vb::Trim(grafic.text()).isEmpty() ? QStringLiteral("NONE") : grafic.text();
    // The notes are trimmed only for a change; a new person's notes keep their outer blanks.
    const bool edit = ContactState().bytContactMode == 2;
    return {upper(Text1), upper(Text2), upper(Text3), upper(Text4), upper(Text5), upper(Text6), upper(Text7),
            vb::UCase(vb::Trim(picture)), edit ? vb::Trim(ticked(Text8)) : ticked(Text8)};
}

// Leaves the mode and company in ContactState as they are, so the next save goes to the same
// company. The path is cleared along with the picture, or the state would still name the last
// person's file.
void frmAddContact::clearForNext()
{
    for (forms::TextBox* box : {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8, &grafic})
        resume([&] { box->setText(QString()); });
    ContactState().strContactImagePath.clear();
    resume([&] { imgPic.setPicture(Image1.picture()); });
    resume([&] { Text1.setFocus(); });
}

// ---- Previous and next -----------------------------------------------------------------------------------

void frmAddContact::SetBrowseButtons()
{
    const int count = static_cast<int>(ShownPeople().size());
    const int index = SelectedPersonIndex();
    const bool fromList = ContactState().bytContactFromList != 0;
    resume([&] { Command7.setEnabled(count >= 2 && fromList && index != count - 1); });
    resume([&] { Command9.setEnabled(count >= 2 && fromList && index != 0); });
}

void frmAddContact::Command9_Click()
{
    // Covers the first person at 0 as well as no selection, which is below 0.
    if (SelectedPersonIndex() <= 0)
        return;
    // LoadContact reads the selected line, so the selection has to move before it.
    resume([&] { SelectPerson(SelectedPersonIndex() - 1); });
    ContactLoad load = ContactLoad::Failed;
    resume([&] { load = LoadContact(); });
    // LoadContact has then already closed the form and refreshed the list, so the buttons must not
    // be set from it.
    if (load == ContactLoad::Gone)
        return;
    const bool two = ShownPeople().size() >= 2;
    if (SelectedPersonIndex() == 0) {
        resume([&] { Command9.setEnabled(false); });
        resume([&] { Command7.setEnabled(two); });
    } else {
        // After a step back there is a following person, so next can be turned on. Previous stays
        // as it was, since the first has not been reached.
        resume([&] { Command7.setEnabled(two); });
    }
}

void frmAddContact::Command7_Click()
{
    // Asked afresh at each use, because the list can differ after the load. An empty list gives
    // -1, and the test below then returns at once.
    const auto last = [] { return static_cast<int>(ShownPeople().size()) - 1; };
    if (SelectedPersonIndex() >= last())
        return;
    resume([&] { SelectPerson(SelectedPersonIndex() + 1); });
    ContactLoad load = ContactLoad::Failed;
    resume([&] { load = LoadContact(); });
    if (load == ContactLoad::Gone)
        return;
    // At the end next goes off, and previous goes on because a step forward was just made. With
    // five people this happens at index 4.
    if (SelectedPersonIndex() == last()) {
        resume([&] { Command7.setEnabled(false); });
        resume([&] { Command9.setEnabled(true); });
    } else {
        resume([&] { Command9.setEnabled(SelectedPersonIndex() != 0); });
    }
}

void frmAddContact::Command10_Click()
{
    // The printing belongs to the module that fills this hook; the form only passes the click on.
    resume([&] { ContactHooks().printContactCard(); });
}
