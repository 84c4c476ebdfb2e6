/*
 * Pins down the text that vb::Format returns for a value and a format picture, one group of
 * pictures per test. Several tests hand a table of value, picture and expected text to
 * expectFormats, which reports a raised error as a failure of that row and goes on with the next.
 * The refusal test works the other way round: it runs the call through raisedError and compares
 * only the error number. No state is shared, so rows can be added or moved freely. The expected
 * texts are US English in names, date order and separators.
 */
#include "platform/vb/variant.h"

#include "platform/vb/raises.h"

#include <gtest/gtest.h>

using vb::Variant;

namespace {

// Left at its defaults the time is midnight. That matters for pictures such as General Date and c,
// which print no time at midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

struct Case {
    Variant v;
    const char* picture;
    const char* expected;
};

// Taking the array by reference lets the compiler work out N, so a table needs no count and a
// plain pointer is refused. The row's index, found by subtracting the start of the array, goes
// into the trace because the same picture can occur in many rows.
template <size_t N>
void expectFormats(const Case (&cases)[N])
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.picture << "' case " << (&c - cases));
        // An error is caught row by row. If it escaped, it would end the test and hide the results
        // of the rows after it.
        try {
            EXPECT_EQ(vb::Format(c.v, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected));
        } catch (const vb::RuntimeError& e) {
            ADD_FAILURE() << "raised " << e.what();
        }
    }
}

}  // namespace

TEST(VbFormat, FormatsThePicturesInUse)
{
    const Variant morning(at(2024, 1, 5, 9, 7, 3));
    const Variant evening(at(2024, 11, 25, 23, 45, 59));
    // This local type hides the one of the same name above. Some rows fix rules that are easy to
    // get wrong: 2.5 under 0 gives 3, so halves round away from zero and not to the even digit;
    // hour 0 prints as 12 AM once the picture has an AM/PM mark; text that is no number comes back
    // unchanged, and Null gives an empty string.
    struct Case {
        Variant v;
        const char* picture;
        const char* expected;
    } cases[] = {
        {morning, "MM/dd/yyyy", "01/05/2024"},
        {morning, "mm/dd/yyyy", "01/05/2024"},
        {evening, "dd/mm/yyyy", "25/11/2024"},
        {morning, "yyyy", "2024"},
        {morning, "hh:mm:ss am/pm", "09:07:03 am"},
        {evening, "hh:mm:ss am/pm", "11:45:59 pm"},
        {Variant(at(2024, 1, 5, 0, 30)), "hh:mm AM/PM", "12:30 AM"},
        {Variant(at(2024, 1, 5, 12, 5)), "hh:mm AM/PM", "12:05 PM"},
        {morning, "mmmm d, yyyy", "January 5, 2024"},
        {evening, "mmmm d, yyyy", "November 25, 2024"},
        {morning, "M/d/yyyy", "1/5/2024"},
        // the host's preferred date formats are written in capitals
        {morning, "MM/DD/YYYY", "01/05/2024"},
        {evening, "DD/MM/YYYY", "25/11/2024"},
        {evening, "YYYY/MM/DD", "2024/11/25"},
        {evening, "yyyy-mm-dd", "2024-11-25"},
        {evening, "hh:mm", "23:45"},
        {morning, "mm:ss", "01:03"},  // m is the minute only right after an hour
        {morning, "hh:mm:ss", "09:07:03"},
        {morning, "h:m", "9:7"},
        {morning, "ddd dddd mmm", "Fri Friday Jan"},
        {Variant("01/05/2024"), "yyyy-mm-dd", "2024-01-05"},
        {Variant(5), "0,000", "0,005"},
        {Variant(1234567), "0,000", "1,234,567"},
        {Variant(1234), "0,000", "1,234"},
        {Variant(5), "0#", "05"},
        {Variant(12), "0#", "12"},
        {Variant(123), "0#", "123"},
        {Variant(7), "0", "7"},
        {Variant(0), "0", "0"},
        {Variant(2.5), "0", "3"},
        {Variant(-7.0), "00", "-07"},
        {Variant(3), "00", "03"},
        {Variant(int16_t{42}), "00", "42"},
        {Variant("7"), "00", "07"},
        {Variant("n/a"), "00", "n/a"},
        {Variant::null(), "00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / case " + std::to_string(&c - cases));
        EXPECT_EQ(vb::Format(c.v, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected));
    }
}

