// The import screen as an administrator uses it: a middle-dot file read line by line, each line
// checked, inserted and reported in the status list.
#include "exchange_fixture.h"

#include "browser/browser.h"
#include "browser/frmDataZoom.h"
#include "common/site_secrets.h"
#include "data/search_index.h"
#include "exchange/exchange.h"
#include "exchange/exchange_runs.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"

#include <QApplication>
#include <QDir>
#include <sys/stat.h>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Runs imports against a test site and compares four results: the status lines, the stored rows,
// the message boxes and the host log. Input is built by companyLine() and file(), which give the
// bytes of an import file; importFile() writes them to disk and runImport() works the import form
// through a callback. Two tests call RunImport directly, because they need its line-by-line
// callback or imports of several blocks. The browser is started before an import, while rows and
// extra indexes are put into the database beforehand wherever a test needs them in place.
const QString kDot = QStringLiteral("\u00B7");

// Stored as the system stores them (one-line fields trimmed and in upper case) and with every column
// set, so that a round trip has nothing to turn from Null into empty.
const FullCompany kAcme{
    "A1", "ACME & SONS", "1 O`NEIL'S WAY", "<SUITE 5>, REAR", "ZÜRICH", "ZH", "8001", "SWITZERLAND", "555-0100",
    "555-0101", "555-0102", "555-0103", "555-0104", "WWW.ACME.EXAMPLE", "INFO@ACME.EXAMPLE", "C:\\PICS\\ACME.JPG",
    "Call Ann's desk\r\nOpen 8-5 & <Sat>\nask for \"Bo\"", "03/14/2024", "ANN O`HARA", "VENDORS", "4", "X1", "X2",
    "X3", "X4", "X5", "X6"};
// The euro sign exists in Windows-1252 but not in Latin-1, so this company also shows that export
// and import agree on the code page; the status line in the round trip repeats the sign.
const FullCompany kBolts{"B2", "BOLTS \u20AC CO", "2 MAIN ST", "UNIT 4", "OSLO", "OS", "0150", "NORWAY", "1", "2", "3",
                         "4", "5", "W", "E", "NONE", "fjørd", "01/02/2023", "BOB", "GENERAL", "2", " ", " ", " ", " ",
                         " ", "Q"};
// The first field is the code of kAcme, so this contact can be imported only when that company is
// stored. The notes hold a CR LF that has to survive being written into a file of lines.
const FullPerson kAnn{"A1", "ANN O`HARA", "BUYER & PLANNER", "555-0109", "555-0110", "555-0111", "555-0112",
                      "ANN@ACME.EXAMPLE", "NONE", "Prefers mail\r\n<urgent> only"};
const FullPerson kBob{"B2", "BOB", "OWNER", "H", "W", "C", "P", "B@B.EXAMPLE", "", "x"};

// Ends the last line with CR LF too, so a list of three strings gives three lines. An empty string
// becomes an empty line, which the import still counts and reports. A lone LF or CR inside a
// string stays as it is and does not split the line, because the lines here end with both.
QByteArray file(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += vb::toWindows1252(line) + "\r\n";
    return out;
}

// A company line with the code and name given and every other field set.
QString companyLine(const QString& code, const QString& name, const QString& notes = QStringLiteral("n"),
                    const QString& address = QStringLiteral("v3"))
{
    // Starts from v1 to v28, the 28 fields the import demands, then replaces some by zero-based
    // index: f[16] is the 17th field and lands in Notes, while the untouched v23 lands in xField1.
    // Text that stays as v plus a number makes a shifted column visible in the stored row.
    QStringList f;
    for (int i = 1; i <= 28; ++i)
        f << QStringLiteral("v%1").arg(i);
    f[0] = code;
    f[1] = name;
    f[2] = address;
    f[16] = notes;
    f[21] = QStringLiteral("3");
    // Joining puts 27 dots between 28 fields, with none at the end, so the field count is exact.
    return f.join(kDot);
}

// Holds the steps the tests share, each built on the one before: openImport() shows the form,
// runImport() fills it in and runs it, and importFile() first writes the file. exportMiddleDot()
// is the counterpart that produces files for the round trip.
class ImportTest : public ExchangeTest {
protected:
    // The callback has to be queued before the form is opened, since it is what works the form
    // while it is shown. The tests capture locals by reference and read them after this returns,
    // so they rely on the callback having run by then.
    void openImport(std::function<void(frmImport&)> use)
    {
        modals.onNext<frmImport>(std::move(use));
        OpenDataImport(main().Picture1.picture());
    }

