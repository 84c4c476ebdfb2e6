#pragma once

// The entry form prepared and shown by the main window's company commands, once the main window has
// found the command allowed (and, for copy and edit, a company shown).
void AddCompany();   // add mode: the next code, GENERAL, the default country
void CopyCompany();  // copy mode: the shown company's values without its code and name
void EditCompany();  // edit mode: the shown company, its code locked

// Copies the shown company from the main window into the entry form for an edit: the values trimmed
// and in upper case, a state or country its list lacks added to that list, the code locked, the notes
// trimmed, the attribute values as they are. Steps that fail are skipped.
void CopyCompanyToEntryForm();