TEST(VbFormat, TakesDatesAndNumbersDirectly)
{
    EXPECT_EQ(vb::Format(at(2024, 2, 29, 15, 0, 0), "MM/dd/yyyy hh:mm:ss AM/PM"), "02/29/2024 03:00:00 PM");
    // A number under a date picture counts days from 1899-12-30, with the time as a fraction.
    // 45296 is January 5, 2024, and .75 of a day is 18:00.
    EXPECT_EQ(vb::Format(45296.75, "MM/dd/yyyy hh:mm"), "01/05/2024 18:00");
    EXPECT_EQ(vb::Format(1234.0, "0,000"), "1,234");
}

TEST(VbFormat, NamedFormatsPrintAsVbInUsEnglish)
{
    const Variant evening(at(2006, 12, 31, 22, 30));
    const Variant morning(at(2024, 1, 5, 6, 5));
    // Two days after 1899-12-30 is January 1, 1900, and 0.525 of 24 hours is 12.6 hours, or 12:36.
    const Variant noon(2.525);  // 1900-01-01 12:36
    // The names match in any case, as the rows with currency and short time show. Currency puts a
    // negative amount in brackets, while Fixed keeps the minus sign. Percent multiplies by 100
    // first: 0.12345 becomes 12.345 and rounds to 12.35%. Medium Time pads the hour to two digits
    // and Long Time does not: 06:05 AM against 6:05:00 AM. Text that reads as a number or a date
    // is converted, and other text is returned as it is.
    const Case cases[] = {
        {Variant(1234.567), "General Number", "1234.567"},
        {Variant(-0.5), "General Number", "-0.5"},
        {Variant(1e20), "General Number", "1E+20"},
        {Variant(1234.567), "Currency", "$1,234.57"},
        {Variant(-1234.567), "Currency", "($1,234.57)"},
        {Variant(0), "Currency", "$0.00"},
        {Variant(0.075), "Currency", "$0.08"},
        {Variant(1234.567), "Fixed", "1234.57"},
        {Variant(-1234.567), "Fixed", "-1234.57"},
        {Variant(0.5), "Fixed", "0.50"},
        {Variant(1234567.891), "Standard", "1,234,567.89"},
        {Variant(0), "Standard", "0.00"},
        {Variant(1), "Percent", "100.00%"},
        {Variant(0), "Percent", "0.00%"},
        {Variant(0.12345), "Percent", "12.35%"},
        {Variant(1), "Scientific", "1.00E+00"},
        {Variant(0), "Scientific", "0.00E+00"},
        {Variant(1234.5), "Scientific", "1.23E+03"},
        {Variant(0.000123), "Scientific", "1.23E-04"},
        {Variant(1), "Yes/No", "Yes"},
        {Variant(0), "Yes/No", "No"},
        {Variant(-1), "Yes/No", "Yes"},
        {Variant(true), "True/False", "True"},
        {Variant(false), "True/False", "False"},
        {Variant(1), "On/Off", "On"},
        {Variant(0), "On/Off", "Off"},
        {evening, "General Date", "12/31/2006 10:30:00 PM"},
        {Variant(at(2006, 12, 31)), "General Date", "12/31/2006"},
        {evening, "Long Date", "Sunday, December 31, 2006"},
        {morning, "Long Date", "Friday, January 05, 2024"},
        {evening, "Medium Date", "31-Dec-06"},
        {morning, "Medium Date", "05-Jan-24"},
        {evening, "Short Date", "12/31/2006"},
        {morning, "Short Date", "1/5/2024"},
        {evening, "Long Time", "10:30:00 PM"},
        {morning, "Long Time", "6:05:00 AM"},
        {evening, "Medium Time", "10:30 PM"},
        {morning, "Medium Time", "06:05 AM"},
        {evening, "Short Time", "22:30"},
        {morning, "Short Time", "06:05"},
        {noon, "short time", "12:36"},
        {noon, "medium time", "12:36 PM"},
        {noon, "long time", "12:36:00 PM"},
        {Variant(45296.75), "General Date", "1/5/2024 6:00:00 PM"},
        {Variant(1234.5), "currency", "$1,234.50"},
        {Variant("1234.5"), "Currency", "$1,234.50"},
        {Variant("abc"), "Currency", "abc"},
        {Variant("12/31/2006"), "Long Date", "Sunday, December 31, 2006"},
        {Variant("n/a"), "Short Date", "n/a"},
        {Variant::null(), "Currency", ""},
        {Variant::null(), "Short Date", ""},
    };
    expectFormats(cases);
}

