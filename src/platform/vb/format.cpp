/*
 * Formats a value by a picture. Format answers the named formats first; another picture is split
 * into sections, classed as number, date or text by its first telling character, and handed to
 * that kind's formatter. Date pictures become tokens rendered from a serial, while number pictures
 * become items filled with decimal digits. The reading of the last picture is kept per thread.
 * Where an outcome is not settled the code calls notReproduced(), and it relies on that call not
 * returning.
 */
#include "platform/vb/variant.h"

#include "platform/vb/internal.h"

#include <QList>
#include <cmath>
#include <optional>

namespace vb {

namespace {

using detail::notReproduced;

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday, and the lookup subtracts
// 1.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The US English system formats behind the named formats and the date tokens that stand for them.
const QString kShortDate = QStringLiteral("m/d/yyyy");
// renderDate expands dddddd into this picture, so it must not contain dddddd itself, or rendering
// would call itself without end. The same holds for the short date with ddddd and the long time
// with ttttt.
const QString kLongDate = QStringLiteral("dddd, mmmm dd, yyyy");
const QString kLongTime = QStringLiteral("h:mm:ss AM/PM");

// Characters of a picture with quoted text and backslash escapes marked as literal.
struct PictureChar {
    QChar c;
    bool literal;
};
using Section = QList<PictureChar>;

// The picture's sections, split at the semicolons outside quotes.
QList<Section> scanPicture(const QString& picture)
{
    // There is one section from the start, so callers may take first() even for a picture without
    // a semicolon.
    QList<Section> sections(1);
    // The quote marks themselves are dropped. Inside quotes a backslash or semicolon is plain
    // text, and an unclosed quote runs to the end of the picture. A backslash as the last
    // character has nothing to escape and is kept as an ordinary character.
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            sections.last().append({c, true});
        else if (c == u'\\' && i + 1 < picture.size())
            sections.last().append({picture[++i], true});
        else if (c == u';')
            sections.append(Section());
        else
            sections.last().append({c, false});
    }
    return sections;
}

// A word of the picture at i, whatever its case, none of it literal.
bool startsWith(const Section& s, qsizetype i, QLatin1String word)
{
    if (i + word.size() > s.size())
        return false;
    // Only the picture's side is lowered, so the word must be passed in lower case.
    for (qsizetype k = 0; k < word.size(); ++k)
        if (s[i + k].literal || s[i + k].c.toLower() != QLatin1Char(word[k]))
            return false;
    return true;
}

bool isAmPmAt(const Section& s, qsizetype i)
{
    return startsWith(s, i, QLatin1String("am/pm")) ||
           startsWith(s, i, QLatin1String("ampm")) ||
           startsWith(s, i, QLatin1String("a/p"));
}

// What a section formats, told by its first token: digits, a date or text.
enum class Kind { None, Number, Date, Text };

// The first telling character wins and the rest is not looked at: "0 d" is a number picture.
// Escaped or quoted characters do not count, so "\d0" is a number picture too.
Kind kindOf(const Section& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].literal)
            continue;
        switch (s[i].c.toLower().unicode()) {
        case u'0':
        case u'#':
        case u'%':
        case u'.': return Kind::Number;
        case u'd':
        case u'w':
        case u'm':
        case u'q':
        case u'y':
        case u'h':
        case u'n':
        case u's':
        case u'c':
        case u't': return Kind::Date;
        // An a by itself tells nothing; only a whole AM/PM marker makes the section a date.
        case u'a':
            if (isAmPmAt(s, i))
                return Kind::Date;
            break;
        case u'@':
        case u'&':
        case u'<':
        case u'>':
        case u'!': return Kind::Text;
        default: break;
        }
    }
    return Kind::None;
}

// Joins the characters whether marked literal or not, so callers first rule out placeholders in
// the section.
QString literalsOf(const Section& s)
{
    QString out;
    for (const PictureChar& p : s)
        out += p.c;
    return out;
}

// ---- dates ----

enum class Part {
    Literal, Day, Weekday, Week, Month, Quarter, Year, Hour, Minute, Second, AmPm, General, LongTime
};

// The count is the length of the token as written and chooses its form: d, dd, ddd and dddd are
// all Day tokens with counts 1 to 4.
struct Token {
    Part part;
    int count = 0;
    QString text;  // a literal, or the AM and PM texts of an AmPm token
    QString pm;
};

