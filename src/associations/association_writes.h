#pragma once
#include "data/company_rows.h"

#include <QStringList>
#include <vector>

// The writes of the associations and categories windows.

// A company of the picker's list, as it was read.
struct PickedCompany {
    SeenCompany company;
    QString name;  // as the list showed it
};

// What the user changed since the picker was filled: the companies ticked and those unticked. An
// association nobody touched stays as stored, whatever another user did to it meanwhile.
struct AssociationEdit {
    SeenCompany company;  // the company whose associations are edited
    std::vector<PickedCompany> ticked;
    std::vector<PickedCompany> unticked;
};

struct AssociationSaveOutcome {
    bool stored = false;       // false: the write failed and its box was shown
    bool companyGone = false;  // the edited company is gone: nothing was written
    QStringList skipped;       // ticked companies gone since the picker read them, by the names it showed
};

// One transaction under the write lock: both directions of each ticked company (none stored twice),
// both directions of each unticked one taken away, the company's rows naming no company dropped, and
// the company stamped as last updated by this user. A ticked company deleted meanwhile (its code
// perhaps taken by another) is skipped; an unticked one deleted meanwhile took its rows with it.
// Reports its own failure (PL349).
AssociationSaveOutcome SaveAssociations(const AssociationEdit& edit);

// Deletes every company of `category` with its people and its associations on both sides, in one
// transaction. Reports its own failure (PL345); true when stored.
bool DeleteCategoryCompanies(const QString& category);
