#pragma once
#include <QString>

// One line to the host's log through the host library, sent with the suffix " (Pellorin)" under
// the user's full name. Never fails towards its caller.
void WriteHostLog(const QString& text);

// The same under another add-in's name (" (Tobrisk)"): the host's stand-in add-ins log this way.
void WriteHostLogAs(const QString& addIn, const QString& text);
