// The flexible grid and the data control: cells as VB addresses them, the current cell under the
// mouse and the keys, and a grid bound to a query.
#include "platform/forms/data_control.h"
#include "platform/forms/forms.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/vb/error.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// Used both to create the database and to open it through the data control, so the two must stay
// the same.
const QString kConnect = QStringLiteral("MS Access;PWD=gridpw");

// A form with a grid bound to a data control from the start; the grid keeps its default shape
// until the control is refreshed. The handlers log the current cell as it is at the moment of the
// event, which lets tests see whether the cell moves before or after the event is raised.
class frmGrid : public Form {
public:
    frmGrid()
    {
        move(0, 0, 6000, 5000);
        Grid1.move(120, 120, 5000, 4000);
        Grid1.setDataSource(&Data1);
        Grid1.Click.connect([this] { log << QStringLiteral("Click %1,%2").arg(Grid1.row()).arg(Grid1.col()); });
        Grid1.DblClick.connect([this] { log << QStringLiteral("DblClick %1,%2").arg(Grid1.row()).arg(Grid1.col()); });
        Grid1.KeyDown.connect([this](int& KeyCode, int) {
            log << QStringLiteral("KeyDown %1 at %2,%3").arg(KeyCode).arg(Grid1.row()).arg(Grid1.col());
        });
    }
    // Declared before the grid that is given its address, so it is built first and destroyed last.
    DataControl Data1{this};
    FlexGrid Grid1{this};
    QStringList log;
};

// Turns a raised VB error into its number, with 0 meaning that nothing was raised. Other exception
// types pass through and fail the test.
long errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The cast is unchecked and relies on the grid's widget being a QTableView.
QTableView& viewOf(FlexGrid& grid) { return *static_cast<QTableView*>(grid.widget()); }

// Where a user clicks to reach a scrolling cell, in twips of the grid's viewport.
std::pair<float, float> cellPoint(FlexGrid& grid, int row, int col)
{
    QTableView& view = viewOf(grid);
    // The view's model holds only the scrolling cells, so the fixed ones are subtracted: with one
    // fixed row and no fixed column, grid cell 3,2 is index 2,2. A fixed cell would give a
    // negative, invalid index.
    const QRect r = view.visualRect(view.model()->index(row - grid.fixedRows(), col - grid.fixedCols()));
    return {static_cast<float>(pixelsToTwipsX(r.center().x())), static_cast<float>(pixelsToTwipsY(r.center().y()))};
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Showing the form and running the pending events lets the view take its layout before a
        // test measures cells or clicks on them.
        f.show();
        QApplication::processEvents();
    }
    void TearDown() override { f.unload(); }

    // A database with a lookup table of `count` values and a stored query over it.
    QString makeDatabase(int count)
    {
        const QString file = dir.filePath(QStringLiteral("grid.mdb"));
        dao::Database db = dao::Engine::createDatabase(file, kConnect);
        dao::TableDef table = db.createTableDef(QStringLiteral("gState"));
        table.createField(QStringLiteral("State"), dao::dbText, 50).allowZeroLength = true;
        table.createField(QStringLiteral("Region"), dao::dbText, 50).allowZeroLength = true;
        db.appendTableDef(table);
        db.createQueryDef(QStringLiteral("qryState"), QStringLiteral("SELECT State, Region FROM gState ORDER BY State;"));
        db.beginTrans();
        // Six digits with leading zeros make text order equal number order. The first record has a
        // Null Region and the others cycle by i % 3: record 1 gets R1, record 2 gets R2, record 3
        // gets R0.
        for (int i = 0; i < count; ++i)
            db.execute(QStringLiteral("Insert into gState (State, Region) values (?, ?)"),
                       {QStringLiteral("STATE %1").arg(i, 6, 10, QLatin1Char('0')),
                        i == 0 ? vb::Variant::null() : vb::Variant(QStringLiteral("R%1").arg(i % 3))});
        db.commitTrans();
        return file;
    }
    // The source may be a stored query's name or a SELECT statement. The refresh comes last
    // because it is what opens the database with the three settings and fills the grid.
    void bind(const QString& file, const QString& source = QStringLiteral("qryState"))
    {
        f.Data1.setDatabaseName(file);
        f.Data1.setConnect(kConnect);
        f.Data1.setRecordSource(source);
        f.Data1.refresh();
    }

    // Declared before the form, so the form and its data control are destroyed before the
    // directory holding the database is removed.
    QTemporaryDir dir;
    frmGrid f;
};

