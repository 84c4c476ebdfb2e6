#include "common/access_level.h"

#include "common/host_context.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/variant.h"

#include <QRegularExpression>

std::optional<int> AccessLevelOf(const QString& text)
{
    const QString level = vb::Trim(text);
    if (level == QLatin1String("0"))
        return 0;
    if (level == QLatin1String("1"))
        return 1;
    if (level == QLatin1String("2"))
        return 2;
    return std::nullopt;
}

bool AccessLevelIsNumeric(const QString& text)
{
    // As the level was converted to a number: blanks around it, a sign, a fraction and an exponent
    // are all accepted; anything else (the empty text included) is not a number.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    return number.match(vb::Trim(text)).hasMatch();
}

bool MayCreateReminders()
{
    const HostContext& host = Host();
    if (host.bytRemindersDisabled != 0) {
        forms::MsgBox(QStringLiteral("Reminder creation has been disabled.\r\nContact your administrator for details."),
                      forms::vbInformation, QStringLiteral("Inactive Feature"));
        return false;
    }
    if (host.strAccessLevel == QLatin1String("0") && host.bytReadOnlyReminders != 1) {
        forms::MsgBox(QStringLiteral("You are not allowed to create reminders."), forms::vbCritical,
                      QStringLiteral("Invalid Access"));
        return false;
    }
    return true;
}
