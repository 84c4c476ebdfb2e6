#pragma once
#include "platform/automation/automation.h"

#include <QString>

// The data folders of the four sibling add-ins (equipment, inventory, maintenance, purchasing), as each
// last answered DLOC. Empty until a sibling answers; the company cascades find the siblings' files here.
struct SiblingFolders {
    QString strTobriskPath;
    QString strKesmundPath;
    QString strOrlavexPath;
    QString strFenwaryPath;
};
SiblingFolders& Siblings();
void ResetSiblingFolders();  // back to the empty start state (tests)

// The four siblings in their fixed order: the name they go by and their folder variable.
struct SiblingAddIn {
    const char* name;  // "Tobrisk"; its ProgID is the name and ".clsMain"
    QString SiblingFolders::*folder;
};
inline constexpr SiblingAddIn kSiblingAddIns[] = {
    {"Tobrisk", &SiblingFolders::strTobriskPath},
    {"Kesmund", &SiblingFolders::strKesmundPath},
    {"Orlavex", &SiblingFolders::strOrlavexPath},
    {"Fenwary", &SiblingFolders::strFenwaryPath},
};

// Asks each sibling for its folder, in the order equipment, inventory, maintenance, purchasing. A sibling
// that is not installed or fails keeps what it answered before; nothing is shown or logged.
void LoadSiblingDataFolders();

// Creates a sibling's object by its ProgID and, when the add-in runs under a site override, hands the
// same override on before anything else is asked of it. Failures are vb::RuntimeError.
automation::ObjectPtr CreateSiblingObject(const QString& progId);
