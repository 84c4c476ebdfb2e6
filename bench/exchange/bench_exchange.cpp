// The data exchange and the search on a site of 100,000 companies and 300,000 people, beside the
// sqlcipher shell doing the same work on the same files in the same run:
//   the pipe export of all companies      against the shell's ".mode list" dump of the same columns,
//   the import of that export (middle-dot) into an empty site  against the shell's ".import",
//   one search over every field of every company and person (target: under 300 ms), by the search
//   index, and by reading every row as a search without the index does; the index's build and size.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_exchange
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "data/search_index.h"
#include "exchange/exchange_runs.h"
#include "exchange/frmSearch.h"
#include "host/cls_main.h"
#include "platform/dao/connection.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kCompanies = 100000;
constexpr int kPeoplePerCompany = 3;
constexpr int kCategories = 20;

// The company's columns in the order of an export line (the picture path twice).
const QString kLineColumns = QStringLiteral(
    "Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, Telephone, AltPhone, Fax, Cell, "
    "Pager, WebSite, EMail, Logo_Path, Notes, Last_Update, Last_By, Logo_Path, Category, Rating, xField1, xField2, "
    "xField3, xField4, xField5, xField6");

QString code(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }

// Mean wall time of each benchmark's iterations, for the ratios printed at the end.
std::map<std::string, double>& means()
{
    static std::map<std::string, double> m;
    return m;
}

class Timed {
public:
    explicit Timed(std::string name) : name_(std::move(name)) {}
    void start() { timer_.start(); }
    void stop()
    {
        total_ += static_cast<double>(timer_.nsecsElapsed()) / 1e6;
        ++count_;
        means()[name_] = total_ / count_;
    }

private:
    std::string name_;
    QElapsedTimer timer_;
    double total_ = 0;
    int count_ = 0;
};

struct Site {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    QString shellKey;  // what the shell's PRAGMA key takes: the raw key and salt, as the add-in opens the file

    Site()
    {
        QElapsedTimer t;
        t.start();
        fill();
        std::fprintf(stderr, "site of %d companies and %d people made in %lld ms\n", kCompanies,
                     kCompanies * kPeoplePerCompany, static_cast<long long>(t.elapsed()));
        site.handOverHostContext();
        Host().strAccessLevel = QStringLiteral("2");
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        QFile f(site.contactFile());
        f.open(QIODevice::ReadOnly);
        shellKey = QString::fromLatin1(dao::detail::rawKey(site_secrets::databasePassword(), f.read(16), site.contactFile()));
        ApplyAccessRights();
        LoadCategoryCombos();
    }

    void fill()
    {
        dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
        db.beginTrans();
        for (int c = 0; c < kCategories; ++c)
            db.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES (?)"),
                       {QStringLiteral("CATEGORY %1").arg(c, 2, 10, QLatin1Char('0'))});
        dao::Query company = db.prepare(QStringLiteral(
            "INSERT INTO Listing (Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, "
            "Telephone, AltPhone, Fax, Cell, Pager, WebSite, EMail, Logo_Path, Notes, Last_Update, Last_By, Category, "
            "Rating, xField1, xField2, xField3, xField4, xField5, xField6) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        dao::Query person = db.prepare(QStringLiteral(
            "INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kCompanies; ++i) {
            const QString n = QString::number(i);
            company.run({code(i), QStringLiteral("COMPANY %1 SUPPLY").arg(i), n + QStringLiteral(" INDUSTRIAL PARKWAY"),
                         QStringLiteral("BUILDING %1").arg(i % 40), QStringLiteral("SPRINGFIELD"), QStringLiteral("IL"),
                         QStringLiteral("62701"), QStringLiteral("UNITED STATES"), QStringLiteral("217-555-0100"),
                         QStringLiteral("217-555-0101"), QStringLiteral("217-555-0102"), QStringLiteral("217-555-0103"),
                         QStringLiteral("217-555-0104"), QStringLiteral("WWW.COMPANY%1.EXAMPLE").arg(i),
                         QStringLiteral("SALES@COMPANY%1.EXAMPLE").arg(i), QStringLiteral("C:\\LOGOS\\%1.JPG").arg(n),
                         QStringLiteral("Account opened in 2019.\r\nDeliveries on weekdays, ask for the yard office.\r\n"
                                        "Terms net 30."),
                         QStringLiteral("03/14/2024"), QStringLiteral("MAINTENANCE MANAGER"),
                         QStringLiteral("CATEGORY %1").arg(i % kCategories, 2, 10, QLatin1Char('0')), QStringLiteral("3"),
                         QStringLiteral("ISO 9001"), QStringLiteral("NET 30"), QStringLiteral("FOB ORIGIN"), QStringLiteral(" "),
                         QStringLiteral(" "), QStringLiteral("REGION %1").arg(i % 9)});
            for (int p = 0; p < kPeoplePerCompany; ++p)
                person.run({code(i), QStringLiteral("PERSON %1-%2").arg(i).arg(p), QStringLiteral("PURCHASING AGENT"),
                            QStringLiteral("217-555-1%1").arg(p), QStringLiteral("217-555-2%1").arg(p),
                            QStringLiteral("217-555-3%1").arg(p), QStringLiteral("217-555-4%1").arg(p),
                            QStringLiteral("P%1.%2@COMPANY%1.EXAMPLE").arg(i).arg(p), QStringLiteral("NONE"),
                            i == kCompanies / 2 && p == 1 ? QStringLiteral("Knows the gearbox rebuild procedure.")
                                                          : QStringLiteral("Prefers calls before noon.")});
        }
        company.close();
        person.close();
        db.commitTrans();
    }

