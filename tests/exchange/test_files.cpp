// The exchange files' text: the code page, the export lines, the import's reading of lines and the
// search's match rule, apart from any window or database.
#include "exchange/export_format.h"
#include "exchange/import_lines.h"
#include "exchange/search_text.h"
#include "exchange/text_1252.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QBuffer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace exchange;

namespace {

// AppendWindows1252 adds to what the array already holds, so each call here starts with an empty
// one to get just the bytes of s.
QByteArray encoded(const QString& s)
{
    QByteArray out;
    AppendWindows1252(out, s);
    return out;
}

TEST(ExchangeText, EveryCharacterIsWrittenAndReadAsTheCodePageConversionDoes)
{
    // Runs through the 16-bit range one character at a time. Surrogates are skipped because half a
    // pair is no character; whole pairs are tried further down.
    for (int c = 0; c < 0x10000; ++c) {
        // The vb conversion takes a leading U+FEFF for a byte-order mark and drops it; the export writes it
        // as any other character the code page lacks.
        if (QChar::isSurrogate(static_cast<char32_t>(c)) || c == 0xFEFF)
            continue;
        const QString s(QChar(static_cast<char16_t>(c)));
        // Stops at the first difference, since a wrong table could otherwise report thousands. The
        // code point is printed because many of these characters cannot be shown.
        ASSERT_EQ(encoded(s), vb::toWindows1252(s)) << "U+" << std::hex << c;
        ASSERT_EQ(UpperText(s), vb::UCase(s)) << "U+" << std::hex << c;
    }
    // The opposite direction is small enough to check in one piece: all 256 byte values, including
    // those to which Windows-1252 assigns no character.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(FromWindows1252(all), vb::fromWindows1252(all));
    const QString beyond = QStringLiteral("a\U0001F600b\U00010428");  // an emoji, a Deseret letter with a capital
    EXPECT_EQ(encoded(beyond), vb::toWindows1252(beyond));
    EXPECT_EQ(UpperText(beyond), vb::UCase(beyond));
    // The checks above compare two conversions with each other. This one fixes literal bytes for
    // the characters the formats rely on most, so an error common to both would still show.
    EXPECT_EQ(encoded(QStringLiteral("\u00B7\u00B1\u20AC")), QByteArray("\xB7\xB1\x80"));
}

TEST(ExchangeText, StoredTextIsWrittenAsItsDecodedTextWouldBe)
{
    // The direct path converts stored UTF-8 without building a QString, and the other goes through
    // one. Both start with an "x" in the buffer to prove that the functions append and do not
    // overwrite.
    auto direct = [](const QByteArray& utf8) {
        QByteArray out("x");
        AppendUtf8AsWindows1252(out, utf8);
        return out;
    };
    auto viaText = [](const QByteArray& utf8) {
        QByteArray out("x");
        AppendWindows1252(out, QString::fromUtf8(utf8));
        return out;
    };
    QString every;
    for (int c = 1; c < 0x10000; ++c)
        if (!QChar::isSurrogate(static_cast<char32_t>(c)))
            every += QChar(static_cast<char16_t>(c));
    // A character beyond the 16-bit range takes four bytes in UTF-8. The plain text after it shows
    // that the conversion picks up at the right byte.
    every += QStringLiteral("\U0001F600end");
    EXPECT_EQ(direct(every.toUtf8()), viaText(every.toUtf8()));
    // Malformed sequences: a lone continuation byte, a cut sequence, an overlong one, a surrogate, too high.
    for (const QByteArray& bad : {QByteArray("a\x80" "b"), QByteArray("a\xC3"), QByteArray("\xC0\xAFz"),
                                 QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"), QByteArray("\xFF")})
        EXPECT_EQ(direct(bad), viaText(bad)) << bad.toHex().toStdString();
}

// ---- export lines ----------------------------------------------------------------------------------

QStringList companyValues(std::initializer_list<std::pair<int, QString>> set)
{
    // Fields are numbered from 1, as in the file, and fields not named stay empty. A number
    // outside 1 to 28 would index past the list. When a field is given twice the later value wins,
    // which the clash table uses to replace the name.
    QStringList values(28);
    for (const auto& [field, value] : set)
        values[field - 1] = value;
    return values;
}

TEST(ExchangeExportLines, ADelimitedCompanyLineHas28FieldsAndItsNotesOnOneLine)
{
    // The notes hold each kind of line break. The two CR LF pairs become 0xB1, including the one
    // at the end, while the lone CR and the lone LF are written unchanged. Fields 16 and 20 both
    // carry the picture path.
    const QStringList values = companyValues({{1, "A1"}, {2, "ACME"}, {16, "P.JPG"}, {17, "one\r\ntwo\rthree\nfour\r\n"}, {20, "P.JPG"}});
    QByteArray pipe, dot;
    ExportWriter(ExportType::Pipe, RecordKind::Company).row(pipe, values);
    ExportWriter(ExportType::MiddleDot, RecordKind::Company).row(dot, values);

    EXPECT_EQ(pipe, QByteArray("A1|ACME||||||||||||||P.JPG|one\xB1two\rthree\nfour\xB1|||P.JPG||||||||\r\n"));
    // 28 fields need 27 delimiters. The empty fields at the end keep theirs, since the import
    // counts fields and refuses a line with too few.
    EXPECT_EQ(pipe.count('|'), 27);
    // Holds because none of these values contains a pipe or a middle dot: the delimiter is then
    // the sole difference between the two formats.
    EXPECT_EQ(dot, QByteArray(pipe).replace('|', '\xB7'));
}

TEST(ExchangeExportLines, TheCommaFileQuotesOnlyTheValuesAReaderWouldSplit)
{
    // Two steps show in the table. A value starting with =, +, -, @, TAB or CR gets an apostrophe
    // unless it is a plain number: -2+3 becomes '-2+3 but -2E3 stays. Quotes are then added if it
    // holds a comma, a quote, a CR or an LF, so @SUM(1,2) becomes "'@SUM(1,2)" while '+1+2 stays
    // bare.
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"PLAIN", "PLAIN"}, {"O'NEIL `X`", "O'NEIL `X`"}, {"A, B", "\"A, B\""},
        {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""}, {"ONE\nTWO", "\"ONE\nTWO\""}, {"", ""},
        // A cell a spreadsheet would run as a formula is shown as text; a plain number stays one.
        {"=HYPERLINK(\"http://evil.example\",\"CLICK\")", "\"'=HYPERLINK(\"\"http://evil.example\"\",\"\"CLICK\"\")\""},
        {"+1+2", "'+1+2"}, {"@SUM(1,2)", "\"'@SUM(1,2)\""}, {"-2+3", "'-2+3"}, {"\tX", "'\tX"}, {"\rX", "\"'\rX\""},
        {"-3", "-3"}, {"+1.5", "+1.5"}, {"-2E3", "-2E3"}, {"1-2", "1-2"}, {"A=B", "A=B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // In the notes, which may hold a TAB and line breaks; any other field holding one is left out.
        QByteArray out;
        ExportWriter(ExportType::Comma, RecordKind::Contact).row(out, {"A1", "N", "", "", "", "", "", "", "", QString::fromUtf8(c.value)});
        EXPECT_EQ(out, QByteArray("A1,N,,,,,,,,") + c.written + "\r\n");
    }
    QByteArray notes;
    ExportWriter(ExportType::Comma, RecordKind::Contact).row(notes, {"A1", "N", "", "", "", "", "", "", "", "a,b\r\nc"});
    // The CR LF has already turned into 0xB1 here, so it is the comma that calls for the quotes.
    // The expected literal is split because the c after \xB1 would otherwise be read as part of
    // the escape.
    EXPECT_EQ(notes, QByteArray("A1,N,,,,,,,,\"a,b\xB1" "c\"\r\n"));
}

TEST(ExchangeExportLines, StoredValuesGiveTheLinesTheirTextGives)
{
    // One row with something for each rule: quotes and a comma, characters inside and outside the
    // code page, an empty value, line breaks in a one-line field, both delimiters, and notes to be
    // quoted. The omega alone rules it out for the three delimited types, so there the comparison
    // is mainly of the reported clash.
    const QStringList values{"A1", "SAY \"HI\", O'NEIL", "\u00DCBER\u20AC\u03A9", "", "one\r\ntwo\rthree\nfour\r\n",
                             "\u00B7|,", "x", "y", "z", "notes, \"quoted\"\r\nnext"};
    std::vector<QByteArray> stored;
    for (const QString& v : values)
        stored.push_back(v.toUtf8());
    // The views own nothing. The byte arrays they point into must stay alive and unchanged until
    // the last storedRow call.
    const std::vector<QByteArrayView> views(stored.begin(), stored.end());
    for (const ExportType type : {ExportType::Pipe, ExportType::Comma, ExportType::MiddleDot, ExportType::Xml}) {
        const ExportWriter writer(type, RecordKind::Contact);
        QByteArray fromText, fromStored;
        const auto textClash = writer.row(fromText, values);
        const auto storedClash = writer.storedRow(fromStored, views);
        EXPECT_EQ(fromStored, fromText) << static_cast<int>(type);
        EXPECT_EQ(textClash.has_value(), storedClash.has_value()) << static_cast<int>(type);
        // Both results are read only when both exist. A difference in that has just been reported,
        // and reading an empty optional is undefined.
        if (textClash && storedClash) {
            EXPECT_EQ(textClash->field, storedClash->field) << static_cast<int>(type);
        }
    }
}

TEST(ExchangeExportLines, ARowThatWouldReadBackShiftedIsLeftOutNamingItsField)
{
    using Holds = RowClash::Holds;
    // One value placed in one field of an otherwise plain row. Without a clashField the row is
    // expected to be carried, and holds is then not looked at.
    struct Case {
        ExportType type;
        int field;  // 1-based
        QString value;
        std::optional<int> clashField;
        Holds holds;
    } cases[] = {
        {ExportType::MiddleDot, 2, QStringLiteral("A\u00B7B"), 2, Holds::Delimiter},
        {ExportType::MiddleDot, 17, QStringLiteral("note \u00B7 dot"), 17, Holds::Delimiter},
        {ExportType::MiddleDot, 3, QStringLiteral("1 MAIN\r\nSUITE 2"), 3, Holds::LineBreak},
        {ExportType::MiddleDot, 2, QStringLiteral("A|B"), std::nullopt, {}},
        {ExportType::Pipe, 21, QStringLiteral("A|B"), 21, Holds::Delimiter},
        {ExportType::Pipe, 2, QStringLiteral("A\u00B7B"), std::nullopt, {}},
        {ExportType::Pipe, 17, QStringLiteral("one\r\ntwo"), std::nullopt, {}},  // the notes' line breaks become "\u00B1"
        {ExportType::Comma, 2, QStringLiteral("A,B|C\u00B7D \"E\""), std::nullopt, {}},
        {ExportType::Comma, 17, QStringLiteral("A,B\r\nC\rD\nE\tF"), std::nullopt, {}},
        // What the import refuses, and what the code page lacks, which would come back as "?".
        {ExportType::MiddleDot, 2, QStringLiteral("ACME\tSONS"), 2, Holds::Control},
        {ExportType::Pipe, 3, QStringLiteral("1 MAIN\rSUITE 2"), 3, Holds::Control},
        {ExportType::MiddleDot, 17, QStringLiteral("tab\there\rlone\nbreaks"), std::nullopt, {}},  // the notes may
        {ExportType::MiddleDot, 17, QStringLiteral("bell\x07"), 17, Holds::Control},
        {ExportType::MiddleDot, 2, QStringLiteral("OHM \u03A9"), 2, Holds::Unwritable},
        {ExportType::Pipe, 17, QStringLiteral("a note \U0001F600"), 17, Holds::Unwritable},
        {ExportType::MiddleDot, 2, QStringLiteral("Z\u00DCRICH \u20AC ?"), std::nullopt, {}},
        // The comma file quotes its delimiter and line breaks, yet could no more carry these as they are;
        // XML carries what the code page lacks as a reference, and nothing can carry a C0 control.
        {ExportType::Comma, 2, QStringLiteral("ACME\tOHM \u03A9"), 2, Holds::Control},
        {ExportType::Comma, 3, QStringLiteral("1 MAIN\r\nSUITE 2"), 3, Holds::Control},
        {ExportType::Comma, 2, QStringLiteral("\u0141\u00D3D\u0179"), 2, Holds::Unwritable},
        {ExportType::Comma, 17, QStringLiteral("bell\x07"), 17, Holds::Control},
        {ExportType::Xml, 2, QStringLiteral("BELL\x07"), 2, Holds::Control},
        {ExportType::Xml, 17, QStringLiteral("escape \x1B"), 17, Holds::Control},
        {ExportType::Xml, 2, QStringLiteral("\u0141\u00D3D\u0179 \U0001F600"), std::nullopt, {}},
        {ExportType::Xml, 17, QStringLiteral("tab\there\rlone\nbreaks\r\n"), std::nullopt, {}},
        {ExportType::Xml, 20, QStringLiteral("second\x01"), std::nullopt, {}},  // XML leaves this field out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // The table's field comes last, so it replaces the default name when it is field 2. Code
        // and name are otherwise filled, which leaves the tested value as the only possible reason
        // for a refusal.
        const QStringList values = companyValues({{1, "A1"}, {2, "ACME"}, {c.field, c.value}});
        std::vector<QByteArray> stored;
        for (const QString& v : values)
            stored.push_back(v.toUtf8());
        const ExportWriter writer(c.type, RecordKind::Company);
        // The buffer already holds eight bytes, like a file with earlier rows in it. An accepted
        // row must make it longer than 8; a refused one must leave it exactly as it was, even when
        // the clash lies in a late field such as the notes.
        QByteArray fromText("before\r\n"), fromStored("before\r\n");
        const auto textClash = writer.row(fromText, values);
        const auto storedClash = writer.storedRow(fromStored, std::vector<QByteArrayView>(stored.begin(), stored.end()));
        ASSERT_EQ(textClash.has_value(), c.clashField.has_value());
        ASSERT_EQ(storedClash.has_value(), c.clashField.has_value());
        if (!c.clashField) {
            EXPECT_GT(fromStored.size(), 8);
            continue;
        }
        EXPECT_EQ(fromText, "before\r\n") << "nothing of the row is written";
        EXPECT_EQ(fromStored, "before\r\n");
        // The table counts fields from 1 as the file does, while the clash reports a zero-based
        // index, so the name is 2 above and 1 here.
        EXPECT_EQ(storedClash->field, *c.clashField - 1);
        EXPECT_EQ(textClash->field, *c.clashField - 1);
        EXPECT_EQ(storedClash->holds, c.holds);
        EXPECT_EQ(textClash->holds, c.holds);
    }
    // The status names the column behind the zero-based index: 1 is Company_Name for a company, 2
    // is Title and 9 is Notes for a contact. For a contact the person's name is added, because the
    // code alone does not identify the row.
    EXPECT_EQ(RowClashStatus(RecordKind::Company, "A1", "ACME", {1, Holds::Delimiter}),
              "Company #A1 cannot be exported because its Company_Name holds the file's delimiter!");
    EXPECT_EQ(RowClashStatus(RecordKind::Contact, "A1", "ANN", {2, Holds::LineBreak}),
              "Company #A1, Name ANN cannot be exported because its Title holds a line break!");
    EXPECT_EQ(RowClashStatus(RecordKind::Company, "A1", "ACME", {1, Holds::Control}),
              "Company #A1 cannot be exported because its Company_Name holds a control character!");
    EXPECT_EQ(RowClashStatus(RecordKind::Contact, "A1", "ANN", {9, Holds::Unwritable}),
              "Company #A1, Name ANN cannot be exported because its Notes holds a character the file cannot hold!");
}

TEST(ExchangeExportLines, XmlIsWellFormedWithItsEncodingDeclared)
{
    const ExportWriter xml(ExportType::Xml, RecordKind::Contact);
    QByteArray out;
    // The category and the time are passed in as text, so this heading can be compared whole. The
    // two blanks after "Contact Export:" in the result are the heading's own and the one at the
    // front of the entry.
    xml.begin(out, " ALL CATEGORIES", "03/14/2024 02:05:09 pm");
    // In the notes both a CR LF and the character U+00B1, which stands for one in the delimited
    // files, become a blank. The omega becomes &#937;, a reference any XML reader resolves
    // whatever the encoding.
    xml.row(out, {"A1", "AT&T <SALES>", "", "", "", "", "", "", "", "x & y\r\nz\u00B1\u03A9"});
    // The returned clash is the only trace of the row. The expected text has a single record,
    // directly followed by the closing tag, so no half-written element may remain.
    EXPECT_TRUE(xml.row(out, {"B2", "BOB", "", "", "", "", "", "", "", "bell\x01"})) << "a row XML cannot carry is left out";
    xml.end(out);

    EXPECT_EQ(out, QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n"
                              "<conversion>Morv CMMS: Pellorin: Contact Export:  ALL CATEGORIES (03/14/2024 02:05:09 pm)\r\n"
                              "<record>\r\n<vendor_number>A1</vendor_number>\r\n<name>AT&amp;T &lt;SALES&gt;</name>\r\n"
                              "<title></title>\r\n<home></home>\r\n<work></work>\r\n<cellular></cellular>\r\n"
                              "<pager></pager>\r\n<email></email>\r\n<image></image>\r\n"
                              "<notes>x &amp; y z &#937;</notes>\r\n</record>\r\n</conversion>\r\n"));
}

TEST(ExchangeExportLines, XmlLeavesTheSecondPicturePathOut)
{
    QByteArray out;
    // Fields 16 and 20 get different paths to show which one is written. With the same path in
    // both, a writer taking the wrong one would pass unnoticed.
    ExportWriter(ExportType::Xml, RecordKind::Company).row(out, companyValues({{1, "A1"}, {16, "P1"}, {20, "P2"}}));
    EXPECT_EQ(out.count("<logopath>"), 1);
    EXPECT_TRUE(out.contains("<logopath>P1</logopath>"));
    EXPECT_FALSE(out.contains("P2"));
    EXPECT_EQ(out.count("</"), 28);  // 27 elements and the record's own
}

TEST(ExchangeExportLines, NoRowsGiveAnEmptyDelimitedFileAndXmlWithItsFrameOnly)
{
    // Delimited files have no heading and no closing line, so begin and end add nothing and an
    // export without rows is an empty file.
    for (const ExportType type : {ExportType::Pipe, ExportType::Comma, ExportType::MiddleDot}) {
        QByteArray out;
        ExportWriter w(type, RecordKind::Company);
        w.begin(out, "X", "now");
        w.end(out);
        EXPECT_TRUE(out.isEmpty());
    }
    QByteArray out;
    ExportWriter w(ExportType::Xml, RecordKind::Company);
    w.begin(out, "TOOLS", "now");
    w.end(out);
    // Three line ends: the XML declaration, the heading with the opening tag, and the closing tag.
    EXPECT_EQ(out.count("\r\n"), 3);
}

// ---- import lines ------------------------------------------------------------------------------------

QString dotted(const QStringList& fields) { return fields.join(QChar(0x00B7)); }

// A full line in which each field names its own position, so a value stored in the wrong column
// can be recognised. The overrides use zero-based indexes: f[15] and f[19] are fields 16 and 20,
// the two picture paths. Lower case and outer blanks are there for the import to treat.
QStringList companyFields()
{
    QStringList f;
    for (int i = 1; i <= 28; ++i)
        f << QStringLiteral("f%1").arg(i);
    f[0] = " a1 ";
    f[1] = "acme o'neil";
    f[15] = "first.jpg";
    f[16] = "  Line one\u00B1line two  ";
    f[19] = "c:\\second.jpg";
    f[21] = "4";
    f[22] = "  ";
    return f;
}

TEST(ExchangeImportLines, ACompanyLineGivesItsRowTreatedAsStored)
{
    const ParsedLine p = ParseImportLine(ImportKind::Company, dotted(companyFields()), 1);
    ASSERT_TRUE(p.record) << p.refusal.toStdString();
    const ImportRecord& r = *p.record;
    EXPECT_EQ(r.code, "A1");
    EXPECT_EQ(r.name, "ACME O'NEIL");
    // 28 fields give 27 values, because of the two picture paths just one has a column.
    ASSERT_EQ(r.values.size(), 27);
    const std::vector<ImportColumn>& cols = ImportColumns(ImportKind::Company);
    // Looks a value up by its column name, so the checks do not depend on the order of
    // ImportColumns. An unknown name gives a text that no expectation matches, not an index out of
    // range.
    auto value = [&](const char* column) {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name == QLatin1String(column))
                return r.values[static_cast<qsizetype>(i)];
        return QStringLiteral("<none>");
    };
    // The export's treatment in reverse: U+00B1 becomes CR LF again. The outer blanks are removed,
    // but unlike the name and the address the notes keep their case.
    EXPECT_EQ(value("Notes"), "Line one\r\nline two");
    EXPECT_EQ(value("Logo_Path"), "C:\\SECOND.JPG");  // field 20, not 16
    EXPECT_EQ(value("Address1"), "F3");
    EXPECT_EQ(value("Rating"), "4");
    EXPECT_EQ(value("xField1"), " ");  // an empty attribute is one blank
    EXPECT_EQ(value("xField2"), "F24");
}

