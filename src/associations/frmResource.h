#pragma once
#include "platform/forms/chart.h"
#include "platform/forms/forms.h"

// "Category Breakdown": the twenty categories with the most companies as bars; selecting one tells
// its count or shows its companies in the main window; the category transfer opens from here.
class frmResource : public forms::Form {
public:
    frmResource();
    forms::Shape Shape1{this};
    forms::PictureBox Picture1{this};   // header picture, the main window's
    forms::PictureBox Picture3{this};   // title picture
    forms::PictureBox picFade{this};
    forms::PictureBox Picture2{this};   // black frame around the chart
    forms::Chart m1{this};
    forms::CheckBox Check1{this};       // jump to the selected category
    forms::Label Label1{this};          // what the selected bar holds
    forms::CommandButton Command1{this};   // category transfer
    forms::CommandButton Command5{this};   // close

private:
    void Form_Load();
    void Form_Resize();
    void m1_SeriesSelected(int Series, int MouseFlags, int& Cancel);
    void Command1_Click();
    void Command5_Click();
};
