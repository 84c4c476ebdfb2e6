// The report printout: the output window's grid written into the page as a record table, with the
// report's title and record count, then previewed or printed.
#include "print_fixture.h"

#include "common/settings.h"
#include "output/frmOutput.h"
#include "output/frmPrint.h"
#include "output/frmRepEdit.h"
#include "output/frmRepQuery.h"
#include "output/print_page.h"

#include <QFile>
#include <QRegularExpression>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Covers the report printout from a stored report to the finished page and the printed text. A
// test runs a report from the catalogue or the editor, which fills the grid of the output window;
// Command10 there writes the grid into the page by way of the rptpnt.htm template and opens the
// print window. These windows are modal and nest, so each handler is queued by the one outside it
// and has to close its own window before control goes back. The expected tables are built from the
// constants and pair(), which must follow the writer's markup to the byte.
const QByteArray kTableOpen = R"(<TABLE BORDER="0" CELLPADDING="0" CELLSPACING="0" WIDTH="650">)";
const QByteArray kTableClose = "</TABLE>";
const QByteArray kRule = "<TR><TD><HR></TD><TD><HR></TD></TR>";

// One grid column of one record, a table row of its own: the heading in the narrow cell, the value
// in bold in the wide one.
QByteArray pair(const QByteArray& colour, const QByteArray& heading, const QByteArray& value)
{
    // Starts with the > that closes the cell's tag, because the colour comes right before it
    // without quotes. An empty colour therefore gives "BGCOLOR=>". The tags and their order are
    // copied as the writer gives them, since the pages are compared byte by byte.
    const QByteArray font = R"(><SPAN STYLE="Font-Size : 7pt"><FONT FACE="Arial, Helvetica">)";
    return R"(<TR><TD WIDTH ="19%" VALIGN='TOP' BGCOLOR=)" + colour + font + heading +
           R"(<TD WIDTH ="81%" VALIGN='TOP' BGCOLOR=)" + colour + font + "<b>" + value +
           "</b></TD></FONT></SPAN></TR>";
}

// Two columns, one of them renamed: the grid heading, and so the page, shows NAME and not the
// column's own name.
const QString kSql = QStringLiteral("SELECT COMPANY_NAME AS [NAME], NOTES FROM LISTING ORDER BY COMPANY_NAME");

// Supplies three companies, two reports and a short template, plus helpers that walk through the
// nested windows. The reports are stored before browsing starts.
class ReportPrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // Three records are the fewest that show the colouring: none for the first, the set colour
        // for the second, white for the third. The first has all the characters that need
        // escaping, and the second has no notes, so an empty value is covered too.
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME <&> \"Q\" O'HARA"),
                       .notes = QStringLiteral("two\r\nlines & <b>")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .notes = QStringLiteral("n")}});
        addReport(QStringLiteral("R&D <LIST>"), kSql);
        // Stored SQL uses ~ in place of an apostrophe. No company has the number ZZ, so this
        // report runs well and returns no records.
        addReport(QStringLiteral("NOBODY"), QStringLiteral("SELECT COMPANY_NAME AS [NAME] FROM LISTING WHERE "
                                                           "VENDOR_NUMBER = ~ZZ~"));
        AppSettings().strPrintBgColor = QStringLiteral("#ABCDEF");
        startBrowsing();
        // The report title goes to _F57! and the record count to _F58!. A report has no people, so
        // _F17! becomes empty; the | and the full stop beside it show that nothing else was taken
        // away.
        writeTemplate(QStringLiteral("rptpnt.htm"), "<title>_F57!</title>\r\n_F58!|_F17!\r\n_!_\r\n_F17!.\r\n");
    }
    void addReport(const QString& title, const QString& sql)
    {
        exec(QStringLiteral("INSERT INTO Reports (RepTitle, RepSQL, MinAccess) VALUES (?, ?, '0')"), {title, sql});
    }
    // Gives -1 for a title that is not in the list.
    static int indexOf(const forms::ListBox& list, const QString& entry)
    {
        for (int i = 0; i < list.listCount(); ++i)
            if (list.list(i) == entry)
                return i;
        return -1;
    }
    // Runs `title` from the report catalogue; `user` plays the output window.
    void runFromCatalogue(const QString& title, const std::function<void(frmOutput&)>& user)
    {
        // Command4 opens the output window inside the catalogue's handler and returns once that
        // window is closed, so its handler has to be queued in here first. Command5 then closes
        // the catalogue, which lets the click on Command20 return.
        modals.onNext<frmRepQuery>([&](frmRepQuery& query) {
            query.List1.setListIndex(indexOf(query.List1, title));
            modals.onNext<frmOutput>(user);
            query.Command4.click();
            query.Command5.click();
        });
        forms::testing::click(main().Command20);
    }
    // Test-runs `title` in the report editor; `user` plays the output window.
    void runFromEditor(const QString& title, const std::function<void(frmOutput&)>& user)
    {
        modals.onNext<frmRepEdit>([&](frmRepEdit& editor) {
            // userChose stands for the user picking the entry, which makes the editor load the
            // report that Command4 then test-runs.
            editor.List1.userChose(indexOf(editor.List1, title));
            modals.onNext<frmOutput>(user);
            editor.Command4.click();
            editor.Command5.click();
        });
        ShowReportEditor(main().Picture1.picture());
    }
    // The print button, with the preview closed by the user.
    void printAndClosePreview(frmOutput& output)
    {
        modals.onNext<frmPrint>([this](frmPrint& p) {
            // Copied before the click on Picture2, because that click closes the preview and
            // unloads its label.
            previewSize = p.Label1.caption();
            forms::testing::click(p.Picture2);
        });
        forms::testing::click(output.Command10);
    }
    QString previewSize;  // the size the preview showed
};

