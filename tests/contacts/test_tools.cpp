// The contact form's tools: the picture, the zoom of a field, the notes font, the stamps, the call
// timer and the clipboard.
#include "contacts_fixture.h"

#include "browser/frmBigLogo.h"
#include "browser/frmDataZoom.h"
#include "browser/frmTimer.h"
#include "common/registry_settings.h"
#include "common/settings.h"
#include "contacts/contact_state.h"
#include "output/frmConClip.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The picture picker hands these over as the file name the dialog opens with; its filter is just
// the caption IMAGE FILES.
const QString kPatterns = QStringLiteral("*.BMP;*.JPG;*.PSD;*.TGA;*.GIF;*.TIF;*.PCX;*.MIC;*.SWF;*.PDF");

class ToolsTest : public ContactsTest {
protected:
    QString storedFontSize()
    {
        GetRegistryValue(QStringLiteral("Software\\MorvConsole"), QStringLiteral("PL_FntSz"));
        return RegVars().varRegValue.textOrEmpty();
    }
};

TEST_F(ToolsTest, ThePicturePickerKeepsEverythingWhenNothingIsChosen)
{
    QTemporaryDir pictures;
    const QString photo = pictures.path() + QStringLiteral("/bob.png");
    ASSERT_TRUE(savePicture(photo, 5, 5, Qt::blue));
    exec(QStringLiteral("UPDATE Dozudi_g SET xField1 = ? WHERE Name = 'BOB'"), {photo});
    forms::testing::ScriptedDialogs dialogs;
    // In the first round of the loop the user cancels. In the second the user accepts with the
    // patterns still standing as the file name, which must count as no choice too.
    dialogs.cancelNext();
    dialogs.acceptUnchanged();
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
        // Lets events still queued from opening the form run first, so they cannot move the focus
        // away from Text1 later.
        QApplication::processEvents();
        f.Text1.setFocus();
        for (int i = 0; i < 2; ++i) {
            f.Command1.click();
            // The path in the box, the path in the shared state and the picture itself are held
            // apart, so each is checked; a pick without a choice may change none of them.
            EXPECT_EQ(f.grafic.text(), photo);
            EXPECT_EQ(ContactState().strContactImagePath, photo);
            EXPECT_EQ(f.imgPic.picture().toImage().pixelColor(0, 0), QColor(Qt::blue));
            EXPECT_TRUE(f.Text1.hasFocus());
        }
        f.Command5.click();
    });
    ASSERT_EQ(dialogs.fileDialogs().size(), 2u);
    const forms::FileDialogRequest& asked = dialogs.fileDialogs()[0];
    EXPECT_EQ(asked.kind, forms::FileDialogRequest::Open);
    EXPECT_EQ(asked.title, "Select Image File:");
    EXPECT_EQ(asked.filter, "IMAGE FILES");
    EXPECT_EQ(asked.fileName, kPatterns);
    // The whole path of the current picture, file name included, goes out as the starting folder.
    EXPECT_EQ(asked.initDir, photo);
}

