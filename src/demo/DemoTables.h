#pragma once

#include "demo/DemoRandom.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a demo run reads in place of the caches a sync keeps in the settings: store-listing facts,
// in-app purchase prices, the analytics state and the suggestion subjects of the demo account.
// Each table has the shape of the cache it replaces, so that the readers take it as it is.
// Each accessor builds its table once, on first use (safe from any thread), and keeps it for the
// life of the process; the two price tables take today's day key at that moment.

namespace qf {

// "draftTitles": Apple ID → locale → [name, subtitle] of the listing in preparation.
using DemoDraftTitles = QMap<QString, QMap<QString, QStringList>>;
// "listingURLs": version id → locale → [marketing address, support address] ("" for none).
using DemoListingURLs = QMap<QString, QMap<QString, QStringList>>;
// "listingAssets": version id → locale → asset key ("shot:…", "video:…") → count.
using DemoListingAssets = QMap<QString, QMap<QString, QMap<QString, qint64>>>;
// "appCategories", "draftCategories": Apple ID → [primary, secondary] ("" for none).
using DemoCategories = QMap<QString, QStringList>;
// "iapPrices": product id → territory → entries oldest first, [start day, price, currency,
// proceeds] with amounts as decimal text.
using DemoPriceHistory = QHash<QString, QHash<QString, QList<QStringList>>>;
// "iapPricesNext": product id → territory → the scheduled entry, as above.
using DemoNextPrices = QHash<QString, QHash<QString, QStringList>>;
// "analyticsState": Apple ID → "on" / "off".
using DemoAnalyticsStates = QMap<QString, QString>;
// "suggestionSubjects": "<appleID>|<rule key>" → the subjects the suggestion was about.
using DemoSubjects = QMap<QString, QStringList>;

// The listing addresses' host; only their paths mean anything.
inline constexpr char kDemoListingHost[] = "https://example.com";

// Pure builders of the two tables that hold day keys.
DemoPriceHistory buildDemoIAPPrices(const QString& today);
DemoNextPrices buildDemoIAPPricesNext(const QString& today);

const DemoDraftTitles& demoDraftTitles();
const DemoListingURLs& demoListingURLs();
const DemoListingAssets& demoListingAssets();
const DemoCategories& demoAppCategories();
const DemoCategories& demoDraftCategories();
const DemoPriceHistory& demoIAPPrices();
const DemoNextPrices& demoIAPPricesNext();
const DemoAnalyticsStates& demoAnalyticsStates();
const DemoSubjects& demoSuggestionRecords();

// The territories sales go to, in order, and the same list without "BR" for the one-time unlock.
const TerritoryWeights& demoTerritories();
const TerritoryWeights& demoIAPTerritories();

} // namespace qf
