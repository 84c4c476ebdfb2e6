// The chart: its grid of values and labels, what it draws from them, and the selection of a series
// by a click on one of its bars.
#include "platform/forms/chart.h"
#include "platform/forms/forms.h"
#include "platform/forms/testing.h"
#include "platform/vb/error.h"

#include <QAccessible>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLegend>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// Tests a chart control from its grid of cells to the bars on screen. A small form holds one chart
// and writes its selection events to a log; the fixture shows a new form for each test, and fill
// loads one row with a column per bar. The tests act through the click helper or the accessibility
// interface, then compare the log, the chart's properties and the Qt objects beneath it, which are
// reached through helpers that sync the chart first. The module test stands outside the fixture,
// because it sets the module folder before it builds its forms.
class frmChart : public Form {
public:
    frmChart()
    {
        move(0, 0, 9000, 7000);
        m1.move(120, 120, 8500, 6000);
        m1.SeriesSelected.connect([this](int Series, int MouseFlags, int& Cancel) {
            // Logged before Cancel is set, so a refused selection still leaves its entry in the
            // log. cancelNext stays on until a test clears it.
            log << QStringLiteral("SeriesSelected %1 %2").arg(Series).arg(MouseFlags);
            if (cancelNext)
                Cancel = 1;
        });
        m1.PointSelected.connect([this](int Series, int DataPoint, int MouseFlags, int&) {
            log << QStringLiteral("PointSelected %1 %2 %3").arg(Series).arg(DataPoint).arg(MouseFlags);
        });
        m1.Click.connect([this] { ++clicks; });
    }
    Chart m1{this};
    QStringList log;
    int clicks = 0;
    bool cancelNext = false;
};

// Gives the number of the runtime error the call raises, or 0 if it raises none. An exception of
// another type passes through and fails the test.
long errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

QChart& chartOf(Chart& chart)
{
    // Brings the Qt chart up to date with the grid before anything is read from it. The cast below
    // is unchecked, so the widget must be a QChartView.
    chart.syncChart();
    return *static_cast<QChartView*>(chart.widget())->chart();
}

QBarSeries& seriesOf(Chart& chart)
{
    return *static_cast<QBarSeries*>(chartOf(chart).series().at(0));
}

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.show();
        QApplication::processEvents();
    }
    void TearDown() override { f.unload(); }

    // One row, one column per name, as a breakdown by category is filled.
    void fill(const std::vector<std::pair<QString, QString>>& columns)
    {
        // Cuts the grid to one cell before widening it to the new size, so a test may fill the
        // chart again with fewer or other columns. The list must not be empty, as a column count
        // of 0 raises error 380.
        f.m1.setColumnCount(1);
        f.m1.setRowCount(1);
        f.m1.setChartType(VtChChartType2dBar);
        f.m1.setColumnCount(static_cast<int>(columns.size()));
        // Columns count from 1 and the vector from 0, so column 2 takes columns[1]. Label and
        // value go to the current cell, so the column and row are set before them.
        for (int i = 1; i <= static_cast<int>(columns.size()); ++i) {
            f.m1.setColumn(i);
            f.m1.setColumnLabel(columns[static_cast<size_t>(i - 1)].first);
            f.m1.setRow(1);
            f.m1.setData(columns[static_cast<size_t>(i - 1)].second);
        }
        QApplication::processEvents();
    }

    frmChart f;
};

TEST_F(ChartTest, KeepsValuesAndLabelsByRowAndColumnAcrossChangesOfSize)
{
    f.m1.setRowCount(2);
    f.m1.setColumnCount(3);
    f.m1.setRow(2);
    f.m1.setColumn(3);
    f.m1.setData("42");
    f.m1.setColumnLabel("GENERAL");
    f.m1.setRowLabel("R2");

    // Growing from 3 to 4 columns must leave cell (2, 3) alone. The row and column are set again
    // so that the reads don't depend on where the resize leaves the current cell.
    f.m1.setColumnCount(4);
    f.m1.setRow(2);
    f.m1.setColumn(3);
    EXPECT_EQ(f.m1.data(), "42");
    EXPECT_EQ(f.m1.columnLabel(), "GENERAL");
    EXPECT_EQ(f.m1.rowLabel(), "R2");
    f.m1.setColumn(4);
    EXPECT_EQ(f.m1.data(), "0");
    EXPECT_EQ(f.m1.columnLabel(), "");

    // The current column was 4, which no longer exists: it falls back to 2, the last one left.
    // Column 3 and series 3 are now out of range, as row 0 is, since counting starts at 1.
    f.m1.setColumnCount(2);
    EXPECT_EQ(f.m1.column(), 2);
    EXPECT_EQ(errorOf([&] { f.m1.setColumn(3); }), 380);
    EXPECT_EQ(errorOf([&] { f.m1.setRow(0); }), 380);
    EXPECT_EQ(errorOf([&] { f.m1.setColumnCount(0); }), 380);
    EXPECT_EQ(errorOf([&] { f.m1.setSeriesValueLabels(3, true, 7); }), 380);
}

