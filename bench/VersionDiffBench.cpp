#include "rules/VersionDiff.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// One line difference of two 2,000-line descriptions of one-character lines that share little:
// its time, and the most heap it holds at once (every operator new counted while it runs).

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void noteAllocation(void* p)
{
    const std::size_t live = g_live += malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

QStringList letterLines(std::minstd_rand& random, qsizetype count, int letters)
{
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        lines.append(QChar(u'a' + char16_t(random() % unsigned(letters))));
    return lines;
}

void BM_LineDifference(benchmark::State& state)
{
    std::minstd_rand random(2000);
    const qsizetype count = qsizetype(state.range(0));
    const QStringList old = letterLines(random, count, 26);
    const QStringList changed = letterLines(random, count, 26);
    std::size_t peak = 0;
    qsizetype edits = 0;
    for (auto _ : state) {
        g_peak = g_live.load();
        const std::size_t start = g_live;
        const qf::LineDifference difference = qf::lineDifference(old, changed);
        peak = std::max(peak, g_peak.load() - start);
        edits = difference.removed.size() + difference.added.size();
        benchmark::DoNotOptimize(difference);
    }
    state.counters["edits"] = double(edits);
    state.counters["peakHeapMB"] = double(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LineDifference)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    noteAllocation(p);
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

BENCHMARK_MAIN();
