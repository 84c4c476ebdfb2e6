#include "platform/forms/chart.h"

#include "platform/forms/internal.h"
#include "platform/vb/variant.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QLegend>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace forms {

namespace {

[[noreturn]] void invalidValue() { detail::raiseError(380, QStringLiteral("Invalid property value")); }

constexpr double kBarWidth = 0.5;  // of each group's room along the axis, shared by its bars

struct SeriesLabels {
    bool shown = false;
    double points = 8;
};

// The view draws what changed before it handles anything.
class ChartWidget : public QChartView {
public:
    std::function<void()> catchUp;
    Chart* owner = nullptr;

protected:
    bool event(QEvent* event) override
    {
        if (catchUp)
            catchUp();
        return QChartView::event(event);
    }
    bool viewportEvent(QEvent* event) override
    {
        if (catchUp)
            catchUp();
        return QChartView::viewportEvent(event);
    }
};

ChartWidget* viewOf(const Control* control) { return static_cast<ChartWidget*>(control->widget()); }

int barCount(const ChartWidget* view)
{
    return view && view->owner ? view->owner->columnCount() * view->owner->rowCount() : 0;
}

// A bar as assistive technology sees it: a push button named by its label and value, whose press
// does what a click on it does. Bars are numbered series by series.
class BarAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BarAccessible(ChartWidget* view, int index) : view_(view), index_(index) {}

    bool isValid() const override { return view_ && index_ < barCount(view_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return view_->owner->barName(series(), row());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid() || !view_->isVisible())
            return {};
        const QRect inView = view_->owner->barRect(series(), row()).toAlignedRect();
        return QRect(view_->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !view_ || !view_->isVisible();
        state.disabled = !view_ || !view_->isEnabled() || !view_->owner || !view_->owner->allowSelections();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && isValid() && view_->isEnabled())
            view_->owner->pressBar(series(), row());
    }

private:
    int series() const { return index_ / view_->owner->rowCount() + 1; }
    int row() const { return index_ % view_->owner->rowCount() + 1; }
    QPointer<ChartWidget> view_;
    int index_;
};

