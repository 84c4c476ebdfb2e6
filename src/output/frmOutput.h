#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// The report output window. Only its grid's font size exists so far: the settings load sets it.
class frmOutput : public forms::Form {
public:
    frmOutput();

    // The report grid. Until the grid control exists it keeps the font size it is given.
    class Grid {
    public:
        double fontSize() const { return fontSize_; }
        // A size the grid cannot take is runtime error 380, as the control raises it.
        void setFontSize(double points);

    private:
        double fontSize_ = 8.25;
    };
    Grid MFG1;
};
