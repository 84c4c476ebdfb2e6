#pragma once
#include <QWidget>  // before the forms headers, which use QPointer<QWidget>

#include "platform/forms/forms.h"

// "About the Pellorin": the product, its version and the signed-in user, with a link to the maker's
// web site. Opened by a click on the main window's banner.
class frmAbout : public forms::Form {
public:
    frmAbout();
    forms::Shape Shape3{this};
    forms::PictureBox Picture6{this};
    forms::PictureBox Picture1{this};
    forms::PictureBox picFade{this};
    forms::PictureBox Picture3{this};
    forms::PictureBox Picture2{this};
    forms::Label Label2{this};
    forms::Label Label4{this};
    forms::Label Label3{this};
    forms::Label Label5{this};
    forms::Label Label7{this};
    forms::Label Label9{this};
    forms::Label Label11{this};
    forms::Label Label13{this};
    forms::Label Label12{this};
    forms::Label Label14{this};
    forms::Label Label8{this};
    forms::Label Label10{this};
    forms::Label Label6{this};
    forms::Label Label15{this};
    forms::Label Label17{this};
    forms::PictureBox picLogo{this};
    forms::CommandButton Command1{this};

private:
    void Form_Load();
    void Command1_Click();
    void Label15_Click();
};

// frmMain.Picture3_Click: fills the box from the host context and shows it modally.
void ShowAboutBox();

// The maker's web site that the box links to.
QString MakerWebSite();
