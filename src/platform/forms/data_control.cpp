/*
 * Copies the rows of a query into memory and hands them as text to the bound grids. The database
 * name, connect string and record source must be set before refresh, which reads the rows, stores
 * the recordset and then fills the grids. The list of grids holds plain pointers that attach adds
 * once and detach removes.
 */
#include "platform/forms/data_control.h"

#include "platform/forms/grid.h"
#include "platform/forms/internal.h"

#include <algorithm>

namespace forms {

DataControl::DataControl(Form* form) { (void)form; }

DataControl::~DataControl()
{
    // Walks a copy, so a detach made during the loop can change grids_ without upsetting it.
    const std::vector<FlexGrid*> grids = grids_;
    for (FlexGrid* grid : grids)
        grid->setDataSource(nullptr);
}

void DataControl::setOpener(Opener opener) { opener_ = std::move(opener); }

void DataControl::refresh()
{
    dao::Recordset rs;
    {
        dao::Database db = opener_ ? opener_(databaseName_, connect_)
                                   : dao::Engine::openDatabase(databaseName_, false, false, connect_);
        rs = db.openRecordset(recordSource_);
        db.close();
    }
    QStringList names;
    for (int c = 0; c < rs.fieldCount(); ++c)
        names << rs.fieldName(c);
    std::vector<QString> values;
    values.reserve(static_cast<size_t>(rs.recordCount()) * static_cast<size_t>(names.size()));
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            values.push_back(rs.field(c).textOrEmpty());
    if (rs.recordCount() > 0)
        rs.moveFirst();
    // Replaced only after all rows are read, so an exception before this point leaves the previous
    // recordset in place.
    recordset_ = std::make_unique<dao::Recordset>(std::move(rs));
    // With three grids, turns 0 and 1 pass values intact and only turn 2 gives it up.
    for (size_t i = 0; i < grids_.size(); ++i)
        grids_[i]->showTable(names, i + 1 == grids_.size() ? std::move(values) : values);
}

const dao::Recordset& DataControl::recordset() const
{
    if (!recordset_)
        detail::raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    return *recordset_;
}

dao::Recordset& DataControl::recordset()
{
    return const_cast<dao::Recordset&>(std::as_const(*this).recordset());
}

void DataControl::attach(FlexGrid* grid)
{
    if (std::find(grids_.begin(), grids_.end(), grid) == grids_.end())
        grids_.push_back(grid);
}

void DataControl::detach(FlexGrid* grid) { grids_.erase(std::remove(grids_.begin(), grids_.end(), grid), grids_.end()); }

}  // namespace forms