// Works in two passes: the first cuts the picture into tokens from left to right, the second turns
// months that follow an hour into minutes, which needs the finished list.
QList<Token> tokenizeDate(const Section& chars)
{
    QList<Token> tokens;
    const auto text = [&](qsizetype from, qsizetype n) {
        QString s;
        for (qsizetype k = from; k < from + n; ++k)
            s += chars[k].c;
        return s;
    };
    // Neighbouring literal characters are gathered into one token.
    const auto literal = [&](QChar c) {
        if (!tokens.isEmpty() && tokens.last().part == Part::Literal)
            tokens.last().text += c;
        else
            tokens.append({Part::Literal, 0, QString(c), {}});
    };
    for (qsizetype i = 0; i < chars.size();) {
        if (chars[i].literal) {
            literal(chars[i++].c);
            continue;
        }
        // AM/PM and A/P print in the case written; a mixed case is not reproduced. AMPM prints the locale's.
        if (startsWith(chars, i, QLatin1String("am/pm"))) {
            const QString t = text(i, 5);
            if (t != QLatin1String("AM/PM") && t != QLatin1String("am/pm"))
                notReproduced();
            tokens.append({Part::AmPm, 0, t.left(2), t.mid(3)});
            i += 5;
            continue;
        }
        if (startsWith(chars, i, QLatin1String("ampm"))) {
            tokens.append({Part::AmPm, 0, QStringLiteral("AM"), QStringLiteral("PM")});
            i += 4;
            continue;
        }
        if (startsWith(chars, i, QLatin1String("a/p"))) {
            const QString t = text(i, 3);
            if (t != QLatin1String("A/P") && t != QLatin1String("a/p"))
                notReproduced();
            tokens.append({Part::AmPm, 0, t.left(1), t.mid(2)});
            i += 3;
            continue;
        }
        // A run is the same letter in either case and ends at a literal, so "d\dd" is a d, the
        // letter d and another d.
        const QChar c = chars[i].c.toLower();
        qsizetype run = 1;
        while (i + run < chars.size() && !chars[i + run].literal && chars[i + run].c.toLower() == c)
            ++run;
        // A run longer than the longest token is read as the longest token and what follows.
        const auto take = [&](Part part, int longest) {
            // Advancing by n, not by the whole run, leaves the rest for the next round: "hhh"
            // becomes hh and then h.
            int n = static_cast<int>(std::min<qsizetype>(run, longest));
            tokens.append({part, n, {}, {}});
            i += n;
        };
        switch (c.unicode()) {
        case u'd': take(Part::Day, 6); break;
        case u'm': take(Part::Month, 4); break;
        case u'w':
            if (run >= 2)
                take(Part::Week, 2);
            else
                take(Part::Weekday, 1);
            break;
        case u'q': take(Part::Quarter, 1); break;
        case u'y':
            // Three y are read as yy followed by y, the two-digit year and then the day of the
            // year; five are yyyy and y.
            tokens.append({Part::Year, run >= 4 ? 4 : run >= 2 ? 2 : 1, {}, {}});
            i += tokens.last().count;
            break;
        case u'h': take(Part::Hour, 2); break;
        case u'n': take(Part::Minute, 2); break;
        case u's': take(Part::Second, 2); break;
        case u'c': take(Part::General, 1); break;
        case u't':
            if (run != 5)
                notReproduced();
            take(Part::LongTime, 5);
            break;
        // Separators such as / and : come through here and print as written.
        default: literal(chars[i++].c); break;
        }
    }
    // m or mm right after an hour (literals between) is the minute.
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        // In "h:mm:ss" the mm follows an hour and becomes the minute. In "h:mm:mm" the second mm
        // finds a minute before it, not an hour, and stays a month. mmm and mmmm are names of
        // months and are left alone.
        if (tokens[i].part != Part::Month || tokens[i].count > 2)
            continue;
        qsizetype prev = i - 1;
        while (prev >= 0 && tokens[prev].part == Part::Literal)
            --prev;
        if (prev >= 0 && tokens[prev].part == Part::Hour)
            tokens[i].part = Part::Minute;
    }
    return tokens;
}

QString padded(int v, int count)
{
    return count >= 2 ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
}

// Declared ahead because the two overloads call each other: the token version renders ddddd,
// dddddd and ttttt through the picture version.
QString renderDate(double serial, const QString& picture);

