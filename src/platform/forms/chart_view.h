#pragma once
// The chart's drawing, apart from the control: Qt Charts and the OpenGL libraries it brings are
// large, so they live in a module of their own (libpl_chart_view.so beside the program), loaded the
// first time a chart is made. Only Qt types cross this line, and nothing here needs the module's
// headers.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace forms {

// What the chart shows: a series per column, a group of bars per row.
struct ChartScene {
    struct Series {
        QString name;
        bool valueLabels = false;  // its values written on its bars
        double labelPoints = 8;
    };
    QString title;
    std::vector<Series> series;
    QStringList groups;          // one name per row, none empty, no two alike
    std::vector<double> values;  // row after row, a value per series
    bool legend = false;
    QColor legendText;
    std::optional<QColor> legendBackdrop;  // a solid fill behind the legend
    int selected = 0;                      // the series outlined; 0 for none

    double at(int row, int series) const
    {
        return values[static_cast<size_t>(row - 1) * this->series.size() + static_cast<size_t>(series - 1)];
    }
};

// The view a chart draws into. It is its own widget: the control owns it as it owns any widget.
class ChartView {
public:
    virtual ~ChartView() = default;
    virtual QWidget* widget() = 0;
    virtual void draw(const ChartScene& scene) = 0;
    virtual void outline(int series) = 0;                // another series selected, nothing else changed
    virtual QRectF barRect(int series, int row) = 0;     // in the viewport, pixels; empty when not drawn

    std::function<void()> beforeEvent;                   // the view is about to handle an event
    std::function<void(int series, int row)> barClicked;
};

// The module's one entry point, an extern "C" function of this name returning a new ChartView.
inline constexpr char kChartViewEntry[] = "pl_chart_view_create";
using ChartViewCreate = ChartView* (*)();

}  // namespace forms
