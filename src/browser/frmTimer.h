#pragma once
#include "platform/forms/forms.h"

#include <cstdint>

// The call stopwatch. Its openers colour it, may take its Record button away, keep it above other
// windows and show it; Record writes the call time into the notes shown (the person's while the
// contact form is open, else the company's) and closes it.
class frmTimer : public forms::Form {
public:
    frmTimer();
    forms::PictureBox picFade{this};
    forms::PictureBox Picture1{this};   // the display's ground, coloured by the opener
    forms::Label Label1{this};          // the elapsed time
    forms::Shape Shape1{this};
    forms::CommandButton Command3{this};  // start
    forms::CommandButton Command2{this};  // pause and resume
    forms::CommandButton Command6{this};  // reset
    forms::PictureBox Picture2{this};
    forms::CommandButton Command4{this};  // to the top right corner of the screen
    forms::CommandButton Command1{this};  // record
    forms::CommandButton Command5{this};  // close
    forms::Timer Timer1{this};

private:
    void Form_Load();
    void Form_Activate();
    void Timer1_Timer();
    void Command3_Click();
    void Command2_Click();
    void Command6_Click();
    void Command4_Click();
    void Command1_Click();
    void Command5_Click();
    void zero();

    int16_t seconds_ = 0;
    int16_t minutes_ = 0;
    int16_t hours_ = 0;
};
