// The export screen as an administrator uses it: the choice of records, the checks, the four formats
// byte for byte, and what a failure leaves.
#include "exchange_fixture.h"

#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "exchange/exchange.h"
#include "exchange/frmExport.h"
#include "platform/dao/dao.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// The blank at the front belongs to the entry. The choose helper compares whole strings, so a copy
// without the blank would match nothing. The opening test expects the entry ahead of the category
// names.
const QString kAll = QStringLiteral(" ALL CATEGORIES");

// Awkward values: apostrophes and backticks, "&" and "<", commas and quotes, CR LF and a lone LF in
// notes, letters outside ASCII, Null columns.
const FullCompany kAcme{
    "A1", "ACME & SONS", "1 O`NEIL'S WAY", "<SUITE 5>", "ZÜRICH", "ZH", "8001", "SWITZERLAND", "555-0100",
    "555-0101", "555-0102", "555-0103", "555-0104", "WWW.ACME.EXAMPLE", "INFO@ACME.EXAMPLE", "C:\\PICS\\ACME.JPG",
    "Call Ann's desk\r\nOpen 8-5 & Sat", "03/14/2024", "ANN O`HARA", "VENDORS", "4", "X1", "X2", "X3", "X4", "X5", "X6"};
// The values are positional. After the first address line come thirteen unset columns, so that the
// next text lands in the notes. A member added to FullCompany in between would shift what follows
// without a compile error. The trailing x1 to x6 are left off and so stay Null.
const FullCompany kBolts{"B2", "BOLTS, INC.", "2 MAIN ST, UNIT 4", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                         "Say \"hi\"\nthen go", "01/02/2023", "BOB", "GENERAL", "2"};
// Designated names keep this sparse row readable. The euro sign lies outside Latin-1 yet has a
// place in Windows-1252, byte 0x80, which tells the two encodings apart.
const FullCompany kCranes{.code = "C3", .name = "CRANES \u20AC CO", .category = "INACTIVE"};
// Filled by position as well: after the title, home is Null, the number is the work one, cellular
// and pager are Null, then follow e-mail, photo and notes. The notes hold CR LF and angle
// brackets, so one person exercises both the delimited and the XML treatment.
const FullPerson kAnn{"A1", "ANN O`HARA", "BUYER & PLANNER", {}, "555-0110", {}, {}, "ANN@ACME.EXAMPLE", "NONE",
                      "Prefers mail\r\n<urgent> only"};
const FullPerson kBob{"B2", "BOB", "OWNER"};

// The values of each company's line, Null as empty, the notes on one line.
const QStringList kAcmeLine{"A1", "ACME & SONS", "1 O`NEIL'S WAY", "<SUITE 5>", "ZÜRICH", "ZH", "8001", "SWITZERLAND",
                            "555-0100", "555-0101", "555-0102", "555-0103", "555-0104", "WWW.ACME.EXAMPLE",
                            "INFO@ACME.EXAMPLE", "C:\\PICS\\ACME.JPG", "Call Ann's desk\u00B1Open 8-5 & Sat",
                            "03/14/2024", "ANN O`HARA", "C:\\PICS\\ACME.JPG", "VENDORS", "4", "X1", "X2", "X3", "X4",
                            "X5", "X6"};
// There are 28 values although the record has 27 columns, because the picture path is written as
// field 16 and again as field 20. The lone LF in the notes stays as it is; a CR LF would become
// U+00B1, as in the line above.
const QStringList kBoltsLine{"B2", "BOLTS, INC.", "2 MAIN ST, UNIT 4", "", "", "", "", "", "", "", "", "", "", "", "", "",
                             "Say \"hi\"\nthen go", "01/02/2023", "BOB", "", "GENERAL", "2", "", "", "", "", "", ""};
const QStringList kCranesLine{"C3", "CRANES \u20AC CO", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                              "", "", "INACTIVE", "", "", "", "", "", "", ""};

// Expected bytes come from the platform's own conversion and not from the exchange code, so the
// two can disagree. test_files.cpp compares them character by character.
QByteArray cp1252(const QString& s) { return vb::toWindows1252(s); }

// Builds the expected file of a delimited export. The last row ends in CR LF like the others, and
// no rows give an empty array. The delimiter is converted with the row, so U+00B7 becomes the
// single byte 0xB7. Nothing is quoted here: a caller expecting a comma file must pass its values
// already quoted.
QByteArray lines(const std::vector<QStringList>& rows, const QString& delimiter)
{
    QByteArray out;
    for (const QStringList& row : rows)
        out += cp1252(row.join(delimiter) + QStringLiteral("\r\n"));
    return out;
}

