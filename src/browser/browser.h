#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace forms {
class ComboBox;
}

// The main window's module: the procedures that fill the selectors and the shown company.

// Refills the category filter (and the other windows' category lists), then sets the filter, which
// reloads the company list.
void LoadCategoryCombos();
// Refills the company selector for the filter's category and selects the first company.
void LoadCompanyList();
// Loads the company named by the selector's text into the main window.
void LoadCompanyDetails();
// Blanks the shown company's fields, picture, notes and people.
void ClearCompanyDetails();
// Move the selector one entry for Next and Previous; they load nothing themselves.
void SelectNextCompany();
void SelectPreviousCompany();
// The selected person's photo (while the people list has the focus) and has-notes marker.
void LoadSelectedContactDetail();
// The right-click menu; fromList is 1 when the press came from the people list.
void ShowMainPopupMenu(int16_t button, uint8_t fromList);
// Deletes the selected person's name from every company, after asking.
void DeleteContactFromAll();

// The name part of a people-list line: the text before the first ":", trimmed, upper case.
QString ContactNameOfLine(const QString& line);

// The module's state.
struct BrowserState {
    uint8_t bytNavigating = 0;         // 1 while Next/Previous move the selector: its Click loads nothing
    bool intShowContactPhoto = false;  // the people list has the focus
};
BrowserState& Browser();
void ResetBrowserState();

// Windows of other subsystems that the browser reaches. Each subsystem sets its part when it starts;
// an unset part does nothing.
struct BrowserNeighbours {
    // Category lists filled with the filter: called with each list's new entries.
    std::function<void(const QStringList& withAll, const QStringList& withoutAll)> fillOtherCategoryLists;
    // The entry form's category while the entry form is shown and the lookup editor is not.
    std::function<std::optional<QString>()> entryFormCategory;
    // The category chart, shown modally; `transfer` sets its transfer button (nullopt: unchanged).
    std::function<void(std::optional<bool> transfer)> showCategoryBreakdown;
    // The search window, opened by the search button.
    std::function<void()> openSearch;
    // The start-up that the main window's timer runs, and the way out of its exit button and closing.
    std::function<void()> startupTick;
    std::function<void()> closeDatabaseAndEnd;
};
BrowserNeighbours& Neighbours();
