#include "platform/vb/variant.h"

#include "platform/vb/internal.h"

#include <QList>
#include <cmath>

namespace vb {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Characters of a picture with quoted text and backslash escapes marked as literal.
struct PictureChar {
    QChar c;
    bool literal;
};

QList<PictureChar> scanPicture(const QString& picture)
{
    QList<PictureChar> out;
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            out.append({c, true});
        } else if (c == u'\\' && i + 1 < picture.size()) {
            out.append({picture[++i], true});
        } else {
            out.append({c, false});
        }
    }
    return out;
}

bool isNumberPicture(const QString& picture)
{
    for (const PictureChar& p : scanPicture(picture))
        if (!p.literal && (p.c == u'0' || p.c == u'#'))
            return true;
    return false;
}

// ---- dates ----

enum class Part { Literal, Day, Month, Minute, Year, Hour, Second, AmPm };

struct Token {
    Part part;
    int count = 0;
    QString text;  // a literal, or the AM and PM texts of an AmPm token
    QString pm;
};

QList<Token> tokenizeDate(const QString& picture)
{
    const QList<PictureChar> chars = scanPicture(picture);
    QList<Token> tokens;
    const auto startsWith = [&](qsizetype i, QLatin1String word) {
        if (i + word.size() > chars.size())
            return false;
        for (qsizetype k = 0; k < word.size(); ++k)
            if (chars[i + k].literal || chars[i + k].c.toLower() != QLatin1Char(word[k]))
                return false;
        return true;
    };
    const auto text = [&](qsizetype from, qsizetype n) {
        QString s;
        for (qsizetype k = from; k < from + n; ++k)
            s += chars[k].c;
        return s;
    };
    for (qsizetype i = 0; i < chars.size();) {
        if (startsWith(i, QLatin1String("am/pm"))) {
            tokens.append({Part::AmPm, 0, text(i, 2), text(i + 3, 2)});
            i += 5;
            continue;
        }
        if (startsWith(i, QLatin1String("a/p"))) {
            tokens.append({Part::AmPm, 0, text(i, 1), text(i + 2, 1)});
            i += 3;
            continue;
        }
        const QChar c = chars[i].c.toLower();
        Part part = Part::Literal;
        if (!chars[i].literal) {
            switch (c.unicode()) {
            case u'd': part = Part::Day; break;
            case u'm': part = Part::Month; break;
            case u'n': part = Part::Minute; break;
            case u'y': part = Part::Year; break;
            case u'h': part = Part::Hour; break;
            case u's': part = Part::Second; break;
            default: break;
            }
        }
        if (part == Part::Literal) {
            if (!tokens.isEmpty() && tokens.last().part == Part::Literal)
                tokens.last().text += chars[i].c;
            else
                tokens.append({Part::Literal, 0, QString(chars[i].c), {}});
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < chars.size() && !chars[i + n].literal && chars[i + n].c.toLower() == c)
            ++n;
        tokens.append({part, static_cast<int>(n), {}, {}});
        i += n;
    }
    // m or mm is minutes right after an hour or right before seconds.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].part != Part::Month || tokens[i].count > 2)
            continue;
        qsizetype prev = i - 1;
        while (prev >= 0 && tokens[prev].part == Part::Literal)
            --prev;
        qsizetype next = i + 1;
        while (next < tokens.size() && tokens[next].part == Part::Literal)
            ++next;
        if ((prev >= 0 && tokens[prev].part == Part::Hour) ||
            (next < tokens.size() && tokens[next].part == Part::Second))
            tokens[i].part = Part::Minute;
    }
    return tokens;
}

QString padded(int v, int count)
{
    return count >= 2 ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
}

QString formatDate(const QDateTime& value, const QString& picture)
{
    // Shown to the nearest second.
    QDate date = value.date();
    int secs = static_cast<int>(std::lround(value.time().msecsSinceStartOfDay() / 1000.0));
    if (secs >= 86400) {
        secs = 0;
        date = date.addDays(1);
    }
    const int hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;

    const QList<Token> tokens = tokenizeDate(picture);
    bool twelveHour = false;
    for (const Token& t : tokens)
        twelveHour = twelveHour || t.part == Part::AmPm;

    QString out;
    for (const Token& t : tokens) {
        switch (t.part) {
        case Part::Literal: out += t.text; break;
        case Part::Day:
            if (t.count <= 2)
                out += padded(date.day(), t.count);
            else
                out += QString::fromLatin1(kDays[date.dayOfWeek() - 1]).left(t.count == 3 ? 3 : -1);
            break;
        case Part::Month:
            if (t.count <= 2)
                out += padded(date.month(), t.count);
            else
                out += QString::fromLatin1(kMonths[date.month() - 1]).left(t.count == 3 ? 3 : -1);
            break;
        case Part::Minute: out += padded(minute, t.count); break;
        case Part::Second: out += padded(second, t.count); break;
        case Part::Hour: {
            const int h = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += padded(h, t.count);
            break;
        }
        case Part::Year:
            if (t.count == 1)
                out += QString::number(date.dayOfYear());
            else if (t.count == 2)
                out += padded(date.year() % 100, 2);
            else
                out += QString::number(date.year());
            break;
        case Part::AmPm: out += hour < 12 ? t.text : t.pm; break;
        }
    }
    return out;
}