// The chart: its bars are its children (the view's viewport hands its focus to the view and says
// nothing of its own).
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(ChartWidget* view) : QAccessibleWidget(view, QAccessible::Chart) {}
    ~ChartAccessible() override
    {
        for (const QAccessible::Id id : bars_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return barCount(view()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (static_cast<int>(bars_.size()) <= index)
            bars_.push_back(QAccessible::registerAccessibleInterface(
                new BarAccessible(view(), static_cast<int>(bars_.size()))));
        return QAccessible::accessibleInterface(bars_[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int count = std::min(childCount(), static_cast<int>(bars_.size()));
        for (int i = 0; i < count; ++i)
            if (QAccessible::accessibleInterface(bars_[static_cast<size_t>(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* bar = child(i); bar->rect().contains(x, y))
                return bar;
        return nullptr;
    }

private:
    ChartWidget* view() const { return static_cast<ChartWidget*>(widget()); }
    mutable std::vector<QAccessible::Id> bars_;
};

QAccessibleInterface* chartAccessible(const QString&, QObject* object)
{
    if (auto* view = dynamic_cast<ChartWidget*>(object))
        return new ChartAccessible(view);
    return nullptr;
}

}  // namespace

struct Chart::Data {
    int type = VtChChartType2dBar;
    QString title;
    bool legend = false;
    Color legendText = vbBlack;
    std::optional<Color> legendBackdrop;
    bool allowSelections = true;
    int rows = 1;
    int cols = 1;
    int row = 1;
    int col = 1;
    std::vector<double> values = std::vector<double>(1, 0.0);  // row after row
    std::vector<QString> rowLabels = std::vector<QString>(1);
    std::vector<QString> colLabels = std::vector<QString>(1);
    std::vector<SeriesLabels> seriesLabels = std::vector<SeriesLabels>(1);
    int selected = 0;
    int selectedPoint = 0;

    bool dirty = true;          // the drawing is behind the data
    bool syncPosted = false;
    int syncing = 0;
    QBarSeries* drawn = nullptr;

    double& at(int r, int c) { return values[static_cast<size_t>(r - 1) * static_cast<size_t>(cols) + static_cast<size_t>(c - 1)]; }

    void resize(int newRows, int newCols)
    {
        std::vector<double> next(static_cast<size_t>(newRows) * static_cast<size_t>(newCols), 0.0);
        for (int r = 1; r <= std::min(rows, newRows); ++r)
            for (int c = 1; c <= std::min(cols, newCols); ++c)
                next[static_cast<size_t>(r - 1) * static_cast<size_t>(newCols) + static_cast<size_t>(c - 1)] = at(r, c);
        values = std::move(next);
        rows = newRows;
        cols = newCols;
        rowLabels.resize(static_cast<size_t>(newRows));
        colLabels.resize(static_cast<size_t>(newCols));
        seriesLabels.resize(static_cast<size_t>(newCols));
        row = std::min(row, rows);
        col = std::min(col, cols);
        if (selected > cols)
            selected = 0;
        if (selected == 0 || selectedPoint > rows)
            selectedPoint = 0;
    }
};

Chart::Chart(Form* form) : Control(form, new ChartWidget, Layer::Windowed), d(std::make_unique<Data>())
{
    static const bool accessible = [] {
        QAccessible::installFactory(chartAccessible);
        return true;
    }();
    (void)accessible;
    ChartWidget* view = viewOf(this);
    view->owner = this;
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->setAnimationOptions(QChart::NoAnimation);
    view->chart()->legend()->setAlignment(Qt::AlignRight);
    bridge().watch(view->viewport());
    bridge().setMouseClicks(true);
    view->catchUp = [this] { syncChart(); };
    setBackColor(vbWhite);
}

Chart::~Chart()
{
    if (ChartWidget* view = viewOf(this)) {
        view->catchUp = nullptr;
        view->owner = nullptr;
        if (d->drawn)
            QObject::disconnect(d->drawn, nullptr, view, nullptr);
    }
}

// Marks the drawing stale; it is redrawn before the view next handles an event, or soon after.
void Chart::redrawLater()
{
    d->dirty = true;
    if (d->syncPosted)
        return;
    d->syncPosted = true;
    QTimer::singleShot(0, widget(), [this] {
        d->syncPosted = false;
        syncChart();
    });
}

int Chart::chartType() const { return d->type; }
void Chart::setChartType(int type)
{
    d->type = type;
    redrawLater();
}

QString Chart::titleText() const { return d->title; }
void Chart::setTitleText(const QString& text)
{
    d->title = text;
    redrawLater();
}

bool Chart::showLegend() const { return d->legend; }
void Chart::setShowLegend(bool show)
{
    d->legend = show;
    redrawLater();
}

Color Chart::legendTextColor() const { return d->legendText; }
void Chart::setLegendTextColor(Color color)
{
    d->legendText = color;
    redrawLater();
}

Color Chart::legendBackdropColor() const { return d->legendBackdrop.value_or(vbWhite); }
void Chart::setLegendBackdropColor(Color color)
{
    d->legendBackdrop = color;
    redrawLater();
}

bool Chart::allowSelections() const { return d->allowSelections; }
void Chart::setAllowSelections(bool allow)
{
    d->allowSelections = allow;
    if (!allow) {
        d->selected = 0;
        d->selectedPoint = 0;
    }
    redrawLater();
}

int Chart::rowCount() const { return d->rows; }
void Chart::setRowCount(int rows)
{
    if (rows < 1)
        invalidValue();
    d->resize(rows, d->cols);
    redrawLater();
}

int Chart::columnCount() const { return d->cols; }
void Chart::setColumnCount(int columns)
{
    if (columns < 1)
        invalidValue();
    d->resize(d->rows, columns);
    redrawLater();
}

int Chart::row() const { return d->row; }
void Chart::setRow(int row)
{
    if (row < 1 || row > d->rows)
        invalidValue();
    d->row = row;
}

int Chart::column() const { return d->col; }
void Chart::setColumn(int column)
{
    if (column < 1 || column > d->cols)
        invalidValue();
    d->col = column;
}

QString Chart::data() const { return QString::number(d->at(d->row, d->col)); }
void Chart::setData(const QString& value)
{
    d->at(d->row, d->col) = vb::Val(value);
    redrawLater();
}

QString Chart::rowLabel() const { return d->rowLabels[static_cast<size_t>(d->row - 1)]; }
void Chart::setRowLabel(const QString& label)
{
    d->rowLabels[static_cast<size_t>(d->row - 1)] = label;
    redrawLater();
}

QString Chart::columnLabel() const { return d->colLabels[static_cast<size_t>(d->col - 1)]; }
void Chart::setColumnLabel(const QString& label)
{
    d->colLabels[static_cast<size_t>(d->col - 1)] = label;
    redrawLater();
}

void Chart::setSeriesValueLabels(int series, bool shown, double points)
{
    if (series < 1 || series > d->cols || points <= 0)
        invalidValue();
    d->seriesLabels[static_cast<size_t>(series - 1)] = {shown, points};
    redrawLater();
}

bool Chart::seriesValueLabelsShown(int series) const
{
    if (series < 1 || series > d->cols)
        invalidValue();
    return d->seriesLabels[static_cast<size_t>(series - 1)].shown;
}

double Chart::seriesValueLabelSize(int series) const
{
    if (series < 1 || series > d->cols)
        invalidValue();
    return d->seriesLabels[static_cast<size_t>(series - 1)].points;
}

int Chart::selectedSeries() const { return d->selected; }
int Chart::selectedPoint() const { return d->selectedPoint; }

namespace {

// The selected series stands out by a dashed outline.
void outline(QBarSet* set, bool selected)
{
    set->setPen(selected ? QPen(Qt::black, 2, Qt::DashLine) : QPen(Qt::NoPen));
}

}  // namespace

void Chart::syncChart()
{
    if (!d->dirty || d->syncing)
        return;
    ++d->syncing;
    d->dirty = false;
    QChartView* view = viewOf(this);
    QChart* chart = view->chart();
    if (d->drawn)
        QObject::disconnect(d->drawn, nullptr, view, nullptr);
    chart->removeAllSeries();
    d->drawn = nullptr;
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(d->title);

    auto* series = new QBarSeries;
    series->setBarWidth(kBarWidth);
    bool anyLabels = false;
    double low = 0;
    double high = 0;
    for (int c = 1; c <= d->cols; ++c) {
        auto* set = new QBarSet(d->colLabels[static_cast<size_t>(c - 1)]);
        for (int r = 1; r <= d->rows; ++r) {
            const double value = d->at(r, c);
            set->append(value);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        const SeriesLabels& labels = d->seriesLabels[static_cast<size_t>(c - 1)];
        QFont font = view->font();
        font.setPointSizeF(labels.points);
        set->setLabelFont(font);
        set->setLabelColor(labels.shown ? QColor(Qt::black) : QColor(Qt::transparent));
        anyLabels = anyLabels || labels.shown;
        outline(set, c == d->selected);
        series->append(set);
    }
    series->setLabelsVisible(anyLabels);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);

    // The groups along the axis need names of their own, blank ones included.
    QStringList groups;
    for (int r = 1; r <= d->rows; ++r) {
        QString label = d->rowLabels[static_cast<size_t>(r - 1)];
        while (label.isEmpty() || groups.contains(label))
            label += QLatin1Char(' ');
        groups << label;
    }
    auto* axisX = new QBarCategoryAxis;
    axisX->append(groups);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setRange(low, high > low ? high * 1.1 : low + 1);
    axisY->applyNiceNumbers();
    axisY->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);

    QLegend* legend = chart->legend();
    legend->setVisible(d->legend);
    legend->setLabelColor(toQColor(d->legendText));
    if (d->legendBackdrop) {
        legend->setBackgroundVisible(true);
        legend->setBrush(QBrush(toQColor(*d->legendBackdrop)));
        legend->setPen(QPen(Qt::NoPen));
    }

    d->drawn = series;
    QObject::connect(series, &QBarSeries::clicked, view, [this, series](int index, QBarSet* set) {
        const int number = static_cast<int>(series->barSets().indexOf(set)) + 1;
        if (number >= 1)
            userSelected(number, index + 1);
    });
    --d->syncing;
}

void Chart::userSelected(int series, int row)
{
    if (series < 1 || series > d->cols || row < 1 || row > d->rows || !d->allowSelections)
        return;
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    const int flags = (keys & Qt::ShiftModifier ? VtChMouseFlagShiftKeyDown : 0) |
                      (keys & Qt::ControlModifier ? VtChMouseFlagControlKeyDown : 0);
    int cancel = 0;
    if (series == d->selected) {
        detail::guarded([&] { PointSelected(series, row, flags, cancel); });
        if (!cancel)
            d->selectedPoint = row;
        return;
    }
    detail::guarded([&] { SeriesSelected(series, flags, cancel); });
    if (cancel)
        return;
    d->selected = series;
    d->selectedPoint = 0;
    // The handler may have changed the chart; otherwise only the outlines change.
    if (d->dirty || !d->drawn)
        return;
    const QList<QBarSet*> sets = d->drawn->barSets();
    for (qsizetype i = 0; i < sets.size(); ++i)
        outline(sets[i], i + 1 == series);
}

QPointF Chart::barCentre(int series, int row)
{
    const QRectF bar = barRect(series, row);
    return bar.isNull() ? QPointF() : bar.center();
}

QRectF Chart::barRect(int series, int row)
{
    syncChart();
    if (!d->drawn || series < 1 || series > d->cols || row < 1 || row > d->rows)
        return {};
    QChartView* view = viewOf(this);
    QChart* chart = view->chart();
    chart->resize(view->viewport()->size());
    chart->layout()->activate();
    // A group spans one unit around its row's place; its bars share kBarWidth of it, in column order.
    const double share = kBarWidth / d->cols;
    const double left = (row - 1) - kBarWidth / 2 + share * (series - 1);
    auto inView = [&](QPointF value) {
        return QPointF(view->mapFromScene(chart->mapToScene(chart->mapToPosition(value, d->drawn))));
    };
    return QRectF(inView(QPointF(left, 0)), inView(QPointF(left + share, d->at(row, series)))).normalized();
}

QString Chart::barName(int series, int row) const
{
    if (series < 1 || series > d->cols || row < 1 || row > d->rows)
        return {};
    QString name = d->colLabels[static_cast<size_t>(series - 1)];
    if (const QString& group = d->rowLabels[static_cast<size_t>(row - 1)]; !group.isEmpty())
        name += QStringLiteral(", ") + group;
    return name + QStringLiteral(": ") + QString::number(d->at(row, series));
}

void Chart::pressBar(int series, int row)
{
    const QRectF bar = barRect(series, row);
    if (bar.isNull())
        return;
    if (bar.height() < 1) {
        userSelected(series, row);
        return;
    }
    QWidget* target = viewOf(this)->viewport();
    const QPointF middle = bar.center();
    const QPointF global = target->mapToGlobal(middle);
    QMouseEvent down(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &up);
}

}  // namespace forms
