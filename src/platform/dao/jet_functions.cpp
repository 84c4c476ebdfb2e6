// The functions Jet SQL calls, registered on every connection under the names the translator writes.
#include "platform/dao/connection.h"
#include "platform/dao/dao.h"
#include "platform/dao/jet_text.h"
#include "platform/vb/variant.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace dao::detail {

namespace {

using Args = sqlite3_value**;

// Both error paths use this as their source: the vb::raise calls pass it along, and raiseJet puts
// it in the RuntimeError it builds.
const QString kSource = QStringLiteral("DAO.Database");

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// The view points into memory SQLite owns, so use it before the value is converted again or the
// function returns. A Null has no text and gives an empty view, so a caller that must tell Null
// from empty text has to test isNull first.
std::string_view utf8Of(sqlite3_value* v)
{
    // The text is asked for before its length because sqlite3_value_text may convert the value,
    // and sqlite3_value_bytes must then report the size of the converted UTF-8.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// A value as Jet turns it into text: a Double as VB writes it.
QString textOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return vb::Variant(sqlite3_value_double(v)).toText();
    // Whole numbers take this path too, in the decimal form SQLite gives them; just the Double
    // needs VB's own spelling.
    const std::string_view s = utf8Of(v);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A Double that is no finite number is VB's overflow.
void resultDouble(sqlite3_context* ctx, double v)
{
    if (!std::isfinite(v))
        vb::raise(vb::err::Overflow, kSource);
    sqlite3_result_double(ctx, v);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    // The UTF-8 bytes live in a local that is destroyed on return, so SQLITE_TRANSIENT makes
    // SQLite take its own copy. SQLITE_STATIC here would leave the result pointing at freed
    // memory.
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// Reads an argument such as a length, position or character code. Null raises here instead of
// giving Null, so a function that should return Null for a Null argument must test for it before
// calling this.
int intArg(sqlite3_value* v)
{
    if (isNull(v))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    return vb::CLng(sqlite3_value_double(v));
}

// Declared ahead of its definition among the conversions because dateOf needs it here.
std::optional<double> parseDateText(const QString& text);

// Gives the date functions their argument: a number is taken as a date serial, anything else is
// read as date text. The switch relies on vb::raise not returning, so the Null case needs no
// break.
QDateTime dateOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: vb::raise(vb::err::InvalidUseOfNull, kSource);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double serial = sqlite3_value_double(v);
        // Written as a negated range test so that a NaN, which fails every comparison, is refused
        // as well. The upper bound is exclusive, which still lets a time of day through on the
        // last day: 2958465.75 passes, 2958466 does not.
        if (!(serial >= -657434.0 && serial < 2958466.0))
            vb::raise(vb::err::Overflow, kSource);
        return dateTimeFromSerial(serial);
    }
    default: {
        const auto serial = parseDateText(textOf(v));
        if (!serial)
            vb::raise(vb::err::TypeMismatch, kSource);
        return dateTimeFromSerial(*serial);
    }
    }
}

// Folds one UTF-16 unit at a time, so the result has the same length as the input. instrFn depends
// on that: a position found in the folded text is also the position in the original.
QString folded(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(foldCase(c.unicode())));
    return out;
}

// ---- the functions ----

void jetLikeFn(sqlite3_context* ctx, int, Args argv)
{
    // SQLite calls like(pattern, text) for "text LIKE pattern".
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // The arguments swap places here, because jetLike takes the text first and the pattern second.
    sqlite3_result_int(ctx, jetLike(utf8Of(argv[1]), utf8Of(argv[0])) ? 1 : 0);
}

void ucaseFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::UCase(textOf(argv[0])));
}

void lcaseFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::LCase(textOf(argv[0])));
}

// A Null text gives Null, but a Null length raises through intArg. rightFn and midFn split the two
// cases the same way.
void leftFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Left(textOf(argv[0]), intArg(argv[1])));
}

void rightFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Right(textOf(argv[0]), intArg(argv[1])));
}

void midFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // The form without a length passes -1 to vb::Mid in its place.
    resultText(ctx, vb::Mid(textOf(argv[0]), intArg(argv[1]), argc > 2 ? intArg(argv[2]) : -1));
}

// InStr([start,] text, sought): compares as Jet compares text, without regard to case.
void instrFn(sqlite3_context* ctx, int argc, Args argv)
{
    // With three or four arguments the first is the start, so the text and the sought text each
    // move up by one; with two arguments they are at 0 and 1 and the start is 1.
    const int first = argc >= 3 ? 1 : 0;
    if (isNull(argv[first]) || isNull(argv[first + 1]) || (argc >= 3 && isNull(argv[0])))
        return sqlite3_result_null(ctx);
    const int start = argc >= 3 ? intArg(argv[0]) : 1;
    if (start < 1)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    // A compare argument of 0 compares binary, with regard to case.
    const bool binary = argc == 4 && !isNull(argv[3]) && intArg(argv[3]) == 0;
    // Both texts are folded or neither is, since folding just one would miss matches. A Null
    // compare argument counts as the folded comparison.
    const QString text = binary ? textOf(argv[first]) : folded(textOf(argv[first]));
    const QString sought = binary ? textOf(argv[first + 1]) : folded(textOf(argv[first + 1]));
    // A start past the end finds nothing, which also settles an empty text: its size is 0 and
    // start is at least 1, so the answer is 0 even when the sought text is empty.
    if (start > text.size())
        return sqlite3_result_int(ctx, 0);
    // VB counts positions from 1 and Qt from 0, and Qt's -1 for "not found" becomes 0 through the
    // same + 1. For InStr(3, "abcabc", "A") the search begins at index 2, finds index 3 and
    // returns 4.
    sqlite3_result_int64(ctx, text.indexOf(sought, start - 1) + 1);
}

// For errors that carry Jet's own wording. It throws the same RuntimeError type that guarded
// catches, so they reach the statement by the same road as the others.
[[noreturn]] void raiseJet(long number, const char* description)
{
    throw vb::RuntimeError(kSource, number, QString::fromLatin1(description));
}

// The refusal for criteria and stored values. The VB-style functions raise vb::err::TypeMismatch
// instead, and numberOf chooses between the two by its textError argument.
[[noreturn]] void typeMismatch()
{
    raiseJet(jet::DataTypeMismatch, "Data type mismatch in criteria expression.");
}

