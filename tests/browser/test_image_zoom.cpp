// The image zoom window: opened from the company picture at the picture's own size, with its menus.
#include "browser_fixture.h"

#include "browser/frmBigLogo.h"
#include "common/settings.h"
#include "common/shown_company.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Plays the user of the image zoom window against a running main window. Each test hands a
// callback to the fixture's modals, then clicks the company picture or calls ShowImageZoom, and
// the callback works the menus and reads the controls while the zoom is open. The callback must be
// queued before the window opens, and what it learns is copied into locals, because the zoom is
// unloaded by the time the later checks run. The pictures are small files of one colour in a
// temporary folder, so size and colour tell which file is on show.
const QString kCrLf = QStringLiteral("\r\n");

// ACME has a picture file, BOLTS has none, and the category EMPTY holds no company. The tests
// count on ACME being the company shown once browsing starts.
class ImageZoomTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The space in the file name means that the launch and refresh tests also cover a path
        // with a space.
        logo = pictures.path() + QStringLiteral("/acme logo.png");
        // The tests compute with these numbers: at 15 twips a pixel, 40 x 30 pixels are 600 x 450
        // twips. A failure here ends SetUp, and googletest then does not run the test body.
        ASSERT_TRUE(savePicture(logo, 40, 30, Qt::red));
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .logoPath = logo},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .logoPath = QString()}});
        site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    }
    // Opens the zoom from the company picture; `user` plays the user of the zoom window.
    void zoomCompanyPicture(std::function<void(frmBigLogo&)> user)
    {
        modals.onNext<frmBigLogo>([user](frmBigLogo& zoom) {
            user(zoom);
            // Ends the modal window so that the click below can return. An ASSERT that fails
            // inside user returns from user only, so the unload still runs.
            zoom.unload();
        });
        forms::testing::click(main().Image1);
    }

    QTemporaryDir pictures;
    QString logo;
};

TEST_F(ImageZoomTest, TheWindowFitsThePictureWithinItsMinimums)
{
    startBrowsing();
    // The main window's caption height: its outer less its inner height, less the side borders.
    ASSERT_EQ((main().height() - main().scaleHeight()) - (main().width() - main().scaleWidth()), 300);
    // The picture and the two minimums go in; the last pair is the window size expected, in twips.
    struct Case {
        int widthPx, heightPx;  // 15 twips a pixel
        double minWidth, minHeight;
        double width, height;
    };
    // The wanted size is the picture plus 120 across and 300 + 410 down, raised to the minimum
    // where that is larger. For 200 x 40 pixels, 3000 + 120 = 3120 stands, while 600 + 710 = 1310
    // is raised to 1650. For 66 x 34, 990 + 120 = 1110 is raised to 2000, and 510 + 710 = 1220
    // stands because the minimum height is 0.
    const Case cases[] = {
        {66, 33, 2800, 1650, 2800, 1650},          // a small picture: both minimums
        {400, 266, 2800, 1650, 6120, 4700},        // 6000 x 3990 twips: + 120, + 300 + 410
        {66, 34, 2000, 0, 2000, 1220},             // the contact form's: no minimum height
        {200, 40, 2800, 1650, 3120, 1650},         // one minimum only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.widthPx).arg(c.heightPx).toStdString());
        QPixmap picture(c.widthPx, c.heightPx);
        picture.fill(Qt::blue);
        // Filled inside the callback, because the zoom window is gone when ShowImageZoom returns.
        double width = 0, height = 0, frame = 0, pictureBottom = 0, inner = 0;
        bool normal = false;
        modals.onNext<frmBigLogo>([&](frmBigLogo& zoom) {
            width = zoom.width();
            height = zoom.height();
            // The part of the height that the client area does not get. It depends on the desktop,
            // so the height expected below is worked out from it.
            frame = zoom.height() - zoom.scaleHeight();
            pictureBottom = zoom.Image1.top() + zoom.Image1.height();
            inner = zoom.scaleHeight();
            normal = zoom.menNormal.checked() && !zoom.menStretch.checked() && !zoom.Image1.stretch();
            EXPECT_EQ(zoom.caption(), "Image Zoom");
            zoom.unload();
        });
        ShowImageZoom(picture, c.minWidth, c.minHeight);
        EXPECT_EQ(width, c.width);
        // the layout's height, or more where this desktop's title and menu bars need it
        EXPECT_EQ(height, std::max(c.height, c.heightPx * 15 + frame));
        EXPECT_LE(pictureBottom, inner) << "the picture's bottom is under the window's edge";
        EXPECT_TRUE(normal);
    }
}

