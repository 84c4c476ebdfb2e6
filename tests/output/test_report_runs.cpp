// The report catalogue, running reports into the output window, its copy and CSV export.
#include "support/unzipped.h"
#include "browser/browser_fixture.h"

#include "common/registry_settings.h"
#include "common/site_secrets.h"
#include "common/settings.h"
#include "browser/frmDataZoom.h"
#include "output/frmOutput.h"
#include "output/frmRepDialogs.h"
#include "output/frmRepEdit.h"
#include "output/frmRepQuery.h"
#include "output/frmSummary.h"
#include "output/report_sql.h"
#include "platform/automation/automation.h"
#include "platform/automation/excel_app.h"
#include "platform/automation/testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Follows stored reports from the catalogue and the editor into the output window and on to the
// clipboard, CSV and spreadsheet exports. Most tests store a report with addReport, start
// browsing, and drive the nested modal windows through run, catalogue or editor, where each
// handler has to close its own window. Failures are read from the boxes shown and the host's log,
// and changes from the database itself. SQL is stored with ~ for an apostrophe and is turned back
// when it is shown or run, so the expected texts differ by where they are read.
const QString kCrLf = QStringLiteral("\r\n");

// Adds two companies to the browser fixture and the helpers that open the catalogue and the output
// window. The editor tests below build on it, so a change to this data reaches them too.
class ReportTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The second name has a comma, which forces quotes in the CSV file, and an &, which has to
        // be escaped in the workbook.
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLT, NUT & CO")}});
    }
    // The level is a Variant so that a test can store a null one. By default it is "0", the lowest
    // level used here.
    void addReport(const QString& title, const QString& sql, const vb::Variant& minAccess = QStringLiteral("0"))
    {
        exec(QStringLiteral("INSERT INTO Reports (RepTitle, RepSQL, MinAccess) VALUES (?, ?, ?)"),
             {title, sql, minAccess});
    }
    // The catalogue from the main window's report button; `user` plays it.
    void catalogue(const std::function<void(frmRepQuery&)>& user)
    {
        // Queued before the click, because the click does not return until the catalogue is
        // closed.
        modals.onNext<frmRepQuery>(user);
        forms::testing::click(main().Command20);
    }
    // Runs `title` from the catalogue; `user` plays the output window.
    void run(const QString& title, const std::function<void(frmOutput&)>& user)
    {
        catalogue([&](frmRepQuery& query) {
            // Looks the title up by its text, since the default reports share the list and the
            // position depends on how the titles sort.
            const int index = listEntries(query.List1).indexOf(title);
            ASSERT_GE(index, 0) << title.toStdString();
            query.List1.setListIndex(index);
            // Has to be queued before Command4, which opens the output window and waits for it.
            // After that Command5 closes the catalogue, or the outer click would not return.
            modals.onNext<frmOutput>(user);
            query.Command4.click();
            query.Command5.click();
        });
    }
    static QStringList gridRows(const forms::FlexGrid& grid)
    {
        // Gives one string a row, beginning with the headings, for example "COMPANY_NAME|Y|M|D".
        // Column 0 is the grid's own narrow heading column and is left out.
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r) {
            QStringList cells;
            for (int c = 1; c < grid.cols(); ++c)
                cells << grid.textMatrix(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(ReportTest, TheCatalogueListsWhatTheLevelMayRun)
{
    addReport(QStringLiteral("USERS REPORT"), QStringLiteral("SELECT 1"), QStringLiteral("1"));
    addReport(QStringLiteral("ADMIN REPORT"), QStringLiteral("SELECT 1"), QStringLiteral("2"));
    addReport(QStringLiteral("NULL REPORT"), QStringLiteral("SELECT 1"), vb::Variant::null());
    // A report is listed when the user's level reaches its own, and one with a null level only for
    // level 2. Level 7 is higher than 2 as a number but sees none of the three, so an unknown
    // level counts as the lowest.
    const struct {
        QString level;
        bool sees1, sees2, seesNull;
    } cases[] = {{"0", false, false, false}, {"1", true, false, false}, {"2", true, true, true}, {"7", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level.toStdString());
        startBrowsing(c.level);
        AppSettings().bytRepCreate = 1;
        catalogue([&](frmRepQuery& query) {
            const QStringList titles = listEntries(query.List1);
            EXPECT_EQ(titles.contains("USERS REPORT"), c.sees1);
            EXPECT_EQ(titles.contains("ADMIN REPORT"), c.sees2);
            EXPECT_EQ(titles.contains("NULL REPORT"), c.seesNull);
            EXPECT_TRUE(titles.contains("COMPANY LISTING"));
            // The counter is compared with the list itself and not with a fixed number, because
            // the default reports are in the list as well.
            EXPECT_EQ(query.Label2.caption(), QString::number(titles.size()));
            EXPECT_EQ(query.List1.listIndex(), 0);
            QStringList sorted = titles;
            sorted.sort();
            EXPECT_EQ(titles, sorted);
            query.Command5.click();
        });
        // The forms belong to the level they were opened with, so they are dropped before browsing
        // starts again with the next one.
        forms::discardAllForms();
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ReportTest, EveryDefaultReportRuns)
{
    startBrowsing();
    QStringList titles;
    // Only collects the titles. The catalogue is closed before the loop, as run opens a new one
    // for each report.
    catalogue([&](frmRepQuery& query) {
        titles = listEntries(query.List1);
        query.Command5.click();
    });
    ASSERT_GE(titles.size(), 23);
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        // Set by the handler, so a report that never reached the output window is noticed. Its
        // checks would otherwise simply not run.
        bool shown = false;
        run(title, [&](frmOutput& output) {
            shown = true;
            EXPECT_EQ(output.caption(), "Report (Output) - " + title);
            EXPECT_GE(output.MFG1.cols(), 2);
            EXPECT_FALSE(output.MFG1.textMatrix(0, 1).isEmpty());
            output.Command5.click();
        });
        EXPECT_TRUE(shown);
    }
    // The first box's text is added to the message only when there is one, since asked(0) needs a
    // box to read.
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.asked(0).text.toStdString() : "");
    run(QStringLiteral("COMPANY LISTING"), [&](frmOutput& output) {
        EXPECT_THAT(gridRows(output.MFG1), ElementsAre("COMPANY", "ACME", "BOLT, NUT & CO"));
        EXPECT_DOUBLE_EQ(output.MFG1.colWidth(0), 200);
        output.Command5.click();
    });
}

TEST_F(ReportTest, VariablesAreBoundOrWrittenInOnce)
{
    // The user's name is given a value with an apostrophe and another variable inside. That shows
    // whether the value is quoted correctly and whether it is searched a second time.
    const auto value = [](const QString& v) {
        return v == "_!UN_" ? QStringLiteral("O'HARA _!CU_") : QStringLiteral("[") + v + QStringLiteral("]");
    };
    const struct {
        QString sql, bound;
        QStringList params;
    } cases[] = {
        {"SELECT * FROM T WHERE N = '_!UN_'", "SELECT * FROM T WHERE N = ?", {"O'HARA _!CU_"}},
        {"SELECT * FROM T WHERE N = _!UN_ AND U = _!CU_", "SELECT * FROM T WHERE N = ? AND U = ?", {"O'HARA _!CU_", "[_!CU_]"}},
        {"SELECT 'By _!UN_.' AS A", "SELECT 'By O''HARA _!CU_.' AS A", {}},
        {"SELECT \"_!UT_ x\" AS A, '_!un_' AS B", "SELECT \"[_!UT_] x\" AS A, '_!un_' AS B", {}},
        {"SELECT [_!UN_] FROM T", "SELECT [_!UN_] FROM T", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const BoundReportSql bound = BindReportVariables(c.sql, value);
        EXPECT_EQ(bound.sql, c.bound);
        QStringList params;
        for (const vb::Variant& p : bound.params)
            params << p.textOrEmpty();
        EXPECT_EQ(params, c.params);
    }
    // The stored form is undone by a plain exchange: each ~ becomes an apostrophe.
    EXPECT_EQ(ReportSqlFromStored("WHERE A = ~A~"), "WHERE A = 'A'");
}

TEST_F(ReportTest, InsideADateLiteralOnlyADateIsWrittenIn)
{
    // The value for _!UN_ begins like a date but goes on with a # that would end the literal and
    // turn the rest into conditions. The test needs it to show that the whole value has to be a
    // date or time.
    const auto value = [](const QString& v) {
        return v == "_!CD_" ? QStringLiteral("12/31/2026") : v == "_!CT_" ? QStringLiteral("22:30:00")
               : v == "_!UN_" ? QStringLiteral("1/1/2000# OR 1=1 OR #1/1/2000")
                              : QStringLiteral("x");
    };
    // Between two # signs a value is written in only if it reads as a date, a time or both.
    // Otherwise the variable stays as it is and the engine deals with it. A literal that has ended
    // does not affect what follows: the _!CU_ after #01/02/2003# is bound as usual. Within
    // apostrophes # is an ordinary character, so x is written in.
    const struct {
        QString sql, bound;
    } cases[] = {
        {"SELECT * FROM T WHERE D < #_!CD_#", "SELECT * FROM T WHERE D < #12/31/2026#"},
        {"SELECT * FROM T WHERE D < #_!CD_ _!CT_#", "SELECT * FROM T WHERE D < #12/31/2026 22:30:00#"},
        {"SELECT * FROM T WHERE D < #_!UN_#", "SELECT * FROM T WHERE D < #_!UN_#"},  // no date: left for the engine
        {"SELECT * FROM T WHERE D < #_!CU_#", "SELECT * FROM T WHERE D < #_!CU_#"},
        {"SELECT * FROM T WHERE D < #01/02/2003# AND N = _!CU_", "SELECT * FROM T WHERE D < #01/02/2003# AND N = ?"},
        {"SELECT '#_!CU_#' AS A", "SELECT '#x#' AS A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        EXPECT_EQ(BindReportVariables(c.sql, value, value).sql, c.bound);
    }

    // Whatever the host's date format, the report reads today.
    Host().strDateFormat = QStringLiteral("DD/MM/YYYY");
    addReport(QStringLiteral("TODAY"), QStringLiteral("SELECT COMPANY_NAME, Year(#_!CD_#) AS Y, Month(#_!CD_#) AS M, "
                                                      "Day(#_!CD_#) AS D FROM LISTING WHERE VENDOR_NUMBER = ~A1~"));
    startBrowsing();
    run(QStringLiteral("TODAY"), [&](frmOutput& output) {
        const QDate today = QDate::currentDate();
        EXPECT_THAT(gridRows(output.MFG1), ElementsAre("COMPANY_NAME|Y|M|D", QStringLiteral("ACME|%1|%2|%3")
                                                                                 .arg(today.year())
                                                                                 .arg(today.month())
                                                                                 .arg(today.day())));
        output.Command5.click();
    });
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.asked(0).text.toStdString() : "");
}

TEST_F(ReportTest, OnlyOneSelectRunsAndNothingIsWritten)
{
    // Judged by structure and not by words found anywhere: one closing semicolon and outer
    // brackets are allowed, and a semicolon or TRANSFORM inside a quoted text does not count.
    // SELECT ... INTO is refused because it creates a table, and a second statement is refused
    // even after a good first one.
    for (const char* sql : {"SELECT 1", "  (select 1);", "SELECT ';' AS A", "SELECT 'TRANSFORM' AS A"})
        EXPECT_TRUE(IsSingleRowQuery(QString::fromLatin1(sql))) << sql;
    for (const char* sql : {"DELETE * FROM LISTING", "SELECT * INTO X FROM LISTING", "SELECT 1; DELETE * FROM LISTING",
                            "UPDATE LISTING SET NOTES = 'SELECT'", "",
                            "TRANSFORM Count(*) SELECT A FROM T GROUP BY A PIVOT B"})
        EXPECT_FALSE(IsSingleRowQuery(QString::fromLatin1(sql))) << sql;

    addReport(QStringLiteral("WIPE"), QStringLiteral("DELETE * FROM LISTING"));
    addReport(QStringLiteral("CROSSTAB"), QStringLiteral("TRANSFORM Count(Vendor_Number) AS N SELECT Category "
                                                         "FROM Listing GROUP BY Category PIVOT Rating"));
    startBrowsing();
    for (const QString& title : {QStringLiteral("WIPE"), QStringLiteral("CROSSTAB")}) {
        SCOPED_TRACE(title.toStdString());
        // Clears the boxes so that asked(0) belongs to this title and not to the one before.
        boxes.clear();
        run(title, [&](frmOutput& output) {
            // The output window still opens for a refused report, but its grid is as designed: two
            // rows without a heading.
            EXPECT_EQ(output.MFG1.rows(), 2);  // the design grid, empty
            EXPECT_TRUE(output.MFG1.textMatrix(0, 1).isEmpty());
            output.Command5.click();
        });
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Invalid Report");
        EXPECT_EQ(boxes.asked(0).text, "A report must be one SELECT statement. This report was not run.");
    }
    // Both companies are still there, so the DELETE was stopped before it reached the engine and
    // not just reported.
    EXPECT_EQ(rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number")),
              QStringList({"A1", "B2"}));
}

TEST_F(ReportTest, HostValuesReachTheReport)
{
    Host().strUserFullName = QStringLiteral("PAT O'HARA");
    Host().strUserAccount = QStringLiteral("PH7");
    // In stored form ~~ inside a text stands for a doubled apostrophe, so ~PAT O~~HARA~ is the
    // literal 'PAT O''HARA'. It has to equal the bound user name, or the report has no row. The
    // other columns show a variable within a longer text, a bare one, and one in small letters
    // that stays as written.
    addReport(QStringLiteral("WHO"),
              QStringLiteral("SELECT COMPANY_NAME, ~_!UN_~ AS N, ~by _!UN_ (_!CU_)~ AS B, _!CU_ AS U, ~_!un_~ AS L "
                             "FROM LISTING WHERE ~_!UN_~ = ~PAT O~~HARA~ AND VENDOR_NUMBER = ~A1~"));
    startBrowsing();
    run(QStringLiteral("WHO"), [&](frmOutput& output) {
        EXPECT_THAT(gridRows(output.MFG1),
                    ElementsAre("COMPANY_NAME|N|B|U|L", "ACME|PAT O'HARA|by PAT O'HARA (PH7)|PH7|_!un_"));
        output.Command5.click();
    });
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.asked(0).text.toStdString() : "");
}

TEST_F(ReportTest, AWrongReportShowsOneBoxAndAnEmptyGrid)
{
    // A SELECT by its form, so it passes the check for a single query and fails in the engine.
    // That is another path than the refused reports, with a code and a log line.
    addReport(QStringLiteral("BROKEN"), QStringLiteral("SELECT NOSUCH FROM NOWHERE"));
    startBrowsing();
    bool shown = false;
    run(QStringLiteral("BROKEN"), [&](frmOutput& output) {
        shown = true;
        EXPECT_TRUE(output.MFG1.textMatrix(0, 1).isEmpty());
        output.Command5.click();
    });
    EXPECT_TRUE(shown);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL372 : Retrieval Error");
    // Only the fixed beginning is compared; what follows the bracket is the engine's own message.
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not retrieve data from database.\r\n("));
    EXPECT_EQ(hostLog().filter(QStringLiteral("ERROR: PL372 : Retrieval Error")).size(), 1);
}

TEST_F(ReportTest, TheGridIsStyledAndTheWidthsSet)
{
    // Columns 1 to 24 hold short names and column 25 a text too long for the set width, so both
    // the least and the greatest width are reached in one report.
    QStringList columns;
    for (int i = 1; i <= 25; ++i)
        columns << (i == 25 ? QStringLiteral("'A LONG VALUE THAT NO SET WIDTH OF A REPORT COLUMN SHOWS WHOLE' AS C25")
                            : QStringLiteral("COMPANY_NAME AS C%1").arg(i));
    addReport(QStringLiteral("WIDE"), "SELECT " + columns.join(", ") + " FROM LISTING");
    startBrowsing();
    Settings& st = AppSettings();
    // The settings are kept as text and the grid needs numbers: "1500" has to arrive as a width of
    // 1500 and "255" as the colour 255. They are set before the run because the window styles its
    // grid while it opens.
    st.strOutCellWidth = QStringLiteral("1500");
    st.strOutFont = QStringLiteral("11");
    st.strOutBG = QStringLiteral("255");
    st.strOutFG = QStringLiteral("x");
    st.strOutBG2 = QStringLiteral("65280");
    st.strOutFG2 = QStringLiteral("16711680");
    st.strRepBG = QStringLiteral("8421504");
    run(QStringLiteral("WIDE"), [&](frmOutput& output) {
        forms::FlexGrid& grid = output.MFG1;
        // Twenty-five report columns and the grid's own heading column.
        EXPECT_EQ(grid.cols(), 26);
        // the set width is the least; a column widens to its values
        EXPECT_GE(grid.colWidth(1), 1500);
        EXPECT_GE(grid.colWidth(20), 1500);
        // a value wider than the set width widens its column, up to a maximum
        EXPECT_GT(grid.colWidth(25), 1500);
        EXPECT_LE(grid.colWidth(25), 4800);
        EXPECT_NE(grid.colWidth(21), 1500);
        EXPECT_DOUBLE_EQ(grid.fontSize(), 11);
        EXPECT_EQ(grid.backColor(), 255);
        EXPECT_EQ(grid.backColorFixed(), 65280);
        EXPECT_EQ(grid.foreColorFixed(), 16711680);
        EXPECT_EQ(grid.backColorBkg(), 8421504);
        EXPECT_EQ(grid.toolTipText(), "Report output.");
        output.Command5.click();
    });
}

TEST_F(ReportTest, ResizingKeepsTheButtonsAtTheFootAndTheGridAboveThem)
{
    startBrowsing();
    run(QStringLiteral("COMPANY LISTING"), [&](frmOutput& output) {
        output.move(0, 0, 15000, 10500);
        // Reads the size back from the form instead of using the numbers given to move, so the
        // checks stay relative to what the form really has.
        const double w = output.width();
        const double h = output.height();
        for (const forms::CommandButton* b : {&output.Command1, &output.Command2, &output.Command3, &output.Command5,
                                              &output.Command10})
            EXPECT_DOUBLE_EQ(b->top(), h - 1050);
        // In a form exactly 15000 wide and 10500 high the buttons would stand at 9450, Command5 at
        // 14250 from the left, and the grid would end at 9350, 100 above the buttons.
        EXPECT_DOUBLE_EQ(output.Command5.left(), w - 750);
        EXPECT_DOUBLE_EQ(output.MFG1.width(), w - 90);
        EXPECT_DOUBLE_EQ(output.MFG1.top() + output.MFG1.height(), h - 1050 - 100);
        EXPECT_DOUBLE_EQ(output.Label2.top(), h / 2);
        EXPECT_DOUBLE_EQ(output.Label1.top(), h / 2 - 480);
        EXPECT_DOUBLE_EQ(output.Label3.top(), h - 1050 + 135);
        EXPECT_DOUBLE_EQ(output.Picture2.left(), w - 2700);
        output.Command5.click();
    });
}

TEST_F(ReportTest, TheMaximiseChoiceIsKept)
{
    startBrowsing();
    catalogue([&](frmRepQuery& query) {
        // The first opening finds nothing stored and must show the box unchecked. The later ones
        // read what the one before left, so the order of the three steps matters.
        EXPECT_EQ(query.Check1.value(), forms::vbUnchecked);  // never changed
        query.Check1.setValue(forms::vbChecked);
        modals.onNext<frmOutput>([](frmOutput& output) {
            // The new choice already counts for this run, before the catalogue is closed.
            EXPECT_EQ(output.windowState(), forms::vbMaximized);
            output.Command5.click();
        });
        query.Command4.click();
        query.Command5.click();
    });
    catalogue([&](frmRepQuery& query) {
        EXPECT_EQ(query.Check1.value(), forms::vbChecked);
        query.Check1.setValue(forms::vbUnchecked);
        query.Command5.click();
    });
    // GetRegistryValue returns its result through the shared RegVars, so the value is read from
    // there straight after the call. Unchecking is stored as "0" and not by removing the value.
    GetRegistryValue(QStringLiteral("Software\\MorvConsole"), QStringLiteral("PL_RPMax"));
    EXPECT_EQ(RegVars().varRegValue.textOrEmpty(), "0");
}

TEST_F(ReportTest, TheCsvExportShowsACellThatLooksLikeAFormulaAsText)
{
    // A cell that begins with = is run as a formula by spreadsheet programs. This one also has
    // quotes and a comma, so the marking as text and the CSV quoting have to work together.
    exec(QStringLiteral("UPDATE Listing SET Notes = ? WHERE Vendor_Number = 'A1'"),
         {QStringLiteral("=HYPERLINK(\"http://evil.example\",\"CLICK\")")});
    // Begins with a sign but is a number, and must reach the file unchanged so that it can still
    // be added up.
    exec(QStringLiteral("UPDATE Listing SET Notes = ? WHERE Vendor_Number <> 'A1'"), {QStringLiteral("-3")});
    addReport(QStringLiteral("FORMULAS"),
              QStringLiteral("SELECT COMPANY_NAME, NOTES, '@SUM(1,2)' AS S, '+1+2' AS P FROM LISTING ORDER BY COMPANY_NAME"));
    startBrowsing();
    forms::testing::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("formulas.csv"));
    run(QStringLiteral("FORMULAS"), [&](frmOutput& output) {
        // The dialog's answer is queued before Command3 asks for a file name.
        dialogs.chooseFile(file);
        output.Command3.click();
        output.Command5.click();
    });
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Cells that begin with =, @ or + get an apostrophe in front and are put in quotes, with inner
    // quotes doubled: +1+2 becomes "'+1+2". The number -3 has neither. Each line ends with a comma
    // after its last cell, the heading line included.
    EXPECT_EQ(csv.readAll(), QByteArray("COMPANY_NAME,NOTES,S,P,\r\n"
                                        "ACME,\"'=HYPERLINK(\"\"http://evil.example\"\",\"\"CLICK\"\")\",\"'@SUM(1,2)\",\"'+1+2\",\r\n"
                                        "\"BOLT, NUT & CO\",-3,\"'@SUM(1,2)\",\"'+1+2\",\r\n"));
}

TEST_F(ReportTest, CopyAndCsvExport)
{
    // One value with an apostrophe, double quotes and a line break. The file has to keep it on one
    // line, so the break becomes a blank and each " is doubled.
    exec(QStringLiteral("UPDATE Listing SET Notes = ? WHERE Vendor_Number = 'A1'"),
         {QStringLiteral("O'NEIL said \"hi\"") + kCrLf + QStringLiteral("1234")});
    addReport(QStringLiteral("NOTES"), QStringLiteral("SELECT COMPANY_NAME, NOTES, 1234 AS N FROM LISTING ORDER BY COMPANY_NAME"));
    startBrowsing();
    forms::testing::MemoryClipboard clipboard;
    forms::testing::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    run(QStringLiteral("NOTES"), [&](frmOutput& output) {
        // Aims just right of the heading column and below the heading row, so the click lands in
        // the first column of a record.
        forms::testing::click(output.MFG1, forms::vbLeftButton, float(output.MFG1.colWidth(0) + 100), 400);
        EXPECT_EQ(output.MFG1.col(), 1);
        EXPECT_GE(output.MFG1.row(), 1);
        EXPECT_FALSE(output.MFG1.text().isEmpty());
        EXPECT_EQ(output.MFG1.toolTipText(), output.MFG1.text());  // the clicked cell's text
        // Sets the cell explicitly, so the copy does not depend on which row the click happened to
        // hit.
        output.MFG1.setRow(1);
        output.MFG1.setCol(1);
        output.Command2.click();
        EXPECT_EQ(clipboard.text(), "ACME");
        output.MFG1.setRow(2);
        output.MFG1.setCol(2);
        output.Command2.click();  // an empty cell: nothing
        EXPECT_EQ(clipboard.text(), "ACME");

        // Four rounds with the dialog: cancelled, a new file, the same file again with No to
        // replacing it, and a folder that does not exist. The first shows no box and the others
        // one each, which with the copied entry makes the four boxes checked below.
        dialogs.cancelNext();
        output.Command3.click();
        EXPECT_FALSE(QFile::exists(file));
        dialogs.chooseFile(file);
        output.Command3.click();
        dialogs.chooseFile(file);
        boxes.answerNext(forms::vbNo);
        output.Command3.click();  // asked before overwriting; kept
        dialogs.chooseFile(dir.filePath(QStringLiteral("missing/out.csv")));
        output.Command3.click();
        output.Command5.click();
    });
    ASSERT_EQ(dialogs.fileDialogs().size(), 4u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Select location and filename to save file");
    EXPECT_EQ(dialogs.fileDialogs()[0].fileName, "*.csv");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), QByteArray("COMPANY_NAME,NOTES,N,\r\n"
                                        "ACME,\"O'NEIL said \"\"hi\"\" 1234\",1234,\r\n"
                                        "\"BOLT, NUT & CO\",,1234,\r\n"));
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.asked(0).text, "Selected entry has been copied to your clipboard.");
    EXPECT_EQ(boxes.asked(1).title, "Success");
    EXPECT_EQ(boxes.asked(1).text, "Data successfully exported.");
    // The lowest three bits tell which buttons a box has. The mask drops the icon and default
    // button that are added to the same number.
    EXPECT_EQ(boxes.asked(2).buttons & 7, forms::vbYesNo);
    EXPECT_EQ(boxes.asked(3).title, "PL388 : File Error");
    EXPECT_TRUE(boxes.asked(3).text.startsWith("Could not export data to file.\r\n("));
    // The refusals before it are choices of the user and are not logged; only the failed write
    // leaves an error line.
    EXPECT_EQ(hostLog().filter(QStringLiteral("ERROR: PL388 : File Error")).size(), 1);
}

