// The reporting options: the header choice loaded, shown, changed and saved, and the legend.
#include "print_fixture.h"

#include "admin/frmAdmin.h"
#include "common/settings.h"
#include "output/frmReports.h"
#include "output/report_header.h"

#include <QFile>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The tests play the user against the real form. A callback is queued for the next showing of
// frmReports, runs while the form is open, and clicks its controls. The outcome is then read from
// three places that must agree: the stored row, the values ReportHeader() gives the printouts, and
// the message boxes shown.
class ReportOptionsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompanies({{"A1", "ACME"}});
        startBrowsing();
    }
    // Each row comes back as one string with a bar between the columns, so "0| " means header 0
    // and an image of one blank. The bar makes that trailing blank visible to the comparison.
    QStringList security()
    {
        return testsupport::TempSite::rows(site.securityFile(),
                                           QStringLiteral("SELECT repHeader, RepImage FROM gSecurity"));
    }
    // There is no WHERE clause, so the values go into every row of the table; the tests expect to
    // read back a single one.
    void store(const QString& header, const QString& image)
    {
        testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET repHeader = ?, RepImage = ?"),
                                    {header, image});
    }
    // The callback has to be queued before the click, because the click opens the form as a modal
    // dialog. The callback must also leave the form closed, either through Command15 or by a save
    // that succeeds.
    void openOptions(std::function<void(frmReports&)> user)
    {
        modals.onNext<frmReports>(std::move(user));
        forms::get<frmAdmin>().Command18.click();
    }
    forms::testing::ScriptedDialogs dialogs;
};

TEST_F(ReportOptionsTest, OpensOnTheStoredHeaderWithTheLegend)
{
    // The lower case and the trailing blank are deliberate. The form and ReportHeader() must both
    // give the path in capitals and without the blank.
    store(QStringLiteral("1"), QStringLiteral("//server/art/top.jpg "));
    QStringList legend;
    openOptions([&](frmReports& w) {
        EXPECT_TRUE(w.Option2.value());
        EXPECT_TRUE(w.Command1.enabled());
        EXPECT_TRUE(w.Command2.enabled());
        EXPECT_EQ(w.Text1.text(), "//SERVER/ART/TOP.JPG");
        for (int i = 0; i < w.List1.listCount(); ++i)
            legend << w.List1.list(i);
        w.Command15.click();
    });

    // One line for the user name plus the 64 numbered tags makes 65. The user line takes index 0,
    // so the index equals the tag number: legend[23] is _F23!. The assertion stops the test before
    // a shorter list is indexed.
    ASSERT_EQ(legend.size(), 65);
    EXPECT_EQ(legend.first(), "////USER\\\\\\\\ = User Name");
    EXPECT_EQ(legend[23], "_F23! = Company Rating");
    EXPECT_EQ(legend.last(), "_F64! = Attribute (6)");
    EXPECT_TRUE(ReportHeader().ownHeader);
    EXPECT_EQ(ReportHeader().imagePath, "//SERVER/ART/TOP.JPG");
}