// ---- numbers ----

QString groupThousands(const QString& digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString formatNumber(double v, const QString& picture)
{
    const QList<PictureChar> chars = scanPicture(picture.section(u';', 0, 0));
    qsizetype point = chars.size();
    for (qsizetype i = 0; i < chars.size(); ++i)
        if (!chars[i].literal && chars[i].c == u'.') {
            point = i;
            break;
        }
    const auto isPlaceholder = [&](qsizetype i) {
        return !chars[i].literal && (chars[i].c == u'0' || chars[i].c == u'#');
    };

    // Integer part of the picture: first/last placeholder, the leftmost 0, and whether commas group.
    qsizetype first = -1, last = -1, firstZero = -1;
    for (qsizetype i = 0; i < point; ++i) {
        if (!isPlaceholder(i))
            continue;
        if (first < 0)
            first = i;
        last = i;
        if (firstZero < 0 && chars[i].c == u'0')
            firstZero = i;
    }
    bool grouped = false;
    for (qsizetype i = first + 1; first >= 0 && i < last; ++i)
        grouped = grouped || (!chars[i].literal && chars[i].c == u',');
    int minDigits = 0;
    for (qsizetype i = firstZero; firstZero >= 0 && i < point; ++i)
        minDigits += isPlaceholder(i) ? 1 : 0;

    QString fraction;  // the placeholders after the point
    for (qsizetype i = point + 1; i < chars.size(); ++i)
        if (isPlaceholder(i))
            fraction += chars[i].c;

    // Format rounds halves away from zero.
    const double scale = std::pow(10.0, fraction.size());
    const double rounded = std::round(std::fabs(v) * scale) / scale;
    const QString fixed = QString::number(rounded, 'f', static_cast<int>(fraction.size()));
    QString intDigits = fixed.section(u'.', 0, 0);
    QString fracDigits = fixed.section(u'.', 1, 1);
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    if (intDigits.size() < minDigits)
        intDigits = QString(minDigits - intDigits.size(), u'0') + intDigits;
    while (!fracDigits.isEmpty() && fraction.size() >= fracDigits.size() &&
           fraction[fracDigits.size() - 1] == u'#' && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);

    QString out;
    if (v < 0 && rounded != 0)
        out += u'-';
    if (grouped) {
        for (qsizetype i = 0; i < first; ++i)
            out += chars[i].c;
        out += groupThousands(intDigits);
        for (qsizetype i = last + 1; i < point; ++i)
            out += chars[i].c;
    } else {
        // Fill the placeholders from the right; digits beyond them go to the leftmost one.
        QString integer;
        qsizetype j = intDigits.size();
        for (qsizetype i = point - 1; i >= 0; --i) {
            if (!isPlaceholder(i)) {
                integer.prepend(chars[i].c);
            } else if (i == first) {
                integer.prepend(intDigits.left(j));
                j = 0;
            } else if (j > 0) {
                integer.prepend(intDigits[--j]);
            }
        }
        out += integer;
    }
    if (point < chars.size()) {
        out += u'.';
        qsizetype k = 0;
        for (qsizetype i = point + 1; i < chars.size(); ++i) {
            if (!isPlaceholder(i))
                out += chars[i].c;
            else if (k < fracDigits.size())
                out += fracDigits[k++];
        }
    }
    return out;
}

}  // namespace

QString Format(const QDateTime& d, const QString& picture)
{
    if (!d.isValid())
        return QString();
    if (picture.isEmpty())
        return Variant(d).toText();
    if (isNumberPicture(picture))
        return formatNumber(detail::serialFromDateTime(d), picture);
    return formatDate(d, picture);
}

QString Format(double v, const QString& picture)
{
    if (picture.isEmpty())
        return detail::formatDouble(v);
    if (isNumberPicture(picture))
        return formatNumber(v, picture);
    return formatDate(detail::dateTimeFromSerial(v), picture);
}

QString Format(const Variant& v, const QString& picture)
{
    switch (v.type()) {
    case VarType::Null:
    case VarType::Empty: return QString();
    case VarType::Date: return Format(v.toDate(), picture);
    case VarType::String: {
        // A text that is neither a number nor a date comes back as it is.
        if (picture.isEmpty())
            return v.toText();
        if (isNumberPicture(picture)) {
            const auto n = detail::parseNumber(v.toText());
            return n ? formatNumber(*n, picture) : v.toText();
        }
        try {
            return formatDate(v.toDate(), picture);
        } catch (const RuntimeError&) {
            const auto n = detail::parseNumber(v.toText());
            return n ? Format(*n, picture) : v.toText();
        }
    }
    default: return Format(v.toDouble(), picture);
    }
}

}  // namespace vb
