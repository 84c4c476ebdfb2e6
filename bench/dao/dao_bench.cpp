// The cost of one database operation as the system runs it: open, one indexed lookup, close.
#include "platform/dao/dao.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Used both to create the file and to reopen it in the timed loop, so the two calls have to agree.
const QString kConnect = QStringLiteral("MS Access;PWD=bench-only");
// Bounds both the fill and the lookup codes. Since both run from 1 to this value, each timed
// lookup finds a row.
constexpr int kCompanies = 100000;

// Passed only to the translator and never executed here, so it may name columns such as ADDRESS1
// that the small Listing table below lacks.
const QString kReportSql = QStringLiteral(
    "SELECT VENDOR_NUMBER AS [CODE], COMPANY_NAME AS [COMPANY], ADDRESS1 AS [ADDRESS 1], ADDRESS2 AS [ADDRESS 2], CITY, "
    "STATE, ZIPCODE AS [ZIP CODE], COUNTRY, WEBSITE AS [WEB SITE], EMAIL, TELEPHONE AS [TELEPHONE #], FAX AS [FAX #], "
    "CELL AS [CELL #], ALTPHONE AS [ALTERNATE PHONE #], PAGER AS [PAGER #], NOTES, CATEGORY FROM LISTING ORDER BY "
    "VENDOR_NUMBER ASC;");

const QString kTopSql = QStringLiteral(
    "SELECT TOP 20 c.category as CT, count(l.category) as CNT FROM categories c LEFT JOIN listing AS l on c.category = "
    "l.category GROUP by c.category order by count(l.category) DESC ;");

// One listing of 100,000 companies, built once per run.
const QString& listingFile()
{
    // Declared before path because the lambda uses it. Statics are destroyed in reverse order, so
    // the directory and the database in it last until the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("rivedor.mdb"));
        auto db = dao::Engine::createDatabase(file, kConnect);
        dao::TableDef t = db.createTableDef(QStringLiteral("Listing"));
        t.createField(QStringLiteral("Vendor_Number"), dao::dbText, 12);
        t.createField(QStringLiteral("Company_Name"), dao::dbText, 75);
        t.createField(QStringLiteral("City"), dao::dbText, 50).allowZeroLength = true;
        t.createField(QStringLiteral("Category"), dao::dbText, 35);
        t.createField(QStringLiteral("Notes"), dao::dbMemo).allowZeroLength = true;
        db.appendTableDef(t);
        // One transaction around all the inserts spares a separate commit for each of the 100,000
        // rows.
        db.beginTrans();
        for (int i = 1; i <= kCompanies; ++i)
            db.execute(QStringLiteral("INSERT INTO Listing VALUES (?, ?, ?, ?, ?)"),
                       {QString::number(i), QStringLiteral("COMPANY %1").arg(i), QStringLiteral("SPRINGFIELD"),
                        QStringLiteral("GENERAL"), QStringLiteral("Some notes about company %1.").arg(i)});
        db.commitTrans();
        // Made after the fill, so the index is built in one pass instead of being maintained at
        // each insert.
        db.execute(QStringLiteral("CREATE INDEX Listing_Vendor_Number ON Listing (Vendor_Number)"));
        return file;
    }();
    return path;
}

void BM_OpenIndexedSelectClose(benchmark::State& state)
{
    // Fetched ahead of the loop, so building the listing on the first call stays out of the
    // measured time.
    const QString& file = listingFile();
    int code = 0;
    for (auto _ : state) {
        // Steps through the codes and wraps: 0 gives 1, 99999 gives 100000, and 100000 gives 1
        // again. Successive iterations therefore look up different rows.
        code = code % kCompanies + 1;
        auto db = dao::Engine::openDatabase(file, kConnect);
        auto rs = db.openRecordset(QStringLiteral("SELECT Company_Name FROM Listing WHERE Vendor_Number = ?"),
                                   {QString::number(code)});
        benchmark::DoNotOptimize(rs[QStringLiteral("Company_Name")].toText());
        db.close();
    }
}
BENCHMARK(BM_OpenIndexedSelectClose)->Unit(benchmark::kMillisecond);

void BM_TranslateReport(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(dao::translateJetSql(kReportSql));
}
BENCHMARK(BM_TranslateReport)->Unit(benchmark::kMicrosecond);

void BM_TranslateTopReport(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(dao::translateJetSql(kTopSql));
}
BENCHMARK(BM_TranslateTopReport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
