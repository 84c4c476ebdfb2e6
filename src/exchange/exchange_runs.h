#pragma once
// The work behind the exchange windows' buttons, apart from the windows themselves.
#include "exchange/export_format.h"
#include "exchange/import_lines.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Writes the export file through the database frame; the failure report is "PL311 : Export Error".
// Rows a delimited file cannot carry are left out; before the file takes its place `keepWithout` is
// given their status lines, and whether each of them would only have read back shifted, and says
// whether to keep the file without them (no file otherwise). True when the file was written.
bool RunExport(exchange::RecordKind kind, const QString& categoryText, exchange::ExportType type,
               const QString& fileName,
               const std::function<bool(const QStringList& statusLines, bool allShifted)>& keepWithout = {});

// Reads the file and imports its lines, each reported through addStatus as it is finished (a line
// whose database step failed for good is reported by its box instead). False when the file could not
// be opened or read to its end; the lines before stay imported. `stored`, when given, tells whether
// any line was stored, whatever the end.
bool RunImport(exchange::ImportKind kind, const QString& path, const std::function<void(const QString&)>& addStatus,
               bool* stored = nullptr);

// The search: the names of the companies found go to `found`, each company once. False when a pass
// failed for good; `beforeReport` runs just before its report is shown, and `found` then holds what
// was found before the failure: nothing when the companies could not be read, the companies whose own
// fields matched when their people could not.
struct SearchRun {
    QString text;           // as typed
    bool includeInactive = false;
    bool skipCountry = false;
};
bool RunSearch(const SearchRun& run, QStringList& found, const std::function<void()>& beforeReport);

// How many rows of a table a search reads on one connection before it reads the table in parts (at
// most four, each on a thread of its own). Tests make it small to have small tables read in parts.
void SetSearchRowsPerPart(qint64 rows);
// Whether a search of three characters or more reads the file's search index (the default) or every row,
// as a search of fewer does; tests compare the two.
void SetSearchIndexUse(bool use);