QString renderDate(double serial, const QList<Token>& tokens)
{
    // Shown to the nearest second.
    int ms = 0;
    QDate date = detail::dateOfSerial(serial, ms);
    // Rounding can reach the end of the day: 86,399,600 ms gives 86400 seconds, which must become
    // 0:00:00 of the next day, or the hour would print as 24.
    int secs = static_cast<int>(std::lround(ms / 1000.0));
    if (secs >= 86400) {
        secs = 0;
        date = date.addDays(1);
    }
    const int hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;

    // An AM/PM marker changes the hours before it as well, so the whole list is searched before
    // anything is printed.
    bool twelveHour = false;
    for (const Token& t : tokens)
        twelveHour = twelveHour || t.part == Part::AmPm;

    QString out;
    for (const Token& t : tokens) {
        switch (t.part) {
        case Part::Literal: out += t.text; break;
        // Up to dd this is the day's number, ddd and dddd are the weekday's name, and longer runs
        // are whole system formats. left(-1) returns the full name.
        case Part::Day:
            if (t.count <= 2)
                out += padded(date.day(), t.count);
            else if (t.count <= 4)
                out += QString::fromLatin1(kDays[date.dayOfWeek() - 1]).left(t.count == 3 ? 3 : -1);
            else
                out += renderDate(serial, t.count == 5 ? kShortDate : kLongDate);
            break;
        case Part::Weekday: out += QString::number(date.dayOfWeek() % 7 + 1); break;  // Sunday is 1
        case Part::Week: {
            // Weeks start on Sunday; the week holding January 1 is the first.
            const int offset = QDate(date.year(), 1, 1).dayOfWeek() % 7;
            // The offset is the number of days of the first week that fall before January 1. If
            // January 1 is a Wednesday the offset is 3: day 4 gives (3 + 3) / 7 + 1 = 1, and day
            // 5, a Sunday, gives 2.
            out += QString::number((date.dayOfYear() - 1 + offset) / 7 + 1);
            break;
        }
        case Part::Month:
            if (t.count <= 2)
                out += padded(date.month(), t.count);
            else
                out += QString::fromLatin1(kMonths[date.month() - 1]).left(t.count == 3 ? 3 : -1);
            break;
        case Part::Quarter: out += QString::number((date.month() - 1) / 3 + 1); break;
        case Part::Year:
            // A single y is the day of the year, not a short year.
            if (t.count == 1) {
                out += QString::number(date.dayOfYear());
            } else if (t.count == 2) {
                out += padded(date.year() % 100, 2);
            } else {
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            }
            break;
        // On the twelve-hour clock hour 0 and hour 12 both show 12, and 13 shows 1.
        case Part::Hour: out += padded(twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, t.count); break;
        case Part::Minute: out += padded(minute, t.count); break;
        case Part::Second: out += padded(second, t.count); break;
        case Part::AmPm: out += hour < 12 ? t.text : t.pm; break;
        // Gets the serial as it came, not the date and seconds rounded above.
        case Part::General: out += detail::generalDate(serial); break;
        case Part::LongTime: out += renderDate(serial, kLongTime); break;
        }
    }
    return out;
}

QString renderDate(double serial, const QString& picture)
{
    // Only the first section is rendered; the pictures passed here are the fixed ones of this
    // program, and they hold no semicolon.
    return renderDate(serial, tokenizeDate(scanPicture(picture).first()));
}

// The date serial a value formats as, or std::nullopt for text that is neither a number nor a date, which VB
// prints as it is.
std::optional<double> dateSerialOf(const Variant& v)
{
    double serial = 0;
    switch (v.type()) {
    case VarType::Empty: notReproduced();
    case VarType::String: {
        const QString text = v.toText();
        const auto number = detail::parseNumberText(text);
        const auto date = detail::parseDateText(text);
        if (number && date)
            notReproduced();  // read as a number or as a date: not the same date
        // A text read as a date is returned at once; the range check at the end is for values that
        // arrive as numbers.
        if (date)
            return date;
        if (!number)
            return std::nullopt;
        if (number->radix)
            notReproduced();
        serial = number->value;
        break;
    }
    default: serial = v.toDouble(); break;
    }
    if (!detail::serialInRange(serial))
        raise(err::Overflow);  // as CDate
    return serial;
}

// Null gives an empty text, and text that is no date comes back unchanged.
QString formatDate(const Variant& v, const QList<Token>& tokens)
{
    if (v.isNull())
        return QString();
    const auto serial = dateSerialOf(v);
    if (!serial)
        return v.toText();
    return renderDate(*serial, tokens);
}

// ---- numbers ----

enum class Item { Zero, Hash, Point, Comma, Percent, Exponent, Literal };

