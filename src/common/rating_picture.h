#pragma once
#include "platform/forms/services.h"

// The picture of a rating: five stars on black, the first `rating` of them yellow (77 x 18 pixels).
// A rating outside 0 to 5 gives the picture of rating 0.
forms::Picture RatingPicture(int rating);
