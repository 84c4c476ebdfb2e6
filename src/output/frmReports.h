#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The reporting options: which header the printouts carry, and the legend of the printouts'
// replacement tags. The settings load fills it (hidden) and the report header settings in memory.
class frmReports : public forms::Form {
public:
    frmReports();

    forms::Shape Shape1{this};              // header band
    forms::PictureBox Picture1{this};       // header picture, set by the opener
    forms::PictureBox Picture4{this};       // title picture
    forms::PictureBox picFade{this};        // fade strip
    forms::Frame Frame1{this};              // " Report Header "
    forms::OptionButton Option1{this};      // the standard header
    forms::Image Image1{this};              // the standard header picture
    forms::OptionButton Option2{this};      // the own header picture
    forms::TextBox Text1{this};             // the own header picture's path
    forms::CommandButton Command1{this};    // choose the picture
    forms::CommandButton Command2{this};    // view it
    forms::Frame Frame2{this};              // " Replacement Tags "
    forms::ListBox List1{this};             // the legend
    forms::CommandButton Command16{this};   // save
    forms::CommandButton Command15{this};   // close
    forms::CommonDialog CD1{this};

private:
    void Form_Load();
    void Option1_Click();
    void Option2_Click();
    void Command1_Click();
    void Command2_Click();
    void Image1_Click();
    void Command16_Click();
    void Command15_Click();
};
