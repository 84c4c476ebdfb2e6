// The category chart behind the main window's company count: who may open it, the top twenty with
// ties, selecting a bar, and the category transfer that reopens it.
#include "associations_fixture.h"

#include "associations/associations.h"
#include "associations/frmResource.h"
#include "associations/frmXFer.h"
#include "common/host_context.h"
#include "common/settings.h"

#include <QAccessible>
#include <QWidget>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace t = forms::testing;

namespace {

class CategoryChartTest : public AssociationsTest {
protected:
    // Companies: `count` of them in `category`, codes prefixed by `prefix`.
    void addCategoryOf(const QString& category, int count, const QString& prefix)
    {
        // The category is entered on its own, so a count of zero still gives a category that
        // exists but has no companies.
        site::addCategory(site.contactFile(), category);
        std::vector<site::Company> companies;
        // Prefix V with a count of 2 gives codes V0 and V1, named "V COMPANY 0" and "V COMPANY 1".
        // Prefixes must differ between calls in a test to keep the codes apart.
        for (int i = 0; i < count; ++i)
            companies.push_back({.code = QStringLiteral("%1%2").arg(prefix).arg(i),
                                 .name = QStringLiteral("%1 COMPANY %2").arg(prefix).arg(i),
                                 .category = category});
        addCompanies(companies);
    }
    // The chart's bars as "label=value", in series order.
    static QStringList bars(forms::Chart& chart)
    {
        // The chart is read through its current column and row, which this moves. Columns count
        // from 1, and row 1 holds the category's count.
        QStringList found;
        for (int i = 1; i <= chart.columnCount(); ++i) {
            chart.setColumn(i);
            chart.setRow(1);
            found << chart.columnLabel() + "=" + chart.data();
        }
        return found;
    }
    // Returns 0 when no bar has the label, which cannot be mistaken for a bar because the series
    // count from 1. The search also moves the chart's current column.
    static int seriesOf(forms::Chart& chart, const QString& label)
    {
        for (int i = 1; i <= chart.columnCount(); ++i) {
            chart.setColumn(i);
            if (chart.columnLabel() == label)
                return i;
        }
        return 0;
    }
    void clickCount() { t::click(main().Label35); }
};

TEST_F(CategoryChartTest, ChartsTheTopTwentyWithEveryCategoryThatTiesWithTheTwentieth)
{
    // C01 gets 21 - 1 = 20 companies and C19 gets 2. The X that ends each prefix keeps the codes
    // unique: without it, company 10 of K1 and company 0 of K11 would both be K110.
    for (int i = 1; i <= 19; ++i)  // 20 companies down to 2
        addCategoryOf(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), 21 - i, QStringLiteral("K%1X").arg(i));
    // C20 takes the twentieth place with one company and C21 ties with it, so the chart must run
    // to 21 bars.
    addCategoryOf(QStringLiteral("C20"), 1, QStringLiteral("K20X"));
    addCategoryOf(QStringLiteral("C21"), 1, QStringLiteral("K21X"));
    // These have no companies at all, so they fall below the tie and must not be charted.
    for (int i = 22; i <= 25; ++i)
        addCategoryOf(QStringLiteral("C%1").arg(i), 0, QString());
    addCompanies({{.code = QStringLiteral("U1"), .name = QStringLiteral("UNLISTED"), .category = QStringLiteral("NOWHERE")}});
    // NOWHERE also has one company and would tie for the twentieth place. It must stay out because
    // the chart covers only categories that are in the table.
    exec(QStringLiteral("Delete * from Categories where Category = 'NOWHERE'"));  // a category no list knows
    startBrowsing();
    QStringList shown;
    QString title;
    bool legend = false;

    modals.onNext<frmResource>([&](frmResource& chart) {
        shown = bars(chart.m1);
        title = chart.m1.titleText();
        legend = chart.m1.showLegend();
        EXPECT_TRUE(chart.m1.seriesValueLabelsShown(1));
        EXPECT_EQ(chart.m1.seriesValueLabelSize(21), 7.0);
        EXPECT_EQ(chart.Label1.caption(), "No data point selected.");
        EXPECT_EQ(chart.Check1.value(), forms::vbUnchecked);
        chart.Command5.click();
    });
    clickCount();