// The legend, line for line as the administrator reads it.
const char* const kLegend[] = {
    "////USER\\\\\\\\ = User Name",
    "_F01! = Company Name",
    "_F02! = Address (1)",
    "_F03! = Address (2)",
    "_F04! = City",
    "_F05! = State",
    "_F06! = Zip Code",
    "_F07! = Country",
    "_F08! = Telephone Number",
    "_F09! = Alternate Telephone Number",
    "_F10! = Fax Number",
    "_F11! = Pager Number",
    "_F12! = Cellular Number",
    "_F13! = Web Site",
    "_F14! = E-Mail",
    "_F15! = Notes",
    "_F16! = Category",
    "_F17! = Associated Contacts",
    "_F18! = Update Date",
    "_F19! = Updated By",
    "_F20! = Current Date",
    "_F21! = Current Time",
    "_F22! = Company Code",
    "_F23! = Company Rating",
    "_F24! = Employee Name",
    "_F25! = Employee Account Name / Number",
    "_F26! = Employee Title",
    "_F27! = Employee Class",
    "_F28! = Employee E-Mail Address",
    "_F29! = Employee Work Telephone Number",
    "_F30! = Employee Cellular / Pager Number",
    "_F31! = Application Version",
    "_F32! = Copyright",
    "_F33! = Active Path",
    "_F34! = Contact Full Name",
    "_F35! = Contact Title / Position",
    "_F36! = Contact Home Telephone",
    "_F37! = Contact Work Number / Extension",
    "_F38! = Contact Cellular Number",
    "_F39! = Contact Pager Number / PIN",
    "_F40! = Contact E-Mail Address",
    "_F41! = Contact Notes / Additional Information",
    "_F42! = Company Logo",
    "_F43! = Contact Image",
    "_F44! = Your Company Name",
    "_F45! = Your Company Address (1)",
    "_F46! = Your Company Address (2)",
    "_F47! = Your Company City",
    "_F48! = Your Company State / Province",
    "_F49! = Your Company Zip Code",
    "_F50! = Your Company Telephone Number",
    "_F51! = Your Company Fax Number",
    "_F52! = Your Web Site Address",
    "_F53! = Administrator's Name",
    "_F54! = Administrator's Telephone Number",
    "_F55! = Support Number",
    "_F56! = Support E-Mail Address",
    "_F57! = Report Title",
    "_F58! = Record Count",
    "_F59! = Attribute (1)",
    "_F60! = Attribute (2)",
    "_F61! = Attribute (3)",
    "_F62! = Attribute (4)",
    "_F63! = Attribute (5)",
    "_F64! = Attribute (6)",
};

// The second round catches a list that is filled again on top of its old lines: a leftover from
// the first opening would give 130 lines instead of 65.
TEST_F(ReportOptionsTest, TheLegendListsTheSixtyFiveTagsOnceEachTimeItOpens)
{
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        QStringList legend;
        openOptions([&](frmReports& w) {
            for (int i = 0; i < w.List1.listCount(); ++i)
                legend << w.List1.list(i);
            EXPECT_EQ(w.List1.fontName(), "Courier New");
            EXPECT_EQ(w.List1.fontSize(), 9);
            EXPECT_EQ(w.List1.toolTipText(), "Available replacement tags.");
            EXPECT_EQ(w.Frame2.caption(), " Replacement Tags ");
            w.Command15.click();
        });
        // A longer list would make the loop below read past the end of kLegend, so a wrong length
        // ends the test here.
        ASSERT_EQ(legend.size(), int(std::size(kLegend)));
        for (qsizetype i = 0; i < legend.size(); ++i)
            EXPECT_EQ(legend[i], QLatin1String(kLegend[i])) << "line " << i + 1;
    }
    // Each backslash is doubled in the source, so the eight written in kLegend are four in the
    // text. The count guards the expected table itself against a slip in the escaping.
    EXPECT_EQ(QString::fromLatin1(kLegend[0]).count(QLatin1Char('\\')), 4);
    EXPECT_EQ(QString::fromLatin1(kLegend[0]).count(QLatin1Char('/')), 4);
}

TEST_F(ReportOptionsTest, SavingTheStandardHeaderStoresZeroAndOneBlank)
{
    // The test starts from an own header with a picture, so that both columns have to change when
    // the standard header is saved.
    store(QStringLiteral("1"), QStringLiteral("/ART/TOP.JPG"));
    openOptions([&](frmReports& w) {
        forms::testing::click(w.Option1);
        EXPECT_FALSE(w.Command1.enabled());
        EXPECT_EQ(w.Text1.text(), "/ART/TOP.JPG");  // the option leaves the path
        forms::testing::click(w.Command16);
    });

    // The image column receives one blank, not an empty string, yet the blank reads back as no
    // path, both in ReportHeader() and in the form when it opens again.
    EXPECT_THAT(security(), ElementsAre("0| "));
    EXPECT_FALSE(ReportHeader().ownHeader);
    EXPECT_EQ(ReportHeader().imagePath, "");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Reporting options successfully saved.");
    // The callback did not click Command15, so this shows that a successful save closes the form
    // by itself.
    EXPECT_EQ(modals.leftOpen(), 0);

    openOptions([&](frmReports& w) {
        EXPECT_TRUE(w.Option1.value());
        EXPECT_EQ(w.Text1.text(), "");
        w.Command15.click();
    });
}

