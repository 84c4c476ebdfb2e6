// The company sheet and the contact card: the page written from the template, byte for byte, and
// what the user sees of it: the preview, printing at once, and the failure box.
#include "print_fixture.h"

#include "common/host_context.h"
#include "common/rating_names.h"
#include "common/settings.h"
#include "output/frmPrint.h"
#include "output/print_page.h"
#include "output/report_header.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Drives the company sheet and the contact card through the program's own forms, then reads back
// the page file, captions, print jobs and message boxes. SetUp fills the database and the host
// values, opens the main window and chooses a company; a test then writes a template or keeps the
// one in place, and starts a printout. writeOnly ends once the page is written, while a click on
// Command10 goes on to the preview. That window is modal and holds up the click, so its handler is
// queued with modals.onNext beforehand. A row changed with exec reaches the page after the company
// is chosen again.
const QByteArray kCrLf("\r\n");

// Every tag of the printouts, in the legend's order, then the header picture and the record table.
QStringList allTags()
{
    // The index in this list is also the tag number: entry 0 is the user tag, entries 1 to 64 are
    // _F01! to _F64!, and entries 65 and 66 are cmp.jpg and _!_. The expected values in the tests
    // are laid out by the same index.
    QStringList tags{QStringLiteral("////USER\\\\\\\\")};
    // Two digits with a leading zero, so 7 gives _F07! and 64 gives _F64!.
    for (int i = 1; i <= 64; ++i)
        tags << QStringLiteral("_F%1!").arg(i, 2, 10, QLatin1Char('0'));
    tags << QStringLiteral("cmp.jpg") << QStringLiteral("_!_");
    return tags;
}

// A template with one tag on each line, after the line's number.
QByteArray everyTagTemplate()
{
    // For i = 1 the line is "1: _F01!" with CR LF. The number is no tag, so it stays on the page
    // and tells which tag a value came from.
    QByteArray bytes;
    const QStringList tags = allTags();
    for (qsizetype i = 0; i < tags.size(); ++i)
        bytes += QByteArray::number(i) + ": " + tags[i].toLatin1() + kCrLf;
    return bytes;
}

// Lays values out as everyTagTemplate lays out tags, so values[n] must stand at the index of tag
// n. A value left out shifts the ones after it, and the numbers in front make the first wrong line
// easy to find.
QByteArray pageOf(const QStringList& values)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < values.size(); ++i)
        bytes += QByteArray::number(i) + ": " + values[i].toLatin1() + kCrLf;
    return bytes;
}

