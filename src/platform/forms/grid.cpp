/*
 * Keeps a grid's texts, fixed cells included, in one row-major vector and shows them in a
 * QTableView through a model that reads that vector in place. Callers address cells in whole-grid
 * coordinates; the model subtracts the fixed row and column, which the view draws as its headers.
 * A change of shape runs in a set order: check the arguments, beginReshape, alter the cells, the
 * widths and the current position, then Relayout::apply, which ends the reset, and showCurrent.
 * The current cell lives in Data and is passed both ways between there and the view, with a
 * counter that stops the grid's own moves from coming back as the user's.
 */
#include "platform/forms/grid.h"

#include "platform/forms/data_control.h"
#include "platform/forms/internal.h"
#include "platform/vb/error.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace forms {

namespace {

// A stored width below zero stands for this one, so a column nobody has sized reports 960. At 15
// twips to the pixel that is 64 pixels.
constexpr double kDefaultColWidth = 960;   // twips
constexpr double kDefaultRowHeight = 240;

// These four raise and do not return, so the checks that call them need no return before the
// access that follows.
[[noreturn]] void invalidValue()
{
    detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
}
[[noreturn]] void invalidRow() { detail::raiseError(30009, QStringLiteral("Invalid Row value")); }
[[noreturn]] void invalidCol() { detail::raiseError(30010, QStringLiteral("Invalid Col value")); }
[[noreturn]] void outOfRange() { detail::raiseError(381, QStringLiteral("Subscript out of range")); }

// The cells, row after row, fixed ones included.
struct Cells {
    // The size of text must stay rows * cols: the initial 2 by 2 grid has 4 strings, of which one,
    // at (1, 1), is a scrolling cell.
    int rows = 2;
    int cols = 2;
    int fixedRows = 1;
    int fixedCols = 1;
    std::vector<QString> text = std::vector<QString>(4);

    bool contains(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
    // Index in the row-major vector: with 3 columns, cell (2, 1) is 2 * 3 + 1 = 7. It checks
    // nothing, so callers with outside coordinates ask contains() first.
    size_t at(int row, int col) const { return static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col); }

    void resize(int newRows, int newCols)
    {
        // With the column count unchanged each cell keeps its index, so rows are added or cut at
        // the end of the vector.
        if (newCols == cols) {
            text.resize(static_cast<size_t>(newRows) * static_cast<size_t>(newCols));
        } else {
            // A new column count moves the cells: going from 2 to 3 columns, cell (1, 0) goes from
            // index 2 to index 3. The overlap of the old and new shapes is carried over, new cells
            // start empty and the rest is dropped.
            std::vector<QString> next(static_cast<size_t>(newRows) * static_cast<size_t>(newCols));
            const int keepRows = std::min(rows, newRows);
            const int keepCols = std::min(cols, newCols);
            for (int r = 0; r < keepRows; ++r)
                for (int c = 0; c < keepCols; ++c)
                    next[static_cast<size_t>(r) * static_cast<size_t>(newCols) + static_cast<size_t>(c)] =
                        std::move(text[at(r, c)]);
            text = std::move(next);
        }
        // Set last, because at() above must still work with the old column count.
        rows = newRows;
        cols = newCols;
    }
};

// The scrolling cells are the model's; the fixed row and column are its headers, which stay in view.
class GridModel : public QAbstractTableModel {
public:
    // Holds a reference, not a copy: the cells must outlive the model's last use, which the grid's
    // destructor sees to.
    GridModel(const Cells& cells, QObject* parent) : QAbstractTableModel(parent), cells_(cells) {}

    // Invalid until the grid's setters fill them in; headerData then gives no colour and the
    // header draws with its own.
    QColor fixedBack;
    QColor fixedFore;

