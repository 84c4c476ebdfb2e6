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
    // Carries the entry form's rename into the sibling add-ins' databases, from the name stored before
    // it (read under the write lock: another user's rename may have come first) to the name stored.
    // False when a sibling's data may still name the company (the user has been told); unset, there
    // is nothing to carry it to.
    Hook<bool(const QString& from, const QString& to)> cascadeCompanyRename{[](const QString&, const QString&) { return true; }};
    // Carries the deletion of a company, by the name it was stored under, into the sibling add-ins'
    // databases. False and unset as for the rename.
    Hook<bool(const QString& name)> cascadeCompanyDelete{[](const QString&) { return true; }};
};
CompanyNeighbours& CompanyHooks();
