#pragma once
#include "platform/forms/forms.h"

#include <array>

// The rating picker: the six ratings from 5 down to 0, each with its picture and name; a click on a
// picture makes it the shown company's rating on screen.
class frmRatings : public forms::Form {
public:
    frmRatings();
    forms::Shape Shape1{this};
    forms::PictureBox Picture8{this};
    forms::PictureBox Picture9{this};
    forms::PictureBox picFade{this};
    forms::Label Label7{this};
    forms::PictureBox Picture7{this};
    forms::PictureBox Picture1{this};
    forms::PictureBox Picture2{this};
    forms::PictureBox Picture3{this};
    forms::PictureBox Picture4{this};
    forms::PictureBox Picture5{this};
    forms::PictureBox Picture6{this};
    forms::Label Label1{this};
    forms::Label Label2{this};
    forms::Label Label3{this};
    forms::Label Label4{this};
    forms::Label Label5{this};
    forms::Label Label6{this};
    forms::CommandButton Command5{this};

    // Paints the name of `row` (1 to 6, top down) yellow and the others white; 0 leaves all white.
    void HighlightRating(int row);

private:
    std::array<forms::PictureBox*, 6> pictures();
    std::array<forms::Label*, 6> names();
    void Form_Load();
    void Form_Activate();
    void pick(int row);
    int highlighted_ = 0;
};

// Opens the picker modally with the main window's header picture.
void ShowRatingPicker();