    int rowCount(const QModelIndex& parent) const override
    {
        // Qt asks for the children of a cell through the same call; a table's cells have none.
        return parent.isValid() ? 0 : cells_.rows - cells_.fixedRows;
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : cells_.cols - cells_.fixedCols;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || !index.isValid())
            return {};
        // With one fixed row and one fixed column, model index (0, 0) is grid cell (1, 1).
        const QString& text = cells_.text[cells_.at(index.row() + cells_.fixedRows, index.column() + cells_.fixedCols)];
        // A cell is read out by its text; an empty one as screen readers say of one.
        if (role == Qt::AccessibleTextRole && text.trimmed().isEmpty())
            return QStringLiteral("blank");
        return text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        if (role == Qt::BackgroundRole)
            return fixedBack.isValid() ? QVariant(fixedBack) : QVariant();
        if (role == Qt::ForegroundRole)
            return fixedFore.isValid() ? QVariant(fixedFore) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        // Header texts come from row 0 or column 0, as there is at most one fixed row and one
        // fixed column. A section number skips the other direction's fixed cell: section 0 of the
        // horizontal header is grid column 1 when a column is fixed.
        if (orientation == Qt::Horizontal)
            return cells_.fixedRows ? cells_.text[cells_.at(0, section + cells_.fixedCols)] : QString();
        return cells_.fixedCols ? cells_.text[cells_.at(section + cells_.fixedRows, 0)] : QString();
    }

    // A change of shape: the cells change between the two, so that nothing reads them half changed.
    void beginReshape() { beginResetModel(); }
    void endReshape(QTableView* view)
    {
        endResetModel();
        // Qt forgets the accessible cells of a reset table only while a screen reader listens; one
        // that comes later would find cells of the old shape among the table's children.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        if (table && table->tableInterface()) {
            QAccessibleTableModelChangeEvent reset(view, QAccessibleTableModelChangeEvent::ModelReset);
            table->tableInterface()->modelChange(&reset);
        }
    }
    // Tells the view about one changed cell, translated to the part that shows it: with one fixed
    // row and column, (0, 2) is horizontal section 1 and (3, 2) is model index (2, 1). The corner
    // cell (0, 0) is then in neither header nor model, so no signal is sent for it.
    void changed(int row, int col)
    {
        if (row < cells_.fixedRows && col >= cells_.fixedCols)
            emit headerDataChanged(Qt::Horizontal, col - cells_.fixedCols, col - cells_.fixedCols);
        else if (col < cells_.fixedCols && row >= cells_.fixedRows)
            emit headerDataChanged(Qt::Vertical, row - cells_.fixedRows, row - cells_.fixedRows);
        else if (row >= cells_.fixedRows && col >= cells_.fixedCols) {
            const QModelIndex i = index(row - cells_.fixedRows, col - cells_.fixedCols);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }

private:
    const Cells& cells_;
};

// The cast holds because the constructor gives Control a QTableView as its widget.
QTableView* viewOf(const Control* control) { return static_cast<QTableView*>(control->widget()); }

}  // namespace

struct FlexGrid::Data {
    Cells cells;
    GridModel* model = nullptr;
    // The current cell in whole-grid coordinates; it may be a fixed cell, which the view cannot
    // make current.
    int row = 1;
    int col = 1;
    // One entry per column, the fixed one included, so it has to be resized whenever the column
    // count changes.
    std::vector<double> widths = std::vector<double>(2, -1);  // twips; -1: the default width
    DataControl* source = nullptr;
    // Above zero while showCurrent moves the view's current cell; the currentChanged handler then
    // leaves row and col alone.
    int syncing = 0;
    Color backFixed = vbButtonFace;
    Color foreFixed = vbButtonText;
    Color backBkg = vbApplicationWorkspace;
};

FlexGrid::FlexGrid(Form* form) : Control(form, new QTableView, Layer::Windowed), d(std::make_unique<Data>())
{
    QTableView* view = viewOf(this);
    // The view is the model's parent, yet the destructor deletes the model itself, since the cells
    // go before the view does.
    d->model = new GridModel(d->cells, view);
    view->setModel(d->model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab moves on to the next control instead of walking through the cells.
    view->setTabKeyNavigation(false);
    view->setCornerButtonEnabled(false);
    view->setWordWrap(false);
    for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        // Without this the style's minimum would keep a column from being narrowed to 0.
        header->setMinimumSectionSize(0);
    }
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A scroll area gets its mouse events on the viewport, so that is the widget to watch.
    bridge().watch(view->viewport());
    bridge().setMouseClicks(true);
    // setModel creates the selection model, so this connection has to come after it. The handler
    // carries the user's move back to whole-grid coordinates: view cell (0, 0) becomes row 1,
    // column 1 with one of each fixed. An invalid index, sent when the current cell is cleared,
    // leaves the last position in place.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [this](const QModelIndex& current) {
                         if (d->syncing || !current.isValid())
                             return;
                         d->row = current.row() + d->cells.fixedRows;
                         d->col = current.column() + d->cells.fixedCols;
                     });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    // Gives the rows and the column header their first heights.
    fontChanged();
    d->model->beginReshape();
    d->model->endReshape(view);
}

