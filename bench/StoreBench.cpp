#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

// One million sales rows upserted through the store layer, against a bare prepared-statement
// loop over the same rows and the same table.

namespace {

constexpr int rowCount = 1'000'000;

struct Source {
    QString appleID, day, version, productType, currency, product, productName, country;
    qint64 units;
    double proceeds;
};

// Repeating values share their strings, as a reader's cached texts would.
const std::vector<Source>& sourceRows()
{
    static const std::vector<Source> rows = [] {
        QStringList apps, days, countries;
        for (int i = 0; i < 20; ++i)
            apps << QString::number(1'400'000'000 + i);
        for (int i = 0; i < 500; ++i)
            days << QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate);
        for (int i = 0; i < 100; ++i)
            countries << QString(QChar('A' + i / 26)) + QChar('A' + i % 26);
        const QString version = "2.4.1", productType = "1", currency = "USD", name = "Quill Pro";
        std::vector<Source> out;
        out.reserve(rowCount);
        for (const QString& day : days)
            for (const QString& app : apps)
                for (const QString& country : countries)
                    out.push_back({app, day, version, productType, currency, app, name, country,
                                   static_cast<qint64>(out.size() % 17), (out.size() % 17) * 0.7});
        return out;
    }();
    return rows;
}

template <class Pass>
double rowsPerSecond(Pass pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return rowCount / seconds.count();
}

void upsertThroughStore(qf::ModelContext& context, qint64 unitShift)
{
    for (const Source& s : sourceRows()) {
        auto row = std::make_shared<qf::SalesRow>(s.appleID, s.day, s.version, s.productType, s.currency,
                                                  s.units + unitShift, s.proceeds);
        row->product = s.product;
        row->productName = s.productName;
        row->country = s.country;
        context.insert(std::move(row));
    }
    context.save();
}

void BM_StoreUpsert(benchmark::State& state)
{
    sourceRows();
    QTemporaryDir dir;
    auto container = qf::ModelContainer::open(dir.filePath("bench.store"));
    for (auto _ : state) {
        auto context = container->makeContext();
        state.counters["insert_rows_per_second"] = rowsPerSecond([&] { upsertThroughStore(*context, 0); });
        // Second pass over the same keys: every upsert is an update.
        state.counters["update_rows_per_second"] = rowsPerSecond([&] { upsertThroughStore(*context, 1); });
        state.counters["rows"] = static_cast<double>(context->count<qf::SalesRow>());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rowCount * 2);
}

void bindText(sqlite3_stmt* s, int index, const QString& v)
{
    sqlite3_bind_text16(s, index, v.utf16(), static_cast<int>(v.size() * 2), SQLITE_STATIC);
}

void bareUpsert(sqlite3* db, sqlite3_stmt* statement, qint64 unitShift)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Source& s : sourceRows()) {
        bindText(statement, 1, s.appleID);
        bindText(statement, 2, s.day);
        bindText(statement, 3, s.version);
        bindText(statement, 4, s.productType);
        bindText(statement, 5, s.currency);
        sqlite3_bind_int64(statement, 6, s.units + unitShift);
        sqlite3_bind_double(statement, 7, s.proceeds);
        bindText(statement, 8, s.product);
        bindText(statement, 9, s.productName);
        sqlite3_bind_int64(statement, 10, 0);
        sqlite3_bind_double(statement, 11, 0);
        bindText(statement, 12, s.country);
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_BarePreparedUpsert(benchmark::State& state)
{
    sourceRows();
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.store");
    qf::ModelContainer::open(path); // the same table and key
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO SalesRow VALUES (?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT (appleID, day, "
                       "version, productType, currency, product, country) DO UPDATE SET units = excluded.units, "
                       "proceeds = excluded.proceeds, productName = excluded.productName, "
                       "refundUnits = excluded.refundUnits, refundProceeds = excluded.refundProceeds",
                       -1, &statement, nullptr);
    for (auto _ : state) {
        state.counters["insert_rows_per_second"] = rowsPerSecond([&] { bareUpsert(db, statement, 0); });
        state.counters["update_rows_per_second"] = rowsPerSecond([&] { bareUpsert(db, statement, 1); });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rowCount * 2);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Reading every row back, as the derived computations do on each recompute.
void BM_FetchAllSalesRows(benchmark::State& state)
{
    QTemporaryDir dir;
    auto container = qf::ModelContainer::open(dir.filePath("bench.store"));
    upsertThroughStore(*container->makeContext(), 0);
    std::size_t rows = 0;
    for (auto _ : state) {
        auto context = container->makeContext();
        rows = context->fetch<qf::SalesRow>().size();
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FetchAllSalesRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StoreUpsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePreparedUpsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
