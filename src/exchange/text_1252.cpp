#include "exchange/text_1252.h"

#include "platform/vb/variant.h"

#include <QChar>
#include <array>
#include <memory>

namespace exchange {

namespace {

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
            if (encode[chars.at(i).unicode()] == kUnmapped)
                encode[chars.at(i).unicode()] = static_cast<int16_t>(i);
        }
        encode[QChar::ReplacementCharacter] = kUnmapped;  // what a byte without a character decodes to
        // Windows folds a letter only when its other case is in the code page too.
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t folded = QChar::toUpper(c);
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

void AppendWindows1252(QByteArray& out, QStringView text)
{
    const Tables& t = tables();
    if (t.decodesToSurrogate) {
        out += vb::toWindows1252(text.toString());
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;  // one character beyond the code page: one "?"
        const int16_t b = t.encode[c];
        *p++ = b == kUnmapped || QChar::isSurrogate(c) ? '?' : static_cast<char>(b);
    }
    out.resize(p - out.data());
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
        if (c.isSurrogate())
            return vb::UCase(text.toString());
        *p++ = t.upper[c.unicode()];
    }
    return out;
}

}  // namespace exchange
