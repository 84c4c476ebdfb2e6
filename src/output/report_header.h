#pragma once
#include "common/hook.h"
#include "platform/forms/services.h"

#include <QString>
#include <QStringList>

// The report header settings in memory, which every printout reads: the values last loaded from
// gSecurity (repHeader, RepImage) or last saved by the reporting options. Closing the window, saved
// or not, leaves them as they are.
struct ReportHeaderSettings {
    bool ownHeader = false;  // the printouts put imagePath in place of "cmp.jpg"
    QString imagePath;       // upper case, trimmed; empty with the standard header
};
ReportHeaderSettings& ReportHeader();
void ResetReportHeader();  // tests

// Loads the printouts' header choice (gSecurity repHeader, RepImage) into memory, and into the
// reporting options when that window is loaded. Reports its own failure (PL335).
void LoadReportHeaderSettings();
// Stores the choice (both columns in one transaction, so they never disagree) and, once stored, keeps
// it in memory. Reports its own failure (PL337); true when stored.
bool SaveReportHeaderSettings(const ReportHeaderSettings& choice);

// The legend of the printouts' replacement tags, one "tag = meaning" line each, in the window's order.
const QStringList& ReportFieldLegend();
// Clears the reporting options' legend and fills it.
void ListReportFieldCodes();

// Shows the choice in memory in the reporting options once a load has gone through: the window built
// after a load shows what one built before it shows.
class frmReports;
void ShowReportHeaderChoice(frmReports& reports);

// The administration screen's button: the settings loaded again, the legend filled, the header
// picture taken over, and the window shown modally.
void OpenReportingOptions(const forms::Picture& header);

// What the reporting options reach of other windows; unset, that step does nothing.
struct ReportOptionsNeighbours {
    // The image zoom window with a picture in it, shown modally.
    Hook<void(const forms::Picture&)> showPictureZoom;
};
ReportOptionsNeighbours& ReportOptionsHooks();
