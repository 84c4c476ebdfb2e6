/*
 * Holds a chart's values, labels and selection, and hands them as one scene to a view made by a
 * drawing library that is loaded at run time. Setters change the data and call redrawLater, which
 * marks the drawing stale; syncChart draws it from a timer, before the view handles an event, or
 * when a bar's place is asked for. Clicks come back through userSelected, which raises the events
 * and records the selection. The accessibility classes find the chart through a property on its
 * widget and offer each bar as a button. Rows and series count from 1, bar indexes from 0.
 */
#include "platform/forms/chart.h"

#include "platform/forms/chart_view.h"
#include "platform/forms/internal.h"
#include "platform/vb/variant.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

namespace forms {

namespace {

[[noreturn]] void invalidValue() { detail::raiseError(380, QStringLiteral("Invalid property value")); }

const char* kChart = "forms_chart";
const QString kModuleName = QStringLiteral("libpl_chart_view.so");

// Empty stands for the application's own folder. createView reads it at each call, so a new folder
// affects charts made later.
QString& moduleFolder()
{
    static QString folder;
    return folder;
}

// A new view from the drawing module, loaded the first time; nullptr when it cannot be loaded.
ChartView* createView()
{
    static QString loadedFrom;
    static ChartViewCreate create = nullptr;
    const QString folder = moduleFolder().isEmpty() ? QCoreApplication::applicationDirPath() : moduleFolder();
    const QString file = folder + QLatin1Char('/') + kModuleName;
    // A changed folder makes the path differ and loads again. After a failed load create is null,
    // so the next chart tries once more.
    if (!create || loadedFrom != file) {
        // Never unloaded: the views it makes run its code as long as they live.
        QLibrary library(file);
        // The QLibrary object goes away with this block, but its destructor leaves the library
        // loaded, so the resolved function stays callable.
        create = library.load() ? reinterpret_cast<ChartViewCreate>(library.resolve(kChartViewEntry)) : nullptr;
        loadedFrom = file;
    }
    return create ? create() : nullptr;
}

struct SeriesLabels {
    bool shown = false;
    double points = 8;
};

// The property holds a Chart* turned into void*, so it must be set from exactly that type for the
// cast back to be right. ~Chart empties it, and from then on this gives nullptr.
Chart* chartOf(const QObject* view)
{
    return view ? static_cast<Chart*>(view->property(kChart).value<void*>()) : nullptr;
}

// Where the bars are drawn: the view's viewport (the view itself when there is no drawing).
QWidget* viewportOf(QWidget* view)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(view);
    return area ? area->viewport() : view;
}

int barCount(const QWidget* view)
{
    // Gives 0 once the chart is gone, which makes each bar index invalid.
    const Chart* chart = chartOf(view);
    return chart ? chart->columnCount() * chart->rowCount() : 0;
}

// A bar as assistive technology sees it: a push button named by its label and value, whose press
// does what a click on it does. Bars are numbered series by series.
class BarAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BarAccessible(QWidget* view, int index) : view_(view), index_(index) {}

    // view_ turns null when the widget is destroyed, and the chart may have shrunk since the bar
    // was made. series() and row() use the chart unchecked, so callers test this first.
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
        return chartOf(view_)->barName(series(), row());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid() || !view_->isVisible())
            return {};
        // barRect brings the drawing up to date before it answers, and its coordinates are those
        // of the viewport, not of the view around it. toAlignedRect rounds outwards, so the whole
        // bar is covered.
        const QRect inView = chartOf(view_)->barRect(series(), row()).toAlignedRect();
        return QRect(viewportOf(view_)->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const Chart* chart = chartOf(view_);
        // Assistive technology may ask after the widget or chart has gone, so the state tests each
        // pointer before using it.
        state.invisible = !view_ || !view_->isVisible();
        state.disabled = !view_ || !view_->isEnabled() || !chart || !chart->allowSelections();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is a second base class at its own address inside the object. The
        // cast adjusts the pointer before it becomes void*; a bare this would lead to the wrong
        // base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && isValid() && view_->isEnabled())
            chartOf(view_)->pressBar(series(), row());
    }

private:
    // With 3 rows, bar 7 is series 7 / 3 + 1 = 3 and row 7 % 3 + 1 = 2. The row count is never
    // below 1, so the division holds.
    int series() const { return index_ / chartOf(view_)->rowCount() + 1; }
    int row() const { return index_ % chartOf(view_)->rowCount() + 1; }
    QPointer<QWidget> view_;
    int index_;
};

