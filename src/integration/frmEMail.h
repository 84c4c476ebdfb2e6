#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The e-mail form: one recipient from the directory, the host's accounts or a typed address, and
// the item's page sent as the message or attached to it, through the e-mail add-in.
class frmEMail : public forms::Form {
public:
    frmEMail();

    forms::PictureBox Picture4{this};     // header picture, set by the opener
    forms::PictureBox Picture11{this};    // fade strip, set by the opener
    forms::PictureBox Picture2{this};     // title picture
    forms::PictureBox Picture3{this};
    forms::Label Label1{this};            // "You have selected to e-mail the following item:"
    forms::Label lblMsg{this};            // the item: the company's or the person's name
    forms::Frame Frame1{this};            // the recipient group
    forms::OptionButton Option3{this};    // the directory
    forms::ComboBox Combo1{this};
    forms::OptionButton Option4{this};    // the host's accounts
    forms::ComboBox Combo2{this};
    forms::OptionButton Option5{this};    // a typed address
    forms::TextBox Text1{this};
    forms::Frame Frame2{this};            // the body group
    forms::OptionButton Option1{this};    // the page as the message
    forms::OptionButton Option2{this};    // the page attached, the comments as the message
    forms::Label Label3{this};            // "Comments:"
    forms::TextBox txtNotes{this};
    forms::PictureBox Picture5{this};     // fade strip at the foot, set by the opener
    forms::CommandButton cmdSend{this};
    forms::CommandButton cmdClose{this};
    forms::Label lblWO{this};             // the mode: "" the shown company, "X" the person in the contact form

    // Preselects the entry of the item being mailed in the directory list.
    void SetDefault(const QString& mode);
    void LoadMorvAccounts();
    void LoadContactAccounts();

private:
    void Form_Load();
    void Form_Activate();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void cmdClose_Click();
    void cmdSend_Click();

    bool activated_ = false;
};

// The main window's e-mail button: the form about the shown company, once the e-mail add-in is
// found; "Missing Add-In" otherwise.
void MailShownCompany();
// The contact form's e-mail button, in two steps around its own test of the add-in: the form made
// ready for the person (the name, the opener's header picture and fade strip, lblWO "X"), then shown.
void PrepareEMailForm(const QString& item, const forms::Picture& header, const forms::Picture& fade,
                      const QString& mode);
void ShowEMailForm();

// Whether the e-mail add-in can be created (the object is released at once).
bool MailAddInInstalled();
// The "Missing Add-In" box.
void ShowMissingAddIn();

// The fixed caller token handed to the e-mail add-in with every message.
inline const QString kMailCallerToken = QStringLiteral("PLR01");
