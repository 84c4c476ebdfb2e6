#pragma once
#include "platform/vb/error.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace vb {

enum class VarType { Empty, Null, Integer, Long, Byte, Double, Date, String, Boolean };

// A VB Variant: the value of a database field, a collection item or a control property.
// Conversions follow VB: failures raise RuntimeError (13 type mismatch, 6 overflow, 94 invalid use of Null).
class Variant {
public:
    Variant() = default;  // Empty
    static Variant null();
    Variant(const QString& s);
    Variant(const char* s);
    Variant(int16_t v);
    Variant(int32_t v);
    Variant(uint8_t v);
    Variant(double v);
    Variant(bool v);
    Variant(const QDateTime& d);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isNumeric() const;  // VB IsNumeric
    bool isDate() const;     // VB IsDate

    // Text converts as VB reads it in the US locale: "$1,234.50", "(5)", "5-", "&HFF", "&O17" are numbers;
    // "12/31/06", "Dec 31, 2006", "31-Dec-2006", "10:30 PM", "12/31" (this year) are dates.
    QString toText() const;    // CStr (Empty gives "", Null raises 94); a date as "12/31/2006 10:30:00 PM"
    int16_t toInt() const;     // CInt: halves to even, overflow outside -32768..32767
    int32_t toLong() const;    // CLng
    uint8_t toByte() const;    // CByte
    double toDouble() const;   // CDbl
    bool toBool() const;       // CBool
    QDateTime toDate() const;  // CDate
    QString textOrEmpty() const;  // a Null or Empty read as "" (the system's common "& ''" idiom)

    // Raw value for binding to the database layer (Null/Empty give a null QVariant).
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& v);

    // VB's "=" and "<>" as an If reads them: Empty is "" and 0, True is -1, a date is its serial; a
    // comparison with Null is Null, which If takes as False, so both answer false. Equal below keeps the Null.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const;
    // Sameness of kind and value, for tests and recorded calls: Null is the same as Null, "5" is not 5.
    bool same(const Variant& o) const;

private:
    VarType type_ = VarType::Empty;
    QString s_;
    double d_ = 0;  // numbers, Boolean (-1/0) and dates (OLE date serial)
};

// VB's comparison of two Variants: std::nullopt when either is Null (the comparison is Null), else -1, 0 or 1.
// Numbers, Booleans (True is -1), dates (their serial) and Empty (0) compare as numbers; texts compare code by
// code (Option Compare Binary); Empty against a text is ""; a number, Boolean or date is less than any text.
std::optional<int> Compare(const Variant& a, const Variant& b);
Variant Equal(const Variant& a, const Variant& b);  // a = b: Null, True or False

// Conversions on text, as VB's functions on a String argument.
double Val(const QString& s);         // leading number; "" -> 0, "12pt" -> 12, "&HFF" -> 255; too large: 6
int16_t CInt(double v);               // halves to even
int32_t CLng(double v);
uint8_t CByte(double v);
double Round(double v, int digits = 0);  // halves to even; digits < 0 is error 5
double Int(double v);                    // toward minus infinity: Int(-8.4) = -9
double Fix(double v);                    // toward zero: Fix(-8.4) = -8
QString Hex(const Variant& v);           // Hex$: an Integer or Boolean in 16 bits, a Byte in 8, others as a Long
QString Trim(const QString& s);       // blanks only; tabs and CR LF stay
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);      // Windows-1252 letters folded as Windows does
QString LCase(const QString& s);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start, int length = -1);  // start is one-based
QString Chr(int code);                // Windows-1252 code to character
int Asc(const QString& s);            // first character to its Windows-1252 code

// VB Format in the US English locale: the named formats ("Currency", "Short Date", "Yes/No" ...), number
// pictures ("0,000", "0#", "#,##0.00;(#,##0.00);\Z\e\r\o;\N\u\l\l", "0.00%", "0.00E+00"), date pictures
// ("MM/dd/yyyy", "hh:mm:ss am/pm", "mmmm d, yyyy", "q", "w", "ww", "y") and text pictures ("@@@", ">").
// Null gives "" (or the fourth section); a picture whose VB result is not reproduced raises 5.
QString Format(const QDateTime& d, const QString& picture);
QString Format(double v, const QString& picture);
QString Format(const Variant& v, const QString& picture);

// Windows-1252 at file boundaries.
QByteArray toWindows1252(const QString& s);
QString fromWindows1252(const QByteArray& b);

// Sequential text input as VB's Line Input reads it: a line ends at CR LF, a lone LF or a lone CR.
class LineReader {
public:
    explicit LineReader(QByteArray data);
    bool atEnd() const;
    QString readLine();  // decoded from Windows-1252
private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

}  // namespace vb
