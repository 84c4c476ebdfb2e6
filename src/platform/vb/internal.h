#pragma once
// Helpers shared by the vb sources only.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace vb::detail {

// OLE date serial: days since 1899-12-30; the fraction is the time of day, also for days before that date.
double serialFromDateTime(const QDateTime& d);
double serialOf(const QDate& date, int msecs);
QDateTime dateTimeFromSerial(double serial);  // overflow (6) outside the years 100..9999
bool serialInRange(double serial);
// The day and the milliseconds into it of a serial (overflow as above); no QDateTime, so no time zone look-up.
QDate dateOfSerial(double serial, int& msecs);

// A text read as VB reads a number from a String: blanks around it, a sign before or after it, parentheses for
// a negative, the "$" of the US locale before or after, thousands separators, a decimal point, an exponent, or
// an &H / &O number. std::nullopt when the whole text is not a number.
struct ParsedNumber {
    double value = 0;      // a decimal number (infinite when it is too large for a Double)
    bool radix = false;    // &H or &O: bits holds the digits' value
    uint64_t bits = 0;
    bool tooLong = false;  // &H / &O digits beyond 64 bits
};
std::optional<ParsedNumber> parseNumberText(const QString& s);

// The Double a String converts to (CDbl): 13 when it is no number, 6 when it is too large.
double doubleFromText(const QString& s);

// A text read as VB reads a date from a String in the US locale; std::nullopt when it is no date.
std::optional<double> parseDateText(const QString& s);

// The decimal digits of a magnitude as VB prints numbers: at most 15 significant digits.
struct Decimal {
    QString digits;  // no leading zeros; empty for zero
    int exponent = 0;  // value = 0.<digits> x 10^exponent
};
Decimal decimalOf(double magnitude);

QString formatDouble(double v);       // CStr of a Double
QString generalDate(double serial);   // CStr of a Date

// A picture or argument whose VB result this stand-in does not reproduce: refused with error 5 rather than
// answered differently from VB.
[[noreturn]] void notReproduced();

}  // namespace vb::detail
