#pragma once
#include <QString>

// What the company entry form's lookup buttons and the lookup-table editor hand each other.
struct LookupHandover {
    QString strLookupTable;   // the table the editor works on: "gState", "gCountry" or "Categories"
    QString strLookupResult;  // the value picked in the editor; emptied when the editor loads
};

LookupHandover& Lookup();      // the process's hand-over
void ResetLookupHandover();    // back to the start state (tests)
