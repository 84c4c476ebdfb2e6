/*
 * Checks the VB text functions: reading numbers from text, trimming, case, slicing, Windows-1252
 * codes and line reading. Most tests walk a table of cases, and SCOPED_TRACE names the row that
 * failed. Non-ASCII text is written as UTF-8 and goes through u() before it reaches a vb function,
 * while code page bytes are passed raw. Calls that must fail are checked by VB error number,
 * through raisedError or by catching vb::RuntimeError.
 */
#include "platform/vb/variant.h"

#include "platform/vb/raises.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TEST(VbText, ValReadsTheLeadingNumber)
{
    // Blanks, tabs and line feeds are skipped even between digits, so "1\t2\n3" reads as 123.
    // Reading stops at the first character that cannot continue the number: "12.34.56" gives
    // 12.34, and "2e" gives 2 because its exponent has no digits. Text with no leading number
    // gives 0, not an error.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},          {"12pt", 12},     {"  42", 42},      {" 1 2", 12},     {"-3.5x", -3.5},
        {"abc", 0},       {"+7", 7},        {".5", 0.5},       {"1.5e2x", 150},  {"2e", 2},
        {"1\t2\n3", 123}, {"- 4", -4},      {"--3", 0},        {"12.34.56", 12.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vb::Val(u(c.text)), c.expected);
    }
}

TEST(VbText, ValReadsHexAndOctalAsVbLiterals)
{
    // Up to 16 bits without a suffix is a signed Integer, so &HFFFF is 65535 - 65536 = -1. A
    // trailing & makes it a Long and keeps 65535, and &H10000 no longer fits 16 bits, so it stays
    // positive.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"&HFF", 255},        {"&hff", 255},       {"&HFFFF", -1}, {"&H8000", -32768}, {"&H7FFF", 32767},
        {"&HFFFF&", 65535},   {"&H10000", 65536}, {"&O17", 15},   {"&o777", 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vb::Val(u(c.text)), c.expected);
    }
}

TEST(VbText, ValOfANumberTooLargeForADoubleIsOverflow)
{
    EXPECT_EQ(raisedError([] { vb::Val("1e400"); }), vb::err::Overflow);
    EXPECT_EQ(raisedError([] { vb::Val("-1D309"); }), vb::err::Overflow);
    EXPECT_EQ(raisedError([] { vb::Val(QString(400, u'9')); }), vb::err::Overflow);
    // Only the large end raises: a value too small for a Double quietly becomes 0, and the largest
    // finite Double must still be accepted.
    EXPECT_DOUBLE_EQ(vb::Val("1e-400"), 0);
    EXPECT_DOUBLE_EQ(vb::Val("1.7976931348623157e308"), 1.7976931348623157e308);
    // Wider than a Long: VB's reading is not reproduced.
    EXPECT_EQ(raisedError([] { vb::Val("&H100000000"); }), vb::err::InvalidProcedureCall);
}

TEST(VbText, TrimRemovesBlanksOnly)
{
    // Only the space character goes. A tab or line end stays and also shields what lies before it,
    // so RTrim of " a\r\n " drops just the last space.
    struct Case {
        const char* text;
        const char* trim;
        const char* ltrim;
        const char* rtrim;
    } cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
        {" a\r\n ", "a\r\n", "a\r\n ", " a\r\n"},
        {"   ", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vb::Trim(u(c.text)), u(c.trim));
        EXPECT_EQ(vb::LTrim(u(c.text)), u(c.ltrim));
        EXPECT_EQ(vb::RTrim(u(c.text)), u(c.rtrim));
    }
}

TEST(VbText, CaseFoldsWindows1252Letters)
{
    // ÿ has its capital Ÿ in the code page and must change, while ß, ƒ and µ stay as they are
    // because the page holds no single capital for them.
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"abc xyz 1", "ABC XYZ 1", "abc xyz 1"},
        {"é", "É", "é"},
        {"Ñ", "Ñ", "ñ"},
        {"š", "Š", "š"},
        {"Ž", "Ž", "ž"},
        {"œ", "Œ", "œ"},
        {"ÿ", "Ÿ", "ÿ"},
        {"Ÿ", "Ÿ", "ÿ"},
        {"àÞø", "ÀÞØ", "àþø"},
        {"ß", "ß", "ß"},
        {"ƒ", "ƒ", "ƒ"},
        {"µ", "µ", "µ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vb::UCase(u(c.text)), u(c.upper));
        EXPECT_EQ(vb::LCase(u(c.text)), u(c.lower));
    }
}