FlexGrid::~FlexGrid()
{
    // The source must not keep a pointer to a grid that is going away.
    if (d->source)
        d->source->detach(this);
    // The view outlives this part of the grid: it must not ask a model whose cells are gone.
    if (QTableView* view = viewOf(this)) {
        view->setModel(nullptr);
        // Deleted after the view has let go of it; as a QObject it also leaves its parent's list
        // of children, so the view does not delete it again.
        delete d->model;
    }
}

namespace {

void showCurrent(QTableView* view, GridModel* model, const Cells& cells, int row, int col, int& syncing);

// A negative width becomes the fallback, while 0 is kept as a real width.
int pixelsOf(double twips, double fallback) { return twipsToPixelsX(twips < 0 ? fallback : twips); }

}  // namespace

// ---- Shape of the grid -----------------------------------------------------------------------------------

int FlexGrid::rows() const { return d->cells.rows; }
int FlexGrid::cols() const { return d->cells.cols; }
int FlexGrid::fixedRows() const { return d->cells.fixedRows; }
int FlexGrid::fixedCols() const { return d->cells.fixedCols; }

namespace {

// Expects the caller to have called beginReshape and finished changing the cells and widths. The
// reset has to end first, because the widths are set on the sections of the new shape.
struct Relayout {
    // Re-shows the model, the headers, the widths and the current cell after a change of shape.
    static void apply(QTableView* view, GridModel* model, const Cells& cells, const std::vector<double>& widths)
    {
        model->endReshape(view);
        view->horizontalHeader()->setVisible(cells.fixedRows > 0);
        view->verticalHeader()->setVisible(cells.fixedCols > 0);
        // Grid column c is section c - fixedCols: with one fixed column, the width of column 3
        // goes to section 2.
        for (int c = cells.fixedCols; c < cells.cols; ++c)
            view->setColumnWidth(c - cells.fixedCols, pixelsOf(widths[static_cast<size_t>(c)], kDefaultColWidth));
        // The fixed column is the vertical header itself, so its width is the header's.
        if (cells.fixedCols > 0)
            view->verticalHeader()->setFixedWidth(pixelsOf(widths[0], kDefaultColWidth));
    }
};

}  // namespace

void FlexGrid::setRows(int rows)
{
    // Checked before beginReshape, as an error raised after it would leave the model in the middle
    // of a reset. A count equal to the fixed rows is accepted and leaves no scrolling rows.
    if (rows < d->cells.fixedRows || rows < 0)
        invalidValue();
    if (rows == d->cells.rows)
        return;
    d->model->beginReshape();
    d->cells.resize(rows, d->cells.cols);
    // Keeps the current row inside the grid: row 5 becomes 2 when 3 rows remain. With no rows it
    // is 0, which showCurrent finds outside the grid and shows as no current cell.
    d->row = std::min(d->row, std::max(0, rows - 1));
    Relayout::apply(viewOf(this), d->model, d->cells, d->widths);
    showCurrent(viewOf(this), d->model, d->cells, d->row, d->col, d->syncing);
}

void FlexGrid::setCols(int cols)
{
    if (cols < d->cells.fixedCols || cols < 0)
        invalidValue();
    if (cols == d->cells.cols)
        return;
    d->model->beginReshape();
    d->cells.resize(d->cells.rows, cols);
    // Added columns start at the default width; removed ones lose theirs, even if the count grows
    // again.
    d->widths.resize(static_cast<size_t>(cols), -1);
    d->col = std::min(d->col, std::max(0, cols - 1));
    Relayout::apply(viewOf(this), d->model, d->cells, d->widths);
    showCurrent(viewOf(this), d->model, d->cells, d->row, d->col, d->syncing);
}

void FlexGrid::setFixedRows(int rows)
{
    // At most one row can be fixed, because the header shows a single row of texts.
    if (rows < 0 || rows > 1 || rows > d->cells.rows)
        invalidValue();
    d->model->beginReshape();
    // No text moves: row 0 just passes between the header and the scrolling cells.
    d->cells.fixedRows = rows;
    // Moves the current row out of the fixed part when there is a row to go to: fixing one row
    // takes row 0 to 1, but in a grid of one row it stays at 0.
    d->row = std::max(d->row, std::min(rows, d->cells.rows - 1));
    Relayout::apply(viewOf(this), d->model, d->cells, d->widths);
    showCurrent(viewOf(this), d->model, d->cells, d->row, d->col, d->syncing);
}

void FlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > 1 || cols > d->cells.cols)
        invalidValue();
    d->model->beginReshape();
    d->cells.fixedCols = cols;
    // Same rule as for rows: column 0 becomes 1 once it is fixed, unless it is the sole column.
    d->col = std::max(d->col, std::min(cols, d->cells.cols - 1));
    Relayout::apply(viewOf(this), d->model, d->cells, d->widths);
    showCurrent(viewOf(this), d->model, d->cells, d->row, d->col, d->syncing);
}

// ---- Cells ---------------------------------------------------------------------------------------------------

QString FlexGrid::textMatrix(int row, int col) const
{
    if (!d->cells.contains(row, col))
        outOfRange();
    return d->cells.text[d->cells.at(row, col)];
}

// Works on fixed cells too, which is how header texts are set; the current cell stays where it is.
void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (!d->cells.contains(row, col))
        outOfRange();
    d->cells.text[d->cells.at(row, col)] = text;
    d->model->changed(row, col);
}

int FlexGrid::row() const { return d->row; }
int FlexGrid::col() const { return d->col; }

namespace {

void showCurrent(QTableView* view, GridModel* model, const Cells& cells, int row, int col, int& syncing)
{
    // No guard is needed here, since the handler ignores the invalid index that clearing sends.
    if (!cells.contains(row, col)) {
        view->selectionModel()->clearCurrentIndex();
        return;
    }
    ++syncing;
    // For a fixed current cell the view shows none, while row() and col() still name it and text()
    // still reads it.
    if (row >= cells.fixedRows && col >= cells.fixedCols)
        view->setCurrentIndex(model->index(row - cells.fixedRows, col - cells.fixedCols));
    else
        view->selectionModel()->clearCurrentIndex();
    --syncing;
}

}  // namespace

void FlexGrid::setRow(int row)
{
    // Row 0 is accepted even when it is fixed. With no rows at all, every value is refused.
    if (row < 0 || row >= d->cells.rows)
        invalidRow();
    d->row = row;
    showCurrent(viewOf(this), d->model, d->cells, d->row, d->col, d->syncing);
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= d->cells.cols)
        invalidCol();
    d->col = col;
    showCurrent(viewOf(this), d->model, d->cells, d->row, d->col, d->syncing);
}

// In a grid without rows or columns the current position is outside the cells, so this raises the
// subscript error.
QString FlexGrid::text() const { return textMatrix(d->row, d->col); }
void FlexGrid::setText(const QString& text) { setTextMatrix(d->row, d->col, text); }

double FlexGrid::colWidth(int col) const
{
    if (col < 0 || col >= d->cells.cols)
        invalidCol();
    const double width = d->widths[static_cast<size_t>(col)];
    return width < 0 ? kDefaultColWidth : width;
}

void FlexGrid::setColWidth(int col, double twips)
{
    if (col < 0 || col >= d->cells.cols)
        invalidCol();
    // Stored as given: a negative width puts the column back to the default, and colWidth then
    // reports 960.
    d->widths[static_cast<size_t>(col)] = twips;
    QTableView* view = viewOf(this);
    if (col < d->cells.fixedCols)
        view->verticalHeader()->setFixedWidth(pixelsOf(twips, kDefaultColWidth));
    else
        view->setColumnWidth(col - d->cells.fixedCols, pixelsOf(twips, kDefaultColWidth));
}

// ---- Fixed cells' colours -------------------------------------------------------------------------------------

Color FlexGrid::backColorFixed() const { return d->backFixed; }
Color FlexGrid::foreColorFixed() const { return d->foreFixed; }
Color FlexGrid::backColorBkg() const { return d->backBkg; }

void FlexGrid::setBackColorFixed(Color color)
{
    d->backFixed = color;
    d->model->fixedBack = toQColor(color);
    d->model->headerDataChanged(Qt::Horizontal, 0, std::max(0, d->cells.cols - d->cells.fixedCols - 1));
}

void FlexGrid::setForeColorFixed(Color color)
{
    d->foreFixed = color;
    d->model->fixedFore = toQColor(color);
    d->model->headerDataChanged(Qt::Horizontal, 0, std::max(0, d->cells.cols - d->cells.fixedCols - 1));
}