    // An import as a user runs it; the status list as it stands afterwards.
    QStringList runImport(bool contacts, const QString& path)
    {
        // Declared outside the callback and filled inside it, because the list belongs to the form
        // and must be read while the form is there. It stays empty when the import reports no
        // line, which several tests check for.
        QStringList status;
        openImport([&](frmImport& f) {
            if (contacts)
                forms::testing::click(f.Option2);
            forms::testing::choose(f.Combo1, 0);
            f.Text1.setText(path);
            f.Command3.click();
            status = entries(f.List1);
        });
        return status;
    }

    // Uses the same file name each time, so a second call within a test replaces the file of the
    // first.
    QStringList importFile(bool contacts, const QByteArray& bytes)
    {
        // The local variable hides the fixture's path() even in its own initializer, hence the
        // this->.
        const QString path = this->path(QStringLiteral("import.txt"));
        writeFile(path, bytes);
        return runImport(contacts, path);
    }

    void exportMiddleDot(bool contacts, const QString& path)
    {
        modals.onNext<frmExport>([&](frmExport& f) {
            if (contacts)
                forms::testing::click(f.Option2);
            else
                forms::testing::choose(f.Combo1, 0);
            f.Text1.setText(path);
            // Looks the format up by its text, not by a fixed position, so the helper does not
            // depend on the order of the list. If the text is not there, nothing is chosen.
            for (int i = 0; i < f.Combo2.listCount(); ++i)
                if (f.Combo2.list(i) == QLatin1String("Morv export file"))
                    forms::testing::choose(f.Combo2, i);
            f.Command3.click();
        });
        OpenDataExport(main().Picture1.picture());
    }
};

// Option1 stands for companies, as runImport() clicks Option2 for contacts alone. A list index of
// -1 means that no entry is selected, so even the single format has to be picked before an import
// runs.
TEST_F(ImportTest, OpeningOffersTheOneFormatWithNothingChosen)
{
    startBrowsing();
    openImport([&](frmImport& f) {
        EXPECT_EQ(f.caption(), "Data Import");
        EXPECT_TRUE(f.Option1.value());
        EXPECT_THAT(entries(f.Combo1), ElementsAre("Morv export file"));
        EXPECT_EQ(f.Combo1.listIndex(), -1);
        EXPECT_EQ(f.Text1.text(), "");
        EXPECT_EQ(f.List1.listCount(), 0);
    });
}

// Exports two companies and two contacts, empties the tables, imports the files and expects the
// same rows. A second import of the same files must then change nothing, as all four records are
// refused as duplicates.
TEST_F(ImportTest, AnExportImportedIntoAnEmptySiteGivesTheSameRows)
{
    addCategory(QStringLiteral("VENDORS"));
    addCompany(kAcme);
    addCompany(kBolts);
    addPerson(kAnn);
    addPerson(kBob);
    startBrowsing();
    exportMiddleDot(false, path(QStringLiteral("companies.txt")));
    exportMiddleDot(true, path(QStringLiteral("people.txt")));
    // The rows are recorded before the tables are emptied; they are the reference for both
    // comparisons below.
    const QStringList companies = companyRows();
    const QStringList people = personRows();
    // With both tables empty, the rows compared later can come from nowhere but the two files.
    exec(QStringLiteral("DELETE * FROM Dozudi_g"));
    exec(QStringLiteral("DELETE * FROM Listing"));

    // Companies go first, because a contact whose company code is not stored is refused.
    EXPECT_THAT(runImport(false, path(QStringLiteral("companies.txt"))),
                ElementsAre("SUCCESS : Company Added (Company #A1, Name ACME & SONS)",
                            QStringLiteral("SUCCESS : Company Added (Company #B2, Name BOLTS \u20AC CO)")));
    EXPECT_THAT(runImport(true, path(QStringLiteral("people.txt"))),
                ElementsAre("SUCCESS : Contact Added (Company #A1, Name ANN O`HARA)",
                            "SUCCESS : Contact Added (Company #B2, Name BOB)"));

    EXPECT_EQ(companyRows(), companies);
    EXPECT_EQ(personRows(), people);
    EXPECT_THAT(hostLog(), Contains("Company Import performed. (Pellorin)"));
    EXPECT_THAT(hostLog(), Contains("Contact Import performed. (Pellorin)"));
    EXPECT_EQ(boxes.count(), 2);  // the two exports' success boxes; the import shows none

    // The same files again: every line is there already.
    EXPECT_THAT(runImport(false, path(QStringLiteral("companies.txt"))),
                ElementsAre("Company #A1 cannot be imported because company code already exists!",
                            "Company #B2 cannot be imported because company code already exists!"));
    EXPECT_THAT(runImport(true, path(QStringLiteral("people.txt"))),
                ElementsAre("Company #A1, Name ANN O`HARA cannot be imported because the contact name already exists!",
                            "Company #B2, Name BOB cannot be imported because the contact name already exists!"));
    EXPECT_EQ(companyRows(), companies);
    EXPECT_EQ(personRows(), people);
}

