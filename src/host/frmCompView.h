#pragma once
#include <QWidget>  // before the forms headers, which use QPointer<QWidget>

#include "platform/forms/forms.h"

#include <cstdint>

// "Company Details": one company shown read-only for the host, without the main window. Closing it
// ends the add-in's process.
class frmCompView : public forms::Form {
public:
    frmCompView();
    forms::Shape Shape2{this};
    forms::PictureBox Picture1{this};
    forms::PictureBox Picture4{this};
    forms::PictureBox picFade{this};

    // Caption labels (a click zooms the value) and value labels, as the table of the view gives them.
    forms::Label Label37{this};
    forms::Label label19{this};   // code
    forms::Label Label1{this};
    forms::Label Label18{this};   // name
    forms::Label Label3{this};
    forms::Label Label21{this};   // address 1
    forms::Label Label4{this};
    forms::Label Label22{this};   // address 2
    forms::Label Label5{this};
    forms::Label Label23{this};   // city
    forms::Label Label6{this};
    forms::Label Label24{this};   // state / province
    forms::Label Label7{this};
    forms::Label Label25{this};   // zip code
    forms::Label Label8{this};
    forms::Label Label26{this};   // country
    forms::Label Label9{this};
    forms::Label Label27{this};   // telephone
    forms::Label Label12{this};
    forms::Label Label28{this};   // alternate telephone
    forms::Label Label11{this};
    forms::Label Label29{this};   // cellular
    forms::Label Label10{this};
    forms::Label Label30{this};   // fax
    forms::Label Label13{this};
    forms::Label Label31{this};   // pager
    forms::Label Label14{this};
    forms::Label Label32{this};   // web site
    forms::Label Label16{this};
    forms::Label Label33{this};   // category
    forms::Label Label15{this};
    forms::Label Label34{this};   // e-mail
    forms::PictureBox Picture3{this};  // the strip behind the rating
    forms::Label Label17{this};
    forms::Label Label20{this};   // rating name
    forms::Line Line1{this};
    forms::Label Label35{this};
    forms::Label Label36{this};   // associated companies

    forms::Label LH1{this};       // attribute values, upper case
    forms::Label LH2{this};
    forms::Label LH3{this};
    forms::Label LH4{this};
    forms::Label LH5{this};
    forms::Label LH6{this};

    forms::CommandButton cmdAttributes{this};
    forms::CommandButton Command5{this};

private:
    void Form_Load();
    void Form_Terminate();
    void Command5_Click();
    void cmdAttributes_Click();
};

// cView's view: shows the company with the code (upper-cased, trimmed) or, when the code is blank, the
// name; 1 when it was found and shown, 0 otherwise (a failure is reported as PL374).
uint8_t ShowCompanyView(const QString& code, const QString& name);