TEST_F(ImageZoomTest, TheCompanyPictureOpensAtItsOwnSizeOnlyWhileACompanyIsShown)
{
    startBrowsing();
    QImage zoomed;
    // toImage takes the pixels out while the control still exists.
    zoomCompanyPicture([&](frmBigLogo& zoom) { zoomed = zoom.Image1.picture().toImage(); });
    EXPECT_EQ(zoomed.size(), QSize(40, 30));
    EXPECT_EQ(zoomed.pixelColor(0, 0), QColor(Qt::red));

    chooseCategory(QStringLiteral("EMPTY"));
    // No callback is queued for this click, since no window may open with no company shown.
    forms::testing::click(main().Image1);
    // The list covers the whole test, so its single entry is the first click's window.
    EXPECT_THAT(modals.shown(), ElementsAre("frmBigLogo"));
}

TEST_F(ImageZoomTest, StretchFollowsTheWindowAndNormalSizeGivesThePictureBack)
{
    startBrowsing();
    zoomCompanyPicture([](frmBigLogo& zoom) {
        // A known height set before stretching lets the expected picture heights be written as
        // numbers.
        zoom.setHeight(5000);
        zoom.menStretch.click();
        EXPECT_TRUE(zoom.menStretch.checked());
        EXPECT_FALSE(zoom.menNormal.checked());
        // as far as the client area goes
        EXPECT_EQ(zoom.Image1.width(), std::min(zoom.width() - 80, zoom.scaleWidth()));
        // The menu click leaves 700 twips of the window's height free: 5000 - 700 = 4300, or the
        // client height if that is less.
        EXPECT_EQ(zoom.Image1.height(), std::min(5000.0 - 700, zoom.scaleHeight()));

        // Resizing while stretched lays the picture out again with margins of 120 and 800 instead
        // of the menu click's 80 and 700: at most 5880 x 4200.
        zoom.setWidth(6000);
        EXPECT_EQ(zoom.Image1.width(), std::min(6000.0 - 120, zoom.scaleWidth()));
        EXPECT_EQ(zoom.Image1.height(), std::min(5000.0 - 800, zoom.scaleHeight()));

        zoom.menNormal.click();
        EXPECT_TRUE(zoom.menNormal.checked());
        EXPECT_FALSE(zoom.menStretch.checked());
        EXPECT_EQ(zoom.Image1.width(), 40 * 15);
        EXPECT_EQ(zoom.Image1.height(), 30 * 15);
        // Normal size changes the picture only; the window keeps the width the user gave it.
        EXPECT_EQ(zoom.width(), 6000);

        // Too small a height is replaced, not refused: 300 asked for gives 701.
        zoom.setHeight(300);
        EXPECT_EQ(zoom.height(), 701);
        zoom.setWidth(100);  // no smallest width
        EXPECT_EQ(zoom.width(), 100);
    });
}