TEST_F(ReportOptionsTest, ChoosingAPictureChecksItsKindAndAnOwnHeaderNeedsOne)
{
    // Each scripted answer serves the next file dialog, so it is set just before the click on
    // Command1 that opens one.
    openOptions([&](frmReports& w) {
        forms::testing::click(w.Option2);
        forms::testing::click(w.Command16);  // no picture yet
        // A PNG is refused with a message. The cancelled dialog and the one accepted unchanged,
        // which follow, must pass without any.
        dialogs.chooseFile(QStringLiteral("/pictures/top.png"));
        forms::testing::click(w.Command1);
        dialogs.cancelNext();
        forms::testing::click(w.Command1);
        dialogs.acceptUnchanged();
        forms::testing::click(w.Command1);
        // One check covers all three attempts: none of them may leave a path behind.
        EXPECT_EQ(w.Text1.text(), "");
        dialogs.chooseFile(QStringLiteral("/pictures/Top.jpg"));
        forms::testing::click(w.Command1);
        EXPECT_EQ(w.Text1.text(), "/PICTURES/TOP.JPG");
        w.Command15.click();  // closed without saving
    });

    // The two boxes come from saving without a picture and from the PNG, in that order.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "Missing Field");
    EXPECT_EQ(boxes.asked(0).text, "Your selected header image is blank. Please select an image.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
    EXPECT_EQ(boxes.asked(1).title, "Invalid Selection");
    EXPECT_EQ(boxes.asked(1).text, "Invalid image format selected.");
    ASSERT_FALSE(dialogs.fileDialogs().empty());
    EXPECT_EQ(dialogs.fileDialogs()[0].fileName, "*.BMP;*.JPG;*.GIF");
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Select Image File:");
    EXPECT_THAT(security(), ElementsAre("0| "));  // nothing stored
    EXPECT_FALSE(ReportHeader().ownHeader);       // the printouts stay on the header last saved
}

TEST_F(ReportOptionsTest, TheSavedHeaderIsTheOnePrintedAndAFailedSaveChangesNothing)
{
    openOptions([&](frmReports& w) {
        forms::testing::click(w.Option2);
        dialogs.chooseFile(QStringLiteral("/pictures/top.gif"));
        forms::testing::click(w.Command1);
        forms::testing::click(w.Command16);
    });
    EXPECT_THAT(security(), ElementsAre("1|/PICTURES/TOP.GIF"));
    // The template names cmp.jpg as its picture, and printing has to put the saved header path in
    // its place.
    writeTemplate(QStringLiteral("tblpnt.htm"), "<img src=\"cmp.jpg\">\r\n");
    // The switch lives in shared printing state, so it is put back right after the one sheet that
    // needs it.
    Printing().blnMailRender = true;
    PrintCompanySheet();
    Printing().blnMailRender = false;
    EXPECT_EQ(page(), "<img src=\"/PICTURES/TOP.GIF\">\r\n");

    // The first save has already shown its success box; without clearing, the count below would
    // include it.
    boxes.clear();
    // With its file moved away the security table can't be reached, which makes the save fail. If
    // the rename itself failed, the save would succeed and the rest would prove nothing, hence the
    // assertion.
    ASSERT_TRUE(QFile::rename(site.securityFile(), site.securityFile() + QStringLiteral(".away")));
    bool stillOpen = false;
    modals.onNext<frmReports>([&](frmReports& w) {
        forms::testing::click(w.Option1);
        forms::testing::click(w.Command16);
        // The state is taken between the failed save and the closing click, as after Command15 it
        // would no longer tell whether the save had left the form open.
        stillOpen = w.isLoaded();
        w.Command15.click();
    });
    forms::get<frmReports>().show(forms::vbModal);

    EXPECT_TRUE(stillOpen);
    // Other boxes may come before the one from the save while the file is away, so the count is a
    // lower bound and the last box is the one compared.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(boxes.count() - 1).title, "PL337 : Update Error");
    // Option1 was selected when the save failed, yet the printouts must stay with the own header
    // and its picture.
    EXPECT_TRUE(ReportHeader().ownHeader);
    EXPECT_EQ(ReportHeader().imagePath, "/PICTURES/TOP.GIF");
}

}  // namespace
