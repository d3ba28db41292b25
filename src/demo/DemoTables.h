#pragma once

#include "demo/DemoRandom.h"
#include "derived/DerivedCaches.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a demo run reads in place of the caches a sync keeps in the settings: store-listing facts,
// in-app purchase prices, the analytics state and the suggestion subjects of the demo account.
// Each table has the shape of the cache it replaces (see derived/DerivedCaches.h), so that the
// derived computation takes it as it is.
// Each accessor builds its table once, on first use (safe from any thread), and keeps it for the
// life of the process; the two price tables take today's day key at that moment.

namespace qf {

// "analyticsState": Apple ID → "on" / "off".
using DemoAnalyticsStates = QMap<QString, QString>;
// "suggestionSubjects": "<appleID>|<rule key>" → the subjects the suggestion was about.
using DemoSubjects = QMap<QString, QStringList>;

// The listing addresses' host; only their paths mean anything.
inline constexpr char kDemoListingHost[] = "https://example.com";

// Pure builders of the two tables that hold day keys.
// Entries are [start day, price, currency, proceeds].
PriceHistory buildDemoIAPPrices(const QString& today);
NextPrices buildDemoIAPPricesNext(const QString& today);

const DraftTitles& demoDraftTitles();
const ListingURLs& demoListingURLs(); // [marketing address or "", support address]
const ListingAssets& demoListingAssets();
const CategoriesByApp& demoAppCategories();
const CategoriesByApp& demoDraftCategories();
const PriceHistory& demoIAPPrices();
const NextPrices& demoIAPPricesNext();
const DemoAnalyticsStates& demoAnalyticsStates();
const DemoSubjects& demoSuggestionRecords();

// The seven tables above together, as a demo run's derived computation reads them in place of the
// settings (a DemoCacheSource).
ListingCaches demoListingCaches();

// The territories sales go to, in order, and the same list without "BR" for the one-time unlock.
const TerritoryWeights& demoTerritories();
const TerritoryWeights& demoIAPTerritories();

} // namespace qf