[[noreturn]] void divisionByZero()
{
    raiseJet(11, "Division by zero");
}

// A number as Jet's operators and VB's functions read one; nullopt for Null.
struct Number {
    // Tells which of the two fields holds the number: i when true, d when false. Keeping whole
    // numbers in i lets the operators stay exact where a Double would lose digits beyond 2^53.
    bool integer = true;
    sqlite3_int64 i = 0;
    double d = 0;
    double value() const { return integer ? static_cast<double>(i) : d; }
};

// Gives nullopt for Null alone, so callers that have already ruled Null out may dereference the
// result directly. Text that is not a number never comes back as a value; it raises, with VB's
// type mismatch if textError asks for that and Jet's otherwise.
std::optional<Number> numberOf(sqlite3_value* v, long textError)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return Number{true, sqlite3_value_int64(v), 0};
    case SQLITE_FLOAT: return Number{false, 0, sqlite3_value_double(v)};
    default: {
        const vb::Variant text(textOf(v));
        if (!text.isNumeric()) {
            if (textError == vb::err::TypeMismatch)
                vb::raise(vb::err::TypeMismatch, kSource);
            typeMismatch();
        }
        const double d = text.toDouble();
        // Numeric text with no fraction becomes a whole number, so "12" + 1 gives the integer 13,
        // while "1.5" stays a Double. The limit lies below 2^53, where a Double still holds each
        // whole number exactly, so the cast loses nothing.
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return Number{true, static_cast<sqlite3_int64>(d), 0};
        return Number{false, 0, d};
    }
    }
}

// A whole number as VB's integer operators take one: halves to even, within a Long.
sqlite3_int64 longOf(const Number& n)
{
    if (n.integer) {
        // The value is 64 bits wide in SQLite but must fit 32 here. That bound also protects the
        // callers: with operands this small, a 64-bit quotient or remainder cannot overflow, not
        // even for the lowest Long divided by -1.
        if (n.i < INT32_MIN || n.i > INT32_MAX)
            vb::raise(vb::err::Overflow, kSource);
        return n.i;
    }
    return vb::CLng(n.d);
}

// ---- operators ----

void addFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Two texts join; a text and a number add when the text reads as a number.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
        return resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
    // Null was ruled out above, so both optionals hold a value. One text beside one number arrives
    // here and must read as a number: "5" + 2 is 7, "x" + 2 is a data type mismatch.
    const Number a = *numberOf(argv[0], jet::DataTypeMismatch), b = *numberOf(argv[1], jet::DataTypeMismatch);
    sqlite3_int64 sum = 0;
    // The sum stays whole as long as it fits 64 bits. If it would overflow, the built-in reports
    // it and the addition is done again as Double. Subtraction and multiplication follow the same
    // pattern.
    if (a.integer && b.integer && !__builtin_add_overflow(a.i, b.i, &sum))
        return sqlite3_result_int64(ctx, sum);
    resultDouble(ctx, a.value() + b.value());
}

void subFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const Number a = *numberOf(argv[0], jet::DataTypeMismatch), b = *numberOf(argv[1], jet::DataTypeMismatch);
    sqlite3_int64 difference = 0;
    if (a.integer && b.integer && !__builtin_sub_overflow(a.i, b.i, &difference))
        return sqlite3_result_int64(ctx, difference);
    resultDouble(ctx, a.value() - b.value());
}

void mulFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const Number a = *numberOf(argv[0], jet::DataTypeMismatch), b = *numberOf(argv[1], jet::DataTypeMismatch);
    sqlite3_int64 product = 0;
    if (a.integer && b.integer && !__builtin_mul_overflow(a.i, b.i, &product))
        return sqlite3_result_int64(ctx, product);
    resultDouble(ctx, a.value() * b.value());
}

// "/" always divides as floating point: 7 / 2 is 3.5.
void divFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const double a = numberOf(argv[0], jet::DataTypeMismatch)->value();
    const double b = numberOf(argv[1], jet::DataTypeMismatch)->value();
    // A zero divisor has two errors: 0 / 0 raises Overflow, any other dividend raises division by
    // zero. Both must be raised before the division, which would yield NaN or infinity and reach
    // resultDouble as an overflow.
    if (b == 0) {
        if (a == 0)
            vb::raise(vb::err::Overflow, kSource);
        divisionByZero();
    }
    resultDouble(ctx, a / b);
}

// "\" and Mod round both operands to whole numbers first.
void idivFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 a = longOf(*numberOf(argv[0], jet::DataTypeMismatch));
    const sqlite3_int64 b = longOf(*numberOf(argv[1], jet::DataTypeMismatch));
    // Tested after rounding, so a divisor such as 0.4, which rounds to 0, is a division by zero as
    // well.
    if (b == 0)
        divisionByZero();
    sqlite3_result_int64(ctx, a / b);
}

void modFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const sqlite3_int64 a = longOf(*numberOf(argv[0], jet::DataTypeMismatch));
    const sqlite3_int64 b = longOf(*numberOf(argv[1], jet::DataTypeMismatch));
    if (b == 0)
        divisionByZero();
    // The remainder takes the sign of the left operand: -7 Mod 3 is -1. Because both sides were
    // rounded first, 7.6 Mod 3 is 8 Mod 3, which is 2.
    sqlite3_result_int64(ctx, a % b);
}

void powFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const double a = numberOf(argv[0], jet::DataTypeMismatch)->value();
    const double b = numberOf(argv[1], jet::DataTypeMismatch)->value();
    // A negative base with a fractional exponent has no real result; std::pow would return NaN,
    // which resultDouble would report as an overflow instead of an invalid call.
    if (a < 0 && b != std::trunc(b))
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    // Zero to a negative power is a division by zero in disguise, 1 / 0, so it is caught before
    // std::pow can return infinity.
    if (a == 0 && b < 0)
        divisionByZero();
    resultDouble(ctx, std::pow(a, b));
}

void negFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const Number a = *numberOf(argv[0], jet::DataTypeMismatch);
    // The lowest 64-bit integer has no positive counterpart, so negating it as an integer would
    // overflow; that one value goes through Double.
    if (a.integer && a.i != INT64_MIN)
        return sqlite3_result_int64(ctx, -a.i);
    resultDouble(ctx, -a.value());
}

