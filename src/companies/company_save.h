#pragma once
#include <QString>
#include <vector>

class frmAddEntry;

// The values the entry form would store, in the order of EntryColumns(): taken when an edit opens,
// so that its save writes only what the user changed, and given to SaveCompany by the save.
std::vector<QString> EntryValues(const frmAddEntry& f);
