#pragma once
#include <QString>

// One line to the host's log through the host library, sent with the suffix " (Pellorin)" under
// the user's full name. Never fails towards its caller.
void WriteHostLog(const QString& text);
