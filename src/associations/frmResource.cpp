/*
 * Charts the categories with the most companies and answers a click on a bar with its count or a
 * jump to that category. ShowCategoryBreakdown reads the counts, fills the chart and the shared
 * CategoryChart() state in one pass, and then shows the window. m1_SeriesSelected receives only a
 * series number and looks up the name and count in that state, so chart and state must be refilled
 * together. The transfer dialog opened from here closes this window after a successful transfer
 * and calls ShowCategoryBreakdown again.
 */
#include "associations/frmResource.h"

#include "common/header_band.h"
#include "associations/associations.h"
#include "associations/frmXFer.h"
#include "associations/window_look.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <utility>
#include <vector>

namespace {

// The database returns every category that ties with the twentieth, so there may be more bars.
const QString kChartQuery = QStringLiteral(
    "SELECT TOP 20 c.category as CT, count(l.category) as CNT FROM categories c LEFT JOIN listing AS l on "
    "c.category = l.category GROUP by c.category order by count(l.category) DESC ;");

constexpr forms::Color kDarkBlue = forms::RGB(0, 0, 128);

}  // namespace

// One state for the whole program, created on the first call and returned by reference. It
// outlives the window, so it keeps its contents until the next reset.
CategoryChartState& CategoryChart()
{
    static CategoryChartState state;
    return state;
}

// Puts a fresh state in place of the old one. The loader appends to the lists, so without this a
// second load would add its bars behind those of the first.
void ResetCategoryChart() { CategoryChart() = CategoryChartState{}; }

void ShowCategoryBreakdown()
{
    frmResource& window = forms::get<frmResource>();
    forms::Chart& m1 = window.m1;
    const bool built = RunDatabaseOperation(
        QStringLiteral("PL366"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            ResetCategoryChart();
            m1.setColumnCount(1);
            m1.setRowCount(1);
            m1.setTitleText(QStringLiteral("Category Breakdown"));
            resume([&] { m1.setShowLegend(true); });
            resume([&] { m1.setLegendTextColor(forms::vbBlack); });
            resume([&] { m1.setLegendBackdropColor(forms::RGB(0, 180, 180)); });
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // The rows are gathered before the chart is filled, because the column count has to be
            // set first and is known only once the query has been read.
            std::vector<std::pair<QString, QString>> rows;
            {
                dao::Recordset rs = db.openRecordset(kChartQuery);
                for (; !rs.eof(); rs.moveNext())
                    rows.emplace_back(rs[QStringLiteral("CT")].textOrEmpty(), rs[QStringLiteral("CNT")].textOrEmpty());
            }
            // Leaves the lambda only. The state stays as reset and the chart keeps the single
            // column and row set above.
            if (rows.empty())
                return;
            m1.setVisible(true);
            m1.setChartType(forms::VtChChartType2dBar);
            m1.setAllowSelections(true);
            // Each category is a column of its own in a single row, which makes it a series that
            // can be selected and labelled separately. Twenty categories give 20 columns and 1
            // row.
            m1.setColumnCount(static_cast<int>(rows.size()));
            m1.setRowCount(1);
            CategoryChartState& chart = CategoryChart();
            for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
                // Chart columns count from 1 and the vector from 0, so column 1 takes rows[0].
                const auto& [category, count] = rows[static_cast<size_t>(i - 1)];
                chart.strChartCategories << category;
                chart.strChartCounts << count;
                // Column and row choose the current cell, and the label and the data go to
                // whatever is current, so they must be set first.
                m1.setColumn(i);
                m1.setColumnLabel(category);
                m1.setRow(1);
                m1.setData(count);
                m1.setSeriesValueLabels(i, true, 7);
            }
        });
    if (!built)
        return;
    band::CopyLogo<frmMain>(window.Picture1);
    window.show(forms::vbModal);
}

void OpenCategoryBreakdown(std::optional<bool> transfer)
{
    // Tests whether a value was passed, not what it is: false enters the branch and disables the
    // button, while an absent value leaves the button as it was.
    if (transfer)
        resume([&] { forms::get<frmResource>().Command1.setEnabled(*transfer); });
    ShowCategoryBreakdown();
}

