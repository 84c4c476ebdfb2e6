#pragma once
// The work behind the contact form's save button, apart from the form itself.
#include "common/seen_company.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// What the form holds when its save is pressed.
struct ContactInput {
    bool edit = false;            // changing the person the form loaded (else adding one)
    bool loadFailed = false;      // edit: the person could not be loaded
    bool everyCompany = false;    // edit: every person of the old name is changed
    SeenCompany company;          // the company the form was opened for
    QString companyCode;          // its code, trimmed, upper case
    QString oldName;              // edit: the person's name as the people list shows it
    int32_t conNum = 0;           // edit: the person's row
    // Name, Title, Home, Work, Cellular, Pager, E-Mail, xField1 (picture), Notes, as they are stored.
    QStringList values;
    QStringList loadedValues;     // edit: the values as loaded (another count: every field is written)
};

// The steps of a save the form follows on screen. Each is optional.
struct ContactSaveSteps {
    std::function<void()> accepted;   // the form's entries pass: before the database is asked
    std::function<void()> writing;    // the checks passed: before the write
    std::function<void()> writeFailed; // the write failed, before its failure is reported
};

struct ContactSaveOutcome {
    enum class Result {
        Saved,
        MissingName,    // nothing asked of the database
        NotLoaded,      // edit of a person that could not be loaded
        ControlCharacter, // a value holds a control character the import would refuse: `field` names it
        Failed,         // a check or the write failed; its box has been shown
        Duplicate,      // the company already has a person of the name (or, see duplicateAt, another one)
        CompanyGone,    // another user deleted the company meanwhile: nothing saved
        PersonGone,     // another user deleted the person meanwhile: nothing saved
    };
    Result result = Result::Failed;
    // Duplicate: empty for the shown company, else the other company's name (its code when unlisted).
    QString duplicateAt;
    QString storedCompany;  // Saved: the company's name as stored now, upper case
    QString field;          // ControlCharacter: the column of the value
};

// Checks the person against the stored people and writes it: a new person is added to the company,
// a changed one has only the fields changed in the form written (every field when every person of
// the old name is changed). The company's last update is stamped with the write, in its transaction.
// The checks are "PL308 : Retrieval Error", the write "PL309 : Update Error", each tried once.
ContactSaveOutcome SaveContact(const ContactInput& input, const ContactSaveSteps& steps = {});
