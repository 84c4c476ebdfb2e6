/*
 * Keeps the one table of rating names, which a reset empties in place.
 */
#include "common/rating_names.h"

namespace {
RatingTexts& instance()
{
    static RatingTexts texts;
    return texts;
}
}  // namespace

RatingTexts& strRatingText() { return instance(); }

void ResetRatingTexts() { instance() = RatingTexts{}; }