TEST_F(ToolsTest, APickedPictureIsShownAndStoredUpperCaseOrShownAsNotFound)
{
    QTemporaryDir pictures;
    const QString photo = pictures.path() + QStringLiteral("/Carl.png");
    const QString document = pictures.path() + QStringLiteral("/card.pdf");
    ASSERT_TRUE(savePicture(photo, 5, 5, Qt::red));
    // A PDF is among the offered patterns but gives no picture here, so the form falls back to the
    // one in Image2.
    QFile pdf(document);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    forms::testing::ScriptedDialogs dialogs;
    // The two clicks take these in order: the document first, so that the second pick also shows a
    // real picture replacing the not-found one.
    dialogs.chooseFile(document);
    dialogs.chooseFile(photo);
    startBrowsing();
    chooseCompany(QStringLiteral("CRANES"));
    addPerson([&](frmAddContact& f) {
        QApplication::processEvents();
        f.Text1.setText(QStringLiteral("Carl"));
        f.Command1.click();
        // The box, and through it the row, gets the path in upper case, while ContactState() keeps
        // it as picked: where file names are case-sensitive, only that spelling opens the file.
        EXPECT_EQ(f.grafic.text(), document.toUpper());
        EXPECT_EQ(ContactState().strContactImagePath, document);
        EXPECT_TRUE(samePicture(f.imgPic.picture(), f.Image2.picture()));
        // A pick moves the focus on to Text4; one without a choice leaves it where it was.
        EXPECT_TRUE(f.Text4.hasFocus());

        f.Command1.click();
        EXPECT_EQ(f.grafic.text(), photo.toUpper());
        EXPECT_EQ(ContactState().strContactImagePath, photo);
        EXPECT_EQ(f.imgPic.picture().toImage().pixelColor(0, 0), QColor(Qt::red));
        f.Command16.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT xField1 FROM Dozudi_g WHERE VNum = 'C3'")), ElementsAre(photo.toUpper()));
}

TEST_F(ToolsTest, RemovingThePictureStoresNone)
{
    exec(QStringLiteral("UPDATE Dozudi_g SET xField1 = '/PICTURES/BOB.PNG' WHERE Name = 'BOB'"));
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("BOB"), [&](frmAddContact& f) {
        f.Command2.click();
        // Image1 is shown for no picture, Image2 for one that could not be shown.
        EXPECT_TRUE(samePicture(f.imgPic.picture(), f.Image1.picture()));
        // No picture is an empty path in the shared state but the word NONE in the row, as checked
        // below.
        EXPECT_EQ(ContactState().strContactImagePath, "");
        f.Command16.click();
    });
    EXPECT_THAT(rows(QStringLiteral("SELECT xField1 FROM Dozudi_g WHERE VNum = 'A1' AND Name = 'BOB'")), ElementsAre("NONE"));
}

TEST_F(ToolsTest, EachFieldLabelZoomsItsText)
{
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        // Never saved, so the zoom of the notes finds it only by reading the form's box and not
        // the stored row.
        f.Text8.setText(QStringLiteral("Line one") + kCrLf + QStringLiteral("Line two"));
        const std::vector<std::pair<forms::Label*, QString>> zooms{
            {&f.Label2, "ANNA"}, {&f.Label7, "BUYER"}, {&f.Label1, ""}, {&f.Label6, "X12"}, {&f.Label3, ""},
            {&f.Label4, ""}, {&f.Label5, "ANNA@ACME.EXAMPLE"}, {&f.Label8, "Line one" + kCrLf + "Line two"},
            {&f.Label10, "ACME"}};
        for (const auto& [label, text] : zooms) {
            const QString expected = text;
            modals.onNext<frmDataZoom>([&, expected](frmDataZoom& zoom) {
                EXPECT_EQ(zoom.Text1.text(), expected);
                zoom.cmdCancel.click();
            });
            forms::testing::click(*label);
        }
        f.Command5.click();
    });
    EXPECT_EQ(modals.shown().count(QStringLiteral("frmDataZoom")), 9);
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(ToolsTest, ThePictureViewerIsAtLeast2000TwipsWide)
{
    startBrowsing();
    // Height outside the client area is caption plus borders, width outside it is borders alone,
    // so the difference is the caption, given borders that add up to the same both ways.
    const double caption =
        std::round((main().height() - main().scaleHeight()) - (main().width() - main().scaleWidth()));
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        // One width on each side of the minimum. At 15 twips a pixel (96 dpi), 20 pixels give 300
        // + 120 = 420, raised to 2000, and 300 pixels give 4500 + 120 = 4620, which stands.
        for (const int pixels : {20, 300}) {
            f.imgPic.setPicture(QPixmap(pixels, 10));
            modals.onNext<frmBigLogo>([&](frmBigLogo& zoom) {
                EXPECT_EQ(zoom.width(), std::max(2000.0, forms::pixelsToTwipsX(pixels) + 120));
                EXPECT_EQ(zoom.height(), forms::pixelsToTwipsY(10) + caption + 410);
                EXPECT_TRUE(zoom.menNormal.checked());
                zoom.unload();
            });
            forms::testing::click(f.imgPic);
        }
        f.Command5.click();
    });
    EXPECT_EQ(modals.shown().count(QStringLiteral("frmBigLogo")), 2);
}

