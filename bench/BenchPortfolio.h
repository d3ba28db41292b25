/*
 * Builds a synthetic account in memory from nothing but an app count and a day count, with no
 * randomness, so runs of the same size work on equal data. One pass over apps and days writes each
 * analytics figure twice, as a stored row and into a day table, and the two forms must stay equal.
 * The rate table and the release analytics are derived at the end of their inputs' loops. The
 * insert functions then hand the rows to a context, and saving is left to the caller.
 */
#pragma once

#include "fx/RateTable.h"
#include "insight/ReleaseEvents.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <vector>

// A large account for the benchmarks: `apps` apps over `days` days, 20 sales rows per app-day in
// 10 currencies, a release every 30 days, engagement and analytics rows every day, daily rates.
// Texts that repeat share their storage, as rows fetched from the store do.

namespace qf::bench {

// Both places the releases and picks the version a day's sales carry (day index / 30), so the two
// uses have to share it.
inline constexpr int kReleaseEvery = 30;
inline const QString kFirstDay = QStringLiteral("2022-06-01");

// Rows hold shared pointers, while rates are held by value.
struct Portfolio {
    Rows<TrackedApp> apps;
    Rows<AppVersion> versions;
    Rows<VersionLocalization> localizations;
    Rows<SalesRow> sales;
    Rows<DailyEngagement> engagement;
    Rows<AppInfoSnapshot> snapshots;
    // The analytics as stored rows and as the day tables they make.
    Rows<DailyBreakdown> breakdowns;
    // Keyed by Apple ID, then by day; the two below have the source or the country between them.
    QHash<QString, DayTable> productPage;
    QHash<QString, KeyedDayTables> sources;
    QHash<QString, KeyedDayTables> territories;
    // The analytics as the derived computation hands them over, by day number.
    ReleaseAnalytics analytics;
    std::vector<FXRate> rateRows;
    FX::RateTable rates;
    QDateTime now;
};

// Needs at least one day, because the clock is taken from the last entry of the day list.
inline Portfolio makePortfolio(int appCount, int dayCount)
{
    Portfolio in;
    QStringList days;
    for (int d = 0; d < dayCount; ++d)
        days << shiftDay(kFirstDay, d);
    // The clock stands at 20:00 UTC on the day after the last one: 30 days end on 2022-06-30, so
    // it reads 2022-07-01 20:00.
    in.now = QDateTime(QDate::fromString(days.last(), Qt::ISODate).addDays(1), QTime(20, 0), Qt::UTC);

    // Currencies and countries are parallel lists read with the same index, as are products and
    // product types. Keep their lengths and order in step.
    const QStringList currencies{"USD", "EUR", "GBP", "JPY", "CAD", "AUD", "CHF", "SEK", "NOK", "DKK"};
    const QStringList countries{"US", "DE", "GB", "JP", "CA", "AU", "CH", "SE", "NO", "DK"};
    const QStringList products{"pro", "tips", "yearly"};
    const QStringList productTypes{"IA1", "IA1", "IAY"};
    const QString downloadType = QStringLiteral("1F");
    const QStringList sourceKeys{"App Store search", "App Store browse", "Web referrer", "App referrer", "Unavailable"};
    const QString pageMetric = QStringLiteral("downloads.productPage");
    const QString sourceMetric = QStringLiteral("downloads.source");
    const QString territoryMetric = QStringLiteral("downloads.territory");

    // Rates begin ten days before the first sale and skip weekends, so weekend sales have no rate
    // of their own day. Day -10 is Sunday 2022-05-22, which makes Monday the 23rd the first day
    // with rates.
    for (int d = -10; d < dayCount; ++d) {
        const QString day = shiftDay(kFirstDay, d);
        if (QDate::fromString(day, Qt::ISODate).dayOfWeek() > 5)
            continue;
        // Starts at 1 because index 0 is USD, the base. The remainder is negative before the first
        // day: d = -9 and c = 1 give 1.5 - 0.02 = 1.48.
        for (int c = 1; c < currencies.size(); ++c)
            in.rateRows.emplace_back("USD", currencies[c], day, 0.5 + c + (d % 7) / 100.0);
    }
    in.rates = FX::table(QStringLiteral("USD"), in.rateRows);

    // Per app-day there are 10 downloads and 10 purchases, and 1 page, 5 source and 10 territory
    // rows. The cast comes first so that the product is not computed in int.
    in.sales.reserve(std::size_t(appCount) * dayCount * 20);
    in.breakdowns.reserve(std::size_t(appCount) * dayCount * 16);
    for (int a = 0; a < appCount; ++a) {
        const QString appleID = QString::number(1'500'000'000 + a);
        auto app = std::make_shared<TrackedApp>(appleID, "com.example." + appleID, "App " + appleID);
        // "lifetime" is in the catalog but gets no sales below.
        app->catalog = {{"pro", "Pro", false}, {"tips", "Tips", false}, {"yearly", "Yearly", true},
                        {"lifetime", "Lifetime", false}};
        in.apps.push_back(app);

        QStringList versionStrings;
        // Stops while the release day is still inside the list: 1,095 days give releases 0 to 36,
        // and the last day, 1094 / 30, also maps to 36.
        for (int r = 0; r * kReleaseEvery < dayCount; ++r) {
            const QString versionID = appleID + "-v" + QString::number(r);
            versionStrings << QStringLiteral("1.%1").arg(r);
            auto version = std::make_shared<AppVersion>(versionID, appleID, versionStrings.last(), "READY_FOR_SALE");
            version->createdDate = QDateTime(QDate::fromString(days[r * kReleaseEvery], Qt::ISODate), QTime(9, 0), Qt::UTC);
            in.versions.push_back(version);
            for (const char* locale : {"en-US", "de-DE"}) {
                // The second keyword cycles through 0, 1 and 2, so consecutive releases differ in
                // it.
                in.localizations.push_back(std::make_shared<VersionLocalization>(
                    versionID + locale, versionID, locale, QStringLiteral("notes,%1").arg(r % 3), QString(), QString(),
                    "About"));
            }
            // Every third release, 90 days apart, records a new app name eleven hours after the
            // version's creation time.
            if (r % 3 == 0) {
                in.snapshots.push_back(std::make_shared<AppInfoSnapshot>(
                    appleID, "en-US", QStringLiteral("App %1").arg(r), "Notes",
                    QDateTime(QDate::fromString(days[r * kReleaseEvery], Qt::ISODate), QTime(20, 0), Qt::UTC)));
            }
        }

        // These references point into the hashes, so nothing may be added to the three outer
        // hashes until this app is finished.
        DayTable& productPage = in.productPage[appleID];
        KeyedDayTables& sources = in.sources[appleID];
        KeyedDayTables& territories = in.territories[appleID];
        for (int d = 0; d < dayCount; ++d) {
            const QString& day = days[d];
            const QString& version = versionStrings[d / kReleaseEvery];
            // Runs from 10 to 26: a step of 3 per release, repeating after five releases, plus a
            // daily ripple of 0 to 4. Day 65 of app 2 gives 10 + 6 + 2 = 18.
            const int level = 10 + (d / kReleaseEvery) % 5 * 3 + (d * 7 + a) % 5;
            for (int c = 0; c < currencies.size(); ++c) {
                auto download =
                    std::make_shared<SalesRow>(appleID, day, version, downloadType, currencies[c], level + c, 0.0);
                download->country = countries[c];
                in.sales.push_back(download);
                // The product and the quantity come from the same remainder, so "pro" always sells
                // 1, "tips" 2 and "yearly" 3. For c = 2 and d = 3 that is "yearly" with 3 and 0.7
                // × 3 × 3 = 6.3.
                const int p = (c + d) % 3;
                auto purchase = std::make_shared<SalesRow>(appleID, day, version, productTypes[p], currencies[c],
                                                           1 + (d + c) % 3, 0.7 * (1 + c) * (1 + (d + c) % 3));
                purchase->product = products[p];
                purchase->productName = products[p];
                purchase->country = countries[c];
                in.sales.push_back(purchase);
            }
            in.engagement.push_back(
                std::make_shared<DailyEngagement>(appleID, day, 1000 + level * 10, 300 + level, 200 + level));
            productPage.insert(day, level / 2);
            in.breakdowns.push_back(std::make_shared<DailyBreakdown>(appleID, day, pageMetric, QString(), level / 2));
            for (int s = 0; s < sourceKeys.size(); ++s) {
                // Integer division: level 18 gives 18, 9, 6, 4 and 3 over the five sources.
                sources[sourceKeys[s]].insert(day, level / (s + 1));
                in.breakdowns.push_back(
                    std::make_shared<DailyBreakdown>(appleID, day, sourceMetric, sourceKeys[s], level / (s + 1)));
            }
            for (int c = 0; c < countries.size(); ++c) {
                // Equal to the count of the download row for the same country and day.
                territories[countries[c]].insert(day, level + c);
                in.breakdowns.push_back(
                    std::make_shared<DailyBreakdown>(appleID, day, territoryMetric, countries[c], level + c));
            }
        }
    }
    // Has to follow the app loop, which fills the three tables it reads.
    in.analytics = ReleaseAnalytics::fromDayTables(in.productPage, in.sources, in.territories);
    return in;
}

template <class T>
void insertAll(ModelContext& context, const Rows<T>& rows)
{
    for (const auto& row : rows)
        context.insert(row);
}

// Every stored row of the portfolio, unsaved.
inline void insertPortfolio(ModelContext& context, const Portfolio& in)
{
    insertAll(context, in.apps);
    insertAll(context, in.versions);
    insertAll(context, in.localizations);
    insertAll(context, in.sales);
    insertAll(context, in.engagement);
    insertAll(context, in.snapshots);
    insertAll(context, in.breakdowns);
    // Rates are held by value, so each needs a shared copy of its own to be inserted.
    for (const FXRate& rate : in.rateRows)
        context.insert(std::make_shared<FXRate>(rate));
}

} // namespace qf::bench
