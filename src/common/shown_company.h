#pragma once
#include <QString>

// The shown company's values the main window keeps outside its controls.
struct ShownCompany {
    QString strRating;    // "0" .. "5"; empty when the stored rating is none of them
    QString strLogoPath;  // picture path, trimmed, case kept; empty when the company has none
};

ShownCompany& Shown();     // the process's shown company
void ResetShownCompany();  // back to the start state (tests)
