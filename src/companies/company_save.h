#pragma once
#include <QString>
#include <vector>

class frmAddEntry;

// The values the entry form would store, in the order of its columns: taken when an edit opens, so
// that its save writes only what the user changed.
std::vector<QString> EntryValues(const frmAddEntry& f);

// Writes the entry form, in edit mode and past the save's checks, into the row of its code as one
// change (the columns whose value differs from frmAddEntry::loadedValues, with the stamp); "Company
// Not Found" when another user deleted the company meanwhile; then the EDITED alert under the former name, the main window's refresh, the rename carried
// into the sibling add-ins when the name changed, the company selected under its name, the log line
// and the success box, and the form unloaded. Reports PL331 and leaves the form open when it fails.
void UpdateCompany();

// The write of a new or copied company, the entry form past its checks and cleaning: under the
// contact database's write lock the code and the name are looked up again, the row is inserted, the
// people of the company coded `peopleOf` are copied to it (none when empty), and with `systemCode`
// gSecurity NextNum is stepped past the code; all of it or nothing, both files in one commit. A
// system code another user took meanwhile is replaced by the next free one; `codeGiven` receives the
// code stored. Reports PL307 itself (Failed).
enum class NewCompanyWrite { Stored, DuplicateCode, DuplicateName, Failed };
NewCompanyWrite WriteNewCompany(const frmAddEntry& f, const QString& peopleOf, bool systemCode,
                                QString* codeGiven = nullptr);
