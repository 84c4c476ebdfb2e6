/*
 * Matches LIKE patterns, turns dates into day numbers and back, and reads date literals; comparing
 * text is handed on to the vb collation. A LIKE call folds text and pattern alike, compiles the
 * pattern into a list of items and then walks both side by side. A date literal is tried against
 * four layouts in turn, what follows the date is read as a time of day, and both are joined by the
 * same conversion that serialFromDateTime offers to callers.
 */
#include "platform/dao/jet_text.h"
#include "platform/vb/collation.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace dao::detail {

namespace {

// One element of a LIKE pattern.
struct PatternItem {
    enum Kind { Literal, AnyRun, AnyOne, Digit, Set } kind = Literal;
    char32_t c = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    // jetLike deals with AnyRun before it calls this, so an item asked here stands for exactly one
    // character.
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
            // For "[!A-C]", B lies in the range, so in equals negated and the answer is false; D
            // gives true.
            return in != negated;
        }
        case AnyRun: return true;
        }
        return false;
    }
};

// Expects a pattern folded the same way as the text, since literals and range bounds are later
// compared by code point alone.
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
            // For "[]" the opening bracket becomes a literal here and the closing one follows as a
            // literal on the next pass.
            if (close == std::u32string::npos || close == i + 1) {
                item.c = p[i];  // no set: a plain bracket
                break;
            }
            item.kind = PatternItem::Set;
            size_t k = i + 1;
            // The "!" negates only when something follows it inside the brackets: "[!]" is the set
            // holding just "!".
            if (p[k] == U'!' && k + 1 < close) {
                item.negated = true;
                ++k;
            }
            for (; k < close; ++k) {
                // A range needs a character on both sides of the "-" before the bracket closes:
                // "[A-C]" gives one range, "[A-]" gives A and "-" singly.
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
    return vb::FoldCase(c);
}

int compareText(std::string_view a, std::string_view b)
{
    return vb::CompareText(a, b);
}

int compareText(QStringView a, QStringView b)
{
    return vb::CompareText(a, b);
}

bool jetLike(std::string_view utf8Text, std::string_view utf8Pattern)
{
    const std::u32string text = vb::FoldedUtf8(utf8Text);
    const std::vector<PatternItem> items = compilePattern(vb::FoldedUtf8(utf8Pattern));
    // Greedy match with backtracking to the last "*" only: enough since every other item takes one character.
    size_t t = 0, p = 0;
    size_t starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        // This test must come before matches(), which accepts AnyRun too and would let "*" take
        // exactly one character. The star first takes nothing; starT remembers where its run
        // begins.
        if (p < items.size() && items[p].kind == PatternItem::AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < items.size() && items[p].matches(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::u32string::npos) {
            // The last star takes one character more and the items after it start over. "ABAC"
            // against "*AC": A fits, C fails on B, the run grows to "A" and then "AB", and "AC"
            // fits the rest.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "AB*" takes "AB"; another item left over means the
    // text was too short.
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
    // The time of day counts away from zero on both sides of the epoch: 06:00 on 12/31/1899 is
    // 1.25, and 06:00 on 12/29/1899 is -1.25.
    return days < 0 ? days - frac : days + frac;
}

QDateTime dateTimeFromSerial(double serial)
{
    double whole = std::trunc(serial);
    auto ms = static_cast<qint64>(std::llround(std::fabs(serial - whole) * kMsPerDay));
    // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 rounds to 86400000 ms
    // and becomes midnight of day 2. Before the epoch the carry goes the other way, to day -2.
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms = 0;
        whole += serial < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

namespace {

// Only the first three letters count. An unknown name gives 0, which makes the caller's QDate
// invalid and so rejects the literal.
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
        // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 10 PM is 22.
        hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    // Absent seconds are an empty capture, which toInt reads as 0. The expression lets values such
    // as 99 through; isValid turns them away.
    const QTime t(hour, m.captured(2).toInt(), m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The number of digits decides, not the value: "29" is 2029 and "30" is 1930, while four digits
// stand as written.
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
    // Text that fits no date layout is tried whole as a time on day 0, so "10:30 PM" gives just
    // the fraction 0.9375.
    QDate date(1899, 12, 30);
    QString timeText = text;
    if (auto m = us.match(text); m.hasMatch()) {
        // The month comes first, with no second try as day first: "31/12/2006" fits this layout,
        // gives month 31 and is rejected below.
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