TEST(ExchangeImportLines, SurplusFieldsEndInTheLastColumn)
{
    QStringList company = companyFields();
    company << "more" << "still";
    const ParsedLine c = ParseImportLine(ImportKind::Company, dotted(company), 1);
    ASSERT_TRUE(c.record);
    // Two fields too many are no reason for a refusal. They stay in the last column with their
    // delimiters, in capitals like the rest of that column.
    EXPECT_EQ(c.record->values.last(), QStringLiteral("F28\u00B7MORE\u00B7STILL"));

    // The dot inside the tenth value makes eleven fields of ten. The tenth is the notes, so the
    // text comes back whole and in its own case.
    const ParsedLine p = ParseImportLine(ImportKind::Contact, dotted({"a1", "ann", "", "", "", "", "", "", "", "note\u00B7more"}), 1);
    ASSERT_TRUE(p.record);
    EXPECT_EQ(p.record->values.last(), QStringLiteral("note\u00B7more"));
    EXPECT_EQ(p.record->values[8], QString());  // an empty picture path of a contact stays empty
}

TEST(ExchangeImportLines, ShortBlankOrTooWideLinesAreRefusedWithTheirStatusLine)
{
    // One character more than the 50 the City column takes, to test the limit at its edge.
    const QString tooLongCity = QString(51, QLatin1Char('X'));
    QStringList wide = companyFields();
    wide[4] = tooLongCity;
    QStringList noName = companyFields();
    // Blanks are trimmed before the check, so a name made of them counts as empty and is refused
    // like a missing one.
    noName[1] = "   ";
    QStringList noCode = companyFields();
    noCode[0] = "";
    struct Case {
        ImportKind kind;
        QString line;
        const char* status;
    } cases[] = {
        {ImportKind::Company, "", "Line 7 cannot be imported because it has only 1 of its 28 fields!"},
        {ImportKind::Company, "A1\u00B7ACME", "Line 7 cannot be imported because it has only 2 of its 28 fields!"},
        {ImportKind::Contact, dotted({"A1", "ANN", "", "", "", "", "", "", ""}), "Line 7 cannot be imported because it has only 9 of its 10 fields!"},
        {ImportKind::Company, dotted(noCode), "Line 7 cannot be imported because its company code is empty!"},
        {ImportKind::Company, dotted(noName), "Line 7 cannot be imported because its company name is empty!"},
        {ImportKind::Contact, dotted({"A1", "", "", "", "", "", "", "", "", ""}), "Line 7 cannot be imported because its contact name is empty!"},
        {ImportKind::Company, dotted(wide), "Company #A1 cannot be imported because its City is longer than 50 characters!"},
        {ImportKind::Contact, dotted({"A1234567890123", "ANN", "", "", "", "", "", "", "", ""}),
         "Company #A1234567890123, Name ANN cannot be imported because its VNum is longer than 12 characters!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The number passed in appears in the refusals where code or name cannot identify the
        // record. An empty line is one empty field, hence "only 1 of its 28". A value that is too
        // wide is reported by company code instead, in its treated form: " a1 " appears as A1.
        const ParsedLine p = ParseImportLine(c.kind, c.line, 7);
        EXPECT_FALSE(p.record);
        EXPECT_EQ(p.refusal, QString::fromUtf8(c.status));
    }
}

// A Windows-1252 line read straight from its bytes gives what the same line decoded gives: refusals,
// code, name and every value, for every byte in every kind of field.
TEST(ExchangeImportLines, ALineReadFromItsBytesGivesWhatItsDecodedTextGives)
{
    // Builds a line of plain fields v0, v1 and so on with one of them replaced. If the value
    // itself holds the byte 0xB7 the line gains fields, which is wanted: both readers must then
    // split it alike.
    const auto fields = [](int count, int at, const QByteArray& value) {
        QList<QByteArray> f;
        for (int i = 0; i < count; ++i)
            f << QByteArray("v") + QByteArray::number(i);
        f[at] = value;
        return f.join('\xB7');
    };
    // Lines that are odd as a whole: empty, a lone delimiter, too short, 300 delimiters, blank
    // fields, and no delimiter at all.
    QList<QByteArray> lines{"", "\xB7", "A1\xB7" "ACME", QByteArray(300, '\xB7'), " \xB7 \xB7 ", "a\xB1" "b"};
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        for (const int count : {10, 28}) {
            // each kind of field: code, name, a one-line field, the first picture path, the notes, an
            // attribute, the last field (which takes the rest of the line)
            for (const int at : {0, 1, 2, 9, 15, 16, 22, count - 1}) {
                // The positions are chosen for the 28-field line; those from 15 on do not exist in
                // the 10-field one.
                if (at >= count)
                    continue;
                // Each byte is tried alone, between letters with outer blanks, doubled, between
                // blanks, after 74 letters and 300 times over. That covers trimming, capitals that
                // need more bytes in UTF-8, and the width checks.
                lines << fields(count, at, one) << fields(count, at, "  x" + one + "y  ") << fields(count, at, one + one)
                      << fields(count, at, " " + one + " ") << fields(count, at, QByteArray(74, 'w') + one)
                      << fields(count, at, QByteArray(300, static_cast<char>(b)));
            }
        }
    }
    lines << fields(28, 1, "") << fields(28, 0, "   ") << fields(28, 22, "  ") << fields(10, 8, "")
          << fields(28, 16, "a\xB1\xB1 b\r\n\tc \xB1") << fields(28, 4, QByteArray(51, '\xE9')) << fields(28, 27, "x\xB7y\xB7")
          << fields(28, 5, "\x81\x8D\x8F\x90\x9D") << fields(28, 15, "\x01");
    for (const ImportKind kind : {ImportKind::Company, ImportKind::Contact}) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].toHex().toStdString());
            // Both calls get the same line number, because refusal texts can contain it and are
            // compared as a whole.
            const ParsedLine fast = ParseImportBytes(kind, lines[i], ImportEncoding::Windows1252, i + 1);
            const ParsedLine slow = ParseImportLine(kind, vb::fromWindows1252(lines[i]), i + 1);
            ASSERT_EQ(fast.refusal, slow.refusal);
            ASSERT_EQ(fast.record.has_value(), slow.record.has_value());
            if (!slow.record)
                continue;
            EXPECT_EQ(fast.record->code, slow.record->code);
            EXPECT_EQ(fast.record->name, slow.record->name);
            // The treated values lie one after another in a single UTF-8 buffer, with utf8Ends
            // marking where each one stops. Comparing the ends first makes sure that both records
            // have the same number of values before they are read by index.
            ASSERT_EQ(fast.record->utf8Ends, slow.record->utf8Ends);
            ASSERT_EQ(fast.record->utf8, slow.record->utf8);
            for (size_t v = 0; v < slow.record->utf8Ends.size(); ++v)
                ASSERT_EQ(QString::fromUtf8(fast.record->utf8Value(v)), slow.record->values[static_cast<qsizetype>(v)]);
        }
    }
}