// A 0 prints a digit or a zero, a # prints a digit or nothing, and the decimal point prints even
// when no digit stands beside it. So 0.0049 under #.## rounds to nothing and leaves a lone point.
// Once a 0 has appeared, a later # before the point also prints zeros; after the point, a # with a
// 0 still to follow does. 9.8 under #0.#0#0#0#0# thus gets eight decimals, and only the last # is
// dropped.
TEST(VbFormat, NumberPicturesPrintAsVb)
{
    // Digits other than 0 are literals: 17 under #3 gives 173, and 1.7 under #.33 rounds to 2
    // because no placeholder follows the point, then prints .33. Each comma at the end of the
    // digits divides by 1000, so 1234567 under #,##0, gives 1,235. With an exponent, all places
    // before the point are filled, # included: 1e-15 under ##00.0000e-0 gives 1000.0000e-18. A
    // digit 1 after the exponent sign is a literal too, which turns exponent 6 into e+61.
    const Case cases[] = {
        {Variant(1), "#", "1"},
        {Variant(0), "#", ""},
        {Variant(0), "##", ""},
        {Variant(1), "#.#", "1."},
        {Variant(0), "#.#", "."},
        {Variant(1), "00", "01"},
        {Variant(0), "0.0", "0.0"},
        {Variant(1), "00\\c\\o\\p\\y", "01copy"},
        {Variant(1), "#00000000", "00000001"},
        {Variant(1), "000###", "000001"},
        {Variant(1), "#00##00#0", "00000001"},
        {Variant(1), "1#####0000", "10001"},
        {Variant(1), "##abcdefghijklmnopqrstuvwxyz", "1abcdefghijklmnopqrstuvwxyz"},
        {Variant(100000), "#,###,###,###", "100,000"},
        {Variant(1), "0,000,000,000", "0,000,000,001"},
        {Variant(123456789), "#,#.#", "123,456,789."},
        {Variant(123456789), "###, ###, ###", "123, 456, 789"},
        {Variant(1.23456789), "0#.0#0#0#0#0", "01.234567890"},
        {Variant(1.2), "0#.0#0#0#0#0", "01.200000000"},
        {Variant(9.87654321), "#0.#0#0#0#0#", "9.87654321"},
        {Variant(9.8), "#0.#0#0#0#0#", "9.80000000"},
        {Variant(0.00000008), "#0.#0#0#0#0#0", "0.0000000800"},
        {Variant(0.00010705), "#0.##########", "0.00010705"},
        {Variant(4711), "#0", "4711"},
        {Variant(17), "#000", "017"},
        {Variant(17), "#0000.00", "0017.00"},
        {Variant(17), "#.00", "17.00"},
        {Variant(1.7), "#.00", "1.70"},
        {Variant(0.17), "#.00", ".17"},
        {Variant(17), "#3", "173"},
        {Variant(17), "#3333.33", "173333.33"},
        {Variant(0.17), "#.33", ".33"},
        {Variant(1.7), "#0", "2"},
        {Variant(1.7), "#.33", "2.33"},
        {Variant(9.9999999), "#0.000000", "10.000000"},
        {Variant(1.57), "0.00", "1.57"},
        {Variant(-1.57), "0.00", "-1.57"},
        {Variant(-1.57), "#.##", "-1.57"},
        {Variant(-0.1), ".#", "-.1"},
        {Variant(0.099), "#.#", ".1"},
        {Variant(0.0999), "#.##", ".1"},
        {Variant(0.0099), "#.##", ".01"},
        {Variant(0.0049), "#.##", "."},
        {Variant(0.0094), "#.##", ".01"},
        {Variant(0.0995), "#.##", ".1"},
        {Variant(8.0995), "#.##", "8.1"},
        {Variant(0.0995), "#.###", ".1"},
        {Variant(1.0), "#,##0.00", "1.00"},
        {Variant(0.075), "$#.##", "$.08"},  // rounded on the printed digits, not the binary value
        {Variant(-1234.5), "$#,##0.00", "-$1,234.50"},
        {Variant(20240105), "0000-00-00", "2024-01-05"},
        {Variant(0.5), "0%", "50%"},
        {Variant(0.125), "0%", "13%"},
        {Variant(0.0125), "0.0%", "1.3%"},
        {Variant(100000000), "##0,,", "100"},
        {Variant(1234567), "#,##0,", "1,235"},
        {Variant(1.7), "0.0000E-000", "1.7000E000"},
        {Variant(1.7), "0.0000e-1", "1.7000e01"},
        {Variant(86.936849), "#0.000000000000e-000", "86.936849000000e000"},
        {Variant(1.73245), "0.0000E+000", "1.7325E+000"},
        {Variant(1.7), "0.0000e+0#", "1.7000e+0"},
        {Variant(100.0001), "0.0000E+0", "1.0000E+2"},
        {Variant(1000001.0), "0.0000e+1", "1.0000e+61"},
        {Variant(100.0001e+25), "0.0000e+0", "1.0000e+27"},
        {Variant(450.0001e+43), "#000.0000e+0", "4500.0010e+42"},
        {Variant(0.0001e-11), "##00.0000e-0", "1000.0000e-18"},
        {Variant(0.0317e-11), "0000.0000e-0", "3170.0000e-16"},
        {Variant(0.0021e-11), "00##.0000e-0", "2100.0000e-17"},
        {Variant(1.0001e-27), "##00.0000e-0", "1000.1000e-30"},
        {Variant(47.11), ".0000E+0", ".4711E+2"},
        {Variant(3.0401e-13), "#####.####e-0%", "30401.e-15%"},
        {Variant(true), "0", "-1"},
        {Variant(at(2024, 1, 5, 18)), "0.00", "45296.75"},
        {Variant("1,234.5"), "0.0", "1234.5"},
        {Variant("12/31/2006"), "0.0", "12/31/2006"},
    };
    expectFormats(cases);
}

