/*
 * Holds the demo account's fixed facts, keyed by app, by app and version, or by purchase. Tables
 * without dates are plain constants; the price tables are worked out from a day key by builders
 * that take the day as an argument, and the accessors supply the current one. The listing caches
 * are then gathered from these accessors, while the territory weights feed the splitting of sales.
 */
#include "demo/DemoTables.h"

#include "platform/Clock.h"
#include "store/DayKey.h"

#include <QHash>

namespace qf {

namespace {

QString demoURL(const char* path)
{
    // The host has no slash at its end, so each path must begin with one.
    return QLatin1String(kDemoListingHost) + QLatin1String(path);
}

// The position gives each field its meaning, so the order must stay. Amounts are text, which keeps
// them as written, such as the last zero of "29.90".
QStringList priceEntry(const QString& day, const char* price, const char* currency, const char* proceeds)
{
    return {day, QLatin1String(price), QLatin1String(currency), QLatin1String(proceeds)};
}

QString todayAtFirstUse()
{
    return dayFormatter().format(currentTime());
}

} // namespace

// Two territories have a price change in the past: US drops from 4.99 to 3.49 six days before
// today, and JP from 800 to 600 twenty days before. The others have a single price that starts
// today. Where there are two entries, the older comes first.
PriceHistory buildDemoIAPPrices(const QString& today)
{
    const QString longAgo = shiftDay(today, -200);
    QHash<QString, QList<QStringList>> territories;
    territories.insert(QStringLiteral("US"), {priceEntry(longAgo, "4.99", "USD", "4.24"),
                                              priceEntry(shiftDay(today, -6), "3.49", "USD", "2.97")});
    territories.insert(QStringLiteral("DE"), {priceEntry(today, "4.99", "EUR", "3.57")});
    territories.insert(QStringLiteral("GB"), {priceEntry(today, "4.99", "GBP", "3.49")});
    territories.insert(QStringLiteral("JP"), {priceEntry(longAgo, "800", "JPY", "580"),
                                              priceEntry(shiftDay(today, -20), "600", "JPY", "435")});
    territories.insert(QStringLiteral("FR"), {priceEntry(today, "4.99", "EUR", "3.53")});
    territories.insert(QStringLiteral("BR"), {priceEntry(today, "29.90", "BRL", "21.24")});
    return {{QStringLiteral("910000003"), territories}};
}

// Three days from today US goes back to 4.99, the price it had before the drop, so the lower price
// has both a start and an end. No other territory has a change ahead.
NextPrices buildDemoIAPPricesNext(const QString& today)
{
    QHash<QString, QStringList> territories;
    territories.insert(QStringLiteral("US"), priceEntry(shiftDay(today, 3), "4.99", "USD", "4.24"));
    return {{QStringLiteral("910000003"), territories}};
}

const DraftTitles& demoDraftTitles()
{
    static const DraftTitles table{
        {QStringLiteral("900000002"),
         {
             {QStringLiteral("en-US"),
              {QStringLiteral("Photo Fix: Background Eraser"), QStringLiteral("Cutout & Transparent PNG Maker")}},
             {QStringLiteral("it"), {QStringLiteral("Photo Fix: Sfondo"), QStringLiteral("Ritaglio e PNG trasparente")}},
         }},
    };
    return table;
}

const ListingURLs& demoListingURLs()
{
    static const ListingURLs table = [] {
        const QString support = demoURL("/support");
        // The empty string holds the marketing address's place; without it the support address
        // would move to the first position and be read as the marketing one.
        const QStringList noMarketing{QString(), support};
        const QStringList photoFix{demoURL("/photo-fix"), support};
        ListingURLs urls;
        for (const char* locale : {"en-US", "it", "ja"}) {
            // Keys join the app's id and the version with a hyphen. Version 2.1 has no marketing
            // address and 2.2 has one, so the two differ in that address for each of these
            // locales.
            urls[QStringLiteral("900000002-2.1")].insert(QLatin1String(locale), noMarketing);
            urls[QStringLiteral("900000002-2.2")].insert(QLatin1String(locale), photoFix);
        }
        urls[QStringLiteral("900000001-1.3")].insert(QStringLiteral("en-US"), {demoURL("/habit-garden"), support});
        return urls;
    }();
    return table;
}

const ListingAssets& demoListingAssets()
{
    static const ListingAssets table = [] {
        // Counts per kind and display: six phone shots, three tablet shots and one video. The
        // smaller set below has the phone shots alone.
        const QMap<QString, qint64> full{
            {QStringLiteral("shot:APP_IPHONE_67"), 6},
            {QStringLiteral("shot:APP_IPAD_PRO_3GEN_129"), 3},
            {QStringLiteral("video:IPHONE_65"), 1},
        };
        const QMap<QString, qint64> phoneOnly{{QStringLiteral("shot:APP_IPHONE_67"), 6}};
        ListingAssets assets;
        // "it" is present with an empty map, which is a locale without assets rather than an
        // unknown one. In 2.2 it gains the phone shots, and "de-DE" is added.
        assets[QStringLiteral("900000002-2.1")] = {
            {QStringLiteral("en-US"), full},
            {QStringLiteral("it"), {}},
            {QStringLiteral("ja"), phoneOnly},
        };
        assets[QStringLiteral("900000002-2.2")] = {
            {QStringLiteral("en-US"), full},
            {QStringLiteral("it"), phoneOnly},
            {QStringLiteral("ja"), phoneOnly},
            {QStringLiteral("de-DE"), phoneOnly},
        };
        return assets;
    }();
    return table;
}

const CategoriesByApp& demoAppCategories()
{
    // Each entry is a first and a second category. The empty string keeps the second place for an
    // app that has none; the draft table fills that place for the same app.
    static const CategoriesByApp table{
        {QStringLiteral("900000001"), {QStringLiteral("HEALTH_AND_FITNESS"), QStringLiteral("PRODUCTIVITY")}},
        {QStringLiteral("900000002"), {QStringLiteral("PHOTO_AND_VIDEO"), QString()}},
    };
    return table;
}

const CategoriesByApp& demoDraftCategories()
{
    static const CategoriesByApp table{
        {QStringLiteral("900000002"), {QStringLiteral("PHOTO_AND_VIDEO"), QStringLiteral("GRAPHICS_AND_DESIGN")}},
    };
    return table;
}

const PriceHistory& demoIAPPrices()
{
    // The day is read once, so the table keeps its dates even when the process runs past midnight.
    static const PriceHistory table = buildDemoIAPPrices(todayAtFirstUse());
    return table;
}

const NextPrices& demoIAPPricesNext()
{
    static const NextPrices table = buildDemoIAPPricesNext(todayAtFirstUse());
    return table;
}

const DemoAnalyticsStates& demoAnalyticsStates()
{
    static const DemoAnalyticsStates table{
        {QStringLiteral("900000001"), QStringLiteral("on")},
        {QStringLiteral("900000002"), QStringLiteral("on")},
        {QStringLiteral("900000003"), QStringLiteral("off")},
    };
    return table;
}

const DemoSubjects& demoSuggestionRecords()
{
    // The subjects here are territory codes. "MX" is not among the territories the demo sells to.
    static const DemoSubjects table{
        {QStringLiteral("900000002|listing.searchWords#demo"), {QStringLiteral("JP"), QStringLiteral("DE")}},
        {QStringLiteral("900000001|listing.searchWords#early"), {QStringLiteral("MX")}},
    };
    return table;
}

ListingCaches demoListingCaches()
{
    // The values are matched to the fields by position. Both category tables have the same type,
    // so swapping them would still compile and quietly exchange current and draft categories.
    return {demoIAPPrices(),     demoIAPPricesNext(),   demoListingURLs(),    demoListingAssets(),
            demoAppCategories(), demoDraftCategories(), demoDraftTitles()};
}

const TerritoryWeights& demoTerritories()
{
    // The weights add up to 1. Order counts as well: splitByWeights gives its last entry whatever
    // is left, here "BR".
    static const TerritoryWeights table{
        {QStringLiteral("US"), 0.40}, {QStringLiteral("DE"), 0.15}, {QStringLiteral("GB"), 0.12},
        {QStringLiteral("JP"), 0.12}, {QStringLiteral("FR"), 0.11}, {QStringLiteral("BR"), 0.10},
    };
    return table;
}

const TerritoryWeights& demoIAPTerritories()
{
    // Filtered from the full list, so a changed weight carries over. What remains adds up to 0.90,
    // and splitByWeights divides by that sum, so US gets 0.40 / 0.90, about 44 percent. "FR" is
    // now last and takes the remainder.
    static const TerritoryWeights table = [] {
        TerritoryWeights weights;
        for (const TerritoryWeight& entry : demoTerritories())
            if (entry.territory != QLatin1String("BR"))
                weights.append(entry);
        return weights;
    }();
    return table;
}

} // namespace qf