// Stocks the site with one company each in VENDORS, GENERAL and INACTIVE, two people, and a TOOLS
// category that no company uses. A test calls startBrowsing and then drives the screen through
// openExport or runExport, reading the boxes, the log and the file afterwards. Companies a test
// needs besides these are added before startBrowsing.
class ExportTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the rows below go into the site it prepares.
        ExchangeTest::SetUp();
        addCategory(QStringLiteral("VENDORS"));
        addCategory(QStringLiteral("TOOLS"));
        // Companies and people go in backwards, C3 before B2 before A1 and B2 before A1. The
        // expected files run in ascending order of code, so a test comparing whole files also
        // shows that the export sorts and does not follow the order of insertion.
        addCompany(kCranes);
        addCompany(kBolts);
        addCompany(kAcme);
        addPerson(kBob);
        addPerson(kAnn);
    }

    // Picks an entry by its exact text instead of its position, so a category added by a test
    // cannot shift the choice. A missing entry is a non-fatal failure: the test runs on with
    // nothing chosen, and box checks further down may then fail as a consequence.
    static void choose(forms::ComboBox& combo, const QString& text)
    {
        for (int i = 0; i < combo.listCount(); ++i)
            if (combo.list(i) == text)
                return forms::testing::choose(combo, i);
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    // Opens the export screen from the administration screen and lets `use` work in it.
    void openExport(std::function<void(frmExport&)> use)
    {
        // The callback has to be queued before the screen opens, because the screen is modal and
        // the callback does its work while the opening call is still running. That is also why
        // callers can capture their locals by reference.
        modals.onNext<frmExport>(std::move(use));
        OpenDataExport(main().Picture1.picture());
    }

    // An export as a user runs it: records, category, file name and type chosen, then the run button.
    void runExport(bool contacts, const QString& category, const QString& file, const QString& type)
    {
        // With contacts set, the category argument is ignored. An empty category or type leaves
        // that box without a choice, which is how the missing-field test reaches each check.
        openExport([&](frmExport& f) {
            if (contacts)
                forms::testing::click(f.Option2);
            else if (!category.isEmpty())
                choose(f.Combo1, category);
            forms::testing::type(f.Text1, file);
            if (!type.isEmpty())
                choose(f.Combo2, type);
            // Whatever boxes the run raises are answered by the script during this click, so a
            // test queues its answers before calling runExport. A successful run closes the
            // screen; after a failed one it is still open.
            f.Command3.click();
        });
    }
};

TEST_F(ExportTest, OpeningListsTheCategoriesAndTheTypesWithNothingChosen)
{
    startBrowsing();
    // Puts the main window on a single category first. Otherwise the last check of this test, that
    // opening the export returns it to the all-categories entry, could pass without any reload.
    main().Combo1.setText(QStringLiteral("VENDORS"));
    openExport([&](frmExport& f) {
        EXPECT_EQ(f.caption(), "Data Export");
        EXPECT_TRUE(f.Option1.value());
        // SetUp adds just VENDORS and TOOLS as categories, yet GENERAL and INACTIVE are expected
        // too, in alphabetical order after the entry with the leading blank.
        EXPECT_THAT(entries(f.Combo1), ElementsAre(kAll, "GENERAL", "INACTIVE", "TOOLS", "VENDORS"));
        EXPECT_EQ(f.Combo1.listIndex(), -1);
        EXPECT_THAT(entries(f.Combo2), ElementsAre("Comma-delimited file", "Morv export file", "Pipe-delimited file", "XML file"));
        EXPECT_EQ(f.Combo2.listIndex(), -1);
        EXPECT_EQ(f.Text1.text(), "");
        EXPECT_TRUE(f.Picture3.picture().toImage() == main().Picture1.picture().toImage());
        EXPECT_EQ(main().Combo1.text(), kAll);  // opening reloads the main window's categories
    });
}

