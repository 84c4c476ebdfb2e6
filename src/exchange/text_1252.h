#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text at the exchange files' boundary and the upper case the exchange compares with, as the vb
// conversions give them (vb::toWindows1252, vb::fromWindows1252, vb::UCase) but from tables built
// once: an export, an import and a search turn every value of every row.
namespace exchange {

// Appends the text in Windows-1252; a character the code page lacks is written as "?". False when
// there was such a character.
bool AppendWindows1252(QByteArray& out, QStringView text);
QString FromWindows1252(QByteArrayView bytes);
// Appends UTF-8 text (as the database stores it) in Windows-1252, as AppendWindows1252 would write the
// same text decoded, with the same answer; without a text in between for the common case.
bool AppendUtf8AsWindows1252(QByteArray& out, QByteArrayView utf8);

// Whether the code page has the character.
bool InWindows1252(char32_t c);

// vb::UCase of one UTF-16 unit that is not half of a surrogate pair.
char16_t UpperUnit(char16_t c);

// vb::UCase.
QString UpperText(QStringView text);

}  // namespace exchange
