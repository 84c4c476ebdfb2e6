#pragma once
#include "common/hook.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <cstdint>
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

// The refreshes after a save, which leave the window as reloading the lists would, without reading
// every name again when the change is known.
//
// The selector with the company named `removed` taken out and `added` put in at its place in the
// list's order (either may be none; a blank name is a name), then finished as LoadCompanyList
// finishes: the count, and the first company selected.
void UpdateCompanyList(const std::optional<QString>& removed, const std::optional<QString>& added);
// True when the category filter shows `category` (without regard to case).
bool CategoryShown(const QString& category);
// Sets the category filter, which reloads the list, unless it shows that category already.
void ShowCategory(const QString& category);
// After a company's add, copy or edit: the filter set to the entry form's category (" ALL CATEGORIES"
// without one) as LoadCategoryCombos sets it; the list updated in place when it already shows that
// category, else loaded for it.
// With `selectAdded`, the caller selects `added` next: when the list is updated in place its first
// company is not loaded for the moment before that, only what its load would leave standing, and
// `added` is selected here. True when `added` is then the selected company.
bool RefreshCompanyListAfterSave(const std::optional<QString>& removed, const QString& added,
                                 bool selectAdded = false);
// What a writer changed, for the main window's refresh after it.
struct CompanyChange {
    enum class Kind {
        Added,              // a company stored anew (added or copied)
        Changed,            // a company's row stored again, perhaps under another name
        Deleted,            // a company deleted
        PeopleChanged,      // a company's people changed
        CategoriesChanged,  // the lookup editor changed the categories
        CategoriesWanted,   // a window about to show a category list wants the categories as stored
        RightsChanged,      // the access settings were loaded again
        DataReplaced,       // any company may have changed: a restore, a bulk deletion, another data folder
        Gone,               // a write found the shown company, or the person it changes, gone
    };
    Kind kind;
    QString company;                  // its name as stored now; for Deleted the name the list held
    std::optional<QString> listedAs;  // Changed: the name the list held for it before the save
    // Deleted, PeopleChanged: the category filter shown before the save. CategoriesChanged: the
    // category deleted, if one was. DataReplaced: the category to show afterwards, if any.
    std::optional<QString> category;
    int listIndex = -1;               // Deleted: its place in the list before the save
    bool renamedMeanwhile = false;    // PeopleChanged: another user renamed the company since it was shown

    static CompanyChange added(const QString& company) { return {Kind::Added, company, std::nullopt, {}, -1, false}; }
    static CompanyChange changed(const QString& company, const QString& listedAs)
    {
        return {Kind::Changed, company, listedAs, {}, -1, false};
    }
    static CompanyChange deleted(const QString& company, const QString& category, int listIndex)
    {
        return {Kind::Deleted, company, std::nullopt, category, listIndex, false};
    }
    static CompanyChange peopleChanged(const QString& company, const QString& category, bool renamedMeanwhile = false)
    {
        return {Kind::PeopleChanged, company, std::nullopt, category, -1, renamedMeanwhile};
    }
    // As peopleChanged, for a write that read the company's name as stored (`stored`) while its entry
    // in the list shows `listed`: when another user renamed it meanwhile, it is shown under its new
    // name, not as whatever company took the former one.
    static CompanyChange peopleChangedOf(const QString& stored, const QString& listed, const QString& category);
    static CompanyChange categoriesChanged(const std::optional<QString>& deleted = std::nullopt)
    {
        return {Kind::CategoriesChanged, {}, std::nullopt, deleted, -1, false};
    }
    static CompanyChange categoriesWanted() { return {Kind::CategoriesWanted, {}, std::nullopt, {}, -1, false}; }
    static CompanyChange rightsChanged() { return {Kind::RightsChanged, {}, std::nullopt, {}, -1, false}; }
    static CompanyChange dataReplaced(const std::optional<QString>& showCategory = std::nullopt)
    {
        return {Kind::DataReplaced, {}, std::nullopt, showCategory, -1, false};
    }
    static CompanyChange gone() { return {Kind::Gone, {}, std::nullopt, {}, -1, false}; }
};
// The main window's one refresh after a change, which alone picks the reloads the change needs:
// - Added, Changed, Deleted, PeopleChanged (after a save that stored its row): the rights, then the
//   list and the shown company (Added and Changed: RefreshCompanyListAfterSave, `company` selected by
//   the caller; Deleted: its entry taken out, a neighbour shown and the pointer written;
//   PeopleChanged: `company` shown again in `category`). An entry whose company another user deleted
//   or renamed meanwhile is no failure of the save: it leaves the list when the refresh comes to load
//   it, and the entry taking its place is loaded instead. For Added, true when `company` is then
//   selected.
// - CategoriesChanged: the categories read again with the filter kept (" ALL CATEGORIES" when the
//   deleted category was the one shown); CategoriesWanted: the categories read again, which fills the
//   other windows' lists and sets the filter as at start-up.
// - RightsChanged: the rights applied again.
// - DataReplaced: the rights, the categories and the list read again, then `category` shown.
// - Gone (after the "Company Not Found" or "Contact Not Found" box of a write): the selected company
//   loaded again, which takes its entry out when the company is gone and shows its people as stored.
bool RefreshAfterCompanyChange(const CompanyChange& change);
// After a change to people only: the list as a reload leaves it (its first company selected), then
// `company` selected again in `category`.
void ShowCompanyAgain(const QString& category, const QString& company);
// Which entry is loaded in place of one whose company another user deleted or renamed since the list
// was read: the one after it, or for Previous the one before it.
enum class GoneEntry { NextTakesItsPlace, PreviousTakesItsPlace };
// Loads the company named by the selector's text into the main window. An entry whose company is gone
// is no failure: it leaves the list and the entry taking its place is loaded, as a list read again
// would show it.
void LoadCompanyDetails(GoneEntry gone = GoneEntry::NextTakesItsPlace);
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
// Opens the image zoom window modally for a picture at its own size, the window no smaller than
// minWidth x minHeight twips (0: no minimum).
void ShowImageZoom(const QPixmap& picture, double minWidth, double minHeight);

