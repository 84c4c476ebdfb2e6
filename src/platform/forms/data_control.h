#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace forms {

class FlexGrid;
class Form;

// ---- DataControl: a data source bound to grids ---------------------------------------------------------
// Holds a database name, a connect string and a record source (a table, a stored query or a SELECT).
// Refresh opens the database, reads every row of the record source, closes the database again and
// shows the rows in each grid bound to it. A failure is the runtime error of the database layer,
// raised to the caller of Refresh; the bound grids then keep what they showed.
// It draws nothing: the windows that use one keep it out of sight.
class DataControl {
public:
    explicit DataControl(Form* form = nullptr);
    ~DataControl();
    DataControl(const DataControl&) = delete;
    DataControl& operator=(const DataControl&) = delete;

    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path) { databaseName_ = path; }
    QString connect() const { return connect_; }
    void setConnect(const QString& connect) { connect_ = connect; }
    QString recordSource() const { return recordSource_; }
    void setRecordSource(const QString& source) { recordSource_ = source; }

    // How Refresh opens the database; by default the engine opens DatabaseName with Connect. A program
    // that opens its files its own way (names, passwords) puts its opener here.
    using Opener = std::function<dao::Database(const QString& databaseName, const QString& connect)>;
    void setOpener(Opener opener);

    void refresh();
    // The rows of the last Refresh; error 91 before the first one.
    const dao::Recordset& recordset() const;
    dao::Recordset& recordset();

    // ---- Used by the grid ----
    void attach(FlexGrid* grid);
    void detach(FlexGrid* grid);

private:
    QString databaseName_;
    QString connect_;
    QString recordSource_;
    Opener opener_;
    std::unique_ptr<dao::Recordset> recordset_;
    std::vector<FlexGrid*> grids_;
};

}  // namespace forms
