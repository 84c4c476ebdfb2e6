#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace forms {
class ComboBox;
class Image;
class TextBox;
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

// The contact form while it is shown: the call timer records into its notes, the picture zoom's file
// commands work on its picture.
struct ShownContactForm {
    forms::TextBox* notes;
    forms::Image* picture;
    QString imagePath;
};

// Windows of other subsystems that the browser reaches. Each subsystem sets its part when it starts;
// an unset part does nothing.
struct BrowserNeighbours {
    // Category lists filled with the filter: called with each list's new entries.
    std::function<void(const QStringList& withAll, const QStringList& withoutAll)> fillOtherCategoryLists;
    // The entry form's category while the entry form is shown and the lookup editor is not.
    std::function<std::optional<QString>()> entryFormCategory;
    // The category chart, shown modally; `transfer` sets its transfer button (nullopt: unchanged).
    std::function<void(std::optional<bool> transfer)> showCategoryBreakdown;
    // The start-up that the main window's timer runs, and the way out of its exit button and closing.
    std::function<void()> startupTick;
    std::function<void()> closeDatabaseAndEnd;

    // The company commands' windows. The main window has found the command allowed and, where the
    // command needs one, a company shown; these prepare their window and show it.
    std::function<void()> addCompany;         // the entry form in add mode
    std::function<void()> copyCompany;        // ... in copy mode
    std::function<void()> editCompany;        // ... in edit mode
    std::function<void()> deleteCompany;      // DeleteCompany: asks, then deletes the shown company
    std::function<void()> saveNotesAndRating;  // SaveNotesAndRating
    std::function<void()> showRatingPicker;    // frmRatings, the header picture copied
    std::function<void()> showAttributes;      // the shown company's attributes, read-only
    // The associated companies; `mayEdit` enables their editor's button.
    std::function<void(bool mayEdit)> showAssociatedCompanies;
    // The people list's commands: an empty contact form for the shown company, the contact form on
    // the selected person, the selected person deleted (the main window has asked), and the copy
    // dialog for the selected person ("0") or all people ("1").
    std::function<void()> addContact;
    std::function<void()> openContact;
    std::function<void()> deleteContact;
    std::function<void(const QString& type)> copyContacts;
    // The clipboard copy of the shown company.
    std::function<void()> showCompanyClipboard;
    // The contact form, while it is shown.
    std::function<std::optional<ShownContactForm>()> shownContactForm;
};
BrowserNeighbours& Neighbours();
