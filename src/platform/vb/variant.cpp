#include "platform/vb/variant.h"

#include "platform/vb/internal.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vb {

namespace detail {

namespace {
const QDate kOleEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// 0100-01-01 and 9999-12-31, the range of a VB Date.
constexpr double kMinSerial = -657434.0;
constexpr double kMaxSerial = 2958466.0;
}  // namespace

double serialFromDateTime(const QDateTime& d)
{
    const double days = static_cast<double>(kOleEpoch.daysTo(d.date()));
    const double frac = d.time().msecsSinceStartOfDay() / kMsPerDay;
    return days < 0 ? days - frac : days + frac;
}

QDateTime dateTimeFromSerial(double serial)
{
    if (!std::isfinite(serial) || serial <= kMinSerial - 1 || serial >= kMaxSerial)
        raise(err::Overflow);
    double whole = std::trunc(serial);
    auto ms = static_cast<qint64>(std::llround(std::fabs(serial - whole) * kMsPerDay));
    if (ms >= static_cast<qint64>(kMsPerDay)) {  // rounded up to the next midnight
        ms = 0;
        whole += serial < 0 ? -1 : 1;
    }
    return QDateTime(kOleEpoch.addDays(static_cast<qint64>(whole)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

std::optional<double> parseNumber(const QString& s)
{
    static const QRegularExpression number(
        QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)? *$"));
    if (!number.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString formatDouble(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    // VB shows at most 15 significant digits and switches to E notation from 1E+15 down and below 1E-4 up.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return QString::fromLatin1(buf);
}

QString generalDate(double serial)
{
    const QDateTime d = dateTimeFromSerial(serial);
    const bool hasDate = std::trunc(serial) != 0;
    const bool hasTime = d.time().msecsSinceStartOfDay() != 0;
    if (hasDate && !hasTime)
        return Format(d, QStringLiteral("M/d/yyyy"));
    if (!hasDate)
        return Format(d, QStringLiteral("h:mm:ss AM/PM"));
    return Format(d, QStringLiteral("M/d/yyyy h:mm:ss AM/PM"));
}

}  // namespace detail

namespace {

std::optional<double> parseDate(const QString& text)
{
    static const QRegularExpression us(QStringLiteral(
        "^ *(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: +(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))? *([AaPp][Mm])?)? *$"));
    static const QRegularExpression iso(QStringLiteral(
        "^ *(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)? *$"));
    int year = 0, month = 0, day = 0;
    QRegularExpressionMatch m = us.match(text);
    if (m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else {
        m = iso.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    const QString ampm = m.lastCapturedIndex() >= 7 ? m.captured(7).toUpper() : QString();
    if (!ampm.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return detail::serialFromDateTime(QDateTime(date, time));
}

template <typename T>
T roundToRange(double v)
{
    // The default rounding mode rounds halves to even, as VB does.
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max()))
        raise(err::Overflow);
    return static_cast<T>(r);
}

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
    case VarType::String: return detail::parseNumber(s_).has_value();
    default: return true;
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
    default: return QString::number(static_cast<qint64>(d_));
    }
}

double Variant::toDouble() const
{
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::String: {
        const auto v = detail::parseNumber(s_);
        if (!v)
            raise(err::TypeMismatch);
        return *v;
    }
    default: return d_;
    }
}

int16_t Variant::toInt() const { return CInt(toDouble()); }
int32_t Variant::toLong() const { return CLng(toDouble()); }
uint8_t Variant::toByte() const { return CByte(toDouble()); }

bool Variant::toBool() const
{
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
        const auto serial = parseDate(s_);
        if (!serial)
            raise(err::TypeMismatch);
        return detail::dateTimeFromSerial(*serial);
    }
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
    case QMetaType::UShort:
    case QMetaType::Int: return Variant(static_cast<int32_t>(v.toInt()));
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double n = v.toDouble();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return Variant(static_cast<int32_t>(n));
        return Variant(n);
    }
    case QMetaType::Float:
    case QMetaType::Double: return Variant(v.toDouble());
    case QMetaType::QDateTime: return Variant(v.toDateTime());
    case QMetaType::QDate: return Variant(v.toDate().startOfDay());
    case QMetaType::QTime: return Variant(QDateTime(QDate(1899, 12, 30), v.toTime()));
    default: return Variant(v.toString());
    }
}

bool Variant::operator==(const Variant& o) const
{
    if (isNumberType(type_) && isNumberType(o.type_))
        return d_ == o.d_;
    if (type_ != o.type_)
        return false;
    return type_ == VarType::String ? s_ == o.s_ : d_ == o.d_;
}

int16_t CInt(double v) { return roundToRange<int16_t>(v); }
int32_t CLng(double v) { return roundToRange<int32_t>(v); }
uint8_t CByte(double v) { return roundToRange<uint8_t>(v); }

}  // namespace vb
