#pragma once
// The work behind the entry form's save button, apart from the form itself.
#include "common/seen_company.h"
#include "companies/entry_columns.h"

#include <QString>
#include <functional>

// What the entry form holds when its save is pressed.
struct CompanyInput {
    bool edit = false;        // changing the company the form loaded (else adding one)
    bool copy = false;        // adding a copy of the shown company, whose people may be copied
    bool systemCode = false;  // the system assigns the codes
    QString code;             // as the save cleans it: apostrophes to backticks, trimmed, upper case
    // edit: the company the form loaded; copy: the company copied, whose people may be copied
    SeenCompany seen;
    // The values of EntryTable()'s columns by name: the boxes cleaned, the stamp of now and this user. A
    // new company's column left out is stored empty; a name no column has is refused.
    CompanyValues values;
    // edit: the values the form opened with; a column is written when its value differs from them
    CompanyValues loadedValues;
};

// The steps of a save the form follows on screen. Each is optional.
struct CompanySaveSteps {
    std::function<void()> accepted;     // the form's entries pass: before the database is asked
    std::function<bool()> copyPeople;   // copy: whether the people are copied too, asked before the write
};

struct CompanySaveOutcome {
    enum class Result {
        Saved,
        MissingCode,      // nothing asked of the database
        MissingName,
        MissingCategory,
        LogoApostrophe,   // the picture's path holds an apostrophe
        ControlCharacter, // a value holds a control character the import would refuse: `field` names it
        Failed,           // a check or the write failed; its box has been shown
        DuplicateCode,
        DuplicateName,
        CompanyGone,      // edit, or copy with its people: another user deleted the company, nothing saved
    };
    Result result = Result::Failed;
    QString code;         // Saved: the code stored (a new company's may be the next free one)
    QString storedName;   // Saved edit: the company's name as stored now
    QString formerName;   // Saved edit: the name stored before it (another user's, perhaps)
    QString renamedFrom;  // Saved edit that renamed: the name stored before it (another user's, perhaps)
    QString field;        // ControlCharacter: the column of the value
};

// Checks the entry and writes it. The check is "PL310 : Retrieval Error"; a new or copied company is
// written as one change with its copied people and the system's next code ("PL307 : Unable to Save
// Entry"), the code and the name looked up again under the write lock, a system code another user
// took meanwhile replaced by the next free one; an edit writes only the columns changed in the form
// and the stamp into the company the form loaded ("PL331 : Update Error"), looks for the name among
// the others only when the user changed it, and queues the rename's cascade from the name stored.
CompanySaveOutcome SaveCompany(const CompanyInput& input, const CompanySaveSteps& steps = {});

// SaveCompany's write of a new or copied company, its checks passed: under the contact database's
// write lock the code and the name are looked up again, the row is inserted, the people of the
// company `peopleOf` are copied to it (none when it is empty; CompanyGone and nothing written when it
// is gone), and with a system code gSecurity NextNum is stepped past the code; all of it or nothing,
// both files in one commit.
CompanySaveOutcome WriteNewCompany(const CompanyInput& input, const SeenCompany& peopleOf);