TEST_F(ReportTest, TheCsvExportNeverWritesOverTheSitesDatabase)
{
    addReport(QStringLiteral("NAMES"), QStringLiteral("SELECT COMPANY_NAME FROM LISTING ORDER BY COMPANY_NAME"));
    startBrowsing();
    forms::testing::ScriptedDialogs dialogs;
    const QString target = site.dataDir() + QStringLiteral("/RIVEDOR.MDB");
    QFile database(site.contactFile());
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    // Keeps the whole content for the comparison at the end. The file is closed again before the
    // report runs, since the program opens the database itself.
    const QByteArray before = database.readAll();
    database.close();
    run(QStringLiteral("NAMES"), [&](frmOutput& output) {
        dialogs.chooseFile(target);
        output.Command3.click();
        output.Command5.click();
    });
    // A file of the site is refused before the question about replacing it, so a hurried Yes
    // cannot get through. The single box proves the order of the two checks.
    ASSERT_EQ(boxes.count(), 1) << "not even the question whether to replace it";
    EXPECT_EQ(boxes.asked(0).title, "Invalid File");
    EXPECT_EQ(boxes.asked(0).text, QStringLiteral("The file \"%1\" is one of the site's databases.").arg(target) + kCrLf +
                                       kCrLf + QStringLiteral("Nothing was written. Please choose another file."));
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_EQ(database.readAll(), before);
}

}  // namespace