TEST_F(ReportPrintTest, ThePageHoldsTitleCountAndEveryRecordEscapedByteForByte)
{
    bool noticeHidden = false;
    QString progress;
    runFromCatalogue(QStringLiteral("R&D <LIST>"), [&](frmOutput& output) {
        // By the time this returns the page is written and the preview is gone, but the output
        // window is still open. Its notice and progress text must be read before Command5 closes
        // it.
        printAndClosePreview(output);
        noticeHidden = !output.Label3.visible() && !output.Picture4.visible();
        progress = output.Label3.caption();
        output.Command5.click();
    });

    // Each record gives one pair for the grid's heading column, which is empty, one for each
    // report column, and then the rule. The line break inside the notes becomes <br>, and BOLTS
    // keeps its NOTES pair although the value is empty.
    const QByteArray table = kTableOpen +                                    //
                             pair("", "", "") +                              // record 1: no colour of its own
                             pair("", "NAME", "ACME &lt;&amp;&gt; &quot;Q&quot; O&#39;HARA") +
                             pair("", "NOTES", "two<br>lines &amp; &lt;b&gt;") + kRule +
                             pair("#ABCDEF", "", "") + pair("#ABCDEF", "NAME", "BOLTS") +
                             pair("#ABCDEF", "NOTES", "") + kRule +
                             pair("#FFFFFF", "", "") + pair("#FFFFFF", "NAME", "CRANES") +
                             pair("#FFFFFF", "NOTES", "n") + kRule + kTableClose;
    EXPECT_EQ(page(), "<title>R&amp;D &lt;LIST&gt;</title>\r\n3|\r\n" + table + "\r\n.\r\n");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(noticeHidden);
    EXPECT_EQ(progress, "Processing... please wait. (75%)");  // 3 of 4 grid rows
    EXPECT_EQ(previewSize, vb::Format(double(page().size()), QStringLiteral("0,000")) + QStringLiteral(" Bytes"));
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(ReportPrintTest, AnEmptyReportGivesAnEmptyTableAndCountZero)
{
    QString progress;
    runFromCatalogue(QStringLiteral("NOBODY"), [&](frmOutput& output) {
        printAndClosePreview(output);
        progress = output.Label3.caption();
        output.Command5.click();
    });

    // No records still give a complete table, opened and closed, and a count of 0. The progress
    // text has no percentage, as there was no record to count.
    EXPECT_EQ(page(), "<title>NOBODY</title>\r\n0|\r\n" + kTableOpen + kTableClose + "\r\n.\r\n");
    EXPECT_EQ(progress, "Processing... please wait.");
}

TEST_F(ReportPrintTest, TheTitleIsThatOfTheWindowThatRanTheReport)
{
    writeTemplate(QStringLiteral("rptpnt.htm"), "_F57!\r\n");
    struct Case {
        const char* name;
        std::function<void()> printIt;
        QByteArray page;
    };
    // Shared by the first two cases. It closes the output window itself; the third case reaches
    // that window without a catalogue or an editor around it and leaves it to discardAllForms.
    const auto print = [this](frmOutput& output) {
        printAndClosePreview(output);
        output.Command5.click();
    };
    // The title comes from the window that ran the report. Run directly with
    // RunReportSqlIntoOutput, the report has no such window, and the tag stays on the page instead
    // of an empty or old title.
    const Case cases[] = {
        {"catalogue", [&] { runFromCatalogue(QStringLiteral("R&D <LIST>"), print); }, "R&amp;D &lt;LIST&gt;\r\n"},
        {"editor", [&] { runFromEditor(QStringLiteral("NOBODY"), print); }, "NOBODY\r\n"},
        {"neither window shown keeps the tag",
         [&] {
             ASSERT_TRUE(RunReportSqlIntoOutput(kSql));
             printAndClosePreview(forms::get<frmOutput>());
         },
         "_F57!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that wrote no page could pass on what the case before had written.
        QFile::remove(programFile(QStringLiteral("tbltmp.htm")));
        c.printIt();
        EXPECT_EQ(page(), c.page);
        // Drops all the forms, so that the last case really has neither a catalogue nor an editor
        // open. The main window has to be started again for the next case.
        forms::discardAllForms();
        startBrowsing();
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ReportPrintTest, PrintingAtOnceIgnoresMailModeAndPrintsTheRecordsOnce)
{
    // QFile::copy does not overwrite, so the short template from SetUp has to go first. The
    // shipped one is needed because "Records: 3" and the layout of the rows are its own.
    QFile::remove(programFile(QStringLiteral("rptpnt.htm")));  // the shipped template
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR "/rptpnt.htm"), programFile(QStringLiteral("rptpnt.htm"))));
    AppSettings().bytPPreview = 1;
    Printing().blnMailRender = true;  // the report printout does not look at it
    bool everVisible = false;
    runFromCatalogue(QStringLiteral("R&D <LIST>"), [&](frmOutput& output) {
        modals.onNext<frmPrint>([&](frmPrint& p) { everVisible = p.visible(); });
        forms::testing::click(output.Command10);
        output.Command5.click();
    });

    EXPECT_FALSE(everVisible);
    ASSERT_EQ(printer->jobs().size(), 1u);
    EXPECT_FALSE(printer->jobs()[0].showDialog);
    const QString text = pdfText(printer->jobs()[0].file);
    for (const char* wanted : {"R&D <LIST>", "Records: 3", "lines & <b>"})
        EXPECT_THAT(text.toStdString(), HasSubstr(wanted));
    // Each heading stands on the line of its value, record under record.
    for (const char* row : {"NAME +ACME <&> \"Q\" O'HARA\\n *NOTES +two\\n", "\\n *NAME +BOLTS\\n *NOTES *\\n",
                            "\\n *NAME +CRANES\\n *NOTES +n\\n"})
        EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(row)))) << row << "\n" << text.toStdString();
    EXPECT_EQ(main().mousePointer(), forms::vbArrow);
}