struct NumberItem {
    Item item;
    QChar c;              // the character printed for a literal, or E / e
    bool plus = false;    // an exponent that always shows its sign
};

QList<NumberItem> tokenizeNumber(const Section& chars)
{
    QList<NumberItem> items;
    // These flags make the reading depend on what came before. Only the first point ahead of an
    // exponent is the decimal point, so in "0.0.0" the second one is a literal. An E counts as an
    // exponent only after a placeholder and directly before an unquoted + or -.
    bool point = false, exponent = false, placeholder = false;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QChar c = chars[i].c;
        if (chars[i].literal) {
            items.append({Item::Literal, c});
            continue;
        }
        if (c == u'0' || c == u'#') {
            items.append({c == u'0' ? Item::Zero : Item::Hash, c});
            placeholder = true;
        } else if (c == u'.' && !point && !exponent) {
            items.append({Item::Point, c});
            point = true;
        } else if (c == u',') {
            items.append({Item::Comma, c});
        } else if (c == u'%') {
            items.append({Item::Percent, c});
        } else if ((c == u'E' || c == u'e') && !exponent && placeholder && i + 1 < chars.size() &&
                   !chars[i + 1].literal && (chars[i + 1].c == u'+' || chars[i + 1].c == u'-')) {
            items.append({Item::Exponent, c, chars[i + 1].c == u'+'});
            exponent = true;
            // The sign belongs to the exponent item and must not be read again as a literal.
            ++i;
        } else {
            items.append({Item::Literal, c});
        }
    }
    return items;
}

bool isPlaceholder(const NumberItem& n) { return n.item == Item::Zero || n.item == Item::Hash; }

