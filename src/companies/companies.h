#pragma once
#include "common/hook.h"
#include "platform/forms/services.h"

#include <QString>
#include <cstdint>

// The company records' module: its state, and the windows of other subsystems it reaches.

struct CompanyState {
    uint8_t bytCodesExhausted = 0;  // 1 after a code search that found no free system-assigned code
};
CompanyState& Companies();
void ResetCompanyState();

// Windows the entry form and the company procedures open in other subsystems, and those of the
// company records that are still to come. Each is set where the add-in wires its windows; an unset
// one does nothing.
struct CompanyNeighbours {
    // The lookup-table editor over a stored query ("qryState" ...), shown modally; the pick comes
    // back in strLookupResult.
    Hook<void(const QString& recordSource)> showLookupEditor;
    // The attributes window for the entry form's attribute values LH1 .. LH6, with its save button.
    Hook<void()> editEntryAttributes;
    // Carries the entry form's rename (lblOrgCo to Text2) into the sibling add-ins' databases.
    // False when a sibling's data may still name the company (the user has been told); unset, there
    // is nothing to carry it to.
    Hook<bool()> cascadeCompanyRename{[] { return true; }};
    // Carries the deletion of the company the main window still shows into the sibling add-ins'
    // databases. False and unset as for the rename.
    Hook<bool()> cascadeCompanyDelete{[] { return true; }};
};
CompanyNeighbours& CompanyHooks();
