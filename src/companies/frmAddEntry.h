#pragma once
#include "common/seen_company.h"
#include "companies/entry_columns.h"
#include "platform/forms/forms.h"

#include <QString>

// The company entry form, modal, in three modes its opener sets: add (Picture1 shown, caption
// "Add Entry"), copy (Picture1 shown, caption "Add Entry (Copy)") and edit (Picture2 shown, caption
// "Edit Entry"). The save reads the mode from the form's state, never from the pictures or caption.
class frmAddEntry : public forms::Form {
public:
    frmAddEntry();

    // ---- Header ----
    forms::PictureBox Picture3{this};   // the product picture, the opener's header picture
    forms::Image Image1{this};          // preview of the company's picture
    forms::PictureBox Picture1{this};   // "add" mode picture
    forms::PictureBox Picture2{this};   // "edit" mode picture
    forms::PictureBox picFade{this};

    // ---- Boxes, in the order Enter walks through them ----
    forms::Label Label1{this};
    forms::TextBox Text1{this};         // company code
    forms::Label Label2{this};
    forms::TextBox Text2{this};         // company name
    forms::Label Label3{this};
    forms::TextBox Text3{this};         // picture path
    forms::CommandButton Command1{this};  // picture picker
    forms::Label Label4{this};
    forms::TextBox Text4{this};         // address 1
    forms::Label Label5{this};
    forms::TextBox Text5{this};         // address 2
    forms::Label Label6{this};
    forms::TextBox Text6{this};         // city
    forms::Label Label7{this};
    forms::ComboBox Combo1{this};       // state / province
    forms::CommandButton Command2{this};  // state lookup
    forms::Label Label8{this};
    forms::TextBox Text8{this};         // zip code
    forms::Label Label9{this};
    forms::ComboBox Combo2{this};       // country
    forms::CommandButton Command3{this};  // country lookup
    forms::Label Label10{this};
    forms::TextBox Text10{this};        // telephone
    forms::Label Label11{this};
    forms::TextBox Text11{this};        // alternate telephone
    forms::Label Label12{this};
    forms::TextBox Text12{this};        // fax
    forms::Label Label13{this};
    forms::TextBox Text13{this};        // pager
    forms::Label Label14{this};
    forms::TextBox Text14{this};        // cellular
    forms::Label Label15{this};
    forms::TextBox Text15{this};        // web site
    forms::Label Label16{this};
    forms::TextBox Text16{this};        // e-mail
    forms::Label Label17{this};
    forms::ComboBox Combo3{this};       // category
    forms::CommandButton Command4{this};  // category lookup
    forms::Label Label18{this};
    forms::TextBox Text7{this};         // notes

    // ---- Buttons along the bottom ----
    forms::CommandButton Command16{this};     // save
    forms::CommandButton cmdAttributes{this};
    forms::CheckBox Check1{this};             // "&Keep form visible after saving."
    forms::CommandButton Command5{this};      // close (Esc)

    // ---- Hidden ----
    forms::Label LH1{this};   // the six attribute values, as the attributes window leaves them
    forms::Label LH2{this};
    forms::Label LH3{this};
    forms::Label LH4{this};
    forms::Label LH5{this};
    forms::Label LH6{this};
    forms::Label lblOrgCo{this};  // the company's name when the edit began
    forms::CommonDialog CD1{this};

    enum class Mode { Add, Copy, Edit };
    Mode mode = Mode::Add;
    // Edit: the company loaded; copy: the company copied (its people may be copied). Taken from the
    // main window when the form opens, with the name it showed then.
    SeenCompany seen;
    QString seenName;
    // In edit mode, the values the form opened with as its save would store them (EntryValues).
    CompanyValues loadedValues;

    // The save button's handler (runs the save of a new, copied or edited company).
    void Command16_Click();

private:
    void Form_Load();
    void NextOnEnter(forms::Control& box, forms::Control& next, int& KeyAscii);
    void SelectOnFocus(forms::TextBox& box);
    void Text1_GotFocus();
    void Text3_LostFocus();
    void ShowPreview();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void OpenLookup(const QString& table, const QString& recordSource, forms::ComboBox& box);
    void Image1_Click();
    void cmdAttributes_Click();
    void Command5_Click();
};
