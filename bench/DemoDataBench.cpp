/*
 * Times how long the demo data set takes to generate, and how that time splits between filling a
 * context, saving it and rendering the icons. Before any timing, main generates the set once and
 * compares its digest with the one the tests hold; a mismatch ends the process with status 1 and
 * no benchmark runs. The store benchmarks build a new container and context in each iteration and
 * pause the timer around that setup and the teardown. What they share is the process-wide test
 * clock.
 */
#include "demo/DemoActivity.h"
#include "demo/DemoData.h"
#include "demo/DemoDump.h"
#include "demo/DemoIcon.h"
#include "platform/Clock.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

// The demo account generated into a fresh in-memory store, whole and in its parts: the daily
// activity's draws and objects, the one save, and the three icons.

namespace {

void atReferenceMoment()
{
    // The moment is read once and captured by value, so the clock stands still however long a run
    // takes.
    const QDateTime now = qf::test::demoReferenceMoment();
    qf::setClockForTesting([now] { return now; });
}

void BM_GenerateDemoData(benchmark::State& state)
{
    // Needed again here, because the digest check in main clears the test clock before the
    // benchmarks start.
    atReferenceMoment();
    for (auto _ : state) {
        state.PauseTiming();
        auto container = qf::ModelContainer::inMemory();
        auto context = container->makeContext();
        state.ResumeTiming();
        qf::generateDemoData(*context);
        state.PauseTiming();
        // The context goes before its container, and both while the timer is paused, so freeing
        // the objects is not counted.
        context.reset();
        container.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateDemoData)->Unit(benchmark::kMillisecond);

void BM_DemoDrawsAndObjects(benchmark::State& state)
{
    const QStringList days = qf::demoDays(QStringLiteral("2025-03-31"));
    for (auto _ : state) {
        state.PauseTiming();
        auto container = qf::ModelContainer::inMemory();
        auto context = container->makeContext();
        state.ResumeTiming();
        // Starting from the same seed in each iteration keeps the draws, and so the work measured,
        // the same.
        quint64 random = qf::kDemoSeed;
        qf::addDemoActivity(*context, days, qf::demoVersions(), random);
        state.PauseTiming();
        context.reset();
        container.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoDrawsAndObjects)->Unit(benchmark::kMillisecond);

void BM_DemoSave(benchmark::State& state)
{
    const QStringList days = qf::demoDays(QStringLiteral("2025-03-31"));
    for (auto _ : state) {
        state.PauseTiming();
        auto container = qf::ModelContainer::inMemory();
        auto context = container->makeContext();
        quint64 random = qf::kDemoSeed;
        // Filling the context is left untimed here, so that only the save below counts.
        qf::addDemoActivity(*context, days, qf::demoVersions(), random);
        state.ResumeTiming();
        context->save();
        state.PauseTiming();
        context.reset();
        container.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoSave)->Unit(benchmark::kMillisecond);

void BM_DemoIcons(benchmark::State& state)
{
    for (auto _ : state) {
        // One iteration renders the icons of the whole list, so the reported time is for the set,
        // not for one icon.
        for (const qf::DemoApp& app : qf::demoApps())
            benchmark::DoNotOptimize(qf::renderDemoIcon(app.symbol, app.top, app.bottom));
    }
}
BENCHMARK(BM_DemoIcons)->Unit(benchmark::kMillisecond);

// The optimised build must make the same data set, bit for bit, as the debug tests hold.
bool sameDataAsTheTests()
{
    atReferenceMoment();
    auto container = qf::ModelContainer::inMemory();
    auto context = container->makeContext();
    qf::generateDemoData(*context);
    // The digest is taken through a second context, so that it covers what the container holds
    // rather than objects still pending in the first.
    context = container->makeContext();
    const QByteArray digest = qf::test::demoDumpDigest(*context);
    qf::setClockForTesting({});
    if (digest == qf::test::kDemoReferenceDigest)
        return true;
    std::fprintf(stderr, "demo data digest %s differs from the tests' %s\n", digest.constData(),
                 qf::test::kDemoReferenceDigest);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!sameDataAsTheTests())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