TEST_F(GridTest, StartsAsTwoByTwoWithOneFixedRowAndColumn)
{
    EXPECT_EQ(f.Grid1.rows(), 2);
    EXPECT_EQ(f.Grid1.cols(), 2);
    EXPECT_EQ(f.Grid1.fixedRows(), 1);
    EXPECT_EQ(f.Grid1.fixedCols(), 1);
    EXPECT_EQ(f.Grid1.row(), 1);
    EXPECT_EQ(f.Grid1.col(), 1);
}

TEST_F(GridTest, KeepsTextInEveryCellAcrossChangesOfShape)
{
    f.Grid1.setCols(3);
    f.Grid1.setRows(4);
    f.Grid1.setTextMatrix(0, 1, QStringLiteral("Name"));
    f.Grid1.setTextMatrix(0, 0, QStringLiteral("corner"));
    f.Grid1.setTextMatrix(3, 0, QStringLiteral("fixed"));
    f.Grid1.setTextMatrix(3, 2, QStringLiteral("last"));
    f.Grid1.setRow(2);
    f.Grid1.setCol(1);
    // Text goes to the current cell, here 2,1, and is read back below through textMatrix.
    f.Grid1.setText(QStringLiteral("current"));

    f.Grid1.setCols(4);
    f.Grid1.setRows(5);

    EXPECT_EQ(f.Grid1.textMatrix(0, 1), "Name");
    EXPECT_EQ(f.Grid1.textMatrix(0, 0), "corner");
    EXPECT_EQ(f.Grid1.textMatrix(3, 0), "fixed");
    EXPECT_EQ(f.Grid1.textMatrix(3, 2), "last");
    EXPECT_EQ(f.Grid1.textMatrix(2, 1), "current");
    EXPECT_EQ(f.Grid1.textMatrix(4, 3), "");
    // the fixed row is the view's heading, the fixed column its row heading
    EXPECT_EQ(viewOf(f.Grid1).model()->headerData(0, Qt::Horizontal).toString(), "Name");
    // Model positions leave out the fixed row and column: heading 2 is grid row 3, and index 1,0
    // is grid cell 2,1.
    EXPECT_EQ(viewOf(f.Grid1).model()->headerData(2, Qt::Vertical).toString(), "fixed");
    EXPECT_EQ(viewOf(f.Grid1).model()->data(viewOf(f.Grid1).model()->index(1, 0)).toString(), "current");

    // Shrinking to three rows drops rows 3 and 4 but keeps row 2, the last one that still fits.
    f.Grid1.setRows(3);
    EXPECT_EQ(f.Grid1.rows(), 3);
    EXPECT_EQ(f.Grid1.textMatrix(2, 1), "current");
}

TEST_F(GridTest, RefusesCellsAndSettingsOutsideTheGridWithVbErrors)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        long error;
    };
    // On the 2 by 2 grid the valid indexes are 0 and 1. The number depends on the member used:
    // TextMatrix gives 381, a bad row 30009, a bad column 30010, and a refused setting 380.
    const Case cases[] = {
        {"TextMatrix past the last row", [&] { (void)f.Grid1.textMatrix(2, 0); }, 381},
        {"TextMatrix at a negative column", [&] { f.Grid1.setTextMatrix(0, -1, "x"); }, 381},
        {"Row past the last row", [&] { f.Grid1.setRow(2); }, 30009},
        {"Col past the last column", [&] { f.Grid1.setCol(2); }, 30010},
        {"ColWidth of a missing column", [&] { f.Grid1.setColWidth(5, 100); }, 30010},
        {"Rows below FixedRows", [&] { f.Grid1.setRows(0); }, 380},
        {"two fixed rows", [&] { f.Grid1.setFixedRows(2); }, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call), c.error);
    }
    // The refused setRows(0) must not have changed the shape.
    EXPECT_EQ(f.Grid1.rows(), 2);
}