// Jet's logical operators on numbers are bitwise, with VB's rules for Null.
void logicFn(sqlite3_context* ctx, int, Args argv)
{
    const QString op = textOf(argv[0]);
    const bool nullA = isNull(argv[1]), nullB = isNull(argv[2]);
    // The operands that are not Null are converted before the Null rules apply, so text that is no
    // number raises even when the other side is Null. The 0 put in for a Null is a filler that the
    // branches below never treat as a real operand.
    const sqlite3_int64 a = nullA ? 0 : longOf(*numberOf(argv[1], jet::DataTypeMismatch));
    const sqlite3_int64 b = nullB ? 0 : longOf(*numberOf(argv[2], jet::DataTypeMismatch));
    if (op == QLatin1String("AND")) {
        if (nullA || nullB) {
            // A zero decides an AND whatever the other side is, so 0 AND Null is 0, while 1 AND
            // Null stays Null.
            if ((!nullA && a == 0) || (!nullB && b == 0))
                return sqlite3_result_int64(ctx, 0);
            return sqlite3_result_null(ctx);
        }
        return sqlite3_result_int64(ctx, a & b);
    }
    if (op == QLatin1String("OR")) {
        if (nullA || nullB) {
            // The mirror of the AND rule: -1 has every bit set, so it decides an OR against Null.
            // Other values, such as 1, leave the result Null.
            if ((!nullA && a == -1) || (!nullB && b == -1))
                return sqlite3_result_int64(ctx, -1);
            return sqlite3_result_null(ctx);
        }
        return sqlite3_result_int64(ctx, a | b);
    }
    if (op == QLatin1String("IMP")) {
        if (nullA && nullB)
            return sqlite3_result_null(ctx);
        // An implication with one Null side is still decided if its right side is -1 or its left
        // side is 0; both give -1. Everything else is Null.
        if (nullA)
            return b == -1 ? sqlite3_result_int64(ctx, -1) : sqlite3_result_null(ctx);
        if (nullB)
            return a == 0 ? sqlite3_result_int64(ctx, -1) : sqlite3_result_null(ctx);
        // Bitwise "not a, or b": 5 IMP 3 is ~5 | 3, that is -6 | 3, which is -5.
        return sqlite3_result_int64(ctx, ~a | b);
    }
    if (nullA || nullB)
        return sqlite3_result_null(ctx);
    // Any operator name other than AND, OR, IMP and XOR ends up as the complement of XOR. For 5
    // and 3, XOR gives 6 and the complement gives -7.
    sqlite3_result_int64(ctx, op == QLatin1String("XOR") ? (a ^ b) : ~(a ^ b));
}

void notFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Flips the bits, so -1 becomes 0 and 0 becomes -1, but 1 becomes -2, which still counts as
    // true.
    sqlite3_result_int64(ctx, ~longOf(*numberOf(argv[0], jet::DataTypeMismatch)));
}

// ---- conversions ----

std::optional<double> parseDateText(const QString& text)
{
    // VB's own reading of the text is tried first; its runtime error means just "not this form"
    // and is dropped so that parseDateLiteral can try. The nullopt left when both fail lets each
    // caller pick its own answer: a VB error, a Jet error or, for isDateFn, 0.
    try {
        return serialFromDateTime(vb::Variant(text).toDate());
    } catch (const vb::RuntimeError&) {
    }
    return parseDateLiteral(text);
}

void datetextFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Text is passed through untouched, not parsed and rewritten; just numbers are taken as
    // serials and written out as dates.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    resultText(ctx, vb::Variant(dateTimeFromSerial(sqlite3_value_double(argv[0]))).toText());
}

// Text compared with a date reads as a date, or the comparison is refused.
void cdateFn(sqlite3_context* ctx, int, Args argv)
{
    // Numbers already compare as serials, and Null must stay Null for the comparison to come out
    // Null, so both pass through unchanged.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    const auto serial = parseDateText(textOf(argv[0]));
    if (!serial)
        typeMismatch();
    resultDouble(ctx, *serial);
}

// A gate that returns its argument unchanged, with its type, unless it is Null.
void notNullFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    sqlite3_result_value(ctx, argv[0]);
}

// One function serves the VB conversions, chosen by the first letter of argv[0]; a Null or empty
// code falls to the default and gives a Double. Null to convert raises here, unlike in the
// functions that pass Null on. The date codes are handled first, because date text would not get
// through numberOf.
void convFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[1]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    const char code = utf8Of(argv[0]).empty() ? ' ' : utf8Of(argv[0]).front();
    const bool text = sqlite3_value_type(argv[1]) == SQLITE_TEXT;
    if (code == 'T' || code == 'V') {
        double serial = 0;
        if (text) {
            const auto parsed = parseDateText(textOf(argv[1]));
            if (!parsed)
                vb::raise(vb::err::TypeMismatch, kSource);
            serial = *parsed;
        } else {
            serial = sqlite3_value_double(argv[1]);
        }
        if (serial < -657434.0 || serial >= 2958466.0)
            vb::raise(vb::err::Overflow, kSource);
        if (code == 'V')
            serial = std::trunc(serial);
        return resultDouble(ctx, serial);
    }
    // Text goes to vb::Variant's own Boolean reading, ahead of numberOf, which refuses text that
    // is not numeric. True is -1 throughout these functions, as in VB.
    if (code == 'O' && text)
        return sqlite3_result_int(ctx, vb::Variant(textOf(argv[1])).toBool() ? -1 : 0);
    const double v = numberOf(argv[1], vb::err::TypeMismatch)->value();
    switch (code) {
    case 'L': return sqlite3_result_int64(ctx, vb::CLng(v));
    case 'I': return sqlite3_result_int64(ctx, vb::CInt(v));
    case 'B': return sqlite3_result_int64(ctx, vb::CByte(v));
    case 'S': {
        if (std::fabs(v) > 3.402823466e38)
            vb::raise(vb::err::Overflow, kSource);
        // The trip through float drops the digits a Single cannot hold, so the stored Double
        // equals the Single. The magnitude is checked first because a larger value does not fit a
        // float.
        return resultDouble(ctx, static_cast<double>(static_cast<float>(v)));
    }
    case 'C': {
        if (std::fabs(v) > 922337203685477.5807)
            vb::raise(vb::err::Overflow, kSource);
        // Keeps four decimals, halves going to the even neighbour: 2.03125 scales to 20312.5,
        // rounds to 20312 and comes back as 2.0312.
        return resultDouble(ctx, std::nearbyint(v * 10000.0) / 10000.0);
    }
    case 'O': return sqlite3_result_int(ctx, v != 0 ? -1 : 0);
    default: return resultDouble(ctx, v);
    }
}

