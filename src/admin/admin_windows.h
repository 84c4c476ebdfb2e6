#pragma once
#include "common/header_band.h"
#include "platform/forms/forms.h"

#include <QString>

// What the administration windows share.

// True for a system administrator (access level 2). Anyone else gets the box "You do not have
// access to this feature." titled "Invalid Access" and false. Every administration window asks
// this when it opens: the host can change the signed-in user while windows are open.
bool RequireAdministrator();

// Sizes the window so that its inner area is width x height twips, as the windows are designed.
void SetClientSize(forms::Form& form, double width, double height);

// The navy of the header bands.
constexpr forms::Color kHeaderNavy = band::kNavy;
