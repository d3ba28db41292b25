/*
 * Times the portfolio roll-up over a synthetic account held in memory: all periods in one call,
 * and each period in a call of its own. Both benchmarks read the same constant inputs, built by
 * the first call to inputs() before a timed loop starts, so the cost of making over a million rows
 * stays out of the figures. The rows come from arithmetic on app, day and currency indexes, which
 * makes runs comparable.
 */
#include "fx/RateTable.h"
#include "insight/PortfolioOverview.h"
#include "store/DayKey.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QStringList>

#include <vector>

// The four roll-ups of a large account: 50 apps × 1,095 days, 20 sales rows per app-day in 10
// currencies, rates on weekdays, session rows every day.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
const QString kFirstDay = QStringLiteral("2022-06-01");

struct Inputs {
    qf::Rows<qf::TrackedApp> apps;
    qf::Rows<qf::SalesRow> sales;
    qf::Rows<qf::RatingSnapshot> ratings;
    qf::Rows<qf::SubscriptionDay> subscriptionDays;
    qf::Rows<qf::SubscriptionEvent> events;
    qf::Rows<qf::DailyBreakdown> sessions;
    qf::FX::RateTable rates;
    QString today;
};

// Built once; texts that repeat share their storage, as the store's readers hand them out.
const Inputs& inputs()
{
    static const Inputs in = [] {
        Inputs in;
        QStringList days;
        for (int d = 0; d < kDays; ++d)
            days << qf::shiftDay(kFirstDay, d);
        // The day after the last one with data: the rows end on 2025-05-30 and today is
        // 2025-05-31.
        in.today = qf::shiftDay(days.last(), 1);

        const QStringList currencies{"USD", "EUR", "GBP", "JPY", "CAD", "AUD", "CHF", "SEK", "NOK", "DKK"};
        const QStringList countries{"US", "DE", "GB", "JP", "CA", "AU", "CH", "SE", "NO", "DK"};
        const QString downloadType = QStringLiteral("1F");
        const QString purchaseType = QStringLiteral("IA1");
        const QString version = QStringLiteral("1.0");
        const QString sessionsMetric = QStringLiteral("sessions.version");

        std::vector<qf::FXRate> rateRows;
        // Starts ten days early, so that rates exist from before the first sale.
        for (int d = -10; d < kDays; ++d) {
            const QString day = qf::shiftDay(kFirstDay, d);
            // Qt numbers Saturday 6 and Sunday 7. Weekend sales thus have no rate of their own
            // day.
            if (QDate::fromString(day, Qt::ISODate).dayOfWeek() > 5)
                continue;
            // Starts at 1 because currency 0 is USD, the base. On 2022-06-02 (d = 1) EUR gets 0.5
            // + 1 + 0.01 = 1.51; the values stay above zero for the negative days as well.
            for (int c = 1; c < currencies.size(); ++c)
                rateRows.emplace_back("USD", currencies[c], day, 0.5 + c + (d % 7) / 100.0);
        }
        in.rates = qf::FX::table(QStringLiteral("USD"), rateRows);

        // 50 × 1,095 × 20 = 1,095,000 entries, reserved so that the vector doesn't move while it
        // grows.
        in.sales.reserve(std::size_t(kApps) * kDays * 20);
        for (int a = 0; a < kApps; ++a) {
            const QString appleID = QString::number(1'500'000'000 + a);
            in.apps.push_back(std::make_shared<qf::TrackedApp>(appleID, "com.example." + appleID, "App " + appleID));
            in.ratings.push_back(std::make_shared<qf::RatingSnapshot>(appleID, days.last(), 4.5, 100 + a));
            // Rows are added app by app with days rising inside each app, so the whole list is not
            // in day order.
            for (int d = 0; d < kDays; ++d) {
                const QString& day = days[d];
                // Between 10 and 14, shifting with day and app: app 2 on day 1 gets 10 + 9 % 5 =
                // 14.
                const int level = 10 + (d * 7 + a) % 5;
                for (int c = 0; c < currencies.size(); ++c) {
                    auto download = std::make_shared<qf::SalesRow>(appleID, day, version, downloadType, currencies[c],
                                                                   level + c, 0.0);
                    download->country = countries[c];
                    in.sales.push_back(download);
                    // Proceeds are for all units of the row: on day 1 currency 1 sells 3 units for
                    // 0.7 × 2 × 3 = 4.2.
                    auto purchase = std::make_shared<qf::SalesRow>(appleID, day, version, purchaseType, currencies[c],
                                                                   1 + (d + c) % 3, 0.7 * (1 + c) * (1 + (d + c) % 3));
                    purchase->country = countries[c];
                    // One purchase row in 40 also carries a refund of one unit, with negative
                    // units and proceeds. On day 40 currency 0 has 2 units for 1.4 and gives 0.7
                    // back.
                    if ((d + c) % 40 == 0) {
                        purchase->refundUnits = -1;
                        purchase->refundProceeds = -0.7 * (1 + c);
                    }
                    in.sales.push_back(purchase);
                }
                in.sessions.push_back(
                    std::make_shared<qf::DailyBreakdown>(appleID, day, sessionsMetric, version, 50 + level));
                // Ten of the 50 apps have subscriptions. As a is a multiple of 5 here, a % 10 is 0
                // or 5, so their currency is USD or AUD.
                if (a % 5 == 0) {
                    in.subscriptionDays.push_back(std::make_shared<qf::SubscriptionDay>(
                        appleID, day, "yearly", "Yearly", "US", currencies[a % 10], 100 + d, 3, 2, 1, 0, 99.0 + d));
                    in.events.push_back(std::make_shared<qf::SubscriptionEvent>(
                        appleID, day, "yearly", "Yearly", d % 3 == 0 ? "Cancel" : "Subscribe", "", "", "", "US", 2));
                }
            }
        }
        return in;
    }();
    return in;
}

void BM_FourPeriods(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        auto all = qf::PortfolioOverview::computeAll(in.apps, in.sales, in.ratings, in.subscriptionDays, in.events,
                                                     in.sessions, in.rates, in.today);
        benchmark::DoNotOptimize(all);
    }
    state.counters["sales_rows"] = double(in.sales.size());
}
// Wall time, since the default CPU time counts just the benchmark's own thread and would miss work
// done on others.
BENCHMARK(BM_FourPeriods)->Unit(benchmark::kMillisecond)->UseRealTime();

// One period alone, ordering the rows by day as well.
void BM_OnePeriod(benchmark::State& state)
{
    const Inputs& in = inputs();
    // The argument, 0 to 3 from DenseRange, is an index into allPeriods(), which must hold at
    // least four entries.
    const auto period = qf::allPeriods().at(state.range(0));
    for (auto _ : state) {
        auto overview = qf::PortfolioOverview::compute(period, in.apps, in.sales, in.ratings, in.subscriptionDays,
                                                       in.events, in.sessions, in.rates, in.today);
        benchmark::DoNotOptimize(overview);
    }
}
BENCHMARK(BM_OnePeriod)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
