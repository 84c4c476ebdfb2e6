#pragma once
// Everything a window needs: forms, controls, boxes and the small services.
#include "platform/forms/controls.h"
#include "platform/forms/event.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