    // An assertion, so that the test stops here if bars are missing and does not index past the
    // end of the list below.
    ASSERT_EQ(shown.size(), 21);
    EXPECT_EQ(shown.front(), "C01=20");
    EXPECT_EQ(shown[18], "C19=2");
    // The tied categories may come in either order; only their presence is fixed.
    EXPECT_THAT(shown.mid(19), ::testing::UnorderedElementsAre("C20=1", "C21=1"));
    EXPECT_EQ(title, "Category Breakdown");
    EXPECT_TRUE(legend);
    // Entry 0 is blank and the 21 bars follow, so a bar's series number can be used directly as
    // the index of its category and count.
    EXPECT_EQ(CategoryChart().strChartCategories.size(), 22);
    EXPECT_EQ(CategoryChart().strChartCategories[0], "");
    EXPECT_EQ(CategoryChart().strChartCategories[1], "C01");
    EXPECT_EQ(CategoryChart().strChartCounts[1], "20");
}

TEST_F(CategoryChartTest, SelectingABarTellsItsCountInTheInformationLine)
{
    addCategoryOf(QStringLiteral("VENDORS"), 2, QStringLiteral("V"));
    addCategoryOf(QStringLiteral("TOOLS"), 1, QStringLiteral("T"));
    startBrowsing();
    QStringList lines;

    modals.onNext<frmResource>([&](frmResource& chart) {
        // Only the first two bars are compared. GENERAL, which has no companies here, is charted
        // after them with a count of zero.
        EXPECT_THAT(bars(chart.m1).mid(0, 2), ElementsAre("VENDORS=2", "TOOLS=1"));
        // One count of 1 and one of 2 cover both "entry" and "entries". The order matters too:
        // VENDORS must be the bar left selected for the second click below.
        for (const char* category : {"TOOLS", "VENDORS"}) {
            t::clickSeries(chart.m1, seriesOf(chart.m1, QString::fromLatin1(category)));
            lines << chart.Label1.caption();
        }
        // a second click on the bar selected selects its data point, which tells nothing new
        chart.Label1.setCaption(QString());
        // Jump is ticked for this click because a fresh selection would then close the chart. Its
        // staying open, with the line still blank, shows that the click was not taken as one.
        t::click(chart.Check1);
        t::clickSeries(chart.m1, seriesOf(chart.m1, QStringLiteral("VENDORS")));
        EXPECT_TRUE(chart.isLoaded());
        EXPECT_EQ(chart.Label1.caption(), "");
        // Jump is unticked again, otherwise the selection reported next would close the chart
        // before its line could be read.
        t::click(chart.Check1);
        // a bar of no height cannot be hit; the chart still reports its selection
        chart.m1.userSelected(seriesOf(chart.m1, QStringLiteral("GENERAL")));
        lines << chart.Label1.caption();
        chart.Command5.click();
    });
    clickCount();

    EXPECT_THAT(lines, ElementsAre("The TOOLS category has 1 entry.", "The VENDORS category has 2 entries.",
                                   "The GENERAL category has 0 entries."));
}

// Through the accessibility bus: each bar a push button named by its category and count, whose
// press selects it as a click does.
TEST_F(CategoryChartTest, AScreenReaderHearsEachBarByCategoryAndCountAndPressesIt)
{
    addCategoryOf(QStringLiteral("VENDORS"), 2, QStringLiteral("V"));
    addCategoryOf(QStringLiteral("TOOLS"), 1, QStringLiteral("T"));
    startBrowsing();
    QStringList names;
    QString line;

    modals.onNext<frmResource>([&](frmResource& chart) {
        QAccessibleInterface* graph = QAccessible::queryAccessibleInterface(chart.m1.widget());
        EXPECT_EQ(graph->text(QAccessible::Name), "Category breakdown graph.");
        for (int i = 0; i < graph->childCount(); ++i) {
            QAccessibleInterface* bar = graph->child(i);
            EXPECT_EQ(bar->role(), QAccessible::PushButton);
            names << bar->text(QAccessible::Name);
        }
        // If the bar is missing the index is -1 and the press is skipped. The handler can then
        // still close the chart, and the checks after it report the failure.
        const int tools = static_cast<int>(names.indexOf(QStringLiteral("TOOLS: 1")));
        if (tools >= 0)
            graph->child(tools)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The information line has to read just as it does after a click with the mouse.
        line = chart.Label1.caption();
        chart.Command5.click();
    });
    clickCount();

    EXPECT_THAT(names.mid(0, 2), ElementsAre("VENDORS: 2", "TOOLS: 1"));
    EXPECT_EQ(line, "The TOOLS category has 1 entry.");
}

