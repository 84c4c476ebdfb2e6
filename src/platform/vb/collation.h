#pragma once
#include <QStringView>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The one order of text: Windows' word sort without regard to case, as Jet's General sort order and
// sorted list and combo boxes use it. The database's collation and every sort in the program call it.
namespace vb {

// Upper case for the letters Windows-1252 has in both cases; every other character is itself.
char32_t FoldCase(char32_t c);

// UTF-8 as code points with FoldCase applied; a malformed byte stands for itself, so that every
// comparison built on it stays total.
std::u32string FoldedUtf8(std::string_view utf8);

// -1, 0 or 1. Symbols and blanks sort before digits, digits before letters; an accented letter sorts
// with its base letter (ß as SS, Æ as AE, Œ as OE) and after it when the texts are otherwise the same.
// Hyphens and apostrophes are passed over, and decide only between texts equal but for them ("coop"
// before "co-op"). 0 only for texts equal but for case.
int CompareText(QStringView a, QStringView b);
int CompareText(std::string_view utf8a, std::string_view utf8b);

// For sorting many texts: the first-level weights of a text's first characters, one byte each (0 past
// its end). Two texts whose keys differ compare as their keys do under memcmp; equal keys decide
// nothing. False, with no key, when a character beyond ASCII comes before the key is full.
using TextKey = std::array<uint8_t, 32>;
bool AsciiTextKey(QStringView text, TextKey& key);

}  // namespace vb
