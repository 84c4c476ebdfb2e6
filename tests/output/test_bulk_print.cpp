// Bulk printing: the companies listed, ticked, and each printed at once in list order; the ones that
// cannot be printed are passed over and named.
#include "print_fixture.h"

#include "common/settings.h"
#include "output/frmBulkPrint.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Five companies in three situations: three that the window lists at first, one in INACTIVE, and
// one with no category at all. They are added out of alphabetical order, so a sorted list cannot
// come from the order of insertion.
class BulkPrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompanies({{"C1", "CHARLIE"}, {"A1", "ALPHA"}, {"B1", "BRAVO", "SUPPLIERS"}, {"D1", "DELTA", "INACTIVE"},
                      {"E1", "ECHO"}});
        // With a NULL category ECHO is absent from the first list of three and appears only once
        // Check1 asks for all five.
        exec(QStringLiteral("UPDATE Listing SET Category = NULL WHERE Vendor_Number = 'E1'"));
        startBrowsing();
    }

    QStringList entries(const frmBulkPrint& form) const
    {
        QStringList list;
        for (int i = 0; i < form.List1.listCount(); ++i)
            list << form.List1.list(i);
        return list;
    }

    // Names that are not listed at the moment are skipped without a failure. A test that needs a
    // company outside the first list must click Check1 before ticking it.
    void tick(frmBulkPrint& form, const QStringList& names)
    {
        for (int i = 0; i < form.List1.listCount(); ++i)
            if (names.contains(form.List1.list(i)))
                forms::testing::check(form.List1, i, true);
    }

    // The company each printed page was for, in the order printed.
    QStringList printedCompanies() const
    {
        // A page adds one entry for each known name found in its text, so a page that mentioned
        // two companies, or a company printed twice, would lengthen the list and fail the exact
        // comparison.
        QStringList names;
        for (const auto& job : printer->jobs()) {
            const QString text = pdfText(job.file);
            for (const char* name : {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"})
                if (text.contains(QLatin1String(name)))
                    names << QLatin1String(name);
        }
        return names;
    }
};

TEST_F(BulkPrintTest, ListsTheActiveCompaniesAndAllOfThemOnRequest)
{
    QStringList active, all;
    QString activeCount, allCount;
    modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
        active = entries(form);
        activeCount = form.Label2.caption();
        // Row 1 is made current first, to show that ticking all and clearing all change the ticks
        // but leave the current row alone.
        forms::testing::choose(form.List1, 1);
        forms::testing::click(form.Command4);
        EXPECT_EQ(form.List1.selCount(), 3);
        EXPECT_EQ(form.List1.listIndex(), 1);  // the current entry stays
        forms::testing::click(form.Command3);
        EXPECT_EQ(form.List1.selCount(), 0);
        EXPECT_EQ(form.List1.listIndex(), 1);
        // One tick is set on purpose, so that the zero count after the reload proves the ticks
        // were cleared.
        tick(form, {"ALPHA"});
        forms::testing::click(form.Check1);
        all = entries(form);
        allCount = form.Label2.caption();
        EXPECT_EQ(form.List1.selCount(), 0);  // reloading clears every tick
        EXPECT_FALSE(form.Label4.visible());
        // Closes the window. The click on Command3 that opened it returns after this, and the
        // checks below it then see what the handler collected.
        form.Command5.click();
    });

    forms::testing::click(main().Command3);

    EXPECT_THAT(modals.shown(), ElementsAre("frmBulkPrint"));
    EXPECT_THAT(active, ElementsAre("ALPHA", "BRAVO", "CHARLIE"));
    EXPECT_EQ(activeCount, "3");
    EXPECT_THAT(all, ElementsAre("ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"));
    EXPECT_EQ(allCount, "5");
}

