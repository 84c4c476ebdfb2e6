// Reading numbers and dates out of text, as VB's coercion of a String does in the US English locale.
#include "platform/vb/error.h"
#include "platform/vb/internal.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace vb::detail {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int radixDigit(QChar c, int radix)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9')
        d = u - u'0';
    else if (u >= u'a' && u <= u'f')
        d = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        d = u - u'A' + 10;
    return d < radix ? d : -1;
}

}  // namespace

std::optional<ParsedNumber> parseNumberText(const QString& s)
{
    const qsizetype n = s.size();
    const auto at = [&](qsizetype i) { return i < n ? s[i] : QChar(); };
    qsizetype i = 0;

    // Leading blanks and, once each, a sign, the currency sign and an opening parenthesis, in any order.
    bool plus = false, minus = false, currency = false, paren = false;
    for (;;) {
        const QChar c = at(i);
        if (isBlank(c))
            ++i;
        else if (c == u'+' && !plus)
            plus = true, ++i;
        else if (c == u'-' && !minus)
            minus = true, ++i;
        else if (c == u'$' && !currency)
            currency = true, ++i;
        else if (c == u'(' && !paren)
            paren = true, ++i;
        else if (c == u',')
            return std::nullopt;  // no thousands separator before the first digit
        else
            break;
    }

    ParsedNumber out;
    if (at(i) == u'&' && !currency) {
        const QChar kind = at(i + 1).toUpper();
        if (kind == u'H' || kind == u'O') {
            // A sign or parentheses around &H are not read the same way by every conversion: refused.
            if (plus || minus || paren)
                return std::nullopt;
            const int radix = kind == u'H' ? 16 : 8;
            const int shift = radix == 16 ? 4 : 3;
            i += 2;
            int count = 0;
            for (int d; (d = radixDigit(at(i), radix)) >= 0; ++i, ++count) {
                if (out.bits >> (64 - shift))
                    out.tooLong = true;
                out.bits = (out.bits << shift) | static_cast<uint64_t>(d);
            }
            if (count == 0)
                return std::nullopt;
            while (isBlank(at(i)))
                ++i;
            if (i != n)
                return std::nullopt;
            out.radix = true;
            out.value = static_cast<double>(out.bits);
            return out;
        }
    }

    // Digits, thousands separators anywhere after the first digit, one decimal point, an exponent (E or D).
    QString mantissa;
    int fractionDigits = 0;
    bool point = false, digits = false;
    int exponent = 0;
    while (i < n) {
        const QChar c = s[i];
        if (isDigit(c)) {
            mantissa += c;
            fractionDigits += point ? 1 : 0;
            digits = true;
            ++i;
        } else if (c == u',' && digits) {
            ++i;
        } else if (c == u'.' && !point) {
            point = true;
            ++i;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && !currency && digits) {  // D: a Double's exponent
            ++i;
            bool negative = false;
            if (at(i) == u'+' || at(i) == u'-')
                negative = s[i++] == u'-';
            if (!isDigit(at(i)))
                return std::nullopt;  // an exponent without digits
            long e = 0;
            while (isDigit(at(i))) {
                e = std::min(e * 10 + (s[i].unicode() - u'0'), 100000L);
                ++i;
            }
            exponent = static_cast<int>(negative ? -e : e);
            break;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;

    // Trailing separators and blanks, a sign (when none led), the closing parenthesis, the currency sign.
    bool closed = false;
    for (;;) {
        const QChar c = at(i);
        if (c == u',' || isBlank(c))
            ++i;
        else if (c == u'+' && !plus)
            plus = true, ++i;
        else if (c == u'-' && !minus)
            minus = true, ++i;
        else if (c == u')' && paren && !closed)
            closed = true, ++i;
        else if (c == u'$' && !currency)
            currency = true, ++i;
        else
            break;
    }
    if (i != n || paren != closed)
        return std::nullopt;

    const QByteArray text = (mantissa + QStringLiteral("e%1").arg(exponent - fractionDigits)).toLatin1();
    const double magnitude = std::strtod(text.constData(), nullptr);  // HUGE_VAL when too large
    out.value = (minus || paren) ? -magnitude : magnitude;
    return out;
}

double doubleFromText(const QString& s)
{
    const auto n = parseNumberText(s);
    if (!n)
        raise(err::TypeMismatch);
    if (n->radix) {
        // Beyond a positive Long, VB's reading of &H text as a Double is not reproduced.
        if (n->tooLong || n->bits > 0x7FFFFFFFu)
            raise(err::Overflow);
        return n->value;
    }
    if (!std::isfinite(n->value))
        raise(err::Overflow);
    return n->value;
}

// ---- dates ----

namespace {

const std::array<const char*, 12> kMonthNames = {"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};
const std::array<const char*, 7> kDayNames = {"monday", "tuesday", "wednesday", "thursday",
                                              "friday", "saturday", "sunday"};

// The words a date may hold, in the order they are tried: month names, their abbreviations, day names (read
// and ignored), their abbreviations, then AM and PM. A word matches as a prefix of the remaining text.
struct Word {
    QString text;
    int month;  // 1..12, or 0
    int ampm;   // 1 AM, 2 PM, or 0
};

const QList<Word>& dateWords()
{
    static const QList<Word> words = [] {
        QList<Word> w;
        for (int m = 0; m < 12; ++m)
            w.append({QString::fromLatin1(kMonthNames[m]), m + 1, 0});
        for (int m = 0; m < 12; ++m)
            w.append({QString::fromLatin1(kMonthNames[m]).left(3), m + 1, 0});
        for (const char* d : kDayNames)
            w.append({QString::fromLatin1(d), 0, 0});
        for (const char* d : kDayNames)
            w.append({QString::fromLatin1(d).left(3), 0, 0});
        w.append({QStringLiteral("am"), 0, 1});
        w.append({QStringLiteral("pm"), 0, 2});
        return w;
    }();
    return words;
}

struct Field {
    long value = 0;
    bool month = false;  // given as a month name
    bool timeSep = false;  // followed by ":" or "."
    int ampm = 0;
};

bool validDay(long day, long month, long year)
{
    return month >= 1 && month <= 12 && year >= 100 && year <= 9999 && day >= 1 &&
           day <= QDate(static_cast<int>(year), static_cast<int>(month), 1).daysInMonth();
}

long fullYear(long y) { return y < 30 ? 2000 + y : y < 100 ? 1900 + y : y; }

enum Order { MDY = 1, YMD = 2, YDM = 4, DMY = 8, MYD = 16 };

// Which of two or three numbers is the day, the month and the year: the US order first, then the orders
// compatible with it, then any order that makes a valid date.
std::optional<QDate> makeDate(const Field* f, int count)
{
    if (count == 0)
        return QDate(1899, 12, 30);
    const long a = f[0].value, b = f[1].value;
    long c = count == 2 ? QDate::currentDate().year() : f[2].value;
    int orders;
    if (f[0].month)
        orders = MDY;
    else if (f[1].month)
        orders = DMY | (count > 2 ? YMD : 0);
    else if (count > 2 && f[2].month)
        orders = YDM;
    else
        orders = MDY | DMY | (count > 2 ? YMD | YDM : 0);

    bool fallback = count == 2;
    for (;;) {
        for (int attempt = 0; attempt < 3 && orders; ++attempt) {
            int tried = attempt == 0 ? orders & MDY : attempt == 1 ? orders & ~(DMY | YDM) : orders;
            const auto check = [&](Order o, long day, long month, long year) -> std::optional<QDate> {
                if (!(tried & o))
                    return std::nullopt;
                year = fullYear(year);
                if (validDay(day, month, year))
                    return QDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
                orders &= ~o;
                return std::nullopt;
            };
            if (auto d = check(MDY, b, a, c))
                return d;
            if (auto d = check(YMD, c, b, a))
                return d;
            if (auto d = check(YDM, b, c, a))
                return d;
            if (auto d = check(DMY, a, b, c))
                return d;
            if (auto d = check(MYD, c, a, b))
                return d;
        }
        if (!fallback)
            return std::nullopt;
        // Two numbers that are no day and month are a month and a year, on the first of the month.
        fallback = false;
        c = 1;
        orders = YMD | MYD;
    }
}

}  // namespace

std::optional<double> parseDateText(const QString& s)
{
    QString lower = s;  // one character for one, so positions stay those of s
    for (QChar& c : lower)
        c = c.toLower();
    Field f[7];
    int count = 0, dateSeps = 0;
    bool ampmSeen = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        if (count > 6)
            return std::nullopt;
        const QChar c = s[i];
        const bool last = i + 1 == n;
        if (isDigit(c)) {
            long v = 0;
            while (i < n && isDigit(s[i])) {
                v = std::min(v * 10 + (s[i].unicode() - u'0'), 1000000000L);
                ++i;
            }
            f[count++].value = v;
            continue;
        }
        if (c.isLetter()) {
            const Word* found = nullptr;
            for (const Word& w : dateWords()) {
                if (QStringView(lower).mid(i).startsWith(w.text)) {
                    found = &w;
                    break;
                }
            }
            qsizetype length = found ? found->text.size() : 1;
            int ampm = found ? found->ampm : 0;
            if (!found) {
                const QChar l = c.toLower();
                if ((l != u'a' && l != u'p') || count == 0 || ampmSeen)
                    return std::nullopt;
                ampm = l == u'a' ? 1 : 2;
            }
            if (found && found->month) {
                f[count].value = found->month;
                f[count++].month = true;
            } else if (ampm) {
                if (count == 0 || ampmSeen)
                    return std::nullopt;
                f[count - 1].ampm = ampm;
                ampmSeen = true;
            }
            i += length;
            continue;
        }
        if (c == u':' || c == u'.') {
            if (count == 0 || last)
                return std::nullopt;
            f[count - 1].timeSep = true;
        } else if (c == u'-' || c == u'/') {
            if (++dateSeps > 2 || count == 0 || last)
                return std::nullopt;
        } else if (c == u',') {
            if (last)
                return std::nullopt;
        } else if (!isBlank(c)) {
            return std::nullopt;
        }
        ++i;
    }
    if (count == 0 || count > 6 || (count == 1 && !ampmSeen))
        return std::nullopt;

    const auto hasAmPm = [&](int from, int to) {
        for (int k = from; k < to && k < count; ++k)
            if (f[k].ampm)
                return true;
        return false;
    };
    int mask = 0;
    for (int k = 0; k < 5; ++k)
        mask |= f[k].timeSep ? 1 << k : 0;

    // Which numbers are the time (hour, minute, second) and which the date.
    long hour = 0, minute = 0, second = 0;
    int dateFrom = 0, dateCount = 0;
    switch (mask) {
    case 0x1:  // hh:mm, then two or three date numbers
        if ((count != 2 && count != 4 && count != 5) || hasAmPm(2, 5))
            return std::nullopt;
        hour = f[0].value, minute = f[1].value;
        dateFrom = 2, dateCount = count - 2;
        break;
    case 0x3:  // hh:mm:ss, then two or three date numbers
        if ((count != 3 && count != 5 && count != 6) || hasAmPm(3, 6))
            return std::nullopt;
        hour = f[0].value, minute = f[1].value, second = f[2].value;
        dateFrom = 3, dateCount = count - 3;
        break;
    case 0x4:  // two date numbers, then hh:mm
        if (count != 4 || hasAmPm(0, 2))
            return std::nullopt;
        hour = f[2].value, minute = f[3].value;
        dateCount = 2;
        break;
    case 0x8:  // three date numbers, then hh:mm
        if (count != 5 || hasAmPm(0, 3))
            return std::nullopt;
        hour = f[3].value, minute = f[4].value;
        dateCount = 3;
        break;
    case 0xC:  // two date numbers, then hh:mm:ss
        if (count != 5 || hasAmPm(0, 2))
            return std::nullopt;
        hour = f[2].value, minute = f[3].value, second = f[4].value;
        dateCount = 2;
        break;
    case 0x18:  // three date numbers, then hh:mm:ss
        if (count != 6 || hasAmPm(0, 3))
            return std::nullopt;
        hour = f[3].value, minute = f[4].value, second = f[5].value;
        dateCount = 3;
        break;
    case 0x0:  // only date numbers, or an hour with AM or PM before or after them
        if (count == 1) {
            hour = f[0].value;
        } else if (count == 2 && !ampmSeen) {
            dateCount = 2;
        } else if (count == 3 && f[0].ampm) {
            hour = f[0].value, dateFrom = 1, dateCount = 2;
        } else if (count == 3 && f[2].ampm) {
            hour = f[2].value, dateCount = 2;
        } else if (count == 3 && !ampmSeen) {
            dateCount = 3;
        } else if (count == 4 && f[0].ampm) {
            hour = f[0].value, dateFrom = 1, dateCount = 3;
        } else if (count == 4 && f[3].ampm) {
            hour = f[3].value, dateCount = 3;
        } else {
            return std::nullopt;
        }
        break;
    default: return std::nullopt;
    }

    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int marker = 0;
    for (int k = 0; k < count; ++k)
        marker = f[k].ampm ? f[k].ampm : marker;
    if (marker == 2 && hour < 12)
        hour += 12;
    else if (marker == 1 && hour == 12)
        hour = 0;

    const auto date = makeDate(f + dateFrom, dateCount);
    if (!date)
        return std::nullopt;
    return serialOf(*date, static_cast<int>((hour * 3600 + minute * 60 + second) * 1000));
}

}  // namespace vb::detail