TEST_F(CategoryChartTest, WithJumpTickedSelectingABarShowsThatCategoryAndClosesTheChart)
{
    addCategoryOf(QStringLiteral("VENDORS"), 2, QStringLiteral("V"));
    addCategoryOf(QStringLiteral("TOOLS"), 1, QStringLiteral("T"));
    startBrowsing();

    modals.onNext<frmResource>([&](frmResource& chart) {
        t::click(chart.Check1);
        t::clickSeries(chart.m1, seriesOf(chart.m1, QStringLiteral("TOOLS")));
        // The selection itself closes the chart, so this handler has no closing click of its own.
        EXPECT_FALSE(chart.isLoaded());
    });
    clickCount();

    EXPECT_EQ(main().Combo1.text(), "TOOLS");
    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("T COMPANY 0"));
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(CategoryChartTest, TheCountOpensTheChartByLevelAndFlagsWithTheTransferButtonSetByThem)
{
    addCategoryOf(QStringLiteral("VENDORS"), 1, QStringLiteral("V"));
    struct Case {
        const char* level;
        uint8_t catBK;
        uint8_t catTrans;
        bool opens;
        bool transfer;
    };
    // Level 2 gets both the chart and the transfer whatever the flags say. For level 1, CatBK
    // decides whether the chart opens and CatTrans whether the button is enabled. Levels 0 and
    // blank, tried with both flags set, see the chart but cannot transfer.
    const Case cases[] = {
        {"2", 0, 0, true, true},   {"1", 1, 1, true, true}, {"1", 1, 0, true, false},
        {"1", 0, 1, false, false}, {"0", 1, 1, true, false}, {"", 1, 1, true, false},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.level + " CatBK " + std::to_string(c.catBK) + " CatTrans " +
                     std::to_string(c.catTrans));
        // Level and flags are changed after the main window has loaded, so each click on the count
        // must look at their present values.
        Host().strAccessLevel = QString::fromLatin1(c.level);
        AppSettings().bytCatBK = c.catBK;
        AppSettings().bytCatTrans = c.catTrans;
        // Stays false when no chart opens, which is what the case with only CatTrans set expects.
        bool transfer = false;
        const auto shownBefore = modals.shown().size();
        if (c.opens)
            modals.onNext<frmResource>([&](frmResource& chart) {
                transfer = chart.Command1.enabled();
                chart.Command5.click();
            });
        clickCount();
        // The record of shown windows keeps growing over the cases, so each case looks only at
        // what its own click added.
        EXPECT_EQ(modals.shown().size() - shownBefore, c.opens ? 1u : 0u);
        EXPECT_EQ(transfer, c.transfer);
    }
}