QString groupThousands(const QString& digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: in "1234567" that
        // is before the 2, with six left, and before the 5, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Adds one to a string of decimal digits.
QString increment(QString digits)
{
    // Trailing nines turn to 0 and the digit before them goes up by one: "199" becomes "200". When
    // all are nines a 1 is put in front, so "99" becomes "100".
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits[i] == u'9'; --i)
        digits[i] = u'0';
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

// The first `keep` of the printed digits, rounded half away from zero on those digits, not on the binary
// value (Format(0.075, "#.##") is ".08"). A carry can make one digit more.
QString roundedDigits(const QString& digits, int keep)
{
    // A negative count means the value starts more than one place beyond the last digit shown, so
    // it cannot round up into view: 0.001 shown to one decimal place.
    if (keep < 0)
        return QString();
    // Zeros are added so that the digit after the last one kept exists and can decide the
    // rounding.
    QString all = digits;
    if (all.size() < keep + 1)
        all += QString(keep + 1 - all.size(), u'0');
    QString kept = all.left(keep);
    // With no digit kept, the first one alone decides: "6" with keep 0 gives "1", which is how 0.6
    // under "0" becomes 1.
    if (all[keep] >= u'5')
        kept = increment(kept.isEmpty() ? QStringLiteral("0") : kept);
    return kept;
}

// Lets formatNumber notice a value that is not zero but was rounded to zeros only.
struct NumberText {
    QString text;
    bool zero;  // every digit shown is 0
};

// The magnitude comes without its sign, which is passed as minus. The steps build on each other:
// find the point and exponent, settle the commas, scale the value, round its digits, then fill
// them into the items.
NumberText formatNumberSection(double magnitude, const Section& section, bool minus)
{
    const QList<NumberItem> items = tokenizeNumber(section);
    const qsizetype size = items.size();
    // A position equal to size means that the picture has no such item; the loops and tests below
    // depend on this.
    qsizetype point = size, exponent = size;
    for (qsizetype i = 0; i < size; ++i) {
        if (items[i].item == Item::Point && point == size)
            point = i;
        if (items[i].item == Item::Exponent)
            exponent = i;
    }
    const qsizetype intEnd = std::min(point, exponent);
    const qsizetype fracEnd = exponent;

    // Commas between two placeholders group thousands; commas closing the integer part divide by 1000; a
    // comma followed by a literal and more placeholders is printed; others are not reproduced.
    qsizetype firstPh = -1, lastPh = -1;
    for (qsizetype i = 0; i < intEnd; ++i)
        if (isPlaceholder(items[i])) {
            firstPh = firstPh < 0 ? i : firstPh;
            lastPh = i;
        }
    bool grouped = false;
    int scaling = 0;
    QList<bool> printedComma(size, false);
    for (qsizetype i = 0; i < size; ++i) {
        if (items[i].item != Item::Comma)
            continue;
        // A comma in the fraction or exponent, before the first placeholder, or in a picture
        // without whole-number placeholders is refused.
        if (i >= intEnd || firstPh < 0 || i < firstPh)
            notReproduced();
        // The comma stands between the first and the last placeholder here, so the items on both
        // sides of it exist.
        if (i < lastPh) {
            if (isPlaceholder(items[i - 1]) && isPlaceholder(items[i + 1]))
                grouped = true;
            else if (isPlaceholder(items[i - 1]) && items[i + 1].item == Item::Literal)
                printedComma[i] = true;
            else
                notReproduced();
        } else {
            // From the last placeholder to the end of the whole part only commas may stand. "0,,"
            // therefore scales by 1000 twice, and 1234567 shows as 1.
            for (qsizetype k = lastPh + 1; k < intEnd; ++k)
                if (items[k].item != Item::Comma)
                    notReproduced();  // a closing comma with other characters around it
            ++scaling;
        }
    }
    int percents = 0;
    for (const NumberItem& n : items)
        percents += n.item == Item::Percent ? 1 : 0;
    if (percents > 1 || (grouped && exponent < size))
        notReproduced();

    // Scaling comes before the digits are taken, so rounding applies to the number as shown: 0.25
    // under "0%" is 25.
    double value = magnitude * (percents ? 100.0 : 1.0) / std::pow(1000.0, scaling);
    if (!std::isfinite(value))
        notReproduced();

    // minInt counts the placeholders from the first 0 onwards, since a # after a 0 also forces a
    // digit: "#,##0" asks for at least one digit, "0#" for two.
    int intPlaces = 0, minInt = 0;
    bool zeroSeen = false;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (!isPlaceholder(items[i]))
            continue;
        ++intPlaces;
        zeroSeen = zeroSeen || items[i].item == Item::Zero;
        minInt += zeroSeen ? 1 : 0;
    }
    // minFrac is the place of the last 0, and the # before it must show as well: "0.0#" needs one
    // decimal place, "0.#0" needs two.
    int fracPlaces = 0, minFrac = 0;
    for (qsizetype i = point + 1; i < fracEnd; ++i) {
        if (!isPlaceholder(items[i]))
            continue;
        ++fracPlaces;
        if (items[i].item == Item::Zero)
            minFrac = fracPlaces;
    }

    // The digits: a whole part, a fraction part and, in scientific notation, the power of ten.
    QString intDigits, fracDigits;
    int power = 0;
    // The exponent is used as the number of digits before the decimal point: 1234.5 is "12345"
    // with 4, and 0.075 is "75" with -1.
    const detail::Decimal d = detail::decimalOf(value);
    if (exponent < size) {
        if (!d.digits.isEmpty()) {
            // The whole-number placeholders say how many digits stand before the point. 12345
            // under "0.00E+00" has exponent 5 and one such place, so the power is 4 and the digits
            // 123 print as 1.23E+04.
            power = d.exponent - intPlaces;
            QString kept = roundedDigits(d.digits, intPlaces + fracPlaces);
            // 9.996 under "0.00E+00" keeps 999 and rounds to 1000, one digit too many. The last
            // zero goes and the power rises by one, giving 1.00E+01.
            if (kept.size() > intPlaces + fracPlaces) {  // rounded up to one more digit
                ++power;
                kept.chop(1);
            }
            intDigits = kept.left(intPlaces);
            fracDigits = kept.mid(intPlaces);
        }
    } else {
        // 1234.567 under "0.00" keeps 4 + 2 digits, 123457 after rounding, and the last two are
        // the fraction.
        const QString kept = roundedDigits(d.digits, d.exponent + fracPlaces);
        intDigits = kept.size() > fracPlaces ? kept.left(kept.size() - fracPlaces) : QString();
        fracDigits = kept.right(std::min<qsizetype>(kept.size(), fracPlaces));
    }
    // After this an empty whole part means 0; the zeros the picture asks for are put back below.
    while (intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    // Small values have fewer kept digits than places, so zeros are filled in on the left: 0.075
    // under "#.##" keeps "8", which becomes "08".
    fracDigits = fracDigits.rightJustified(fracPlaces, u'0');
    bool zero = intDigits.isEmpty();
    for (const QChar c : fracDigits)
        zero = zero && c == u'0';
    if (firstPh < 0 && !intDigits.isEmpty() && point < size)
        notReproduced();  // whole digits with no place for them before the point
    // Zeros at the end go only down to the last forced place: under "0.0##" 1.5 stays "1.5", and 2
    // shows "2.0".
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), u'0') + intDigits;

    // The minus goes ahead of literals too: -5 under "$0.00" is "-$5.00".
    QString out = minus ? QStringLiteral("-") : QString();
    // The whole part: grouped, or filled into the placeholders from the right, the first one taking the rest.
    if (grouped) {
        for (qsizetype i = firstPh + 1; i < lastPh; ++i)
            if (!isPlaceholder(items[i]) && items[i].item != Item::Comma)
                notReproduced();
        for (qsizetype i = 0; i < firstPh; ++i)
            out += items[i].c;
        // When grouping, the number of placeholders does not limit the digits; the whole part is
        // printed as one piece between the literals before and after it.
        out += groupThousands(intDigits);
        for (qsizetype i = lastPh + 1; i < intEnd; ++i)
            if (items[i].item != Item::Comma)
                out += items[i].c;
    } else {
        // Working from the right keeps literals between the digits: 1234 under "00-00" gives
        // "12-34". With 12345 the first placeholder takes both digits left over, giving "123-45".
        QString whole;
        qsizetype j = intDigits.size();
        for (qsizetype i = intEnd - 1; i >= 0; --i) {
            if (items[i].item == Item::Comma) {
                // Commas that only scale the number leave no mark in the text.
                if (printedComma[i])
                    whole.prepend(u',');
            } else if (!isPlaceholder(items[i])) {
                whole.prepend(items[i].c);
            } else if (i == firstPh) {
                whole.prepend(intDigits.left(j));
                j = 0;
            } else if (j > 0) {
                whole.prepend(intDigits[--j]);
            }
        }
        out += whole;
    }
    // The point prints even when no decimal digit is left, so 3 under "0.##" is "3.".
    if (point < size && point < exponent) {
        out += u'.';
        qsizetype k = 0;
        for (qsizetype i = point + 1; i < fracEnd; ++i) {
            if (!isPlaceholder(items[i]))
                out += items[i].c;
            else if (k < fracDigits.size())
                out += fracDigits[k++];
        }
    }
    if (exponent < size) {
        out += items[exponent].c;
        // E- shows a sign for negative powers only; E+ always shows one.
        if (power < 0 || items[exponent].plus)
            out += power < 0 ? u'-' : u'+';
        // Only the 0 placeholders set the least width: power 4 prints as 04 under "E+00" and as 4
        // under "E+##".
        int minExp = 0;
        for (qsizetype i = exponent + 1; i < size; ++i)
            minExp += items[i].item == Item::Zero ? 1 : 0;
        const QString digits = QString::number(std::abs(power)).rightJustified(std::max(minExp, 1), u'0');
        // The power is written once and in full, at the first placeholder or ahead of the first
        // literal; later placeholders print nothing. If nothing follows the E and its sign, it is
        // added after the loop.
        bool placed = false;
        for (qsizetype i = exponent + 1; i < size; ++i) {
            if (!isPlaceholder(items[i])) {
                if (!placed && items[i].item != Item::Literal)
                    notReproduced();
                if (!placed) {
                    out += digits;
                    placed = true;
                }
                out += items[i].c;
            } else if (!placed) {
                out += digits;
                placed = true;
            }
        }
        if (!placed)
            out += digits;
    }
    return {out, zero};
}

