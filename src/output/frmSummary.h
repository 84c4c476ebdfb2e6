#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The row counts of seven tables of the contact database.
class frmSummary : public forms::Form {
public:
    frmSummary();
    forms::PictureBox Picture3{this};  // header, set by the opener
    forms::PictureBox Picture2{this};  // title picture
    forms::PictureBox picFade{this};
    forms::PictureBox Picture1{this};  // frame of the labels
    forms::Label Label2{this};
    forms::Label Label1{this};
    forms::Label Label3{this};
    forms::Label Label7{this};
    forms::Label Label9{this};
    forms::Label Label8{this};
    forms::Label Label10{this};
    forms::Label Label4{this};   // companies
    forms::Label Label5{this};   // contacts
    forms::Label Label6{this};   // associations
    forms::Label Label11{this};  // categories
    forms::Label Label13{this};  // states / provinces
    forms::Label Label12{this};  // countries
    forms::Label Label14{this};  // reports
    forms::CommandButton Command15{this};

private:
    void Form_Load();
};

// Counts the rows into frmSummary's value labels.
void LoadSummaryCounts();
// The administration screen's summary button: counted, `header` shown, modal.
void ShowSummary(const forms::Picture& header);
