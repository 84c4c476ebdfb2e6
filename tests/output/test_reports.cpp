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

class ReportOptionsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompanies({{"A1", "ACME"}});
        startBrowsing();
    }
    QStringList security()
    {
        return testsupport::TempSite::rows(site.securityFile(),
                                           QStringLiteral("SELECT repHeader, RepImage FROM gSecurity"));
    }
    void store(const QString& header, const QString& image)
    {
        testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET repHeader = ?, RepImage = ?"),
                                    {header, image});
    }
    void openOptions(std::function<void(frmReports&)> user)
    {
        modals.onNext<frmReports>(std::move(user));
        forms::get<frmAdmin>().Command18.click();
    }
    forms::testing::ScriptedDialogs dialogs;
};

TEST_F(ReportOptionsTest, OpensOnTheStoredHeaderWithTheLegend)
{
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

    ASSERT_EQ(legend.size(), 65);
    EXPECT_EQ(legend.first(), "////USER\\\\\\\\ = User Name");
    EXPECT_EQ(legend[23], "_F23! = Company Rating");
    EXPECT_EQ(legend.last(), "_F64! = Attribute (6)");
    EXPECT_TRUE(ReportHeader().ownHeader);
    EXPECT_EQ(ReportHeader().imagePath, "//SERVER/ART/TOP.JPG");
}

TEST_F(ReportOptionsTest, SavingTheStandardHeaderStoresZeroAndOneBlank)
{
    store(QStringLiteral("1"), QStringLiteral("/ART/TOP.JPG"));
    openOptions([&](frmReports& w) {
        forms::testing::click(w.Option1);
        EXPECT_FALSE(w.Command1.enabled());
        EXPECT_EQ(w.Text1.text(), "/ART/TOP.JPG");  // the option leaves the path
        forms::testing::click(w.Command16);
    });

    EXPECT_THAT(security(), ElementsAre("0| "));
    EXPECT_FALSE(ReportHeader().ownHeader);
    EXPECT_EQ(ReportHeader().imagePath, "");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Reporting options successfully saved.");
    EXPECT_EQ(modals.leftOpen(), 0);

    openOptions([&](frmReports& w) {
        EXPECT_TRUE(w.Option1.value());
        EXPECT_EQ(w.Text1.text(), "");
        w.Command15.click();
    });
}

TEST_F(ReportOptionsTest, ChoosingAPictureChecksItsKindAndAnOwnHeaderNeedsOne)
{
    openOptions([&](frmReports& w) {
        forms::testing::click(w.Option2);
        forms::testing::click(w.Command16);  // no picture yet
        dialogs.chooseFile(QStringLiteral("/pictures/top.png"));
        forms::testing::click(w.Command1);
        dialogs.cancelNext();
        forms::testing::click(w.Command1);
        dialogs.acceptUnchanged();
        forms::testing::click(w.Command1);
        EXPECT_EQ(w.Text1.text(), "");
        dialogs.chooseFile(QStringLiteral("/pictures/Top.jpg"));
        forms::testing::click(w.Command1);
        EXPECT_EQ(w.Text1.text(), "/PICTURES/TOP.JPG");
        w.Command15.click();  // closed without saving
    });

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
    writeTemplate(QStringLiteral("tblpnt.htm"), "<img src=\"cmp.jpg\">\r\n");
    Printing().blnMailRender = true;
    PrintCompanySheet();
    Printing().blnMailRender = false;
    EXPECT_EQ(page(), "<img src=\"/PICTURES/TOP.GIF\">\r\n");

    boxes.clear();
    ASSERT_TRUE(QFile::rename(site.securityFile(), site.securityFile() + QStringLiteral(".away")));
    bool stillOpen = false;
    modals.onNext<frmReports>([&](frmReports& w) {
        forms::testing::click(w.Option1);
        forms::testing::click(w.Command16);
        stillOpen = w.isLoaded();
        w.Command15.click();
    });
    forms::get<frmReports>().show(forms::vbModal);

    EXPECT_TRUE(stillOpen);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(boxes.count() - 1).title, "PL337 : Update Error");
    EXPECT_TRUE(ReportHeader().ownHeader);
    EXPECT_EQ(ReportHeader().imagePath, "/PICTURES/TOP.GIF");
}

}  // namespace