TEST_F(ToolsTest, TheNotesFontStaysWithinHalfAndTwiceTheUsersSizeAndIsStored)
{
    // Two settings with different values, to tell their parts apart: intNoteFontSize (9) is the
    // size the form starts with and the base of the limits, strNoteFont (10) the size that
    // Picture9 goes back to.
    AppSettings().intNoteFontSize = 9;
    AppSettings().strNoteFont = QStringLiteral("10");
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        EXPECT_EQ(f.Text8.fontSize(), 9);
        forms::testing::click(f.Picture11);
        EXPECT_EQ(f.Text8.fontSize(), 10);
        EXPECT_EQ(storedFontSize(), "10");
        // From 10, twelve more steps of a point would give 22; the size stops at 18, twice the 9
        // in intNoteFontSize.
        for (int i = 0; i < 12; ++i)
            forms::testing::click(f.Picture11);
        EXPECT_EQ(f.Text8.fontSize(), 18);
        EXPECT_EQ(main().Text1.fontSize(), 18);
        // Half of 9 would be 4.5, so here the floor of 6 points takes over.
        for (int i = 0; i < 20; ++i)
            forms::testing::click(f.Picture8);
        EXPECT_EQ(f.Text8.fontSize(), 6);  // half the user's size, but never below 6 points
        EXPECT_EQ(storedFontSize(), "6");
        forms::testing::click(f.Picture9);
        EXPECT_EQ(f.Text8.fontSize(), 10);
        EXPECT_EQ(main().Text1.fontSize(), 10);

        // Text that is no number leaves the size at 10 but is still stored as it stands.
        AppSettings().strNoteFont = QStringLiteral("big");
        forms::testing::click(f.Picture9);
        EXPECT_EQ(f.Text8.fontSize(), 10);
        EXPECT_EQ(storedFontSize(), "big");
        f.Command5.click();
    });
    // The limits stay put because the clicks do not write the new size back here; otherwise twice
    // the size would grow with each step.
    EXPECT_EQ(AppSettings().intNoteFontSize, 9);
}

TEST_F(ToolsTest, TheStampsTypeTheirTextThroughTheBoxsFilter)
{
    HostContext& host = Host();
    // The bar is a character the notes box does not take: the stamp comes out as "DEMO  ADMIN",
    // with the spaces on both sides of it left.
    host.strUserFullName = QStringLiteral("DEMO | ADMIN");
    host.strUserAccount = QStringLiteral("1001");
    host.strUserEmail = QStringLiteral("admin@site.example");
    host.strUserTitle = QString();
    host.strDateFormat = QStringLiteral("MM/dd/yyyy");
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        const std::vector<std::pair<forms::CommandButton*, QString>> stamps{
            {&f.Command15, "--DEMO  ADMIN"}, {&f.Command18, "--1001"}, {&f.Command24, "--admin@site.example"},
            {&f.Command23, "--"}};
        for (const auto& [button, text] : stamps) {
            // With "b" selected, the stamp has to replace it and keep the "a": for the account,
            // "ab" becomes "a--1001".
            f.Text8.setText(QStringLiteral("ab"));
            f.Text8.setSelStart(1);
            f.Text8.setSelLength(1);
            button->click();
            EXPECT_EQ(f.Text8.text(), "a" + text);
        }
        const QRegularExpression when(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d (am|pm)"));
        f.Text8.setText(QString());
        f.Command6.click();
        EXPECT_TRUE(QRegularExpression("^--DEMO  ADMIN, " + when.pattern() + "$").match(f.Text8.text()).hasMatch())
            << f.Text8.text().toStdString();
        f.Text8.setText(QString());
        f.Command3.click();
        EXPECT_TRUE(QRegularExpression("^--" + when.pattern() + "$").match(f.Text8.text()).hasMatch());
        f.Command5.click();
    });
}

