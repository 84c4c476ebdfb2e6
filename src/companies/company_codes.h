#pragma once

// Prepares the entry form for a new company. With codes typed by hand: the code box empty and
// unlocked. With system-assigned codes: the first code from gSecurity NextNum on that no company
// holds, locked in the code box, NextNum stepped past every taken one; when none is free the box
// "All system assigned numbers have been exhausted." and bytCodesExhausted = 1. Then the name and the
// other one-line boxes are emptied and the six attribute values set to one blank. Reports PL323.
void AssignNextCompanyCode();
