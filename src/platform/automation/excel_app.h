#pragma once
#include <QString>
#include <chrono>
#include <functional>

// The "Excel.application" stand-in: one workbook of one sheet, written as an .xlsx file with
// libxlsxwriter when the application is made visible, and handed to `open` (the desktop's default
// program). Objects below the application are reached by dotted member names, their indexes first:
//   Workbooks.Add
//   Cells.Value (row, column, value)         a text starting with an apostrophe is kept as text without it;
//                                            another text is a number only when it is a plain decimal
//   Columns.ColumnWidth (range "A:A", width) Columns.AutoFit (index)   Columns.AddressLocal (index) -> "$T:$T"
//   Range.AutoFormat (first, last, format)   format 0: the sheet keeps its look
//   Range.Font.Bold (range, bool)            Range.Interior.Color (range, colour as BGR number)
//   Visible (bool)                           true writes the file and opens it; read: whether it opened
//   ActiveWorkbook.FullName                  the file written, "" before
// Files go to `folder` as "Report <n>.xlsx": a folder this user alone may enter (made 0700, refused when
// it is a link or another's), each file made new with mode 0600; a report older than a day is removed
// at the next export.
namespace automation {

void RegisterExcelApplication(const QString& folder, std::function<bool(const QString& file)> open);

// The per-user folder of the reports: $XDG_RUNTIME_DIR/pellorin-reports, else in the user's cache folder.
QString PrivateReportFolder();
// Removes the reports (and any half-written one) older than `age`.
void RemoveOldReports(const QString& folder, std::chrono::seconds age);

// Whether a text goes into a cell as a number: "-12.5", "0.5", "1234"; not "00123", "&H1F", "(555)",
// "1,2,3", "1E5", "+3", nor a number of more digits than a double keeps.
bool IsPlainDecimal(const QString& text);
// The most a cell holds; a longer text is cut and ends in " [cut: <n> characters]", n its full length.
constexpr qsizetype kMaxCellCharacters = 32767;
QString CellText(const QString& text);

}  // namespace automation
