#pragma once

// Deletes the company shown in the main window once the user confirms: its row, its people and its
// associations on both sides in one transaction, then its traces in the sibling add-ins, the log line,
// the DELETED alert, the list reloaded and a neighbour shown.
void DeleteCompany();
