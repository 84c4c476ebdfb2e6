/*
 * Checks vb::Variant and the numeric functions around it against VB's rules for conversion,
 * comparison, rounding and errors. Tables pair a Variant with the result or the error number it
 * must give, and convert() turns the result of any conversion into text so that mixed kinds fit
 * one table. The same input often appears under several functions, because isNumeric and isDate
 * have to agree with the conversions, and the operators with Compare. Dates are built with at(),
 * and day zero is 1899-12-30.
 */
#include "platform/vb/variant.h"

#include "platform/vb/raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using vb::Variant;

namespace {

enum class Conv { Text, Int, Long, Byte, Double, Bool, Date, TextOrEmpty };

// Each conversion's result as text, so one table holds them all.
QString convert(const Variant& v, Conv c)
{
    switch (c) {
    case Conv::Text: return v.toText();
    case Conv::Int: return QString::number(v.toInt());
    case Conv::Long: return QString::number(v.toLong());
    case Conv::Byte: return QString::number(v.toByte());
    // Seventeen significant digits tell any two Doubles apart, so a near miss cannot print as the
    // expected value. The expected Doubles in the tables are ones that binary holds exactly, such
    // as 45296.75.
    case Conv::Double: return QString::number(v.toDouble(), 'g', 17);
    case Conv::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Conv::Date: return v.toDate().toString(Qt::ISODate);
    case Conv::TextOrEmpty: return v.textOrEmpty();
    }
    return {};
}

// Leaving out the time gives midnight, which the text conversion treats as a date without a time.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

TEST(VbVariant, KeepsTheTypeItWasMadeFrom)
{
    // The C++ type of the argument picks the VB type, hence the explicit int16_t and uint8_t. An
    // invalid QDateTime becomes Null, not a Date.
    struct Case {
        const char* name;
        Variant v;
        vb::VarType type;
    } cases[] = {
        {"default", Variant(), vb::VarType::Empty},
        {"null", Variant::null(), vb::VarType::Null},
        {"text", Variant("a"), vb::VarType::String},
        {"integer", Variant(int16_t{1}), vb::VarType::Integer},
        {"long", Variant(int32_t{1}), vb::VarType::Long},
        {"byte", Variant(uint8_t{1}), vb::VarType::Byte},
        {"double", Variant(1.5), vb::VarType::Double},
        {"boolean", Variant(true), vb::VarType::Boolean},
        {"date", Variant(at(2024, 1, 5)), vb::VarType::Date},
        {"invalid date", Variant(QDateTime()), vb::VarType::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.type(), c.type);
        // Empty and Null are separate states: a Variant in one must answer false for the other.
        EXPECT_EQ(c.v.isEmpty(), c.type == vb::VarType::Empty);
        EXPECT_EQ(c.v.isNull(), c.type == vb::VarType::Null);
    }
}

// A date's serial counts days from 1899-12-30, and its fraction is the time of day, added forward
// even before day zero. So 2024-01-05 18:00 is 45296.75, while 1899-12-29 06:00 is day -1 with a
// quarter day, written -1.25. Changing the sign handling would move times on dates before day
// zero.
TEST(VbVariant, ConvertsAsVbDoes)
{
    // Date text leaves out a midnight time, and leaves out the date on day zero; when both would
    // go, it shows 12:00:00 AM. The Double 0.1 + 0.2 is 0.30000000000000004 but must print as 0.3.
    // Converting a date to Long rounds its serial, so 45296.75 gives 45297 and not the day it
    // falls on.
    struct Case {
        Variant v;
        Conv conv;
        QString expected;
    } cases[] = {
        {Variant(true), Conv::Text, "True"},
        {Variant(false), Conv::Text, "False"},
        {Variant(2.0), Conv::Text, "2"},
        {Variant(2.5), Conv::Text, "2.5"},
        {Variant(0.1 + 0.2), Conv::Text, "0.3"},
        {Variant(-0.25), Conv::Text, "-0.25"},
        {Variant(1e15), Conv::Text, "1E+15"},
        {Variant(int16_t{-7}), Conv::Text, "-7"},
        {Variant(uint8_t{200}), Conv::Text, "200"},
        {Variant(at(2024, 1, 5)), Conv::Text, "1/5/2024"},
        {Variant(at(2024, 11, 25, 14, 5, 9)), Conv::Text, "11/25/2024 2:05:09 PM"},
        {Variant(at(1899, 12, 30, 9, 30)), Conv::Text, "9:30:00 AM"},
        {Variant(at(2006, 12, 31)), Conv::Text, "12/31/2006"},
        {Variant(at(2006, 12, 31, 22, 30)), Conv::Text, "12/31/2006 10:30:00 PM"},
        {Variant(at(1899, 12, 30, 22, 30)), Conv::Text, "10:30:00 PM"},
        {Variant(at(1899, 12, 30)), Conv::Text, "12:00:00 AM"},
        {Variant(), Conv::Text, ""},
        {Variant(), Conv::Int, "0"},
        {Variant(), Conv::Double, "0"},
        {Variant(), Conv::Bool, "false"},
        {Variant(" 42 "), Conv::Int, "42"},
        {Variant("-1.5e2"), Conv::Long, "-150"},
        {Variant(".5"), Conv::Double, "0.5"},
        {Variant("\t12"), Conv::Double, "12"},  // VB reads a tab as a blank around a number
        {Variant("5."), Conv::Double, "5"},
        {Variant("255"), Conv::Byte, "255"},
        {Variant(true), Conv::Int, "-1"},
        {Variant("true"), Conv::Bool, "true"},
        {Variant("False"), Conv::Bool, "false"},
        {Variant("0"), Conv::Bool, "false"},
        {Variant(3.0), Conv::Bool, "true"},
        {Variant("01/05/2024"), Conv::Date, "2024-01-05T00:00:00"},
        {Variant("1/5/2024"), Conv::Date, "2024-01-05T00:00:00"},
        {Variant("11/25/2024 14:05:09"), Conv::Date, "2024-11-25T14:05:09"},
        {Variant("11/25/2024 02:05:09 PM"), Conv::Date, "2024-11-25T14:05:09"},
        {Variant("2024-01-05"), Conv::Date, "2024-01-05T00:00:00"},
        {Variant(at(2024, 1, 5, 18)), Conv::Double, "45296.75"},
        {Variant(at(1899, 12, 29, 6)), Conv::Double, "-1.25"},
        {Variant(45296.75), Conv::Date, "2024-01-05T18:00:00"},
        {Variant(-1.25), Conv::Date, "1899-12-29T06:00:00"},
        {Variant(at(2024, 1, 5, 18)), Conv::Long, "45297"},
        {Variant::null(), Conv::TextOrEmpty, ""},
        {Variant(), Conv::TextOrEmpty, ""},
        {Variant(12.0), Conv::TextOrEmpty, "12"},
    };
    for (const Case& c : cases) {
        // Many rows have no short name, so the trace gives the row's index from zero. The
        // subtraction works because c is a reference into the array.
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        EXPECT_EQ(convert(c.v, c.conv), c.expected);
    }
}

TEST(VbVariant, FailedConversionsRaiseVbErrors)
{
    // Null raises 94 in each conversion except textOrEmpty, text that cannot be read raises 13,
    // and a value outside the target's range raises 6. The range is tested after rounding: 32767.5
    // rounds to 32768 and no longer fits an Integer. True counts as -1, so it overflows a Byte.
    struct Case {
        Variant v;
        Conv conv;
        long number;
        const char* description;
    } cases[] = {
        {Variant::null(), Conv::Text, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Int, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Long, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Byte, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Double, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Bool, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Date, 94, "Invalid use of Null"},
        {Variant("abc"), Conv::Int, 13, "Type mismatch"},
        {Variant(""), Conv::Double, 13, "Type mismatch"},
        {Variant("12pt"), Conv::Long, 13, "Type mismatch"},
        {Variant("1 2"), Conv::Double, 13, "Type mismatch"},
        {Variant("yes"), Conv::Bool, 13, "Type mismatch"},
        {Variant("13/45/2024"), Conv::Date, 13, "Type mismatch"},
        {Variant("tomorrow"), Conv::Date, 13, "Type mismatch"},
        {Variant(32767.5), Conv::Int, 6, "Overflow"},
        {Variant(-32769.0), Conv::Int, 6, "Overflow"},
        {Variant("40000"), Conv::Int, 6, "Overflow"},
        {Variant(2147483648.0), Conv::Long, 6, "Overflow"},
        {Variant(256.0), Conv::Byte, 6, "Overflow"},
        {Variant(-1.0), Conv::Byte, 6, "Overflow"},
        {Variant(true), Conv::Byte, 6, "Overflow"},
        {Variant(1e10), Conv::Date, 6, "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        try {
            convert(c.v, c.conv);
            ADD_FAILURE() << "no error raised";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), QString::fromUtf8(c.description));
        }
    }
}

