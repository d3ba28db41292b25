#include "fx/RateTable.h"
#include "insight/ReleaseEvents.h"
#include "store/DayKey.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <vector>

// The release assembly over a large account: 50 apps × 1,095 days, 20 sales rows per app-day
// in 10 currencies, a release every 30 days, engagement and analytics rows every day.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
constexpr int kReleaseEvery = 30;
const QString kFirstDay = QStringLiteral("2022-06-01");

struct Inputs {
    qf::Rows<qf::TrackedApp> apps;
    qf::Rows<qf::AppVersion> versions;
    qf::Rows<qf::VersionLocalization> localizations;
    qf::Rows<qf::SalesRow> sales;
    qf::Rows<qf::DailyEngagement> engagement;
    qf::Rows<qf::AppInfoSnapshot> snapshots;
    QHash<QString, qf::DayTable> productPage;
    QHash<QString, qf::KeyedDayTables> sources;
    QHash<QString, qf::KeyedDayTables> territories;
    // The analytics as the derived computation hands them over, by day number.
    qf::ReleaseAnalytics analytics;
    qf::FX::RateTable rates;
    QDateTime now;
};

// Built once; texts that repeat share their storage, as the store's readers hand them out.
const Inputs& inputs()
{
    static const Inputs in = [] {
        Inputs in;
        QStringList days;
        for (int d = 0; d < kDays; ++d)
            days << qf::shiftDay(kFirstDay, d);
        in.now = QDateTime(QDate::fromString(days.last(), Qt::ISODate).addDays(1), QTime(20, 0), Qt::UTC);

        const QStringList currencies{"USD", "EUR", "GBP", "JPY", "CAD", "AUD", "CHF", "SEK", "NOK", "DKK"};
        const QStringList countries{"US", "DE", "GB", "JP", "CA", "AU", "CH", "SE", "NO", "DK"};
        const QStringList products{"pro", "tips", "yearly"};
        // Repeated texts share one storage, as rows fetched from the store do.
        const QStringList productTypes{"IA1", "IA1", "IAY"};
        const QString downloadType = QStringLiteral("1F");
        const QStringList sourceKeys{"App Store search", "App Store browse", "Web referrer", "App referrer",
                                     "Unavailable"};

        std::vector<qf::FXRate> rateRows;
        for (int d = -10; d < kDays; ++d) {
            const QString day = qf::shiftDay(kFirstDay, d);
            if (QDate::fromString(day, Qt::ISODate).dayOfWeek() > 5)
                continue;
            for (int c = 1; c < currencies.size(); ++c)
                rateRows.emplace_back("USD", currencies[c], day, 0.5 + c + (d % 7) / 100.0);
        }
        in.rates = qf::FX::table(QStringLiteral("USD"), rateRows);

        in.sales.reserve(std::size_t(kApps) * kDays * 20);
        for (int a = 0; a < kApps; ++a) {
            const QString appleID = QString::number(1'500'000'000 + a);
            auto app = std::make_shared<qf::TrackedApp>(appleID, "com.example." + appleID, "App " + appleID);
            app->catalog = {{"pro", "Pro", false}, {"tips", "Tips", false}, {"yearly", "Yearly", true},
                            {"lifetime", "Lifetime", false}};
            in.apps.push_back(app);

            QStringList versionStrings;
            for (int r = 0; r * kReleaseEvery < kDays; ++r) {
                const QString versionID = appleID + "-v" + QString::number(r);
                versionStrings << QStringLiteral("1.%1").arg(r);
                in.versions.push_back(std::make_shared<qf::AppVersion>(versionID, appleID, versionStrings.last(),
                                                                       "READY_FOR_SALE"));
                for (const char* locale : {"en-US", "de-DE"}) {
                    in.localizations.push_back(std::make_shared<qf::VersionLocalization>(
                        versionID + locale, versionID, locale, QStringLiteral("notes,%1").arg(r % 3), QString(),
                        QString(), "About"));
                }
                if (r % 3 == 0) {
                    in.snapshots.push_back(std::make_shared<qf::AppInfoSnapshot>(
                        appleID, "en-US", QStringLiteral("App %1").arg(r), "Notes",
                        QDateTime(QDate::fromString(days[r * kReleaseEvery], Qt::ISODate), QTime(20, 0), Qt::UTC)));
                }
            }

            qf::DayTable& productPage = in.productPage[appleID];
            qf::KeyedDayTables& sources = in.sources[appleID];
            qf::KeyedDayTables& territories = in.territories[appleID];
            for (int d = 0; d < kDays; ++d) {
                const QString& day = days[d];
                const QString& version = versionStrings[d / kReleaseEvery];
                const int level = 10 + (d / kReleaseEvery) % 5 * 3 + (d * 7 + a) % 5;
                for (int c = 0; c < currencies.size(); ++c) {
                    auto download = std::make_shared<qf::SalesRow>(appleID, day, version, downloadType, currencies[c],
                                                                   level + c, 0.0);
                    download->country = countries[c];
                    in.sales.push_back(download);
                    const int p = (c + d) % 3;
                    auto purchase = std::make_shared<qf::SalesRow>(appleID, day, version, productTypes[p],
                                                                   currencies[c], 1 + (d + c) % 3,
                                                                   0.7 * (1 + c) * (1 + (d + c) % 3));
                    purchase->product = products[p];
                    purchase->productName = products[p];
                    purchase->country = countries[c];
                    in.sales.push_back(purchase);
                }
                in.engagement.push_back(
                    std::make_shared<qf::DailyEngagement>(appleID, day, 1000 + level * 10, 300 + level, 200 + level));
                productPage.insert(day, level / 2);
                for (int s = 0; s < sourceKeys.size(); ++s)
                    sources[sourceKeys[s]].insert(day, level / (s + 1));
                for (int c = 0; c < countries.size(); ++c)
                    territories[countries[c]].insert(day, level + c);
            }
        }
        in.analytics = qf::ReleaseAnalytics::fromDayTables(in.productPage, in.sources, in.territories);
        return in;
    }();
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