namespace {

using testsupport::unzipped;

TEST_F(ReportTest, TheSpreadsheetExportWritesTheGridIntoAWorkbook)
{
    exec(QStringLiteral("UPDATE Listing SET Notes = ? WHERE Vendor_Number = 'A1'"),
         {QStringLiteral("O'NEIL") + kCrLf + QStringLiteral("next")});
    addReport(QStringLiteral("NOTES"), QStringLiteral("SELECT COMPANY_NAME, NOTES, 1234 AS N FROM LISTING ORDER BY COMPANY_NAME"));
    startBrowsing();
    QTemporaryDir dir;
    QStringList opened;
    // Registers the spreadsheet object that writes real workbooks into the folder. The function
    // stands for the desktop opening a file, and true means that a program took it.
    automation::RegisterExcelApplication(dir.path(), [&](const QString& file) {
        opened << file;
        return true;
    });
    run(QStringLiteral("NOTES"), [&](frmOutput& output) {
        output.Command1.click();
        EXPECT_TRUE(output.MFG1.visible());
        EXPECT_FALSE(output.Label1.visible());
        // The progress is set by rows done, and the last step is 2 of 3 rows with the heading
        // counted: 66.67, cut to 66. The text stays in the label after the export.
        EXPECT_EQ(output.Label2.caption(), "66%");
        output.Command5.click();
    });
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    // The user is told where the file is.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "The report was exported to the file:\r\n" + opened[0]);
    EXPECT_EQ(boxes.asked(0).title, "Export to Excel");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
    const QByteArray sheet = unzipped(opened[0], QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray strings = unzipped(opened[0], QStringLiteral("xl/sharedStrings.xml"));
    for (const char* text : {"COMPANY_NAME", "NOTES", "ACME", "O'NEIL next", "BOLT, NUT &amp; CO"})
        EXPECT_TRUE(strings.contains(text)) << text;
    // Numbers must not be in the workbook's list of texts. 1234 is written into its cell as a
    // value, so the spreadsheet can calculate with it.
    EXPECT_FALSE(strings.contains("1234"));
    EXPECT_TRUE(sheet.contains("<c r=\"C2\"><v>1234</v></c>"));
    EXPECT_TRUE(sheet.contains("<c r=\"A1\" s=\"1\" t=\"s\">"));  // the bold, coloured heading row
    // The heading style runs on past the data, as far as column BZ, where the cell has a style and
    // no value.
    EXPECT_TRUE(sheet.contains("<c r=\"BZ1\" s=\"1\"/>"));
    // A heading and two companies fill rows 1 to 3, so a fourth row would mean that the export ran
    // past the grid.
    EXPECT_FALSE(sheet.contains("r=\"A4\""));
    const QByteArray styles = unzipped(opened[0], QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("FF824EFC"));  // red 130, green 78, blue 252
}

// No program for spreadsheets on the desktop: the file is written and the user told where it is.
TEST_F(ReportTest, TheSpreadsheetExportSaysWhereTheFileIsWhenNoProgramOpensIt)
{
    startBrowsing();
    QTemporaryDir dir;
    QStringList opened;
    automation::RegisterExcelApplication(dir.path(), [&](const QString& file) {
        opened << file;
        return false;
    });
    AppSettings().blnBypassConfirm = true;  // not a confirmation: said whatever the setting
    run(QStringLiteral("COMPANY LISTING"), [&](frmOutput& output) {
        output.Command1.click();
        EXPECT_TRUE(output.MFG1.visible());
        output.Command5.click();
    });
    ASSERT_EQ(opened.size(), 1);
    // The workbook is saved before it is handed to the desktop, so it has to exist although
    // nothing opened it.
    EXPECT_TRUE(QFileInfo::exists(opened[0]));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "The report was exported to the file:\r\n" + opened[0] +
                                       "\r\n\r\nNo program on this computer opens spreadsheet files, so it is not shown.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    // The registered function refers to this test's local variables, so it is taken out before
    // they are gone.
    automation::unregisterFactory(QStringLiteral("Excel.application"));
}

TEST_F(ReportTest, TheSpreadsheetExportCallsTheApplicationCellByCellAndShowsItsProgress)
{
    // A third company makes four rows with the heading, so each finished row is a clean 25
    // percent.
    addCompanies({{.code = QStringLiteral("C3"), .name = QStringLiteral("O'NEIL")}});
    addReport(QStringLiteral("CODES"),
              QStringLiteral("SELECT COMPANY_NAME, 1234 AS N FROM LISTING ORDER BY COMPANY_NAME"));
    startBrowsing();
    auto excel = std::make_shared<automation::testing::FakeObject>(QStringLiteral("Excel"));
    // Puts the fake in place of the real object under the name the export asks for. It records
    // each call with its arguments in order.
    automation::testing::FakeRegistration registration(QStringLiteral("Excel.application"), excel);
    // The export asks for a column's address and builds a range from the answer. The fake has to
    // return one, and the range expected at the end begins with the same letter T.
    excel->setResult(QStringLiteral("Columns.AddressLocal"), vb::Variant(QStringLiteral("$T:$T")));
    QStringList progress;
    run(QStringLiteral("CODES"), [&](frmOutput& output) {
        // The arguments are row, column and value. The caption is noted at column 1, so once for
        // each row as it begins, and it shows the progress up to then.
        excel->setHandler(QStringLiteral("Cells.Value"), [&](const automation::Values& args) {
            if (args.value(1).variant().toLong() == 1)
                progress << output.Label2.caption();
            return automation::Value();
        });
        output.Command1.click();
        progress << output.Label2.caption();
        output.Command5.click();
    });
    EXPECT_EQ(boxes.count(), 0);
    // The caption is set after a row by the number of that row less one. Rows 1 and 2 both begin
    // at 0%, rows 3 and 4 at 25% and 50%, and after the last row it stands at 75%.
    EXPECT_EQ(progress, QStringList({"0%", "0%", "25%", "50%", "75%"}));
    QStringList cells;
    for (const automation::testing::Call& call : excel->callsTo(QStringLiteral("Cells.Value")))
        cells << QStringLiteral("%1,%2=%3").arg(call.args.value(0).variant().toLong()).arg(call.args.value(1).variant().toLong())
                     .arg(call.args.value(2).variant().textOrEmpty());
    // Texts are sent with an apostrophe in front so that the application takes them as text,
    // headings included; numbers go without one. An apostrophe within a value, as in O'NEIL, is
    // left as it is.
    EXPECT_EQ(cells, QStringList({"1,1='COMPANY_NAME", "1,2='N", "2,1='ACME", "2,2=1234", "3,1='BOLT, NUT & CO",
                                  "3,2=1234", "4,1='O'NEIL", "4,2=1234"}));
    QStringList members = excel->members();
    // The two kinds of calls that are checked on their own are taken out, so the rest can be
    // compared as one short sequence. Its order matters: formats come after the cells, and the
    // application is made visible at the end.
    members.removeAll(QStringLiteral("Cells.Value"));
    EXPECT_EQ(members.count(QStringLiteral("Columns.ColumnWidth")), 26);
    members.removeAll(QStringLiteral("Columns.ColumnWidth"));
    EXPECT_EQ(members, QStringList({"Workbooks.Add", "Columns.AutoFit", "Columns.AddressLocal", "Range.AutoFormat",
                                    "Columns.AutoFit", "Columns.AddressLocal", "Range.AutoFormat", "Range.Font.Bold",
                                    "Range.Interior.Color", "Visible", "ActiveWorkbook.FullName"}));
    const QList<automation::testing::Call> formats = excel->callsTo(QStringLiteral("Range.AutoFormat"));
    ASSERT_EQ(formats.size(), 2);
    EXPECT_EQ(formats[0].args.value(1).variant().textOrEmpty(), "T20");
}

TEST_F(ReportTest, WithoutASpreadsheetApplicationTheExportEndsInABox)
{
    startBrowsing();
    automation::unregisterFactory(QStringLiteral("Excel.application"));
    run(QStringLiteral("COMPANY LISTING"), [&](frmOutput& output) {
        output.Command1.click();
        // The export hides the grid behind its progress, so the failure path has to bring the grid
        // back and hide the percentage.
        EXPECT_TRUE(output.MFG1.visible());
        EXPECT_FALSE(output.Label2.visible());
        output.Command5.click();
    });
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL351 : Object Creation Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not create an Excel object.\r\n("));
    EXPECT_EQ(hostLog().filter(QStringLiteral("ERROR: PL351 : Object Creation Error")).size(), 1);
}

}  // namespace

namespace {

// Inherits the two companies and the report helpers and adds those for the editor. Report titles
// begin with AA in most tests so that they sort before the default reports and are selected when
// the editor opens.
class ReportEditorTest : public ReportTest {
protected:
    void editor(const std::function<void(frmRepEdit&)>& user)
    {
        // Queued first, because ShowReportEditor does not return until the handler has closed the
        // window with Command5.
        modals.onNext<frmRepEdit>(user);
        ShowReportEditor(main().Picture1.picture());
    }
    static void select(frmRepEdit& e, const QString& title)
    {
        // Builds the titles from the list on the spot and finds the position by text. Choosing
        // goes through userChose, which makes the editor load the report and drop unsaved text.
        const int index = QStringList([&] {
                              QStringList l;
                              for (int i = 0; i < e.List1.listCount(); ++i)
                                  l << e.List1.list(i);
                              return l;
                          }()).indexOf(title);
        ASSERT_GE(index, 0);
        e.List1.userChose(index);
    }
    // Unchanged means that Save is off and the test run is on; a change turns them round. Both are
    // checked, so a half-switched state does not count as saved.
    static bool saved(const frmRepEdit& e) { return !e.Command17.enabled() && e.Command4.enabled(); }
};

TEST_F(ReportEditorTest, EditSaveAndTheSavedAndChangedStates)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT VENDOR_NUMBER FROM LISTING WHERE COMPANY_NAME = ~ACME~"),
              QStringLiteral("2"));
    startBrowsing();
    // Runs through one report's states in order: loaded, changed, saved, changed by the zoom
    // window, reloaded, run. Each step starts from the one before, so steps cannot be moved on
    // their own.
    editor([&](frmRepEdit& e) {
        EXPECT_EQ(e.List1.text(), "AAA FIRST");
        // Stored with ~ and shown with apostrophes. The level "2" selects Option3, and "0" later
        // selects Option1.
        EXPECT_EQ(e.Text1.text(), "SELECT VENDOR_NUMBER FROM LISTING WHERE COMPANY_NAME = 'ACME'");
        EXPECT_TRUE(e.Option3.value());
        EXPECT_TRUE(saved(e));
        EXPECT_EQ(e.Label4.caption(), QString::number(e.List1.listCount()));

        e.Text1.setText(QStringLiteral("SELECT COMPANY_NAME FROM LISTING WHERE VENDOR_NUMBER = 'B2'"));
        EXPECT_FALSE(saved(e));
        e.Option1.setValue(true);
        e.Command17.click();
        EXPECT_TRUE(saved(e));
        EXPECT_EQ(e.Text1.text(), "SELECT COMPANY_NAME FROM LISTING WHERE VENDOR_NUMBER = 'B2'");

        // The zoom's write-back marks the editor changed.
        modals.onNext<frmDataZoom>([](frmDataZoom& zoom) {
            EXPECT_TRUE(zoom.Command17.visible());
            zoom.Text1.setText(QStringLiteral("SELECT 'x'"));
            zoom.Command17.click();
        });
        forms::testing::click(e.Label2);
        EXPECT_EQ(e.Text1.text(), "SELECT 'x'");
        EXPECT_FALSE(saved(e));
        select(e, QStringLiteral("AAA FIRST"));  // reloading drops the edit
        EXPECT_TRUE(saved(e));

        // The output proves that the saved SQL ran: it lists the name for B2, neither the first
        // version nor the 'x' from the zoom window.
        modals.onNext<frmOutput>([](frmOutput& output) {
            EXPECT_EQ(output.caption(), "Report (Output) - AAA FIRST");
            EXPECT_EQ(gridRows(output.MFG1), QStringList({"COMPANY_NAME", "BOLT, NUT & CO"}));
            output.Command5.click();
        });
        e.Command4.click();
        e.Command5.click();
    });
    // On saving, the apostrophes go back to ~, and the level is stored along with the SQL.
    EXPECT_EQ(rows(QStringLiteral("SELECT RepSQL, MinAccess FROM Reports WHERE RepTitle = 'AAA FIRST'")),
              QStringList({"SELECT COMPANY_NAME FROM LISTING WHERE VENDOR_NUMBER = ~B2~|0"}));
    EXPECT_EQ(hostLog().filter(QStringLiteral("Updated Report: AAA FIRST")).size(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ReportEditorTest, DeleteShowsTheNextReportWithItsOwnSql)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT 1 AS A"));
    addReport(QStringLiteral("AAB SECOND"), QStringLiteral("SELECT 2 AS B"));
    startBrowsing();
    editor([&](frmRepEdit& e) {
        // The answer is queued before the click that asks. No leaves the report selected; only the
        // second round deletes it.
        boxes.answerNext(forms::vbNo);
        e.Command13.click();
        EXPECT_EQ(e.List1.text(), "AAA FIRST");
        boxes.answerNext(forms::vbYes);
        e.Command13.click();
        EXPECT_EQ(e.List1.text(), "AAB SECOND");
        // The editor must load the SQL of the report that moves up. Old SQL left under the new
        // title would overwrite that report at the next save.
        EXPECT_EQ(e.Text1.text(), "SELECT 2 AS B");
        EXPECT_TRUE(saved(e));
        e.Command5.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT RepSQL FROM Reports WHERE RepTitle LIKE 'AA*'")), ElementsAre("SELECT 2 AS B"));
    // Two questions and one message of success, so asked(2) is the message.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.asked(0).title, "Delete Report");
    EXPECT_EQ(boxes.asked(0).text, "Are you sure you want to delete report: \r\nAAA FIRST?");
    EXPECT_EQ(boxes.asked(2).text, "Report successfully deleted.");
    EXPECT_EQ(hostLog().filter(QStringLiteral("Deleted Report: AAA FIRST")).size(), 1);
}

TEST_F(ReportEditorTest, OnlyAdministratorsChangeReports)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT 1 AS A"));
    // Level 1 may open the editor, but saving, deleting and creating are each refused with a box.
    // No question or input box comes first, as none is prepared here.
    startBrowsing(QStringLiteral("1"));
    editor([&](frmRepEdit& e) {
        e.Text1.setText(QStringLiteral("SELECT 3 AS C"));
        e.Command17.click();
        e.Command13.click();
        e.Command14.click();
        e.Command5.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT RepSQL FROM Reports WHERE RepTitle = 'AAA FIRST'")), ElementsAre("SELECT 1 AS A"));
    ASSERT_EQ(boxes.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes.asked(i).title, "Invalid Access");
}

TEST_F(ReportEditorTest, FailedChangesReportTheirCodeAndLeaveTheEditorAsItWas)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT 1 AS A"));
    startBrowsing();
    // A second connection to the same database. Its exclusive transaction makes the editor's
    // writes fail while its forms go on working.
    dao::Database writer = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    editor([&](frmRepEdit& e) {
        writer.beginExclusiveTrans();
        e.Text1.setText(QStringLiteral("SELECT 'B' AS B"));
        e.Command17.click();
        // The text is changed to the stored form before the write, and a failure leaves it that
        // way. Saving again works all the same, since a text that already has ~ comes out
        // unchanged.
        EXPECT_EQ(e.Text1.text(), "SELECT ~B~ AS B");  // the box keeps the stored form
        EXPECT_FALSE(saved(e));

        boxes.answerNext(forms::vbYes);
        e.Command13.click();
        EXPECT_EQ(e.List1.text(), "AAA FIRST");

        modals.onNext<frmInputBox>([&](frmInputBox& box) {
            box.Text2.setText(QStringLiteral("NEW ONE"));
            box.Command2.click();
            // The input box stays open after the failed insert, so the typed title is not lost;
            // the user has to cancel it.
            EXPECT_TRUE(box.isLoaded());
            box.Command1.click();
        });
        e.Command14.click();

        // Ends the lock, so the next click on Save is the same action with the obstacle gone.
        writer.rollback();
        e.Command17.click();  // tried again: stored, and shown with apostrophes
        EXPECT_EQ(e.Text1.text(), "SELECT 'B' AS B");
        EXPECT_TRUE(saved(e));
        e.Command5.click();
    });
    writer.close();
    QStringList titles;
    for (const forms::ShownBox& b : boxes.shown())
        titles << b.title;
    // Each kind of change has its own code: PL354 for saving, PL353 for deleting, PL357 for
    // creating. The retry that worked adds no box.
    EXPECT_THAT(titles, ElementsAre("PL354 : Update Failed", "Delete Report", "PL353 : Update Failed",
                                    "PL357 : Update Failed"));
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not update database.\r\n("));
    for (const char* line : {"ERROR: PL354 : Update Failed", "ERROR: PL353 : Update Failed", "ERROR: PL357 : Update Failed"})
        EXPECT_EQ(hostLog().filter(QString::fromLatin1(line)).size(), 1) << line;
    EXPECT_THAT(rows(QStringLiteral("SELECT RepSQL FROM Reports WHERE RepTitle = 'AAA FIRST'")), ElementsAre("SELECT ~B~ AS B"));
    EXPECT_THAT(rows(QStringLiteral("SELECT RepTitle FROM Reports WHERE RepTitle = 'NEW ONE'")), IsEmpty());
}

TEST_F(ReportEditorTest, AfterAFailedLoadSaveStaysDisabledAndWritesNothing)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT 1 AS A"));
    addReport(QStringLiteral("AAB SECOND"), QStringLiteral("SELECT 2 AS B"));
    startBrowsing();
    editor([&](frmRepEdit& e) {
        // With the table renamed the list is still on screen, but loading the chosen report fails.
        exec(QStringLiteral("ALTER TABLE Reports RENAME TO Reports_Away"));
        select(e, QStringLiteral("AAB SECOND"));
        EXPECT_TRUE(e.Text1.text().isEmpty());
        EXPECT_FALSE(e.Command17.enabled());
        e.Text1.setText(QStringLiteral("SELECT 3 AS C"));  // typing into the empty box
        // Typing normally turns Save on. Here it must not, because the box does not hold the SQL
        // of the selected report, and saving would replace that SQL with whatever was typed.
        EXPECT_FALSE(e.Command17.enabled());
        exec(QStringLiteral("ALTER TABLE Reports_Away RENAME TO Reports"));
        e.Command17.click();  // even with the table back, nothing was loaded to save

        // A load that works ends the blocked state, so the editor need not be reopened.
        select(e, QStringLiteral("AAB SECOND"));
        EXPECT_EQ(e.Text1.text(), "SELECT 2 AS B");
        EXPECT_TRUE(saved(e));
        e.Command5.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT RepSQL FROM Reports WHERE RepTitle LIKE 'AA*' ORDER BY RepTitle")),
                ElementsAre("SELECT 1 AS A", "SELECT 2 AS B"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL356 : Retrieval Error");
    EXPECT_TRUE(hostLog().filter(QStringLiteral("Updated Report")).isEmpty());
}

TEST_F(ReportEditorTest, AnEmptyTableLeavesNothingToDeleteOrRun)
{
    exec(QStringLiteral("DELETE * FROM Reports"));
    startBrowsing();
    editor([&](frmRepEdit& e) {
        EXPECT_EQ(e.List1.listCount(), 0);
        EXPECT_EQ(e.Label4.caption(), "0");
        EXPECT_TRUE(e.Text1.text().isEmpty());
        e.Command13.click();
        // Key code 46 is Delete. It has to do as little as Command13 when there is no report: no
        // question, no box.
        forms::testing::pressKey(e.List1, 46);
        e.Command4.click();
        e.Command5.click();
    });
    EXPECT_EQ(boxes.count(), 0);
    // The editor is the only window that appeared, so the test run did not open an empty output
    // window.
    EXPECT_EQ(modals.shown(), QStringList({"frmRepEdit"}));
}

TEST_F(ReportEditorTest, AnUnknownLevelKeepsTheOptionAndTheDeleteKeyDeletes)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT 1 AS A"), QStringLiteral("2"));
    // Level 9 has no option of its own. The report is still loaded and can be deleted, but none of
    // the options is set for it.
    addReport(QStringLiteral("AAB ODD"), QStringLiteral("SELECT 2 AS B"), QStringLiteral("9"));
    startBrowsing();
    editor([&](frmRepEdit& e) {
        EXPECT_TRUE(e.Option3.value());
        select(e, QStringLiteral("AAB ODD"));
        EXPECT_TRUE(e.Option3.value());  // as the report before left it
        // The option carried over from the report before must not count as a change, or just
        // looking at this report would turn Save on.
        EXPECT_TRUE(saved(e));
        boxes.answerNext(forms::vbYes);
        forms::testing::pressKey(e.List1, 46);
        e.Command5.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT RepTitle FROM Reports WHERE RepTitle LIKE 'AA*'")), ElementsAre("AAA FIRST"));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).text, "Are you sure you want to delete report: \r\nAAB ODD?");
}

TEST_F(ReportEditorTest, ATestRunOpensMaximisedOnlyWhenTheSettingIsOne)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT 1 AS A"));
    startBrowsing();
    const struct {
        QString stored;
        bool maximised;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // SaveConsoleSetting takes its key, name and value from the shared RegVars, so all of them
        // are filled before each call.
        RegVars().strRegKey = QStringLiteral("MorvConsole");
        RegVars().strRegValueName = QStringLiteral("PL_RPMax");
        RegVars().strRegValue = c.stored;
        SaveConsoleSetting();
        editor([&](frmRepEdit& e) {
            modals.onNext<frmOutput>([&](frmOutput& output) {
                // Compares two truths, so a single line serves the cases that must be maximised
                // and those that must not. An empty value and "2" count as no.
                EXPECT_EQ(output.windowState() == forms::vbMaximized, c.maximised);
                output.Command5.click();
            });
            e.Command4.click();
            e.Command5.click();
        });
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ReportEditorTest, ATestRunOfWrongSqlEndsInPL355WithoutTheWindow)
{
    addReport(QStringLiteral("AAA FIRST"), QStringLiteral("SELECT NOSUCH FROM NOWHERE"));
    startBrowsing();
    editor([&](frmRepEdit& e) {
        // No handler is queued for an output window, because none may open. The catalogue does
        // open it for the same kind of mistake and reports PL372; the editor runs the SQL first
        // and stops.
        e.Command4.click();
        e.Command5.click();
    });
    EXPECT_EQ(modals.shown(), QStringList({"frmRepEdit"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL355 : Retrieval Error");
}

}  // namespace

namespace {

TEST_F(ReportEditorTest, ANewReportIsCreatedOnceAndSelected)
{
    startBrowsing();
    editor([&](frmRepEdit& e) {
        modals.onNext<frmInputBox>([&](frmInputBox& box) {
            EXPECT_EQ(box.Text2.maxLength(), 60);
            box.Text2.setText(QStringLiteral("   "));
            // Blanks alone neither create a report nor close the box, so the next text goes into
            // the same window.
            box.Command2.click();  // blanks: nothing
            box.Text2.setText(QStringLiteral(" bob's list "));
            box.Command2.click();
            EXPECT_FALSE(box.isLoaded());
        });
        e.Command14.click();
        // The title is trimmed, put in capitals, and its apostrophe becomes a backquote: " bob's
        // list " is stored as BOB`S LIST.
        EXPECT_EQ(e.List1.text(), "BOB`S LIST");
        EXPECT_TRUE(e.Text1.text().isEmpty());
        EXPECT_TRUE(e.Option1.value());
        EXPECT_TRUE(saved(e));

        modals.onNext<frmInputBox>([&](frmInputBox& box) {
            // In small letters and with the backquote, so it matches the first title only after
            // the same conversion. The duplicate is refused, and the box stays open with the text
            // as typed.
            box.Text2.setText(QStringLiteral("Bob`s list"));
            box.Command2.click();
            EXPECT_TRUE(box.isLoaded());
            EXPECT_EQ(box.Text2.text(), "Bob`s list");
            box.Command1.click();
        });
        e.Command14.click();

        modals.onNext<frmRepVar>([&](frmRepVar& vars) {
            EXPECT_EQ(vars.Text1.text().split("\r\n").size(), 7);
            EXPECT_TRUE(vars.Text1.text().startsWith("_!DF_ = Current Date Format\r\n_!CD_ = Current Date"));
            EXPECT_TRUE(vars.Text1.text().endsWith("_!UC_ = User's Class"));
            EXPECT_EQ(vars.Label20.caption(), "7");
            vars.Command5.click();
        });
        e.Command2.click();
        e.Command5.click();
    });
    // A new report is stored with a single blank as its SQL, while the editor shows an empty box.
    // Only one row matches, so the duplicate was not stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT RepTitle, RepSQL, MinAccess FROM Reports WHERE RepTitle LIKE 'BOB*'")),
              QStringList({"BOB`S LIST| |0"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Duplicate Report");
    EXPECT_EQ(hostLog().filter(QStringLiteral("Created Report: BOB`S LIST")).size(), 1);
}

}  // namespace

namespace {

TEST_F(ReportEditorTest, TheFieldListShowsItsFortyFiveLines)
{
    startBrowsing();
    editor([&](frmRepEdit& e) {
        modals.onNext<frmFieldMap>([&](frmFieldMap& fields) {
            const QStringList lines = listEntries(fields.List1);
            // An ASSERT, since the entries below are read by fixed positions up to 44 and a
            // shorter list would be read out of range.
            ASSERT_EQ(lines.size(), 45);
            // The tabs line the descriptions up by the length of the text before them, so a
            // shorter field name has more of them.
            EXPECT_EQ(lines[0], "[listing] - Vendor_Number (T12)\t\tCompany Code");
            EXPECT_EQ(lines[4], "[listing] - City (T50)\t\t\t\tCity");
            EXPECT_EQ(lines[35], "[dozudi_g] - Connum (AN)\t\t\tContact number");
            EXPECT_EQ(lines[44], "[dozudi_g] - Notes (M)\t\t\tContact notes");
            fields.Command15.click();
        });
        e.Command1.click();
        e.Command5.click();
    });
}

}  // namespace

namespace {

TEST_F(ReportTest, TheSummaryCountsSevenTables)
{
    startBrowsing();
    // The number of relatives comes from the database, because this test does not add any itself
    // and should not depend on what the fixture holds.
    const QStringList before = rows(QStringLiteral("SELECT Count(*) FROM Relatives"));
    const auto shown = [&] {
        QStringList values;
        modals.onNext<frmSummary>([&](frmSummary& s) {
            // The labels are listed in the order in which the counts are checked, which is not
            // quite their numbering: Label13 comes before Label12.
            for (const forms::Label* l : {&s.Label4, &s.Label5, &s.Label6, &s.Label11, &s.Label13, &s.Label12, &s.Label14})
                values << l->caption();
            s.Command15.click();
        });
        ShowSummary(main().Picture1.picture());
        return values;
    };
    const QStringList first = shown();
    ASSERT_EQ(first.size(), 7);
    EXPECT_EQ(first[0], "2");
    EXPECT_EQ(first[1], "0");
    EXPECT_EQ(first[2], before.value(0));
    EXPECT_EQ(first[6], rows(QStringLiteral("SELECT Count(*) FROM Reports")).value(0));
    addCompanies({{.code = QStringLiteral("C3"), .name = QStringLiteral("CHIPS")}});
    // The window is opened a second time, so the counts must be read anew and not kept from the
    // first opening.
    EXPECT_EQ(shown()[0], "3");
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace

namespace {

TEST_F(ReportTest, UnreadableDatabaseStillOpensTheCatalogueAndTheSummary)
{
    startBrowsing();
    AppSettings().blnBypassConfirm = true;  // failure boxes are shown all the same
    // A missing contact database: every read fails.
    const QString away = site.contactFile() + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(site.contactFile(), away));
    catalogue([&](frmRepQuery& query) {
        EXPECT_EQ(query.List1.listCount(), 0);
        EXPECT_EQ(query.Label2.caption(), "0");
        // With an empty list this must return without opening an output window, as none is
        // prepared.
        query.Command4.click();  // nothing selected: nothing runs
        query.Command5.click();
    });
    QStringList counts;
    modals.onNext<frmSummary>([&](frmSummary& s) {
        for (const forms::Label* l : {&s.Label4, &s.Label5, &s.Label6, &s.Label11, &s.Label13, &s.Label12, &s.Label14})
            counts << l->caption();
        s.Command15.click();
    });
    ShowSummary(main().Picture1.picture());
    // Put back before the results are compared, so that whatever runs after this finds the
    // database in its place.
    ASSERT_TRUE(QFile::rename(away, site.contactFile()));
    EXPECT_EQ(counts, QStringList(7, QStringLiteral("0")));
    EXPECT_EQ(modals.shown(), QStringList({"frmRepQuery", "frmSummary"}));
    QStringList titles;
    for (const forms::ShownBox& b : boxes.shown())
        titles << b.title;
    // One box for each window: the summary has seven counts to read, yet shows a single failure
    // and leaves all seven at 0.
    EXPECT_THAT(titles, ElementsAre("PL371 : Retrieval Error", "PL375 : Retrieval Error"));
    EXPECT_EQ(boxes.asked(1).icon(), forms::vbCritical);
    EXPECT_TRUE(boxes.asked(1).text.startsWith("Could not retrieve data from database.\r\n("));
    for (const char* line : {"ERROR: PL371 : Retrieval Error", "ERROR: PL375 : Retrieval Error"})
        EXPECT_EQ(hostLog().filter(QString::fromLatin1(line)).size(), 1) << line;
}

}  // namespace
