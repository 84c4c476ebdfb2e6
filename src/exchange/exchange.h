#pragma once
#include "platform/forms/services.h"

#include <QStringList>

// The ways into the data exchange and the search, for the windows that open them.

// The administration screen's "DATA &EXPORT" button: the export screen under that header picture,
// modally.
void OpenDataExport(const forms::Picture& header);
// Its "DATA &IMPORT" button: the import screen, its format list holding "Morv export file", modally.
void OpenDataImport(const forms::Picture& header);
// The main window's search button: an empty search window, modally; a detached one open already is
// emptied and takes the focus instead.
void OpenSearch();
// The category list of the export screen, refilled with the main window's (" ALL CATEGORIES" first)
// when the screen is loaded; it is left without a selection.
void FillExportCategoryList(const QStringList& withAll);
