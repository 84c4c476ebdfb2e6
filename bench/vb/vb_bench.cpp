// The cost of the VB conversions a report runs once per row: Format of a date and of a number, and reading a
// date and a number out of text.
#include "platform/vb/variant.h"

#include <benchmark/benchmark.h>

namespace {

void FormatDatePicture(benchmark::State& state)
{
    const QDateTime when(QDate(2024, 11, 25), QTime(14, 5, 9));
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::Format(when, QStringLiteral("MM/dd/yyyy hh:mm:ss AM/PM")));
}
BENCHMARK(FormatDatePicture);

void FormatNumberPicture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::Format(1234567.891, QStringLiteral("#,##0.00;(#,##0.00)")));
}
BENCHMARK(FormatNumberPicture);

void FormatNamedCurrency(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::Format(vb::Variant(-1234.5), QStringLiteral("Currency")));
}
BENCHMARK(FormatNamedCurrency);

void CDateOfText(benchmark::State& state)
{
    const vb::Variant text("December 31, 2006 10:30 PM");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toDate());
}
BENCHMARK(CDateOfText);

void CDblOfText(benchmark::State& state)
{
    const vb::Variant text("$1,234,567.89");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toDouble());
}
BENCHMARK(CDblOfText);

}  // namespace

BENCHMARK_MAIN();
