#pragma once
#include <algorithm>

// The notes' font buttons stop at sizes a reader can still use, whatever size a user has stored.
constexpr double kSmallestNotesFont = 6;
constexpr double kLargestNotesFont = 72;
inline double ReadableNotesFont(double points) { return std::clamp(points, kSmallestNotesFont, kLargestNotesFont); }
