// The web-browser control: a local page shown in its own character set, pictures from local files
// only, and the page printed with or without the dialog.
#include "platform/forms/print_testing.h"
#include "platform/forms/web_browser.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class frmBrowse : public forms::Form {
public:
    forms::WebBrowser wb{this};
};

class WebBrowserTest : public ::testing::Test {
protected:
    // Opening for writing empties an existing file, so a test can write page.htm again for each
    // case and the new bytes replace the old page. The file closes when this function returns, so
    // all its bytes are on disk before the caller navigates to the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // QImage::save picks the file format from the suffix of the name, so the name must end in one
    // that Qt can write, such as .png.
    QString picture(const QString& name, const QColor& colour)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Looks a picture up under the name as the page's src attribute spells it, not under the path
    // it was read from. An invalid variant means the document has no picture for that name.
    bool hasPicture(const QString& name) const
    {
        return form.wb.document().resource(QTextDocument::ImageResource, QUrl(name)).isValid();
    }

    // Members are destroyed in reverse order: the form and its control go first, then the folder
    // with the files that the page was read from. Keep the folder declared before the form.
    QTemporaryDir dir;
    frmBrowse form;
};

TEST_F(WebBrowserTest, ShowsAPageInTheCharacterSetItNames)
{
    struct Case {
        const char* name;
        QByteArray page;
    };
    // All three pages must give the same text from different bytes. Byte E9 is é and byte 80 is
    // the euro sign in Windows-1252, while UTF-8 needs C3 A9 and E2 82 AC for them. Byte 80
    // matters most: in Latin-1 it is a control character, so the first case fails if a page that
    // names no character set is read as Latin-1.
    const Case cases[] = {
        {"no character set: Windows-1252",
         "<html><body><p>Caf\xE9 &amp; \x80 5</p></body></html>"},
        {"windows-1252 named", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                               "charset=windows-1252\"></head><body>Caf\xE9 &amp; \x80 5</body></html>"},
        {"utf-8 named", "<html><head><meta charset=\"utf-8\"></head><body>Caf\xC3\xA9 &amp; \xE2\x82\xAC 5</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = write(QStringLiteral("page.htm"), c.page);
        form.wb.navigate(page);
        // The location comes back as it was passed in, a plain path and not a file URL. The
        // control is also no longer busy once navigate returns, so the text can be checked at once
        // without running an event loop.
        EXPECT_EQ(form.wb.locationURL(), page);
        EXPECT_FALSE(form.wb.busy());
        EXPECT_EQ(form.wb.documentText().trimmed(), QStringLiteral("Caf\u00E9 & \u20AC 5"));
    }
}

TEST_F(WebBrowserTest, PicturesComeFromLocalFilesOnly)
{
    picture(QStringLiteral("beside.png"), Qt::red);
    const QString upper = picture(QStringLiteral("logo.png"), Qt::blue);
    const QString asStored = QDir(dir.path()).filePath(QStringLiteral("LOGO.PNG"));
    // The page asks for LOGO.PNG while the file on disk is logo.png. The resolver maps that one
    // path to the real file and returns every other path unchanged, so beside.png still has to be
    // found by its own name.
    form.wb.setFileResolver([&](const QString& path) { return path == asStored ? upper : path; });
    // Four sources in one page: a name relative to the page, a full path that needs the resolver,
    // an http address and a name with no file behind it. Only the first two may end up as
    // pictures.
    const QString page = write(QStringLiteral("page.htm"), "<img src=\"beside.png\"><img src=\"" + asStored.toUtf8() +
                                                                 "\"><img src=\"http://127.0.0.1:9/remote.png\">"
                                                                 "<img src=\"missing.png\">");

    // A file URL is used here where other tests pass a plain path, so both forms of address are
    // covered. The relative picture name must resolve against the page's folder in this form too.
    form.wb.navigate(QUrl::fromLocalFile(page).toString());

    EXPECT_TRUE(hasPicture(QStringLiteral("beside.png")));
    EXPECT_TRUE(hasPicture(asStored));
    EXPECT_FALSE(hasPicture(QStringLiteral("http://127.0.0.1:9/remote.png")));
    EXPECT_FALSE(hasPicture(QStringLiteral("missing.png")));
}

// A page that names a picture no file holds (a company without a logo) shows nothing in its place.
TEST_F(WebBrowserTest, APictureThatCannotBeReadShowsNothing)
{
    picture(QStringLiteral("logo.png"), Qt::blue);
    // The first case has alternative text, which must not be drawn either. The second names
    // page.htm, the page itself: that file exists but holds no image, so opening it works and
    // decoding it does not. The third must leave ink, which proves that the pixel search below can
    // find a picture at all.
    struct Case {
        const char* name;
        QByteArray page;
        bool inked;
    } cases[] = {
        {"missing", "<p><img src=\"NO LOGO\" width=\"120\" alt=\"Company logo\"></p>", false},
        {"not a picture", "<p><img src=\"page.htm\" width=\"120\"></p>", false},
        {"a picture", "<p><img src=\"logo.png\" width=\"120\"></p>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.wb.navigate(write(QStringLiteral("page.htm"), c.page));
        // The page as printing lays it out: a copy of the document at a page's width.
        std::unique_ptr<QTextDocument> doc(form.wb.document().clone());
        // The width is set on the clone, so the control's own document keeps its layout. It equals
        // the width of the image below, so nothing is laid out beyond the right edge.
        doc->setTextWidth(400);
        QImage shown(400, 200, QImage::Format_RGB32);
        // A new QImage has undefined pixels. Without this fill the search for ink could find
        // leftovers instead of a drawn picture.
        shown.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&shown);
            doc->drawContents(&painter, QRectF(shown.rect()));
        }
        bool inked = false;
        for (int y = 0; y < shown.height() && !inked; ++y)
            for (int x = 0; x < shown.width() && !inked; ++x)
                inked = shown.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(inked, c.inked);
    }
}