TEST_F(ImageZoomTest, CopyAndClearTheClipboardSayingSoUnlessConfirmationsAreBypassed)
{
    forms::testing::MemoryClipboard clipboard;
    startBrowsing();
    for (bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "bypassed" : "confirmed");
        AppSettings().blnBypassConfirm = bypass;
        // Emptied for each pass, so that the counts and indexes below belong to this pass alone.
        boxes.clear();
        QImage copied;
        int clearsBefore = 0, clearsAfter = 0;
        zoomCompanyPicture([&](frmBigLogo& zoom) {
            zoom.menCtoClip.click();
            // Read before the next click, which empties the clipboard.
            copied = clipboard.picture().toImage();
            // The clipboard object lives through both passes, so its count is compared before and
            // after the one click and not with a fixed number.
            clearsBefore = clipboard.clears();
            zoom.menClearClip.click();
            clearsAfter = clipboard.clears();
        });
        EXPECT_EQ(copied.size(), QSize(40, 30));
        EXPECT_EQ(clearsAfter, clearsBefore + 1);
        EXPECT_TRUE(clipboard.picture().isNull());
        if (bypass) {
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        // An ASSERT, because the lines below index both boxes. They come in the order of the
        // clicks: copy, then clear.
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.asked(0).text, "Image copied to clipboard.");
        EXPECT_EQ(boxes.asked(0).title, "Copy to Clipboard");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
        EXPECT_EQ(boxes.asked(1).text, "Clipboard has been cleared.");
        EXPECT_EQ(boxes.asked(1).title, "Clipboard Cleared");
        EXPECT_EQ(boxes.asked(1).icon(), forms::vbInformation);
    }
}