TEST_F(CategoryChartTest, TransferMovesEveryCompanyBindingItsValuesLogsAndReopensTheChart)
{
    // The apostrophe would end a quoted text early if the name were pasted into the SQL, so the
    // transfer works only if the value is bound.
    addCategoryOf(QStringLiteral("BOB'S"), 2, QStringLiteral("B"));
    addCategoryOf(QStringLiteral("TOOLS"), 1, QStringLiteral("T"));
    addCompanies({{.code = QStringLiteral("L1"), .name = QStringLiteral("LOWER"), .category = QStringLiteral("bob's")}});
    // Gives every company the same known date, so that any row the transfer stamps anew would
    // stand out.
    exec(QStringLiteral("Update Listing set Last_Update = '01/02/2003'"));
    startBrowsing();
    chooseCategory(QStringLiteral("BOB'S"));
    QStringList after;

    modals.onNext<frmResource>([&](frmResource& chart) {
        // Each window is opened from within the one before, so its handler is queued inside that
        // one's handler just before the click. The second chart is expected only once the transfer
        // button has been pressed.
        modals.onNext<frmXFer>([&](frmXFer& transfer) {
            EXPECT_THAT(comboEntries(transfer.Combo1), ElementsAre("BOB'S", "GENERAL", "INACTIVE", "TOOLS"));
            // The indexes follow the list checked above: 0 is BOB'S, the source, and 3 is TOOLS,
            // the target.
            t::choose(transfer.Combo1, 0);
            t::choose(transfer.Combo2, 3);
            modals.onNext<frmResource>([&](frmResource& again) {
                after = bars(again.m1);
                EXPECT_TRUE(again.Command1.enabled());
                again.Command5.click();
            });
            transfer.Command2.click();
        });
        chart.Command1.click();
    });
    clickCount();

    EXPECT_THAT(modals.shown(), ElementsAre("frmResource", "frmXFer", "frmResource"));
    ASSERT_FALSE(after.isEmpty());
    // Two companies from BOB'S, one in lower case and the one TOOLS already had make four.
    EXPECT_EQ(after.front(), "TOOLS=4");
    // The emptied category is not removed; it is still charted, with a count of zero.
    EXPECT_THAT(after, ::testing::Contains("BOB'S=0"));
    EXPECT_THAT(rows(QStringLiteral("SELECT Category FROM Listing WHERE Category <> 'TOOLS'")), IsEmpty());
    // Moving a company to another category does not count as an update of it, so the date stays.
    EXPECT_THAT(rows(QStringLiteral("SELECT DISTINCT Last_Update FROM Listing")), ElementsAre("01/02/2003"));
    EXPECT_THAT(hostLog(), ElementsAre("Performed XFer: BOB'S to TOOLS (Pellorin)"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Transfer successfully completed.");
    // the main window keeps what it showed until it is next loaded
    EXPECT_EQ(main().Combo1.text(), "BOB'S");
    EXPECT_EQ(main().Label43.caption(), "BOB'S");
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(CategoryChartTest, TransferChecksItsChoicesBeforeWritingAnything)
{
    addCategoryOf(QStringLiteral("VENDORS"), 1, QStringLiteral("V"));
    // Even with confirmations bypassed, the box about equal categories must appear, because it
    // reports an error and not a success.
    AppSettings().blnBypassConfirm = true;
    startBrowsing();
    QString focusAfterEmptyFrom;
    QString focusAfterEmptyTo;
    QString focusAfterSame;

    modals.onNext<frmResource>([&](frmResource& chart) {
        modals.onNext<frmXFer>([&](frmXFer& transfer) {
            EXPECT_FALSE(transfer.widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint));  // no close box
            // where the focus is within the dialog, as the user would find it on coming back to it
            auto focused = [&]() -> QString {
                const QWidget* at = transfer.widget()->focusWidget();
                return at == transfer.Combo1.widget() ? "Combo1" : at == transfer.Combo2.widget() ? "Combo2" : "elsewhere";
            };
            // The focus is put on the button before each press, so finding it in a combo
            // afterwards can only be the work of the check.
            transfer.Command2.setFocus();
            transfer.Command2.click();
            focusAfterEmptyFrom = focused();
            t::choose(transfer.Combo1, 2);  // VENDORS
            transfer.Command2.setFocus();
            transfer.Command2.click();
            focusAfterEmptyTo = focused();
            // Index 2 is VENDORS in this list as well, so source and target are now the same.
            t::choose(transfer.Combo2, 2);
            transfer.Command2.setFocus();
            transfer.Command2.click();
            focusAfterSame = focused();
            // None of the three refused attempts closes the dialog.
            EXPECT_TRUE(transfer.visible());
            transfer.Command5.click();
        });
        chart.Command1.click();
        chart.Command5.click();
    });
    clickCount();

    EXPECT_EQ(focusAfterEmptyFrom, "Combo1");
    EXPECT_EQ(focusAfterEmptyTo, "Combo2");
    EXPECT_EQ(focusAfterSame, "Combo2");
    // Three attempts raise a single box. A combo left empty only receives the focus, without any
    // message.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid Selections");
    EXPECT_EQ(boxes.asked(0).text, "Selected categories must be different before performing transfer.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(rows(QStringLiteral("SELECT Category FROM Listing")), ElementsAre("VENDORS"));
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(CategoryChartTest, AFailedQueryReportsPL366AndShowsNoChart)
{
    startBrowsing();
    // The main window has loaded by now, so the chart's query is the only thing left to fail.
    removeContactDatabase();

    clickCount();

    restoreContactDatabase();
    // The query runs before the window is shown, so the user gets the error box and no empty chart
    // behind it.
    EXPECT_THAT(modals.shown(), IsEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL366 : Retrieval Error");
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL366 : Retrieval Error (Pellorin)"));
}

}  // namespace
