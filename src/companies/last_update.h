#pragma once

// Stamps the shown company's row with today's date ("MM/dd/yyyy", US English) and the user's full
// name, and shows both in the main window's last-update labels. Reports its own failure (PL369) and
// never fails its caller.
void StampLastUpdate();