// Null raises here, whereas the text functions above return Null for a Null text.
void cstrFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    resultText(ctx, textOf(argv[0]));
}

// Str: a leading blank where a sign would be.
void strFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double v = numberOf(argv[0], vb::err::TypeMismatch)->value();
    const QString text = vb::Variant(v).toText();
    // Zero gets the blank too: 5 becomes " 5", 0 becomes " 0", and -5 stays "-5" because its sign
    // already fills the place.
    resultText(ctx, v >= 0 ? QLatin1Char(' ') + text : text);
}

// Rounds down, where fixFn cuts towards zero: Int(-2.5) is -3 and Fix(-2.5) is -2. Whole numbers
// return as they are in both, without a detour through Double.
void intFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const Number n = *numberOf(argv[0], vb::err::TypeMismatch);
    if (n.integer)
        return sqlite3_result_int64(ctx, n.i);
    resultDouble(ctx, std::floor(n.d));
}

void fixFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const Number n = *numberOf(argv[0], vb::err::TypeMismatch);
    if (n.integer)
        return sqlite3_result_int64(ctx, n.i);
    resultDouble(ctx, std::trunc(n.d));
}

// argv[0] names the operation and argv[1] is the number. A name that matches none of the tests
// falls through to the exponential at the end, so a new operation needs its own test above it.
void mathFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const std::string_view op = utf8Of(argv[0]);
    const Number n = *numberOf(argv[1], vb::err::TypeMismatch);
    const double v = n.value();
    if (op == "ABS") {
        // A whole number keeps its type and all its digits. The lowest 64-bit integer is left out
        // since its negation does not fit, and takes the Double path below.
        if (n.integer && n.i != INT64_MIN)
            return sqlite3_result_int64(ctx, n.i < 0 ? -n.i : n.i);
        return resultDouble(ctx, std::fabs(v));
    }
    if (op == "SGN")
        return sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
    if (op == "SQR") {
        // Refused up front, because the library's NaN would otherwise be reported as an overflow.
        // The logarithm below also refuses 0, for which it would return minus infinity.
        if (v < 0)
            vb::raise(vb::err::InvalidProcedureCall, kSource);
        return resultDouble(ctx, std::sqrt(v));
    }
    if (op == "LOG") {
        if (v <= 0)
            vb::raise(vb::err::InvalidProcedureCall, kSource);
        return resultDouble(ctx, std::log(v));
    }
    resultDouble(ctx, std::exp(v));
}

// Round: halves go to the even neighbour, as VB rounds.
void roundFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const Number n = *numberOf(argv[0], vb::err::TypeMismatch);
    const int places = isNull(argv[1]) ? 0 : intArg(argv[1]);
    // The range is checked before the whole-number shortcut, so a bad number of places raises even
    // where rounding would change nothing.
    if (places < 0 || places > 22)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    if (n.integer)
        return sqlite3_result_int64(ctx, n.i);
    const double scale = std::pow(10.0, places);
    const double scaled = n.d * scale;
    // Scaling a very large number can overflow although the number itself is fine. Such a number
    // has no decimals to round, so it is returned unchanged.
    if (!std::isfinite(scaled))
        return resultDouble(ctx, n.d);
    // std::nearbyint follows the current rounding mode, which by default sends halves to the even
    // side: Round(0.125, 2) scales to 12.5, rounds to 12 and gives 0.12.
    resultDouble(ctx, std::nearbyint(scaled) / scale);
}

void hexFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // The step through 32 bits gives a negative number its Long bit pattern: -1 prints as
    // FFFFFFFF, not as sixteen digits. longOf has already refused values that would be cut off by
    // the cast.
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(longOf(*numberOf(argv[0], vb::err::TypeMismatch))));
    resultText(ctx, QString::number(v, 16).toUpper());
}

// The strict twin: Null raises here, where hexFn returns Null, and otherwise both do the same. The
// format functions below come in the same pairs.
void hexStrictFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    hexFn(ctx, argc, argv);
}

void spaceFn(sqlite3_context* ctx, int, Args argv)
{
    const int n = intArg(argv[0]);
    // The upper limit keeps a query from asking for an enormous string; a Null count has already
    // raised in intArg.
    if (n < 0 || n > 65535)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    resultText(ctx, QString(n, QLatin1Char(' ')));
}

void chrFn(sqlite3_context* ctx, int, Args argv)
{
    const int n = intArg(argv[0]);
    if (n < 0 || n > 255)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    resultText(ctx, vb::Chr(n));
}

void ascFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    const QString s = textOf(argv[0]);
    // An empty text has no first character to report, so it is an invalid call and not 0.
    if (s.isEmpty())
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    sqlite3_result_int(ctx, vb::Asc(s));
}

// Null is not numeric, and a value that SQLite already holds as a number is so without a test;
// just text has to be examined.
void isNumericFn(sqlite3_context* ctx, int, Args argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_int(ctx, 0);
    case SQLITE_TEXT: return sqlite3_result_int(ctx, vb::Variant(textOf(argv[0])).isNumeric() ? -1 : 0);
    default: sqlite3_result_int(ctx, -1);
    }
}

// Only text can qualify, so a number gives 0 even though dateOf would accept it as a serial.
void isDateFn(sqlite3_context* ctx, int, Args argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, parseDateText(textOf(argv[0])) ? -1 : 0);
}

// The value that is not Null keeps its type. Without a replacement argument a Null becomes empty
// text; the literal lives as long as the program, so SQLITE_STATIC needs no copy.
void nzFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1)
        return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// Whole numbers come back as Double here, so the result has one type whatever the argument was.
void valFn(sqlite3_context* ctx, int, Args argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: vb::raise(vb::err::InvalidUseOfNull, kSource);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    default: resultDouble(ctx, vb::Val(textOf(argv[0])));
    }
}

// An absent or Null picture becomes a null QString, so the callers need no case of their own for
// it.
QString pictureOf(int argc, Args argv)
{
    return argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
}

void formatFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString picture = pictureOf(argc, argv);
    // Numbers go to vb::Format as Double and text as a text Variant, so the picture is applied to
    // the kind of value actually stored. Dates held as serials look like plain numbers here;
    // formatDateFn is the one that turns them into dates.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return resultText(ctx, vb::Format(sqlite3_value_double(argv[0]), picture));
    default: resultText(ctx, vb::Format(vb::Variant(textOf(argv[0])), picture));
    }
}

void formatStrictFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    formatFn(ctx, argc, argv);
}

void formatDateFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Format(dateOf(argv[0]), pictureOf(argc, argv)));
}

void formatDateStrictFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    formatDateFn(ctx, argc, argv);
}

// ---- dates ----

constexpr qint64 kMsPerDay = 86400000;

// VB's day of the week: 1 is the first day, Sunday unless firstDay (1 = Sunday .. 7 = Saturday) says otherwise.
int weekday(const QDate& d, int firstDay)
{
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and the + 1 makes it 1,
    // Monday 2 and Saturday 7.
    const int vbDay = d.dayOfWeek() % 7 + 1;  // Sunday 1
    // The + 7 keeps the left side of % from going negative. For a Wednesday (4) in a week starting
    // on Monday (2): (4 - 2 + 7) % 7 + 1 = 3.
    return (vbDay - firstDay + 7) % 7 + 1;
}

// An argument that is absent, Null or 0 means Sunday. The result lies in 1 to 7, which weekday
// needs for its remainder to work.
int firstDayArg(int argc, Args argv, int at)
{
    if (argc <= at || isNull(argv[at]))
        return 1;
    const int f = intArg(argv[at]);
    if (f < 0 || f > 7)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    return f == 0 ? 1 : f;
}

// Only the week that holds January 1 as the first week of the year.
void checkFirstWeek(int argc, Args argv, int at)
{
    if (argc > at && !isNull(argv[at])) {
        const int w = intArg(argv[at]);
        // Both 0 and 1 select the one rule supported. Other rules raise instead of returning week
        // numbers counted in a different way than the query asked for.
        if (w != 0 && w != 1)
            vb::raise(vb::err::InvalidProcedureCall, kSource);
    }
}

// Lower case lets the callers compare with lower-case names alone. They call this before looking
// at their other arguments, so a Null interval raises even when the date is Null.
QString intervalOf(sqlite3_value* v)
{
    if (isNull(v))
        vb::raise(vb::err::InvalidUseOfNull, kSource);
    return textOf(v).toLower();
}

[[noreturn]] void badInterval()
{
    vb::raise(vb::err::InvalidProcedureCall, kSource);
}

QDateTime fromMs(qint64 ms)
{
    qint64 days = ms / kMsPerDay, rest = ms % kMsPerDay;
    // C++ division rounds towards zero, so a negative count needs a borrow to get a time of day
    // that is not negative: -1 ms gives day 0 and rest -1, corrected to day -1 and rest 86399999.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    return QDateTime(QDate::fromJulianDay(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)));
}

// The inverse of fromMs: days times milliseconds plus the time of day. Adding to this plain count
// means that a day is always 24 hours in the sum, with no daylight-saving shift.
qint64 msOf(const QDateTime& d)
{
    return d.date().toJulianDay() * kMsPerDay + d.time().msecsSinceStartOfDay();
}

void resultDate(sqlite3_context* ctx, const QDateTime& d)
{
    // Date arithmetic can leave the range of years or give an invalid QDateTime; both are stopped
    // here, so the functions that build dates need no check of the result themselves.
    if (!d.isValid() || d.date().year() < 100 || d.date().year() > 9999)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    resultDouble(ctx, serialFromDateTime(d));
}

void dateAddFn(sqlite3_context* ctx, int, Args argv)
{
    const QString interval = intervalOf(argv[0]);
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    // A fractional count is cut towards zero, not rounded: 1.9 adds 1 and -1.9 takes 1 away. The
    // size is checked while still a Double, since casting a number too large for an int is
    // undefined.
    const double n = std::trunc(numberOf(argv[1], vb::err::TypeMismatch)->value());
    if (std::fabs(n) > 1e9)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    const auto count = static_cast<int>(n);
    const QDateTime d = dateOf(argv[2]);
    QDateTime out;
    // Years, quarters and months move by the calendar and keep the time; Qt falls back to the last
    // day of a shorter month, so January 31 plus one month is the last day of February. "y", "d"
    // and "w" all add plain days. Hours, minutes and seconds go through milliseconds so that they
    // carry into the date.
    if (interval == QLatin1String("yyyy"))
        out = QDateTime(d.date().addYears(count), d.time());
    else if (interval == QLatin1String("q"))
        out = QDateTime(d.date().addMonths(count * 3), d.time());
    else if (interval == QLatin1String("m"))
        out = QDateTime(d.date().addMonths(count), d.time());
    else if (interval == QLatin1String("y") || interval == QLatin1String("d") || interval == QLatin1String("w"))
        out = QDateTime(d.date().addDays(count), d.time());
    else if (interval == QLatin1String("ww"))
        out = QDateTime(d.date().addDays(qint64(count) * 7), d.time());
    else if (interval == QLatin1String("h"))
        out = fromMs(msOf(d) + qint64(count) * 3600000);
    else if (interval == QLatin1String("n"))
        out = fromMs(msOf(d) + qint64(count) * 60000);
    else if (interval == QLatin1String("s"))
        out = fromMs(msOf(d) + qint64(count) * 1000);
    else
        badInterval();
    resultDate(ctx, out);
}

