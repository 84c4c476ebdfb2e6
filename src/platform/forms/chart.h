#pragma once
#include "platform/forms/controls.h"

#include <QPointF>
#include <QString>
#include <memory>

namespace forms {

class ChartView;

enum ChartType : int { VtChChartType3dBar = 0, VtChChartType2dBar = 1 };
// The MouseFlags of SeriesSelected.
enum ChartMouseFlags : int { VtChMouseFlagShiftKeyDown = 4, VtChMouseFlagControlKeyDown = 8 };

// ---- Chart: a bar chart over a grid of values ------------------------------------------------------
// The data grid has RowCount rows and ColumnCount columns (1-based); Row and Column choose the cell
// that Data, RowLabel and ColumnLabel read and write. Each column is one series: a bar per row, in a
// colour of its own, named in the legend by its label; the rows are the groups along the axis. New
// cells hold 0 and new labels are empty; a count or a cell outside the grid is error 380.
//
// A click on a bar selects its series while AllowSelections is on: SeriesSelected reports the
// series' number (its column), and setting Cancel leaves the selection as it was. As in the original
// chart, a click on a bar of the series already selected selects that one data point instead:
// PointSelected reports the series and the point (its row), and SeriesSelected is not raised.
//
// Changes are drawn together when the chart next handles an event, so filling many cells costs one
// rebuild of the drawing. The drawing is Qt Charts', in a module loaded the first time a chart is
// made (chart_view.h); without the module the chart stays empty and says why as an unhandled error.
class Chart : public Control {
public:
    explicit Chart(Form* form);
    ~Chart() override;

    int chartType() const;
    void setChartType(int type);         // drawn as two-dimensional bars whatever the type
    QString titleText() const;
    void setTitleText(const QString& text);
    bool showLegend() const;
    void setShowLegend(bool show);
    Color legendTextColor() const;
    void setLegendTextColor(Color color);
    Color legendBackdropColor() const;
    void setLegendBackdropColor(Color color);  // a solid fill behind the legend
    bool allowSelections() const;
    void setAllowSelections(bool allow);

    int rowCount() const;
    void setRowCount(int rows);          // at least 1
    int columnCount() const;
    void setColumnCount(int columns);    // at least 1
    int row() const;
    void setRow(int row);
    int column() const;
    void setColumn(int column);
    QString data() const;                // the value at Row, Column, as text
    void setData(const QString& value);  // read as a number (Val)
    QString rowLabel() const;
    void setRowLabel(const QString& label);
    QString columnLabel() const;
    void setColumnLabel(const QString& label);

    // The data-point labels of one series: its values written on its bars, in that type size.
    void setSeriesValueLabels(int series, bool shown, double points);
    bool seriesValueLabelsShown(int series) const;
    double seriesValueLabelSize(int series) const;

    int selectedSeries() const;          // 0 when none is selected
    int selectedPoint() const;           // the selected data point's row; 0 when only a series or nothing is

    Event<int, int, int&> SeriesSelected;      // Series, MouseFlags, Cancel
    Event<int, int, int, int&> PointSelected;  // Series, DataPoint, MouseFlags, Cancel

    // ---- Used by the implementation and the tests ----
    void userSelected(int series, int row = 1);  // the user clicked that bar
    void syncChart();                    // draws the pending changes now
    QPointF barCentre(int series, int row = 1);  // in the view, pixels; null when not drawn
    QRectF barRect(int series, int row = 1);     // in the view, pixels; empty when not drawn
    // What assistive technology reads of a bar: its series' label, its row's label when it has one,
    // and its value ("VENDORS: 3").
    QString barName(int series, int row = 1) const;
    // A left click on the middle of the bar, as the user gives it; a bar of no height, which no
    // click can hit, is selected all the same.
    void pressBar(int series, int row = 1);
    // Where the drawing module is looked for; empty (the default) is the program's own folder.
    static void setModuleFolder(const QString& folder);

private:
    Chart(Form* form, ChartView* view);
    void redrawLater();
    struct Data;
    std::unique_ptr<Data> d;
};

}  // namespace forms