TEST_F(WebBrowserTest, AMissingPageShowsEmptyWithoutAnError)
{
    // An exception from navigate would fail this test, so a file that does not exist must be
    // passed over silently and leave an empty document.
    form.wb.navigate(QDir(dir.path()).filePath(QStringLiteral("none.htm")));
    EXPECT_EQ(form.wb.documentText(), "");
}

TEST_F(WebBrowserTest, PrintsWithOrWithoutTheDialogIntoThePrinter)
{
    forms::testing::PdfPrinter printer(QDir(dir.path()).filePath(QStringLiteral("out")));
    form.wb.navigate(write(QStringLiteral("sheet.htm"), "<html><body><h1>Company Information</h1>ACME &amp; CO</body></html>"));

    EXPECT_TRUE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_DONTPROMPTUSER));
    EXPECT_TRUE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_DODEFAULT));
    // Applies to the next dialog only. The cancelled command reports false, unlike the two before
    // it, which printed.
    printer.cancelNextDialog();
    EXPECT_FALSE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_PROMPTUSER));
    try {
        form.wb.execWB(7, forms::OLECMDEXECOPT_DODEFAULT);
        // Reached only when execWB returns without raising, which would mean that command 7 had
        // been accepted.
        ADD_FAILURE() << "another command is refused";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }

    // The cancelled command still counts as a job, while the refused command 7 leaves none: three
    // jobs, of which two were printed. This is an ASSERT because the lines below index into the
    // list.
    ASSERT_EQ(printer.jobs().size(), 3u);
    EXPECT_FALSE(printer.jobs()[0].showDialog);
    EXPECT_TRUE(printer.jobs()[1].showDialog);
    EXPECT_EQ(printer.jobs()[0].title, "sheet.htm");
    EXPECT_EQ(printer.printed(), 2);
    QProcess text;
    // The dash makes pdftotext write to standard output, where the test reads it. The program must
    // be on the path of the machine that runs the tests.
    text.start(QStringLiteral("pdftotext"), {printer.jobs()[0].file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QLatin1String("Company Information"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("ACME & CO"))) << printed.toStdString();
}