    QString file(const QString& name) const { return site.root() + QLatin1Char('/') + name; }

    // Runs the sqlcipher shell on a database with a script; its output is discarded.
    void shell(const QString& database, const QString& script) const
    {
        QProcess p;
        p.start(QStringLiteral("sqlcipher"), {database});
        p.write((QStringLiteral("PRAGMA key = \"%1\";\n").arg(shellKey) + script).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const QByteArray errors = p.readAllStandardError();
        if (p.exitCode() != 0 || !errors.isEmpty())
            std::fprintf(stderr, "sqlcipher shell failed: %s\n", errors.constData());
    }
};

Site& bench()
{
    static const auto instance = std::make_unique<Site>();
    return *instance;
}

void BM_PipeExportOfAllCompanies(benchmark::State& state)
{
    Site& s = bench();
    Timed timed("export");
    for (auto _ : state) {
        timed.start();
        RunExport(exchange::RecordKind::Company, QStringLiteral(" ALL CATEGORIES"), exchange::ExportType::Pipe,
                  s.file(QStringLiteral("companies.txt")));
        timed.stop();
    }
    state.counters["bytes"] = static_cast<double>(QFile(s.file(QStringLiteral("companies.txt"))).size());
}
BENCHMARK(BM_PipeExportOfAllCompanies)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The rows are stored in the order of their codes, so the shell's plain scan writes them in the
// export's order; it cannot sort by the column's own collation, which is the add-in's.
void BM_ShellListDumpOfAllCompanies(benchmark::State& state)
{
    Site& s = bench();
    Timed timed("shell dump");
    const QString script = QStringLiteral(".mode list\n.separator |\n.output %1\nSELECT %2 FROM Listing;\n")
                               .arg(s.file(QStringLiteral("shell-dump.txt")), kLineColumns);
    for (auto _ : state) {
        timed.start();
        s.shell(s.site.contactFile(), script);
        timed.stop();
    }
    state.counters["bytes"] = static_cast<double>(QFile(s.file(QStringLiteral("shell-dump.txt"))).size());
}
BENCHMARK(BM_ShellListDumpOfAllCompanies)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One search as the user runs it from the search window: every field of every company and person
// compared, one person's notes holding the text.
void BM_SearchOverAllFields(benchmark::State& state)
{
    bench();
    frmSearch& search = forms::get<frmSearch>();
    Timed timed("search");
    for (auto _ : state) {
        search.Text1.setText(QStringLiteral("gearbox rebuild"));
        timed.start();
        search.Command1.click();
        timed.stop();
    }
    state.counters["found"] = search.List1.listCount();
}
BENCHMARK(BM_SearchOverAllFields)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime()->UseRealTime();

// The same search reading every row, as it does without the index (or for a text of one or two
// characters).
void BM_SearchReadingEveryRow(benchmark::State& state)
{
    bench();
    frmSearch& search = forms::get<frmSearch>();
    Timed timed("search reading every row");
    SetSearchIndexUse(false);
    for (auto _ : state) {
        search.Text1.setText(QStringLiteral("gearbox rebuild"));
        timed.start();
        search.Command1.click();
        timed.stop();
    }
    SetSearchIndexUse(true);
    state.counters["found"] = search.List1.listCount();
}
BENCHMARK(BM_SearchReadingEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// A text many rows hold: the index gives thousands of rows, each checked, and the companies of
// thousands of people are looked up by their codes.
void searchCommonText(benchmark::State& state, const char* label)
{
    bench();
    frmSearch& search = forms::get<frmSearch>();
    Timed timed(label);
    for (auto _ : state) {
        search.Text1.setText(QStringLiteral("company4"));
        timed.start();
        search.Command1.click();
        timed.stop();
    }
    state.counters["found"] = search.List1.listCount();
}
void BM_SearchOfACommonText(benchmark::State& state) { searchCommonText(state, "search common text"); }
BENCHMARK(BM_SearchOfACommonText)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// The index built anew over the whole site, as the upgrade builds it for a file made before it, and
// what it adds to the file.
void BM_BuildingTheSearchIndex(benchmark::State& state)
{
    Site& s = bench();
    const auto size = [&] { return static_cast<double>(QFile(s.site.contactFile()).size()) / 1e6; };
    Timed timed("index build");
    double with = 0, without = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            dao::Database db = dao::Engine::openDatabase(s.site.contactFile(), site_secrets::connectString());
            for (const char* drop : {"DROP TABLE Listing_search", "DROP TABLE Dozudi_g_search", "DROP INDEX Listing_search_code",
                                     "DROP TRIGGER Listing_search_insert", "DROP TRIGGER Listing_search_delete",
                                     "DROP TRIGGER Listing_search_update", "DROP TRIGGER Dozudi_g_search_insert",
                                     "DROP TRIGGER Dozudi_g_search_delete", "DROP TRIGGER Dozudi_g_search_update", "VACUUM"})
                db.executeNative(QString::fromLatin1(drop));
        }
        without = size();
        state.ResumeTiming();
        timed.start();
        dao::Database db = dao::Engine::openDatabase(s.site.contactFile(), site_secrets::connectString());
        db.beginTrans();
        search_index::Create(db);
        db.commitTrans();
        db.close();
        timed.stop();
        with = size();
    }
    state.counters["MB without"] = without;
    state.counters["MB with"] = with;
}
BENCHMARK(BM_BuildingTheSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The shell comparing the same fields with LIKE over both tables, on one core: what reading and
// decrypting every page costs the engine itself.
void BM_ShellScanOfTheSameFields(benchmark::State& state)
{
    Site& s = bench();
    const auto any = [](const QStringList& fields) {
        QStringList terms;
        for (const QString& f : fields)
            terms << QStringLiteral("%1 LIKE '%gearbox rebuild%'").arg(f);
        return terms.join(QStringLiteral(" OR "));
    };
    const QString script =
        QStringLiteral("SELECT count(*) FROM Listing WHERE Category COLLATE BINARY <> 'INACTIVE' AND (%1);\n"
                       "SELECT count(*) FROM Dozudi_g WHERE %2;\n")
            .arg(any({"Vendor_Number", "Company_Name", "Address1", "Address2", "City", "State", "ZipCode", "Country",
                      "WebSite", "EMail", "Telephone", "Fax", "Cell", "AltPhone", "Pager", "Notes", "Logo_Path"}),
                 any({"Name", "Title", "Home", "Work", "Cellular", "Pager", "\"E-Mail\"", "Notes"}));
    Timed timed("shell scan");
    for (auto _ : state) {
        timed.start();
        s.shell(s.site.contactFile(), script);
        timed.stop();
    }
}
BENCHMARK(BM_ShellScanOfTheSameFields)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The search that lists every company (an empty text): the most the result list ever takes.
void BM_SearchListingEveryCompany(benchmark::State& state)
{
    bench();
    frmSearch& search = forms::get<frmSearch>();
    for (auto _ : state) {
        search.Text1.setText(QString());
        search.Command1.click();
    }
    state.counters["found"] = search.List1.listCount();
}
BENCHMARK(BM_SearchListingEveryCompany)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportOfTheExportIntoAnEmptySite(benchmark::State& state)
{
    Site& s = bench();
    const QString file = s.file(QStringLiteral("companies-dot.txt"));
    RunExport(exchange::RecordKind::Company, QStringLiteral(" ALL CATEGORIES"), exchange::ExportType::MiddleDot, file);
    Timed timed("import");
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TempSite::exec(s.site.contactFile(), QStringLiteral("DELETE * FROM Listing"));
        added = 0;
        state.ResumeTiming();
        timed.start();
        RunImport(exchange::ImportKind::Company, file, [&](const QString& status) { added += status.startsWith(QLatin1String("SUCCESS")); });
        timed.stop();
    }
    state.counters["added"] = added;
}
BENCHMARK(BM_ImportOfTheExportIntoAnEmptySite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same search once the companies came in by imports, block by block: the index holds them in
// many more parts than when it was built in one step.
void BM_SearchOfACommonTextAfterTheImports(benchmark::State& state) { searchCommonText(state, "search after imports"); }
BENCHMARK(BM_SearchOfACommonTextAfterTheImports)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// The shell's import of the same rows (the pipe export) into an empty table of the same columns and
// indexes, in a database keyed alike. Its table has no collation of the add-in's, which it cannot load.
void BM_ShellImportOfTheSameRows(benchmark::State& state)
{
    Site& s = bench();
    const QString table = QStringLiteral(
        "CREATE TABLE Listing (Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, "
        "Telephone, AltPhone, Fax, Cell, Pager, WebSite, EMail, Logo_Path, Notes, Last_Update, Last_By, Logo_Path2, "
        "Category, Rating, xField1, xField2, xField3, xField4, xField5, xField6);\n"
        "CREATE INDEX Listing_Vendor_Number ON Listing (Vendor_Number);\n"
        "CREATE INDEX Listing_Company_Name ON Listing (Company_Name, Vendor_Number);\n"
        "CREATE INDEX Listing_Category ON Listing (Category, Company_Name, Vendor_Number);\n");
    const QString target = s.file(QStringLiteral("shell-import.db"));
    if (!QFile::exists(s.file(QStringLiteral("companies.txt"))))
        RunExport(exchange::RecordKind::Company, QStringLiteral(" ALL CATEGORIES"), exchange::ExportType::Pipe,
                  s.file(QStringLiteral("companies.txt")));
    // CSV mode takes CR LF as the end of a row; none of the values holds a quote.
    const QString script = QStringLiteral(".mode csv\n.separator \"|\"\n.import %1 Listing\n")
                               .arg(s.file(QStringLiteral("companies.txt")));
    Timed timed("shell import");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        s.shell(target, table);
        state.ResumeTiming();
        timed.start();
        s.shell(target, script);
        timed.stop();
    }
}
BENCHMARK(BM_ShellImportOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench();
    benchmark::RunSpecifiedBenchmarks();
    const auto& m = means();
    if (m.count("export") && m.count("shell dump"))
        std::printf("export / shell dump: %.2f (target: at most 2)\n", m.at("export") / m.at("shell dump"));
    if (m.count("import") && m.count("shell import"))
        std::printf("import / shell import: %.2f (target: at most 2)\n", m.at("import") / m.at("shell import"));
    if (m.count("search"))
        std::printf("search: %.0f ms (target: under 300 ms)\n", m.at("search"));
    if (m.count("search reading every row"))
        std::printf("search reading every row: %.0f ms\n", m.at("search reading every row"));
    if (m.count("search common text"))
        std::printf("search of a common text: %.0f ms (target: under 300 ms)\n", m.at("search common text"));
    if (m.count("index build"))
        std::printf("index build: %.0f ms\n", m.at("index build"));
    if (m.count("search") && m.count("shell scan"))
        std::printf("search / shell scan of the same fields: %.2f\n", m.at("search") / m.at("shell scan"));
    ClsMainHooks().endProcess = [] {};
    forms::discardAllForms();
    benchmark::Shutdown();
    return 0;
}
