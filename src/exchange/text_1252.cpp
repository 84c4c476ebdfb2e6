/*
 * Converts text between UTF-16, UTF-8 and Windows-1252 and folds it to upper case by table lookup.
 * The tables are filled once, on first use, by running the vb conversion over the 256 byte values,
 * and the functions below share them through tables(). If that conversion does not give one UTF-16
 * unit per byte, both directions use the vb calls instead. Malformed UTF-8, and surrogates in
 * UpperText, send the whole value down a slower path.
 */
#include "exchange/text_1252.h"

#include "platform/vb/variant.h"

#include <QChar>
#include <array>
#include <memory>

namespace exchange {

namespace {

// Outside 0 to 255, so no byte can be taken for it; this is why encode holds int16_t.
constexpr int16_t kUnmapped = -1;

struct Tables {
    std::array<char16_t, 256> decode{};
    std::array<int16_t, 0x10000> encode{};
    std::array<char16_t, 0x10000> upper{};
    bool decodesToSurrogate = false;

    Tables()
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        const QString chars = vb::fromWindows1252(all);
        // One character per byte is what the tables rely on; otherwise the vb conversion is used.
        decodesToSurrogate = chars.size() != 256;
        encode.fill(kUnmapped);
        for (int i = 0; i < 256 && !decodesToSurrogate; ++i) {
            decode[static_cast<size_t>(i)] = chars.at(i).unicode();
            // When two bytes decode to the same character, the lower byte keeps the entry.
            if (encode[chars.at(i).unicode()] == kUnmapped)
                encode[chars.at(i).unicode()] = static_cast<int16_t>(i);
        }
        encode[QChar::ReplacementCharacter] = kUnmapped;  // what a byte without a character decodes to
        // Windows folds a letter only when its other case is in the code page too.
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t folded = QChar::toUpper(c);
            // µ (U+00B5) would fold to U+039C, which the code page lacks, so it stays µ; ÿ folds
            // to Ÿ, which it has. A letter outside the code page folds freely.
            const bool kept = folded != c && encode[c] != kUnmapped && (folded > 0xFFFF || encode[folded] == kUnmapped);
            upper[c] = static_cast<char16_t>(kept || folded > 0xFFFF ? c : folded);
        }
    }
};

const Tables& tables()
{
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

}  // namespace

bool AppendWindows1252(QByteArray& out, QStringView text)
{
    const Tables& t = tables();
    if (t.decodesToSurrogate) {
        const QString s = text.toString();
        const QByteArray bytes = vb::toWindows1252(s);
        out += bytes;
        return vb::fromWindows1252(bytes) == s;
    }
    const qsizetype start = out.size();
    // Room for one byte per unit, the most the loop writes; the last resize cuts off what
    // surrogate pairs leave over.
    out.resize(start + text.size());
    char* p = out.data() + start;
    bool held = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;  // one character beyond the code page: one "?"
        const int16_t b = t.encode[c];
        // A pair arrives here as its first half, so "a", an emoji and "b" (four units) give the
        // three bytes "a?b".
        const bool lacking = b == kUnmapped || QChar::isSurrogate(c);
        held = held && !lacking;
        *p++ = lacking ? '?' : static_cast<char>(b);
    }
    out.resize(p - out.data());
    return held;
}

bool AppendUtf8AsWindows1252(QByteArray& out, QByteArrayView utf8)
{
    const Tables& t = tables();
    const qsizetype start = out.size();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    out.reserve(start + n);
    bool held = true;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            out += static_cast<char>(b0);
            ++i;
            continue;
        }
        // Two or three bytes make a character of the basic plane; four one beyond it, which the code page
        // lacks. Anything else (a malformed sequence, a surrogate) goes the long way round.
        const int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
        bool valid = extra > 0 && !t.decodesToSurrogate;
        char32_t c = extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
        // € is E2 82 AC: c starts as 0x2, becomes 0x82, then 0x20AC. The bound is tested before
        // the byte is read, so a sequence cut off at the end is invalid.
        for (int k = 1; valid && k <= extra; ++k) {
            valid = i + k < n && (p[i + k] & 0xC0) == 0x80;
            if (valid)
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong forms: C0 80 would decode to 0, which belongs in one byte.
        const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            // Drops the bytes this call has added, but not what the caller already had in out, and
            // starts over on the whole value.
            out.truncate(start);
            return AppendWindows1252(out, QString::fromUtf8(utf8));
        }
        const int16_t b = c < 0x10000 ? t.encode[c] : kUnmapped;
        held = held && b != kUnmapped;
        out += b == kUnmapped ? '?' : static_cast<char>(b);
        i += extra + 1;
    }
    return held;
}

QString FromWindows1252(QByteArrayView bytes)
{
    const Tables& t = tables();
    if (t.decodesToSurrogate)
        return vb::fromWindows1252(bytes.toByteArray());
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    for (const char b : bytes)
        *p++ = t.decode[static_cast<unsigned char>(b)];
    return s;
}

bool InWindows1252(char32_t c)
{
    return c < 0x10000 && !QChar::isSurrogate(c) && tables().encode[c] != kUnmapped;
}

char16_t UpperUnit(char16_t c) { return tables().upper[c]; }

QString UpperText(QStringView text)
{
    const Tables& t = tables();
    QString out(text.size(), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (const QChar c : text) {
        // One table entry per unit cannot fold a pair, so the text goes to vb::UCase whole.
        if (c.isSurrogate())
            return vb::UCase(text.toString());
        *p++ = t.upper[c.unicode()];
    }
    return out;
}

}  // namespace exchange