// The number a value formats as, or std::nullopt for text that is no number, which VB prints as it is.
std::optional<double> numberOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty: notReproduced();
    case VarType::String: {
        const auto n = detail::parseNumberText(v.toText());
        if (!n)
            return std::nullopt;
        if (n->radix) {
            // Text with a radix is answered only while it fits in 31 bits; larger patterns are
            // refused.
            if (n->tooLong || n->bits > 0x7FFFFFFFu)
                notReproduced();
            return n->value;
        }
        if (!std::isfinite(n->value))
            raise(err::Overflow);  // as CDbl
        return n->value;
    }
    default: return v.toDouble();
    }
}

QString formatNumber(const Variant& v, const QList<Section>& sections)
{
    // An empty section counts as missing, so -5 under "0;;" falls back to the first section and
    // shows "-5".
    const auto present = [&](int k) { return sections.size() > k && !sections[k].isEmpty(); };
    if (sections.size() > 4)
        notReproduced();
    if (v.isNull()) {
        if (sections.size() < 4)
            return QString();
        // The fourth section can only print fixed text for Null, as there is no number to fill its
        // placeholders.
        for (const PictureChar& p : sections[3])
            if (!p.literal && (p.c == u'0' || p.c == u'#'))
                notReproduced();
        return literalsOf(sections[3]);
    }
    const auto number = numberOf(v);
    if (!number)
        return v.toText();
    const double x = *number;
    // A missing section is printed with the first, which then shows the minus sign itself.
    int k = 0;
    if (x < 0 && present(1))
        k = 1;
    else if (x == 0 && present(2))
        k = 2;
    // Only the first section adds a minus. Under "0;(0)" the second section takes -5 without its
    // sign and prints "(5)".
    const NumberText t = formatNumberSection(std::fabs(x), sections[k], x < 0 && k == 0);
    // A value that rounds to nothing: whether VB shows "-0" or picks the zero section is not reproduced.
    if (t.zero && x != 0 && (x < 0 || present(2)))
        notReproduced();
    return t.text;
}