// Holds the state the printouts read: one company with markup characters in its name and notes, a
// second one to switch to, and a signed-on user. Tests that change the row of A1 choose BOLTS and
// then A1 again, so that the main window loads the new values.
class PrintoutTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The name carries &, <, > and an apostrophe, and the notes carry a CR LF, so escaping and
        // line breaks are tested by the ordinary data. The second address line stays empty to show
        // that its tag gives an empty value.
        site::Company smith{"A1", "SMITH & SONS <O'HARA>", "GENERAL", "4", "1 MAIN ST", "", "TOWN", "ST", "00001",
                            "LAND", "555-1000", "555-1001", "INFO@SMITH.EXAMPLE", "WWW.SMITH.EXAMPLE",
                            "Line one & <b>\r\nLine two"};
        addCompanies({smith, {"B2", "BOLTS"}});
        addPeople({{"A1", "ANN O'NEIL", "BUYER & PAYER"}, {"A1", "BOB"}});
        // Fills columns that the Company above does not set. Only xField1 and xField3 get a value,
        // so the page also shows what the extra fields left alone turn into.
        exec(QStringLiteral("UPDATE Listing SET Last_Update = '01/02/2026', Last_By = 'PAT', Cell = '555-1002', "
                            "AltPhone = '555-1003', Pager = '555-1004', xField1 = 'red & blue', xField3 = '<3>' "
                            "WHERE Vendor_Number = 'A1'"));
        // Host values are set before browsing starts and before any page is written. The full name
        // needs escaping too, since it is put on the page both by the user tag and by _F24!.
        HostContext& h = Host();
        h.strDateFormat = QStringLiteral("MM/DD/YYYY");
        h.strUserFullName = QStringLiteral("PAT O'HARE & CO");
        h.strUserAccount = QStringLiteral("1001");
        h.strUserTitle = QStringLiteral("MANAGER");
        h.strUserClass = QStringLiteral("STAFF");
        h.strUserEmail = QStringLiteral("pat@site.example");
        h.strUserWorkPhone = QStringLiteral("555-0102");
        h.strUserCellPager = QStringLiteral("555-0103");
        startBrowsing();
        // The printouts take their company from what the main window shows, so without this choice
        // the tests would depend on whichever company came up first.
        chooseCompany(QStringLiteral("SMITH & SONS <O'HARA>"));
    }

    // Writes the page only, as the e-mail send has it written.
    PrintoutResult writeOnly(PrintoutResult (*printout)())
    {
        // The flag is shared state that the printout reads when it is called. It is set just
        // around the call, because left on it would keep later printouts in the same test from
        // opening the preview or printing.
        Printing().blnMailRender = true;
        const PrintoutResult result = printout();
        Printing().blnMailRender = false;
        return result;
    }

    QString version() const
    {
        return QStringLiteral("%1.%2.%3").arg(forms::app().major()).arg(forms::app().minor()).arg(forms::app().revision());
    }

    // The values every page carries that do not depend on the printout.
    QStringList siteValues() const
    {
        // Thirteen values in tag order, for _F44! to _F56!. They are written already escaped, as
        // the page has them, because the expected page is compared without further conversion.
        return {"NORTH PLANT &amp; CO.", "1 MILL ROAD", "SUITE &lt;2&gt;", "EASTON", "PA", "18042", "555-0100",
                "555-0101", "www.north.example", "ADA ADMIN", "555-0102", "555-0199", "help@north.example"};
    }
};

TEST_F(PrintoutTest, CompanySheetReplacesEveryTagByteForByteWithEscapedValues)
{
    writeTemplate(QStringLiteral("tblpnt.htm"), everyTagTemplate());

    const PrintoutResult result = writeOnly(PrintCompanySheet);

    EXPECT_TRUE(result.pageWritten);
    // The company was stored with rating "4", which picks entry 4 of the rating texts.
    const QString rating = strRatingText()[4];
    // Position is meaning here: entry n is the value of _Fnn!, and entry 0 is the user tag. When a
    // tag changes its meaning, change its entry in place. Inserting or dropping one moves the
    // values after it to wrong tags.
    QStringList expected{
        "PAT O&#39;HARE &amp; CO",                        // ////USER\\\\ .
        "SMITH &amp; SONS &lt;O&#39;HARA&gt;", "1 MAIN ST", "", "TOWN", "ST", "00001", "LAND", "555-1000",
        "555-1003", "555-1001", "555-1004", "555-1002", "WWW.SMITH.EXAMPLE", "INFO@SMITH.EXAMPLE",
        "Line one &amp; &lt;b&gt;<br>Line two",          // _F15! notes
        "GENERAL",
        "ANN O&#39;NEIL : BUYER &amp; PAYER<br>BOB",      // _F17! people
        main().Label39.caption(), "PAT",                  // _F18!, _F19!
        "03/07/2026", "02:05:09 pm",                      // _F20!, _F21!
        "A1 ",                                            // _F22! with its blank
        HtmlEscape(rating),                               // _F23!
        "PAT O&#39;HARE &amp; CO", "1001", "MANAGER", "STAFF", "pat@site.example", "555-0102", "555-0103",
        version(), HtmlEscape(forms::app().legalCopyright()), forms::app().path(),
        "", "", "", "", "", "", "", "",                    // _F34! .. _F41!: no contact form
        "NO LOGO", "NO IMAGE"};                           // _F42!, _F43!
    // The list so far ends at _F43!, so the thirteen site values land on _F44! to _F56!.
    expected += siteValues();
    // _F57! is the title and _F58! the count, 1 for a single company. _F59! to _F64! are the extra
    // fields: 'red & blue' comes out in capitals and escaped, and a field without a value gives
    // one blank. The last two entries stay as they are, since no header of its own is set and this
    // page has no record table.
    expected += QStringList{"Company Information", "1", "RED &amp; BLUE", " ", "&lt;3&gt;", " ", " ", " ",
                            "cmp.jpg", "_!_"};
    EXPECT_EQ(page(), pageOf(expected));
    // The print window's label is filled although the window is not shown. The size in it is that
    // of the finished page file, with at least four digits.
    EXPECT_EQ(forms::get<frmPrint>().Label1.caption(),
              vb::Format(double(page().size()), QStringLiteral("0,000")) + QStringLiteral(" Bytes"));
    EXPECT_THAT(modals.shown(), ::testing::IsEmpty());  // the page alone: no window
}

