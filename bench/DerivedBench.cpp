#include "BenchHome.h"

#include "derived/ComputeDerived.h"
#include "derived/DerivedCaches.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <malloc.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

// The derived computation over the release benchmark's portfolio written into a store file:
// the reads of every list, the stages after them, and the release assembly alone on the same
// rows, at 25 apps × 548 days and at 50 apps × 1,095 days. Every app also prepares its next
// version, with its listing and the caches the listing rules read, so those rules run twice. The bare loops read the two largest
// tables with prepared statements into the same row values, for comparison with the store layer.

namespace {

struct Stored {
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::optional<qf::DerivedInputs> inputs; // read on first use, for the stages
    qf::FX::RateTable rates;
    QDateTime now;
    qint64 rows = 0;
};

// With QF_BENCH_KEEP_HOME set, a copy of each size's home goes into that folder, for starting
// the application on it.
void keepHome(const QString& home, int apps, int days)
{
    const QString into = qEnvironmentVariable("QF_BENCH_KEEP_HOME");
    if (into.isEmpty())
        return;
    const QString target = QStringLiteral("%1/%2x%3").arg(into).arg(apps).arg(days);
    QDir().mkpath(target);
    for (const char* name : {"Quillfen.store", "Quillfen.store-wal", "settings.json"}) {
        QFile::remove(target + u'/' + QLatin1String(name));
        QFile::copy(home + u'/' + QLatin1String(name), target + u'/' + QLatin1String(name));
    }
}

// The store of one size, written outside any timing; asking for another size drops it.
Stored& stored(int apps, int days)
{
    static std::pair<int, int> size;
    static std::unique_ptr<Stored> current;
    if (current && size == std::pair(apps, days))
        return *current;
    current.reset();
    size = {apps, days};
    current = std::make_unique<Stored>();
    Stored& s = *current;
    qputenv("QUILLFEN_HOME", QFile::encodeName(s.home.path()));
    s.container = qf::ModelContainer::open(s.home.filePath("Quillfen.store"));
    const qf::bench::WrittenHome written = qf::bench::writePortfolioHome(*s.container, s.home.path(), apps, days);
    s.now = written.now;
    s.rows = written.rows;
    keepHome(s.home.path(), apps, days);
    return s;
}

const qf::DerivedInputs& inputsOf(Stored& s)
{
    if (!s.inputs) {
        const auto context = s.container->makeContext();
        s.inputs = qf::fetchDerivedInputs(*context);
        s.rates = qf::FX::table(QStringLiteral("USD"), *s.inputs->rates);
    }
    return *s.inputs;
}

// A figure of /proc/self/status in MB.
double statusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The kernel's high-water mark of resident memory, reset before the part measured, after the
// heap gave back what the store's writing left free. Returns the resident memory then.
double resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusMB("VmRSS:");
}

// The peak, and how far the part measured raised it above the resident memory before it.
void reportPeakMemory(benchmark::State& state, double before)
{
    const double peak = statusMB("VmHWM:");
    state.counters["peakRSS_MB"] = peak;
    state.counters["growthRSS_MB"] = peak - before;
}

// The whole computation on a fresh context, with nothing of the store held before it. It runs on
// a thread of its own, as the application's recompute runs on a pool thread: the heap it grows
// is then the computation's alone, not the one the store was written from.
// The application trims the heap after every recompute, so each run starts on pages given back
// and touches its memory afresh. Each iteration starts so here too: otherwise a size that fits
// several iterations in the minimum time reuses the pages of the iteration before, and one
// that fits a single iteration pays every page fault, which makes the larger size look to grow
// faster than its rows. `pageFaults` counts the faults of one run, whatever the load.
void BM_ComputeDerived(benchmark::State& state)
{
    Stored& s = stored(int(state.range(0)), int(state.range(1)));
    s.inputs.reset();
    qf::Settings settings(s.home.filePath("settings.json"));
    qf::setClockForTesting([now = s.now] { return now; });
    const double before = resetPeakMemory();
    double faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        std::thread worker([&] {
            rusage start{};
            getrusage(RUSAGE_THREAD, &start);
            {
                const auto context = s.container->makeContext();
                qf::Derived value;
                qf::computeDerived(value, *context, settings);
                benchmark::DoNotOptimize(value.events.size());
            }
            rusage end{};
            getrusage(RUSAGE_THREAD, &end);
            faults += double(end.ru_minflt - start.ru_minflt);
        });
        worker.join();
    }
    state.counters["pageFaults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    reportPeakMemory(state, before);
    qf::setClockForTesting({});
}

void BM_Fetches(benchmark::State& state)
{
    Stored& s = stored(int(state.range(0)), int(state.range(1)));
    s.inputs.reset();
    for (auto _ : state) {
        const auto context = s.container->makeContext();
        const qf::DerivedInputs inputs = qf::fetchDerivedInputs(*context);
        benchmark::DoNotOptimize(inputs.sales->size());
    }
    state.counters["rows"] = double(s.rows);
}

