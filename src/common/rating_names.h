#pragma once
#include <QString>
#include <array>

// The rating names by rating value (0 to 6; the rating picker shows 0 to 5).
using RatingTexts = std::array<QString, 7>;

RatingTexts& strRatingText();  // the process's table, empty at start
void ResetRatingTexts();       // back to the start state (tests)
