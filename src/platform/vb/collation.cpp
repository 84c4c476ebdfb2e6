#include "platform/vb/collation.h"

#include <QChar>
#include <array>
#include <cstdint>
#include <string>

namespace vb {

namespace {

// Weights of the first level: the group in the high byte (symbols, digits, letters), the place in
// the group below it.
constexpr uint32_t kSymbol = 1u << 24;
constexpr uint32_t kDigit = 2u << 24;
constexpr uint32_t kLetter = 3u << 24;
constexpr uint32_t kBeyondAscii = 0x10000;  // symbols and letters Windows-1252 has no place for, by code

bool isWordMark(char32_t c) { return c == U'-' || c == U'\''; }

// The order Windows gives the ASCII symbols: blanks and punctuation first, then + < = >.
constexpr std::string_view kAsciiSymbols = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";

// The letter an upper-case accented letter sorts with; 0 for none.
char32_t baseLetter(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c;
    if (c >= 0xC0 && c <= 0xC5)
        return U'A';
    switch (c) {
    case 0xAA: return U'A';
    case 0xBA: return U'O';
    case 0xC7: return U'C';
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return U'E';
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return U'I';
    case 0xD0: return U'D';
    case 0xD1: return U'N';
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8: return U'O';
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return U'U';
    case 0xDD: case 0x178: return U'Y';
    case 0x160: return U'S';
    case 0x17D: return U'Z';
    case 0x192: return U'F';
    default: return 0;
    }
}

// The first-level weights of one folded character: none for a hyphen or apostrophe, two for the
// letters Windows spells out (ß, Æ, Œ).
int primary(char32_t c, uint32_t out[2])
{
    if (isWordMark(c))
        return 0;
    if (c < 0x80) {
        if (c >= U'0' && c <= U'9') {
            out[0] = kDigit | (c - U'0');
            return 1;
        }
        if (c >= U'A' && c <= U'Z') {
            out[0] = kLetter | c;
            return 1;
        }
        const auto at = kAsciiSymbols.find(static_cast<char>(c));
        out[0] = kSymbol | (at == std::string_view::npos ? c : 0x80 + static_cast<uint32_t>(at));
        return 1;
    }
    switch (c) {
    case 0xDF: out[0] = out[1] = kLetter | U'S'; return 2;
    case 0xC6: out[0] = kLetter | U'A'; out[1] = kLetter | U'E'; return 2;
    case 0x152: out[0] = kLetter | U'O'; out[1] = kLetter | U'E'; return 2;
    case 0xB9: out[0] = kDigit | 1; return 1;
    case 0xB2: out[0] = kDigit | 2; return 1;
    case 0xB3: out[0] = kDigit | 3; return 1;
    default: break;
    }
    if (const char32_t base = baseLetter(c)) {
        out[0] = kLetter | base;
        return 1;
    }
    out[0] = (QChar::isLetter(c) ? kLetter : kSymbol) | (kBeyondAscii + c);
    return 1;
}

// Reads one code point; a malformed byte stands for itself so that comparisons stay total.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        ++i;
        return b0;
    }
    if (i + extra >= s.size()) {
        ++i;
        return b0;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return c;
}

std::u32string foldedUtf16(QStringView s)
{
    std::u32string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i++];
        if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate())
            out.push_back(FoldCase(QChar::surrogateToUcs4(c, s[i++])));
        else
            out.push_back(FoldCase(c.unicode()));
    }
    return out;
}

int sign(bool less) { return less ? -1 : 1; }

// The last level: where the hyphens and apostrophes stand. A text without them comes first.
template <typename Text>
int compareWordMarks(const Text& a, const Text& b)
{
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !isWordMark(static_cast<char32_t>(a[i])))
            ++i;
        while (j < b.size() && !isWordMark(static_cast<char32_t>(b[j])))
            ++j;
        if (i >= a.size() || j >= b.size())
            return i >= a.size() ? (j >= b.size() ? 0 : -1) : 1;
        if (i != j)
            return sign(i < j);
        if (a[i] != b[j])
            return sign(a[i] == '\'');  // the apostrophe weighs less than the hyphen
        ++i;
        ++j;
    }
}

