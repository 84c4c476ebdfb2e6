#pragma once
#include <QString>
#include <QtGlobal>

// The company a window loaded, told apart from a company another user added later under the same
// code: `row` is the company's number in the file, which no later company is given (as an AutoNumber,
// it survives compaction, backup and restore). A rename or a change of another field keeps it; a
// delete ends it. Read and checked by data/company_rows.h.
struct SeenCompany {
    QString code;    // as stored, trimmed
    qint64 row = 0;  // 0: none seen
    bool empty() const { return row == 0; }
};