TEST_F(PrintoutTest, ContactCardTakesThePersonFromTheContactForm)
{
    writeTemplate(QStringLiteral("cntpnt.htm"), everyTagTemplate());
    // Values go in by the order of the form's boxes: name, title, four phone and pager entries,
    // e-mail, notes, picture path. On the page they take _F34! to _F41! and _F43!.
    openContactForm({"D'ARCY <JR> & CO", "CHIEF", "555-2000", "X12", "555-2001", "PIN 9", "darcy@smith.example",
                     "Met at the fair.\r\nLikes \"tea\"", "/PICS/D&ARCY.PNG"});

    const PrintoutResult result = writeOnly(PrintContactCard);

    EXPECT_TRUE(result.pageWritten);
    const QStringList lines = QString::fromLatin1(page()).split(QStringLiteral("\r\n"));
    // Takes everything after the first ": ", so a value that has ": " inside stays whole. A line
    // beyond the end gives an empty string, which fails the comparison instead of reading out of
    // range.
    const auto line = [&](int n) { return lines.value(n).section(QStringLiteral(": "), 1); };
    EXPECT_EQ(line(34), "D&#39;ARCY &lt;JR&gt; &amp; CO");
    EXPECT_EQ(line(35), "CHIEF");
    EXPECT_EQ(line(40), "darcy@smith.example");
    // Because the CR LF inside the notes becomes <br>, the notes stay on one line of the page, and
    // the lookups by number below still hit their tags.
    EXPECT_EQ(line(41), "Met at the fair.<br>Likes &quot;tea&quot;");
    EXPECT_EQ(line(43), "/PICS/D&amp;ARCY.PNG");
    EXPECT_EQ(line(57), "Contact Information");
    EXPECT_EQ(line(58), "1");
    EXPECT_EQ(line(1), "SMITH &amp; SONS &lt;O&#39;HARA&gt;");  // the company the main window shows
}

TEST_F(PrintoutTest, AValueIsNeverSearchedForTagsAndTagsCompareExactly)
{
    // The address now looks like two tags. If the finished text were searched again, the company
    // name and the title would turn up in the address.
    exec(QStringLiteral("UPDATE Listing SET Address1 = '_F01! AND _F57!' WHERE Vendor_Number = 'A1'"));
    chooseCompany(QStringLiteral("BOLTS"));
    chooseCompany(QStringLiteral("SMITH & SONS <O'HARA>"));
    // Four cases in one line: a value that contains tags, the same tag twice without a gap, a tag
    // in small letters that must stay, and _F57! in the middle of another tag's text. In the last
    // one "_F0" and "1!" are kept on either side of the title.
    writeTemplate(QStringLiteral("tblpnt.htm"), "_F02!|_F01!_F01!|_f01!|_F0_F57!1!\r\n");

    writeOnly(PrintCompanySheet);

    EXPECT_EQ(page(), "_F01! AND _F57!|SMITH &amp; SONS &lt;O&#39;HARA&gt;SMITH &amp; SONS &lt;O&#39;HARA&gt;|_f01!|"
                      "_F0Company Information1!\r\n");
}