// Mixes good and bad lines in one file, next to one company that was there before. It shows that a
// refused line does not stop those after it, and that duplicates are found both among the rows
// already stored and among the lines just imported.
TEST_F(ImportTest, EachBadLineGetsItsStatusLineAndInsertsNothing)
{
    addCompany({.code = "OLD", .name = "OLD CO"});
    startBrowsing();
    // Codes and names are trimmed and put in upper case before they are checked: " g1 " becomes
    // G1, two blanks count as an empty name, and "old co" clashes with OLD CO. The name of 76
    // letters is one over the limit of 75.
    const QStringList status = importFile(false, file({
        companyLine(" g1 ", " good one ", " Keep\u00B1Case\nand LF "),
        "",
        "SHORT" + kDot + "LINE",
        companyLine("", "NO CODE"),
        companyLine("N1", "  "),
        companyLine("WIDE", QString(76, QLatin1Char('W'))),
        companyLine("G1", "AGAIN"),
        companyLine("G2", "GOOD ONE"),
        companyLine("G3", "old co"),
        companyLine("old", "ANOTHER"),
        companyLine("G4", "it's fine"),
    }));

    // One entry for each input line, in file order. Lines with missing fields, or with an empty
    // code or name, are identified by line number; the later checks have a code or name to show.
    // The empty second line counts as one field, as splitting an empty text gives one empty part.
    EXPECT_THAT(status, ElementsAre("SUCCESS : Company Added (Company #G1, Name GOOD ONE)",
                                    "Line 2 cannot be imported because it has only 1 of its 28 fields!",
                                    "Line 3 cannot be imported because it has only 2 of its 28 fields!",
                                    "Line 4 cannot be imported because its company code is empty!",
                                    "Line 5 cannot be imported because its company name is empty!",
                                    "Company #WIDE cannot be imported because its Company_Name is longer than 75 characters!",
                                    "Company #G1 cannot be imported because company code already exists!",
                                    "Company GOOD ONE cannot be imported because the company name already exists!",
                                    "Company OLD CO cannot be imported because the company name already exists!",
                                    "Company #OLD cannot be imported because company code already exists!",
                                    "SUCCESS : Company Added (Company #G4, Name IT'S FINE)"));
    // The plus-minus sign in the notes stands for a line break and is stored as CR LF, while the
    // lone LF stays an LF. Notes lose their outer blanks but keep their case, unlike the address,
    // where v3 became V3. The seeded OLD row is untouched, its unset columns still Null.
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number, Company_Name, Notes, Address1, xField1 FROM Listing ORDER BY Vendor_Number")),
                ElementsAre("G1|GOOD ONE|Keep\r\nCase\nand LF|V3|V23", "G4|IT'S FINE|n|V3|V23", "OLD|OLD CO|<null>|<null>|<null>"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ImportTest, ALineWithAControlCharacterIsRefusedNamingTheField)
{
    startBrowsing();
    // Notes may hold tab, LF and CR, as C8 shows, but not other control characters such as the
    // bell in C7. The one-line fields refuse tab and LF as well. QStringLiteral takes its length
    // from the literal, so the NUL in the first name does not cut the text short.
    const QStringList status = importFile(false, file({
        companyLine("C1", QStringLiteral("NUL\u0000NAME")),
        companyLine("C2", QStringLiteral("ESC\u001B[31mRED")),
        companyLine("C3", "FINE", "n", QStringLiteral("SOH\u0001")),
        companyLine("C4", QStringLiteral("DEL\u007F")),
        companyLine("C5", "LF IN\nNAME"),
        companyLine("C6", "TAB\tNAME"),
        companyLine("C7", "BELL", QStringLiteral("ring\u0007")),
        companyLine("C8", "NOTES KEEP", "a\tb\nc\rd"),
    }));
    EXPECT_THAT(status, ElementsAre("Line 1 cannot be imported because its Company_Name holds a control character!",
                                    "Line 2 cannot be imported because its Company_Name holds a control character!",
                                    "Line 3 cannot be imported because its Address1 holds a control character!",
                                    "Line 4 cannot be imported because its Company_Name holds a control character!",
                                    "Line 5 cannot be imported because its Company_Name holds a control character!",
                                    "Line 6 cannot be imported because its Company_Name holds a control character!",
                                    "Line 7 cannot be imported because its Notes holds a control character!",
                                    "SUCCESS : Company Added (Company #C8, Name NOTES KEEP)"));
    // Tab, LF and CR come back from the notes exactly as they were; neither lone break is widened
    // to CR LF.
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number, Notes FROM Listing")), ElementsAre("C8|a\tb\nc\rd"));
}

// Covers three kinds of file: UTF-8 with a mark, Windows-1252 bytes behind a mark, and plain
// Windows-1252. The status lines show the code without the mark, so it must be dropped before the
// first field is read.
TEST_F(ImportTest, AUtf8FileIsReadAsUtf8WithItsByteOrderMarkLeftOut)
{
    startBrowsing();
    const QByteArray bom("\xEF\xBB\xBF");
    const QStringList status = importFile(false, bom + (companyLine("z1", QStringLiteral("zürich ag"), QStringLiteral("Grüße \u20AC")) +
                                                        QStringLiteral("\r\n") + companyLine("Z2", "PLAIN"))
                                                           .toUtf8());
    EXPECT_THAT(status, ElementsAre(QStringLiteral("SUCCESS : Company Added (Company #Z1, Name Z\u00DCRICH AG)"),
                                    "SUCCESS : Company Added (Company #Z2, Name PLAIN)"));
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number, Company_Name, Notes FROM Listing ORDER BY Vendor_Number")),
                ElementsAre(QStringLiteral("Z1|Z\u00DCRICH AG|Gr\u00FC\u00DFe \u20AC"), "Z2|PLAIN|n"));

    // An ASCII file with a byte-order mark, and a Windows-1252 file whose bytes are no UTF-8.
    exec(QStringLiteral("DELETE * FROM Listing"));
    // file() writes each middle dot as the single byte B7, which is not valid UTF-8 on its own.
    // The mark is therefore left out even when the bytes behind it have to be read as
    // Windows-1252.
    EXPECT_THAT(importFile(false, bom + file({companyLine("A1", "ASCII")})),
                ElementsAre("SUCCESS : Company Added (Company #A1, Name ASCII)"));
    // In Windows-1252 the first letter of the name is the byte C9, followed by a plain C. UTF-8
    // would need a continuation byte there, so the file cannot be taken for UTF-8.
    EXPECT_THAT(importFile(false, file({companyLine("W1", QStringLiteral("\u00C9COLE"))})),
                ElementsAre(QStringLiteral("SUCCESS : Company Added (Company #W1, Name \u00C9COLE)")));
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number")), ElementsAre("A1", "W1"));
}

