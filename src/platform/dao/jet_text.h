#pragma once
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

// Jet's text rules, shared by the collation, LIKE and the SQL functions of every connection.
namespace dao::detail {

// Upper case for the letters Windows-1252 has in both cases; every other character is itself.
char32_t foldCase(char32_t c);

// Jet's General sort order: vb::CompareText, which every sort of the program shares.
int compareText(std::string_view utf8a, std::string_view utf8b);
int compareText(QStringView a, QStringView b);

// Jet's LIKE: * any run, ? one character, # one digit, [abc] [a-z] [!abc] one of / none of; case never counts.
bool jetLike(std::string_view utf8Text, std::string_view utf8Pattern);

// Dates are stored as Jet does: days since 12/30/1899, the time of day as the fraction.
double serialFromDateTime(const QDateTime& d);
QDateTime dateTimeFromSerial(double serial);

// The inside of a #...# literal: "12/31/2006", "12/31/2006 10:30:00 PM", "2006-12-31", "10:30 PM", "31-Dec-2006".
std::optional<double> parseDateLiteral(QStringView text);

}  // namespace dao::detail