void BM_Stages(benchmark::State& state)
{
    Stored& s = stored(int(state.range(0)), int(state.range(1)));
    const qf::DerivedInputs& inputs = inputsOf(s);
    const auto context = s.container->makeContext();
    qf::Settings settings(s.home.filePath("settings.json"));
    for (auto _ : state) {
        qf::Derived value;
        qf::runDerivedStages(value, inputs, *context, settings, {}, s.now);
        benchmark::DoNotOptimize(value.events.size());
    }
}

void BM_ReleaseEventsAlone(benchmark::State& state)
{
    Stored& s = stored(int(state.range(0)), int(state.range(1)));
    const qf::DerivedInputs& inputs = inputsOf(s);
    const qf::Rows<qf::DailyBreakdown>& breakdowns = *inputs.breakdowns;
    qf::ReleaseAnalytics analytics;
    for (const auto& row : breakdowns) {
        const std::optional<qint64> day = qf::canonicalDayNumber(row->day.text());
        if (!day)
            continue;
        if (row->metric == u"downloads.productPage")
            analytics.productPageDownloads[row->appleID].emplace_back(*day, row->count);
        else if (row->metric == u"downloads.source")
            analytics.sourceDownloads[row->appleID][row->key].emplace_back(*day, row->count);
        else if (row->metric == u"downloads.territory")
            analytics.territoryDownloads[row->appleID][row->key].emplace_back(*day, row->count);
    }
    for (auto _ : state) {
        const QList<qf::ReleaseEvent> events =
            qf::buildReleaseEvents(*inputs.apps, *inputs.versions, *inputs.localizations, *inputs.sales,
                                   *inputs.engagement, *inputs.snapshots, analytics, &s.rates, s.now);
        benchmark::DoNotOptimize(events.size());
    }
}

// The store layer's reads of the sales and breakdown rows.
void BM_FetchLargestTables(benchmark::State& state)
{
    Stored& s = stored(int(state.range(0)), int(state.range(1)));
    s.inputs.reset();
    qint64 rows = 0;
    for (auto _ : state) {
        const auto context = s.container->makeContext();
        const auto sales = context->fetch<qf::SalesRow>();
        const auto breakdowns = context->fetch<qf::DailyBreakdown>();
        rows = qint64(sales.size() + breakdowns.size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rowsPerSecond"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

QString text(sqlite3_stmt* statement, int column)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(statement, column)) : QString();
}

// The same rows through bare prepared statements into the same row values.
void BM_BareLoopLargestTables(benchmark::State& state)
{
    Stored& s = stored(int(state.range(0)), int(state.range(1)));
    s.inputs.reset();
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(s.container->filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        qf::Rows<qf::SalesRow> sales;
        qf::Rows<qf::DailyBreakdown> breakdowns;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT appleID, day, version, productType, currency, units, proceeds, product, productName, "
                           "refundUnits, refundProceeds, country FROM \"SalesRow\"",
                           -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto row = std::make_shared<qf::SalesRow>();
            row->appleID = text(statement, 0);
            row->day = text(statement, 1);
            row->version = text(statement, 2);
            row->productType = text(statement, 3);
            row->currency = text(statement, 4);
            row->units = sqlite3_column_int64(statement, 5);
            row->proceeds = sqlite3_column_double(statement, 6);
            row->product = text(statement, 7);
            row->productName = text(statement, 8);
            row->refundUnits = sqlite3_column_int64(statement, 9);
            row->refundProceeds = sqlite3_column_double(statement, 10);
            row->country = text(statement, 11);
            sales.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        sqlite3_prepare_v2(db, "SELECT appleID, day, metric, key, count FROM \"DailyBreakdown\"", -1, &statement,
                           nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto row = std::make_shared<qf::DailyBreakdown>();
            row->appleID = text(statement, 0);
            row->day = text(statement, 1);
            row->metric = text(statement, 2);
            row->key = text(statement, 3);
            row->count = sqlite3_column_int64(statement, 4);
            breakdowns.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        rows = qint64(sales.size() + breakdowns.size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rowsPerSecond"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// Every part at the quarter size, then at the full size, so that each size's store is written
// once and the peak memory of one size never includes the other's.
#define QF_RUN(name, apps, days) BENCHMARK(name)->Args({apps, days})->Unit(benchmark::kMillisecond)->MinTime(2.0)
QF_RUN(BM_ComputeDerived, 25, 548)->MeasureProcessCPUTime();
QF_RUN(BM_Fetches, 25, 548);
QF_RUN(BM_Stages, 25, 548);
QF_RUN(BM_ReleaseEventsAlone, 25, 548);
QF_RUN(BM_FetchLargestTables, 25, 548);
QF_RUN(BM_BareLoopLargestTables, 25, 548);
QF_RUN(BM_ComputeDerived, 50, 1095)->MeasureProcessCPUTime();
QF_RUN(BM_Fetches, 50, 1095);
QF_RUN(BM_Stages, 50, 1095);
QF_RUN(BM_ReleaseEventsAlone, 50, 1095);
QF_RUN(BM_FetchLargestTables, 50, 1095);
QF_RUN(BM_BareLoopLargestTables, 50, 1095);

} // namespace

BENCHMARK_MAIN();
