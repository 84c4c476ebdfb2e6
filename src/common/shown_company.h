#pragma once
#include "common/seen_company.h"

#include <QString>

// The shown company's values the main window keeps outside its controls.
struct ShownCompany {
    QString strRating;    // "0" .. "5"; empty when the stored rating is none of them
    QString strLogoPath;  // picture path, trimmed, case kept; empty when the company has none
    // The company loaded, as the windows that write it take it when they open; empty while none is.
    SeenCompany seen;
    // The notes box's text and strRating as loaded: a save writes only what differs from them.
    QString loadedNotes;
    QString loadedRating;
};

ShownCompany& Shown();     // the process's shown company
void ResetShownCompany();  // back to the start state (tests)
