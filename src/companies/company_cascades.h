#pragma once

// The sibling add-ins (equipment, inventory, maintenance, purchasing) record a company by its name in
// upper case. These carry a deletion or a new name into their databases, step by step: a sibling
// without a folder is passed over, a file or statement that fails is logged and the next one runs,
// nothing is retried. A blank name picks no company, so it starts nothing.
//
// Both return false when a step on an installed sibling failed; the user has then been told, once,
// that those siblings' data may still name the company.

// The company the main window still shows (Label2) has been deleted here. Its equipment loses its
// manufacturer, its inventory items, work orders and tasks go; purchasing keeps its orders. When it
// named inventory, the user is told to have standard costs recalculated.
bool CascadeCompanyDelete();

// The entry form's company has been renamed from lblOrgCo to Text2 here; completed work orders keep
// the old name as contractor.
bool CascadeCompanyRename();
