#pragma once
#include "platform/dao/dao.h"

#include <QString>

// Prepares the entry form for a new company. With codes typed by hand: the code box empty and
// unlocked. With system-assigned codes: the first code from gSecurity NextNum on that no company
// holds, locked in the code box, NextNum stepped past every taken one; when none is free the box
// "All system assigned numbers have been exhausted." and bytCodesExhausted = 1. Then the name and the
// other one-line boxes are emptied and the six attribute values set to one blank. Reports PL323.
void AssignNextCompanyCode();

// A search for a free system code in rivedor.mdb, from `first` on as stepping NextNum gives the
// candidates. `lastTaken` is the last taken code passed over (empty when `first` was free); no free
// code in the whole code space leaves `found` empty and `exhausted` set.
struct FreeCodeSearch {
    QString found;
    QString lastTaken;
    bool exhausted = false;
};
FreeCodeSearch SearchFreeCompanyCode(dao::Database& contacts, const QString& first);
// NextNum as stored once `code` is taken: the number after it.
QString CodeAfter(const QString& code);