class MemoryStore : public ImportStore {
public:
    QStringList codes, names, contacts;
    bool companyCodeExists(const QString& code) override { return codes.contains(code); }
    bool companyNameExists(const QString& name) override { return names.contains(name); }
    // A contact is identified by code and name together, joined with a slash. Lookups are exact,
    // so a record has to arrive in the treated form in which it is stored.
    bool contactExists(const QString& code, const QString& name) override { return contacts.contains(code + "/" + name); }
    void insert(const ImportRecord& r) override
    {
        if (r.kind == ImportKind::Company) {
            codes << r.code;
            names << r.name;
        } else {
            contacts << r.code + "/" + r.name;
        }
    }
};

TEST(ExchangeImportLines, TheDatabaseCheckRefusesWhatIsThereAlready)
{
    MemoryStore store;
    store.codes << "A1";
    store.names << "ACME";
    // The values are left empty: the check and the status texts are expected to work from kind,
    // code and name alone.
    auto record = [](ImportKind kind, const char* code, const char* name) { return ImportRecord{kind, code, name, {}}; };
    // Both the code and the name are taken here, and the code is the one reported. The next case
    // has a new code with the old name and reaches the name check, whose text gives the name
    // because the code is not at fault.
    EXPECT_EQ(CheckImportRecord(record(ImportKind::Company, "A1", "ACME"), store),
              "Company #A1 cannot be imported because company code already exists!");
    EXPECT_EQ(CheckImportRecord(record(ImportKind::Company, "B2", "ACME"), store),
              "Company ACME cannot be imported because the company name already exists!");
    // An empty text means that the record may be added.
    EXPECT_EQ(CheckImportRecord(record(ImportKind::Company, "B2", "BOLTS"), store), "");
    // The rule for a contact is the reverse of that for a company: its code has to exist already.
    // Z9 is unknown, so it is refused before its name matters.
    EXPECT_EQ(CheckImportRecord(record(ImportKind::Contact, "Z9", "ANN"), store),
              "Company #Z9 cannot be imported because company code doesn't exist!");
    store.contacts << "A1/ANN";
    EXPECT_EQ(CheckImportRecord(record(ImportKind::Contact, "A1", "ANN"), store),
              "Company #A1, Name ANN cannot be imported because the contact name already exists!");
    EXPECT_EQ(AddedStatus(record(ImportKind::Contact, "A1", "BOB")), "SUCCESS : Contact Added (Company #A1, Name BOB)");
    EXPECT_EQ(AddedStatus(record(ImportKind::Company, "B2", "BOLTS")), "SUCCESS : Company Added (Company #B2, Name BOLTS)");
}

