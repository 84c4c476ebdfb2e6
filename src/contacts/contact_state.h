#pragma once
#include "common/seen_company.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The contact form's module state: how its openers prepared it and which person it shows.
struct ContactFormState {
    uint8_t bytContactMode = 0;      // 1 add a person, 2 change the loaded one
    uint8_t bytContactFromList = 0;  // 1 opened on a person of the main window's list
    // The company the form was opened for, and the person loaded into it as the people list named
    // them: a save writes to these, whatever the main window shows after another user's change.
    SeenCompany company;
    QString strCompanyCode;
    QString strCompanyName;
    QString strLoadedName;
    QString strConNum;               // the loaded person's row number, the key of a change
    QString strContactImagePath;     // the picture file of the person on screen, "" for none
    QStringList loadedValues;        // the loaded person as a save would store it: a change writes only what differs
    // The last load of a person failed: strConNum may still name another person, so a change
    // cannot be saved until a load succeeds.
    bool blnLoadFailed = false;
};

ContactFormState& ContactState();
void ResetContactState();  // tests