TEST_F(ImportTest, AFileWhoseLinesEndWithLfOrCrAloneGivesEveryRecordItsStatusLine)
{
    startBrowsing();
    // The line end to use, and whether the text is encoded as UTF-8 or as Windows-1252.
    struct Case {
        const char* end;
        bool utf8;
    } cases[] = {{"\n", false}, {"\r", false}, {"\n", true}};
    // Numbers the runs so that codes and names differ: the first stores L1A and L1C, the second
    // L2A and L2C. The rows stay in the table between runs, and repeated values would be refused
    // as duplicates.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.end)) + (c.utf8 ? " UTF-8" : " Windows-1252"));
        const QString code = QStringLiteral("L%1").arg(++run);
        // The notes keep a lone break of the other kind, as a CR LF file keeps both.
        const QStringList lines{companyLine(code + "A", QStringLiteral("FIRST \u00C9 %1").arg(run),
                                            QString::fromLatin1(c.end[0] == '\n' ? "one\rtwo" : "one\ntwo")),
                                companyLine("", "NO CODE"), companyLine(code + "C", QStringLiteral("THIRD %1").arg(run))};
        // The last line gets its end as well, yet three status lines are expected, not four: an
        // end at the close of the file does not open another, empty line.
        const QString text = lines.join(QString::fromLatin1(c.end)) + QString::fromLatin1(c.end);
        const QStringList status = importFile(false, c.utf8 ? text.toUtf8() : vb::toWindows1252(text));
        EXPECT_THAT(status, ElementsAre(QStringLiteral("SUCCESS : Company Added (Company #%1A, Name FIRST \u00C9 %2)").arg(code).arg(run),
                                        "Line 2 cannot be imported because its company code is empty!",
                                        QStringLiteral("SUCCESS : Company Added (Company #%1C, Name THIRD %2)").arg(code).arg(run)));
        // When LF ends the lines, a CR inside the notes is plain content, and the other way round.
        // Were both taken as line ends, the notes would break the record in two.
        EXPECT_THAT(rows(QStringLiteral("SELECT Notes FROM Listing WHERE Vendor_Number = ?"), {code + "A"}),
                    ElementsAre(QString::fromLatin1(c.end[0] == '\n' ? "one\rtwo" : "one\ntwo")));
    }
}

