#pragma once
#include "platform/forms/services.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace forms {
class ComboBox;
}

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
    std::function<void(const QString& recordSource)> showLookupEditor;
    // The attributes window for the entry form's attribute values LH1 .. LH6, with its save button.
    std::function<void()> editEntryAttributes;
    // Carries the entry form's rename (lblOrgCo to Text2) into the sibling add-ins' databases.
    // False when a sibling's data may still name the company (the user has been told).
    std::function<bool()> cascadeCompanyRename;
    // Carries the deletion of the company the main window still shows into the sibling add-ins'
    // databases. False as for the rename.
    std::function<bool()> cascadeCompanyDelete;
    // The defaults screen's default-country list, which the country list's refill fills as well.
    std::function<forms::ComboBox*()> defaultsCountryList;
};
CompanyNeighbours& CompanyHooks();
