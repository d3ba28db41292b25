// A main-thread save into the in-memory store (the demo's, and the stand-in for a store that
// didn't open) while another connection reads it, as the recompute's read does. Prints how long
// the read holds the store, how long each save took while it ran, and how many failed; then one
// save against a read held past the busy timeout, as on a slow machine.

#include "demo/DemoData.h"
#include "derived/ComputeDerived.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printFigures(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-44s none\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%-44s n=%zu median %.1f ms, max %.1f ms\n", what, values.size(), values[values.size() / 2],
                values.back());
}

// One save of the kind the user makes on the main thread: a release note.
bool saveNote(qf::ModelContext& context, int round, double& took)
{
    const Clock::time_point start = Clock::now();
    try {
        context.insert(std::make_shared<qf::ReleaseNote>(QStringLiteral("bench-version"),
                                                         QStringLiteral("note %1").arg(round)));
        context.save();
        took = msSince(start);
        return true;
    } catch (const std::exception& error) {
        took = msSince(start);
        context.rollback();
        std::printf("  save %d failed after %.0f ms: %s\n", round, took, error.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::shared_ptr<qf::ModelContainer> container = qf::ModelContainer::inMemory();
    qf::generateDemoData(*container->makeContext());
    const std::unique_ptr<qf::ModelContext> main = container->makeContext();

    // The recompute's read, many times over on a worker, while the main thread saves.
    constexpr int kReads = 8;
    std::vector<double> reads;
    std::atomic<bool> reading = true;
    std::thread worker([&] {
        const std::unique_ptr<qf::ModelContext> own = container->makeContext();
        for (int i = 0; i < kReads; ++i) {
            const Clock::time_point start = Clock::now();
            const qf::DerivedInputs inputs = qf::fetchDerivedInputs(*own);
            reads.push_back(msSince(start));
        }
        reading = false;
    });
    std::vector<double> saves;
    int failed = 0;
    for (int round = 0; reading; ++round) {
        double took = 0;
        if (!saveNote(*main, round, took))
            ++failed;
        saves.push_back(took);
    }
    worker.join();
    printFigures("the recompute's read (holds the store)", reads);
    printFigures("a main-thread save during those reads", saves);
    std::printf("%-44s %d of %zu\n", "saves that failed", failed, saves.size());

    // A read that holds the store past the busy timeout (6 s), as a slow machine's would.
    std::atomic<bool> holding = false;
    std::thread slow([&] {
        const std::unique_ptr<qf::ModelContext> own = container->makeContext();
        qf::ModelContext::ReadSnapshot snapshot(*own);
        holding = true;
        std::this_thread::sleep_for(std::chrono::seconds(6));
    });
    while (!holding)
        std::this_thread::yield();
    double took = 0;
    const bool saved = saveNote(*main, -1, took);
    slow.join();
    std::printf("%-44s %s after %.0f ms\n", "a save against a read held for 6 s", saved ? "saved" : "failed", took);
    return 0;
}
