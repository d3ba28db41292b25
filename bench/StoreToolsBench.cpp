#include "assistant/StoreTools.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"

#include "BenchStatement.h"
#include "RemoveAtExit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// The assistant's store tools over a large account: 50 apps × 1,095 days with 20 sales rows, a
// rating snapshot with 30 countries of ratings, 10 subscription-day and 5 subscription-event rows,
// one engagement row and 30 keys of each analytics metric the funnel and usage tools read (the
// four downloads metrics, impressions by source, page views by territory, five per version) per
// app-day, and 200 reviews per app. Each tool is timed for one app and for all apps, beside
// a bare prepared-statement scan of the rows that call needs. The store is written once, with
// plain SQLite inserts, outside any timing.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
const QString kFirstDay = QStringLiteral("2022-01-01");

QString appID(int app)
{
    return QString::number(1'500'000'000 + app);
}

QString dayKey(int day)
{
    return qf::shiftDay(kFirstDay, day);
}

QString lastDay()
{
    return dayKey(kDays - 1);
}

using qf::bench::Statement;
using qf::bench::exec;
using qf::bench::fail;

void fillStore(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        fail(db, "open");
    exec(db, "BEGIN");
    Statement sale(db, "INSERT INTO SalesRow (appleID, day, version, productType, currency, units, proceeds, product, "
                       "productName, refundUnits, refundProceeds, country) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement snapshot(db, "INSERT INTO RatingSnapshot (appleID, day, average, count) VALUES (?,?,?,?)");
    Statement breakdown(db, "INSERT INTO DailyBreakdown (appleID, day, metric, key, count) VALUES (?,?,?,?,?)");
    Statement subscriptionDay(db, "INSERT INTO SubscriptionDay (appleID, day, subscription, subscriptionName, country, "
                                  "currency, active, trials, paidOffers, billingRetry, gracePeriod, monthlyProceeds) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement event(db, "INSERT INTO SubscriptionEvent (appleID, day, subscription, subscriptionName, event, reason, "
                        "offerType, originalStart, country, quantity) VALUES (?,?,?,?,?,?,?,?,?,?)");
    Statement review(db, "INSERT INTO CustomerReview (reviewID, appleID, day, rating, territory, title, body, answered, "
                         "replyPending) VALUES (?,?,?,?,?,?,?,?,0)");
    Statement rate(db, "INSERT INTO FXRate (base, quote, day, rate) VALUES (?,?,?,?)");
    Statement engagement(db, "INSERT INTO DailyEngagement (appleID, day, impressions, searchImpressions, pageViews) "
                             "VALUES (?,?,?,?,?)");

    const QStringList countries{"US", "DE", "GB", "JP", "CA", "AU", "CH", "SE", "NO", "DK"};
    const QStringList currencies{"USD", "EUR", "GBP", "JPY", "CAD", "AUD", "CHF", "SEK", "NOK", "DKK"};
    QStringList ratingCountries = countries;
    for (int i = 0; ratingCountries.size() < 30; ++i)
        ratingCountries << QString(QChar('Q' + i / 10)) + QChar('A' + i % 10);
    const QStringList events{"Subscribe", "Renew", "Cancel", "Canceled Trial", "Reactivate"};
    const QString ratingsMetric = QStringLiteral("ratings.territory");
    const QString starsMetric = QStringLiteral("ratingStars.territory");
    const QStringList analyticsMetrics{"downloads.source", "downloads.productPage", "downloads.territory",
                                       "downloads.device", "impressions.source", "pageViews.territory",
                                       "sessions.version", "sessionSeconds.version", "installs.version",
                                       "deletions.version", "crashes.version"};
    QStringList analyticsKeys;
    for (int k = 0; k < 30; ++k)
        analyticsKeys << QStringLiteral("1.%1").arg(k);

    for (int d = 0; d < kDays; ++d) {
        const QString day = dayKey(d);
        for (int c = 1; c < currencies.size(); ++c)
            rate.text("USD").text(currencies[c]).text(day).real(1.0 + c * 0.1).run();
    }
    for (int a = 0; a < kApps; ++a) {
        const QString app = appID(a);
        for (int d = 0; d < kDays; ++d) {
            const QString day = dayKey(d);
            for (int c = 0; c < countries.size(); ++c) {
                sale.text(app).text(day).text("1.0").text("1F").text(currencies[c]).integer(5 + c).real(0).text("")
                    .text("").integer(0).real(0).text(countries[c]).run();
                sale.text(app).text(day).text("1.0").text("IA1").text(currencies[c]).integer(1 + c % 3).real(2.99)
                    .text("pro").text("Pro").integer(c % 2).real(0).text(countries[c]).run();
            }
            snapshot.text(app).text(day).real(4.0 + (d % 7) * 0.01).integer(1000 + d).run();
            for (int c = 0; c < ratingCountries.size(); ++c) {
                breakdown.text(app).text(day).text(ratingsMetric).text(ratingCountries[c]).integer(100 + c + d).run();
                breakdown.text(app).text(day).text(starsMetric).text(ratingCountries[c]).integer(450 + c + d).run();
            }
            engagement.text(app).text(day).integer(5000 + d).integer(2000).integer(800).run();
            for (const QString& metric : analyticsMetrics) {
                for (int k = 0; k < analyticsKeys.size(); ++k)
                    breakdown.text(app).text(day).text(metric).text(analyticsKeys[k]).integer(10 + k).run();
            }
            for (int c = 0; c < 10; ++c) {
                subscriptionDay.text(app).text(day).text("pro.monthly").text("Pro Monthly").text(countries[c])
                    .text(currencies[c]).integer(50 + c).integer(3).integer(1).integer(0).integer(1).real(149.5).run();
            }
            for (int e = 0; e < events.size(); ++e) {
                event.text(app).text(day).text("pro.monthly").text("Pro Monthly").text(events[e])
                    .text(e == 2 ? "Price increase" : "").text("").text("").text("US").integer(1 + e).run();
            }
        }
        for (int r = 0; r < 200; ++r) {
            review.text(app + "-" + QString::number(r)).text(app).text(dayKey(kDays - 1 - r * 5)).integer(1 + r % 5)
                .text(countries[r % countries.size()]).text("Title").text(QString(300, 'x')).integer(r % 3 == 0).run();
        }
    }
    exec(db, "COMMIT");
    // The app's store folds its log back into the file as it goes; a log this large left
    // unfolded would make every page read look it up first.
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
}

struct Account
{
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::unique_ptr<qf::SyncController> controller;
    sqlite3* db = nullptr;
};

Account& account()
{
    // Kept to the end of the process: the controller must not outlive the application object.
    static Account* const made = [] {
        auto* a = new Account;
        qputenv("QUILLFEN_HOME", QFile::encodeName(a->home.path()));
        qf::bench::removeAtExit(a->home.path());
        qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
        {
            qf::Settings settings;
            settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
            settings.sync();
        }
        const QString path = a->home.filePath(QStringLiteral("Quillfen.store"));
        a->container = qf::ModelContainer::open(path);
        {
            const auto context = a->container->makeContext();
            for (int i = 0; i < kApps; ++i)
                context->insert(std::make_shared<qf::TrackedApp>(appID(i), "com.example.app" + QString::number(i),
                                                                 "App " + QString::number(i)));
            context->save();
        }
        // The controller's first recompute runs over the nearly empty store; the rows arrive after it.
        a->controller = std::make_unique<qf::SyncController>(a->container);
        QElapsedTimer waited;
        waited.start();
        while (!a->controller->loaded() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        fillStore(path);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &a->db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail(a->db, "open for reading");
        return a;
    }();
    return *made;
}

std::optional<QString> appOf(const benchmark::State& state)
{
    return state.range(0) ? std::optional(appID(7)) : std::nullopt;
}

void runTool(benchmark::State& state, qf::MCP::StoreTool tool, const QJsonObject& arguments = {})
{
    Account& a = account();
    const std::optional<QString> app = appOf(state);
    // Untimed: the first call after the fill reads pages that the fill left out of the cache.
    benchmark::DoNotOptimize(tool(app, arguments, *a.controller));
    for (auto _ : state)
        benchmark::DoNotOptimize(tool(app, arguments, *a.controller));
}

void BM_Reviews(benchmark::State& state)
{
    runTool(state, qf::MCP::reviewsTool);
}
void BM_Ratings(benchmark::State& state)
{
    runTool(state, qf::MCP::ratingsTool);
}
void BM_SalesSummary(benchmark::State& state)
{
    runTool(state, qf::MCP::salesSummaryTool, {{"group_by", "product"}});
}
void BM_Subscriptions(benchmark::State& state)
{
    runTool(state, qf::MCP::subscriptionsTool);
}
void BM_ConversionFunnel(benchmark::State& state)
{
    runTool(state, qf::MCP::conversionFunnelTool);
}
void BM_ConversionFunnelByTerritory(benchmark::State& state)
{
    runTool(state, qf::MCP::conversionFunnelTool, {{"group_by", "territory"}});
}
void BM_AppUsage(benchmark::State& state)
{
    runTool(state, qf::MCP::appUsageTool);
}

// The bare scans: the main rows of each call, with the app's filter when there is one.
void runScan(benchmark::State& state, const char* sqlForApp, const char* sqlForAll, const QStringList& binds)
{
    Account& a = account();
    const std::optional<QString> app = appOf(state);
    Statement statement(a.db, app ? sqlForApp : sqlForAll);
    qint64 rows = 0;
    for (auto _ : state) {
        if (app)
            statement.text(*app);
        for (const QString& bind : binds)
            statement.text(bind);
        rows = statement.scan();
    }
    state.counters["rows"] = double(rows);
}

void BM_ScanReviews(benchmark::State& state)
{
    runScan(state, "SELECT * FROM CustomerReview WHERE appleID = ?", "SELECT * FROM CustomerReview", {});
}
void BM_ScanRatings(benchmark::State& state)
{
    // The snapshots of the 90-day window and the newest day's countries.
    runScan(state, "SELECT * FROM RatingSnapshot WHERE appleID = ? AND day >= ?",
            "SELECT * FROM RatingSnapshot WHERE day >= ?", {qf::shiftDay(lastDay(), -90)});
}
void BM_ScanSales(benchmark::State& state)
{
    runScan(state, "SELECT * FROM SalesRow WHERE appleID = ? AND day >= ? AND day <= ?",
            "SELECT * FROM SalesRow WHERE day >= ? AND day <= ?", {qf::shiftDay(lastDay(), -59), lastDay()});
}
void BM_ScanSubscriptions(benchmark::State& state)
{
    runScan(state, "SELECT * FROM SubscriptionEvent WHERE appleID = ? AND day >= ? AND day <= ?",
            "SELECT * FROM SubscriptionEvent WHERE day >= ? AND day <= ?", {qf::shiftDay(lastDay(), -29), lastDay()});
}

// The breakdown scans read each app's metrics over the window as the tools do: through the
// (appleID, metric, day) index.
void BM_ScanFunnel(benchmark::State& state)
{
    // The 30-day window's breakdown rows of the three metrics by source.
    runScan(state,
            "SELECT * FROM DailyBreakdown WHERE appleID = ? AND metric IN "
            "('downloads.source', 'impressions.source', 'downloads.productPage') AND day >= ? AND day <= ?",
            "SELECT * FROM DailyBreakdown WHERE appleID IN (SELECT appleID FROM TrackedApp) AND metric IN "
            "('downloads.source', 'impressions.source', 'downloads.productPage') AND day >= ? AND day <= ?",
            {qf::shiftDay(lastDay(), -29), lastDay()});
}
void BM_ScanUsage(benchmark::State& state)
{
    runScan(state,
            "SELECT * FROM DailyBreakdown WHERE appleID = ? AND metric IN ('sessions.version', "
            "'sessionSeconds.version', 'installs.version', 'deletions.version', 'crashes.version', "
            "'downloads.device') AND day >= ? AND day <= ?",
            "SELECT * FROM DailyBreakdown WHERE appleID IN (SELECT appleID FROM TrackedApp) AND metric IN "
            "('sessions.version', 'sessionSeconds.version', 'installs.version', 'deletions.version', "
            "'crashes.version', 'downloads.device') AND day >= ? AND day <= ?",
            {qf::shiftDay(lastDay(), -29), lastDay()});
}

#define QF_BOTH(name) BENCHMARK(name)->ArgName("one_app")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)

QF_BOTH(BM_Reviews);
QF_BOTH(BM_ScanReviews);
QF_BOTH(BM_Ratings);
QF_BOTH(BM_ScanRatings);
QF_BOTH(BM_SalesSummary);
QF_BOTH(BM_ScanSales);
QF_BOTH(BM_Subscriptions);
QF_BOTH(BM_ScanSubscriptions);
QF_BOTH(BM_ConversionFunnel);
QF_BOTH(BM_ConversionFunnelByTerritory);
QF_BOTH(BM_ScanFunnel);
QF_BOTH(BM_AppUsage);
QF_BOTH(BM_ScanUsage);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
