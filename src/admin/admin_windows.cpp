/*
 * Checks the access level for the administration windows and sizes them.
 */
#include "admin/admin_windows.h"

#include "common/access_level.h"
#include "common/host_context.h"

bool RequireAdministrator()
{
    if (AccessLevelOf(Host().strAccessLevel) == 2)
        return true;
    forms::MsgBox(QStringLiteral("You do not have access to this feature."), forms::vbOKOnly | forms::vbCritical,
                  QStringLiteral("Invalid Access"));
    return false;
}

void SetClientSize(forms::Form& form, double width, double height)
{
    form.move(form.left(), form.top(), width, height);
    // The first move shows what the frame takes: width 5000 with 4880 inside gives 2 * 5000 - 4880
    // = 5120.
    form.move(form.left(), form.top(), 2 * width - form.scaleWidth(), 2 * height - form.scaleHeight());
}