TEST_F(ImageZoomTest, LaunchOpensAnyExistingFileWithTheDesktopAndNotForReadOnlyUsers)
{
    const QString text = pictures.path() + QStringLiteral("/notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closed before any launch, so the text is on disk and the file counts as existing.
    file.close();
    struct Case {
        const char* what;
        QString level;
        QString logoPath;
        QString box;  // empty: none, the file is opened
        QString title;
        int icon;
    };
    // Level 0 is refused before the file matters, as its path is a good one. Levels 1 and 2 may
    // launch any file that exists, picture or not. An empty path gets the short message, while a
    // missing file or a folder gets a second line naming the path.
    const Case cases[] = {
        {"read-only", "0", logo, "You don't have authority to launch images.", "Invalid Access.", forms::vbExclamation},
        {"a picture", "1", logo, "", "", 0},
        {"no picture file", "2", "", "Image cannot be launched.", "No Image", forms::vbCritical},
        {"a document", "2", text, "", "", 0},
        {"a missing file", "2", pictures.path() + "/gone.png",
         "Image cannot be launched." + kCrLf + "The file " + pictures.path() + "/gone.png is missing.", "No Image",
         forms::vbCritical},
        {"a folder", "2", pictures.path(),
         "Image cannot be launched." + kCrLf + "The file " + pictures.path() + " is missing.", "No Image",
         forms::vbCritical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so opened() holds only what this case launched.
        forms::testing::RecordingShell shell;
        boxes.clear();
        // Must come before the path is set, since starting to browse shows a company and with it
        // that company's own path.
        startBrowsing(c.level);
        // the zoom window takes the file of the shown company
        Shown().strLogoPath = c.logoPath;
        // The main window still holds ACME's picture, so the zoom opens even where the path is
        // empty or leads nowhere.
        zoomCompanyPicture([](frmBigLogo& zoom) { zoom.menEdit.click(); });

        if (c.box.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_THAT(shell.opened(), ElementsAre(c.logoPath));
            continue;
        }
        // A refused launch must not reach the desktop at all, whatever the message says.
        EXPECT_THAT(shell.opened(), IsEmpty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, c.box);
        EXPECT_EQ(boxes.asked(0).title, c.title);
        EXPECT_EQ(boxes.asked(0).icon(), c.icon);
    }
}

TEST_F(ImageZoomTest, RefreshReloadsTheFileIntoTheZoomAndThePictureItCameFrom)
{
    startBrowsing();
    zoomCompanyPicture([&](frmBigLogo& zoom) {
        const double width = zoom.width();
        // Twice the old size and another colour under the same name, so a reload shows in both the
        // pixels and the width.
        ASSERT_TRUE(savePicture(logo, 80, 60, Qt::green));
        zoom.menRefresh.click();
        EXPECT_EQ(zoom.Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::green));
        EXPECT_EQ(zoom.Image1.width(), 80 * 15);
        // The picture grew from 600 to 1200 twips, but a refresh leaves the window's size alone.
        EXPECT_EQ(zoom.width(), width);

        QFile::remove(logo);  // a file that cannot be loaded changes nothing
        zoom.menRefresh.click();
        EXPECT_EQ(zoom.Image1.width(), 80 * 15);
    });
    // Still green after the second refresh, so the failed load did not blank this picture either.
    EXPECT_EQ(main().Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::green));
    // The refresh that found no file stays silent.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ImageZoomTest, WhileTheContactFormIsShownItsPictureFileIsUsed)
{
    const QString photo = pictures.path() + QStringLiteral("/anna.png");
    ASSERT_TRUE(savePicture(photo, 20, 20, Qt::yellow));
    QList<QImage> contactPictures;
    // Declared before the picture, which is its child, so that it is destroyed after it.
    forms::Form contactForm;
    forms::Image contactPicture{&contactForm};
    // While this hook returns a value, Refresh and Launch work on the file and picture it names,
    // even though the zoom was opened from the company picture.
    PeopleListHooks().shownContactForm = [&] { return std::optional(ShownContactForm{nullptr, &contactPicture, photo}); };
    forms::testing::RecordingShell shell;
    startBrowsing();

    zoomCompanyPicture([](frmBigLogo& zoom) {
        zoom.menRefresh.click();
        zoom.menEdit.click();
    });
    // A picture never reloaded leaves the list empty, and the size check below then stops the test
    // before the list is indexed.
    if (!contactPicture.picture().isNull())
        contactPictures << contactPicture.picture().toImage();

    ASSERT_EQ(contactPictures.size(), 1);
    EXPECT_EQ(contactPictures[0].pixelColor(0, 0), QColor(Qt::yellow));
    // The company picture keeps its red, so the refresh went to the contact's picture instead.
    EXPECT_EQ(main().Image1.picture().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_THAT(shell.opened(), ElementsAre(photo));
}

// Escape closes the window after its menu was used from the keyboard, as before: the menu bar that
// kept the focus passes on an Escape it has no use for.
TEST_F(ImageZoomTest, EscapeClosesTheWindowAfterItsMenuWasUsed)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    // The first case picks a menu entry with Enter; the second opens a menu and backs out of it.
    // Neither may close the window by itself.
    const std::pair<const char*, std::vector<Key>> cases[] = {
        {"Alt+V, Enter", {{Qt::Key_V, Qt::AltModifier}, {Qt::Key_Return}}},
        {"Alt+C, Escape, Escape", {{Qt::Key_C, Qt::AltModifier}, {Qt::Key_Escape}, {Qt::Key_Escape}}},
    };
    startBrowsing();
    // An entry picked by key must not bring up a message box in the middle of the keys.
    AppSettings().blnBypassConfirm = true;
    for (const auto& [name, keys] : cases) {
        SCOPED_TRACE(name);
        bool closed = false;
        zoomCompanyPicture([&](frmBigLogo& zoom) {
            QWidget* window = zoom.widget();
            // The window needs the focus before the first key, or the keys would not go where a
            // user's keys go.
            window->activateWindow();
            QApplication::processEvents();
            // QTest sends a key straight to the widget it is given, so the one a real key would
            // reach is chosen here: an open popup first, then the focus widget if it is in this
            // window, else the window itself.
            auto press = [&](const Key& k) {
                QWidget* target = QApplication::activePopupWidget();
                if (!target)
                    target = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
                                 ? QApplication::focusWidget()
                                 : window;
                QTest::keyClick(target, k.key, k.modifiers);
                // Lets a popup open or close before the next key looks for its target.
                QApplication::processEvents();
            };
            for (const Key& k : keys)
                press(k);
            ASSERT_TRUE(zoom.visible()) << "the keys so far only worked the menu";
            press({Qt::Key_Escape});
            // Read here, because zoomCompanyPicture unloads the window right after this callback
            // and it would then be closed in any case.
            closed = !zoom.visible();
        });
        EXPECT_TRUE(closed);
    }
}

}  // namespace