int compareFolded(const std::u32string& a, const std::u32string& b)
{
    // First the letters without their accents over the whole text, then the accents.
    size_t i = 0, j = 0;
    uint32_t wa[2], wb[2];
    int na = 0, nb = 0, ka = 0, kb = 0;
    for (;;) {
        while (ka == na && i < a.size()) {
            na = primary(a[i++], wa);
            ka = 0;
        }
        while (kb == nb && j < b.size()) {
            nb = primary(b[j++], wb);
            kb = 0;
        }
        const bool endA = ka == na, endB = kb == nb;
        if (endA || endB) {
            if (endA != endB)
                return sign(endA);
            break;
        }
        if (wa[ka] != wb[kb])
            return sign(wa[ka] < wb[kb]);
        ++ka;
        ++kb;
    }
    for (i = 0, j = 0;;) {
        while (i < a.size() && isWordMark(a[i]))
            ++i;
        while (j < b.size() && isWordMark(b[j]))
            ++j;
        if (i >= a.size() || j >= b.size()) {
            if (i < a.size() || j < b.size())
                return sign(i >= a.size());
            break;
        }
        if (a[i] != b[j])
            return sign(a[i] < b[j]);
        ++i;
        ++j;
    }
    return compareWordMarks(a, b);
}

// First-level weights of ASCII in one byte each; 0 for the word marks. Every ASCII character has a
// weight of its own once folded, so for ASCII texts the first level and the word marks decide.
const std::array<uint8_t, 128>& asciiWeights()
{
    static const std::array<uint8_t, 128> table = [] {
        std::array<uint32_t, 128> full{};
        for (char32_t c = 0; c < 128; ++c) {
            uint32_t w[2];
            full[c] = primary(FoldCase(c), w) ? w[0] : 0;
        }
        std::array<uint8_t, 128> ranks{};
        for (size_t c = 0; c < 128; ++c) {
            if (!full[c])
                continue;
            uint8_t rank = 1;
            for (size_t d = 0; d < 128; ++d)
                if (full[d] && full[d] < full[c] && FoldCase(static_cast<char32_t>(d)) == d)
                    ++rank;
            ranks[c] = rank;
        }
        return ranks;
    }();
    return table;
}

}  // namespace

std::u32string FoldedUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(FoldCase(nextCodePoint(s, i)));
    return out;
}

char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    switch (c) {
    case 0x161: return 0x160;  // š
    case 0x153: return 0x152;  // œ
    case 0x17E: return 0x17D;  // ž
    case 0xFF: return 0x178;   // ÿ
    default: return c;
    }
}

int CompareText(std::string_view a, std::string_view b)
{
    // Codes and names in ASCII are what the indexes compare on every lookup and insert: they are
    // compared in place.
    const std::array<uint8_t, 128>& weight = asciiWeights();
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && static_cast<unsigned char>(a[i]) < 0x80 && !weight[static_cast<unsigned char>(a[i])])
            ++i;
        while (j < b.size() && static_cast<unsigned char>(b[j]) < 0x80 && !weight[static_cast<unsigned char>(b[j])])
            ++j;
        if (i >= a.size() || j >= b.size()) {
            if (i < a.size() || j < b.size())
                return sign(i >= a.size());
            break;
        }
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if ((ca | cb) >= 0x80)
            return compareFolded(FoldedUtf8(a), FoldedUtf8(b));
        if (weight[ca] != weight[cb])
            return sign(weight[ca] < weight[cb]);
        ++i;
        ++j;
    }
    return compareWordMarks(a, b);
}

bool AsciiTextKey(QStringView text, TextKey& key)
{
    const std::array<uint8_t, 128>& weight = asciiWeights();
    key.fill(0);
    size_t n = 0;
    for (qsizetype i = 0; i < text.size() && n < key.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80)
            return false;
        if (weight[u])
            key[n++] = weight[u];
    }
    return true;
}

int CompareText(QStringView a, QStringView b)
{
    // As for UTF-8: the names lists sort and search are compared in place while they are ASCII, and
    // folded whole only from the first character beyond it.
    const std::array<uint8_t, 128>& weight = asciiWeights();
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i].unicode() < 0x80 && !weight[a[i].unicode()])
            ++i;
        while (j < b.size() && b[j].unicode() < 0x80 && !weight[b[j].unicode()])
            ++j;
        if (i >= a.size() || j >= b.size()) {
            if (i < a.size() || j < b.size())
                return sign(i >= a.size());
            break;
        }
        const char16_t ca = a[i].unicode(), cb = b[j].unicode();
        if ((ca | cb) >= 0x80)
            return compareFolded(foldedUtf16(a), foldedUtf16(b));
        if (weight[ca] != weight[cb])
            return sign(weight[ca] < weight[cb]);
        ++i;
        ++j;
    }
    return compareWordMarks(std::u16string_view(a.utf16(), static_cast<size_t>(a.size())),
                            std::u16string_view(b.utf16(), static_cast<size_t>(b.size())));
}

}  // namespace vb
