#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The reporting options: which header the printouts carry. The settings load fills it (hidden), and
// the printouts read the choice from Option2 and the own picture's path from Text1.
class frmReports : public forms::Form {
public:
    frmReports();

    forms::OptionButton Option1{this};    // the standard header
    forms::OptionButton Option2{this};    // the own header picture
    forms::TextBox Text1{this};           // the own header picture's path
    forms::CommandButton Command1{this};  // choose the picture
    forms::CommandButton Command2{this};  // view it

private:
    void Option1_Click();
    void Option2_Click();
};
