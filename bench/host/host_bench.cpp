// What the host's calls cost: a host-log line through the host library (one plugin object per
// line), the folder lookup DLOC, and compacting a site's databases with RRP.
#include "common/host_context.h"
#include "host/cls_main.h"
#include "common/host_log.h"
#include "platform/automation/automation.h"
#include "support/site_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// The fixture is built on the first call and shared by BM_Dloc and BM_Rrp, so companies added for
// one run are still there for the next.
testsupport::TempSite& site()
{
    static testsupport::TempSite s;
    return s;
}

void BM_WriteHostLog(benchmark::State& state)
{
    // Outlives the timed loop, which writes into it; its destructor removes the directory on
    // return.
    QTemporaryDir logDir;
    automation::setPluginPath({QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR)});
    Host().strLogPath = logDir.path();
    Host().strDateFormat = QStringLiteral("MM/DD/YYYY");
    Host().strUserFullName = QStringLiteral("BENCH USER");
    for (auto _ : state)
        WriteHostLog(QStringLiteral("Updated Entry: ACME INDUSTRIAL SUPPLY"));
}
BENCHMARK(BM_WriteHostLog);

void BM_Dloc(benchmark::State& state)
{
    // Called for its side effect, so that the fixture exists before DLOC is timed.
    site();
    const clsMain cls{};
    for (auto _ : state)
        benchmark::DoNotOptimize(cls.DLOC());
}
BENCHMARK(BM_Dloc);

void BM_Rrp(benchmark::State& state)
{
    // Static because the library may enter this function several times per size. Just the missing
    // companies are added: after 100, the size 5000 adds 4,900, with numbers 10100 to 14999.
    static int filled = 0;
    if (filled < state.range(0)) {
        std::vector<site::Company> companies;
        for (int i = filled; i < state.range(0); ++i)
            companies.push_back({QString::number(10000 + i), QStringLiteral("COMPANY %1").arg(i)});
        site().addCompanies(companies);
        filled = static_cast<int>(state.range(0));
    }
    const clsMain cls{};
    for (auto _ : state)
        if (cls.RRP() != 1)
            state.SkipWithError("RRP failed");
}
// Keep the sizes ascending: the site never shrinks.
BENCHMARK(BM_Rrp)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
