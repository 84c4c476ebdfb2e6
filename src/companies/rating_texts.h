#pragma once

// Fills the rating names (strRatingText): "Undefined." for 0 to 5, then the trimmed Rtext of every
// Ratings row at its RValue (0 to 6). Reports nothing: when the table cannot be read the names set
// so far stay.
void LoadRatingTexts();