// Places the same character at the start of the file, of a line and of a field, inside a name and
// at the end of the notes. At the very start of the file it is a byte-order mark and is dropped;
// in the other places it refuses the line, and trimming does not remove it.
TEST_F(ImportTest, AZeroWidthNoBreakSpaceBeyondTheFilesStartIsRefusedAsAControlCharacter)
{
    startBrowsing();
    const QChar mark(0xFEFF);
    const QString text = QString(mark) + companyLine("F1", QStringLiteral("BOM \u00C9 START")) + "\r\n" +
                         QString(mark) + companyLine("F2", "LINE START") + "\r\n" +
                         companyLine("F3", QString("IN") + mark + "SIDE") + "\r\n" +
                         companyLine("F4", "NOTES", QString("a") + mark) + "\r\n" +
                         companyLine("F5", QString(mark) + "FIELD START") + "\r\n";
    EXPECT_THAT(importFile(false, text.toUtf8()),
                ElementsAre(QStringLiteral("SUCCESS : Company Added (Company #F1, Name BOM \u00C9 START)"),
                            "Line 2 cannot be imported because its Vendor_Number holds a control character!",
                            "Line 3 cannot be imported because its Company_Name holds a control character!",
                            "Line 4 cannot be imported because its Notes holds a control character!",
                            "Line 5 cannot be imported because its Company_Name holds a control character!"));
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number FROM Listing")), ElementsAre("F1"));
}

TEST_F(ImportTest, TheMainWindowShowsWhatAnImportStored)
{
    startBrowsing();
    // Makes sure that the entries found below come from the import and were not there before.
    ASSERT_EQ(main().Combo2.listCount(), 0);
    importFile(false, file({companyLine("G1", "GOOD ONE"), companyLine("G2", "GOOD TWO")}));
    EXPECT_THAT(entries(main().Combo2), ElementsAre("GOOD ONE", "GOOD TWO"));
    // A fatal failure inside SelectCompany would leave just that function; the wrapper ends this
    // test too, so that the checks below do not run on the wrong company.
    ASSERT_NO_FATAL_FAILURE(SelectCompany(QStringLiteral("GOOD TWO")));
    EXPECT_THAT(ShownPeople(), IsEmpty());

    // A contact line has ten fields, the company code first and the name second. G2 is the company
    // on display, so its list of people has to be refreshed without being selected again.
    importFile(true, file({QStringList{"G2", "ANN", "BUYER", "", "", "", "", "", "", ""}.join(kDot)}));
    EXPECT_EQ(ShownName(), "GOOD TWO");
    EXPECT_EQ(ShownPeople().size(), 1);
    // value(0) gives an empty string when the list is empty, so a failed size check above leads to
    // a readable failure here instead of an index out of range.
    EXPECT_TRUE(ShownPeople().value(0).contains(QStringLiteral("ANN"))) << ShownPeople().join(u'|').toStdString();

    // More companies: listed, the company shown stays.
    importFile(false, file({companyLine("G0", "GOOD ZERO")}));
    // G0 would come first by code; it stands last because the list goes by name.
    EXPECT_THAT(entries(main().Combo2), ElementsAre("GOOD ONE", "GOOD TWO", "GOOD ZERO"));
    EXPECT_EQ(ShownName(), "GOOD TWO");
    EXPECT_EQ(ShownPeople().size(), 1);
}

TEST_F(ImportTest, ALineTooLongForAnyRecordIsRefusedAndTheNextIsRead)
{
    startBrowsing();
    // Two mebibytes of notes, twice the limit of 1,048,576 bytes for a line.
    const QByteArray huge = vb::toWindows1252(companyLine("H1", "HUGE", QString(2 * 1024 * 1024, QLatin1Char('n'))));
    const QStringList status = importFile(false, file({companyLine("A1", "BEFORE")}) + huge + "\r\n" +
                                                     file({companyLine("B2", "AFTER")}) + huge);
    EXPECT_THAT(status, ElementsAre("SUCCESS : Company Added (Company #A1, Name BEFORE)",
                                    "Line 2 cannot be imported because it is longer than 1,048,576 bytes!",
                                    "SUCCESS : Company Added (Company #B2, Name AFTER)",
                                    "Line 4 cannot be imported because it is longer than 1,048,576 bytes!"));
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number")), ElementsAre("A1", "B2"));
}

