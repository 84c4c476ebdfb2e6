// Browsing a large directory: 100,000 companies in 20 categories with 300,000 people.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_browser
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "companies/rating_texts.h"
#include "browser/access_rights.h"
#include "data/frame.h"
#include "host/cls_main.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCompanies = 100000;
constexpr int kCategories = 20;
// Three people for each company make 300,000 rows, and the 20 categories split the 100,000
// companies evenly into 5,000 each.
constexpr int kPeoplePerCompany = 3;

// The data every benchmark here shares, along with the running main window. The constructor fills
// the tables first, then sets the retry state and data path, and only then loads the combos and
// shows the window, so the window starts on the full directory. The benchmarks change the window's
// selection and don't restore it, so each one chooses its own category first.
struct Directory {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;

    Directory()
    {
        std::vector<site::Company> companies;
        std::vector<site::Person> people;
        companies.reserve(kCompanies);
        people.reserve(kCompanies * kPeoplePerCompany);
        for (int i = 0; i < kCompanies; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            // Codes and names are zero-padded to six digits so that text order equals numeric
            // order. Company 42 gets code C000042, name COMPANY 000042 and category 42 % 20 = 2,
            // written CATEGORY 02.
            companies.push_back({.code = code,
                                 .name = QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                                 .category = QStringLiteral("CATEGORY %1").arg(i % kCategories, 2, 10, QLatin1Char('0')),
                                 .address1 = QStringLiteral("%1 MAIN STREET").arg(i),
                                 .city = QStringLiteral("SPRINGFIELD"),
                                 .notes = QStringLiteral("Notes of company %1.").arg(i)});
            for (int p = 0; p < kPeoplePerCompany; ++p)
                people.push_back({.companyCode = code,
                                  .name = QStringLiteral("PERSON %1-%2").arg(i).arg(p),
                                  .title = QStringLiteral("BUYER")});
        }
        site.addCompanies(companies);
        site.addPeople(people);
        // Setting the variable to any value, even 0 or an empty one, adds the index. Its columns
        // match the filter and the sort order of the query in BM_CategoryQuery, so runs with and
        // without it can be compared.
        if (qEnvironmentVariableIsSet("BENCH_CATEGORY_INDEX"))
            testsupport::TempSite::exec(site.contactFile(),
                                        QStringLiteral("CREATE INDEX Listing_Category ON Listing (Category, Company_Name)"));
        site.handOverHostContext();
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        LoadRatingTexts();
        ApplyAccessRights();
        LoadCategoryCombos();
        main().show();
        // Handles the events that showing the window posted, so that they don't fall into the
        // first timed iteration.
        QApplication::processEvents();
    }
    static frmMain& main() { return forms::get<frmMain>(); }
};

Directory& directory()
{
    static const auto instance = std::make_unique<Directory>();
    return *instance;
}

// A category of 5,000 companies chosen, its first company shown.
void BM_ChooseCategory(benchmark::State& state)
{
    frmMain& main = directory().main();
    int i = 0;
    // The category changes with each iteration, from 00 to 19 and round again, so no iteration of
    // a run chooses the one already shown.
    for (auto _ : state)
        main.Combo1.setText(QStringLiteral("CATEGORY %1").arg(i++ % kCategories, 2, 10, QLatin1Char('0')));
    state.counters["companies"] = main.Combo2.listCount();
}
BENCHMARK(BM_ChooseCategory)->Unit(benchmark::kMillisecond);

// The category's query alone, as the list fill reads it.
void BM_CategoryQuery(benchmark::State& state)
{
    directory();
    int i = 0;
    for (auto _ : state) {
        // Opened inside the loop, so the time covers opening the file as well as the query.
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Company_Name from Listing where Category = ? order by Company_Name asc"),
            {QStringLiteral("CATEGORY %1").arg(i++ % kCategories, 2, 10, QLatin1Char('0'))});
        // Summing the lengths makes the loop fetch every name as text, and DoNotOptimize keeps the
        // sum from being dropped as unused.
        int n = 0;
        for (; !rs.eof(); rs.moveNext())
            n += rs[QStringLiteral("Company_Name")].textOrEmpty().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CategoryQuery)->Unit(benchmark::kMillisecond);

// All 100,000 companies listed, the first shown.
void BM_ChooseAllCategories(benchmark::State& state)
{
    frmMain& main = directory().main();
    for (auto _ : state) {
        // Going through a small category first makes the next line a real change of text. The time
        // therefore includes this choice of 5,000 companies too.
        main.Combo1.setText(QStringLiteral("CATEGORY 00"));
        main.Combo1.setText(QStringLiteral(" ALL CATEGORIES"));
    }
    state.counters["companies"] = main.Combo2.listCount();
}
BENCHMARK(BM_ChooseAllCategories)->Unit(benchmark::kMillisecond)->Iterations(3);

// One company shown from a list of 100,000: its row, its three people, the association marker.
void BM_ShowCompany(benchmark::State& state)
{
    frmMain& main = directory().main();
    // The full list is loaded before the loop, so only the selections are timed.
    main.Combo1.setText(QStringLiteral(" ALL CATEGORIES"));
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100,000, so the steps jump about the list and reach every
        // index before one repeats: 0, 7919, 15838, and at i = 13, 102947 % 100000 = 2947.
        main.Combo2.setListIndex((i * 7919) % kCompanies);
        ++i;
    }
    state.counters["people"] = main.List1.listCount();
}
BENCHMARK(BM_ShowCompany)->Unit(benchmark::kMillisecond);

// Next, as the button does it.
void BM_Next(benchmark::State& state)
{
    frmMain& main = directory().main();
    main.Combo1.setText(QStringLiteral(" ALL CATEGORIES"));
    for (auto _ : state) {
        // A run may take more steps than the list has entries, so a disabled button sends the
        // selection back to the first one. That jump is timed with the click.
        if (!main.Command8.enabled())
            main.Combo2.setListIndex(0);
        main.Command8.click();
    }
}
BENCHMARK(BM_Next)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this must come first.
    // A value already set is kept, and an empty one counts as unset.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the directory now, as its first use would otherwise fall inside a benchmark function.
    // It needs the QApplication above, since it shows a window.
    directory();
    benchmark::RunSpecifiedBenchmarks();
    ClsMainHooks().endProcess = [] {};  // closing the main window would end the process before the report
    // The forms go while the QApplication still exists, as widgets must not outlive it.
    forms::discardAllForms();
    benchmark::Shutdown();
    return 0;
}
