// The web-browser control: a local page shown in its own character set, pictures from local files
// only, and the page printed with or without the dialog.
#include "platform/forms/print_testing.h"
#include "platform/forms/web_browser.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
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
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString picture(const QString& name, const QColor& colour)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    bool hasPicture(const QString& name) const
    {
        return form.wb.document().resource(QTextDocument::ImageResource, QUrl(name)).isValid();
    }

    QTemporaryDir dir;
    frmBrowse form;
};

TEST_F(WebBrowserTest, ShowsAPageInTheCharacterSetItNames)
{
    struct Case {
        const char* name;
        QByteArray page;
    };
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
    form.wb.setFileResolver([&](const QString& path) { return path == asStored ? upper : path; });
    const QString page = write(QStringLiteral("page.htm"), "<img src=\"beside.png\"><img src=\"" + asStored.toUtf8() +
                                                                 "\"><img src=\"http://127.0.0.1:9/remote.png\">"
                                                                 "<img src=\"missing.png\">");

    form.wb.navigate(QUrl::fromLocalFile(page).toString());

    EXPECT_TRUE(hasPicture(QStringLiteral("beside.png")));
    EXPECT_TRUE(hasPicture(asStored));
    EXPECT_FALSE(hasPicture(QStringLiteral("http://127.0.0.1:9/remote.png")));
    EXPECT_FALSE(hasPicture(QStringLiteral("missing.png")));
}

TEST_F(WebBrowserTest, AMissingPageShowsEmptyWithoutAnError)
{
    form.wb.navigate(QDir(dir.path()).filePath(QStringLiteral("none.htm")));
    EXPECT_EQ(form.wb.documentText(), "");
}

TEST_F(WebBrowserTest, PrintsWithOrWithoutTheDialogIntoThePrinter)
{
    forms::testing::PdfPrinter printer(QDir(dir.path()).filePath(QStringLiteral("out")));
    form.wb.navigate(write(QStringLiteral("sheet.htm"), "<html><body><h1>Company Information</h1>ACME &amp; CO</body></html>"));

    EXPECT_TRUE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_DONTPROMPTUSER));
    EXPECT_TRUE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_DODEFAULT));
    printer.cancelNextDialog();
    EXPECT_FALSE(form.wb.execWB(forms::OLECMDID_PRINT, forms::OLECMDEXECOPT_PROMPTUSER));
    try {
        form.wb.execWB(7, forms::OLECMDEXECOPT_DODEFAULT);
        ADD_FAILURE() << "another command is refused";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }

    ASSERT_EQ(printer.jobs().size(), 3u);
    EXPECT_FALSE(printer.jobs()[0].showDialog);
    EXPECT_TRUE(printer.jobs()[1].showDialog);
    EXPECT_EQ(printer.jobs()[0].title, "sheet.htm");
    EXPECT_EQ(printer.printed(), 2);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {printer.jobs()[0].file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QLatin1String("Company Information"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("ACME & CO"))) << printed.toStdString();
}

}  // namespace