// DateDiff counts the boundaries of the interval crossed between the two dates.
void dateDiffFn(sqlite3_context* ctx, int argc, Args argv)
{
    const QString interval = intervalOf(argv[0]);
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const QDateTime a = dateOf(argv[1]), b = dateOf(argv[2]);
    const int firstDay = firstDayArg(argc, argv, 3);
    checkFirstWeek(argc, argv, 4);
    const qint64 days = a.date().daysTo(b.date());
    qint64 out = 0;
    // The larger units compare just the calendar fields, so 12/31/2005 to 1/1/2006 is one year,
    // one quarter and one month apart. For the quarter: 2005 * 4 + 3 = 8023 and 2006 * 4 + 0 =
    // 8024. "w" differs: it counts full spans of seven days.
    if (interval == QLatin1String("yyyy"))
        out = b.date().year() - a.date().year();
    else if (interval == QLatin1String("q"))
        out = (b.date().year() * 4 + (b.date().month() - 1) / 3) - (a.date().year() * 4 + (a.date().month() - 1) / 3);
    else if (interval == QLatin1String("m"))
        out = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month());
    else if (interval == QLatin1String("y") || interval == QLatin1String("d"))
        out = days;
    else if (interval == QLatin1String("w"))
        out = days / 7;
    else if (interval == QLatin1String("ww")) {
        // Both dates are moved back to the first day of their week, so the distance is a whole
        // multiple of 7. From a Saturday to the next day, with weeks starting on Sunday, the
        // starts are 7 days apart and the result is 1.
        const QDate startA = a.date().addDays(1 - weekday(a.date(), firstDay));
        const QDate startB = b.date().addDays(1 - weekday(b.date(), firstDay));
        out = startA.daysTo(startB) / 7;
    } else if (interval == QLatin1String("h"))
        out = days * 24 + b.time().hour() - a.time().hour();
    else if (interval == QLatin1String("n"))
        out = (days * 24 + b.time().hour() - a.time().hour()) * 60 + b.time().minute() - a.time().minute();
    else if (interval == QLatin1String("s"))
        out = ((days * 24 + b.time().hour() - a.time().hour()) * 60 + b.time().minute() - a.time().minute()) * 60 +
              b.time().second() - a.time().second();
    else
        badInterval();
    sqlite3_result_int64(ctx, out);
}

void datePartFn(sqlite3_context* ctx, int argc, Args argv)
{
    const QString interval = intervalOf(argv[0]);
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const QDateTime d = dateOf(argv[1]);
    const int firstDay = firstDayArg(argc, argv, 2);
    checkFirstWeek(argc, argv, 3);
    const QDate date = d.date();
    int out = 0;
    if (interval == QLatin1String("yyyy") || interval == QLatin1String("year"))
        out = date.year();
    else if (interval == QLatin1String("q"))
        out = (date.month() - 1) / 3 + 1;
    else if (interval == QLatin1String("m") || interval == QLatin1String("month"))
        out = date.month();
    else if (interval == QLatin1String("y"))
        out = date.dayOfYear();
    else if (interval == QLatin1String("d") || interval == QLatin1String("day"))
        out = date.day();
    else if (interval == QLatin1String("w"))
        out = weekday(date, firstDay);
    else if (interval == QLatin1String("ww")) {
        // The offset is how many days of the first week fall before January 1. In 2008 that was a
        // Tuesday, so with Sunday weeks it is 2: January 5 gives (4 + 2) / 7 + 1 = 1 and January 6
        // gives (5 + 2) / 7 + 1 = 2.
        const int offset = weekday(QDate(date.year(), 1, 1), firstDay) - 1;
        out = (date.dayOfYear() - 1 + offset) / 7 + 1;
    } else if (interval == QLatin1String("h") || interval == QLatin1String("hour"))
        out = d.time().hour();
    else if (interval == QLatin1String("n") || interval == QLatin1String("minute"))
        out = d.time().minute();
    else if (interval == QLatin1String("s") || interval == QLatin1String("second"))
        out = d.time().second();
    else
        badInterval();
    sqlite3_result_int(ctx, out);
}

// DateSerial carries months and days over: DateSerial(2006, 13, 0) is 12/31/2006.
void dateSerialFn(sqlite3_context* ctx, int, Args argv)
{
    int year = intArg(argv[0]);
    const int month = intArg(argv[1]), day = intArg(argv[2]);
    // Two-digit years are placed in a century first: 29 becomes 2029 and 30 becomes 1930. What is
    // still below 100 afterwards was negative and is refused.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    if (year < 100 || year > 9999)
        vb::raise(vb::err::InvalidProcedureCall, kSource);
    // Starting from January 1 and adding month - 1 and then day - 1 is what makes the carry work.
    // For (2006, 13, 0): twelve months on is 1/1/2007, and one day back is 12/31/2006.
    const QDate d = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    resultDate(ctx, QDateTime(d, QTime(0, 0)));
}

void timeSerialFn(sqlite3_context* ctx, int, Args argv)
{
    const qint64 seconds = qint64(intArg(argv[0])) * 3600 + qint64(intArg(argv[1])) * 60 + intArg(argv[2]);
    // The time is laid on day 0, 12/30/1899, and a sum outside one day moves the date: 25 hours
    // gives 1:00 on 12/31/1899. The first factor is widened to 64 bits before multiplying so that
    // large arguments do not overflow.
    resultDate(ctx, fromMs(QDate(1899, 12, 30).toJulianDay() * kMsPerDay + seconds * 1000));
}

void nowFn(sqlite3_context* ctx, int, Args)
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));  // Jet keeps whole seconds
    sqlite3_result_double(ctx, serialFromDateTime(now));
}

