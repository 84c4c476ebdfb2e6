// One fuzz input: a Jet statement, translated and then run against a small fixture database.
// Runtime errors are the answers Jet gives to bad SQL; anything else (a crash, a sanitizer report,
// another exception) is a fault.
#include "platform/dao/dao.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

dao::Database& fixture()
{
    static QTemporaryDir dir;
    static dao::Database db = [] {
        auto d = dao::Engine::createDatabase(dir.filePath(QStringLiteral("fuzz.mdb")), QString());
        dao::TableDef scores = d.createTableDef(QStringLiteral("Scores"));
        scores.createField(QStringLiteral("Name"), dao::dbText, 20).allowZeroLength = true;
        scores.createField(QStringLiteral("Score"), dao::dbLong);
        scores.createField(QStringLiteral("Active"), dao::dbBoolean);
        scores.createField(QStringLiteral("Seen"), dao::dbDate);
        scores.createField(QStringLiteral("Small"), dao::dbInteger);
        scores.createField(QStringLiteral("Notes"), dao::dbMemo).allowZeroLength = true;
        d.appendTableDef(scores);
        dao::TableDef teams = d.createTableDef(QStringLiteral("Teams"));
        teams.createField(QStringLiteral("Name"), dao::dbText, 20);
        teams.createField(QStringLiteral("Team"), dao::dbText, 20);
        d.appendTableDef(teams);
        const QDateTime seen(QDate(2006, 12, 31), QTime(10, 30));
        d.execute(QStringLiteral("INSERT INTO Scores VALUES (?, ?, ?, ?, ?, ?)"), {"alpha", 10, true, seen, int16_t(1), "x"});
        d.execute(QStringLiteral("INSERT INTO Scores VALUES (?, ?, ?, ?, ?, ?)"),
                  {"Bravo", 9, false, vb::Variant::null(), int16_t(-2), vb::Variant::null()});
        d.execute(QStringLiteral("INSERT INTO Teams VALUES ('alpha', 'RED')"));
        d.createQueryDef(QStringLiteral("qryNames"), QStringLiteral("SELECT Name FROM Scores ORDER BY Name;"));
        return d;
    }();
    return db;
}

bool startsWithDml(const QString& sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head == QLatin1String("SELECT") || head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") ||
           head == QLatin1String("DELETE");
}

}  // namespace

// The entry both the libFuzzer target and the corpus replay call.
int runJetFuzzInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        dao::translateJetSql(sql);
    } catch (const vb::RuntimeError&) {
    }
    // Only Jet's data statements run; whatever they change is undone.
    if (!startsWithDml(sql))
        return 0;
    dao::Database& db = fixture();
    db.beginTrans();
    try {
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            auto rs = db.openRecordset(sql, {vb::Variant(QStringLiteral("alpha")), vb::Variant(int32_t(9))});
            for (; !rs.eof(); rs.moveNext())
                for (int c = 0; c < rs.fieldCount(); ++c)
                    (void)rs.field(c).textOrEmpty();
        } else {
            db.execute(sql, {vb::Variant(QStringLiteral("alpha")), vb::Variant(int32_t(9))});
        }
    } catch (const vb::RuntimeError&) {
    }
    db.rollback();
    return 0;
}