QStringList readAll(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data is set before opening, as QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportLineReader reader(buffer);
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines << line;
    return lines;
}

TEST(ExchangeImportLines, LinesEndAtCrLfOnlyAndMayBeOfAnyLength)
{
    // An empty file has no lines, while a lone CR LF is one empty line. A CR LF at the end of the
    // file starts no further line, and a last line without one still counts.
    EXPECT_THAT(readAll(""), ::testing::IsEmpty());
    EXPECT_THAT(readAll("\r\n"), ::testing::ElementsAre(""));
    EXPECT_THAT(readAll("a\nb\rc\r\nd"), ::testing::ElementsAre("a\nb\rc", "d"));
    EXPECT_THAT(readAll("a\r\n\r\nb\r\n"), ::testing::ElementsAre("a", "", "b"));
    // No encoding was given, so the reader takes the bytes as Windows-1252. A CR at the very end
    // has no LF after it and therefore belongs to the text.
    EXPECT_THAT(readAll("\xB7\xB1\xDC\r"), ::testing::ElementsAre(QStringLiteral("\u00B7\u00B1\u00DC\r")));

    // A CR LF split across the reader's blocks, and a line longer than any block.
    const QByteArray longLine(200 * 1024 - 1, 'x');
    // The first line is 204799 bytes long, so its CR is the last byte of the first 200 KB and the
    // LF begins the next. The second line ends in a lone CR, which must be kept and makes it one
    // longer.
    const QStringList lines = readAll(longLine + "\r\n" + longLine + "\r");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), longLine.size());
    EXPECT_EQ(lines[1].size(), longLine.size() + 1);
}