void dateFn(sqlite3_context* ctx, int, Args)
{
    sqlite3_result_double(ctx, serialFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

// Time(): the time of day alone, on day 0.
void timeFn(sqlite3_context* ctx, int, Args)
{
    const QTime t = QTime::currentTime();
    sqlite3_result_double(ctx, serialFromDateTime(QDateTime(QDate(1899, 12, 30), QTime(t.hour(), t.minute(), t.second()))));
}

// ---- writing a field ----

// A value stored into a field of a DAO type, converted as Jet converts it or refused.
void storeFn(sqlite3_context* ctx, int, Args argv)
{
    // Null passes for any field type; nothing here decides whether the field allows it.
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const int type = sqlite3_value_int(argv[0]);
    sqlite3_value* v = argv[1];
    const bool text = sqlite3_value_type(v) == SQLITE_TEXT;
    auto overflow = [] { raiseJet(jet::NumericOverflow, "Numeric field overflow."); };
    // Used by the numeric and Boolean fields: numeric text is accepted, other text is a data type
    // mismatch. It is called inside the cases so that text and date fields never put their text
    // through it.
    auto number = [&]() -> double {
        if (text) {
            const vb::Variant t(textOf(v));
            if (!t.isNumeric())
                typeMismatch();
            return t.toDouble();
        }
        return sqlite3_value_double(v);
    };
    switch (type) {
    case dbBoolean: {
        if (text) {
            // The words are tried first, ignoring case and surrounding blanks, so " yes " stores
            // -1. Text that matches none must be a number, and is refused by number() if it is
            // not.
            const QString t = textOf(v).trimmed();
            for (const char* yes : {"True", "Yes", "On"})
                if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
                    return sqlite3_result_int(ctx, -1);
            for (const char* no : {"False", "No", "Off"})
                if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
                    return sqlite3_result_int(ctx, 0);
        }
        return sqlite3_result_int(ctx, number() != 0 ? -1 : 0);
    }
    case dbByte:
    case dbInteger:
    case dbLong: {
        // Rounding comes before the range check: for a Byte, 254.5 rounds to the even 254 and
        // fits, while 255.5 rounds to 256 and overflows. The negated test below also refuses NaN,
        // which must not reach the integer cast.
        const double r = std::nearbyint(number());
        const double low = type == dbByte ? 0 : type == dbInteger ? INT16_MIN : INT32_MIN;
        const double high = type == dbByte ? 255 : type == dbInteger ? INT16_MAX : INT32_MAX;
        if (!(r >= low && r <= high))
            overflow();
        return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
    }
    case dbCurrency: {
        const double n = number();
        if (!(std::fabs(n) <= 922337203685477.5807))
            overflow();
        return resultDouble(ctx, std::nearbyint(n * 10000.0) / 10000.0);
    }
    case dbSingle: {
        const double n = number();
        if (!(std::fabs(n) <= 3.402823466e38))
            overflow();
        return resultDouble(ctx, static_cast<double>(static_cast<float>(n)));
    }
    case dbDouble: {
        const double n = number();
        // Checked here so that the error is Jet's numeric overflow; resultDouble would otherwise
        // raise VB's Overflow for the same value.
        if (!std::isfinite(n))
            overflow();
        return resultDouble(ctx, n);
    }
    case dbDate: {
        double serial = 0;
        if (text) {
            const auto parsed = parseDateText(textOf(v));
            if (!parsed)
                typeMismatch();
            serial = *parsed;
        } else {
            serial = sqlite3_value_double(v);
        }
        if (!(serial >= -657434.0 && serial < 2958466.0))
            overflow();
        return resultDouble(ctx, serial);
    }
    // Text is stored as it stands, while a number is first written as VB writes it, so that the
    // field holds text.
    case dbText:
    case dbMemo:
        if (text)
            return sqlite3_result_value(ctx, v);
        return resultText(ctx, textOf(v));
    default: sqlite3_result_value(ctx, v);
    }
}

// ---- aggregates ----

struct SumState {
    bool any = false;
    bool integer = true;
    sqlite3_int64 i = 0;
    double d = 0;
    sqlite3_int64 count = 0;
};

void sumStep(sqlite3_context* ctx, int, Args argv)
{
    // A Null returns before the state is even allocated, so it counts neither in the sum nor in
    // the average's divisor, and a group with nothing but Nulls ends as Null.
    if (isNull(argv[0]))
        return;
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    const Number n = *numberOf(argv[0], jet::DataTypeMismatch);
    s->any = true;
    ++s->count;
    if (s->integer && n.integer && !__builtin_add_overflow(s->i, n.i, &s->i))
        return;
    if (s->integer) {
        s->d = static_cast<double>(s->i);
        s->integer = false;
    }
    s->d += n.value();
}

void sumFinal(sqlite3_context* ctx)
{
    // A size of 0 asks for the existing state without creating one, so a null pointer means that
    // no row got as far as allocating it.
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any)
        return sqlite3_result_null(ctx);
    if (s->integer)
        return sqlite3_result_int64(ctx, s->i);
    resultDouble(ctx, s->d);
}

void avgFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any)
        return sqlite3_result_null(ctx);
    // Divides by the number of values that were not Null: for 2, Null and 4 the average is 6 / 2 =
    // 3.
    resultDouble(ctx, (s->integer ? static_cast<double>(s->i) : s->d) / static_cast<double>(s->count));
}

struct PickState {
    // SQLite provides this memory zeroed and runs no constructor, so a null value and a false seen
    // must be the right starting state. The value is a copy owned by this state: pickStep replaces
    // it and pickFinal frees it.
    sqlite3_value* value;
    bool seen;
};

template <bool last>
void pickStep(sqlite3_context* ctx, int, Args argv)
{
    // Unlike the sum, this takes Null rows into account: if the first row holds a Null, the first
    // value is Null. Which row is first or last is simply the order in which SQLite delivers them.
    auto* s = static_cast<PickState*>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    if (s->seen && !last)
        return;
    // The argument is valid just during this call, so it has to be duplicated to survive until the
    // end. The previous copy is released first; freeing the null pointer of the first row does
    // nothing.
    sqlite3_value_free(s->value);
    s->value = sqlite3_value_dup(argv[0]);
    s->seen = true;
}

void pickFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<PickState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value)
        return sqlite3_result_null(ctx);
    // SQLite copies the value into the result, so the duplicate can be freed straight afterwards.
    // Clearing the pointer keeps the state from holding a freed value.
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

// Jet's "&": Null only when every part is Null.
void concatFn(sqlite3_context* ctx, int argc, Args argv)
{
    // A Null part is skipped like an empty text, so "a" & Null is "a". Empty text itself counts as
    // a part, so "" & Null is "" and not Null.
    QString out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            continue;
        any = true;
        out += textOf(argv[i]);
    }
    if (!any)
        return sqlite3_result_null(ctx);
    resultText(ctx, out);
}

// The texts come with a length and no guaranteed terminator, so the views must be built from the
// lengths. Identical bytes are equal without the costlier comparison; all else is left to
// compareText.
int collate(void*, int n1, const void* s1, int n2, const void* s2)
{
    // An index scanned for one value, or a grouping, compares a text with itself over and over.
    if (n1 == n2 && std::memcmp(s1, s2, static_cast<size_t>(n1)) == 0)
        return 0;
    return compareText(std::string_view(static_cast<const char*>(s1), static_cast<size_t>(n1)),
                       std::string_view(static_cast<const char*>(s2), static_cast<size_t>(n2)));
}

