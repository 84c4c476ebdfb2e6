/*
 * Builds the e-mail window, fills its recipient lists from two databases and opens it for a
 * company or a contact. A caller first runs PrepareEMailForm, which sets the item, the pictures
 * and the mode kept in the hidden lblWO, and then ShowEMailForm. Form_Load fills the lists and
 * applies the mail settings; the first Form_Activate reads the mode and preselects an entry by its
 * text. That search works only while SetDefault and LoadContactAccounts compose their entries in
 * exactly the same way.
 */
#include "integration/frmEMail.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/paths.h"
#include "output/printouts.h"
#include "platform/automation/automation.h"
#include "platform/vb/variant.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The middle dot stands between name and address in the entries of both lists, and SetDefault
// needs the same character to find its entry again.
const QString kDot = QString(QChar(0x00B7));
const forms::Color kGrey = 0x00E0E0E0;

// A Null field becomes an empty text and outer blanks are removed, so the list entries agree with
// the trimmed texts SetDefault builds.
QString field(const dao::Recordset& rs, const QString& name) { return vb::Trim(rs[name].textOrEmpty()); }

}  // namespace

frmEMail::frmEMail()
{
    FORMS_NAME_CONTROLS(Picture4, Picture11, Picture2, Picture3, Label1, lblMsg, Frame1, Option3, Combo1, Option4, Combo2,
                        Option5, Text1, Frame2, Option1, Option2, Label3, txtNotes, Picture5, cmdSend, cmdClose, lblWO);
    setCaption(QStringLiteral("E-Mail"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::vbWhite);
    move(0, 0, 6600, 7560);

    band::BlackHeader(Picture4, Picture2, Picture11, 6600, QStringLiteral("E-MAIL"), 120, 4620, 1800);

    Picture3.setBorderStyle(forms::vbBSNoBorder);
    Picture3.setPicture(artwork::MailIcon());
    Picture3.move(120, 1080, 480, 480);
    Label1.setCaption(QStringLiteral("You have selected to e-mail the following item:"));
    Label1.setBackStyle(forms::vbTransparent);
    Label1.move(720, 1080, 5700, 255);
    lblMsg.setBackStyle(forms::vbTransparent);
    lblMsg.setFontBold(true);
    lblMsg.setFontItalic(true);
    lblMsg.setForeColor(0x00000080);
    lblMsg.move(720, 1380, 5700, 255);

    Frame1.setBorderStyle(forms::vbBSNoBorder);
    Frame1.setBackColor(forms::vbWhite);
    Frame1.move(120, 1800, 6360, 2400);
    const std::initializer_list<std::pair<forms::OptionButton*, const char*>> recipients{
        {&Option3, "Send to contractor/contact:"},
        {&Option4, "Send to Account:"},
        {&Option5, "Send to someone else: (Enter a valid e-mail address):"},
    };
    // The options land at 0, 780 and 1560 inside the frame. The fields placed below at 300, 1080
    // and 1860 thus each sit 300 under their option, so a change of the step must move them too.
    double top = 0;
    for (const auto& [option, caption] : recipients) {
        option->setContainer(Frame1);
        option->setCaption(QString::fromLatin1(caption));
        option->setBackColor(forms::vbWhite);
        option->move(0, top, 6300, 255);
        top += 780;
    }
    for (forms::ComboBox* combo : {&Combo1, &Combo2}) {
        combo->setContainer(Frame1);
        combo->setStyle(forms::vbComboDropdownList);
        // Sorting means an entry's position says nothing about the order of reading; entries have
        // to be found by their text.
        combo->setSorted(true);
    }
    Combo1.move(240, 300, 6060, 315);
    Combo2.move(240, 1080, 6060, 315);
    // Disabled by hand here, like Text1 below, to agree with Option3 as the first choice: the
    // click handlers are not connected yet when that choice is set.
    Combo2.setEnabled(false);
    Text1.setContainer(Frame1);
    Text1.move(240, 1860, 6060, 315);
    Text1.setEnabled(false);
    // Each list or box is named after the option that chooses it: no label stands before it.
    Combo1.setBuddyName(Option3.caption());
    Combo2.setBuddyName(Option4.caption());
    Text1.setBuddyName(Option5.caption());
    Option3.setValue(true);

    Frame2.setBorderStyle(forms::vbBSNoBorder);
    Frame2.setBackColor(forms::vbWhite);
    Frame2.move(120, 4320, 6360, 375);  // one row of options, above the comments caption
    Option1.setContainer(Frame2);
    Option1.setCaption(QStringLiteral("Send as an HTML e-mail."));
    Option1.setBackColor(forms::vbWhite);
    Option1.move(0, 0, 3000, 255);
    Option2.setContainer(Frame2);
    Option2.setCaption(QStringLiteral("Send as an attachment."));
    Option2.setBackColor(forms::vbWhite);
    Option2.move(3120, 0, 3000, 255);
    Option1.setValue(true);

    Label3.setCaption(QStringLiteral("Comments:"));
    Label3.setBackStyle(forms::vbTransparent);
    Label3.move(120, 4740, 3000, 255);
    txtNotes.setMultiLine(true);
    txtNotes.setScrollBars(forms::vbVertical);
    txtNotes.move(120, 5040, 6360, 1215);
    // Matches the HTML option chosen above, for which comments are not open; Option2_Click opens
    // them.
    txtNotes.setEnabled(false);
    txtNotes.setBackColor(kGrey);

    Picture5.setBorderStyle(forms::vbBSNoBorder);
    Picture5.move(0, 6360, 6600, 105);
    artwork::GlyphButton(cmdSend, QStringLiteral("SEND"), 39, 32);
    cmdSend.setToolTipText(QStringLiteral("Click to send e-mail."));
    cmdSend.move(5100, 6540, 580, 480);
    artwork::GlyphButton(cmdClose, QStringLiteral("X"), 39, 32);
    cmdClose.setToolTipText(QStringLiteral("Click to close e-mail menu."));
    // Makes Esc act as a click on this button.
    cmdClose.setCancel(true);
    cmdClose.move(5820, 6540, 580, 480);
    // Never seen by the user: the label only carries the mode from PrepareEMailForm to
    // Form_Activate.
    lblWO.setVisible(false);
    lblWO.move(120, 6600, 495, 255);

    // Connected after the starting values are set, so none of the handlers runs during
    // construction.
    Load.connect(this, &frmEMail::Form_Load);
    Activate.connect(this, &frmEMail::Form_Activate);
    Option1.Click.connect(this, &frmEMail::Option1_Click);
    Option2.Click.connect(this, &frmEMail::Option2_Click);
    Option3.Click.connect(this, &frmEMail::Option3_Click);
    Option4.Click.connect(this, &frmEMail::Option4_Click);
    Option5.Click.connect(this, &frmEMail::Option5_Click);
    cmdClose.Click.connect(this, &frmEMail::cmdClose_Click);
    cmdSend.Click.connect(this, &frmEMail::cmdSend_Click);
}

void frmEMail::Form_Load()
{
    band::LargeFontsTitle(Picture2, *this, width() - Picture2.width() - 190, 360);
    // The lists are filled at load, ahead of the first activation, because SetDefault can only
    // find entries that are already there.
    LoadMorvAccounts();
    LoadContactAccounts();

    const Settings& st = AppSettings();
    resume([&] { (st.blnMailDefHtml ? Option1 : Option2).setValue(true); });
    resume([&] {
        // The account setting goes before the free-address setting: with both on, Option4 is
        // chosen. With neither, the contractor list is.
        if (st.blnMailDefAccount)
            Option4.setValue(true);
        else if (st.blnMailDefFree)
            Option5.setValue(true);
        else
            Option3.setValue(true);
    });
    // Applied after the preselection, because the click handler of a chosen option enables its
    // field. The other way round, a field switched off here could be enabled again.
    const std::initializer_list<std::tuple<bool, forms::OptionButton*, forms::Control*>> switches{
        {st.blnDisableMailSupp, &Option3, &Combo1},
        {st.blnDisableMailAcct, &Option4, &Combo2},
        {st.blnDisableMailFree, &Option5, &Text1},
    };
    for (const auto& [off, option, field] : switches) {
        if (!off)
            continue;
        // The option is disabled along with its field: the click handlers do not look at the
        // settings, so a clickable option would bring the field back.
        resume([&] { option->setEnabled(false); });
        resume([&] { field->setEnabled(false); });
    }
    // A preselected option that is switched off leaves no recipient chosen.
    for (forms::OptionButton* option : {&Option3, &Option4, &Option5})
        if (!option->enabled())
            resume([&] { option->setValue(false); });
}

// The window becomes active again after each message box and each visit to another program; the
// entry is preselected at the first activation only, so the user's own choice stays.
void frmEMail::Form_Activate()
{
    if (activated_)
        return;
    activated_ = true;
    // Combo1 is enabled only while the contractor option is in force. If the settings start with
    // an account or a free address, or switch this list off, nothing is preselected.
    if (Combo1.enabled())
        SetDefault(lblWO.caption());
}

void frmEMail::SetDefault(const QString& mode)
{
    QString entry;
    // A blank mode means the shown company's own address, which the list marks with "(*)". Any
    // other text means the contact on the contact form; the text itself is not looked at further.
    if (vb::Trim(mode).isEmpty()) {
        entry = ShownName() + QLatin1Char(' ') + kDot + QLatin1Char(' ') + ShownText(ShownField::EMail) +
                QStringLiteral(" (*)");
    } else {
        // If there is no contact form, the view keeps its empty texts, and the entry built from
        // them is searched for like any other.
        ContactFormView contact;
        if (const auto shown = OutputHooks().contactForm())
            contact = *shown;
        // Text7, Text1 and Text2 take the places that E-Mail, Name and Title have in the list,
        // giving "company · address (name - title)".
        entry = ShownName() + QLatin1Char(' ') + kDot + QLatin1Char(' ') + vb::Trim(contact.Text7) +
                QStringLiteral(" (") + vb::Trim(contact.Text1) + QStringLiteral(" - ") + vb::Trim(contact.Text2) +
                QStringLiteral(")");
    }
    const QString wanted = vb::UCase(entry);
    // Stays -1 when no entry matches, which leaves the list without a selection. The loop ends at
    // the first match, so of two equal entries the upper one is taken.
    int found = -1;
    for (int i = 0; i < Combo1.listCount() && found < 0; ++i)
        if (vb::UCase(Combo1.list(i)) == wanted)
            found = i;
    resume([&] { Combo1.setListIndex(found); });
}

// One attempt, no report: an account list that cannot be read stays as far as it got.
void frmEMail::LoadMorvAccounts()
{
    Combo2.clear();
    try {
        dao::Database db = OpenDatabaseFile(JoinPath(Host().strUserDbPath, QStringLiteral("hoststaff.mdb")));
        // Rows without an address drop out, Null ones too, since comparing Null with a text is not
        // true in SQL.
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from EMPS where EMail <> ''"));
        for (; !rs.eof(); rs.moveNext())
            resume([&] {
                // The run of blanks sets the address far to the right of the name, while both stay
                // in one entry text with the dot marking where the address begins.
                Combo2.addItem(field(rs, QStringLiteral("EmpName")) + QString(183, QLatin1Char(' ')) + kDot +
                               field(rs, QStringLiteral("EMail")));
            });
        rs.close();
        db.close();
    } catch (const std::exception&) {
    }
}

void frmEMail::LoadContactAccounts()
{
    Combo1.clear();
    try {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        // Each query has its own resume, so if the companies cannot be read the contacts are still
        // listed, and the reverse.
        resume([&] {
            dao::Recordset rs = db.openRecordset(QStringLiteral("Select * from Listing where EMail <> ''"));
            for (; !rs.eof(); rs.moveNext())
                resume([&] {
                    Combo1.addItem(field(rs, QStringLiteral("Company_Name")) + QLatin1Char(' ') + kDot +
                                   QLatin1Char(' ') + field(rs, QStringLiteral("EMail")) + QStringLiteral(" (*)"));
                });
            rs.close();
        });
        resume([&] {
            // The inner join leaves out contacts whose vnum matches no company. The brackets are
            // needed because of the hyphen in the field name.
            dao::Recordset rs = db.openRecordset(
                QStringLiteral("select v.company_name, m.* from listing v inner join dozudi_g m on  m.vnum = "
                               "v.vendor_number where m.[e-mail] <> ''"));
            for (; !rs.eof(); rs.moveNext())
                resume([&] {
                    Combo1.addItem(field(rs, QStringLiteral("Company_Name")) + QLatin1Char(' ') + kDot +
                                   QLatin1Char(' ') + field(rs, QStringLiteral("E-Mail")) + QStringLiteral(" (") +
                                   field(rs, QStringLiteral("Name")) + QStringLiteral(" - ") +
                                   field(rs, QStringLiteral("Title")) + QStringLiteral(")"));
                });
            rs.close();
        });
        db.close();
    } catch (const std::exception&) {
    }
}

void frmEMail::Option1_Click()
{
    // Only the state and colour change: comments already typed stay in the box and are there again
    // if the user returns to the attachment option.
    txtNotes.setEnabled(false);
    txtNotes.setBackColor(kGrey);
}

void frmEMail::Option2_Click()
{
    txtNotes.setEnabled(true);
    txtNotes.setBackColor(forms::vbWhite);
}

void frmEMail::Option3_Click()
{
    // Each of the three recipient handlers sets all three fields, so exactly one is open
    // afterwards whatever was chosen before.
    Combo1.setEnabled(true);
    Combo2.setEnabled(false);
    Text1.setEnabled(false);
}

void frmEMail::Option4_Click()
{
    Combo1.setEnabled(false);
    Combo2.setEnabled(true);
    Text1.setEnabled(false);
}

void frmEMail::Option5_Click()
{
    Combo1.setEnabled(false);
    Combo2.setEnabled(false);
    Text1.setEnabled(true);
}

void frmEMail::cmdClose_Click() { unload(); }

// ---- Openers -------------------------------------------------------------------------------------------

bool MailAddInInstalled()
{
    try {
        // Creating the object is the test itself; it is not used further. A failed creation
        // arrives as an exception and counts as not installed.
        automation::ObjectPtr mail = automation::CreateObject(QStringLiteral("Wistral.clsMain"));
        return mail != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

void ShowMissingAddIn()
{
    forms::MsgBox(QStringLiteral("You do not have the Wistral add-in installed. This is required to use the e-mail "
                                 "functionality.") +
                      kCrLf + kCrLf + QStringLiteral("For more information, please visit www.velmara.example."),
                  forms::vbCritical, QStringLiteral("Missing Add-In"));
}

void PrepareEMailForm(const QString& item, const forms::Picture& header, const forms::Picture& fade,
                      const QString& mode)
{
    // Works on the window before it is shown, each step under its own resume, so a picture that
    // cannot be set does not cost the mode.
    frmEMail& form = forms::get<frmEMail>();
    resume([&] { form.lblMsg.setCaption(item); });
    resume([&] { form.Picture4.setPicture(header); });
    resume([&] { form.Picture11.setPicture(fade); });
    resume([&] { form.Picture5.setPicture(fade); });
    // Must be set before the window is shown, as it is read once, at the first activation.
    resume([&] { form.lblWO.setCaption(mode); });
}

void ShowEMailForm()
{
    // Modal, so the caller waits here until the user closes the window.
    resume([] { forms::get<frmEMail>().show(forms::vbModal); });
}

void MailShownCompany()
{
    frmMain& m = forms::get<frmMain>();
    const QString name = vb::Trim(ShownName());
    if (name.isEmpty())
        return;
    // The empty mode makes the window preselect the company's own address and not a contact's.
    PrepareEMailForm(name, m.Picture1.picture(), m.picFade.picture(), QString());
    if (!MailAddInInstalled()) {
        // Not shown: unloaded, so that the next opening reads its lists afresh.
        resume([] { forms::holder<frmEMail>().unload(); });
        ShowMissingAddIn();
        return;
    }
    ShowEMailForm();
}
