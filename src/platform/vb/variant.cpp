/*
 * Holds a VB value as a type tag with a string for text or a double for numbers, Booleans and
 * dates, and converts it to the other kinds, to QVariant and back. Since these three share d_, a
 * numeric conversion is mostly a read of that field, while text goes through the parsers of
 * namespace detail. The helpers at the top turn dates into serials and doubles into digits.
 * Compare decides how two values are ordered, and ==, != and Equal are thin layers over it. A
 * conversion that fails leaves through raise, so no partial result comes back.
 */
#include "platform/vb/variant.h"

#include "platform/vb/internal.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <limits>

namespace vb {

namespace detail {

namespace {
// Day zero of the serials; a time without a date is stored as a fraction on this day.
const QDate kOleEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// 0100-01-01 and 9999-12-31, the range of a VB Date.
constexpr double kMinSerial = -657434.0;
// The first serial past 9999-12-31, so the range test excludes it.
constexpr double kMaxSerial = 2958466.0;
}  // namespace

// The whole part is the day and the fraction the time of day, also before the epoch, so there the
// time is subtracted: 1899-12-29 06:00 is -1.25, not -0.75.
double serialOf(const QDate& date, int msecs)
{
    const double days = static_cast<double>(kOleEpoch.daysTo(date));
    const double frac = msecs / kMsPerDay;
    return days < 0 ? days - frac : days + frac;
}

double serialFromDateTime(const QDateTime& d)
{
    return serialOf(d.date(), d.time().msecsSinceStartOfDay());
}

bool serialInRange(double serial)
{
    // The lower limit lies one day further out because negative fractions point away from zero:
    // -657434.75 is still 0100-01-01, at 18:00. NaN and infinities fail here too.
    return std::isfinite(serial) && serial > kMinSerial - 1 && serial < kMaxSerial;
}

// Undoes serialOf: truncation gives the day and the size of the fraction the time, so -1.25 is
// 1899-12-29 at 06:00. The range test must come first, since the casts below need a finite value
// of moderate size.
QDate dateOfSerial(double serial, int& msecs)
{
    if (!serialInRange(serial))
        raise(err::Overflow);
    double whole = std::trunc(serial);
    auto ms = static_cast<qint64>(std::llround(std::fabs(serial - whole) * kMsPerDay));
    if (ms >= static_cast<qint64>(kMsPerDay)) {  // rounded up to the next midnight
        ms = 0;
        whole += serial < 0 ? -1 : 1;
    }
    msecs = static_cast<int>(ms);
    return kOleEpoch.addDays(static_cast<qint64>(whole));
}

QDateTime dateTimeFromSerial(double serial)
{
    int ms = 0;
    const QDate date = dateOfSerial(serial, ms);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

QString formatDouble(double v)
{
    // Caught apart because a negative zero would print as "-0".
    if (v == 0)
        return QStringLiteral("0");
    // VB shows at most 15 significant digits and switches to E notation from 1E+15 down and below 1E-4 up.
    char buf[40];
    // The G form drops trailing zeros, so 0.1 + 0.2 shows as 0.3.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return QString::fromLatin1(buf);
}

// Splits a magnitude into 15 significant digits, less trailing zeros, and an exponent such that
// the value is 0.digits times ten to that exponent: 123.45 gives "12345" and 3. The argument must
// not be negative, because a minus sign would shift the text positions used below.
Decimal decimalOf(double magnitude)
{
    Decimal out;
    if (magnitude == 0 || !std::isfinite(magnitude))
        return out;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude);  // d.dddddddddddddde+XX
    const QString text = QString::fromLatin1(buf);
    const qsizetype e = text.indexOf(u'e');
    // Joins the digit before the decimal point to those after it.
    out.digits = text.left(1) + text.mid(2, e - 2);
    while (out.digits.endsWith(u'0'))
        out.digits.chop(1);
    out.exponent = text.mid(e + 1).toInt() + 1;
    return out;
}

// The common exit for input whose VB result is not settled here. It has to leave by the raise:
// radixVal ends on this call with no value to return.
void notReproduced()
{
    raise(err::InvalidProcedureCall);
}

QString generalDate(double serial)
{
    int ms = 0;
    // Called for the milliseconds and the range check; the date itself is not needed.
    dateOfSerial(serial, ms);
    const bool hasDate = std::trunc(serial) != 0;
    const bool hasTime = ms != 0;
    if (hasDate && !hasTime)
        return Format(serial, QStringLiteral("M/d/yyyy"));
    // Serial 0 has neither a day nor a time and lands here, so it shows as a time.
    if (!hasDate)
        return Format(serial, QStringLiteral("h:mm:ss AM/PM"));
    return Format(serial, QStringLiteral("M/d/yyyy h:mm:ss AM/PM"));
}

}  // namespace detail

namespace {

// Rounds before it tests the range, so 32767.4 fits an Integer and 32767.5 overflows, since it
// rounds to 32768. 2.5 gives 2 and 3.5 gives 4.
template <typename T>
T roundToRange(double v)
{
    // The default rounding mode rounds halves to even, as VB does.
    const double r = std::nearbyint(v);
    // Written as a negated test so that NaN, which fails both comparisons, overflows as well.
    if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max()))
        raise(err::Overflow);
    return static_cast<T>(r);
}