TEST_F(PrintoutTest, TheNotesKeepTheirOwnLineBreaksOnThePage)
{
    // "a\nb\r\nc" has one lone LF and one CR LF. Only the pair becomes <br>, so the expected page
    // still has the LF between a and b.
    exec(QStringLiteral("UPDATE Listing SET Notes = ? WHERE Vendor_Number = 'A1'"), {QStringLiteral("a\nb\r\nc")});
    chooseCompany(QStringLiteral("BOLTS"));
    chooseCompany(QStringLiteral("SMITH & SONS <O'HARA>"));
    writeTemplate(QStringLiteral("tblpnt.htm"), "[_F15!]\r\n");

    writeOnly(PrintCompanySheet);

    EXPECT_EQ(page(), "[a\nb<br>c]\r\n");
}

TEST_F(PrintoutTest, TemplateLinesEndAtCrOrCrLfAndEveryLineWrittenEndsWithCrLf)
{
    struct Case {
        const char* name;
        QByteArray templ;
        QByteArray page;
    };
    // The writer cuts lines at CR or CR LF and ends each with CR LF. A last line without an ending
    // therefore gains one, while a lone LF counts as text: "one\ntwo\n" is a single line and gets
    // a CR LF after its own LF. An empty template has no line and gives an empty page. Byte 0x81
    // has no letter in Windows-1252, so it would be lost if the template went through a text
    // conversion.
    const Case cases[] = {
        {"no tags", "<p>plain</p>\r\n<p>two</p>\r\n", "<p>plain</p>\r\n<p>two</p>\r\n"},
        {"no ending on the last line", "one\r\ntwo", "one\r\ntwo\r\n"},
        {"lone LF stays in the line", "one\ntwo\n", "one\ntwo\n\r\n"},
        {"lone CR ends a line", "one\rtwo\r", "one\r\ntwo\r\n"},
        {"empty lines stay", "\r\n\r\nx\r\n", "\r\n\r\nx\r\n"},
        {"empty template", "", ""},
        {"Windows-1252 bytes pass unchanged", "caf\xE9 \x80 \x81 _F58!\r\n", "caf\xE9 \x80 \x81 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTemplate(QStringLiteral("tblpnt.htm"), c.templ);
        writeOnly(PrintCompanySheet);
        EXPECT_EQ(page(), c.page);
        // Pads the size to three digits behind "0,", so 26 bytes read "0,026 Bytes". This holds
        // for pages under 1000 bytes, which all the cases here are.
        EXPECT_EQ(forms::get<frmPrint>().Label1.caption(),
                  QStringLiteral("0,%1 Bytes").arg(c.page.size(), 3, 10, QLatin1Char('0')));
    }
}

TEST_F(PrintoutTest, RatingPicturePathsAndOwnHeaderFollowTheirRules)
{
    writeTemplate(QStringLiteral("tblpnt.htm"), "_F23!|_F42!|cmp.jpg\r\n");
    struct Case {
        const char* name;
        const char* rating;
        const char* logo;
        bool ownHeader;
        const char* header;
        QString page;
    };
    // A rating outside 0 to 5, or none, leaves _F23! on the page. For the logo, "NONE", blanks and
    // an empty path give NO LOGO, but "none" in small letters is taken as a path, so the
    // comparison is exact. cmp.jpg is replaced only with an own header, even when its path is
    // empty.
    const Case cases[] = {
        {"standard header", "3", "/LOGOS/A&B.PNG", false, "", HtmlEscape(strRatingText()[3]) + "|/LOGOS/A&amp;B.PNG|cmp.jpg"},
        {"no rating keeps the tag", "", "NONE", false, "", "_F23!|NO LOGO|cmp.jpg"},
        {"a rating beyond 5 keeps the tag", "7", "   ", false, "", "_F23!|NO LOGO|cmp.jpg"},
        {"own header", "0", "none", true, "//SERVER/ART/TOP.JPG", HtmlEscape(strRatingText()[0]) + "|none|//SERVER/ART/TOP.JPG"},
        {"own header without a path", "5", "", true, "", HtmlEscape(strRatingText()[5]) + "|NO LOGO|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE Listing SET Rating = ?, Logo_Path = ? WHERE Vendor_Number = 'A1'"),
             {QString::fromLatin1(c.rating), QString::fromLatin1(c.logo)});
        chooseCompany(QStringLiteral("BOLTS"));
        chooseCompany(QStringLiteral("SMITH & SONS <O'HARA>"));
        // The header settings outlive a printout, so every case sets both fields and does not
        // inherit the header of the case before.
        ReportHeader() = ReportHeaderSettings{c.ownHeader, QString::fromLatin1(c.header)};
        writeOnly(PrintCompanySheet);
        EXPECT_EQ(QString::fromLatin1(page()), c.page + "\r\n");
    }
}