TEST_F(GridTest, ColumnWidthsAreKeptInTwipsAndShownInPixels)
{
    f.Grid1.setCols(3);
    f.Grid1.setColWidth(0, 600);
    f.Grid1.setColWidth(2, 3000);

    EXPECT_EQ(f.Grid1.colWidth(0), 600);
    EXPECT_EQ(f.Grid1.colWidth(2), 3000);
    // Column 0 is fixed, so its width belongs to the view's row heading, and grid column 2 is the
    // view's column 1.
    EXPECT_EQ(viewOf(f.Grid1).verticalHeader()->width(), twipsToPixelsX(600));
    EXPECT_EQ(viewOf(f.Grid1).columnWidth(1), twipsToPixelsX(3000));
}

TEST_F(GridTest, ClickAndDoubleClickSeeTheCellUnderTheMouse)
{
    f.Grid1.setFixedCols(0);
    f.Grid1.setRows(100);  // rows down to the middle of the grid, where the double-click lands
    f.Grid1.setCols(3);
    // Measured after the shape is set, since changing rows or columns moves the cells.
    const auto [x, y] = cellPoint(f.Grid1, 3, 2);

    t::click(f.Grid1, vbLeftButton, x, y);
    t::doubleClick(f.Grid1);

    const QString cell = QStringLiteral("%1,%2").arg(f.Grid1.row()).arg(f.Grid1.col());
    // Proves that the double-click moved the current cell, so the log below cannot pass with the
    // position left over from the first click.
    EXPECT_NE(cell, "3,2");
    EXPECT_EQ(f.log, (QStringList{"Click 3,2", "Click " + cell, "DblClick " + cell}));
}

TEST_F(GridTest, ArrowKeysMoveTheCurrentRow)
{
    f.Grid1.setRows(4);
    f.Grid1.setRow(1);
    f.Grid1.setFocus();

    t::pressKey(f.Grid1, vbKeyDown);
    t::pressKey(f.Grid1, vbKeyDown);

    EXPECT_EQ(f.Grid1.row(), 3);
    // KeyDown is raised before the grid moves: the first press logs row 1 and the second row 2,
    // though the row ends at 3.
    EXPECT_EQ(f.log, (QStringList{"KeyDown 40 at 1,1", "KeyDown 40 at 2,1"}));
}

TEST_F(GridTest, BoundGridShowsTheRecordSourceWithItsFieldNamesAfterRefresh)
{
    const QString file = makeDatabase(3);
    f.Grid1.setFixedCols(0);

    bind(file);

    // Three records and the heading row make four rows; with no fixed column the two fields are
    // the only columns.
    EXPECT_EQ(f.Grid1.rows(), 4);
    EXPECT_EQ(f.Grid1.cols(), 2);
    EXPECT_EQ(f.Grid1.textMatrix(0, 0), "State");
    EXPECT_EQ(f.Grid1.textMatrix(0, 1), "Region");
    EXPECT_EQ(f.Grid1.textMatrix(1, 0), "STATE 000000");
    EXPECT_EQ(f.Grid1.textMatrix(1, 1), "");  // Null
    EXPECT_EQ(f.Grid1.textMatrix(3, 1), "R2");
    EXPECT_EQ(f.Grid1.row(), 1);
    EXPECT_EQ(f.Grid1.col(), 0);
    EXPECT_EQ(f.Data1.recordset().recordCount(), 3);
}

// The fixed column stays empty and shifts the fields right by one, so a single field gives two
// columns. Descending order puts the later record, STATE 000001, in row 1, and a width set before
// binding survives the refresh.
TEST_F(GridTest, BoundGridWithAFixedColumnShowsTheFieldsFromColumnOne)
{
    const QString file = makeDatabase(2);
    f.Grid1.setColWidth(0, 300);

    bind(file, QStringLiteral("SELECT State FROM gState ORDER BY State DESC"));

    EXPECT_EQ(f.Grid1.rows(), 3);
    EXPECT_EQ(f.Grid1.cols(), 2);
    EXPECT_EQ(f.Grid1.textMatrix(0, 0), "");
    EXPECT_EQ(f.Grid1.textMatrix(0, 1), "State");
    EXPECT_EQ(f.Grid1.textMatrix(1, 1), "STATE 000001");
    EXPECT_EQ(f.Grid1.textMatrix(2, 0), "");
    EXPECT_EQ(f.Grid1.colWidth(0), 300);
    EXPECT_EQ(f.Grid1.col(), 1);
}

