/*
 * Builds one fixed set of store rows for two apps and hands it back gathered in a single struct.
 * writeFixture walks days 0 to 150, takes each day's version string from alphaVersion or
 * betaVersion, and saves the context once at the end. readFixture fetches the rows from a context
 * and regroups the breakdown rows into day tables per app, so it finds nothing unless writeFixture
 * has run first. The amounts are plain constants that step at a release day, so an expected
 * average can be worked out by hand.
 */
#pragma once

#include "fx/RateTable.h"
#include "insight/InsightTypes.h"
#include "insight/ReleaseMeasures.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

// The sales history the insight tests share, written into a real store and read back.

namespace qf::test {

// Two apps over 151 days, 2025-01-01 (day 0) to 2025-05-31 (day 150, yesterday).
//   Alpha (100): 1.0 from day 0, 1.1 from day 59 (downloads double), 1.2 from day 120 (they
//   fall by a quarter), 1.3 first sold yesterday, 2.0 never sold. Proceeds in USD and EUR.
//   Beta (200): sells from day 31 in JPY, which has no rate; 3.0 from day 31, 3.1 twice (two
//   versions with one version string) from day 99 and 3.2 from day 102.
inline const QString kFirstDay = QStringLiteral("2025-01-01");
inline const QDateTime kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC); // 05:00 in California
inline const QString kAlpha = QStringLiteral("100");
inline const QString kBeta = QStringLiteral("200");

// Turns a day number into a store day key by shifting from kFirstDay: 59 gives 2025-03-01 and 120
// gives 2025-05-01.
inline QString day(qint64 d)
{
    return shiftDay(kFirstDay, d);
}

inline QString alphaVersion(qint64 d)
{
    // Day 150 has to be tested first, because the chain below would call it 1.2. So 1.2 covers
    // days 120 to 149.
    if (d == 150)
        return QStringLiteral("1.3");
    return d < 59 ? QStringLiteral("1.0") : d < 120 ? QStringLiteral("1.1") : QStringLiteral("1.2");
}

inline QString betaVersion(qint64 d)
{
    // 3.1 covers just days 99 to 101. A sale carries the version string and not an id, so these
    // sales fit both b31 and b31x.
    return d < 99 ? QStringLiteral("3.0") : d < 102 ? QStringLiteral("3.1") : QStringLiteral("3.2");
}

struct FixtureInputs
{
    Rows<TrackedApp> apps;
    Rows<AppVersion> versions;
    Rows<VersionLocalization> localizations;
    Rows<SalesRow> sales;
    Rows<DailyEngagement> engagement;
    Rows<AppInfoSnapshot> snapshots;
    // App id, then day, then count; the key of the stored row plays no part.
    QHash<QString, DayTable> productPage;
    // App id, then source name, then day. A day without a row has no entry, which is not the same
    // as an entry of 0.
    QHash<QString, KeyedDayTables> sources;
    QHash<QString, KeyedDayTables> territories;
    FX::RateTable rates;
};

// Inserts one row and leaves saving to the caller. Without a product both product fields stay
// empty; with one, the name is "Pro" whatever the id, so Beta's "plus" is named "Pro" too.
inline void addSale(ModelContext& context, const QString& app, qint64 d, const QString& version,
                    const QString& type, const QString& currency, const QString& country, qint64 units,
                    double proceeds, const QString& product = QString())
{
    auto row = std::make_shared<SalesRow>(app, day(d), version, type, currency, units, proceeds);
    row->country = country;
    row->product = product;
    row->productName = product.isEmpty() ? QString() : QStringLiteral("Pro");
    context.insert(row);
}

