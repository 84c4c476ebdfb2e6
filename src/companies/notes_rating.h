#pragma once

// Writes the main window's notes box and the picked rating into the shown company's row, each only
// for a user allowed to change it, then alerts, stamps, logs and disables the save button.
void SaveNotesAndRating();