TEST(VbText, TakesPartsOfText)
{
    // Positions count from 1: Mid("Hello", 2, 3) takes characters 2 to 4, "ell". A length past the
    // end is cut short, and a start past the end gives empty text.
    struct Case {
        QString actual;
        const char* expected;
    } cases[] = {
        {vb::Left("Hello", 2), "He"},
        {vb::Left("Hello", 9), "Hello"},
        {vb::Right("Hello", 3), "llo"},
        {vb::Right("Hello", 0), ""},
        {vb::Mid("Hello", 2), "ello"},
        {vb::Mid("Hello", 2, 3), "ell"},
        {vb::Mid("Hello", 5, 10), "o"},
        {vb::Mid("Hello", 6), ""},
        {vb::Mid("Hello", 99, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, u(c.expected));
    }
    // The unary plus turns each lambda into a plain function pointer, which gives the braced list
    // the single element type it needs.
    for (const auto& call : {+[] { vb::Mid("Hello", 0); }, +[] { vb::Left("Hello", -1); },
                             +[] { vb::Right("Hello", -1); }, +[] { vb::Chr(256); }, +[] { vb::Asc(""); }}) {
        try {
            call();
            ADD_FAILURE() << "no error raised";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), vb::err::InvalidProcedureCall);
        }
    }
}

TEST(VbText, ChrAndAscUseWindows1252Codes)
{
    struct Case {
        int code;
        const char* character;
    } cases[] = {
        {65, "A"}, {9, "\t"}, {0x80, "€"}, {0x8A, "Š"}, {0x93, "“"}, {0x9F, "Ÿ"}, {0xE9, "é"}, {0xFF, "ÿ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(vb::Chr(c.code), u(c.character));
        EXPECT_EQ(vb::Asc(u(c.character) + "xyz"), c.code);
    }
    // A character outside the code page gets the code of a question mark, 63.
    EXPECT_EQ(vb::Asc(u("Ω")), '?');
}

TEST(VbText, Windows1252RoundTripsEveryDefinedByte)
{
    const QList<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (undefined.contains(b))
            continue;
        SCOPED_TRACE(b);
        const QByteArray bytes(1, static_cast<char>(b));
        const QString text = vb::fromWindows1252(bytes);
        ASSERT_EQ(text.size(), 1);
        // Decoding as Latin-1 would turn 0x80 to 0x9F into control characters, which this catches.
        EXPECT_FALSE(text[0].category() == QChar::Other_Control);
        EXPECT_EQ(vb::toWindows1252(text), bytes);
    }
    // The space after \xE9 also ends the escape, which would otherwise take in any hex digits that
    // follow.
    EXPECT_EQ(vb::fromWindows1252("caf\xE9 \x80"), u("café €"));
    EXPECT_EQ(vb::toWindows1252(u("Ω €")), QByteArray("? \x80"));
}

// The code page's own table gives what the system's converter gives, byte for byte and character for
// character, the unassigned bytes and the characters it lacks included.
TEST(VbText, Windows1252TableAgreesWithTheSystemConverter)
{
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    QStringDecoder decoder("windows-1252");
    ASSERT_TRUE(decoder.isValid());
    const QString decoded = decoder(all);
    EXPECT_EQ(vb::fromWindows1252(all), decoded);
    EXPECT_EQ(vb::fromWindows1252(QByteArray()), QString());
    QStringDecoder emptyDecoder("windows-1252");
    // QString's == treats null and empty as equal, so nullness is compared on its own.
    EXPECT_EQ(vb::fromWindows1252(QByteArray()).isNull(), QString(emptyDecoder(QByteArray())).isNull());

    for (char32_t c = 0; c < 0x10000; ++c) {
        // Surrogate halves are not characters by themselves; a lone one is tried below.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        // A new encoder for each character keeps one failure from showing in hasError for the
        // next.
        QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
        const QByteArray expected = encoder(one);
        ASSERT_EQ(vb::toWindows1252(one), encoder.hasError() ? QByteArray("?") : expected) << int(c);
    }
    // The emoji takes two UTF-16 units but must give one question mark, and the lone surrogate
    // gives another.
    const QString mixed = u("a\U0001F600b") + QChar(0xD800) + u("\u20AC");
    EXPECT_EQ(vb::toWindows1252(mixed), QByteArray("a?b?\x80"));
}

TEST(VbText, LineReaderReadsAsLineInput)
{
    // CR, LF and CR LF each end a line, with CR LF counted once. In "a\r\n\r\n\n\rb" the ends are
    // CR LF, CR LF, LF and CR, which leaves three empty lines between a and b. A final terminator
    // adds no extra line.
    struct Case {
        const char* name;
        QByteArray data;
        QStringList lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"no final terminator", "a\r\nb", {"a", "b"}},
        {"empty lines", "a\r\n\r\n\n\rb", {"a", "", "", "", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"only a terminator", "\r\n", {""}},
        {"nothing", "", {}},
        {"Windows-1252", "caf\xE9\r\n", {u("café")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vb::LineReader reader(c.data);
        QStringList lines;
        while (!reader.atEnd())
            lines << reader.readLine();
        EXPECT_EQ(lines, c.lines);
        try {
            reader.readLine();
            ADD_FAILURE() << "read past the end";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), vb::err::InputPastEndOfFile);
        }
    }
}