inline void writeFixture(ModelContext& context)
{
    auto alpha = std::make_shared<TrackedApp>(kAlpha, QStringLiteral("com.alpha"), QStringLiteral("Alpha"));
    // Of these two only "pro" is sold below; "gold" stays a catalog entry without sales.
    alpha->catalog = {{"pro", "Pro", false}, {"gold", "Gold", true}};
    context.insert(alpha);
    context.insert(std::make_shared<TrackedApp>(kBeta, QStringLiteral("com.beta"), QStringLiteral("Beta")));

    const auto version = [&](const char* id, const QString& app, const char* string) {
        context.insert(std::make_shared<AppVersion>(id, app, string, QStringLiteral("READY_FOR_SALE")));
    };
    version("a1", kAlpha, "1.0");
    version("a2", kAlpha, "1.1");
    version("a3", kAlpha, "1.2");
    // 2.0 goes in before 1.3, so the order of insertion is not the order of the versions.
    version("a4", kAlpha, "2.0");
    version("a5", kAlpha, "1.3");
    version("b30", kBeta, "3.0");
    version("b31", kBeta, "3.1");
    version("b31x", kBeta, "3.1");
    version("b32", kBeta, "3.2");

    const auto listing = [&](const char* id, const char* versionID, const char* locale,
                             const char* keywords) {
        context.insert(std::make_shared<VersionLocalization>(id, versionID, locale, keywords, QString(),
                                                             QString(), QStringLiteral("About")));
    };
    listing("l1", "a1", "en-US", "notes");
    listing("l2", "a1", "de-DE", "notizen");
    listing("l3", "a2", "en-US", "notes,todo");
    listing("l4", "a2", "de-DE", "notizen");
    listing("l5", "a2", "fr-FR", "notes");

    // One name change, seen on day 45: it belongs to 1.0's span.
    context.insert(std::make_shared<AppInfoSnapshot>(kAlpha, QStringLiteral("en-US"), QStringLiteral("Alpha"),
                                                     QStringLiteral("Notes"),
                                                     QDateTime(QDate(2025, 1, 1), QTime(20, 0), Qt::UTC)));
    context.insert(std::make_shared<AppInfoSnapshot>(kAlpha, QStringLiteral("en-US"),
                                                     QStringLiteral("Alpha Pro"), QStringLiteral("Notes"),
                                                     QDateTime(QDate(2025, 2, 15), QTime(20, 0), Qt::UTC)));

    const auto breakdown = [&](const QString& app, qint64 d, const char* metric, const char* key,
                               qint64 count) {
        context.insert(std::make_shared<DailyBreakdown>(app, day(d), metric, key, count));
    };
    for (qint64 d = 0; d <= 150; ++d) {
        // v11 stays true through 1.2 and on the last day, so the choices below must ask v12 before
        // v11.
        const bool v11 = d >= 59;
        const bool v12 = d >= 120 && d < 150;
        // With de this makes 10 units a day, then 20 from day 59 and 15 from day 120.
        const qint64 us = v12 ? 9 : v11 ? 12 : 6;
        const qint64 de = v12 ? 6 : v11 ? 8 : 4;
        const QString v = alphaVersion(d);
        if (d == 150) {
            addSale(context, kAlpha, d, v, "1F", "USD", "US", 1, 0);
        } else {
            addSale(context, kAlpha, d, v, "1F", "USD", "US", us, 0);
            addSale(context, kAlpha, d, v, "1F", "EUR", "DE", de, 0);
            addSale(context, kAlpha, d, v, "3F", "USD", "US", 3, 0);
            // The dollar part drops from 2.0 to 1.0 with 1.2 while the euro row below stays at
            // 1.0. At 0.5 euro to the dollar the day's proceeds go from 4 dollars to 3.
            addSale(context, kAlpha, d, v, "IA1", "USD", "US", 1, v12 ? 1.0 : 2.0, "pro");
            // The currency is stored here as " eur" but as "EUR" in the download row above, so
            // whatever groups by currency meets both spellings.
            addSale(context, kAlpha, d, v, "IA1", " eur", "DE", 1, 1.0, "pro");
        }
        // No engagement on days 60 to 62.
        if (d < 60 || d > 62)
            context.insert(std::make_shared<DailyEngagement>(kAlpha, day(d), 1000, v11 ? 150 : 100, 200));
        // The breakdown rows look at v11 alone and keep their 1.1 level to the end. The sources
        // still add up to 14 + 4 + 2 = 20 a day when the units sold fall to 15, and on day 150 as
        // well.
        breakdown(kAlpha, d, "downloads.productPage", "", v11 ? 8 : 5);
        breakdown(kAlpha, d, "downloads.source", "App Store search", v11 ? 14 : 6);
        breakdown(kAlpha, d, "downloads.source", "App Store browse", 4);
        if (v11)
            breakdown(kAlpha, d, "downloads.source", "Web referrer", 2);
        breakdown(kAlpha, d, "downloads.territory", "US", v11 ? 12 : 6);
        breakdown(kAlpha, d, "downloads.territory", "DE", v11 ? 8 : 4);
        breakdown(kAlpha, d, "downloads.territory", "FR", 1);
        breakdown(kAlpha, d, "downloads.territory", "GB", v11 ? 1 : 2);
        // Before day 59 JP has rows with a count of 0, while "Web referrer" has no rows at all for
        // those days.
        breakdown(kAlpha, d, "downloads.territory", "JP", v11 ? 1 : 0);

        if (d >= 31) {
            addSale(context, kBeta, d, betaVersion(d), "1F", "JPY", "JP", 3, 0);
            addSale(context, kBeta, d, betaVersion(d), "IAY", "JPY", "JP", 1, 300, "plus");
        }
        // Weekday rates only: weekend amounts take Friday's.
        if (QDate(2025, 1, 1).addDays(d).dayOfWeek() <= 5) {
            // Day 0 is a Wednesday, so rates exist from the start; day 150 is a Saturday and has
            // none of its own.
            context.insert(std::make_shared<FXRate>("USD", "EUR", day(d), 0.5));
            // This rate is quoted against the euro, so it is no direct dollar rate for Beta's yen.
            context.insert(std::make_shared<FXRate>("EUR", "JPY", day(d), 160.0));
        }
    }
    context.save();
}

inline FixtureInputs readFixture(ModelContext& context)
{
    FixtureInputs inputs;
    inputs.apps = context.fetch<TrackedApp>();
    inputs.versions = context.fetch<AppVersion>();
    inputs.localizations = context.fetch<VersionLocalization>();
    inputs.sales = context.fetch<SalesRow>();
    inputs.engagement = context.fetch<DailyEngagement>();
    inputs.snapshots = context.fetch<AppInfoSnapshot>();
    // Counts are assigned, not added: of two rows with the same app, key and day the later one
    // fetched would stand. writeFixture writes one row for each. Source and territory rows with an
    // empty key are left out, as are other metrics.
    for (const auto& row : context.fetch<DailyBreakdown>()) {
        if (row->metric == u"downloads.productPage")
            inputs.productPage[row->appleID][row->day] = row->count;
        else if (row->metric == u"downloads.source" && !row->key.isEmpty())
            inputs.sources[row->appleID][row->key][row->day] = row->count;
        else if (row->metric == u"downloads.territory" && !row->key.isEmpty())
            inputs.territories[row->appleID][row->key][row->day] = row->count;
    }
    inputs.rates = FX::table(QStringLiteral("USD"), context.fetch<FXRate>());
    return inputs;
}

} // namespace qf::test
