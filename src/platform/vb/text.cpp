#include "platform/vb/variant.h"

#include "platform/vb/internal.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vb {

namespace {

// Windows-1252 is Latin-1 but for 0x80-0x9F; its five unassigned bytes there stand for the C1
// controls of the same number, as the system's converter maps them. A table, not the converter: the
// converter's first use loads the whole character-set library (milliseconds at start-up).
constexpr char16_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t charOf(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHighHalf[byte - 0x80] : byte; }

// The byte of a character of the code page, or -1.
int byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighHalf[i] == c)
            return 0x80 + i;
    return -1;
}

bool encodable(char32_t c) { return byteOf(c) >= 0; }

// Windows folds a letter only when its other case is also in the code page (so ƒ, µ and ß stay).
QString foldCase(const QString& s, bool upper)
{
    // Plain ASCII, most of what a directory holds, folds as ASCII; a text with nothing to fold is
    // shared, not copied.
    const auto ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && !s.isEmpty()) {
        const char16_t from = upper ? u'a' : u'A';
        const auto folds = [from](QChar c) { return c.unicode() >= from && c.unicode() <= from + 25; };
        if (std::none_of(s.begin(), s.end(), folds))
            return s;
        QString out = s;
        for (QChar& c : out)
            if (folds(c))
                c = QChar(static_cast<char16_t>(c.unicode() ^ 0x20));
        return out;
    }
    QString out;
    out.reserve(s.size());
    for (const char32_t c : QStringView(s).toUcs4()) {
        const char32_t folded = upper ? QChar::toUpper(c) : QChar::toLower(c);
        const char32_t kept = (folded != c && encodable(c) && !encodable(folded)) ? c : folded;
        out += QString::fromUcs4(&kept, 1);
    }
    return out;
}

}  // namespace

namespace {

// Val's reading of &H and &O: an Integer when it fits in 16 bits, else a Long; a trailing "&" asks for a Long.
double radixVal(const QString& t)
{
    const int radix = t[1].toUpper() == u'H' ? 16 : 8;
    uint64_t bits = 0;
    qsizetype i = 2;
    for (; i < t.size(); ++i) {
        const int d = QStringView(u"0123456789ABCDEF").left(radix).indexOf(t[i].toUpper());
        if (d < 0)
            break;
        if (bits >> 59)
            detail::notReproduced();
        bits = bits * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
    const bool longSuffix = i < t.size() && t[i] == u'&';
    if (!longSuffix && bits <= 0xFFFFu)
        return static_cast<int16_t>(static_cast<uint16_t>(bits));
    if (bits <= 0xFFFFFFFFu)
        return static_cast<int32_t>(static_cast<uint32_t>(bits));
    detail::notReproduced();  // wider than a Long
}

}  // namespace

double Val(const QString& s)
{
    // VB skips blanks, tabs and line feeds wherever they are, then reads the longest leading number.
    QString t;
    for (const QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\n')
            t += c;
    if (t.size() >= 2 && t[0] == u'&' && QStringView(u"HhOo").contains(t[1]))
        return radixVal(t);
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype count = digits();
    if (i < t.size() && t[i] == u'.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return 0;
    qsizetype end = i;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digits() > 0)
            end = i;
    }
    QByteArray number = t.left(end).toLatin1();
    for (char& c : number)
        if (c == 'd' || c == 'D')
            c = 'E';
    const double v = std::strtod(number.constData(), nullptr);
    if (!std::isfinite(v))
        raise(err::Overflow);
    return v;
}

QString LTrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString UCase(const QString& s) { return foldCase(s, true); }
QString LCase(const QString& s) { return foldCase(s, false); }

QString Left(const QString& s, int n)
{
    if (n < 0)
        raise(err::InvalidProcedureCall);
    return s.left(n);
}

QString Right(const QString& s, int n)
{
    if (n < 0)
        raise(err::InvalidProcedureCall);
    return s.right(n);
}

QString Mid(const QString& s, int start, int length)
{
    if (start < 1 || length < -1)
        raise(err::InvalidProcedureCall);
    if (start > s.size())
        return QString();
    return s.mid(start - 1, length);
}

QString Chr(int code)
{
    if (code < 0 || code > 255)
        raise(err::InvalidProcedureCall);
    return fromWindows1252(QByteArray(1, static_cast<char>(code)));
}

int Asc(const QString& s)
{
    if (s.isEmpty())
        raise(err::InvalidProcedureCall);
    const qsizetype n = s.at(0).isHighSurrogate() && s.size() > 1 ? 2 : 1;
    return static_cast<unsigned char>(toWindows1252(s.left(n)).at(0));
}

QByteArray toWindows1252(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    // A character the code page lacks is written as "?", as Windows does.
    for (const char32_t c : QStringView(s).toUcs4()) {
        const int byte = byteOf(c);
        out += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return out;
}

QString fromWindows1252(const QByteArray& b)
{
    QString out(b.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (const char byte : b)
        *to++ = charOf(static_cast<unsigned char>(byte));
    return out;
}

LineReader::LineReader(QByteArray data) : data_(std::move(data)) {}

bool LineReader::atEnd() const { return pos_ >= data_.size(); }

QString LineReader::readLine()
{
    if (atEnd())
        raise(err::InputPastEndOfFile);
    qsizetype end = pos_;
    while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n')
        ++end;
    const QByteArray line = data_.mid(pos_, end - pos_);
    pos_ = end;
    if (pos_ < data_.size()) {
        const bool crlf = data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n';
        pos_ += crlf ? 2 : 1;
    }
    return fromWindows1252(line);
}

}  // namespace vb