// Leaves out Boolean and Date, which keeps True apart from -1 in same().
bool isNumberType(VarType t)
{
    return t == VarType::Integer || t == VarType::Long || t == VarType::Byte || t == VarType::Double;
}

}  // namespace

Variant Variant::null()
{
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

Variant::Variant(const QString& s) : type_(VarType::String), s_(s) {}
// Without this overload a string literal would pick the bool constructor, as a pointer converts to
// bool ahead of QString.
Variant::Variant(const char* s) : type_(VarType::String), s_(QString::fromUtf8(s)) {}
Variant::Variant(int16_t v) : type_(VarType::Integer), d_(v) {}
Variant::Variant(int32_t v) : type_(VarType::Long), d_(v) {}
Variant::Variant(uint8_t v) : type_(VarType::Byte), d_(v) {}
Variant::Variant(double v) : type_(VarType::Double), d_(v) {}
Variant::Variant(bool v) : type_(VarType::Boolean), d_(v ? -1 : 0) {}

// An invalid QDateTime stands for a missing date, so it is Null.
Variant::Variant(const QDateTime& d)
    : type_(d.isValid() ? VarType::Date : VarType::Null), d_(d.isValid() ? detail::serialFromDateTime(d) : 0)
{
}

bool Variant::isNumeric() const
{
    switch (type_) {
    case VarType::Null:
    case VarType::Date: return false;
    case VarType::String: {
        const auto n = detail::parseNumberText(s_);
        // Digits in &H or &O form count up to &H7FFFFFFF here, though toLong takes wider ones and
        // reads them as negative. Empty falls to the default and is numeric.
        return n && (n->radix ? !n->tooLong && n->bits <= 0x7FFFFFFFu : std::isfinite(n->value));
    }
    default: return true;
    }
}

bool Variant::isDate() const
{
    switch (type_) {
    case VarType::Date: return true;
    case VarType::String: return detail::parseDateText(s_).has_value();
    default: return false;
    }
}

QString Variant::toText() const
{
    switch (type_) {
    case VarType::Empty: return QString();
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::String: return s_;
    case VarType::Boolean: return d_ != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Date: return detail::generalDate(d_);
    case VarType::Double: return detail::formatDouble(d_);
    // Integer, Long and Byte values are whole and exact in a double, so the cast loses nothing.
    default: return QString::number(static_cast<qint64>(d_));
    }
}

double Variant::toDouble() const
{
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::String: return detail::doubleFromText(s_);
    default: return d_;
    }
}

