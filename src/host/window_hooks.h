#pragma once

// Hands the lower layers what they reach of the windows above them: the controls the settings load
// writes, and the main window's start-up and way out. Run once before the first host call.
void RegisterWindowHooks();