// ---- text ----

QString formatText(const Variant& v, const QList<Section>& sections)
{
    if (sections.size() > 2 || v.isEmpty())
        notReproduced();
    // Null is treated like "" so that both reach the second section when there is one.
    const QString text = v.isNull() ? QString() : v.toText();
    if (text.isEmpty() && sections.size() == 2) {
        // The second section is for Null and "": its literals.
        for (const PictureChar& p : sections[1])
            if (!p.literal && QStringView(u"@&<>!").contains(p.c))
                notReproduced();
        return literalsOf(sections[1]);
    }
    if (v.isNull())
        return QString();
    const Section& s = sections.first();
    // The flags need the whole section before anything prints: ">" or "!" works on the entire text
    // wherever it stands.
    bool upper = false, lower = false, leftToRight = false, literals = false;
    qsizetype places = 0;
    for (const PictureChar& p : s) {
        if (p.literal) {
            literals = true;
            continue;
        }
        switch (p.c.unicode()) {
        case u'@':
        case u'&': ++places; break;
        case u'>': upper = true; break;
        case u'<': lower = true; break;
        case u'!': leftToRight = true; break;
        default: literals = true; break;
        }
    }
    if (upper && lower)
        notReproduced();
    const QString cased = upper ? UCase(text) : lower ? LCase(text) : text;
    // A picture of only ">" has no places, so the whole text comes back in upper case. Text longer
    // than its places is also returned whole, but where literals would have to be mixed in it is
    // refused.
    if (cased.size() > places) {
        if (literals)
            notReproduced();
        return cased;
    }
    // Placeholders are filled from the right (from the left after "!"); an unfilled @ shows a blank.
    const qsizetype first = leftToRight ? 0 : places - cased.size();
    QString out;
    qsizetype n = 0;
    for (const PictureChar& p : s) {
        if (!p.literal && (p.c == u'@' || p.c == u'&')) {
            if (n >= first && n - first < cased.size())
                out += cased[n - first];
            else if (p.c == u'@')
                out += u' ';
            ++n;
        } else if (p.literal || (p.c != u'<' && p.c != u'>' && p.c != u'!')) {
            // Ordinary characters print as they stand, while the unquoted < > and ! are
            // instructions and are left out.
            out += p.c;
        }
    }
    return out;
}

// ---- named formats ----

QString formatNamedNumber(const Variant& v, const QString& picture)
{
    // Scans its picture directly, so a named format does not displace the picture kept by Format.
    return formatNumber(v, scanPicture(picture));
}

QString formatBoolean(const Variant& v, const char* yes, const char* no)
{
    if (v.isNull())
        return QString();
    const auto number = numberOf(v);
    if (!number)
        return v.toText();
    // Zero gives the second word and other numbers the first, negative ones included.
    return QString::fromLatin1(*number != 0 ? yes : no);
}

QString formatGeneralNumber(const Variant& v)
{
    switch (v.type()) {
    case VarType::Null: return QString();
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Double: return v.toText();
    case VarType::String: {
        // A numeric text printed as it is or as its number: answered only where the two agree.
        const QString text = v.toText();
        const auto number = numberOf(v);
        if (number && detail::formatDouble(*number) != text)
            notReproduced();
        return text;
    }
    // Ends the function for the other types, which have no return value here.
    default: notReproduced();
    }
}

QString formatNamedDate(const Variant& v, const QString& picture)
{
    if (v.isNull())
        return QString();
    const auto serial = dateSerialOf(v);
    if (!serial)
        return v.toText();
    // An empty picture stands for General Date, which has a rendering of its own.
    return picture.isEmpty() ? detail::generalDate(*serial) : renderDate(*serial, picture);
}

