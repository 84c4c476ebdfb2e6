#pragma once
#include "platform/forms/services.h"

#include <QStringList>
#include <optional>

// Associations and categories: the companies associated with the shown one, the tree of every
// association, the category chart with the category transfer, and the deletion of a category's
// companies.

// ---- Associated companies ----
// Refills frmRelative.List1 with the names of the shown company's associated companies.
void LoadAssociatedCompanies();
// Refills the picker with every other company, ticking those frmRelative.List1 lists.
void LoadAssociationPicker();
// The main window's association button: the shown company's associated companies, modally; the
// editor's button is enabled when `mayEdit`. Nothing happens while no company is shown.
void ShowAssociatedCompanies(bool mayEdit);

// ---- The association tree ----
// Puts the tree of frmHeir on the clipboard as text: each root, and the children of each expanded
// root, one line each.
void CopyHierarchyToClipboard();

// ---- Category chart and category transfer ----
// The chart on show: element i (from 1) names the category of series i and its company count;
// element 0 is empty.
struct CategoryChartState {
    QStringList strChartCategories{QString()};
    QStringList strChartCounts{QString()};
};
CategoryChartState& CategoryChart();
void ResetCategoryChart();
// Builds the chart of the twenty categories with the most companies (ties included) and shows it
// modally; returns when it closes.
void ShowCategoryBreakdown();
// The main window's company count: sets the chart's transfer button (when `transfer` says how),
// then shows the chart.
void OpenCategoryBreakdown(std::optional<bool> transfer);
// Fills both lists of the transfer dialog with every category.
void LoadTransferCategories();

// ---- Deleting every company of a category ----
// The administration screen's bulk-delete button, once the screen has refilled the category lists:
// the dialog shown modally under the screen's header picture.
void ShowBulkDelete(const forms::Picture& headerPicture);
// The category lists' refill reaches the dialog's list here (every category, no " ALL CATEGORIES").
void FillBulkDeleteCategories(const QStringList& categories);