TEST_F(ExportTest, EachTypeWritesItsBytesAndReportsSuccess)
{
    startBrowsing();
    const std::vector<QStringList> rows{kAcmeLine, kBoltsLine, kCranesLine};
    // The comma file differs from the other two only where a value needs quotes. Of the three
    // companies that is BOLTS alone: its name and address hold commas, and its notes hold quotes
    // and a line break. Index 16 is field 17, the notes.
    QStringList commaAcme = kAcmeLine;
    QStringList commaBolts = kBoltsLine;
    commaBolts[1] = "\"BOLTS, INC.\"";
    commaBolts[2] = "\"2 MAIN ST, UNIT 4\"";
    // Each inner quote is doubled and the whole value wrapped, so Say "hi" becomes "Say ""hi""".
    // The LF stays inside the quotes, which means this one record spans two physical lines.
    commaBolts[16] = "\"Say \"\"hi\"\"\nthen go\"";
    struct Case {
        const char* type;
        QByteArray bytes;
    } cases[] = {
        {"Pipe-delimited file", lines(rows, "|")},
        {"Morv export file", lines(rows, QStringLiteral("\u00B7"))},
        {"Comma-delimited file", lines({commaAcme, commaBolts, kCranesLine}, ",")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString file = path(QStringLiteral("out.txt"));
        // The recorder keeps its boxes from one run to the next. Without clearing it, the count of
        // one and the index 0 below would refer to the first type's box.
        boxes.clear();
        runExport(false, kAll, file, c.type);

        EXPECT_EQ(fileBytes(file), c.bytes);
        // Fatal on purpose, here and in the other tests: asked(0) below needs a recorded box.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Success");
        EXPECT_EQ(boxes.asked(0).text, "Data export completed successfully.");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
        EXPECT_EQ(modals.leftOpen(), 0);  // the screen closed itself
    }
    // The loop writes each type to the same name, so by now the file holds the last case, the
    // comma export. The three byte checks do not depend on the delimiter: U+00DC as 0xDC, the
    // notes' CR LF as 0xB1 and the euro sign as 0x80.
    const QByteArray pipe = fileBytes(path(QStringLiteral("out.txt")));
    EXPECT_TRUE(pipe.contains("Z\xDCRICH"));
    EXPECT_TRUE(pipe.contains("desk\xB1Open"));
    EXPECT_TRUE(pipe.contains("CRANES \x80 CO"));
    EXPECT_THAT(hostLog(), Contains("Performed data export. (Pellorin)"));
}

TEST_F(ExportTest, ARowHoldingTheDelimiterIsLeftOutAndNamedBeforeTheFileIsKept)
{
    // D4 holds the middle dot in a one-line field and E5 in its notes, to show that the notes get
    // no exemption from the delimiter rule. Both share GENERAL with BOLTS, which has no dot and
    // must survive.
    addCompany({.code = "D4", .name = QStringLiteral("DOT\u00B7WORKS"), .category = "GENERAL"});
    addCompany({.code = "E5", .name = "EAST", .notes = QStringLiteral("a \u00B7 b"), .category = "GENERAL"});
    startBrowsing();
    const QString file = path(QStringLiteral("dots.txt"));
    // A file from an earlier run makes the No answer testable: its content has to be untouched, so
    // the new export may replace it only after the question is answered.
    writeFile(file, "earlier export\r\n");

    boxes.answerNext(forms::vbNo);
    runExport(false, QStringLiteral("GENERAL"), file, QStringLiteral("Morv export file"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Data Export");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_EQ(boxes.asked(0).text,
              "These records cannot be exported: the file would read them back shifted.\r\n\r\n"
              "Company #D4 cannot be exported because its Company_Name holds the file's delimiter!\r\n"
              "Company #E5 cannot be exported because its Notes holds the file's delimiter!\r\n\r\n"
              "Save the file without them?");
    EXPECT_EQ(fileBytes(file), "earlier export\r\n") << "a No keeps no file";
    EXPECT_THAT(hostLog(), Not(Contains("Performed data export. (Pellorin)")));

    boxes.clear();
    boxes.answerNext(forms::vbYes);
    runExport(false, QStringLiteral("GENERAL"), file, QStringLiteral("Morv export file"));
    // After a Yes the file holds BOLTS alone and has replaced the earlier content. Two boxes are
    // counted, the question and then the success message.
    EXPECT_EQ(fileBytes(file), lines({kBoltsLine}, QStringLiteral("\u00B7")));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).text, "Data export completed successfully.");
    EXPECT_THAT(hostLog(), Contains("Company #D4 cannot be exported because its Company_Name holds the file's delimiter! (Pellorin)"));

    // The pipe file carries the middle dot as any other character.
    boxes.clear();
    // No answer is queued for this run, since no question is expected. The same two rows are
    // harmless once the delimiter is the pipe, so the single box is the success message.
    runExport(false, QStringLiteral("GENERAL"), file, QStringLiteral("Pipe-delimited file"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_TRUE(fileBytes(file).contains("DOT\xB7WORKS"));
}

TEST_F(ExportTest, ARowTheFileCannotHoldIsLeftOutAndNamedBeforeTheFileIsKept)
{
    // Three different obstacles: the Greek omega has no place in Windows-1252, a TAB is a control
    // character in a one-line field, and the middle dot in F6 matters only to the Morv file.
    addCompany({.code = "D4", .name = QStringLiteral("OHM \u03A9 WORKS"), .category = "GENERAL"});
    addCompany({.code = "E5", .name = QStringLiteral("EAST\tWEST"), .category = "GENERAL"});
    addCompany({.code = "F6", .name = "FARM", .notes = QStringLiteral("a \u00B7 b"), .category = "GENERAL"});
    startBrowsing();
    const QString file = path(QStringLiteral("out.txt"));
    writeFile(file, "earlier export\r\n");

    for (const char* type : {"Morv export file", "Pipe-delimited file"}) {
        SCOPED_TRACE(type);
        boxes.clear();
        boxes.answerNext(forms::vbNo);
        runExport(false, QStringLiteral("GENERAL"), file, QString::fromLatin1(type));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Data Export");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
        // Only the start and the end of the text are compared, because the middle differs by type:
        // the Morv run has to name F6 as well, the pipe run does not. The opening sentence is the
        // one about what the file cannot hold, even when a delimiter clash is among the refusals.
        EXPECT_TRUE(boxes.asked(0).text.startsWith(
            "These records cannot be exported: the file cannot hold them as they are.\r\n\r\n"
            "Company #D4 cannot be exported because its Company_Name holds a character the file cannot hold!\r\n"
            "Company #E5 cannot be exported because its Company_Name holds a control character!\r\n"))
            << boxes.asked(0).text.toStdString();
        EXPECT_TRUE(boxes.asked(0).text.endsWith("\r\n\r\nSave the file without them?"));
        EXPECT_EQ(fileBytes(file), "earlier export\r\n") << "a No keeps no file";
    }
    EXPECT_THAT(hostLog(), Not(Contains("Performed data export. (Pellorin)")));

    boxes.clear();
    boxes.answerNext(forms::vbYes);
    runExport(false, QStringLiteral("GENERAL"), file, QStringLiteral("Pipe-delimited file"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).text, "Data export completed successfully.");
    // Searching for the code with its pipe finds a row by its first field. D4 and E5 must be
    // missing as whole rows, not written with a replaced character.
    const QByteArray kept = fileBytes(file);
    EXPECT_FALSE(kept.contains("D4|")) << "no row comes back with a \"?\"";
    EXPECT_FALSE(kept.contains("E5|"));
    EXPECT_TRUE(kept.contains("F6|FARM|")) << "the pipe file carries the middle dot";
    EXPECT_THAT(hostLog(), Contains("Company #E5 cannot be exported because its Company_Name holds a control character! (Pellorin)"));

}

TEST_F(ExportTest, TheCommaAndXmlFilesLeaveOutAndNameTheRowsTheyCannotCarryAsTheyAre)
{
    // The first and last letters of this name, U+0141 and U+0179, are missing from Windows-1252,
    // while U+00D3 is there. XML therefore writes &#321; then the byte 0xD3, then D and &#377;,
    // whereas the comma file has to refuse the row.
    addCompany({.code = "D4", .name = QStringLiteral("\u0141\u00D3D\u0179 WORKS"), .category = "GENERAL"});
    addCompany({.code = "E5", .name = QStringLiteral("EAST\tWEST"), .category = "GENERAL"});
    // Accepted by both formats. The comma and the quotes in the name are handled by quoting, and
    // the notes may hold a CR LF and a TAB, which the one-line name of E5 may not in the comma
    // file.
    addCompany({.code = "F6", .name = "FARM, \"THE\"", .notes = QStringLiteral("a \u00B7 b\r\nc\td"), .category = "GENERAL"});
    addCompany({.code = "G7", .name = "GATES", .notes = QStringLiteral("bell\x07"), .category = "GENERAL"});
    startBrowsing();
    const QString file = path(QStringLiteral("out.txt"));
    const QString d4 = QStringLiteral("Company #D4 cannot be exported because its Company_Name holds a character the file cannot hold!");
    const QString e5 = QStringLiteral("Company #E5 cannot be exported because its Company_Name holds a control character!");
    const QString g7 = QStringLiteral("Company #G7 cannot be exported because its Notes holds a control character!");
    const struct {
        const char* type;
        QStringList named;
        // One piece of text the file must contain and one it must not. In the XML case the literal
        // is split after \xD3 because a hex escape takes in every hex digit that follows, and the
        // D of the name is one.
        QByteArray keeps, leavesOut;
        qsizetype questionMarks;  // the XML declaration's own
    } cases[] = {
        {"Comma-delimited file", {d4, e5, g7}, "F6,\"FARM, \"\"THE\"\"\"", "GATES", 0},
        {"XML file", {g7}, "<company_name>&#321;\xD3" "D&#377; WORKS</company_name>", "GATES", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Restored on each pass, since the Yes run at the end of the previous pass replaced it
        // with a real export.
        writeFile(file, "earlier export\r\n");
        boxes.clear();
        boxes.answerNext(forms::vbNo);
        runExport(false, QStringLiteral("GENERAL"), file, QString::fromLatin1(c.type));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Data Export");
        EXPECT_EQ(boxes.asked(0).text, "These records cannot be exported: the file cannot hold them as they are.\r\n\r\n" +
                                           c.named.join(QStringLiteral("\r\n")) + "\r\n\r\nSave the file without them?");
        EXPECT_EQ(fileBytes(file), "earlier export\r\n") << "a No keeps no file";

        boxes.clear();
        boxes.answerNext(forms::vbYes);
        runExport(false, QStringLiteral("GENERAL"), file, QString::fromLatin1(c.type));
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.asked(1).title, "Success");
        const QByteArray kept = fileBytes(file);
        EXPECT_TRUE(kept.contains(c.keeps)) << kept.toStdString();
        EXPECT_FALSE(kept.contains(c.leavesOut)) << kept.toStdString();
        // A character lost in conversion would turn into a question mark. None of the companies in
        // GENERAL holds one, so the count must be 0 for the comma file and exactly the two of
        // <?xml ... ?> for XML.
        EXPECT_EQ(kept.count('?'), c.questionMarks) << "no value comes back with a \"?\"";
    }
    EXPECT_THAT(hostLog(), Contains(g7 + " (Pellorin)"));
}

TEST_F(ExportTest, XmlCarriesTheRecordsEscapedUnderItsHeader)
{
    startBrowsing();
    const QString file = path(QStringLiteral("out.xml"));
    runExport(false, QStringLiteral("VENDORS"), file, QStringLiteral("XML file"));

    const QByteArray bytes = fileBytes(file);
    // Splitting at LF leaves the CR at the end of each part, which is why the expected heading and
    // the pattern both end in \r. A file with bare LF line ends would fail here.
    const QList<QByteArray> parts = bytes.split('\n');
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(parts[0], "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r");
    // The heading carries the time of the run, so its shape is matched instead of its value, for
    // example "(03/14/2024 02:05:09 pm)". The part from the first record onwards has no such
    // variable text and is compared byte for byte.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<conversion>Morv CMMS: Pellorin: Company Export: VENDORS "
                                                  "\\(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [ap]m\\)\r$"))
                    .match(QString::fromLatin1(parts[1]))
                    .hasMatch())
        << parts[1].toStdString();
    const qsizetype body = bytes.indexOf("<record>");
    // Two differences from the delimited line show here: the CR LF in the notes becomes one blank,
    // not U+00B1, and the picture path appears once. Elements follow the column order and are
    // written even when a reader might not need them, each on its own line.
    EXPECT_EQ(bytes.mid(body), cp1252(QStringLiteral(
                                   "<record>\r\n<vendor_number>A1</vendor_number>\r\n<company_name>ACME &amp; SONS</company_name>\r\n"
                                   "<address1>1 O`NEIL'S WAY</address1>\r\n<address2>&lt;SUITE 5&gt;</address2>\r\n"
                                   "<city>ZÜRICH</city>\r\n<state>ZH</state>\r\n<zipcode>8001</zipcode>\r\n"
                                   "<country>SWITZERLAND</country>\r\n<telephone>555-0100</telephone>\r\n"
                                   "<altphone>555-0101</altphone>\r\n<fax>555-0102</fax>\r\n<cellular>555-0103</cellular>\r\n"
                                   "<pager>555-0104</pager>\r\n<website>WWW.ACME.EXAMPLE</website>\r\n"
                                   "<email>INFO@ACME.EXAMPLE</email>\r\n<logopath>C:\\PICS\\ACME.JPG</logopath>\r\n"
                                   "<notes>Call Ann's desk Open 8-5 &amp; Sat</notes>\r\n<lastupdatedon>03/14/2024</lastupdatedon>\r\n"
                                   "<lastupdatedby>ANN O`HARA</lastupdatedby>\r\n<category>VENDORS</category>\r\n"
                                   "<rating>4</rating>\r\n<xfield1>X1</xfield1>\r\n<xfield2>X2</xfield2>\r\n<xfield3>X3</xfield3>\r\n"
                                   "<xfield4>X4</xfield4>\r\n<xfield5>X5</xfield5>\r\n<xfield6>X6</xfield6>\r\n</record>\r\n"
                                   "</conversion>\r\n")));

    // Any XML reader takes it, in the code page it declares.
    runExport(true, QString(), file, QStringLiteral("XML file"));
    QXmlStreamReader reader(fileBytes(file));
    QStringList notes;
    // The reader stops at the end of the document and also on an error, so the hasError check
    // after the loop is what proves the file was read whole.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("notes"))
            notes << reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Entities come back as the characters they stand for. BOB has Null notes, which still produce
    // an element; without it this list would have one entry.
    EXPECT_THAT(notes, ElementsAre("Prefers mail <urgent> only", ""));
}

