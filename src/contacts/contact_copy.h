#pragma once
// The work behind the copy dialog's button, apart from the dialog itself.
#include "data/company_rows.h"

#include <QStringList>
#include <optional>
#include <vector>

// A company the dialog offers, as its list was read.
struct CopyTarget {
    SeenCompany company;
    QString name;  // as the list shows it
};

// A target the copy reached: its name as stored (another user may have renamed it since the list was
// read) and the names copied to it.
struct CopiedTo {
    const CopyTarget* target;
    QString storedName;
    QStringList names;
};

struct ContactCopyOutcome {
    bool stored = false;       // false: the write failed and its box was shown
    bool sourceGone = false;   // the company copied from is gone: nothing was copied
    bool personGone = false;   // the one person to copy is no longer at it: nothing was copied
    QStringList skipped;       // ticked companies gone since the list was read, by the names it showed
    // What was copied: each target reached.
    std::vector<CopiedTo> copied;
};

// Copies the people of `source` (every one, or the one named `person`) to each target in one
// transaction under the write lock: at a target every person of a copied name goes and a copy of the
// source's comes. A target deleted since the list was read (its code perhaps taken by another
// company) is skipped. Reports its own failure (PL387).
ContactCopyOutcome CopyContacts(const SeenCompany& source, const std::optional<QString>& person,
                                const std::vector<CopyTarget>& targets);