TEST_F(ToolsTest, ALockedNotesBoxTakesNoStamp)
{
    startBrowsing(QStringLiteral("1"));
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        // An empty box afterwards means something only if the box really is locked.
        ASSERT_TRUE(f.Text8.locked());
        f.Command15.click();
        EXPECT_EQ(f.Text8.text(), "");
        f.Command5.click();
    });
}

TEST_F(ToolsTest, TheCallTimerRecordsIntoThePersonsNotes)
{
    AppSettings().lngCallBG = forms::RGB(0, 0, 64);
    AppSettings().lngCallFG = forms::RGB(255, 255, 0);
    Host().strDateFormat = QStringLiteral("MM/dd/yyyy");
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        f.Text8.setText(QStringLiteral("Called once."));
        modals.onNext<frmTimer>([&](frmTimer& timer) {
            EXPECT_EQ(timer.Picture1.backColor(), forms::RGB(0, 0, 64));
            EXPECT_EQ(timer.Label1.foreColor(), forms::RGB(255, 255, 0));
            EXPECT_TRUE(timer.Command1.enabled());
            timer.Command3.click();
            // The ticks are fired by hand instead of waited for; 75 of them, a second each, make
            // the 00:01:15 of the recorded line.
            for (int i = 0; i < 75; ++i)
                timer.Timer1.Tick();
            timer.Command1.click();
        });
        f.Command8.click();
        const QRegularExpression line(QStringLiteral(
            "^Called once\\.\r\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d (am|pm) : DEMO ADMINISTRATOR - Recorded call time 00:01:15$"));
        EXPECT_TRUE(line.match(f.Text8.text()).hasMatch()) << f.Text8.text().toStdString();
        f.Command5.click();
    });
    // The line went only into the form's box, so closing with Command5 leaves the main window's
    // notes empty.
    EXPECT_EQ(main().Text1.text(), "");
    EXPECT_EQ(forms::holder<frmTimer>().peek(), nullptr);
}

TEST_F(ToolsTest, AReadOnlyUserGetsTheTimerWithoutRecord)
{
    startBrowsing(QStringLiteral("0"));
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        modals.onNext<frmTimer>([&](frmTimer& timer) {
            // The timer itself stays open to this user; what is withheld is writing its time into
            // the notes.
            EXPECT_FALSE(timer.Command1.enabled());
            timer.Command5.click();
        });
        f.Command8.click();
        f.Command5.click();
    });
    EXPECT_THAT(modals.shown(), ElementsAre("frmAddContact", "frmTimer"));
}

TEST_F(ToolsTest, TheClipboardDialogCopiesThePersonAsTheFormShowsIt)
{
    forms::testing::MemoryClipboard clipboard;
    startBrowsing();
    openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
        f.Text2.setText(QStringLiteral("not saved"));
        modals.onNext<frmConClip>([&](frmConClip& clip) {
            EXPECT_TRUE(samePicture(clip.Picture1.picture(), f.Picture1.picture()));
            boxes.answerNext(forms::vbNo);
            clip.Command20.click();
            clip.Command5.click();
        });
        f.Command20.click();
        f.Command5.click();
    });
    // Same order as the zoom labels above, from the name to the notes, without the company. An
    // empty field keeps its line: one after the title, two after X12 and the last for the notes.
    EXPECT_EQ(clipboard.text(), "ANNA" + kCrLf + "not saved" + kCrLf + kCrLf + "X12" + kCrLf + kCrLf + kCrLf +
                                    "ANNA@ACME.EXAMPLE" + kCrLf + kCrLf);
}

}  // namespace
