#pragma once
#include "platform/forms/forms.h"

#include <QString>

// "Contact Information": one person of the shown company, added or changed, with the tools around
// the person (picture, zoom, notes font, stamps, call timer, clipboard) and the host's actions.
class frmAddContact : public forms::Form {
public:
    frmAddContact();

    // ---- Header ----
    forms::PictureBox Picture1{this};   // header picture, set by the openers
    forms::PictureBox Picture2{this};   // title picture at the right
    forms::PictureBox picFade{this};
    forms::Label Label10{this};         // banner: the shown company's name

    // ---- The person ----
    // The portrait stands at the top right, level with the name: of the things Tab reaches after
    // the buttons it comes first, before the field captions below it.
    forms::Image imgPic{this};
    forms::Label Label2{this};
    forms::TextBox Text1{this};         // name
    forms::Label Label7{this};
    forms::TextBox Text2{this};         // title / position
    forms::Label Label1{this};
    forms::TextBox Text3{this};         // home telephone
    forms::Label Label6{this};
    forms::TextBox Text4{this};         // work number / extension
    forms::Label Label3{this};
    forms::TextBox Text5{this};         // cellular number
    forms::Label Label4{this};
    forms::TextBox Text6{this};         // pager number / PIN
    forms::Label Label5{this};
    forms::TextBox Text7{this};         // e-mail address
    forms::PictureBox Picture25{this};  // mail link
    forms::Label Label8{this};          // notes heading
    forms::PictureBox Picture11{this};  // notes font larger
    forms::PictureBox Picture8{this};   // notes font smaller
    forms::PictureBox Picture9{this};   // notes font default
    forms::TextBox Text8{this};         // notes
    forms::TextBox grafic{this};        // the picture path the save stores, out of sight

    // ---- The picture ----
    forms::Image Image1{this};          // stored no-picture image
    forms::Image Image2{this};          // stored picture-not-found image
    forms::CommandButton Command1{this};  // pick a picture
    forms::CommandButton Command2{this};  // remove the picture

    forms::CheckBox Check1{this};       // keep the form for the next person (add)
    forms::CheckBox Check2{this};       // change every person of this name (edit)

    // ---- Buttons ----
    forms::CommandButton Command16{this};  // save
    forms::CommandButton Command9{this};   // previous person
    forms::CommandButton Command7{this};   // next person
    forms::CommandButton Command10{this};  // print the contact card
    forms::CommandButton Command20{this};  // clipboard
    forms::CommandButton cmdMail{this};    // e-mail
    forms::CommandButton Command25{this};  // reminder
    forms::CommandButton Command4{this};   // calendar
    forms::CommandButton Command8{this};   // call timer
    forms::CommandButton Command5{this};   // close

    // Alt+1 .. Alt+6 stamps, out of sight.
    forms::CommandButton Command6{this};
    forms::CommandButton Command15{this};
    forms::CommandButton Command3{this};
    forms::CommandButton Command18{this};
    forms::CommandButton Command24{this};
    forms::CommandButton Command23{this};

    forms::CommonDialog CD1{this};

    // The person as the save would store it: name, title, home, work, cellular, pager, e-mail,
    // picture path, notes (apostrophes as backticks, trimmed, upper case but the notes).
    QStringList valuesToStore() const;

    // The contact card; the e-mail send runs it as well.
    void Command10_Click();

private:
    void design();
    void connectEvents();

    void Form_Load();
    void Form_Activate();
    void Command16_Click();
    void TextN_GotFocus(forms::TextBox& box);
    void Text1_KeyPress(int& KeyAscii);
    void Text2to7_KeyPress(forms::TextBox& next, int& KeyAscii);
    void Text8_KeyPress(int& KeyAscii);

    // Previous and next person.
    void Command9_Click();
    void Command7_Click();
    void SetBrowseButtons();

    // The tools.
    void Command1_Click();
    void Command2_Click();
    void imgPic_Click();
    void ZoomText(const QString& text);
    void Picture11_Click();
    void Picture8_Click();
    void Picture9_Click();
    void StoreNotesFontSize(const QString& size);
    void Stamp(const QString& text);
    void Command8_Click();
    void Command20_Click();
    void Command5_Click();

    // The host's actions.
    void Command25_Click();
    void Command4_Click();
    void Picture25_Click();
    void cmdMail_Click();

    bool save();  // steps after the check: false when the save ended on a failure
    void clearForNext();
};
