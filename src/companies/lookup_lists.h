#pragma once

// The entry form's drop-down lists refilled from the lookup tables, each keeping the entry it showed
// when that entry is still there. Each reports its own failure (PL328, PL329, PL330).
void LoadStateList();     // frmAddEntry.Combo1 from gState
void LoadCountryList();   // frmAddEntry.Combo2 from gCountry
void LoadCategoryList();  // frmAddEntry.Combo3 from Categories
