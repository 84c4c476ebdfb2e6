#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/record_rows.h"
#include "platform/forms/forms.h"

// Adds one alert condition, or changes the one the list window names in Label5 and Label4.
class frmAlertNew : public forms::Form {
public:
    frmAlertNew();

    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};  // header picture, from the list window
    forms::PictureBox Picture1{this};  // title
    forms::PictureBox picFade{this};
    forms::Label Label1{this};
    forms::ComboBox Combo1{this};  // the host's users
    forms::Label Label2{this};
    forms::ComboBox Combo2{this};  // ADDED, DELETED, EDITED
    forms::Label Label3{this};
    forms::ComboBox Combo3{this};  // URGENT, HIGH, MEDIUM, LOW
    forms::Label Label4{this};     // hidden: the type of the condition being edited
    forms::Label Label5{this};     // hidden: its user
    forms::Label Label6{this};     // hidden: "0" add, "1" edit
    forms::CommandButton Command16{this};  // save
    forms::CommandButton Command15{this};  // cancel

    // The condition an edit changes, as the list showed it.
    SeenRecord edited;

    // Fills Combo1 with the host's employees (hoststaff.mdb); reports its own failure (PL383).
    void LoadAlertUsers();
    // Stores the chosen condition in the editor's mode and closes the editor; refuses (and stays
    // open) when an edit moves the condition onto a user and type that already have one.
    void SaveAlert();
    // Selects the entry that reads `value` without regard to case or surrounding blanks; none
    // when the list has no such entry.
    static void selectEntry(forms::ComboBox& list, const QString& value);

private:
    void Form_Load();
    void Command16_Click();
    void Command15_Click();
};
