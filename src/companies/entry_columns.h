#pragma once
#include <QString>
#include <map>
#include <vector>

class frmAddEntry;

// The columns of a company's row that the entry form stores, by name: one table ties each to its box,
// to how the save cleans the box's text and to the main window's field the form is filled from, so
// that the save, the copy and the edit cannot pair a value with another column.

// A company's values by column name (Listing's names, as the table spells them).
using CompanyValues = std::map<QString, QString>;

struct EntryColumn {
    const char* name;
    int size;  // Text(n); 0 for Memo
    bool stamp;  // Last_Update and Last_By: the save's own, written with every change
};

// A typed box's text as the save stores it: apostrophes to backticks, trimmed, upper case.
QString CleanTyped(const QString& text);

// The 25 columns, in the order a new company's row lists them.
const std::vector<EntryColumn>& EntryTable();

// The values the entry form would store, as the checks leave its boxes (those the save cleans are
// cleaned here too, which changes nothing once they are), with the stamp of today and this user.
CompanyValues EntryValues(const frmAddEntry& f);

// The entry form filled from the company the main window shows: `copy` leaves the name blank (the code,
// which is no column of this table, is the opener's).
void FillEntryFromShown(frmAddEntry& f, bool copy);
