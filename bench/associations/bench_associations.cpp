// Associations and categories on a large site: 100,000 companies in 20 categories and 20,000
// association rows (10,000 associations, both directions). Targets: the tree built and shown in
// under 1 s, the category chart's query in under 200 ms.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_associations
#include "associations/associations.h"
#include "associations/frmHeir.h"
#include "associations/frmRelative.h"
#include "associations/frmResource.h"
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "companies/rating_texts.h"
#include "data/frame.h"
#include "host/cls_main.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <algorithm>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCompanies = 100000;
constexpr int kCategories = 20;
constexpr int kAssociations = 10000;

QString codeOf(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }

struct Directory {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    forms::testing::MemoryClipboard clipboard;
    forms::testing::ModalDriver modals;

    Directory()
    {
        std::vector<site::Company> companies;
        companies.reserve(kCompanies);
        for (int i = 0; i < kCompanies; ++i)
            companies.push_back({.code = codeOf(i),
                                 .name = QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                                 .category = QStringLiteral("CATEGORY %1").arg(i % kCategories, 2, 10, QLatin1Char('0'))});
        site.addCompanies(companies);
        {
            dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
            db.beginTrans();
            for (int i = 0; i < kAssociations; ++i) {
                const QString a = codeOf(i * 7 % kCompanies);
                const QString b = codeOf((i * 7 + 13) % kCompanies);
                db.execute(QStringLiteral("Insert into Relatives (Parent, Child) values (?, ?)"), {a, b});
                db.execute(QStringLiteral("Insert into Relatives (Parent, Child) values (?, ?)"), {b, a});
            }
            db.commitTrans();
        }
        site.handOverHostContext();
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        LoadRatingTexts();
        ApplyAccessRights();
        LoadCategoryCombos();
        main().show();
        QApplication::processEvents();
    }
    static frmMain& main() { return forms::get<frmMain>(); }
};

Directory& directory()
{
    static const auto instance = std::make_unique<Directory>();
    return *instance;
}

// "View all associations.": every company a root, every association row a child, the window shown.
void BM_BuildAssociationTree(benchmark::State& state)
{
    Directory& d = directory();
    frmRelative& window = forms::get<frmRelative>();
    int nodes = 0;
    for (auto _ : state) {
        d.modals.onNext<frmHeir>([&](frmHeir& tree) {
            nodes = tree.tv1.nodeCount();
            tree.Command15.click();
        });
        window.Command2.click();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_BuildAssociationTree)->Unit(benchmark::kMillisecond)->Iterations(5);

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The tree built and closed 25 times keeps memory flat: what the 25th build leaves resident is
// within what two builds take beside what the first one left.
void BM_BuildAssociationTree25Times(benchmark::State& state)
{
    Directory& d = directory();
    frmRelative& window = forms::get<frmRelative>();
    // Between two builds the program is back in its event loop, which destroys the spent window:
    // the benchmark, which runs no loop, does that step itself.
    const auto build = [&] {
        d.modals.onNext<frmHeir>([&](frmHeir& tree) { tree.Command15.click(); });
        window.Command2.click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    double before = 0, first = 0, last = 0;
    for (auto _ : state) {
        before = residentMb();
        build();
        first = residentMb();
        for (int i = 1; i < 25; ++i)
            build();
        last = residentMb();
    }
    state.counters["first_build_mb"] = first - before;
    state.counters["growth_after_25_mb"] = last - first;
    const double allowed = std::max(2 * (first - before), 40.0);
    if (last - first > allowed)
        state.SkipWithError(qPrintable(QStringLiteral("resident size grew %1 MB over 24 more builds (allowed %2 MB)")
                                           .arg(last - first, 0, 'f', 0)
                                           .arg(allowed, 0, 'f', 0)));
}
BENCHMARK(BM_BuildAssociationTree25Times)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Expand all nodes." and "Collapse all nodes." on that tree, drawn once each.
void BM_ExpandAndCollapseAll(benchmark::State& state)
{
    Directory& d = directory();
    frmRelative& window = forms::get<frmRelative>();
    for (auto _ : state) {
        d.modals.onNext<frmHeir>([&](frmHeir& tree) {
            state.ResumeTiming();
            tree.Command1.click();
            tree.tv1.syncView();
            QApplication::processEvents();
            tree.Command2.click();
            tree.tv1.syncView();
            QApplication::processEvents();
            state.PauseTiming();
            tree.Command15.click();
        });
        state.PauseTiming();
        window.Command2.click();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandAndCollapseAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The hierarchy copied as text with every root expanded.
void BM_CopyExpandedHierarchy(benchmark::State& state)
{
    Directory& d = directory();
    frmRelative& window = forms::get<frmRelative>();
    qsizetype length = 0;
    d.modals.onNext<frmHeir>([&](frmHeir& tree) {
        tree.Command1.click();
        for (auto _ : state)
            CopyHierarchyToClipboard();
        length = d.clipboard.text().size();
        tree.Command15.click();
    });
    window.Command2.click();
    state.counters["characters"] = static_cast<double>(length);
}
BENCHMARK(BM_CopyExpandedHierarchy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The chart's query alone, read as the chart reads it.
void BM_CategoryChartQuery(benchmark::State& state)
{
    directory();
    int rows = 0;
    for (auto _ : state) {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(QStringLiteral(
            "SELECT TOP 20 c.category as CT, count(l.category) as CNT FROM categories c LEFT JOIN listing AS l on "
            "c.category = l.category GROUP by c.category order by count(l.category) DESC ;"));
        rows = 0;
        for (; !rs.eof(); rs.moveNext())
            rows += rs[QStringLiteral("CNT")].textOrEmpty().isEmpty() ? 0 : 1;
    }
    state.counters["bars"] = rows;
}
BENCHMARK(BM_CategoryChartQuery)->Unit(benchmark::kMillisecond);

// The company count clicked: the chart built, drawn and shown, then closed.
void BM_ShowCategoryBreakdown(benchmark::State& state)
{
    Directory& d = directory();
    int bars = 0;
    for (auto _ : state) {
        d.modals.onNext<frmResource>([&](frmResource& chart) {
            chart.m1.syncChart();
            bars = chart.m1.columnCount();
            chart.Command5.click();
        });
        ShowCategoryBreakdown();
    }
    state.counters["bars"] = bars;
}
BENCHMARK(BM_ShowCategoryBreakdown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    directory();
    benchmark::RunSpecifiedBenchmarks();
    ClsMainHooks().endProcess = [] {};  // closing the main window would end the process before the report
    forms::discardAllForms();
    benchmark::Shutdown();
    return 0;
}
