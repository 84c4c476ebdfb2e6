#pragma once
#include "data/settings_store.h"
#include "platform/forms/forms.h"

#include <QStringList>
#include <array>

// The six attributes of one company under their headers; editable only from the entry form, where
// the save hands the values back to its hidden labels.
class frmAddParams : public forms::Form {
public:
    frmAddParams();
    forms::PictureBox Picture1{this};
    forms::PictureBox Picture2{this};
    forms::PictureBox picFade{this};
    forms::Label L1{this}, L2{this}, L3{this}, L4{this}, L5{this}, L6{this};
    forms::TextBox t1{this}, t2{this}, t3{this}, t4{this}, t5{this}, t6{this};
    forms::CommandButton cmdSave{this};
    forms::CommandButton cmdClose{this};

    std::array<forms::Label*, 6> headers() { return {&L1, &L2, &L3, &L4, &L5, &L6}; }
    std::array<forms::TextBox*, 6> values() { return {&t1, &t2, &t3, &t4, &t5, &t6}; }
    // The texts the entry form's attributes filled the boxes with: the save hands back only the boxes
    // the user changed, so that the others stay as loaded for the entry's save to leave alone.
    std::array<QString, 6> filled;

private:
    void Form_Load();
    void cmdSave_Click();
};

// The six headers (Keys ATTR1H .. ATTR6H) as their boxes may be typed in.
class frmAddParamsHdr : public forms::Form {
public:
    frmAddParamsHdr();
    forms::PictureBox Picture1{this};
    forms::PictureBox Picture2{this};
    forms::PictureBox picFade{this};
    forms::Label Label1{this}, Label2{this}, Label3{this}, Label4{this}, Label5{this}, Label6{this};
    forms::TextBox t1{this}, t2{this}, t3{this}, t4{this}, t5{this}, t6{this};
    forms::CommandButton cmdSave{this};
    forms::CommandButton cmdClose{this};

    std::array<forms::TextBox*, 6> boxes() { return {&t1, &t2, &t3, &t4, &t5, &t6}; }

    // The headers the save stores, from the boxes; and those the boxes showed when filled, so that the
    // save stores only the headers the user changed.
    SettingValues values();
    SettingValues shown;

private:
    void Form_Load();
    void cmdSave_Click();
};

// Labels the attributes form from the stored headers and sets which boxes take typing (PL390 is
// only logged). Returns the six captions.
std::array<QString, 6> ApplyAttributeHeaders();
// Fills the header editor with the stored headers, trimmed.
void LoadAttributeHeaders();

// The openers: read-only with the given values, the main window's shown company read-only, the
// entry form's values editable, and the header editor.
void ShowAttributeValues(const QStringList& values);
void ShowShownCompanyAttributes();
void EditEntryAttributes();
void ShowAttributeHeaderEditor();
