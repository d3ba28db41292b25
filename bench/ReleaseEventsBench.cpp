#include "BenchPortfolio.h"

#include <benchmark/benchmark.h>

// The release assembly over a large account: 50 apps × 1,095 days, 20 sales rows per app-day
// in 10 currencies, a release every 30 days, engagement and analytics rows every day.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;

using Inputs = qf::bench::Portfolio;

// Built once.
const Inputs& inputs()
{
    static const Inputs in = qf::bench::makePortfolio(kApps, kDays);
    return in;
}

void BM_BuildReleaseEvents(benchmark::State& state)
{
    const Inputs& in = inputs();
    qsizetype events = 0;
    for (auto _ : state) {
        const QList<qf::ReleaseEvent> result = qf::buildReleaseEvents(
            in.apps, in.versions, in.localizations, in.sales, in.engagement, in.snapshots, in.analytics, &in.rates, in.now);
        events = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["events"] = double(events);
    state.counters["salesRows"] = double(in.sales.size());
}
BENCHMARK(BM_BuildReleaseEvents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same from analytics tables keyed by day text, which are read into day numbers first.
void BM_BuildReleaseEventsFromDayTables(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        const QList<qf::ReleaseEvent> result =
            qf::buildReleaseEvents(in.apps, in.versions, in.localizations, in.sales, in.engagement, in.snapshots,
                                   in.productPage, in.sources, in.territories, &in.rates, in.now);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BuildReleaseEventsFromDayTables)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: reading the fields of every sales row once, with nothing done with them.
void BM_TouchRows(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        double total = 0;
        qint64 n = 0;
        for (const auto& row : in.sales) {
            total += row->proceeds + double(row->units + row->refundUnits);
            n += row->currency.size() + row->product.size() + row->day.size() + row->productType.size();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_TouchRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Only reading the day-text analytics tables into day numbers.
void BM_FromDayTables(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        auto a = qf::ReleaseAnalytics::fromDayTables(in.productPage, in.sources, in.territories);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_FromDayTables)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
