// The picture zoom opened from the people list and the company picture, and the call timer as the
// main window's notes see it.
#include "browser_fixture.h"

#include "browser/frmBigLogo.h"
#include "browser/frmTimer.h"
#include "common/settings.h"
#include "common/shown_company.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Fixture with one company and one person whose pictures are the same green file of 100 by 40
// pixels. The file lies in a temporary folder, so a test may overwrite it.
class ZoomTimerTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(savePicture(pictures.path() + QStringLiteral("/logo.png"), 100, 40, Qt::darkGreen));
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")}});
        addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")}});
        // The paths are written by UPDATE, so the rows must have been added before.
        exec(QStringLiteral("UPDATE Listing SET Logo_Path = ? WHERE Vendor_Number = 'A1'"),
             {pictures.path() + QStringLiteral("/logo.png")});
        exec(QStringLiteral("UPDATE Dozudi_g SET xField1 = ?"), {pictures.path() + QStringLiteral("/logo.png")});
    }
    // Height lost to the frame less width lost to the frame. With equal borders on all sides the
    // borders cancel out and the caption remains: losing 500 in height and 100 in width gives 400.
    double captionHeight()
    {
        return std::round((main().height() - main().scaleHeight()) - (main().width() - main().scaleWidth()));
    }
    QTemporaryDir pictures;
};

TEST_F(ZoomTimerTest, ThePicturesOfTheMainWindowZoomAtLeast2800By1650)
{
    startBrowsing();
    const double caption = captionHeight();
    struct Case {
        int width, height;
    };
    // One size below the minimum and one above it. At 15 twips a pixel, for example, 100 pixels
    // give 1500 + 120 = 1620, so the width stays at 2800, while 400 pixels give 6120.
    for (const Case c : {Case{100, 40}, Case{400, 300}}) {
        SCOPED_TRACE(c.width);
        const QString file = pictures.path() + QStringLiteral("/p%1.png").arg(c.width);
        ASSERT_TRUE(savePicture(file, c.width, c.height, Qt::darkGreen));
        main().Image1.setPicture(forms::LoadPicture(file));
        main().Image5.setPicture(forms::LoadPicture(file));
        for (forms::Image* image : {&main().Image1, &main().Image5}) {
            // The checks run inside the modal window, during the Click below, and the step must
            // unload the zoom for that call to return.
            modals.onNext<frmBigLogo>([&](frmBigLogo& zoom) {
                EXPECT_EQ(zoom.caption(), "Image Zoom");
                EXPECT_EQ(zoom.width(), std::max(2800.0, forms::pixelsToTwipsX(c.width) + 120));
                EXPECT_EQ(zoom.height(), std::max(1650.0, forms::pixelsToTwipsY(c.height) + caption + 410));
                EXPECT_EQ(zoom.Image1.width(), forms::pixelsToTwipsX(c.width));
                zoom.unload();
            });
            image->Click();
        }
    }
    // Two sizes times two images. Without this count the test would pass even if no zoom opened,
    // since the other checks on the zoom sit in the queued steps.
    EXPECT_EQ(modals.shown().size(), 4);
}

TEST_F(ZoomTimerTest, TheZoomStretchesKeepsItsHeightAndHandlesTheClipboard)
{
    forms::testing::MemoryClipboard clipboard;
    startBrowsing();
    modals.onNext<frmBigLogo>([&](frmBigLogo& zoom) {
        zoom.menStretch.click();
        EXPECT_TRUE(zoom.menStretch.checked());
        EXPECT_FALSE(zoom.menNormal.checked());
        // as far as the client area goes
        EXPECT_EQ(zoom.Image1.width(), std::min(zoom.width() - 80, zoom.scaleWidth()));
        EXPECT_EQ(zoom.Image1.height(), std::min(zoom.height() - 700, zoom.scaleHeight()));
        // A resize while stretched fits the picture again, now with 800 taken off the height
        // instead of the 700 after the menu command: 4200 here, unless the client area is smaller.
        zoom.setHeight(5000);
        EXPECT_EQ(zoom.Image1.height(), std::min(5000.0 - 800, zoom.scaleHeight()));
        // Heights that are too small are raised to 701.
        zoom.setHeight(300);
        EXPECT_EQ(zoom.height(), 701);
        zoom.menNormal.click();
        EXPECT_EQ(zoom.Image1.width(), forms::pixelsToTwipsX(100));

        // The copy is checked before the next command empties the clipboard again.
        zoom.menCtoClip.click();
        EXPECT_EQ(clipboard.picture().toImage().pixelColor(0, 0), QColor(Qt::darkGreen));
        zoom.menClearClip.click();
        zoom.unload();
    });
    forms::testing::click(main().Image1);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Copy to Clipboard");
    EXPECT_EQ(boxes.asked(0).text, "Image copied to clipboard.");
    EXPECT_EQ(boxes.asked(1).title, "Clipboard Cleared");
    EXPECT_EQ(boxes.asked(1).text, "Clipboard has been cleared.");
    EXPECT_EQ(clipboard.clears(), 2);
}

