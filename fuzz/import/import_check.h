#pragma once
#include <QByteArray>
#include <QString>

// Reads arbitrary bytes as an import file, both as companies and as contacts, through the import's
// own line reader, line parser and database check (against a store kept in memory), and checks what
// came out against a reading of the same bytes done the plain way: the lines are the file's CR LF (LF, CR)
// lines; each line is either stored whole, every value as the import treats it, or refused with its
// status line, and refused exactly when it has too few fields, an empty code or name or a value too
// wide for its column. Returns what was wrong, or the empty text.
QString CheckImportBytes(const QByteArray& data);