TEST_F(ReportPrintTest, AMissingTemplateGivesPL378WithTheNoticeHiddenAndNoWindow)
{
    QFile::remove(programFile(QStringLiteral("rptpnt.htm")));
    bool noticeHidden = false;
    runFromCatalogue(QStringLiteral("R&D <LIST>"), [&](frmOutput& output) {
        forms::testing::click(output.Command10);
        // The notice goes up before the template is read, so the failure path has to take it down
        // as well.
        noticeHidden = !output.Label3.visible() && !output.Picture4.visible();
        output.Command5.click();
    });

    EXPECT_TRUE(noticeHidden);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL378 : Conversion Error");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_EQ(boxes.asked(0).text, "Cannot modify template file.\r\n(Pellorin: 53: File not found: '" +
                                       programFile(QStringLiteral("rptpnt.htm")) + "')");
    EXPECT_THAT(host.logLines(), ElementsAre("ERROR: PL378 : Conversion Error (Pellorin)"));
    EXPECT_EQ(main().mousePointer(), forms::vbArrow);
    // The two windows that led to the button are the complete list, which proves that the print
    // window was not shown after the failure.
    EXPECT_THAT(modals.shown(), ElementsAre("frmRepQuery", "frmOutput"));
}

TEST_F(ReportPrintTest, EveryHeadingAndValueIsEscapedIntoThePagesCodePage)
{
    const struct {
        const char* name;
        QString text;
        QByteArray page;
    } cases[] = {
        {"markup", QStringLiteral("<b>A & B</b>"), "&lt;b&gt;A &amp; B&lt;/b&gt;"},
        {"quotes", QStringLiteral("say \"hi\" it's"), "say &quot;hi&quot; it&#39;s"},
        {"two lines", QStringLiteral("one\r\ntwo"), "one<br>two"},
        {"a lone CR or LF stays", QStringLiteral("a\rb\nc"), "a\rb\nc"},
        {"Windows-1252 letters", QStringLiteral("CAF\u00C9 \u20AC5 <\u00E9>"), "CAF\xC9 \x80" "5 &lt;\xE9&gt;"},
        {"beyond the code page", QStringLiteral("\u6F22\r\n&"), "&#28450;<br>&amp;"},
        {"empty", QString(), ""},
    };
    frmOutput& output = forms::get<frmOutput>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One heading and one value with the same text, so a single table shows that both go
        // through the same conversion.
        output.MFG1.showTable({c.text}, {c.text});
        QByteArray table;
        // The table arrives in pieces. A QByteArrayView does not own its bytes, so each piece is
        // appended at once and not kept.
        WriteRecordTable(output.MFG1, QStringLiteral("#ABCDEF"), [&](QByteArrayView b) { table.append(b); });
        EXPECT_EQ(table, kTableOpen + pair("", "", "") + pair("", c.page, c.page) + kRule + kTableClose);
    }
}