// Sections are separated by semicolons and serve positive, negative, zero and Null in that order.
// With two sections zero uses the first. A negative number in its own section loses its sign, so
// the section must supply a sign or brackets: -5.5 under (0.00) gives (5.50). An empty negative
// section falls back to the first with a minus in front, as -$5 shows.
TEST(VbFormat, SectionsServePositiveNegativeZeroAndNull)
{
    // Each doubled backslash is a single one in the picture, where it makes the next character a
    // literal. The words Zero and Null are spelt that way so that none of their letters is taken
    // for a format character.
    const char* four = "0.00;(0.00);\\Z\\e\\r\\o;\\N\\u\\l\\l";
    // Null needs the fourth section. With only three it prints nothing, and it does not fall back
    // to the zero section.
    const Case cases[] = {
        {Variant(1), "\"pos\";\"neg\"", "pos"},
        {Variant(0), "\"pos\";\"neg\"", "pos"},
        {Variant(-1), "\"pos\";\"neg\"", "neg"},
        {Variant(0), "\"pos\";\"neg\";\"zero\"", "zero"},
        {Variant(-1), "\"pos\";\"neg\";\"zero\"", "neg"},
        {Variant(1), "#;-#", "1"},
        {Variant(-1), "#;-#", "-1"},
        {Variant(-1234), "$#,##0;($#,##0)", "($1,234)"},
        {Variant(1234), "$#,##0;($#,##0)", "$1,234"},
        {Variant(0), "$#,##0;;\\Z\\e\\r\\o", "Zero"},
        {Variant(-5), "$#,##0;;\\Z\\e\\r\\o", "-$5"},
        {Variant(5.5), four, "5.50"},
        {Variant(-5.5), four, "(5.50)"},
        {Variant(0), four, "Zero"},
        {Variant::null(), four, "Null"},
        {Variant::null(), "0.00;(0.00);\\Z\\e\\r\\o", ""},
        {Variant("-2"), four, "(2.00)"},
    };
    expectFormats(cases);
}