TEST_F(ZoomTimerTest, LaunchingOpensOnlyAnExistingPictureFile)
{
    QFile notPicture(pictures.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("not a picture");
    notPicture.close();
    struct Case {
        const char* what;
        const char* level;
        QString path;
        const char* box;  // title; "" none
        bool opened;
    };
    // What counts is that the path names an existing file, not what the file holds: the text file
    // opens, the folder and "--help" do not. Level "0" is refused even for a good path. The
    // upper-case path must still find the file where the file system tells case apart.
    const Case cases[] = {
        {"an existing picture, stored upper case", "2", (pictures.path() + QStringLiteral("/logo.png")).toUpper(), "", true},
        {"read-only user", "0", pictures.path() + QStringLiteral("/logo.png"), "Invalid Access.", false},
        {"no picture file", "1", QString(), "No Image", false},
        {"a document: the desktop opens it", "2", pictures.path() + QStringLiteral("/notes.txt"), "", true},
        {"a folder", "2", pictures.path(), "No Image", false},
        {"an option, not a file", "2", QStringLiteral("--help"), "No Image", false},
    };
    forms::testing::RecordingShell shell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startBrowsing(QString::fromLatin1(c.level));
        // Set after the start, so that loading the company does not put its stored path back.
        Shown().strLogoPath = c.path;
        boxes.clear();
        // The shell lives through all cases, so each one is measured against the count before it.
        const qsizetype before = shell.opened().size();
        modals.onNext<frmBigLogo>([&](frmBigLogo& zoom) {
            zoom.menEdit.click();
            zoom.unload();
        });
        forms::testing::click(main().Image1);
        EXPECT_EQ(shell.opened().size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            // Compared without case and by file name only, because the first case asks for the
            // path in upper case.
            EXPECT_EQ(QFileInfo(shell.opened().back()).fileName().toLower(), QFileInfo(c.path).fileName().toLower());
        }
        // An empty title starts with the terminating zero, so *c.box is false and no box is
        // expected.
        EXPECT_EQ(boxes.count(), *c.box ? 1 : 0);
        if (*c.box) {
            EXPECT_EQ(boxes.asked(0).title, QString::fromLatin1(c.box));
        }
    }
}

TEST_F(ZoomTimerTest, RefreshingReloadsTheCompanyPicture)
{
    startBrowsing();
    ASSERT_EQ(main().Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::darkGreen));
    // Same path, new content: the window still holds the green picture it loaded, so magenta can
    // only appear through a reload.
    ASSERT_TRUE(savePicture(pictures.path() + QStringLiteral("/logo.png"), 50, 50, Qt::magenta));
    modals.onNext<frmBigLogo>([&](frmBigLogo& zoom) {
        zoom.menRefresh.click();
        EXPECT_EQ(zoom.Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::magenta));
        zoom.unload();
    });
    forms::testing::click(main().Image1);
    // Refreshing in the zoom must reach the main window behind it as well, not just the zoom's own
    // copy.
    EXPECT_EQ(main().Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::magenta));
}

TEST_F(ZoomTimerTest, TheTimerCountsPausesResetsAndRecordsIntoTheCompanysNotes)
{
    // The pattern at the end expects month, day and a four-digit year, so the format is fixed
    // before any entry is written.
    Host().strDateFormat = QStringLiteral("MM/dd/yyyy");
    startBrowsing();
    // Emptied so that the pattern, anchored at both ends, can cover the whole text of the notes.
    main().Text1.setText(QString());
    frmTimer& timer = forms::get<frmTimer>();
    timer.show();
    EXPECT_EQ(timer.Label1.caption(), "00:00:00");
    EXPECT_FALSE(timer.Command2.enabled());
    timer.Command3.click();
    EXPECT_FALSE(timer.Command3.enabled());
    EXPECT_TRUE(timer.Command2.enabled());
    // The ticks are raised by hand, one for each second, so nothing waits: 3661 = 3600 + 60 + 1
    // shows as 01:01:01.
    for (int i = 0; i < 3661; ++i)
        timer.Timer1.Tick();
    EXPECT_EQ(timer.Label1.caption(), "01:01:01");
    // The same button pauses and resumes, and the enabled state of Timer1 tells which of the two
    // happened.
    timer.Command2.click();
    EXPECT_FALSE(timer.Timer1.enabled());
    timer.Command2.click();
    EXPECT_TRUE(timer.Timer1.enabled());
    // The reset also makes Command3 usable again, so counting can be started anew.
    timer.Command6.click();
    EXPECT_EQ(timer.Label1.caption(), "00:00:00");
    EXPECT_TRUE(timer.Command3.enabled());
    // One tick after the reset gives the 00:00:01 that the first entry records.
    timer.Timer1.Tick();
    timer.Command1.click();
    // Recording closes the window, so the reference timer must not be used after this; the next
    // get supplies a fresh one that starts at zero.
    EXPECT_EQ(forms::holder<frmTimer>().peek(), nullptr);

    frmTimer& again = forms::get<frmTimer>();
    again.show();
    EXPECT_EQ(again.Label1.caption(), "00:00:00");
    again.Command1.click();

    const QString stamp = QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d (am|pm) : DEMO ADMINISTRATOR - Recorded call time ");
    // Entries stand in the order they were recorded, with an empty line between them: the second
    // is added below the first and does not replace it.
    const QRegularExpression notes("^" + stamp + "00:00:01\r\n\r\n" + stamp + "00:00:00$");
    EXPECT_TRUE(notes.match(main().Text1.text()).hasMatch()) << main().Text1.text().toStdString();
}

TEST_F(ZoomTimerTest, RecordDoesNothingWithoutACompany)
{
    site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    startBrowsing();
    chooseCategory(QStringLiteral("EMPTY"));
    frmTimer& timer = forms::get<frmTimer>();
    timer.show();
    timer.Command1.click();
    // With no company to write to, the window stays open, whereas a successful recording closes
    // it.
    EXPECT_TRUE(timer.isLoaded());
    EXPECT_EQ(main().Text1.text(), "");
    // Command4 moves the window to the top right corner: its left edge is the screen width less
    // its own width.
    timer.Command4.click();
    EXPECT_EQ(timer.top(), 0);
    EXPECT_EQ(timer.left(), forms::screen().width() - timer.width());
    timer.Command5.click();
    EXPECT_FALSE(timer.isLoaded());
}

}  // namespace