// A device that gives `size` bytes of `fill` and then `tail`, without holding them.
class EndlessDevice : public QIODevice {
public:
    EndlessDevice(qint64 size, char fill, QByteArray tail) : size_(size), fill_(fill), tail_(std::move(tail)) {}
    qint64 largestRead = 0;

protected:
    qint64 readData(char* data, qint64 max) override
    {
        largestRead = std::max(largestRead, max);
        qint64 n = 0;
        // Works out each byte from its position, the fill first and then the tail. At the end the
        // loop does not run and 0 is returned, so reading on gives nothing more.
        for (; n < max && pos_ < size_ + tail_.size(); ++n, ++pos_)
            data[n] = pos_ < size_ ? fill_ : tail_[pos_ - size_];
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 size_;
    char fill_;
    QByteArray tail_;
    qint64 pos_ = 0;
};

TEST(ExchangeImportLines, ALineBeyondTheLimitIsSkippedInBlocksAndTheNextIsRead)
{
    // 64 MB without a line break, then a CR LF split from its CR by the block size, then a line.
    EndlessDevice device(64 * 1024 * 1024 - 1, '\r', "\nnext\r\nlast");
    device.open(QIODevice::ReadOnly);
    ImportLineReader reader(device);
    QString line;
    // A line over the limit is still reported as a line, with tooLong set and no text. The caller
    // can thus refuse it and keep its count of lines right. The fill is CR, so each byte looks
    // like the start of a line end, but only the last is followed by LF.
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_TRUE(reader.tooLong());
    EXPECT_EQ(line, "");
    ASSERT_TRUE(reader.readLine(line));
    // The flag describes the line just read and must not stick to the one after it.
    EXPECT_FALSE(reader.tooLong());
    EXPECT_EQ(line, "next");
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(reader.readLine(line));
    // Rules out a reader that finds the line end by asking for the whole 64 MB at once.
    EXPECT_LE(device.largestRead, 1024 * 1024) << "read in blocks, never the whole line";
}

TEST(ExchangeImportLines, TheEncodingIsUtf8OnlyWhenTheBytesAreUtf8BeyondAscii)
{
    // Plain ASCII reads the same in both encodings and is reported as Windows-1252. One malformed
    // sequence is enough to rule out UTF-8, while a byte-order mark alone counts as UTF-8 beyond
    // ASCII.
    struct Case {
        QByteArray bytes;
        ImportEncoding encoding;
    } cases[] = {
        {"PLAIN\r\n", ImportEncoding::Windows1252},
        {"Z\xC3\x9CRICH", ImportEncoding::Utf8},
        {"\xEF\xBB\xBF" "A", ImportEncoding::Utf8},
        {"Z\xDCRICH", ImportEncoding::Windows1252},
        {"A\xB7" "B", ImportEncoding::Windows1252},
        {"\xC3", ImportEncoding::Windows1252},                  // cut short
        {"\xC0\xAF", ImportEncoding::Windows1252},              // overlong
        {"\xED\xA0\x80", ImportEncoding::Windows1252},          // a surrogate
        {"\xF4\x90\x80\x80", ImportEncoding::Windows1252},      // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", ImportEncoding::Utf8},
        {QByteArray(70000, 'a') + "\xE2\x82\xAC", ImportEncoding::Utf8},  // a character across two blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(16).toHex().toStdString());
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(DetectImportEncoding(buffer), c.encoding);
        // Detection reads ahead and has to return to the start, or the reader that follows would
        // miss the beginning of the file.
        EXPECT_EQ(buffer.pos(), 0);
    }
    // The mark is dropped even when Windows-1252 is asked for, where its three bytes would
    // otherwise become letters at the front of the first code.
    for (const ImportEncoding encoding : {ImportEncoding::Utf8, ImportEncoding::Windows1252}) {
        QBuffer bom;
        bom.setData("\xEF\xBB\xBF" "A\r\nB");
        bom.open(QIODevice::ReadOnly);
        ImportLineReader reader(bom, encoding);
        QString line;
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line, "A") << "the byte-order mark is no part of the first line";
        ASSERT_TRUE(reader.readLine(line));
        EXPECT_EQ(line, "B");
    }
}