// std::nullopt means that the picture is no named format. An empty text is a real answer, for
// instance for Null, and must not send the caller on to read the name as a picture.
std::optional<QString> formatNamed(const Variant& v, const QString& picture)
{
    const auto is = [&](const char* name) { return picture.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("General Number"))
        return formatGeneralNumber(v);
    // Negative amounts use the second section: -1234.5 prints as ($1,234.50), with brackets in
    // place of the minus.
    if (is("Currency"))
        return formatNamedNumber(v, QStringLiteral("$#,##0.00;($#,##0.00)"));
    if (is("Fixed"))
        return formatNamedNumber(v, QStringLiteral("0.00"));
    if (is("Standard"))
        return formatNamedNumber(v, QStringLiteral("#,##0.00"));
    if (is("Percent"))
        return formatNamedNumber(v, QStringLiteral("0.00%"));
    if (is("Scientific"))
        return formatNamedNumber(v, QStringLiteral("0.00E+00"));
    if (is("Yes/No"))
        return formatBoolean(v, "Yes", "No");
    if (is("True/False"))
        return formatBoolean(v, "True", "False");
    if (is("On/Off"))
        return formatBoolean(v, "On", "Off");
    if (is("General Date"))
        return formatNamedDate(v, QString());
    if (is("Long Date"))
        return formatNamedDate(v, kLongDate);
    if (is("Medium Date"))
        return formatNamedDate(v, QStringLiteral("dd-mmm-yy"));
    if (is("Short Date"))
        return formatNamedDate(v, kShortDate);
    if (is("Long Time"))
        return formatNamedDate(v, kLongTime);
    // The mm follows an hour, so it is read as minutes.
    if (is("Medium Time"))
        return formatNamedDate(v, QStringLiteral("hh:mm AM/PM"));
    if (is("Short Time"))
        return formatNamedDate(v, QStringLiteral("hh:mm"));
    return std::nullopt;
}

}  // namespace

QString Format(const Variant& v, const QString& picture)
{
    if (picture.isEmpty())
        return v.isNull() ? QString() : v.toText();
    if (v.isEmpty())
        notReproduced();  // Empty under a picture: not reproduced
    // Names must be tried before the picture is scanned: "Standard" begins with an s and would
    // otherwise be taken for a date picture.
    if (const auto named = formatNamed(v, picture))
        return *named;
    // A report formats row after row with one picture: its reading is kept.
    thread_local struct {
        QString picture;
        QList<Section> sections;
        Kind kind = Kind::None;
        QList<Token> dateTokens;
    } last;
    // The comparison respects case, as it must: "AM/PM" and "am/pm" print differently.
    if (last.picture.isNull() || last.picture != picture) {
        const QList<Section> sections = scanPicture(picture);
        Kind kind = Kind::None;
        for (const Section& s : sections) {
            const Kind k = kindOf(s);
            if (k != Kind::None && kind != Kind::None && k != kind)
                notReproduced();  // sections of different kinds
            // A section of literals only takes the kind of the others, so a quoted word can serve
            // as the zero section of a number picture.
            kind = k == Kind::None ? kind : k;
        }
        if (kind == Kind::Date && sections.size() > 1)
            notReproduced();
        // The checks above and tokenizeDate, which can refuse the picture too, run before the
        // first field of last changes. An exception there leaves the previous picture together
        // with its own reading.
        last.dateTokens = kind == Kind::Date ? tokenizeDate(sections.first()) : QList<Token>();
        last.sections = sections;
        last.kind = kind;
        last.picture = picture;
    }
    // Copies (shared, so cheap): a date token such as "c" formats again through here while these are in use.
    const QList<Section> sections = last.sections;
    const QList<Token> dateTokens = last.dateTokens;
    // A picture of literals only has no kind and goes the way of numbers, where the value's sign
    // still chooses the section.
    switch (last.kind) {
    case Kind::Date: return formatDate(v, dateTokens);
    case Kind::Text: return formatText(v, sections);
    default: return formatNumber(v, sections);
    }
}

QString Format(const QDateTime& d, const QString& picture)
{
    // An invalid date has no serial to format and gives an empty text.
    if (!d.isValid())
        return QString();
    return Format(Variant(d), picture);
}

QString Format(double v, const QString& picture)
{
    return Format(Variant(v), picture);
}

}  // namespace vb