// What the main window shows, for the other windows: they read it through these, not through its
// controls. Texts are as the window holds them; a company's fields are in upper case and trimmed.
//
// The category filter's text (" ALL CATEGORIES" for every category).
QString FilterCategory();
// The company selector's text, and its place in the list (-1: none selected).
QString SelectedCompany();
int SelectedCompanyIndex();
// The shown company's code, trimmed; empty while no company is shown.
QString ShownCode();
// The shown company's name.
QString ShownName();
// The fields of the shown company's panel.
enum class ShownField {
    Name, Code, Address1, Address2, City, State, ZipCode, Country, Telephone, AltPhone, Fax, Pager, Cell,
    WebSite, EMail, Category,
    LastUpdate, LastBy,  // the last update's date in the user's picture and its user, when they are shown
    // Of the company last loaded, kept when the panel is emptied: its category and picture path.
    LoadedCategory, LoadedLogoPath,
};
// A field as the panel shows it, the code followed by one blank; empty while no company is shown
// (but for the Loaded ones). What the copies and printouts of the panel reproduce.
QString ShownText(ShownField field);
// The six attribute values, one blank for an empty one.
QStringList ShownAttributes();
// The notes box's text, with any edit not yet saved.
QString ShownNotes();
// The people list's lines ("NAME" or "NAME : TITLE"), and the selected one (empty: none).
QStringList ShownPeople();
QString SelectedPersonLine();
// The selected line's place (-1: none), and another line selected, which loads its person's detail.
int SelectedPersonIndex();
void SelectPerson(int index);
// The panel's picture: the company's logo, or the picture standing in for none.
QPixmap ShownLogo();

// The pictures the panel shows for a company without a logo and for a logo that cannot be read.
QPixmap NoLogoPicture();
QPixmap UnreadableLogoPicture();

// What other windows change in the main window.
//
// Sets the category filter, which reloads the list even when it shows that category already (a
// category not listed is runtime error 383).
void SetFilterCategory(const QString& category);
// Selects the company of that name in the selector, which loads it (a name not listed is runtime
// error 383).
void SelectCompany(const QString& name);
// The company chosen in another window's list shown among all categories (none chosen: the filter
// set only), with the panel and the selectors hidden meanwhile; each step passed over when it fails.
void ShowInAllCategories(const std::optional<QString>& company);
// The shown company's last update, after a writer stamped it.
void ShowLastUpdate(const QString& date, const QString& user);
// The associated companies' button marked as having associations or not.
void ShowAssociationMark(bool hasAssociations);

// The notes and the rating as shown against the company as loaded: what a save of them would write,
// each only as far as the user may change it.
struct NotesAndRatingChanges {
    bool notes = false;
    bool rating = false;
    bool mayNote = false;  // this user's rights, which the save checks again where it writes
    bool mayRate = false;
};
NotesAndRatingChanges UnsavedNotesAndRating();
// SAVE of the notes and rating: enabled while a company is shown and a save of them would write
// something. Whatever ran before (a reload, a rights load, a window closed without a change), the
// button tells only that.
void ShowNotesSaveState();