TEST(VbFormat, DateTokensPrintAsVb)
{
    const Variant noon(2.525);   // Monday 1900-01-01 12:36:00
    const Variant late(2.725);   // Monday 1900-01-01 17:24:00
    const Variant evening(at(2006, 12, 31, 22, 30, 5));  // a Sunday, day 365
    // The rows with mm settle when it means minutes: only when the last token before it is an
    // hour, whatever literals stand between them. In hh:mm :ss:mm the first mm is 36 and the
    // second is the month, 01; in hh:dd :mm:mm the day in between makes both of them months. A
    // following ss does not turn mm into minutes. nn is the minute wherever it stands. Weeks start
    // on Sunday and week 1 holds January 1, so Sunday, January 7, 2024 opens week 2.
    const Case cases[] = {
        {Variant(0.0), "w", "7"},  // 1899-12-30 is a Saturday; weeks start on Sunday
        {noon, "am/pm", "pm"},
        {noon, "AM/PM", "PM"},
        {noon, "A/P", "P"},
        {noon, "a/p", "p"},
        {noon, "AMPM", "PM"},
        {noon, "q", "1"},
        {noon, "d", "1"},
        {noon, "dd", "01"},
        {noon, "ddd", "Mon"},
        {noon, "dddd", "Monday"},
        {noon, "mmm", "Jan"},
        {noon, "mmmm", "January"},
        {noon, "y", "1"},
        {noon, "yy", "00"},
        {noon, "yyy", "001"},
        {noon, "yyyy", "1900"},
        {noon, "dd mm yyyy hh:mm:ss", "01 01 1900 12:36:00"},
        {noon, "dd mm yyyy mm", "01 01 1900 01"},
        {noon, "dd mm yyyy :mm", "01 01 1900 :01"},
        {noon, "dd mm yyyy hh:mm", "01 01 1900 12:36"},
        {noon, "mm mm", "01 01"},
        {noon, "mm :mm:ss", "01 :01:00"},
        {noon, "mm :ss:mm", "01 :00:01"},
        {noon, "hh:mm :ss:mm", "12:36 :00:01"},
        {noon, "hh:dd :mm:mm", "12:01 :01:01"},
        {noon, "dd:hh :mm:mm", "01:12 :36:01"},
        {noon, "hh :mm:mm", "12 :36:01"},
        {noon, "dd :mm:mm", "01 :01:01"},
        {noon, "dd :mm:nn", "01 :01:36"},
        {late, "hh:nn:ss A/P", "05:24:00 P"},
        {Variant(40531.0), "dddd", "Sunday"},
        {Variant(40531.0), "ddd", "Sun"},
        {evening, "q", "4"},
        {evening, "w", "1"},
        {evening, "ww", "53"},
        {Variant(at(2024, 1, 5)), "ww", "1"},
        {Variant(at(2024, 1, 7)), "ww", "2"},
        {evening, "y", "365"},
        {evening, "ddddd", "12/31/2006"},
        {evening, "dddddd", "Sunday, December 31, 2006"},
        {evening, "ttttt", "10:30:05 PM"},
        {evening, "c", "12/31/2006 10:30:05 PM"},
        {Variant(at(2006, 12, 31)), "c", "12/31/2006"},
        {evening, "\"Q\"q yyyy", "Q4 2006"},
        {evening, "\\d\\a\\y y", "day 365"},
        {evening, "mm/dd/yy", "12/31/06"},
        {Variant("39697.11"), "hh:mm", "02:38"},
        {Variant("39697.11"), "mm-dd-yy", "09-06-08"},
        {Variant("Dec 31, 2006"), "yyyy-mm-dd", "2006-12-31"},
        {Variant("tomorrow"), "yyyy-mm-dd", "tomorrow"},
    };
    expectFormats(cases);
}

