#include "platform/Settings.h"
#include "sync/AnalyticsState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <chrono>

// A first analytics run stores the done list after each of its instances. Each id is appended
// to the settings journal; the whole file (which also holds the other caches a settled account
// has, here 2,000 referrer names) is rewritten only when the journal is folded into it. Instance
// ids are UUIDs. The list is read back afterwards, as the next run would.

namespace {

void BM_DoneInstancesFirstRun(benchmark::State& state)
{
    const qint64 instances = state.range(0);
    QStringList ids;
    for (qint64 i = 0; i < instances; ++i)
        ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QVariantMap names;
    for (int i = 0; i < 2000; ++i)
        names.insert(QStringLiteral("com.example.referrer%1").arg(i), QStringLiteral("Referrer %1").arg(i));

    for (auto _ : state) {
        QTemporaryDir dir;
        qf::Settings settings(dir.filePath(QStringLiteral("settings.json")));
        settings.setValue(QStringLiteral("referrerNames"), names);
        settings.sync();

        const auto start = std::chrono::steady_clock::now();
        qf::DoneInstances done(settings);
        for (const QString& id : ids)
            done.add(id);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        qf::Settings next(dir.filePath(QStringLiteral("settings.json")));
        if (qf::DoneInstances(next).size() != instances)
            state.SkipWithError("the done list did not read back whole");

        state.SetIterationTime(elapsed.count());
        state.counters["instances"] = static_cast<double>(instances);
        state.counters["ms_per_instance"] = elapsed.count() * 1000 / static_cast<double>(instances);
    }
}

} // namespace

BENCHMARK(BM_DoneInstancesFirstRun)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