TEST_F(ExportTest, TheContactExportWritesEveryPersonWhateverTheCategoryShows)
{
    startBrowsing();
    const QString file = path(QStringLiteral("people.txt"));
    openExport([&](frmExport& f) {
        // TOOLS has no companies, and the people exported below do not depend on it. Switching to
        // contacts moves the box to the all-categories entry and disables it; switching back
        // enables it but does not bring TOOLS back.
        choose(f.Combo1, QStringLiteral("TOOLS"));
        forms::testing::click(f.Option2);
        EXPECT_EQ(f.Combo1.text(), kAll);
        EXPECT_FALSE(f.Combo1.enabled());
        forms::testing::click(f.Option1);
        EXPECT_TRUE(f.Combo1.enabled());
        EXPECT_EQ(f.Combo1.text(), kAll);
        forms::testing::click(f.Option2);
        forms::testing::type(f.Text1, file);
        choose(f.Combo2, QStringLiteral("Pipe-delimited file"));
        f.Command3.click();
    });
    // Null columns keep their delimiters, so both lines have nine pipes for ten fields. BOB ends
    // in seven of them, one for each unset column after the title.
    EXPECT_EQ(fileBytes(file), cp1252(QStringLiteral("A1|ANN O`HARA|BUYER & PLANNER||555-0110|||ANN@ACME.EXAMPLE|NONE|"
                                                     "Prefers mail\u00B1<urgent> only\r\nB2|BOB|OWNER|||||||\r\n")));
}

