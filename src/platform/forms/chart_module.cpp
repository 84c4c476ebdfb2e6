// The module that draws charts with Qt Charts; the program loads it the first time it makes a chart.
#include "platform/forms/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLegend>
#include <QValueAxis>
#include <algorithm>

namespace forms {

namespace {

constexpr double kBarWidth = 0.5;  // of each group's room along the axis, shared by its bars

// The selected series stands out by a dashed outline.
void outlineSet(QBarSet* set, bool selected)
{
    // Both cases set a pen, so calling this again with false removes an outline drawn earlier.
    set->setPen(selected ? QPen(Qt::black, 2, Qt::DashLine) : QPen(Qt::NoPen));
}

// The view draws what changed before it handles anything.
class BarChartView : public QChartView, public ChartView {
public:
    BarChartView()
    {
        setRenderHint(QPainter::Antialiasing);
        chart()->setAnimationOptions(QChart::NoAnimation);
        chart()->legend()->setAlignment(Qt::AlignRight);
    }

    QWidget* widget() override { return this; }

    // Rebuilds the whole drawing from the scene: old series and axes go first, then new ones are
    // made, and the scene is kept for barRect. A change of selection alone goes through outline
    // instead.
    void draw(const ChartScene& scene) override
    {
        QChart* chart = this->chart();
        if (drawn_)
            QObject::disconnect(drawn_, nullptr, this, nullptr);
        // The chart deletes its series here, so drawn_ is cleared straight after and must not be
        // used until the new series is in place.
        chart->removeAllSeries();
        drawn_ = nullptr;
        // removeAxis hands ownership back to the caller, hence the delete; axes() returns a list
        // of its own, so removing while looping is sound.
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        chart->setTitle(scene.title);

        auto* series = new QBarSeries;
        series->setBarWidth(kBarWidth);
        bool anyLabels = false;
        // Starting both ends at 0 keeps the bars' base line on the axis, even when the values are
        // all positive or all negative.
        double low = 0;
        double high = 0;
        for (int c = 1; c <= static_cast<int>(scene.series.size()); ++c) {
            const ChartScene::Series& column = scene.series[static_cast<size_t>(c - 1)];
            auto* set = new QBarSet(column.name);
            for (int r = 1; r <= static_cast<int>(scene.groups.size()); ++r) {
                const double value = scene.at(r, c);
                set->append(value);
                low = std::min(low, value);
                high = std::max(high, value);
            }
            QFont font = this->font();
            font.setPointSizeF(column.labelPoints);
            set->setLabelFont(font);
            // Label visibility belongs to the whole bar series, not to one set, so a column
            // without labels gets transparent ones when another column shows its own.
            set->setLabelColor(column.valueLabels ? QColor(Qt::black) : QColor(Qt::transparent));
            anyLabels = anyLabels || column.valueLabels;
            outlineSet(set, c == scene.selected);
            series->append(set);
        }
        series->setLabelsVisible(anyLabels);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart->addSeries(series);

        auto* axisX = new QBarCategoryAxis;
        axisX->append(scene.groups);
        // An axis must be added to the chart before a series can be attached to it.
        chart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        auto* axisY = new QValueAxis;
        // Values 3 and 10 give 0 to 11, leaving room for labels above the tallest bar; all zeros
        // give 0 to 1, so the range is never empty.
        axisY->setRange(low, high > low ? high * 1.1 : low + 1);
        axisY->applyNiceNumbers();
        axisY->setLabelFormat(QStringLiteral("%g"));
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);

        QLegend* legend = chart->legend();
        legend->setVisible(scene.legend);
        legend->setLabelColor(scene.legendText);
        if (scene.legendBackdrop) {
            legend->setBackgroundVisible(true);
            legend->setBrush(QBrush(*scene.legendBackdrop));
            legend->setPen(QPen(Qt::NoPen));
        }

        drawn_ = series;
        scene_ = scene;
        // Qt counts sets and bars from 0, barClicked from 1; a set that is not found gives -1 + 1
        // = 0 and is dropped.
        QObject::connect(series, &QBarSeries::clicked, this, [this, series](int index, QBarSet* set) {
            const int number = static_cast<int>(series->barSets().indexOf(set)) + 1;
            if (number >= 1 && barClicked)
                barClicked(number, index + 1);
        });
    }

    void outline(int selected) override
    {
        if (!drawn_)
            return;
        const QList<QBarSet*> sets = drawn_->barSets();
        for (qsizetype i = 0; i < sets.size(); ++i)
            outlineSet(sets[i], i + 1 == selected);
    }

    QRectF barRect(int series, int row) override
    {
        const int columns = static_cast<int>(scene_.series.size());
        // With no columns every series number fails this test, so the division by columns below is
        // never reached with 0.
        if (!drawn_ || series < 1 || series > columns || row < 1 || row > static_cast<int>(scene_.groups.size()))
            return {};
        QChart* chart = this->chart();
        // Brings the layout up to date at once, since the mapping below depends on the plot area's
        // current size.
        chart->resize(viewport()->size());
        chart->layout()->activate();
        // A group spans one unit around its row's place; its bars share kBarWidth of it, in column order.
        const double share = kBarWidth / columns;
        // With two columns share is 0.25, so in row 1 series 1 spans -0.25 to 0 and series 2 spans
        // 0 to 0.25.
        const double left = (row - 1) - kBarWidth / 2 + share * (series - 1);
        auto inView = [&](QPointF value) {
            return QPointF(mapFromScene(chart->mapToScene(chart->mapToPosition(value, drawn_))));
        };
        // Pixel y grows downwards, so a positive value puts the second corner above the first;
        // normalized() reorders them. A value of 0 gives no height.
        return QRectF(inView(QPointF(left, 0)), inView(QPointF(left + share, scene_.at(row, series)))).normalized();
    }

protected:
    bool event(QEvent* event) override
    {
        if (beforeEvent)
            beforeEvent();
        return QChartView::event(event);
    }
    // Painting and mouse input reach a scroll area through its viewport, not through event(), so
    // both overrides are needed.
    bool viewportEvent(QEvent* event) override
    {
        if (beforeEvent)
            beforeEvent();
        return QChartView::viewportEvent(event);
    }

private:
    // Owned by the chart once added; null until the first draw.
    QBarSeries* drawn_ = nullptr;
    ChartScene scene_;
};

}  // namespace

}  // namespace forms

// C linkage keeps the name unmangled, so it can be looked up as kChartViewEntry; the two must stay
// the same.
extern "C" Q_DECL_EXPORT forms::ChartView* pl_chart_view_create()
{
    return new forms::BarChartView;
}
