#pragma once
#include "platform/forms/controls.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace forms {

class DataControl;

// ---- FlexGrid: the flexible grid --------------------------------------------------------------------
// A table of text cells over Qt's model/view (one model of our own, no widget per cell), so that a
// grid of 100,000 rows opens at once. Cells are addressed as VB addresses them: row 0 is the fixed
// heading row while FixedRows is 1, column 0 the fixed first column while FixedCols is 1; the fixed
// cells stay in view while the others scroll. FixedRows and FixedCols take 0 or 1.
//
// Row and Col are the current cell. A click moves it to the clicked cell before Click is raised (a
// double-click raises DblClick on the cell the first press chose); the arrow keys move it after
// KeyDown. Setting Row or Col from code raises nothing.
//
// Bound to a data control (setDataSource), the grid shows the control's records after each Refresh:
// Cols = FixedCols + the number of fields, Rows = FixedRows + the number of records, the fixed row
// holds the field names, Null shows as empty text; the current cell goes to the first record.
class FlexGrid : public Control {
public:
    explicit FlexGrid(Form* form);
    ~FlexGrid() override;

    int rows() const;
    void setRows(int rows);            // new rows are empty; fewer than FixedRows is error 380
    int cols() const;
    void setCols(int cols);
    int fixedRows() const;
    void setFixedRows(int rows);       // 0 or 1, and not more than Rows (else 380)
    int fixedCols() const;
    void setFixedCols(int cols);

    QString textMatrix(int row, int col) const;  // 381 outside the grid
    void setTextMatrix(int row, int col, const QString& text);

    int row() const;
    void setRow(int row);              // 30009 "Invalid Row value" outside 0 .. Rows - 1
    int col() const;
    void setCol(int col);              // 30010 "Invalid Col value" outside 0 .. Cols - 1
    QString text() const;              // the current cell
    void setText(const QString& text);

    double colWidth(int col) const;    // twips
    void setColWidth(int col, double twips);  // 30010 for a column the grid does not have

    // The fixed cells' colours and the area outside the cells.
    Color backColorFixed() const;
    void setBackColorFixed(Color color);
    Color foreColorFixed() const;
    void setForeColorFixed(Color color);
    Color backColorBkg() const;
    void setBackColorBkg(Color color);

    DataControl* dataSource() const;
    void setDataSource(DataControl* source);  // nullptr unbinds; the grid keeps what it shows

    // ---- Used by the data control ----
    // Replaces the grid's contents with a table: the names in the fixed row, `values` row after row.
    void showTable(const QStringList& names, std::vector<QString> values);

protected:
    void fontChanged() override;
    void colorsChanged() override;

private:
    struct Data;
    std::unique_ptr<Data> d;
    friend class DataControl;
};

}  // namespace forms