namespace {

// &H and &O text fills the integer type asked for, its top bit being the sign: CInt("&HFFFF") is -1 but
// CLng("&HFFFF") is 65535.
template <typename T>
T integerFromText(const QString& s)
{
    const auto n = detail::parseNumberText(s);
    if (!n)
        raise(err::TypeMismatch);
    if (!n->radix) {
        if (!std::isfinite(n->value))
            raise(err::Overflow);
        return roundToRange<T>(n->value);
    }
    using Bits = std::make_unsigned_t<T>;
    // The limit is that of the unsigned type of the same width: "&H10000" overflows an Integer but
    // is 65536 as a Long.
    if (n->tooLong || n->bits > std::numeric_limits<Bits>::max())
        raise(err::Overflow);
    return static_cast<T>(static_cast<Bits>(n->bits));
}

}  // namespace

int16_t Variant::toInt() const
{
    return type_ == VarType::String ? integerFromText<int16_t>(s_) : CInt(toDouble());
}

int32_t Variant::toLong() const
{
    return type_ == VarType::String ? integerFromText<int32_t>(s_) : CLng(toDouble());
}

uint8_t Variant::toByte() const
{
    return type_ == VarType::String ? integerFromText<uint8_t>(s_) : CByte(toDouble());
}

bool Variant::toBool() const
{
    // The two words match in any case and with blanks around them; other text must read as a
    // number, so "2" is True.
    if (type_ == VarType::String) {
        const QString t = s_.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toDouble() != 0;
}

QDateTime Variant::toDate() const
{
    switch (type_) {
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::String: {
        const auto serial = detail::parseDateText(s_);
        if (!serial)
            raise(err::TypeMismatch);
        return detail::dateTimeFromSerial(*serial);
    }
    // A number is taken as a serial, so Empty becomes midnight of 1899-12-30.
    default: return detail::dateTimeFromSerial(toDouble());
    }
}

QString Variant::textOrEmpty() const
{
    return type_ == VarType::Null ? QString() : toText();
}

QVariant Variant::toQVariant() const
{
    switch (type_) {
    case VarType::Empty:
    case VarType::Null: return QVariant();
    case VarType::String: return s_;
    case VarType::Integer:
    case VarType::Long:
    // The three integer types leave as int, so a Byte or Integer sent through fromQVariant comes
    // back as a Long.
    case VarType::Byte: return static_cast<int>(d_);
    case VarType::Double: return d_;
    case VarType::Boolean: return d_ != 0;
    case VarType::Date: return detail::dateTimeFromSerial(d_);
    }
    return QVariant();
}

Variant Variant::fromQVariant(const QVariant& v)
{
    if (v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::QString: return Variant(v.toString());
    case QMetaType::QByteArray: return Variant(fromWindows1252(v.toByteArray()));
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::UChar: return Variant(static_cast<uint8_t>(v.toUInt()));
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: return Variant(static_cast<int16_t>(v.toInt()));
    // An unsigned 16-bit value goes to a Long because 65535 does not fit an Integer.
    case QMetaType::UShort:
    case QMetaType::Int: return Variant(static_cast<int32_t>(v.toInt()));
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Wide integers become a Long when they fit and a Double otherwise: 3000000000 is a
        // Double.
        const double n = v.toDouble();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return Variant(static_cast<int32_t>(n));
        return Variant(n);
    }
    case QMetaType::Float:
    case QMetaType::Double: return Variant(v.toDouble());
    case QMetaType::QDateTime: return Variant(v.toDateTime());
    case QMetaType::QDate: return Variant(v.toDate().startOfDay());
    // Placed on the epoch day so that the serial is the time alone: 18:00 gives 0.75.
    case QMetaType::QTime: return Variant(QDateTime(QDate(1899, 12, 30), v.toTime()));
    default: return Variant(v.toString());
    }
}

bool Variant::operator==(const Variant& o) const
{
    const auto c = Compare(*this, o);
    return c && *c == 0;
}

bool Variant::operator!=(const Variant& o) const
{
    // This cannot be the negation of ==, which would make a comparison with Null true.
    const auto c = Compare(*this, o);
    return c && *c != 0;
}

bool Variant::same(const Variant& o) const
{
    // The four number types count as one kind: Integer 5 is the same as Double 5.
    if (isNumberType(type_) && isNumberType(o.type_))
        return d_ == o.d_;
    if (type_ != o.type_)
        return false;
    return type_ == VarType::String ? s_ == o.s_ : d_ == o.d_;
}