TEST(ExchangeImportLines, AReadThatFailsRaisesAnError)
{
    QBuffer closed;  // not open: every read fails
    ImportLineReader reader(closed);
    QString line;
    // An exception and not false, because false means the end of the file. A failing disk would
    // otherwise look like a complete, shorter import.
    EXPECT_THROW(reader.readLine(line), vb::RuntimeError);
}

// ---- search -----------------------------------------------------------------------------------------

TEST(ExchangeSearchText, AValueMatchesWhenItsUpperCaseHoldsTheText)
{
    struct Case {
        const char* typed;
        const char* value;
        bool found;
    } cases[] = {
        {"acme", "ACME TOOLS", true},   {"Tools", "acme tools", true},  {"TOOLS ", "ACME TOOLS", false},
        {" TOOLS", "ACME TOOLS", true}, {"", "ANY", true},              {"", "", false},
        {"X", "", false},               {"zürich", "ZÜRICH", true},     {"ZÜRICH", "zürich", true},
        {"strasse", "STRAßE", false},   {"mu", "µ", false},             {"ab", "xaxabx", true},
        {"aab", "aaab", true},          {"ı", "I", true},              {"I", "ı", true},
        {"abc", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + c.value);
        const SearchText text(QString::fromUtf8(c.typed));
        // The bytes are the stored UTF-8 and the other overload takes decoded text; both have to
        // agree. "aab" in "aaab" needs the search to step back after a partial match, since the
        // hit starts at the second letter.
        EXPECT_EQ(text.foundIn(QByteArrayView(c.value)), c.found);
        EXPECT_EQ(text.foundIn(QString::fromUtf8(c.value)), c.found);
        // States the rule once more with the platform's own capitals and a plain search, so a
        // wrong entry in the table is caught as well as a wrong result.
        EXPECT_EQ(c.found, !QString::fromUtf8(c.value).isEmpty() &&
                               vb::UCase(QString::fromUtf8(c.value)).contains(vb::UCase(QString::fromUtf8(c.typed))));
    }
}

}  // namespace
