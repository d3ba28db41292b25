/*
 * Measures the import of daily sales reports in three steps: unpacking, parsing into a model
 * context and saving to a store on disk. Each day's report is written and compressed first,
 * outside the clock, then goes through the three steps, whose times are summed over the days. The
 * benchmark hands that sum to the library as manual time and reports each step's share as a
 * counter. Every iteration starts with a new store in its own temporary folder.
 */
#include "connect/ASCClient.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "sync/SalesReports.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

// A year of daily sales summaries, from gzip bytes to saved rows: 50 apps × 10 currencies ×
// 20 countries, ten lines per group (different customer prices), so 100,000 lines and 10,000
// rows a day.

namespace {

constexpr int kDays = 365;
constexpr int kApps = 50;
constexpr int kCurrencies = 10;
constexpr int kCountries = 20;
constexpr int kLinesPerGroup = 10;

const char* const kCurrencyCodes[kCurrencies] = {"USD", "EUR", "GBP", "JPY", "CAD", "AUD", "CHF", "SEK", "NOK", "DKK"};
const char* const kCountryCodes[kCountries] = {"US", "DE", "GB", "JP", "CA", "AU", "CH", "SE", "NO", "DK",
                                                "FR", "IT", "ES", "NL", "BE", "AT", "IE", "FI", "PT", "PL"};

// Builds one day's report as tab-separated text, a header and 100,000 lines. Each line must fill
// the header's 21 columns in the same order, including the four empty ones before the category.
// The ten lines of a group differ just in units, proceeds and customer price, so they can be added
// up into one row.
QByteArray reportText(const QString& day, int dayIndex)
{
    const QByteArray date = day.toLatin1();
    QByteArray text;
    // Room taken up front, so that the text isn't copied again and again as it grows.
    text.reserve(20'000'000);
    text += "Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\tUnits\t"
            "Developer Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\tCurrency of Proceeds\t"
            "Apple Identifier\tCustomer Price\tPromo Code\tParent Identifier\tSubscription\tPeriod\tCategory\n";
    for (int app = 0; app < kApps; ++app) {
        const QByteArray id = QByteArray::number(1'400'000'000 + app);
        for (int currency = 0; currency < kCurrencies; ++currency) {
            for (int country = 0; country < kCountries; ++country) {
                for (int line = 0; line < kLinesPerGroup; ++line) {
                    // Runs from -1 to 5, zero included. For the first group on day 0 the lines
                    // give -1, 0, 1, 2, 3, 4, 5, -1, 0, 1, which add up to 14. The day index
                    // shifts the pattern, so the days differ.
                    const int units = (app + currency + country + line + dayIndex) % 7 - 1; // some refunds
                    text += "APPLE\tUS\tquill." + id + "\tQuill Works\tQuill " + id + "\t2.4.1"
                            + "\t1F\t" + QByteArray::number(units) + '\t' + QByteArray::number(0.7 + line * 0.35, 'f', 2)
                            + '\t' + date + '\t' + date + '\t' + kCurrencyCodes[currency] + '\t' + kCountryCodes[country]
                            + '\t' + kCurrencyCodes[currency] + '\t' + id + '\t' + QByteArray::number(0.99 + line * 0.5, 'f', 2)
                            + "\t\t\t\t\tProductivity\n";
                }
            }
        }
    }
    return text;
}

// gzip at the fastest level: the bytes are only the input of the measurement.
QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH is enough; anything but Z_STREAM_END ends the program.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    // zlib's field isn't const by default, but deflate only reads the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    // Cuts the buffer from the upper bound to the bytes written.
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

void BM_SalesReportsFromGzipToSavedRows(benchmark::State& state)
{
    QSet<QString> appIDs;
    // The same ids that reportText writes into the Apple Identifier column; the two ranges have to
    // stay in step.
    for (int app = 0; app < kApps; ++app)
        appIDs.insert(QString::number(1'400'000'000 + app));
    const QHash<QString, QString> skuToApp;

    for (auto _ : state) {
        // Declared before the container and the context, so it is destroyed after them and the
        // folder goes last.
        QTemporaryDir dir;
        auto container = qf::ModelContainer::open(dir.filePath("bench.store"));
        auto context = container->makeContext();
        using Seconds = std::chrono::duration<double>;
        Seconds inflating{0}, parsing{0}, saving{0};
        qint64 lines = 0;
        QString day = QStringLiteral("2024-01-01");
        QByteArray report; // reused from day to day, as the sync step does
        const int days = static_cast<int>(state.range(0));
        for (int d = 0; d < days; ++d, day = qf::shiftDay(day, 1)) {
            const QByteArray text = reportText(day, d);
            const QByteArray bytes = gzip(text);
            // Less one for the header; every line ends in a newline.
            lines += text.count('\n') - 1;

            // Neighbouring steps share a time stamp, so no gap is lost between them. Stamps at 0,
            // 40, 240 and 300 ms count as 40 unpacking, 200 parsing and 60 saving.
            const auto start = std::chrono::steady_clock::now();
            qf::gunzipInto(bytes, report);
            const auto inflated = std::chrono::steady_clock::now();
            qf::parseSalesReport(report, day, appIDs, skuToApp, *context);
            const auto parsed = std::chrono::steady_clock::now();
            // Saved once a day, so one save covers the rows of one report and not the whole year.
            context->save();
            const auto saved = std::chrono::steady_clock::now();
            inflating += inflated - start;
            parsing += parsed - inflated;
            saving += saved - parsed;
        }
        const double measured = (inflating + parsing + saving).count();
        // Counted from the store after the last stamp, so the query isn't in the measured time.
        const double rows = static_cast<double>(context->count<qf::SalesRow>());
        state.SetIterationTime(measured);
        state.counters["rows"] = rows;
        state.counters["saved_rows_per_second"] = rows / measured;
        state.counters["lines_per_second"] = static_cast<double>(lines) / measured;
        state.counters["gunzip_s"] = inflating.count();
        state.counters["parse_s"] = parsing.count();
        state.counters["save_s"] = saving.count();
    }
}

} // namespace

// One iteration is already the whole year. Manual time is needed because the library's own clock
// would include writing and compressing the reports.
BENCHMARK(BM_SalesReportsFromGzipToSavedRows)->Arg(kDays)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