void FlexGrid::setBackColorBkg(Color color)
{
    d->backBkg = color;
    QWidget* view = widget();
    // Starts from the view's present palette, so the colours set by colorsChanged are kept.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    view->setPalette(palette);
}

// ---- Binding ---------------------------------------------------------------------------------------------------

DataControl* FlexGrid::dataSource() const { return d->source; }

void FlexGrid::setDataSource(DataControl* source)
{
    // Setting the same source again must not attach the grid twice.
    if (source == d->source)
        return;
    if (d->source)
        d->source->detach(this);
    // Stored before attach, so that a call back into the grid during it already finds the new
    // source. Null just unbinds.
    d->source = source;
    if (source)
        source->attach(this);
}

// Replaces the whole content with a table of names.size() fields, its values given record after
// record. The numbers of fixed rows and columns stay; the other counts follow from the data.
void FlexGrid::showTable(const QStringList& names, std::vector<QString> values)
{
    Cells& cells = d->cells;
    const int fields = static_cast<int>(names.size());
    // 3 names and 12 values make 4 records; without names the count is 0, which avoids dividing by
    // zero.
    const int records = fields == 0 ? 0 : static_cast<int>(values.size() / static_cast<size_t>(fields));
    const int rows = cells.fixedRows + records;
    const int cols = cells.fixedCols + fields;
    d->model->beginReshape();
    // Nothing is fixed, so the values already lie as the cells do, and there is no row for the
    // names.
    if (cells.fixedCols == 0 && cells.fixedRows == 0) {
        cells.text = std::move(values);
    } else if (cells.fixedCols == 0) {
        // One fixed row and no fixed column: the names followed by the values are already in
        // row-major order.
        std::vector<QString> text;
        text.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        text.insert(text.end(), names.begin(), names.end());
        std::move(values.begin(), values.end(), std::back_inserter(text));
        cells.text = std::move(text);
    } else {
        // With a fixed column each record moves one cell to the right and column 0 stays empty.
        // For 2 fields, 3 columns and one fixed row, the first field of record 1 goes from
        // values[2] to text[(1 + 1) * 3 + 1], which is text[7].
        std::vector<QString> text(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        for (int c = 0; c < fields && cells.fixedRows > 0; ++c)
            text[static_cast<size_t>(c + 1)] = names[c];
        for (int r = 0; r < records; ++r)
            for (int c = 0; c < fields; ++c)
                text[static_cast<size_t>(r + cells.fixedRows) * static_cast<size_t>(cols) + static_cast<size_t>(c + 1)] =
                    std::move(values[static_cast<size_t>(r) * static_cast<size_t>(fields) + static_cast<size_t>(c)]);
        cells.text = std::move(text);
    }
    // Cuts an incomplete last record that was taken over above: of 7 values for 3 names, the
    // seventh is dropped. The size again matches rows * cols.
    cells.text.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    cells.rows = rows;
    cells.cols = cols;
    // Columns that were there before keep their widths, whatever field they now show.
    d->widths.resize(static_cast<size_t>(cols), -1);
    // The first record and first field become current; without any, the position falls back to 0.
    d->row = rows > cells.fixedRows ? cells.fixedRows : 0;
    d->col = cols > cells.fixedCols ? cells.fixedCols : 0;
    QTableView* view = viewOf(this);
    Relayout::apply(view, d->model, cells, d->widths);
    showCurrent(view, d->model, cells, d->row, d->col, d->syncing);
    view->scrollToTop();
}

// ---- Appearance ------------------------------------------------------------------------------------------------

void FlexGrid::fontChanged()
{
    QTableView* view = viewOf(this);
    // At least the default height, more when the font needs it: at 15 twips to the pixel 240 twips
    // are 16 pixels, so a font 17 pixels high gives rows of 20.
    const int height = std::max(twipsToPixelsY(kDefaultRowHeight), QFontMetrics(view->font()).height() + 3);
    view->verticalHeader()->setDefaultSectionSize(height);
    view->horizontalHeader()->setFixedHeight(height);
}

void FlexGrid::colorsChanged()
{
    QWidget* view = widget();
    // Changes just these two roles of the present palette, so the colour set by setBackColorBkg
    // stays.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, toQColor(backColor()));
    palette.setColor(QPalette::Text, toQColor(foreColor()));
    view->setPalette(palette);
}

}  // namespace forms