TEST_F(PrintoutTest, WithNothingShownOrNoNameNothingHappensAtAll)
{
    // Any page left on disk would make the check for an unwritten page meaningless, so it is
    // removed first.
    QFile::remove(programFile(QStringLiteral("tbltmp.htm")));
    exec(QStringLiteral("DELETE FROM Listing"));
    chooseCategory(QStringLiteral("GENERAL"));
    // Guards the setup: without an empty company name the click below would print, and the test
    // would no longer be about an empty window.
    ASSERT_TRUE(vb::Trim(main().Label22.caption()).isEmpty());
    // Printouts that run or fail leave the pointer at vbArrow. Starting from vbDefault shows that
    // this one returned before touching it.
    main().setMousePointer(forms::vbDefault);

    forms::testing::click(main().Command10);
    openContactForm({"   "});
    const PrintoutResult card = PrintContactCard();

    EXPECT_FALSE(card.pageWritten);
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("tbltmp.htm"))));
    EXPECT_EQ(main().mousePointer(), forms::vbDefault);
    EXPECT_THAT(modals.shown(), ::testing::IsEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PrintoutTest, AMissingTemplateGivesTheConversionBoxAndKeepsThePreviousPage)
{
    // Writes a good page first, so there is something to lose. The failing run must find out that
    // the template is gone before it opens the page file for writing.
    writeOnly(PrintCompanySheet);
    const QByteArray previous = page();
    ASSERT_FALSE(previous.isEmpty());
    QFile::remove(programFile(QStringLiteral("tblpnt.htm")));

    forms::testing::click(main().Command10);

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL312 : Conversion Error");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_EQ(boxes.asked(0).text, "Cannot modify template file.\r\n(Pellorin: 53: File not found: '" +
                                       programFile(QStringLiteral("tblpnt.htm")) + "')");
    EXPECT_THAT(host.logLines(), ElementsAre("ERROR: PL312 : Conversion Error (Pellorin)"));
    // The pointer has to come back to the arrow on the failure path too, or the main window would
    // go on looking busy.
    EXPECT_EQ(main().mousePointer(), forms::vbArrow);
    EXPECT_EQ(page(), previous);
    EXPECT_THAT(modals.shown(), ::testing::IsEmpty());

    // The contact card has its own template and its own code for the same failure, which lets the
    // log tell the two printouts apart.
    QFile::remove(programFile(QStringLiteral("cntpnt.htm")));
    openContactForm({"ANN"});
    EXPECT_FALSE(PrintContactCard().pageWritten);
    EXPECT_EQ(boxes.asked(1).title, "PL338 : Conversion Error");
}