TEST_F(ExportTest, OneCategoryAndAnEmptyCategory)
{
    startBrowsing();
    runExport(false, QStringLiteral("GENERAL"), path(QStringLiteral("general.txt")), QStringLiteral("Pipe-delimited file"));
    EXPECT_EQ(fileBytes(path(QStringLiteral("general.txt"))), lines({kBoltsLine}, "|"));

    // A category without companies is a success, not an error: the file is empty. The boxes were
    // not cleared after the first export, so this run's message is at index 1.
    runExport(false, QStringLiteral("TOOLS"), path(QStringLiteral("tools.txt")), QStringLiteral("Pipe-delimited file"));
    EXPECT_EQ(fileBytes(path(QStringLiteral("tools.txt"))), QByteArray());
    EXPECT_EQ(boxes.asked(1).title, "Success");
}

TEST_F(ExportTest, EachMissingChoiceIsNamedAndNothingIsWritten)
{
    startBrowsing();
    const QString file = path(QStringLiteral("never.txt"));
    // Each case leaves out exactly one choice, so the text of the box shows which check spoke. A
    // file name of blanks counts as missing.
    struct Case {
        QString category, file, type;
        const char* text;
    } cases[] = {
        {"", file, "XML file", "You must select a category."},
        {kAll, "   ", "XML file", "You must select a filename."},
        {kAll, file, "", "You must select an export type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        runExport(false, c.category, c.file, c.type);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, c.text);
        EXPECT_EQ(boxes.asked(0).title, "Missing Field.");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(ExportTest, AFailureIsReportedAndLeavesAnEarlierFileAndTheScreenAsTheyWere)
{
    startBrowsing();
    const QString file = path(QStringLiteral("kept.txt"));
    writeFile(file, "earlier export\r\n");
    openExport([&](frmExport& f) {
        // The database is moved away only once the screen is open, so that the category list has
        // already been filled and the choice below works. The failure then comes from the run
        // itself.
        QFile::rename(site.contactFile(), site.contactFile() + QStringLiteral(".away"));
        choose(f.Combo1, kAll);
        forms::testing::type(f.Text1, file);
        choose(f.Combo2, QStringLiteral("Pipe-delimited file"));
        f.Command3.click();
    });

    // The target must survive a run that fails while reading the records, just as it survives a
    // No.
    EXPECT_EQ(fileBytes(file), "earlier export\r\n");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL311 : Export Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not export data.\r\n(DAO.Workspace: 3024: Could not find file"));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), Contains("ERROR: PL311 : Export Error (Pellorin)"));
    EXPECT_THAT(hostLog(), Not(Contains("Performed data export. (Pellorin)")));
    EXPECT_EQ(modals.leftOpen(), 1);  // the screen stayed open for another try
}

TEST_F(ExportTest, ADatabaseInSoleUseElsewhereIsWaitedForWithinABoundThenReported)
{
    startBrowsing();
    // Any value other than the one the export works with would do. The check at the end compares
    // it again, so an export that changed this shared count and did not put it back would be
    // noticed.
    Retry().intRetryCount = 5;
    int pauses = 0;
    // Replaces the real waiting with a counter, which makes the test quick and lets it count the
    // pauses. Ten tries have nine gaps between them, hence the nine below.
    SetLockPause([&](std::chrono::milliseconds) { ++pauses; });
    openExport([&](frmExport& f) {
        choose(f.Combo1, kAll);
        forms::testing::type(f.Text1, path(QStringLiteral("out.txt")));
        choose(f.Combo2, QStringLiteral("Pipe-delimited file"));
        // The second argument asks for sole use. The connection is opened after the choices are
        // made, so it blocks the export's own reading and not the filling of the category box, and
        // it stays open across the click.
        dao::Database other = dao::Engine::openDatabase(site.contactFile(), true, false, site_secrets::connectString());
        f.Command3.click();
        other.close();
    });
    // The hook is shared state and its lambda refers to a local counter, so it has to be removed
    // before the test returns.
    SetLockPause(nullptr);
    EXPECT_EQ(pauses, 9) << "one attempt waits out a brief lock with the pauses of ten, no longer";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL311 : Export Error");
    EXPECT_TRUE(boxes.asked(0).text.contains(QStringLiteral("3045"))) << boxes.asked(0).text.toStdString();
    EXPECT_EQ(Retry().intRetryCount, 5) << "the site's retry count stays for every other operation";
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.txt"))));
}

TEST_F(ExportTest, TheSitesDatabasesAndFilesInUseAreRefusedAsTargetsAndNothingIsWritten)
{
    startBrowsing();
    ASSERT_TRUE(QFile::link(site.contactFile(), path(QStringLiteral("link.txt"))));
    writeFile(path(QStringLiteral("held.txt")), "another program's file\r\n");
    // Holds the file for as long as the object lives, here to the end of the test, so the last
    // target is in use when its turn comes.
    const dao::SoleUse held(path(QStringLiteral("held.txt")));
    const QStringList targets{site.contactFile(), site.dataDir() + QStringLiteral("/RIVEDOR.MDB"), site.securityFile(),
                              site.configFile(), site.backupDir() + QStringLiteral("/RIVEDOR.BAK"),
                              path(QStringLiteral("link.txt")), path(QStringLiteral("held.txt"))};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        boxes.clear();
        // Each target is compared with its own content before the run. For the link this reads
        // through to the contact database, so damage to the linked file would show too.
        const QByteArray before = fileBytes(target);
        runExport(false, kAll, target, QStringLiteral("Pipe-delimited file"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Invalid File");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("The file \"%1\" ").arg(target)))
            << boxes.asked(0).text.toStdString();
        EXPECT_TRUE(boxes.asked(0).text.endsWith(QStringLiteral("\r\n\r\nNothing was written. Please choose another file.")));
        EXPECT_EQ(fileBytes(target), before);
    }
    EXPECT_THAT(hostLog(), Not(Contains("Performed data export. (Pellorin)")));
    // Reads a company back through the site, which shows that the database still opens and not
    // merely that its bytes match.
    EXPECT_TRUE(site.hasCompany(QStringLiteral("A1")));
}

TEST_F(ExportTest, ALinkInTheDataFolderAndADatabasesNameWithTrailingBlanksAreRefused)
{
    startBrowsing();
    // This file does not exist, so the link below leads nowhere. Writing through it would create
    // the file, which the check after the loop looks for.
    const QString nowhere = path(QStringLiteral("nowhere.txt"));
    const QString dangling = site.dataDir() + QStringLiteral("/export.txt");
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    // Windows drops trailing blanks and dots from a file name and ignores its case, so both
    // spellings can lead to the database. They must be refused even where the file system treats
    // them as new names.
    const QString blank = site.dataDir() + QStringLiteral("/rivedor.mdb ");
    const QString dots = site.dataDir() + QStringLiteral("/RIVEDOR.MDB..");
    for (const QString& target : {dangling, blank, dots}) {
        SCOPED_TRACE(target.toStdString());
        boxes.clear();
        runExport(false, kAll, target, QStringLiteral("Pipe-delimited file"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Invalid File");
        EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("The file \"%1\" ").arg(target)))
            << boxes.asked(0).text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(nowhere)) << "nothing written where the link leads";
    EXPECT_FALSE(QFile::exists(blank));
    EXPECT_FALSE(QFile::exists(dots));
    EXPECT_THAT(hostLog(), Not(Contains("Performed data export. (Pellorin)")));

    // A link elsewhere is the user's own business.
    const QString mine = path(QStringLiteral("mine.txt"));
    // Also a link to a file that does not exist yet, but outside the data folder. The refusal
    // above thus depends on where the link lies, not on its being a link.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.txt")), mine));
    boxes.clear();
    runExport(false, kAll, mine, QStringLiteral("Pipe-delimited file"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
}

TEST_F(ExportTest, AFolderThatDoesNotExistIsAPathNotFound)
{
    startBrowsing();
    runExport(false, kAll, path(QStringLiteral("no/such/folder/out.txt")), QStringLiteral("XML file"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "Could not export data.\r\n(Pellorin: 76: Path not found)");
    // The export must not create missing folders on the way to its target; even the first one of
    // the path is still absent.
    EXPECT_FALSE(QDir(path(QStringLiteral("no"))).exists());
}

TEST_F(ExportTest, BrowsingPutsTheChosenFileIntoTheBoxAndACancelChangesNothing)
{
    startBrowsing();
    openExport([&](frmExport& f) {
        forms::testing::type(f.Text1, QStringLiteral("typed.txt"));
        dialogs.cancelNext();
        f.Command1.click();
        EXPECT_EQ(f.Text1.text(), "typed.txt");
        // Accepting the dialog as it opened returns the suggested pattern "*.TXT", which is no
        // file name. The box must keep its text, just as after a cancel.
        dialogs.acceptUnchanged();
        // F2 in the file box opens the same dialog as the button, so three requests are recorded
        // for two clicks and one key press.
        forms::testing::pressKey(f.Text1, forms::vbKeyF2);
        EXPECT_EQ(f.Text1.text(), "typed.txt");
        dialogs.chooseFile(QStringLiteral("/data/chosen.TXT"));
        f.Command1.click();
        EXPECT_EQ(f.Text1.text(), "/data/chosen.TXT");
    });
    ASSERT_EQ(dialogs.fileDialogs().size(), 3u);
    const forms::FileDialogRequest& r = dialogs.fileDialogs()[0];
    EXPECT_EQ(r.kind, forms::FileDialogRequest::Save);
    EXPECT_EQ(r.title, "Select Export File:");
    EXPECT_EQ(r.filter, "Text File");
    EXPECT_EQ(r.fileName, "*.TXT");
}

TEST_F(ExportTest, OnlyAnAdministratorExports)
{
    // Signs in with a different argument from the other tests, whose default is an administrator.
    startBrowsing(QStringLiteral("1"));
    const QString file = path(QStringLiteral("denied.txt"));
    // Category, file and type are all filled in, so the one box that appears cannot be about a
    // missing field.
    runExport(false, kAll, file, QStringLiteral("Pipe-delimited file"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid Access");
    EXPECT_EQ(boxes.asked(0).text, "You do not have access to this feature.");
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