TEST_F(ImportTest, WhatIsNotARegularFileIsAnInvalidFileAtOnce)
{
    startBrowsing();
    const QString fifo = path(QStringLiteral("pipe.txt"));
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends. An import
    // that simply opened and read these paths would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(path(QStringLiteral("folder.txt")));
    for (const QString& name : {fifo, QStringLiteral("/dev/zero"), path(QStringLiteral("folder.txt"))}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared for each path, so that the count of one box belongs to this path alone.
        boxes.clear();
        EXPECT_THAT(runImport(false, name), IsEmpty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Invalid File");
        EXPECT_EQ(boxes.asked(0).text, "Invalid file and / or path.");
    }
    EXPECT_THAT(hostLog(), Contains("Company Import not performed: invalid file and / or path. (Pellorin)"));
}

TEST_F(ImportTest, ContactsNeedTheirCompanyFirst)
{
    addCompany({.code = "A1", .name = "ACME"});
    startBrowsing();
    // The code a1 is put in upper case before the company is looked up, so it finds A1. The third
    // line repeats ANN for the same company and clashes with the contact that the line before it
    // added.
    const QStringList status = importFile(true, file({
        QStringList{"Z9", "ZED", "", "", "", "", "", "", "", ""}.join(kDot),
        QStringList{"a1", "ann", "buyer", "", "", "", "", "", "", " Notes\u00B1kept "}.join(kDot),
        QStringList{"A1", "ANN", "", "", "", "", "", "", "", ""}.join(kDot),
    }));
    EXPECT_THAT(status, ElementsAre("Company #Z9 cannot be imported because company code doesn't exist!",
                                    "SUCCESS : Contact Added (Company #A1, Name ANN)",
                                    "Company #A1, Name ANN cannot be imported because the contact name already exists!"));
    EXPECT_THAT(personRows(), ElementsAre("A1|ANN|BUYER|||||||Notes\r\nkept"));
}

TEST_F(ImportTest, ALineWhoseInsertFailsIsReportedByItsBoxAndTheOthersAreImported)
{
    // The database refuses a second company at the same address: that line's insert fails every time.
    exec(QStringLiteral("CREATE UNIQUE INDEX Test_One_Per_Address ON Listing (Address1)"));
    startBrowsing();
    QStringList lines;
    // For i = 4 the address is 1 MAIN ST, the same as for C1, so C4 passes the import's own checks
    // and fails at the insert. The other addresses differ.
    for (int i = 1; i <= 5; ++i)
        lines << companyLine(QStringLiteral("C%1").arg(i), QStringLiteral("COMPANY %1").arg(i), QStringLiteral("n"),
                             QStringLiteral("%1 MAIN ST").arg(i == 4 ? 1 : i));
    const QStringList status = importFile(false, file(lines));

    // C4 has no status line; its message box takes that place. C5 comes after the failure and is
    // still stored.
    EXPECT_THAT(status, ElementsAre("SUCCESS : Company Added (Company #C1, Name COMPANY 1)",
                                    "SUCCESS : Company Added (Company #C2, Name COMPANY 2)",
                                    "SUCCESS : Company Added (Company #C3, Name COMPANY 3)",
                                    "SUCCESS : Company Added (Company #C5, Name COMPANY 5)"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL359 : Update Failed");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not update database.\r\n(DAO.Database: 3022: "));
    EXPECT_THAT(hostLog(), Contains("ERROR: PL359 : Update Failed (Pellorin)"));
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number")),
                ElementsAre("C1", "C2", "C3", "C5"));
}

// The imported rows are in the search index once their block commits, the line whose insert failed is
// not, and the index keeps up with the writes after the import.
TEST_F(ImportTest, ImportedCompaniesAreFoundThroughTheSearchIndex)
{
    exec(QStringLiteral("CREATE UNIQUE INDEX Test_One_Per_Address ON Listing (Address1)"));
    startBrowsing();
    {
        // The index must exist, or the search below would not be testing it. The inner block ends
        // the life of this connection before the import starts.
        dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        ASSERT_TRUE(search_index::Present(db));
    }
    QStringList lines;
    for (int i = 1; i <= 5; ++i)
        lines << companyLine(QStringLiteral("C%1").arg(i), QStringLiteral("NEEDLE %1").arg(i), QStringLiteral("n"),
                             QStringLiteral("%1 MAIN ST").arg(i == 4 ? 1 : i));
    importFile(false, file(lines));
    // Written by plain SQL after the import, to show that the index also follows writes that do
    // not come from the import.
    exec(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name) VALUES ('C9', 'NEEDLE 9')"));

    // Runs the same search with or without the index, then switches it back on, since the setting
    // outlives the call. EXPECT_TRUE is used because the ASSERT macros cannot stand in a function
    // that returns a value.
    const auto search = [](bool byIndex) {
        SetSearchIndexUse(byIndex);
        QStringList found;
        EXPECT_TRUE(RunSearch({QStringLiteral("needle"), false, false}, found, {}));
        SetSearchIndexUse(true);
        return found;
    };
    EXPECT_THAT(search(true), ElementsAre("NEEDLE 1", "NEEDLE 2", "NEEDLE 3", "NEEDLE 5", "NEEDLE 9"));
    EXPECT_EQ(search(true), search(false));
}

