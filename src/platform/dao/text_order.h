#pragma once
#include <QStringView>

namespace dao {

// The order of the text columns' collation, as their indexes and ORDER BY keep it: below 0 when `a`
// sorts before `b`, 0 for texts the database takes as equal (equal but for case).
int compareText(QStringView a, QStringView b);

}  // namespace dao
