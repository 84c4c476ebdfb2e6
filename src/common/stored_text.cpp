/*
 * Shows the critical message box that refuses an entry, with the field's name inserted.
 */
#include "common/stored_text.h"

#include "platform/forms/msgbox.h"

void RefuseControlCharacter(const QString& field)
{
    forms::MsgBox(QStringLiteral("This entry cannot be saved because its %1 holds a control character!").arg(field),
                  forms::vbCritical, QStringLiteral("Invalid Character"));
}