TEST_F(ChartTest, DrawsOneBarPerColumnNamedInTheLegendWithTitleAndLabels)
{
    f.m1.setTitleText("Category Breakdown");
    f.m1.setShowLegend(true);
    f.m1.setLegendTextColor(vbBlack);
    f.m1.setLegendBackdropColor(RGB(0, 180, 180));
    fill({{"GENERAL", "5"}, {"VENDORS", "3"}, {"EMPTY", "0"}});
    f.m1.setSeriesValueLabels(1, true, 7);
    f.m1.setSeriesValueLabels(2, true, 7);

    QChart& chart = chartOf(f.m1);
    EXPECT_EQ(chart.title(), "Category Breakdown");
    EXPECT_TRUE(chart.legend()->isVisible());
    EXPECT_EQ(chart.legend()->labelColor(), QColor(Qt::black));
    EXPECT_EQ(chart.legend()->brush().color(), QColor(0, 180, 180));
    QBarSeries& series = seriesOf(f.m1);
    ASSERT_EQ(series.count(), 3);
    EXPECT_EQ(series.barSets()[0]->label(), "GENERAL");
    EXPECT_EQ(series.barSets()[1]->at(0), 3.0);
    EXPECT_EQ(series.barSets()[2]->at(0), 0.0);
    // Qt shows or hides bar labels for the whole series, not for one bar set. With labels wanted
    // on series 1 and 2 only, the third set hides its own by a fully transparent label colour.
    EXPECT_TRUE(series.isLabelsVisible());
    EXPECT_EQ(series.barSets()[0]->labelFont().pointSizeF(), 7.0);
    EXPECT_EQ(series.barSets()[2]->labelColor().alpha(), 0);  // its labels are not shown
}

TEST_F(ChartTest, AClickOnABarSelectsItsSeries)
{
    fill({{"GENERAL", "5"}, {"VENDORS", "3"}, {"TOOLS", "4"}});

    t::clickSeries(f.m1, 2);

    EXPECT_EQ(f.log, (QStringList{"SeriesSelected 2 0"}));
    EXPECT_EQ(f.m1.selectedSeries(), 2);
    // The outline marks the selected series. Series 2 is bar set 1 here, since Qt counts the sets
    // from 0.
    EXPECT_NE(seriesOf(f.m1).barSets()[1]->pen().style(), Qt::NoPen);
    EXPECT_EQ(seriesOf(f.m1).barSets()[0]->pen().style(), Qt::NoPen);

    t::clickSeries(f.m1, 3);
    EXPECT_EQ(f.m1.selectedSeries(), 3);
}

TEST_F(ChartTest, ASecondClickOnTheSelectedSeriesSelectsItsPointInstead)
{
    fill({{"GENERAL", "5"}, {"VENDORS", "3"}, {"TOOLS", "4"}});

    t::clickSeries(f.m1, 2);
    // The first click selected series 2; this one and the next each raise PointSelected for point
    // 1, the single row, and leave the series selected. The click on series 3 then sets the point
    // back to 0.
    t::clickSeries(f.m1, 2);
    t::clickSeries(f.m1, 2);
    EXPECT_EQ(f.m1.selectedSeries(), 2);
    EXPECT_EQ(f.m1.selectedPoint(), 1);
    t::clickSeries(f.m1, 3);

    EXPECT_EQ(f.log, (QStringList{"SeriesSelected 2 0", "PointSelected 2 1 0", "PointSelected 2 1 0", "SeriesSelected 3 0"}));
    EXPECT_EQ(f.m1.selectedSeries(), 3);
    EXPECT_EQ(f.m1.selectedPoint(), 0);
}

TEST_F(ChartTest, CancelKeepsTheSelectionAndSelectionsCanBeTurnedOff)
{
    fill({{"GENERAL", "5"}, {"VENDORS", "3"}});
    t::clickSeries(f.m1, 1);
    f.cancelNext = true;

    t::clickSeries(f.m1, 2);
    EXPECT_EQ(f.m1.selectedSeries(), 1);

    // With selections off, the click on series 2 adds nothing to the log, and the series selected
    // earlier is given up: selectedSeries ends at 0 rather than 1.
    f.m1.setAllowSelections(false);
    t::clickSeries(f.m1, 2);
    EXPECT_EQ(f.log, (QStringList{"SeriesSelected 1 0", "SeriesSelected 2 0"}));
    EXPECT_EQ(f.m1.selectedSeries(), 0);
}