TEST_F(PrintoutTest, PreviewShowsThePageMaximisedAndPrintsOnlyWhenTheUserAsks)
{
    struct Case {
        const char* name;
        std::function<void(frmPrint&)> user;
        int printed;
        bool dialog;
    };
    const Case cases[] = {
        {"closes", [](frmPrint& p) { forms::testing::click(p.Picture2); }, 0, false},
        {"Esc", [](frmPrint& p) { p.Command1.click(); }, 0, false},
        {"prints", [](frmPrint& p) { forms::testing::click(p.Picture3); }, 1, false},
        {"prints through the dialog", [](frmPrint& p) { forms::testing::click(p.Picture4); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake printer collects jobs over all cases, so each case is measured by how many jobs
        // it adds.
        const std::size_t jobsBefore = printer->jobs().size();
        bool shown = false;
        modals.onNext<frmPrint>([&](frmPrint& p) {
            shown = p.visible();
            EXPECT_EQ(p.windowState(), forms::vbMaximized);
            // The document text is what a reader sees, so the name appears with its plain
            // characters again and not with the entities of the page file.
            EXPECT_THAT(p.wb.documentText().toStdString(), HasSubstr("SMITH & SONS <O'HARA>"));
            EXPECT_EQ(p.wb.locationURL(), programFile(QStringLiteral("tbltmp.htm")));
            EXPECT_EQ(main().mousePointer(), forms::vbArrow);
            c.user(p);
        });
        forms::testing::click(main().Command10);
        EXPECT_TRUE(shown);
        EXPECT_EQ(printer->jobs().size() - jobsBefore, std::size_t(c.printed));
        if (c.printed) {
            EXPECT_EQ(printer->jobs().back().showDialog, c.dialog);
        }
        // The preview unloads itself after printing as well as after closing. The next case relies
        // on that to get a fresh window.
        EXPECT_FALSE(forms::holder<frmPrint>().isLoaded());
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

// A screen reader meets PRINT, DIALOG and X as push buttons named by their tooltips, and its press
// does what a click does; the page itself is named.
TEST_F(PrintoutTest, APreviewsPictureButtonsAreNamedPushButtonsThatAScreenReaderPresses)
{
    // named by the caption the face shows, described by the tooltip
    struct Case {
        // A pointer to a member lets a case name its button before any preview exists; the handler
        // joins it to the live form with p.*c.button.
        forms::PictureBox frmPrint::*button;
        const char* name;
        const char* description;
        int printed;
        bool dialog;
    };
    const Case cases[] = {
        {&frmPrint::Picture3, "PRINT", "Click to send contents to printer.", 1, false},
        {&frmPrint::Picture4, "DIALOG", "Print via Printer dialog.", 1, true},
        {&frmPrint::Picture2, "X", "Click to close print preview.", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t jobsBefore = printer->jobs().size();
        QAccessible::Role role = QAccessible::NoRole;
        QString name, description, page;
        // The handler copies everything it reads into outer variables, because the press unloads
        // the form and its widgets cannot be asked afterwards.
        modals.onNext<frmPrint>([&](frmPrint& p) {
            page = QAccessible::queryAccessibleInterface(p.wb.widget())->text(QAccessible::Name);
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface((p.*c.button).widget());
            role = button->role();
            name = button->text(QAccessible::Name);
            description = button->text(QAccessible::Description);
            ASSERT_NE(button->actionInterface(), nullptr);
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        forms::testing::click(main().Command10);
        EXPECT_EQ(page, "Print Preview");
        EXPECT_EQ(role, QAccessible::PushButton);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(printer->jobs().size() - jobsBefore, std::size_t(c.printed));
        if (c.printed) {
            EXPECT_EQ(printer->jobs().back().showDialog, c.dialog);
        }
        EXPECT_FALSE(forms::holder<frmPrint>().isLoaded());
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(PrintoutTest, ThePreviewStaysMaximisedUnlessPreviewIsBypassed)
{
    // No window state has the value -1, so a handler that was never run fails the comparison
    // below.
    int restored = -1;
    modals.onNext<frmPrint>([&](frmPrint& p) {
        p.setWindowState(forms::vbNormal);
        restored = p.windowState();
        p.Command1.click();
    });
    forms::testing::click(main().Command10);
    EXPECT_EQ(restored, forms::vbMaximized);
    EXPECT_TRUE(printer->jobs().empty());
}

TEST_F(PrintoutTest, CancellingThePrintDialogClosesThePreviewAllTheSame)
{
    // The cancelled dialog still leaves a job in the fake printer's list, marked as not printed.
    // That is why one job is expected and its flag is checked.
    printer->cancelNextDialog();
    modals.onNext<frmPrint>([](frmPrint& p) { forms::testing::click(p.Picture4); });

    forms::testing::click(main().Command10);

    ASSERT_EQ(printer->jobs().size(), 1u);
    EXPECT_FALSE(printer->jobs()[0].printed);
    EXPECT_FALSE(forms::holder<frmPrint>().isLoaded());
}

TEST_F(PrintoutTest, PrintingAtOncePrintsThePageOnceWithoutDialogAndTheTextIsInThePdf)
{
    // With 1 here the printout loads the print window, prints and unloads it without showing it.
    // Other tests in this group keep the setting they start with and get the preview.
    AppSettings().bytPPreview = 1;
    bool everVisible = false;
    modals.onNext<frmPrint>([&](frmPrint& p) { everVisible = p.isLoaded() && p.visible(); });

    const PrintoutResult result = PrintCompanySheet();

    EXPECT_TRUE(result.pageWritten);
    EXPECT_TRUE(result.printed);
    EXPECT_FALSE(everVisible);
    ASSERT_EQ(printer->jobs().size(), 1u);
    EXPECT_FALSE(printer->jobs()[0].showDialog);
    EXPECT_EQ(printer->jobs()[0].title, "tbltmp.htm");
    const QString text = pdfText(printer->jobs()[0].file);
    // Read back from the PDF, so the words are unescaped and come through the whole path from
    // template to paper. The date and time are fixed text and need a clock that stands still.
    for (const char* wanted : {"Company Information", "SMITH & SONS <O'HARA>", "ANN O'NEIL : BUYER & PAYER",
                               "Line one & <b>", "NORTH PLANT & CO.", "Printed 03/07/2026 02:05:09 pm by PAT O'HARE & CO"})
        EXPECT_THAT(text.toStdString(), HasSubstr(wanted));
    EXPECT_EQ(main().mousePointer(), forms::vbArrow);

    openContactForm({"D'ARCY <JR>", "CHIEF", "", "", "", "", "darcy@smith.example", ""});
    EXPECT_TRUE(PrintContactCard().printed);
    ASSERT_EQ(printer->jobs().size(), 2u);
    const QString card = pdfText(printer->jobs()[1].file);
    EXPECT_THAT(card.toStdString(), HasSubstr("Contact Information"));
    EXPECT_THAT(card.toStdString(), HasSubstr("D'ARCY <JR>"));
}

TEST_F(PrintoutTest, TheShippedTemplatesLeaveNoTagBehindAndKeepTheirLines)
{
    openContactForm({"ANN O'NEIL", "BUYER", "1", "2", "3", "4", "ann@smith.example", "n", "NONE"});
    // Both printouts write the same page file, so the page is read within the loop before the next
    // one replaces it.
    for (auto [name, printout] : {std::pair{"tblpnt.htm", &PrintCompanySheet}, std::pair{"cntpnt.htm", &PrintContactCard}}) {
        SCOPED_TRACE(name);
        writeOnly(printout);
        QFile templ(programFile(QLatin1String(name)));
        ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
        const QByteArray source = templ.readAll();
        const QByteArray written = page();
        // Equal counts mean that values neither add nor swallow a line. The next check finds any
        // LF without its CR, which a value could bring in.
        EXPECT_EQ(written.count("\r\n"), source.count("\r\n"));
        EXPECT_EQ(written.count('\n'), written.count("\r\n"));
        EXPECT_FALSE(QString::fromLatin1(written).contains(QRegularExpression(QStringLiteral("_F\\d\\d!|////USER"))));
        EXPECT_TRUE(written.contains("src=\"cmp.jpg\""));
    }
}

}  // namespace
