#include "platform/dao/jet_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace dao::detail {

namespace {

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

std::u32string decodeFolded(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(foldCase(nextCodePoint(s, i)));
    return out;
}

// The letter an upper-case accented letter sorts with.
char32_t baseLetter(char32_t c)
{
    if (c < 0xC0)
        return c;
    if (c <= 0xC6)
        return U'A';
    switch (c) {
    case 0xC7: return U'C';
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return U'E';
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return U'I';
    case 0xD0: return U'D';
    case 0xD1: return U'N';
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8: case 0x152: return U'O';
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return U'U';
    case 0xDD: case 0x178: return U'Y';
    case 0xDF: case 0x160: return U'S';
    case 0x17D: return U'Z';
    default: return c;
    }
}

template <typename Next>
int compareLevels(Next nextA, Next nextB)
{
    // First by base letters over the whole text, then by the letters themselves.
    for (int level = 0; level < 2; ++level) {
        auto a = nextA;
        auto b = nextB;
        for (;;) {
            const auto ca = a();
            const auto cb = b();
            if (!ca && !cb)
                break;
            if (!ca)
                return -1;
            if (!cb)
                return 1;
            const char32_t wa = level == 0 ? baseLetter(foldCase(*ca)) : foldCase(*ca);
            const char32_t wb = level == 0 ? baseLetter(foldCase(*cb)) : foldCase(*cb);
            if (wa != wb)
                return wa < wb ? -1 : 1;
        }
    }
    return 0;
}

struct Utf8Reader {
    std::string_view s;
    size_t i = 0;
    std::optional<char32_t> operator()()
    {
        if (i >= s.size())
            return std::nullopt;
        return nextCodePoint(s, i);
    }
};

struct Utf16Reader {
    QStringView s;
    qsizetype i = 0;
    std::optional<char32_t> operator()()
    {
        if (i >= s.size())
            return std::nullopt;
        const QChar c = s[i++];
        if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate())
            return QChar::surrogateToUcs4(c, s[i++]);
        return c.unicode();
    }
};

// One element of a LIKE pattern.
struct PatternItem {
    enum Kind { Literal, AnyRun, AnyOne, Digit, Set } kind = Literal;
    char32_t c = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool matches(char32_t t) const
    {
        switch (kind) {
        case Literal: return t == c;
        case AnyOne: return true;
        case Digit: return t >= U'0' && t <= U'9';
        case Set: {
            bool in = false;
            for (const auto& [lo, hi] : ranges)
                in = in || (t >= lo && t <= hi);
            return in != negated;
        }
        case AnyRun: return true;
        }
        return false;
    }
};

std::vector<PatternItem> compilePattern(const std::u32string& p)
{
    std::vector<PatternItem> items;
    for (size_t i = 0; i < p.size(); ++i) {
        PatternItem item;
        switch (p[i]) {
        case U'*': item.kind = PatternItem::AnyRun; break;
        case U'?': item.kind = PatternItem::AnyOne; break;
        case U'#': item.kind = PatternItem::Digit; break;
        case U'[': {
            const size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos || close == i + 1) {
                item.c = p[i];  // no set: a plain bracket
                break;
            }
            item.kind = PatternItem::Set;
            size_t k = i + 1;
            if (p[k] == U'!' && k + 1 < close) {
                item.negated = true;
                ++k;
            }
            for (; k < close; ++k) {
                if (k + 2 < close && p[k + 1] == U'-')
                    item.ranges.emplace_back(p[k], p[k + 2]), k += 2;
                else
                    item.ranges.emplace_back(p[k], p[k]);
            }
            i = close;
            break;
        }
        default: item.c = p[i]; break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

char32_t foldCase(char32_t c)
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

int compareText(std::string_view a, std::string_view b)
{
    // Texts in ASCII weigh the same on both levels, so their first difference decides at once; the
    // indexes compare codes and names this way on every lookup and insert.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) >= 0x80)
            return compareLevels(Utf8Reader{a}, Utf8Reader{b});
        const char32_t wa = foldCase(ca);
        const char32_t wb = foldCase(cb);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // One text that goes on past the other sorts after it, whatever follows.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int compareText(QStringView a, QStringView b)
{
    return compareLevels(Utf16Reader{a}, Utf16Reader{b});
}

bool jetLike(std::string_view utf8Text, std::string_view utf8Pattern)
{
    const std::u32string text = decodeFolded(utf8Text);
    const std::vector<PatternItem> items = compilePattern(decodeFolded(utf8Pattern));
    // Greedy match with backtracking to the last "*" only: enough since every other item takes one character.
    size_t t = 0, p = 0;
    size_t starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        if (p < items.size() && items[p].kind == PatternItem::AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < items.size() && items[p].matches(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < items.size() && items[p].kind == PatternItem::AnyRun)
        ++p;
    return p == items.size();
}

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

double serialFromDateTime(const QDateTime& d)
{
    const double days = static_cast<double>(kEpoch.daysTo(d.date()));
    const double frac = d.time().msecsSinceStartOfDay() / kMsPerDay;
    return days < 0 ? days - frac : days + frac;
}

QDateTime dateTimeFromSerial(double serial)
{
    double whole = std::trunc(serial);
    auto ms = static_cast<qint64>(std::llround(std::fabs(serial - whole) * kMsPerDay));
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms = 0;
        whole += serial < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

namespace {

int monthFromName(const QString& name)
{
    static const char* const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QString upper = name.left(3).toUpper();
    for (int m = 0; m < 12; ++m)
        if (upper == QLatin1String(names[m]))
            return m + 1;
    return 0;
}

std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (!ampm.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    const QTime t(hour, m.captured(2).toInt(), m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

int fullYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;  // two-digit years as Windows reads them
}

}  // namespace

std::optional<double> parseDateLiteral(QStringView literal)
{
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(.+))?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[\\sT]+(.+))?$"));
    static const QRegularExpression named(
        QStringLiteral("^(\\d{1,2})[-\\s]([A-Za-z]{3,})[-\\s,]+(\\d{2}|\\d{4})(?:\\s+(.+))?$"));
    static const QRegularExpression namedFirst(
        QStringLiteral("^([A-Za-z]{3,})\\s+(\\d{1,2}),?\\s+(\\d{4})(?:\\s+(.+))?$"));

    const QString text = literal.toString().trimmed();
    QDate date(1899, 12, 30);
    QString timeText = text;
    if (auto m = us.match(text); m.hasMatch()) {
        date = QDate(fullYear(m.captured(3)), m.captured(1).toInt(), m.captured(2).toInt());
        timeText = m.captured(4);
    } else if (m = iso.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        timeText = m.captured(4);
    } else if (m = named.match(text); m.hasMatch()) {
        date = QDate(fullYear(m.captured(3)), monthFromName(m.captured(2)), m.captured(1).toInt());
        timeText = m.captured(4);
    } else if (m = namedFirst.match(text); m.hasMatch()) {
        date = QDate(m.captured(3).toInt(), monthFromName(m.captured(1)), m.captured(2).toInt());
        timeText = m.captured(4);
    }
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (!timeText.isEmpty()) {
        const auto t = parseTime(timeText.trimmed());
        if (!t)
            return std::nullopt;
        time = *t;
    }
    return serialFromDateTime(QDateTime(date, time));
}

}  // namespace dao::detail
