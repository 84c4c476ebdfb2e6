#pragma once
#include "platform/dao/dao.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testing_dao {

// A test password with the characters a connect string and SQL quoting must carry through.
inline const QString kPassword = QStringLiteral("Xq7'Wz\"r5 k");
inline const QString kConnect = QStringLiteral("MS Access;PWD=") + kPassword;

class DaoTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    dao::Database create(const QString& name = QStringLiteral("test.mdb"))
    {
        return dao::Engine::createDatabase(path(name), kConnect);
    }
    dao::Database open(const QString& name = QStringLiteral("test.mdb"))
    {
        return dao::Engine::openDatabase(path(name), kConnect);
    }

    // The first column of every row of a statement, as text ("<Null>" for Null).
    static QStringList column(dao::Database& db, const QString& sql, const dao::Params& params = {})
    {
        QStringList out;
        for (auto rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext())
            out << (rs.field(0).isNull() ? QStringLiteral("<Null>") : rs.field(0).toText());
        return out;
    }
    static vb::Variant scalar(dao::Database& db, const QString& sql, const dao::Params& params = {})
    {
        auto rs = db.openRecordset(sql, params);
        return rs.field(0);
    }

private:
    QTemporaryDir dir_;
};

struct Raised {
    QString source;
    long number = 0;
    QString description;
};

// The runtime error a call raises; number 0 when it raises none.
inline Raised raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return {e.source(), e.number(), e.description()};
    }
    return {};
}

}  // namespace testing_dao