// A report's page: a header, a picture, a long record table, a footer.
QByteArray longPage(int records)
{
    // The page names windows-1252 and holds é as the single byte E9, so a segment decoded in
    // another character set would show up in the heading.
    QByteArray page = "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                      "</head>\r\n<body bgcolor=\"#FFFFFF\">\r\n<table><tr><td><img src=\"head.png\"></td></tr></table>\r\n"
                      "<font face=\"Arial\" size=\"4\"><b>Caf\xE9 REPORT</b></font><br>\r\n<hr>\r\n"
                      "<TABLE BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"650\">";
    // Each record is three table rows: code, notes and a rule. The first cell of a row is never
    // closed, and TD and SPAN close in the wrong order, so cutting the page into segments has to
    // cope with loose markup. A record takes about 360 bytes, so 700 records make roughly 250 KB.
    for (int r = 0; r < records; ++r) {
        const QByteArray colour = r % 2 ? "#ABCDEF" : "#FFFFFF";
        const QByteArray cell = "<TD VALIGN='TOP' BGCOLOR=" + colour + "><SPAN STYLE=\"Font-Size : 7pt\">";
        page += "<TR>" + cell + "CODE" + cell + "<b>R" + QByteArray::number(r) + "</b></TD></SPAN></TR>";
        // Records 0, 7, 14 and so on get a note of two lines. Rows therefore differ in height, and
        // positions cannot be worked out from a row count.
        page += "<TR>" + cell + "NOTES" + cell + "<b>" + (r % 7 == 0 ? "two<br>lines" : "one") + "</b></TD></SPAN></TR>";
        page += "<TR><TD><HR></TD><TD><HR></TD></TR>";
    }
    page += "</TABLE>\r\n<hr>\r\n<font face=\"Arial\" size=\"1\">END OF REPORT</font>\r\n</body>\r\n</html>\r\n";
    return page;
}