TEST_F(BulkPrintTest, PrintsTheTickedCompaniesOnceEachInListOrderAndPutsEverythingBack)
{
    chooseCompany(QStringLiteral("BRAVO"));
    QStringList progress;
    modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
        // Only two ticks take effect here, since DELTA is not listed yet. They must not survive
        // the reload, or the count of three further down would prove less.
        tick(form, {"CHARLIE", "ALPHA", "DELTA"});
        // Each change of the caption is recorded while the run goes on, as the final text alone
        // would not show the steps. The percentage is rounded: 2 of 3 is 66.7 and reads 67%.
        form.Label1.Change.connect([&] { progress << form.Label1.caption(); });
        forms::testing::click(form.Check1);  // lists DELTA too, and clears the ticks
        tick(form, {"CHARLIE", "ALPHA", "DELTA"});
        forms::testing::click(form.Command10);
        EXPECT_FALSE(form.Picture1.visible());
        EXPECT_EQ(form.List1.selCount(), 3);  // the window stays, with its ticks
        form.Command5.click();
    });

    forms::testing::click(main().Command3);

    // The ticks were asked for with CHARLIE first, yet the pages follow the list.
    EXPECT_THAT(printedCompanies(), ElementsAre("ALPHA", "CHARLIE", "DELTA"));
    for (const auto& job : printer->jobs())
        EXPECT_FALSE(job.showDialog);
    EXPECT_THAT(progress, ElementsAre("1 of 3  (33%)", "2 of 3  (67%)", "3 of 3  (100%)"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "All selections have been printed.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
    // The run leaves the preview setting at 0, and the main window shows the category and company
    // it had before.
    EXPECT_EQ(AppSettings().bytPPreview, 0);
    EXPECT_EQ(main().Combo1.text(), " ALL CATEGORIES");
    EXPECT_EQ(main().Combo2.text(), "BRAVO");
}

TEST_F(BulkPrintTest, NothingTickedSwitchesToAllCategoriesAndPrintsNothing)
{
    // SUPPLIERS holds BRAVO alone, so a switch to all categories is visible in both boxes: the
    // company becomes ALPHA, the first of the full list. Unlike a run with ticks, this one does
    // not bring BRAVO back.
    chooseCategory(QStringLiteral("SUPPLIERS"));
    ASSERT_EQ(main().Combo2.text(), "BRAVO");
    modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
        forms::testing::click(form.Command10);
        form.Command5.click();
    });

    forms::testing::click(main().Command3);

    EXPECT_EQ(main().Combo1.text(), " ALL CATEGORIES");
    EXPECT_EQ(main().Combo2.text(), "ALPHA");
    EXPECT_TRUE(printer->jobs().empty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BulkPrintTest, ACompanyThatCannotBePrintedIsPassedOverAndNamed)
{
    // Both passes expect the same single box, so bypassing confirmations must not silence the
    // failure report.
    for (const bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "confirmations bypassed" : "confirmations shown");
        AppSettings().blnBypassConfirm = bypass;
        AppSettings().bytPPreview = 0;
        boxes.clear();
        // The printer keeps its jobs across passes, so each pass counts from here.
        const std::size_t before = printer->jobs().size();
        modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
            forms::testing::click(form.Command4);  // every company
            // The row goes after the window has listed and ticked it, which leaves a ticked name
            // with no company behind it.
            exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'B1'"));
            forms::testing::click(form.Command10);
            // Puts BRAVO back once the run is over, so the second pass starts from the same three
            // companies.
            exec(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES "
                                "('B1', 'BRAVO', 'SUPPLIERS')"));
            form.Command5.click();
        });

        forms::testing::click(main().Command3);

        EXPECT_EQ(printer->jobs().size() - before, 2u);  // ALPHA and CHARLIE, once each
        // The main window's list lets the gone company go without a box, and no other company is
        // printed in its place; the run goes on and names it at the end.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "PL346 : Printing Failed");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_EQ(boxes.asked(0).text, "Error in printing selected items.\r\n(1 of 3 not printed)\r\n\r\nBRAVO");
        EXPECT_EQ(AppSettings().bytPPreview, 0);
    }
    // Two passes of two pages each; BRAVO is in neither.
    EXPECT_THAT(printedCompanies(), ElementsAre("ALPHA", "CHARLIE", "ALPHA", "CHARLIE"));
    // One log entry for each pass.
    EXPECT_EQ(host.logLines().count("ERROR: PL346 : Printing Failed (Pellorin)"), 2);

    // A company the main window's list no longer holds cannot be selected at all.
    boxes.clear();
    modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
        forms::testing::click(form.Command4);
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'C1'"));
        main().Combo1.setText(QStringLiteral("GENERAL"));  // the run lists every company again, without CHARLIE
        forms::testing::click(form.Command10);
        form.Command5.click();
    });
    forms::testing::click(main().Command3);
    ASSERT_EQ(boxes.count(), 1);
    // Same report as for a row deleted during the run: the name counts among the three ticked, but
    // not among the printed.
    EXPECT_EQ(boxes.asked(0).text, "Error in printing selected items.\r\n(1 of 3 not printed)\r\n\r\nCHARLIE");
}

TEST_F(BulkPrintTest, WithoutAPrinterEveryCompanyIsNamedAsNotPrintedWithTheReason)
{
    // Set before the window opens, so no company in the run can be printed.
    printer->setNoPrinter(true);
    modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
        tick(form, {"ALPHA", "BRAVO"});
        forms::testing::click(form.Command10);
        form.Command5.click();
    });

    forms::testing::click(main().Command3);

    ASSERT_EQ(boxes.count(), 1);
    // Both names come first and the reason follows once, after a blank line, although it applied
    // to each company.
    EXPECT_EQ(boxes.asked(0).text, "Error in printing selected items.\r\n(2 of 2 not printed)\r\n\r\nALPHA\r\nBRAVO"
                                   "\r\n\r\nNo printer is set up on this computer.");
}

}  // namespace