// A screen reader meets each bar as a push button named by its label and value; pressing it does what
// a click on it does, and selects a bar of no height, which no click can hit.
TEST_F(ChartTest, EachBarIsAPushButtonNamedByItsLabelAndValueThatAPressSelects)
{
    f.m1.setToolTipText("Category breakdown graph.");
    fill({{"GENERAL", "5"}, {"VENDORS", "3"}, {"EMPTY", "0"}});
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(f.m1.widget());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    EXPECT_EQ(chart->text(QAccessible::Name), "Category breakdown graph.");
    ASSERT_EQ(chart->childCount(), 3);
    QStringList names;
    for (int i = 0; i < chart->childCount(); ++i) {
        QAccessibleInterface* bar = chart->child(i);
        EXPECT_EQ(bar->role(), QAccessible::PushButton);
        EXPECT_EQ(bar->parent(), chart);
        EXPECT_EQ(chart->indexOfChild(bar), i);
        names << bar->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{"GENERAL: 5", "VENDORS: 3", "EMPTY: 0"}));
    // the bar is where it is drawn: a screen reader's pointer finds it there
    const QRect vendors = chart->child(1)->rect();
    // Both rect and childAt work in screen coordinates, so the centre can be passed on as it is.
    // Comparing pointers also requires child(1) to hand out the same interface at each call.
    EXPECT_EQ(chart->childAt(vendors.center().x(), vendors.center().y()), chart->child(1));

    auto press = [&](int i) {
        QAccessibleActionInterface* action = chart->child(i)->actionInterface();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        action->doAction(QAccessibleActionInterface::pressAction());
    };
    press(1);
    EXPECT_EQ(f.clicks, 1);
    press(1);
    // Children count from 0, so this is series 3, the bar with value 0. A press needs no spot on
    // the screen, which is why it can reach a bar without height.
    press(2);
    EXPECT_EQ(f.log, (QStringList{"SeriesSelected 2 0", "PointSelected 2 1 0", "SeriesSelected 3 0"}));
    EXPECT_EQ(f.m1.selectedSeries(), 3);

    // the bars follow the chart's data
    fill({{"TOOLS", "4"}});
    // The interface fetched before the refill is used again: it must count the bars anew, 1
    // instead of 3, and not keep the old ones.
    ASSERT_EQ(chart->childCount(), 1);
    EXPECT_EQ(chart->child(0)->text(QAccessible::Name), "TOOLS: 4");
}

// The drawing comes from a module beside the program. Without it, missing or broken, the window still
// opens and its chart keeps its values but draws nothing, and the user is told why; once the module
// is back, the next chart draws.
TEST(ChartModuleTest, WithoutItsModuleAChartOpensEmptyAndSaysWhy)
{
    QTemporaryDir missing;
    QTemporaryDir broken;
    QFile junk(broken.filePath("libpl_chart_view.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();

    for (const QString& folder : {missing.path(), broken.path()}) {
        SCOPED_TRACE(folder.toStdString());
        // Set before the form is built, so that this chart looks in the folder under test: the
        // first has no module at all, the second a file of the right name that is no library.
        Chart::setModuleFolder(folder);
        t::ScriptedBoxes boxes;
        frmChart f;
        f.show();
        f.m1.setColumnCount(2);
        f.m1.setColumn(2);
        f.m1.setData("7");
        QApplication::processEvents();

        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, "Run-time error '339':\n\nComponent 'libpl_chart_view.so' or one of its "
                                       "dependencies not correctly registered: a file is missing or invalid");
        EXPECT_EQ(boxes.asked(0).icon(), vbCritical);
        EXPECT_TRUE(f.isLoaded());
        EXPECT_TRUE(f.m1.widget()->isVisible());
        EXPECT_EQ(f.m1.data(), "7");
        EXPECT_TRUE(f.m1.barCentre(2).isNull());
        t::clickSeries(f.m1, 2);
        EXPECT_TRUE(f.log.isEmpty());
        f.unload();
    }

    // A failed load must not be remembered: in the same process, the next chart finds its module
    // and answers a click.
    Chart::setModuleFolder(QString());
    frmChart f;
    f.show();
    f.m1.setColumnCount(2);
    f.m1.setColumn(2);
    f.m1.setData("7");
    t::clickSeries(f.m1, 2);
    EXPECT_EQ(f.log, QStringList{"SeriesSelected 2 0"});
    f.unload();
}

}  // namespace