TEST_F(GridTest, AFailedRefreshRaisesTheDatabaseErrorAndLeavesTheGridAsItWas)
{
    const QString file = makeDatabase(2);
    bind(file);

    f.Data1.setRecordSource(QStringLiteral("qryMissing"));
    // The failed refresh must leave the earlier rows in place: still two records and the heading,
    // with the first state in column 1 after the fixed column.
    EXPECT_EQ(errorOf([&] { f.Data1.refresh(); }), 3078);
    EXPECT_EQ(f.Grid1.rows(), 3);
    EXPECT_EQ(f.Grid1.textMatrix(1, 1), "STATE 000000");
}

TEST_F(GridTest, AnEmptyRecordSourceLeavesOnlyTheFixedRow)
{
    const QString file = makeDatabase(0);
    f.Grid1.setFixedCols(0);

    bind(file);

    EXPECT_EQ(f.Grid1.rows(), 1);
    EXPECT_EQ(f.Grid1.textMatrix(0, 0), "State");
    // With no record there is no row 1 to stand on, so the current row falls back to the heading,
    // while the field names are still shown.
    EXPECT_EQ(f.Grid1.row(), 0);
}

// A screen reader reads a cell by its text, and an empty one (a Null value) as a blank.
TEST_F(GridTest, EachCellIsReadOutByItsTextAndAnEmptyOneAsBlank)
{
    f.Grid1.setFixedCols(0);
    bind(makeDatabase(2));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(f.Grid1.widget());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    QStringList names;
    // The accessible table counts from the first scrolling cell, so its row 0 is grid row 1. Names
    // are gathered row by row, which puts the Null Region second.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            names << grid->tableInterface()->cellAt(row, col)->text(QAccessible::Name);
    EXPECT_EQ(names, (QStringList{"STATE 000000", "blank", "STATE 000001", "R1"}));
    EXPECT_EQ(f.Grid1.textMatrix(1, 1), "");  // what the grid shows stays empty
}

// Warnings Qt writes while the test reads the grid.
QStringList* g_warnings = nullptr;
// Qt takes a plain function as message handler, so the target list is reached through a global
// pointer. Nothing is stored while the pointer is null, and messages of other types are dropped.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (g_warnings && type == QtWarningMsg)
        *g_warnings << message;
}

// What a screen reader meets walking the grid's children: each child is a cell (or a fixed cell) that
// reads as the grid shows it, however often the grid changed its shape.
TEST_F(GridTest, TheGridsAccessibleChildrenAreItsCellsAfterEveryChangeOfShape)
{
    QStringList warnings;
    g_warnings = &warnings;
    // Installed before the accessible interface is first asked for, so warnings from creating it
    // are collected as well.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(f.Grid1.widget());
    ASSERT_NE(grid, nullptr);
    // Walks the same interface after each change of shape, so children left over from an earlier
    // shape would show up in the result. Children that are null or not table cells are skipped.
    auto read = [&] {
        QStringList cells;
        for (int i = 0; i < grid->childCount(); ++i) {
            QAccessibleInterface* child = grid->child(i);
            if (child && child->tableCellInterface())
                cells << child->text(QAccessible::Name);
        }
        return cells;
    };
    const QString big = makeDatabase(4);
    bind(big);
    // Four records of two fields give eight cells; the heading row and the fixed column are not
    // among them.
    EXPECT_EQ(read().size(), 8);
    f.Grid1.setFixedCols(0);
    bind(big, QStringLiteral("SELECT State FROM gState WHERE State <> 'STATE 000003'"));
    EXPECT_EQ(read(), (QStringList{"STATE 000000", "STATE 000001", "STATE 000002"}));
    // Two rows include the heading, so one data cell remains.
    f.Grid1.setRows(2);
    EXPECT_EQ(read(), (QStringList{"STATE 000000"}));
    f.Grid1.setCols(2);
    f.Grid1.setTextMatrix(1, 1, QStringLiteral("NEW"));
    EXPECT_EQ(read(), (QStringList{"STATE 000000", "NEW"}));
    // The earlier handler is back and the pointer cleared before the check, so later messages no
    // longer go to the local list.
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
