#pragma once
#include "common/hook.h"
#include "platform/forms/services.h"

// Windows of other subsystems that the administration screens open. Each opener receives the
// opening screen's header picture for the header of the window it shows modally; an unset opener
// does nothing, so the screens can be tested alone.
struct AdminNeighbours {
    using Opener = Hook<void(const forms::Picture& header)>;
    Opener bulkDelete;            // frmBulkDelete (the category lists are refilled first)
    Opener dataExport;            // frmExport
    Opener dataImport;            // frmImport
    Opener reportingOptions;      // frmReports with the merge-field legend
    Opener reportEditor;          // frmRepEdit after LoadReportEditorTitles
    Opener summaryReport;         // frmSummary after LoadSummaryCounts
    Opener attributeDefinitions;  // frmAddParamsHdr after LoadAttributeHeaders
    // frmMailConfig, opened from the defaults screen, which hands over its fade strip as well.
    Hook<void(const forms::Picture& header, const forms::Picture& fade)> mailParameters;
};
AdminNeighbours& AdminHooks();