frmResource::frmResource()
{
    FORMS_NAME_CONTROLS(Shape1, Picture1, Picture3, picFade, Picture2, m1, Check1, Label1, Command1, Command5);
    setCaption(QStringLiteral("Category Breakdown"));
    look::MaximiseBoxOnly(*this, true);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 10950, 7905);

    band::Header(band::Look::White, Shape1, Picture1, Picture3, picFade, width(), QStringLiteral("CATEGORIES"), 200, width() - 3600);
    Picture2.move(120, 1080, 10635, 6135);
    Picture2.setBorderStyle(forms::vbBSNoBorder);
    Picture2.setBackColor(forms::vbBlack);
    // The chart lives inside the black frame, so its position below is relative to Picture2 and
    // not to the window.
    m1.setContainer(Picture2);
    m1.move(0, 0, 10635, 6100);
    m1.setToolTipText(QStringLiteral("Category breakdown graph."));

    Check1.setCaption(QStringLiteral("&Jump to category when category is selected."));
    Check1.setFontBold(true);
    Check1.setToolTipText(QStringLiteral("Enable to jump to selected category."));
    Check1.move(120, height() - 1150, 5400, 255);
    look::Caption(Label1, QStringLiteral("No data point selected."));
    Label1.setForeColor(kDarkBlue);
    Label1.setToolTipText(QStringLiteral("Series information."));
    Label1.move(120, Check1.top() + 400);

    look::PictureButton(Command1, QStringLiteral("XFER"), QStringLiteral("Click to perform a category transfer."));
    look::PictureButton(Command5, QStringLiteral("X"), QStringLiteral("Click to close the category breakdown screen."));
    Command5.setCancel(true);
    Command5.move(width() - 795, height() - 1050);
    // Placed from Command5, which must be moved first. With a width() of 10950, Command5 stands at
    // 10155 and this button at 9495.
    Command1.move(Command5.left() - 660, Command5.top());

    Load.connect(this, &frmResource::Form_Load);
    Resize.connect(this, &frmResource::Form_Resize);
    m1.SeriesSelected.connect(this, &frmResource::m1_SeriesSelected);
    Command1.Click.connect(this, &frmResource::Command1_Click);
    Command5.Click.connect(this, &frmResource::Command5_Click);
}

void frmResource::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
}

void frmResource::Form_Resize()
{
    const double W = width();
    const double H = height();
    resume([&] { Picture2.setWidth(W - 350); });
    // With a height of 7905 the frame is 5605 high and, from its top at 1080, ends at 6685, which
    // is 70 above the check box at 6755. The chart then copies the frame's new size.
    resume([&] { Picture2.setHeight(H - 2300); });
    resume([&] { m1.setWidth(Picture2.width()); });
    resume([&] { m1.setHeight(Picture2.height()); });
    resume([&] { Check1.setTop(H - 1150); });
    resume([&] { Label1.setTop(Check1.top() + 400); });
    resume([&] { Shape1.setWidth(W + 300); });
    resume([&] {
        if (look::LargeFonts())
            Picture3.move(W - 2980, 350);
        else
            Picture3.setLeft(W - 3600);
    });
    resume([&] { Command5.setTop(H - 1050); });
    resume([&] { Command5.setLeft(W - 795); });
    // Follows Command5, so it has to come after that button's own move.
    resume([&] { Command1.setTop(Command5.top()); });
    resume([&] { Command1.setLeft(Command5.left() - 660); });
}

void frmResource::m1_SeriesSelected(int Series, int, int&)
{
    const CategoryChartState& chart = CategoryChart();
    // value() gives an empty text for a number outside the list instead of failing.
    const QString category = chart.strChartCategories.value(Series);
    // With the box ticked, the click sets the main window's filter and closes the chart, so the
    // label below is not updated.
    if (Check1.value() == forms::vbChecked) {
        resume([&] { SetFilterCategory(category); });
        unload();
        return;
    }
    const QString count = chart.strChartCounts.value(Series);
    // A count of "1" reads "has 1 entry."; any other, 0 included, reads "entries."
    Label1.setCaption(QStringLiteral("The ") + category + QStringLiteral(" category has ") + count +
                      (vb::Val(count) == 1 ? QStringLiteral(" entry.") : QStringLiteral(" entries.")));
}

void frmResource::Command1_Click()
{
    // Both lists are filled before the dialog appears, since the show below is modal.
    LoadTransferCategories();
    frmXFer& transfer = forms::get<frmXFer>();
    resume([&] { transfer.Picture1.setPicture(Picture1.picture()); });
    // A successful transfer unloads this window while the call is still running, so nothing after
    // it may rely on the window.
    transfer.show(forms::vbModal);
}

void frmResource::Command5_Click()
{
    unload();
}
