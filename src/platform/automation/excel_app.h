#pragma once
#include <QString>
#include <functional>

// The "Excel.application" stand-in: one workbook of one sheet, written as an .xlsx file with
// libxlsxwriter when the application is made visible, and handed to `open` (the desktop's default
// program). Objects below the application are reached by dotted member names, their indexes first:
//   Workbooks.Add
//   Cells.Value (row, column, value)         a text starting with an apostrophe is kept as text without it;
//                                            another text that reads as a number is a number
//   Columns.ColumnWidth (range "A:A", width) Columns.AutoFit (index)   Columns.AddressLocal (index) -> "$T:$T"
//   Range.AutoFormat (first, last, format)   format 0: the sheet keeps its look
//   Range.Font.Bold (range, bool)            Range.Interior.Color (range, colour as BGR number)
//   Visible (bool)                           true writes the file and opens it; read: whether it opened
//   ActiveWorkbook.FullName                  the file written, "" before
// Files go to `folder` as "Report <n>.xlsx".
namespace automation {

void RegisterExcelApplication(const QString& folder, std::function<bool(const QString& file)> open);

}  // namespace automation
