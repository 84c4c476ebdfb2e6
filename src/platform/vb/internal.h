#pragma once
// Helpers shared by the vb sources only.
#include <QDateTime>
#include <QString>
#include <optional>

namespace vb::detail {

// OLE date serial: days since 1899-12-30; the fraction is the time of day, also for days before that date.
double serialFromDateTime(const QDateTime& d);
QDateTime dateTimeFromSerial(double serial);  // overflow (6) outside the years 100..9999

// A whole text that reads as a number (blanks around it allowed), as VB's coercion of a String.
std::optional<double> parseNumber(const QString& s);

QString formatDouble(double v);       // CStr of a Double
QString generalDate(double serial);   // CStr of a Date

}  // namespace vb::detail