// The chart: its bars are its children (the view's viewport hands its focus to the view and says
// nothing of its own).
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Chart) {}
    ~ChartAccessible() override
    {
        // The bars were registered by child() and have no QObject whose end would remove them, so
        // they are deleted here.
        for (const QAccessible::Id id : bars_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return barCount(widget()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Bars are made in order up to the one asked for, so a bar's place in bars_ is its index:
        // asking for 4 first makes 0 to 4. When the chart shrinks the surplus stays, invalid, and
        // serves again if the chart grows.
        while (static_cast<int>(bars_.size()) <= index)
            bars_.push_back(QAccessible::registerAccessibleInterface(
                new BarAccessible(widget(), static_cast<int>(bars_.size()))));
        return QAccessible::accessibleInterface(bars_[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A bar that was never made cannot be the one asked about, so there is no need to create
        // any here.
        const int count = std::min(childCount(), static_cast<int>(bars_.size()));
        for (int i = 0; i < count; ++i)
            if (QAccessible::accessibleInterface(bars_[static_cast<size_t>(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, as rect() gives them. Bars that do not exist yet are
        // made on the way.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* bar = child(i); bar->rect().contains(x, y))
                return bar;
        return nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> bars_;
};

QAccessibleInterface* chartAccessible(const QString&, QObject* object)
{
    // Qt offers each object it needs an interface for; nullptr leaves those that are not charts to
    // the other factories.
    if (object && object->isWidgetType() && chartOf(object))
        return new ChartAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

// values holds rows times cols numbers, and the label vectors match rows or cols in length.
// resize() changes them all together, and the unchecked indexing elsewhere relies on that.
struct Chart::Data {
    int type = VtChChartType2dBar;
    QString title;
    bool legend = false;
    Color legendText = vbBlack;
    // Unset until a colour is chosen: the getter then answers white, while the scene is given no
    // backdrop at all.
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
    // 0 means that nothing is selected, for the series and the point alike.
    int selected = 0;
    int selectedPoint = 0;

    ChartView* view = nullptr;  // the control's widget; none when the drawing module is missing
    bool dirty = true;          // the drawing is behind the data
    bool syncPosted = false;
    int syncing = 0;

    // Takes numbers from 1 and checks no range: with 3 columns, row 2 column 1 is element 3.
    double& at(int r, int c) { return values[static_cast<size_t>(r - 1) * static_cast<size_t>(cols) + static_cast<size_t>(c - 1)]; }

    void resize(int newRows, int newCols)
    {
        std::vector<double> next(static_cast<size_t>(newRows) * static_cast<size_t>(newCols), 0.0);
        // Cells are copied one by one because a new width moves the later rows: going from 2 to 3
        // columns, row 2 column 1 moves from element 2 to 3. at() still counts with the old cols,
        // so rows and cols change only after the loop.
        for (int r = 1; r <= std::min(rows, newRows); ++r)
            for (int c = 1; c <= std::min(cols, newCols); ++c)
                next[static_cast<size_t>(r - 1) * static_cast<size_t>(newCols) + static_cast<size_t>(c - 1)] = at(r, c);
        values = std::move(next);
        rows = newRows;
        cols = newCols;
        rowLabels.resize(static_cast<size_t>(newRows));
        colLabels.resize(static_cast<size_t>(newCols));
        seriesLabels.resize(static_cast<size_t>(newCols));
        // The current cell is pulled back inside the new size, since data() and the label getters
        // index with it directly.
        row = std::min(row, rows);
        col = std::min(col, cols);
        if (selected > cols)
            selected = 0;
        // A selected point cannot outlast its series or its row.
        if (selected == 0 || selectedPoint > rows)
            selectedPoint = 0;
    }

    ChartScene scene() const
    {
        ChartScene scene;
        scene.title = title;
        for (int c = 0; c < cols; ++c)
            scene.series.push_back({colLabels[static_cast<size_t>(c)], seriesLabels[static_cast<size_t>(c)].shown,
                                    seriesLabels[static_cast<size_t>(c)].points});
        // The groups along the axis need names of their own, blank ones included.
        for (const QString& rowLabel : rowLabels) {
            QString label = rowLabel;
            // Spaces are added until the name is new: two blank labels become one space and two
            // spaces, and a second "A" becomes "A ". The stored labels stay as they were.
            while (label.isEmpty() || scene.groups.contains(label))
                label += QLatin1Char(' ');
            scene.groups << label;
        }
        scene.values = values;
        scene.legend = legend;
        scene.legendText = toQColor(legendText);
        if (legendBackdrop)
            scene.legendBackdrop = toQColor(*legendBackdrop);
        scene.selected = selected;
        return scene;
    }
};

// The view is made before the base class is built, because Control needs its widget; the private
// constructor receives it for both uses.
Chart::Chart(Form* form) : Chart(form, createView()) {}

// Without a view a plain widget takes its place, so the chart keeps its data and answers its
// properties as usual.
Chart::Chart(Form* form, ChartView* view)
    : Control(form, view ? view->widget() : new QWidget, Layer::Windowed), d(std::make_unique<Data>())
{
    // A static's initialiser runs once, so the factory is installed a single time however many
    // charts are made.
    static const bool accessible = [] {
        QAccessible::installFactory(chartAccessible);
        return true;
    }();
    (void)accessible;
    d->view = view;
    // Must be in place before an accessibility interface is asked for, as the factory knows a
    // chart by this property alone.
    widget()->setProperty(kChart, QVariant::fromValue<void*>(this));
    // In a scroll area the mouse events go to the viewport, so watching the view alone would miss
    // them.
    if (QWidget* viewport = viewportOf(widget()); viewport != widget())
        bridge().watch(viewport);
    bridge().setMouseClicks(true);
    setBackColor(vbWhite);
    if (!view) {
        // The window opens all the same, with an empty chart.
        detail::guarded([] {
            detail::raiseError(339, QStringLiteral("Component '%1' or one of its dependencies not correctly "
                                                   "registered: a file is missing or invalid").arg(kModuleName));
        });
        // d->view stays null from here on, and the drawing code tests for that.
        return;
    }
    // Both callbacks hold this, so the destructor has to clear them in case the view outlives the
    // chart.
    view->beforeEvent = [this] { syncChart(); };
    view->barClicked = [this](int series, int row) { userSelected(series, row); };
}

Chart::~Chart()
{
    // When the widget has already gone, d->view is left alone too.
    if (QWidget* view = widget()) {
        view->setProperty(kChart, QVariant());
        if (d->view) {
            d->view->beforeEvent = nullptr;
            d->view->barClicked = nullptr;
        }
    }
}

void Chart::setModuleFolder(const QString& folder) { moduleFolder() = folder; }

// Marks the drawing stale; it is redrawn before the view next handles an event, or soon after.
void Chart::redrawLater()
{
    d->dirty = true;
    // One timer serves any number of changes: ten setters in a row cause one redraw.
    if (d->syncPosted)
        return;
    d->syncPosted = true;
    QTimer::singleShot(0, widget(), [this] {
        // Cleared before drawing, so that a change made during the draw can post a new timer.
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
    // Switching selection off also drops the present one, without raising an event.
    if (!allow) {
        d->selected = 0;
        d->selectedPoint = 0;
    }
    redrawLater();
}

int Chart::rowCount() const { return d->rows; }
void Chart::setRowCount(int rows)
{
    // At least one row must remain, since the current cell has to exist and the accessible bars
    // divide by the row count.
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
    // Needs no redraw: the current cell only tells data() and the label properties where to read
    // and write.
    d->row = row;
}

int Chart::column() const { return d->col; }
void Chart::setColumn(int column)
{
    if (column < 1 || column > d->cols)
        invalidValue();
    d->col = column;
}

// QString::number keeps six significant digits, so a stored 0.1234567 reads back as 0.123457.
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
    // The size must be above 0 even when the labels are being hidden, because it is stored either
    // way.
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

void Chart::syncChart()
{
    // The view can call back through beforeEvent while it draws; syncing keeps that from starting
    // a second draw inside the first.
    if (!d->dirty || d->syncing)
        return;
    ++d->syncing;
    // Cleared before the draw, so a change made meanwhile marks the chart stale again and is not
    // lost.
    d->dirty = false;
    if (d->view)
        d->view->draw(d->scene());
    --d->syncing;
}

// The first click on a series selects the series, a further one selects a point in it. With
// nothing selected, a click on series 2, row 3 raises SeriesSelected and sets selected to 2; the
// next click there raises PointSelected and sets selectedPoint to 3. A handler that sets cancel to
// anything but 0 keeps the selection as it was.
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
        // The scene carries no selected point, so nothing has to be redrawn.
        if (!cancel)
            d->selectedPoint = row;
        return;
    }
    detail::guarded([&] { SeriesSelected(series, flags, cancel); });
    if (cancel)
        return;
    d->selected = series;
    // A newly selected series starts without a point, as the old one belonged to another series.
    d->selectedPoint = 0;
    // The handler may have changed the chart; otherwise only the outlines change.
    if (!d->dirty && d->view)
        d->view->outline(series);
}

QPointF Chart::barCentre(int series, int row)
{
    const QRectF bar = barRect(series, row);
    // Only a rectangle with neither width nor height is null, so a flat bar for the value 0 still
    // has a centre if it has width.
    return bar.isNull() ? QPointF() : bar.center();
}

QRectF Chart::barRect(int series, int row)
{
    // The bar's place follows from the drawing, so pending changes are drawn first.
    syncChart();
    if (!d->view || series < 1 || series > d->cols || row < 1 || row > d->rows)
        return {};
    return d->view->barRect(series, row);
}

// Series "Sales", row "North" and value 12 give "Sales, North: 12"; with an empty row label it is
// "Sales: 12".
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
    // A bar less than a pixel high leaves a click nothing to hit, so the selection is made
    // directly.
    if (bar.height() < 1) {
        userSelected(series, row);
        return;
    }
    // Bar coordinates belong to the viewport, so the events go there and take the same path as a
    // real click.
    QWidget* target = viewportOf(widget());
    const QPointF middle = bar.center();
    const QPointF global = target->mapToGlobal(middle);
    QMouseEvent down(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
    // The release names the left button as the cause but lists no button as still held, as Qt does
    // for a real one. sendEvent returns only after the event is handled, so both events can live
    // on the stack.
    QMouseEvent up(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &up);
}

}  // namespace forms
