#pragma once
#include <QString>
#include <QStringView>

// What a stored text may hold. A control character stored in a name would travel into every screen,
// page and file that shows it: the import refuses a line that holds one, and the saves refuse an
// entry. Notes (a memo) keep their line breaks and tabs. A byte-order mark inside a text is refused
// too: nothing shows it. Inline, for the import's file code, which links no windows.
inline bool IsRefusedControlCharacter(QChar c, bool notes)
{
    if (c.unicode() == 0xFEFF)
        return true;
    if (c.category() != QChar::Other_Control)
        return false;
    return !(notes && (c == u'\r' || c == u'\n' || c == u'\t'));
}

inline bool HoldsRefusedControlCharacter(QStringView text, bool notes)
{
    for (const QChar c : text)
        if (IsRefusedControlCharacter(c, notes))
            return true;
    return false;
}

// A save's refusal, naming the field as the import does: "Invalid Character".
void RefuseControlCharacter(const QString& field);