class LongPageTest : public WebBrowserTest {
protected:
    // setLongPage is static, so the small sizes a test sets would outlive its form and change how
    // later tests show their pages. 512 KiB and 128 KiB are large enough for the 700-record page
    // to be shown whole.
    void TearDown() override { forms::WebBrowser::setLongPage(512 << 10, 128 << 10); }
    // The cast is unchecked, so it holds only while the control's widget is a QTextBrowser.
    QTextBrowser& view() { return *static_cast<QTextBrowser*>(form.wb.widget()); }
    // The first line in sight.
    QString topLine() { return view().cursorForPosition(QPoint(4, 4)).block().text(); }
    QString print(const QString& name)
    {
        forms::testing::PdfPrinter printer(QDir(dir.path()).filePath(name));
        EXPECT_TRUE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_DONTPROMPTUSER));
        // An empty string stands for nothing printed. The check also keeps jobs()[0] from being
        // read on an empty list.
        if (printer.jobs().empty() || printer.jobs()[0].file.isEmpty())
            return {};
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {printer.jobs()[0].file, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(60000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

TEST_F(LongPageTest, ALongPageIsShownTwoSegmentsAtATimeAndScrollsThroughToItsEnd)
{
    picture(QStringLiteral("head.png"), Qt::red);
    // The sizes are set before navigate, so the page of about 215 KB is far over them when it is
    // opened.
    forms::WebBrowser::setLongPage(32 << 10, 8 << 10);
    const QString page = write(QStringLiteral("long.htm"), longPage(600));
    form.move(0, 0, 9000, 6000);
    form.wb.move(0, 0, 8800, 5800);
    form.show();
    form.wb.navigate(page);

    ASSERT_TRUE(form.wb.showsSegments());
    const QString first = form.wb.documentText();
    EXPECT_TRUE(first.contains(QStringLiteral("Caf\u00E9 REPORT")));
    EXPECT_TRUE(first.contains(QStringLiteral("R0\n")));
    EXPECT_FALSE(first.contains(QStringLiteral("END OF REPORT")));
    EXPECT_TRUE(form.wb.document().resource(QTextDocument::ImageResource, QUrl(QStringLiteral("head.png"))).isValid());

    // Scrolling down a page at a time reaches every record in order, with no more than two segments
    // held; a segment coming in or going leaves in sight the line the scroll brought there.
    QScrollBar& bar = *view().verticalScrollBar();
    // Gives the text at a document height, 4 pixels in and 4 down, the same offset that topLine
    // uses in the view. It has to be asked before the bar moves, because a segment coming in or
    // going shifts the heights.
    const auto lineAt = [&](int y) {
        const int at = form.wb.document().documentLayout()->hitTest(QPointF(4, y + 4), Qt::FuzzyHit);
        return form.wb.document().findBlock(at).text();
    };
    int nextRecord = 0;
    qsizetype mostHeld = 0;
    int shifts = 0;
    for (int step = 0;; ++step) {
        // A bound on the steps, so a bar that stops advancing fails the test instead of looping
        // for ever.
        ASSERT_LT(step, 5000);
        const QString text = form.wb.documentText();
        mostHeld = std::max(mostHeld, text.size());
        // The line breaks on both sides keep R1 from matching R10. The count moves on only when
        // the next record is in the text held now, so one skipped record stops it for good and the
        // check for 600 fails.
        while (text.contains(QStringLiteral("\nR%1\n").arg(nextRecord)))
            ++nextRecord;
        // The bar at its maximum is not enough, since that may be just the end of the segments
        // held now. The last line of the page must be loaded as well.
        if (text.contains(QStringLiteral("END OF REPORT")) && bar.value() == bar.maximum())
            break;
        const int wanted = std::min(bar.value() + bar.pageStep(), bar.maximum());
        const QString expected = lineAt(wanted);
        bar.setValue(wanted);
        // The target lies within the bar's range, so a plain scroll would leave the bar exactly
        // there. Another value means that segments were exchanged and the bar was moved to make up
        // for it.
        if (bar.value() != wanted) {
            ++shifts;
            EXPECT_EQ(topLine(), expected);
        }
    }
    EXPECT_EQ(nextRecord, 600);
    EXPECT_GT(shifts, 5);
    EXPECT_LT(mostHeld, first.size() * 2);

    // And back up to the top.
    for (int step = 0; bar.value() > 0 || !form.wb.documentText().contains(QStringLiteral("Caf\u00E9 REPORT")); ++step) {
        ASSERT_LT(step, 5000);
        // Value 0 alone does not end this loop, because it can be the top of a later segment. The
        // loop goes on until the heading is loaded too.
        const int wanted = std::max(bar.value() - bar.pageStep(), 0);
        const QString expected = lineAt(wanted);
        bar.setValue(wanted);
        if (bar.value() != wanted) {
            EXPECT_EQ(topLine(), expected);
        }
    }
    EXPECT_TRUE(form.wb.documentText().contains(QStringLiteral("\nR0\n")));
}

TEST_F(LongPageTest, ALongPagePrintsEveryRowOnceAndPagesAsTheWholePage)
{
    picture(QStringLiteral("head.png"), Qt::red);
    const QString page = write(QStringLiteral("long.htm"), longPage(700));
    form.wb.navigate(page);
    // About 250 KB is below 512 KiB, so this first print comes from the whole page and serves as
    // the model for the segmented one.
    ASSERT_FALSE(form.wb.showsSegments());
    const QString whole = print(QStringLiteral("whole"));

    forms::WebBrowser::setLongPage(16 << 10, 8 << 10);
    form.wb.navigate(page);
    ASSERT_TRUE(form.wb.showsSegments());
    const QString paged = print(QStringLiteral("paged"));

    // Every word there, none twice (the order a PDF holds them in may differ), the first page as it is,
    // and about as many pages: a row that a page break cuts in the whole page goes whole onto the next.
    const auto pages = [](const QString& text) {
        // pdftotext ends each page with a form feed, so the split leaves an empty last entry in
        // both lists. Sorting the lines of a page makes the comparison independent of the order in
        // which they were extracted.
        QList<QStringList> out;
        for (const QString& page : text.split(QLatin1Char('\f'))) {
            QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            lines.sort();
            out << lines;
        }
        return out;
    };
    const auto sortedWords = [](const QString& text) {
        QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        words.sort();
        return words;
    };
    const QList<QStringList> wholePages = pages(whole);
    const QList<QStringList> pagedPages = pages(paged);
    EXPECT_GT(wholePages.size(), 5);
    EXPECT_LE(std::abs(pagedPages.size() - wholePages.size()), 1);
    EXPECT_EQ(pagedPages.front(), wholePages.front());
    QStringList withoutNumbers = sortedWords(paged);
    QStringList wholeWithoutNumbers = sortedWords(whole);
    // Page numbers differ when the two prints differ by a page, so words that start with a digit
    // are left out. Record codes such as R12 start with a letter and stay in the comparison.
    const auto isNumber = [](const QString& w) { return !w.isEmpty() && w.front().isDigit(); };
    withoutNumbers.removeIf(isNumber);
    wholeWithoutNumbers.removeIf(isNumber);
    EXPECT_EQ(withoutNumbers, wholeWithoutNumbers);
    // The bound skips the empty entry after the last form feed. The lookup is for a whole line, so
    // the page number must stand on a line of its own.
    for (qsizetype i = 0; i + 1 < pagedPages.size(); ++i)
        EXPECT_TRUE(pagedPages[i].contains(QString::number(i + 1))) << "page " << i + 1;
}

}  // namespace