TEST(VbFormat, TextPicturesPrintAsVb)
{
    const Variant testing("testing");
    // Characters fill the placeholders from the right. A spare @ prints a space and a spare &
    // prints nothing, so the seven letters of testing under eight @ get one leading space. An
    // exclamation mark fills from the left and moves the spaces to the end. In pictures made of
    // placeholders alone, text longer than the picture is still printed whole. A second section
    // takes over for Null and for an empty string.
    const Case cases[] = {
        {testing, "@", "testing"},
        {testing, "&", "testing"},
        {testing, "@@@@@@@@", " testing"},
        {testing, "@\\x@@@@@@@", " xtesting"},
        {testing, "&&&&&&&&", "testing"},
        {testing, "!&&&&&&&", "testing"},
        {testing, "&&&&&&&!", "testing"},
        {testing, ">&&", "TESTING"},
        {testing, "<&&", "testing"},
        {Variant("ab"), "@@@@", "  ab"},
        {Variant("ab"), "!@@@@", "ab  "},
        {Variant("ab"), "&&&&", "ab"},
        {Variant("Mixed Case"), ">", "MIXED CASE"},
        {Variant("Mixed Case"), "<", "mixed case"},
        {Variant(5), "@@@", "  5"},
        {Variant(""), "@;\\N\\o\\n\\e", "None"},
        {Variant::null(), "@;\\N\\o\\n\\e", "None"},
        {Variant("x"), "@;\\N\\o\\n\\e", "x"},
    };
    expectFormats(cases);
}

TEST(VbFormat, RefusesWhatIsNotReproducedWithError5)
{
    // Each has no single VB answer this stand-in can be sure of; it raises 5 rather than print a guess.
    const Case cases[] = {
        {Variant(-0.001), "0.00", ""},            // "-0.00" or "0.00"
        {Variant(0.001), "0;-0;\\Z\\e\\r\\o", ""},  // the positive or the zero section
        {Variant(), "0.00", ""},                  // Empty under a picture
        {Variant("2.5"), "hh:mm", ""},            // the number 2.5 or the time 2:05
        {Variant("abcdef"), "\\x@", ""},        // more characters than placeholders, among literals
        {Variant(1), "<&>&", ""},                 // both cases asked
        {Variant(1), "0;0;0;0;0", ""},            // five sections
        {Variant(at(2024, 1, 5, 13)), "hh Am/Pm", ""},
        {Variant(at(2024, 1, 5, 13)), "hh tt", ""},
        {Variant(at(2024, 1, 5)), "mm/dd/yyyy;0", ""},
        {Variant(12.5), ".00", ""},               // whole digits with no placeholder for them
        {Variant(1234), ",##0", ""},
        {Variant(1234), "0,\" K\"", ""},
        {Variant("12.50"), "General Number", ""},  // "12.50" or "12.5"
        {Variant(true), "General Number", ""},
        {Variant("&H80000000"), "0", ""},
    };
    // The expected column is only filler here, since just the error number is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.picture << "' case " << (&c - cases));
        // raisedError gives 0 when nothing is raised, so a picture that starts to print something
        // fails here. It catches only vb::RuntimeError; an exception of another type would end the
        // test.
        EXPECT_EQ(raisedError([&] { vb::Format(c.v, QString::fromUtf8(c.picture)); }),
                  vb::err::InvalidProcedureCall);
    }
    // A value out of a Date's range under a date picture, or text too large for a Double, is VB's overflow,
    // as CDate and CDbl are.
    EXPECT_EQ(raisedError([] { vb::Format(1e10, "yyyy"); }), vb::err::Overflow);
    // As text this is the day number 99999999, far past December 31, 9999, which is day 2958465.
    // So text goes through the same range check as the number above.
    EXPECT_EQ(raisedError([] { vb::Format(Variant("99999999"), "yyyy"); }), vb::err::Overflow);
    // The largest Double is about 1.8E+308, so this text is a well-formed number that cannot be
    // held. It must raise overflow and not be returned unchanged, as text that is no number is.
    EXPECT_EQ(raisedError([] { vb::Format(Variant("1e400"), "0"); }), vb::err::Overflow);
}