TEST_F(ReportPrintTest, ARecordTableHoldsEveryRecordOfAVeryLargeReport)
{
    constexpr int kRecords = 70000;  // more than a 16-bit record number can count
    std::vector<QString> values;
    values.reserve(kRecords * 2);
    // The values run record by record, two for each. Records with an odd i get text that needs
    // escaping and the others an empty mark, so 35,000 marks can be counted on the page.
    for (int i = 0; i < kRecords; ++i) {
        values.push_back(QStringLiteral("C%1").arg(i));
        values.push_back(i % 2 ? QStringLiteral("<odd>") : QString());
    }
    frmOutput& output = forms::get<frmOutput>();
    output.MFG1.showTable({QStringLiteral("CODE"), QStringLiteral("MARK")}, std::move(values));
    writeTemplate(QStringLiteral("rptpnt.htm"), "_F58!\r\n_!_\r\n");

    // The page alone, as the print button writes it before the print window loads it.
    WritePage(programFile(QStringLiteral("rptpnt.htm")), PrintPagePath(), PrintoutTags(ReportPrintout(output)));

    const QByteArray written = page();
    EXPECT_TRUE(written.startsWith("70000\r\n" + kTableOpen));
    EXPECT_TRUE(written.endsWith(kTableClose + "\r\n"));
    EXPECT_EQ(written.count(kRule), kRecords);
    // Three rows for the columns, counting the heading column, and one for the rule make 4 rows a
    // record, 280,000 in all.
    EXPECT_EQ(written.count("</TR>"), kRecords * 3 + kRecords);
    EXPECT_EQ(written.count("<b>&lt;odd&gt;</b>"), kRecords / 2);
    // Every second record has the set colour: 35,000 records with 3 rows of 2 cells make 210,000.
    // White has one record fewer, 209,994 cells, because the very first record has no colour.
    EXPECT_EQ(written.count("BGCOLOR=#ABCDEF>"), (kRecords / 2) * 3 * 2);
    EXPECT_EQ(written.count("BGCOLOR=#FFFFFF>"), (kRecords / 2 - 1) * 3 * 2);
    // Record 69,999 is odd, so the last one before the table closes has the set colour and the
    // escaped mark.
    EXPECT_TRUE(written.contains(pair("#ABCDEF", "CODE", "C69999") + pair("#ABCDEF", "MARK", "&lt;odd&gt;") + kRule +
                                 kTableClose));
    EXPECT_EQ(output.Label3.caption(), "Processing... please wait. (100%)");  // 70,000 of 70,001 rounds up
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