std::optional<int> Compare(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    const bool aText = a.type() == VarType::String, bText = b.type() == VarType::String;
    if (aText || bText) {
        if (aText != bText && !a.isEmpty() && !b.isEmpty())
            return aText ? 1 : -1;  // a number, Boolean or date sorts before any text
        const int c = a.toText().compare(b.toText());  // Empty reads as ""; code by code, as Option Compare Binary
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double x = a.toDouble(), y = b.toDouble();  // Empty reads as 0, True as -1, a date as its serial
    return x < y ? -1 : x > y ? 1 : 0;
}

Variant Equal(const Variant& a, const Variant& b)
{
    const auto c = Compare(a, b);
    return c ? Variant(*c == 0) : Variant::null();
}

int16_t CInt(double v) { return roundToRange<int16_t>(v); }
int32_t CLng(double v) { return roundToRange<int32_t>(v); }
uint8_t CByte(double v) { return roundToRange<uint8_t>(v); }


// Rounds twice, once on the scaled double and once on the decimal digits of v, and answers when
// both agree; otherwise it raises through notReproduced.
double Round(double v, int digits)
{
    if (digits < 0)
        raise(err::InvalidProcedureCall);
    // Ten to the 22nd is the last power of ten a double holds exactly; for more digits v comes
    // back unchanged.
    if (!std::isfinite(v) || digits > 22)
        return v;
    const double scale = std::pow(10.0, digits);
    const double scaled = v * scale;
    if (std::fabs(scaled) >= 4503599627370496.0)  // 2^52: no fraction left to round
        return v;
    const double binary = std::nearbyint(scaled);
    if (digits == 0)
        return binary;
    // The scaled value can land on either side of a half; it is answered only when rounding the printed
    // digits of v, half to even, agrees.
    const detail::Decimal d = detail::decimalOf(std::fabs(v));
    // For 2.345 and two digits, the digits are "2345" and the exponent 1, so keep is 3: "234"
    // stays and "5" is left over. That is an exact half after an even digit, so the result is 234.
    const int keep = d.exponent + digits;  // digits kept before the rounding position
    double decimal = 0;
    if (keep >= d.digits.size()) {
        // Nothing lies past the rounding position, so zeros fill up to the scale: 1.5 at two
        // digits gives "150".
        decimal = (d.digits + QString(keep - d.digits.size(), u'0')).toDouble();
    } else if (keep >= 0) {
        QString kept = d.digits.left(keep);
        const QString rest = d.digits.mid(keep);
        // Nothing is kept when the first digit is itself the rounding digit: 0.05 at one digit
        // starts from 0. With a negative keep the value is too small to round up, and decimal
        // stays 0.
        double whole = kept.isEmpty() ? 0 : kept.toDouble();
        // The digits carry no trailing zeros, so a lone "5" is an exact half.
        const bool half = rest == QLatin1String("5");
        if (rest[0] > u'5' || (rest[0] == u'5' && (!half || std::fmod(whole, 2) != 0)))
            whole += 1;
        decimal = whole;
    }
    if (v < 0)
        decimal = -decimal;
    if (decimal != binary)
        detail::notReproduced();
    return binary / scale;
}

double Int(double v) { return std::floor(v); }
double Fix(double v) { return std::trunc(v); }

QString Hex(const Variant& v)
{
    uint32_t bits = 0;
    switch (v.type()) {
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Empty: break;
    case VarType::Byte: bits = v.toByte(); break;
    case VarType::Integer:
    // The 16-bit cast stops the sign from spreading: True gives FFFF, not FFFFFFFF.
    case VarType::Boolean: bits = static_cast<uint16_t>(v.toInt()); break;
    case VarType::String: {
        // A negative text may be read as an Integer or as a Long: not reproduced.
        const int32_t n = v.toLong();
        if (n < 0)
            detail::notReproduced();
        bits = static_cast<uint32_t>(n);
        break;
    }
    // A Double or date is rounded to a Long first, so 2.5 gives "2".
    default: bits = static_cast<uint32_t>(v.toLong()); break;
    }
    return QString::number(bits, 16).toUpper();
}

}  // namespace vb
