#pragma once

// Writes the entry form, in edit mode and past the save's checks, into the row of its code as one
// change; then the EDITED alert under the former name, the main window's refresh, the rename carried
// into the sibling add-ins when the name changed, the company selected under its name, the log line
// and the success box, and the form unloaded. Reports PL331 and leaves the form open when it fails.
void UpdateCompany();