// The name part of a people-list line: the text before the first ":", trimmed, upper case.
QString ContactNameOfLine(const QString& line);

// The module's state.
struct BrowserState {
    uint8_t bytNavigating = 0;         // 1 while Next/Previous move the selector: its Click loads nothing
    bool intShowContactPhoto = false;  // the people list has the focus
    // While a refresh selects a company as a reload of the list would, after selecting its first
    // entry: that first entry, whose load is left out and whose leftovers the company's load reads.
    QString strReloadedFirst;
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

// Windows of other subsystems that the main window reaches, one table for each purpose. Each
// subsystem sets its part when the add-in wires its windows; an unset hook does nothing.

// The category lists kept with the filter, and the category chart.
struct CategoryListNeighbours {
    // Category lists filled with the filter: called with each list's new entries.
    Hook<void(const QStringList& withAll, const QStringList& withoutAll)> fillOtherCategoryLists;
    // The entry form's category while the entry form is shown and the lookup editor is not.
    Hook<std::optional<QString>()> entryFormCategory;
    // The category chart, shown modally; `transfer` sets its transfer button (nullopt: unchanged).
    Hook<void(std::optional<bool> transfer)> showCategoryBreakdown;
};
CategoryListNeighbours& CategoryListHooks();

// The start-up that the main window's timer runs, and the way out of its exit button and closing.
struct LifecycleNeighbours {
    Hook<void()> startupTick;
    Hook<void()> closeDatabaseAndEnd;
};
LifecycleNeighbours& LifecycleHooks();

// The company commands' windows. The main window has found the command allowed and, where the
// command needs one, a company shown; these prepare their window and show it.
struct CompanyCommandNeighbours {
    Hook<void()> addCompany;          // the entry form in add mode
    Hook<void()> copyCompany;         // ... in copy mode
    Hook<void()> editCompany;         // ... in edit mode
    Hook<void()> deleteCompany;       // DeleteCompany: asks, then deletes the shown company
    Hook<void()> saveNotesAndRating;  // SaveNotesAndRating
    Hook<void()> showRatingPicker;    // frmRatings, the header picture copied
    Hook<void()> showAttributes;      // the shown company's attributes, read-only
    // The associated companies; `mayEdit` enables their editor's button.
    Hook<void(bool mayEdit)> showAssociatedCompanies;
    // The attributes window read-only, its six boxes holding `values` (the host's company view).
    Hook<void(const QStringList& values)> showAttributeValues;
};
CompanyCommandNeighbours& CompanyCommandHooks();

// The people list's commands: an empty contact form for the shown company, the contact form on the
// selected person, the selected person deleted (the main window has asked), and the copy dialog for
// the selected person ("0") or all people ("1"); and the contact form while it is shown.
struct PeopleListNeighbours {
    Hook<void()> addContact;
    Hook<void()> openContact;
    Hook<void()> deleteContact;
    Hook<void(const QString& type)> copyContacts;
    Hook<std::optional<ShownContactForm>()> shownContactForm;
};
PeopleListNeighbours& PeopleListHooks();

// The windows of the tool commands and the About box. Each opener copies the main window's header
// picture into its window and shows it modally, except the call timer, which stays modeless and
// top-most.
struct ToolNeighbours {
    Hook<void()> showAbout;                 // frmAbout, filled from the host context
    Hook<void()> showMainClip;              // frmMainClip
    Hook<void()> showSearch;                // frmSearch emptied, shown, then its box focused
    Hook<void()> showBulkPrint;             // frmBulkPrint with the active companies
    Hook<void(bool maximise)> showReports;  // frmRepQuery with the titles the level may run
    Hook<void()> showLinks;                 // frmLinks
    Hook<void()> showCallTimer;             // frmTimer: colours, Record rule, top-most, modeless
    Hook<void()> showAdmin;                 // frmAdmin
    // The print button: the shown company's sheet.
    Hook<void()> printCompanySheet;
    // The data zoom's write-back into the report editor's SQL box.
    Hook<void(const QString& sql)> overwriteReportSql;
};
ToolNeighbours& ToolHooks();

// What the main window asks of the host, the sibling add-ins and the e-mail add-in about the shown
// company: the host actions of the panel's buttons and icons.
struct HostActionNeighbours {
    Hook<void(int addIn)> viewInAddIn;  // frmLinks.Command<addIn>_Click without its window
    Hook<void()> mailCompany;           // the e-mail form of the shown company
    Hook<void()> createReminder;
    Hook<void()> openCalendar;
    Hook<void()> openMap;
    Hook<void()> openWebSite;
    Hook<void()> openMailLink;
};
HostActionNeighbours& HostActionHooks();
