#pragma once
#include "platform/forms/data_control.h"
#include "platform/forms/forms.h"
#include "platform/forms/grid.h"

// The lookup-table editor over the state, country or category table named by strLookupTable. Its
// grid shows the stored query its opener points the data control at; a double-click or Enter on a
// row picks the row's value into strLookupResult and closes the editor. Users with the right add and
// delete values.
class frmLookup : public forms::Form {
public:
    frmLookup();

    forms::DataControl Data1{this};
    forms::PictureBox Picture3{this};   // header picture
    forms::PictureBox Picture1{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Shape Shape2{this};
    forms::Shape Shape3{this};
    forms::FlexGrid MSFlexGrid1{this};
    forms::Label Label20{this};         // number of records
    forms::CommandButton Command14{this};  // add
    forms::CommandButton Command13{this};  // delete
    forms::CommandButton Command1{this};   // close

    // The add panel.
    forms::PictureBox Picture2{this};
    forms::Label Label1{this};
    forms::Label Label2{this};
    forms::TextBox Text1{this};
    forms::CommandButton Command16{this};  // save
    forms::CommandButton Command5{this};   // close the panel

private:
    void Form_Load();
    void Form_Activate();
    void ShowCount();
    void MSFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void Pick();
    void Command14_Click();
    void Text1_KeyPress(int& KeyAscii);
    void Command16_Click();
    void Command5_Click();
    void Command13_Click();
    void Command1_Click();
    void ReloadLists(bool afterDelete, const QString& deleted);
};

// What the entry form's lookup buttons do with the editor: its data control pointed at the contact
// database and the stored query, refreshed, its value column 6300 twips wide, shown modally.
void ShowLookupEditor(const QString& recordSource);