// No exception may cross SQLite; a runtime error is kept for the statement to raise.
template <void (*F)(sqlite3_context*, int, Args)>
void guarded(sqlite3_context* ctx, int argc, Args argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const vb::RuntimeError& e) {
        // The full error, number and source included, goes into the connection's state because
        // SQLite itself can carry just a message. The result error is still needed, as it is what
        // makes SQLite stop the statement. SQLite copies the message, so the temporary bytes may
        // go.
        static_cast<ConnectionState*>(sqlite3_user_data(ctx))->functionError = e;
        sqlite3_result_error(ctx, e.description().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The same barrier for the final step of an aggregate, which has no arguments and so a different
// signature. It is needed because resultDouble can raise when the total is not finite.
template <void (*F)(sqlite3_context*)>
void guardedFinal(sqlite3_context* ctx)
{
    try {
        F(ctx);
    } catch (const vb::RuntimeError& e) {
        static_cast<ConnectionState*>(sqlite3_user_data(ctx))->functionError = e;
        sqlite3_result_error(ctx, e.description().toUtf8().constData(), -1);
    }
}

struct Function {
    // Together with args this forms the key under which SQLite finds the function; an args of -1
    // accepts any number.
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, Args);
    // Lets SQLite assume that equal arguments give equal results, so it may reuse a result. It
    // must be false for anything that reads the clock.
    bool deterministic = true;
};

struct Aggregate {
    const char* name;
    void (*step)(sqlite3_context*, int, Args);
    void (*final)(sqlite3_context*);
};

}  // namespace

// The state is handed to SQLite as the user data of every function and is where the guards leave
// their errors. No destructor is registered, so it stays the caller's and must outlive the
// functions on this connection.
void registerJetFunctions(sqlite3* db, ConnectionState* state)
{
    // Optional arguments need one row for each count, all pointing to the same function, which
    // tells the forms apart by argc. Each entry has to be wrapped in guarded, or an exception
    // would pass through SQLite's C code. The name "like" replaces SQLite's own LIKE operator on
    // this connection.
    static const Function functions[] = {
        {"like", 2, guarded<jetLikeFn>},
        {"jet_ucase", 1, guarded<ucaseFn>},
        {"jet_lcase", 1, guarded<lcaseFn>},
        {"jet_left", 2, guarded<leftFn>},
        {"jet_right", 2, guarded<rightFn>},
        {"jet_mid", 2, guarded<midFn>},
        {"jet_mid", 3, guarded<midFn>},
        {"jet_instr", 2, guarded<instrFn>},
        {"jet_instr", 3, guarded<instrFn>},
        {"jet_instr", 4, guarded<instrFn>},
        {"jet_nz", 1, guarded<nzFn>},
        {"jet_nz", 2, guarded<nzFn>},
        {"jet_val", 1, guarded<valFn>},
        {"jet_cstr", 1, guarded<cstrFn>},
        {"jet_str", 1, guarded<strFn>},
        {"jet_conv", 2, guarded<convFn>},
        {"jet_int", 1, guarded<intFn>},
        {"jet_fix", 1, guarded<fixFn>},
        {"jet_math", 2, guarded<mathFn>},
        {"jet_round", 2, guarded<roundFn>},
        {"jet_hex", 1, guarded<hexFn>},
        {"jet_hex_s", 1, guarded<hexStrictFn>},
        {"jet_space", 1, guarded<spaceFn>},
        {"jet_chr", 1, guarded<chrFn>},
        {"jet_asc", 1, guarded<ascFn>},
        {"jet_isnumeric", 1, guarded<isNumericFn>},
        {"jet_isdate", 1, guarded<isDateFn>},
        {"jet_notnull", 1, guarded<notNullFn>},
        {"jet_format", 2, guarded<formatFn>},
        {"jet_format_s", 2, guarded<formatStrictFn>},
        {"jet_formatdate", 2, guarded<formatDateFn>},
        {"jet_formatdate_s", 2, guarded<formatDateStrictFn>},
        {"jet_datetext", 1, guarded<datetextFn>},
        {"jet_cdate", 1, guarded<cdateFn>},
        {"jet_dateadd", 3, guarded<dateAddFn>},
        {"jet_datediff", 3, guarded<dateDiffFn>},
        {"jet_datediff", 4, guarded<dateDiffFn>},
        {"jet_datediff", 5, guarded<dateDiffFn>},
        {"jet_datepart", 2, guarded<datePartFn>},
        {"jet_datepart", 3, guarded<datePartFn>},
        {"jet_datepart", 4, guarded<datePartFn>},
        {"jet_dateserial", 3, guarded<dateSerialFn>},
        {"jet_timeserial", 3, guarded<timeSerialFn>},
        {"jet_now", 0, guarded<nowFn>, false},
        {"jet_date", 0, guarded<dateFn>, false},
        {"jet_time", 0, guarded<timeFn>, false},
        {"jet_concat", -1, guarded<concatFn>},
        {"jet_add", 2, guarded<addFn>},
        {"jet_sub", 2, guarded<subFn>},
        {"jet_mul", 2, guarded<mulFn>},
        {"jet_div", 2, guarded<divFn>},
        {"jet_idiv", 2, guarded<idivFn>},
        {"jet_mod", 2, guarded<modFn>},
        {"jet_pow", 2, guarded<powFn>},
        {"jet_neg", 1, guarded<negFn>},
        {"jet_logic", 3, guarded<logicFn>},
        {"jet_not", 1, guarded<notFn>},
        {"jet_store", 2, guarded<storeFn>},
    };
    // Sum and average share one step and differ just in how they finish; first and last share the
    // finish and differ in the step.
    static const Aggregate aggregates[] = {
        {"jet_sum", guarded<sumStep>, guardedFinal<sumFinal>},
        {"jet_avg", guarded<sumStep>, guardedFinal<avgFinal>},
        {"jet_first", guarded<pickStep<false>>, guardedFinal<pickFinal>},
        {"jet_last", guarded<pickStep<true>>, guardedFinal<pickFinal>},
    };
    // SQLITE_UTF8 makes SQLite hand collate UTF-8 bytes, which its string views rely on.
    sqlite3_create_collation_v2(db, "JETTEXT", SQLITE_UTF8, nullptr, collate, nullptr);
    for (const Function& f : functions)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   state, f.fn, nullptr, nullptr, nullptr);
    for (const Aggregate& a : aggregates)
        sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF8, state, nullptr, a.step, a.final, nullptr);
}

}  // namespace dao::detail