// Imports of several blocks leave the search index in parts, merged once at each import's end: a search
// then finds what it finds once the index is built anew from the rows.
TEST_F(ImportTest, TheSearchAfterImportsFindsWhatARebuiltIndexFinds)
{
    startBrowsing();
    // Imports the companies numbered from and to, both included, and requires a success line for
    // each: 1 to 5001 must give 5001. The remainders make notes and addresses repeat, so that a
    // search text can match many rows. A failed ASSERT leaves this lambda, not the test.
    const auto import = [&](int from, int to) {
        QStringList lines;
        for (int i = from; i <= to; ++i)
            lines << companyLine(QStringLiteral("C%1").arg(i), QStringLiteral("COMPANY %1").arg(i),
                                 QStringLiteral("note %1\u00B1more").arg(i % 97), QStringLiteral("%1 MAIN ST").arg(i % 13));
        const QString path = this->path(QStringLiteral("part.txt"));
        writeFile(path, file(lines));
        int added = 0;
        ASSERT_TRUE(RunImport(exchange::ImportKind::Company, path, [&](const QString& s) { added += s.startsWith(u"SUCCESS"); }));
        ASSERT_EQ(added, to - from + 1);
    };
    import(1, 5001);  // two blocks
    import(5002, 5010);
    import(5011, 5020);  // the fourth part: these are merged
    // Removes a row after the merge, so that the searches also show whether a deletion reaches the
    // merged index.
    exec(QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number = 'C12'"));

    // Several of these are parts of words or cross a word boundary: "ORE" lies within "more" and
    // "te 96" within "note 96". The index has to find text in the middle of a word, as a search
    // without it does.
    const QStringList texts{"company 12", "12 main", "note 4", "c501", "ORE", "te 96"};
    const auto searchAll = [&] {
        QList<QStringList> all;
        for (const QString& text : texts) {
            QStringList found;
            EXPECT_TRUE(RunSearch({text, false, false}, found, {}));
            all << found;
        }
        return all;
    };
    const QList<QStringList> afterImports = searchAll();
    EXPECT_EQ(afterImports[0].size(), 110);  // COMPANY 12, 120-129, 1200-1299 but C12 itself is gone
    dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    // In an FTS5 table an insert into the column named after the table is a command and stores no
    // row. This one makes SQLite check the index and raises an error if it is inconsistent.
    db.executeNative(QStringLiteral("INSERT INTO Listing_search(Listing_search, rank) VALUES ('integrity-check', 0)"));
    // The triggers are dropped along with the table, so that Create can build the index and its
    // triggers under the same names.
    for (const char* drop : {"DROP TRIGGER Listing_search_insert", "DROP TRIGGER Listing_search_delete",
                             "DROP TRIGGER Listing_search_update", "DROP TABLE Listing_search"})
        db.executeNative(QString::fromLatin1(drop));
    db.beginTrans();
    search_index::Create(db);
    db.commitTrans();
    db.close();

    // The results are compared three ways: the index left by the imports, the rebuilt index, and a
    // search with the index switched off. The lists must agree in order as well as in content.
    EXPECT_EQ(searchAll(), afterImports);
    SetSearchIndexUse(false);
    EXPECT_EQ(searchAll(), afterImports);
    SetSearchIndexUse(true);
}

TEST_F(ImportTest, AFileThatCannotBeReadIsAnInvalidFileAndTheLogSaysSo)
{
    startBrowsing();
    QStringList status;
    openImport([&](frmImport& f) {
        QApplication::processEvents();  // the screen becomes the active window
        forms::testing::choose(f.Combo1, 0);
        // No such file was written, and the blanks around the path must not change the outcome.
        // The focus goes back to the path box, which can be checked only while the form is open
        // and active.
        f.Text1.setText(QStringLiteral("  ") + path(QStringLiteral("missing.txt")) + QStringLiteral(" "));
        f.Command3.click();
        status = entries(f.List1);
        EXPECT_TRUE(f.Text1.hasFocus());
    });
    EXPECT_THAT(status, IsEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid File");
    EXPECT_EQ(boxes.asked(0).text, "Invalid file and / or path.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), Contains("Company Import not performed: invalid file and / or path. (Pellorin)"));
    EXPECT_THAT(hostLog(), Not(Contains("Company Import performed. (Pellorin)")));
}

// An empty file can be read and so counts as an import that was performed: it is logged, without a
// status line or a box. A missing file, by contrast, gives a box and the "not performed" entry.
TEST_F(ImportTest, AnEmptyFileReportsNothingAndIsLogged)
{
    startBrowsing();
    EXPECT_THAT(importFile(true, QByteArray()), IsEmpty());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_THAT(hostLog(), Contains("Contact Import performed. (Pellorin)"));
}

// The format is checked before the path: without a format the focus goes to the list, and with one
// a path of blanks sends it to the path box. Neither attempt shows a box or leaves a log entry.
TEST_F(ImportTest, NothingRunsWithoutAFormatOrAFile)
{
    startBrowsing();
    openImport([&](frmImport& f) {
        QApplication::processEvents();  // the screen becomes the active window
        f.Text1.setText(path(QStringLiteral("x.txt")));
        f.Command3.click();
        EXPECT_TRUE(f.Combo1.hasFocus());
        forms::testing::choose(f.Combo1, 0);
        f.Text1.setText(QStringLiteral("   "));
        f.Command3.click();
        EXPECT_TRUE(f.Text1.hasFocus());
    });
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_THAT(hostLog(), IsEmpty());
}

// The refusal comes before any effect: one box, no status line, no stored company and no log
// entry.
TEST_F(ImportTest, OnlyAnAdministratorImports)
{
    startBrowsing(QStringLiteral("1"));
    EXPECT_THAT(importFile(false, file({companyLine("A1", "ACME")})), IsEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid Access");
    EXPECT_THAT(companyRows(), IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(ImportTest, AStatusLineOpensInTheZoomAndBrowsingFillsThePath)
{
    startBrowsing();
    const QString path = this->path(QStringLiteral("one.txt"));
    writeFile(path, file({companyLine("A1", "ACME")}));
    QString zoomed;
    // F2 in the path box and the browse button both open the file dialog, which accounts for the
    // two requests counted below. Each answer is queued before the action that opens the dialog,
    // and the zoom callback likewise before the double click.
    openImport([&](frmImport& f) {
        dialogs.chooseFile(path);
        forms::testing::pressKey(f.Text1, forms::vbKeyF2);
        EXPECT_EQ(f.Text1.text(), path);
        dialogs.acceptUnchanged();
        f.Command1.click();
        EXPECT_EQ(f.Text1.text(), path);
        forms::testing::choose(f.Combo1, 0);
        f.Command3.click();
        modals.onNext<frmDataZoom>([&](frmDataZoom& z) { zoomed = z.Text1.text(); });
        f.List1.setListIndex(0);
        f.List1.DblClick();  // on the line itself
    });
    EXPECT_EQ(zoomed, "SUCCESS : Company Added (Company #A1, Name ACME)");
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(dialogs.fileDialogs().size(), 2u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Select Import File:");
    EXPECT_EQ(dialogs.fileDialogs()[0].kind, forms::FileDialogRequest::Save);
}

}  // namespace

namespace {

// The codes and names an import checks against are read once, not line by line; a company another
// user stores while the import runs is still seen by every line checked after it was stored.
TEST_F(ImportTest, ACompanyStoredByAnotherUserMeanwhileIsSeenByTheLinesAfterIt)
{
    // The 5100 numbered lines go past the first block of 5000, so the three lines added at the end
    // are checked in the second block. Two of them clash with the company stored meanwhile, by
    // code and by name, and the third with COMPANY 7 from the first block.
    startBrowsing();
    QStringList lines;
    for (int i = 1; i <= 5100; ++i)
        lines << companyLine(QStringLiteral("C%1").arg(i), QStringLiteral("COMPANY %1").arg(i));
    lines << companyLine(QStringLiteral("late"), QStringLiteral("ANOTHER NAME"))
          << companyLine(QStringLiteral("X9"), QStringLiteral("Late Name"))
          << companyLine(QStringLiteral("X10"), QStringLiteral("company 7"));
    const QString many = path(QStringLiteral("many.txt"));
    writeFile(many, file(lines));

    QStringList status;
    // The callback runs once per status line, so the 5000th call marks the point between the two
    // blocks. The insert goes around the import and is therefore unknown to the codes and names it
    // had read at the start.
    ASSERT_TRUE(RunImport(exchange::ImportKind::Company, many, [&](const QString& line) {
        status << line;
        // the first block is in; another user stores a company before the next one
        if (status.size() == 5000)
            exec(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name) VALUES ('LATE', 'LATE NAME')"));
    }));

    ASSERT_EQ(status.size(), 5103);
    EXPECT_EQ(status[5099], "SUCCESS : Company Added (Company #C5100, Name COMPANY 5100)");
    EXPECT_EQ(status[5100], "Company #LATE cannot be imported because company code already exists!");
    EXPECT_EQ(status[5101], "Company LATE NAME cannot be imported because the company name already exists!");
    EXPECT_EQ(status[5102], "Company COMPANY 7 cannot be imported because the company name already exists!");
    // 5100 imported companies plus the one stored by the other user; the three refused lines add
    // nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Listing")), QStringList{"5101"});
}

}  // namespace