TEST(VbVariant, ReadsNumbersInTextAsVbDoes)
{
    // Unlike Val, the whole text must be a number, with an optional currency sign, grouping commas
    // and blanks around it. Parentheses or a trailing minus make it negative, so "($1,000)" is
    // -1000. The letter d works as an exponent mark just as e does.
    struct Case {
        const char* text;
        double cdbl;
    } cases[] = {
        {"1,234", 1234},       {"$1,234.50", 1234.5}, {"-$5", -5},     {"$-5", -5},       {"5$", 5},
        {"(5)", -5},           {"($1,000)", -1000},   {"5-", -5},      {"+5", 5},         {" 12 ", 12},
        {"\r\n12\t", 12},   {"1,000.25", 1000.25}, {"1e3", 1000},   {"1.5E-2", 0.015}, {"0012", 12},
        {"&HFF", 255},         {"&h1f", 31},          {"&O17", 15},    {"&o777", 511},    {"  &HA  ", 10},
        {".5", 0.5},           {"5.", 5},             {"1d3", 1000},   {"1.5D-2", 0.015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Variant v(c.text);
        EXPECT_TRUE(v.isNumeric());
        EXPECT_DOUBLE_EQ(v.toDouble(), c.cdbl);
    }
    // One sign, one decimal point and matched parentheses are the limit. "1 2" fails here although
    // Val joins such digits into 12, and empty text is a mismatch although an Empty Variant
    // converts to 0.
    struct Bad {
        const char* text;
    } bad[] = {
        {""}, {"$"}, {","}, {",5"}, {"1e"}, {"1e+"}, {"(5"}, {"5)"}, {"1 2"}, {"12pt"}, {"--5"}, {"5--"},
        {"1.2.3"}, {"&H"}, {"&HG"}, {"&O8"}, {"0x10"}, {"1d"}, {"abc"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        const Variant v(b.text);
        // isNumeric has to refuse the same texts that the conversions refuse, since callers may
        // use it as their guard.
        EXPECT_FALSE(v.isNumeric());
        EXPECT_EQ(raisedError([&] { v.toDouble(); }), vb::err::TypeMismatch);
        EXPECT_EQ(raisedError([&] { v.toInt(); }), vb::err::TypeMismatch);
    }
}

TEST(VbVariant, IntegerConversionsOfTextFillTheirType)
{
    // Hex and octal text fills the bits of the target type, so the same digits can change sign
    // with the target. &HFFFF as an Integer is -1, but &HF000 as a Long is 61440, and &HFFFFF060
    // uses all 32 bits and gives -4000. Decimal text is rounded with halves to even: "(2.5)" gives
    // -2 and "$3.5" gives 4.
    struct Case {
        const char* text;
        Conv conv;
        const char* expected;
    } cases[] = {
        {"1,234.5", Conv::Int, "1234"},  {"(2.5)", Conv::Int, "-2"},      {"$3.5", Conv::Long, "4"},
        {"&HFF", Conv::Byte, "255"},     {"&H7FFF", Conv::Int, "32767"},  {"&HFFFF", Conv::Int, "-1"},
        {"&H8002", Conv::Int, "-32766"}, {"&HF000", Conv::Long, "61440"}, {"&HFFFFF060", Conv::Long, "-4000"},
        {"&O177777", Conv::Int, "-1"},   {"255", Conv::Byte, "255"},      {"True", Conv::Bool, "true"},
        {"$0.00", Conv::Bool, "false"},  {"(1)", Conv::Bool, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convert(Variant(c.text), c.conv), c.expected);
    }
    // Digits that need more bits than the target has are an overflow and are not cut down: &H10000
    // needs 17 bits and an Integer has 16. Decimal text does not wrap at all, so 32768 overflows
    // too. A number too large for a Double overflows even when the target is a Boolean.
    struct Bad {
        const char* text;
        Conv conv;
        long number;
    } bad[] = {
        {"&H10000", Conv::Int, 6},  {"&H100", Conv::Byte, 6},     {"&H100000000", Conv::Long, 6},
        {"32768", Conv::Int, 6},    {"-32769", Conv::Int, 6},     {"2,147,483,648", Conv::Long, 6},
        {"-1", Conv::Byte, 6},      {"256", Conv::Byte, 6},       {"1e400", Conv::Double, 6},
        {"1e400", Conv::Int, 6},    {"1e400", Conv::Bool, 6},     {"yes", Conv::Bool, 13},
        {"1,,x", Conv::Long, 13},   {"", Conv::Bool, 13},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(raisedError([&] { convert(Variant(b.text), b.conv); }), b.number);
    }
}

TEST(VbVariant, ReadsDatesInTextAsVbDoesInTheUsLocale)
{
    // A date written without a year takes the current one, so those expected values are built at
    // run time.
    const int thisYear = QDate::currentDate().year();
    const QString year = QString::number(thisYear);
    // The month comes first unless the number cannot be a month. Two-digit years up to 29 fall in
    // the 2000s and from 30 in the 1900s. A number that cannot be a day becomes the year, so "Jan
    // 35" is 1 January 1935. In "1.2 3 4" the first pair is the time 01:02 and the rest is 4
    // March. A time alone lands on day zero.
    struct Case {
        const char* text;
        QString expected;
    } cases[] = {
        {"12/31/06", "2006-12-31T00:00:00"},
        {"12/31/2006", "2006-12-31T00:00:00"},
        {"Dec 31, 2006", "2006-12-31T00:00:00"},
        {"December 31, 2006", "2006-12-31T00:00:00"},
        {"december 31 2006", "2006-12-31T00:00:00"},
        {"31-Dec-2006", "2006-12-31T00:00:00"},
        {"31 Dec 2006", "2006-12-31T00:00:00"},
        {"12-31-2006", "2006-12-31T00:00:00"},
        {"31/12/2006", "2006-12-31T00:00:00"},  // no month 31: the day and month change places
        {"13-1-1970", "1970-01-13T00:00:00"},
        {"1970-1-13", "1970-01-13T00:00:00"},
        {"2 January, 1970", "1970-01-02T00:00:00"},
        {"2/Jan/1970", "1970-01-02T00:00:00"},
        {"Sunday, December 31, 2006", "2006-12-31T00:00:00"},
        {"12/31/2006 10:30:00 PM", "2006-12-31T22:30:00"},
        {"12/31/2006 22:30", "2006-12-31T22:30:00"},
        {"6/30/2011 01:20:34 PM", "2011-06-30T13:20:34"},
        {"2013-05-14 02:04:12", "2013-05-14T02:04:12"},
        {"10:30 PM", "1899-12-30T22:30:00"},
        {"10:30pm", "1899-12-30T22:30:00"},
        {"1 am", "1899-12-30T01:00:00"},
        {"12:59 AM", "1899-12-30T00:59:00"},
        {"00:00 pm", "1899-12-30T12:00:00"},
        {"13:00 AM", "1899-12-30T13:00:00"},
        {"3:5", "1899-12-30T03:05:00"},
        {"2.5", "1899-12-30T02:05:00"},  // a point separates the hour from the minute
        {"12/31", year + "-12-31T00:00:00"},
        {"Jan 2", year + "-01-02T00:00:00"},
        {"30 2", "1930-02-01T00:00:00"},  // no day and month: a year and a month
        {"Jan 35", "1935-01-01T00:00:00"},
        {"1/2/29", "2029-01-02T00:00:00"},
        {"1/2/30", "1930-01-02T00:00:00"},
        {"2/29/2000", "2000-02-29T00:00:00"},
        {"1.2 3 4", year + "-03-04T01:02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Variant v(c.text);
        EXPECT_TRUE(v.isDate());
        EXPECT_EQ(convert(v, Conv::Date), c.expected);
    }
    // A lone number is no date, though "2.5" above is a time. Also refused are a trailing comma,
    // fractions of a second, the ISO letter T, the hour 24 and years above 9999. "2/29/2001" fails
    // because 2001 is no leap year, while the same day in 2000 is accepted above.
    const char* bad[] = {"",           "tomorrow",  "13/45/2024", "2/29/2001", "0",       "1",
                         "1 2 3 4",    "24:00",     "0:60",       "32 49",     "1 2 am",  "1 am 2",
                         "12/31/2006,", "0.",       ".0",         "-1.1",      "1;2;3",   "(1:2)",
                         "2013-05-14 02:04:12.017", "2024-01-05T10:00", "True",   "1/2/3/4", "12/31/10000"};
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        const Variant v(b);
        EXPECT_FALSE(v.isDate());
        EXPECT_EQ(raisedError([&] { v.toDate(); }), vb::err::TypeMismatch);
    }
    EXPECT_TRUE(Variant(at(2024, 1, 5)).isDate());
    // isDate looks at the kind for values that are not text: a Double such as 45296.75 converts
    // through toDate, yet it is not a date here.
    EXPECT_FALSE(Variant(45296.0).isDate());
    EXPECT_FALSE(Variant::null().isDate());
    EXPECT_FALSE(Variant().isDate());
}

TEST(VbVariant, ErrorsCarryVbDescriptionsAndJoinWithTheirSource)
{
    // The numbers are written out instead of taken from vb::err, so the table also fixes the
    // values that VB code would see.
    struct Case {
        long number;
        const char* description;
    } cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {13, "Type mismatch"},
        {94, "Invalid use of Null"},
        {380, "Invalid property value"},
        {429, "ActiveX component can't create object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(vb::errorDescription(c.number), QString::fromUtf8(c.description));
        try {
            vb::raise(c.number, "Pellorin");
        } catch (const vb::RuntimeError& e) {
            const QString joined = QStringLiteral("Pellorin: %1: %2").arg(c.number).arg(c.description);
            // The joined form is source, number and description, as in "Pellorin: 13: Type
            // mismatch", and what() must carry the same text for code that knows only
            // std::exception.
            EXPECT_EQ(e.joined(), joined);
            EXPECT_EQ(QString::fromStdString(e.what()), joined);
        }
    }
}

TEST(VbVariant, RoundsHalvesToEven)
{
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The values 2.4999 and 2.5001
    // show that only an exact half gets this treatment.
    struct Case {
        double v;
        int expected;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {254.5, 254},
        {-0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(vb::CInt(c.v), c.expected);
        EXPECT_EQ(vb::CLng(c.v), c.expected);
        EXPECT_EQ(Variant(c.v).toInt(), c.expected);
        // A Byte holds no negative value, so those rows skip CByte. The row -0.5 still goes
        // through, because it rounds to 0 before the range matters.
        if (c.expected >= 0) {
            EXPECT_EQ(vb::CByte(c.v), c.expected);
        }
    }
}

TEST(VbVariant, IsNumericAsVb)
{
    // Empty counts as numeric but empty text does not. A Boolean is numeric, while a date is not,
    // even though it converts to a Double.
    struct Case {
        Variant v;
        bool numeric;
    } cases[] = {
        {Variant(), true},        {Variant::null(), false}, {Variant(" 12 "), true},
        {Variant("1.5e3"), true}, {Variant("12pt"), false}, {Variant(""), false},
        {Variant(true), true},    {Variant(at(2024, 1, 5)), false}, {Variant("1d3"), true},
        {Variant("1D+2"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        EXPECT_EQ(c.v.isNumeric(), c.numeric);
    }
}

TEST(VbVariant, ComparesAsVbDoes)
{
    const Variant null = Variant::null();
    // Null on either side makes the result Null. Empty takes the neutral value of the other side,
    // "" against text and 0 against a number. A number or date sorts before text without the text
    // being parsed, so 5 is less than "5" and "1" is greater than 100. Two texts compare by
    // character code, which puts "10" before "9" and "A" before "a". True is -1 and so less than
    // 1.
    struct Case {
        const char* name;
        Variant a, b;
        std::optional<int> compare;  // std::nullopt: the comparison is Null
    } cases[] = {
        {"Null = Null", null, null, std::nullopt},
        {"Null = 1", null, Variant(1), std::nullopt},
        {"\"\" = Null", Variant(""), null, std::nullopt},
        {"Empty = Null", Variant(), null, std::nullopt},
        {"Empty = Empty", Variant(), Variant(), 0},
        {"Empty = \"\"", Variant(), Variant(""), 0},
        {"Empty = 0", Variant(), Variant(0), 0},
        {"Empty = 0.0", Variant(), Variant(0.0), 0},
        {"Empty < \"a\"", Variant(), Variant("a"), -1},
        {"Empty > -1", Variant(), Variant(-1), 1},
        {"Empty = False", Variant(), Variant(false), 0},
        {"True = -1", Variant(true), Variant(-1), 0},
        {"True = 1", Variant(true), Variant(1), -1},
        {"False = 0", Variant(false), Variant(int16_t{0}), 0},
        {"Integer 5 = Double 5", Variant(int16_t{5}), Variant(5.0), 0},
        {"Byte 7 < Long 8", Variant(uint8_t{7}), Variant(8), -1},
        {"date = its serial", Variant(at(2024, 1, 5, 18)), Variant(45296.75), 0},
        {"date > a smaller serial", Variant(at(2024, 1, 5)), Variant(45295), 1},
        {"date < a later date", Variant(at(2024, 1, 5)), Variant(at(2024, 1, 5, 0, 0, 1)), -1},
        {"number < text", Variant(5), Variant("5"), -1},
        {"text > number", Variant("1"), Variant(100.0), 1},
        {"date < text", Variant(at(2024, 1, 5)), Variant("1/5/2024"), -1},
        {"Boolean < text", Variant(true), Variant("True"), -1},
        {"text by code", Variant("a"), Variant("A"), 1},
        {"equal text", Variant("abc"), Variant("abc"), 0},
        {"shorter text first", Variant("ab"), Variant("abc"), -1},
        {"\"10\" < \"9\"", Variant("10"), Variant("9"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vb::Compare(c.a, c.b), c.compare);
        const Variant eq = vb::Equal(c.a, c.b);
        if (c.compare) {
            // The type is asserted first because toBool on a Null would raise an error instead of
            // failing the check.
            ASSERT_EQ(eq.type(), vb::VarType::Boolean);
            EXPECT_EQ(eq.toBool(), *c.compare == 0);
            // Swapping the operands must flip the sign, so each mixed pair is handled the same
            // from both sides.
            EXPECT_EQ(vb::Compare(c.b, c.a), -*c.compare);
        } else {
            EXPECT_TRUE(eq.isNull());
        }
    }
}

// "If a = b Then" and "If a <> b Then" with two Variants: a Null comparison runs the Else branch.
TEST(VbVariant, EqualityAsAnIfReadsIt)
{
    const Variant null = Variant::null();
    // Two result columns are needed because != is not the opposite of ==: with a Null both are
    // false. Rewriting a != b as !(a == b) would take the wrong branch there.
    struct Case {
        const char* name;
        Variant a, b;
        bool equalTakesThen;
        bool unequalTakesThen;
    } cases[] = {
        {"Empty = \"\"", Variant(), Variant(""), true, false},
        {"Empty = 0", Variant(), Variant(0), true, false},
        {"Empty = Empty", Variant(), Variant(), true, false},
        {"True = -1", Variant(true), Variant(-1), true, false},
        {"False = 0", Variant(false), Variant(0.0), true, false},
        {"Null = Null", null, null, false, false},
        {"Null = Empty", null, Variant(), false, false},
        {"\"\" = Null", Variant(""), null, false, false},
        {"date = the Double of the same moment", Variant(at(2024, 1, 5, 18)), Variant(45296.75), true, false},
        {"date = a later Double", Variant(at(2024, 1, 5)), Variant(45296.75), false, true},
        {"\"5\" = 5", Variant("5"), Variant(5), false, true},
        {"\"a\" = \"A\"", Variant("a"), Variant("A"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equalTakesThen);
        // Both orders are tried, since the operands may be of different kinds and neither side may
        // decide the outcome alone.
        EXPECT_EQ(c.b == c.a, c.equalTakesThen);
        EXPECT_EQ(c.a != c.b, c.unequalTakesThen);
        EXPECT_EQ(c.b != c.a, c.unequalTakesThen);
    }
}

// This is stricter than == about kinds, but it gives a plain yes or no for Null. Null is the same
// as Null, although comparing them gives Null, and Empty differs from "", although they compare as
// equal. Number types count as one kind, so Integer 5 and Double 5.0 are the same, while the text
// "5" is not.
TEST(VbVariant, SamenessIsKindAndValueForRecordedCalls)
{
    EXPECT_TRUE(Variant(int16_t{5}).same(Variant(5.0)));
    EXPECT_TRUE(Variant(at(2024, 1, 5)).same(Variant(at(2024, 1, 5))));
    EXPECT_FALSE(Variant(at(2024, 1, 5)).same(Variant(at(2024, 1, 6))));
    EXPECT_TRUE(Variant::null().same(Variant::null()));
    EXPECT_FALSE(Variant::null().same(Variant()));
    EXPECT_FALSE(Variant("5").same(Variant(5)));
    EXPECT_FALSE(Variant().same(Variant("")));
}

TEST(VbVariant, RoundIntFixAndHexAsVb)
{
    // Halves go to even at the requested digit too: 0.125 to two digits is a tie between 0.12 and
    // 0.13 and gives 0.12, while 0.375 gives 0.38. Binary holds both exactly, so the tie is real.
    struct RoundCase {
        double v;
        int digits;
        double expected;
    } rounds[] = {
        {2.5, 0, 2},     {3.5, 0, 4},      {-2.5, 0, -2},   {-3.5, 0, -4},      {0.5, 0, 0},
        {1.5, 0, 2},     {12.5, 0, 12},    {2.4999, 0, 2},  {0.125, 2, 0.12},   {0.375, 2, 0.38},
        {2.567, 2, 2.57}, {-2.567, 2, -2.57}, {1234.5678, 1, 1234.6}, {7, 3, 7},
    };
    for (const RoundCase& c : rounds) {
        SCOPED_TRACE(testing::Message() << c.v << " to " << c.digits);
        EXPECT_DOUBLE_EQ(vb::Round(c.v, c.digits), c.expected);
    }
    // Int goes down to the next lower whole number and Fix drops the fraction, so they part only
    // below zero: -8.4 gives -9 and -8.
    struct IntCase {
        double v, intPart, fixPart;
    } ints[] = {{8.4, 8, 8}, {-8.4, -9, -8}, {8.5, 8, 8}, {-8.5, -9, -8}, {-0.1, -1, 0}, {3, 3, 3}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.v);
        EXPECT_DOUBLE_EQ(vb::Int(c.v), c.intPart);
        EXPECT_DOUBLE_EQ(vb::Fix(c.v), c.fixPart);
    }
    // The width of a negative result follows the type: -1 as an Integer, or True, is FFFF, but as
    // a Long it is FFFFFFFF. A Double is rounded to a Long first, so -32768.0 gives eight digits
    // although the value would fit an Integer. Positive values have no leading zeros.
    struct HexCase {
        Variant v;
        const char* hex;
    } hexes[] = {
        {Variant(459), "1CB"},          {Variant(255), "FF"},     {Variant(int16_t{-1}), "FFFF"},
        {Variant(int32_t{-1}), "FFFFFFFF"}, {Variant(uint8_t{255}), "FF"}, {Variant(true), "FFFF"},
        {Variant(-32768.0), "FFFF8000"}, {Variant(2.5), "2"},     {Variant(3.5), "4"},
        {Variant("255"), "FF"},         {Variant(), "0"},         {Variant(0), "0"},
    };
    for (const HexCase& c : hexes) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(vb::Hex(c.v), c.hex);
    }
    EXPECT_EQ(raisedError([] { vb::Hex(Variant::null()); }), vb::err::InvalidUseOfNull);
    // The value is one above the largest Long.
    EXPECT_EQ(raisedError([] { vb::Hex(Variant(2147483648.0)); }), vb::err::Overflow);
    EXPECT_EQ(raisedError([] { vb::Round(1.5, -1); }), vb::err::InvalidProcedureCall);
}

TEST(VbVariant, RefusesWhatIsNotReproducedWithError5)
{
    // Each of these has two plausible VB answers; the stand-in refuses rather than pick one.
    const std::function<void()> calls[] = {
        [] { vb::Round(0.575, 2); },  // 0.57 from the binary value, 0.58 from the digits
        [] { vb::Round(0.545, 2); },  // 0.55 from the binary value, 0.54 from the digits
        [] { vb::Hex(Variant("-1")); },  // FFFF or FFFFFFFF
    };
    for (const auto& call : calls)
        EXPECT_EQ(raisedError(call), vb::err::InvalidProcedureCall);
    // An &H text beyond a positive Long as a Double, or with a sign, is refused with VB's own errors.
    EXPECT_EQ(raisedError([] { Variant("&H80000000").toDouble(); }), vb::err::Overflow);
    // isNumeric follows the Double reading, so the text that overflows there is not numeric
    // either.
    EXPECT_FALSE(Variant("&H80000000").isNumeric());
    EXPECT_EQ(raisedError([] { Variant("-&H10").toDouble(); }), vb::err::TypeMismatch);
}

TEST(VbVariant, CrossesToAndFromQVariant)
{
    // A plain int in a QVariant stands for a Long. Integer and Byte have no row, as the table
    // holds only types that come back unchanged.
    struct Case {
        const char* name;
        Variant v;
        QVariant q;
    } cases[] = {
        {"text", Variant("abc"), QVariant(QStringLiteral("abc"))},
        {"long", Variant(int32_t{42}), QVariant(42)},
        {"double", Variant(1.25), QVariant(1.25)},
        {"boolean", Variant(true), QVariant(true)},
        {"date", Variant(at(2024, 1, 5, 13, 30)), QVariant(at(2024, 1, 5, 13, 30))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.toQVariant(), c.q);
        const Variant back = Variant::fromQVariant(c.q);
        // The type needs its own check because == accepts different types of equal value, such as
        // True and -1.
        EXPECT_EQ(back.type(), c.v.type());
        EXPECT_EQ(back, c.v);
    }
    // Empty and Null both become a null QVariant, and that reads back as Null. A trip through
    // QVariant therefore loses the difference, and an Empty does not come back as Empty.
    EXPECT_TRUE(Variant::null().toQVariant().isNull());
    EXPECT_TRUE(Variant().toQVariant().isNull());
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isNull());
    // A QVariant that has a type but no value also counts as Null, not as empty text.
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType(QMetaType::QString))).isNull());
    // A 64-bit integer holding a small value comes in as a Long, so its type does not depend on
    // the width used in C++.
    EXPECT_EQ(Variant::fromQVariant(QVariant(qlonglong{7})).type(), vb::VarType::Long);
}
