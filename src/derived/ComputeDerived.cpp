/*
 * Turns the stored rows into the Derived value in one pass: measurements and lifetimes first, then
 * versions, listing facts, goals, rules, draft statuses, differences and news. computeDerived
 * takes the time once, fetchDerivedInputs reads the row lists, and runDerivedStages works through
 * its stages in order, each building on what earlier ones left in Derived or in Run. Moving a
 * stage can therefore hand it empty or old data. A failed read doesn't stop the pass, but it keeps
 * the remembered live versions and the suggestion records from being updated.
 */
#include "derived/ComputeDerived.h"

#include "derived/DerivedTables.h"
#include "derived/DraftRun.h"
#include "derived/ListingDiffs.h"
#include "derived/ListingFacts.h"
#include "derived/NewsBuilder.h"
#include "derived/ReleaseAnalytics.h"
#include "derived/RuleInputs.h"
#include "derived/StoreFetches.h"
#include "derived/SuggestionRecords.h"
#include "derived/VersionMoments.h"
#include "derived/VersionTables.h"
#include "fx/RateTable.h"
#include "insight/AppOrder.h"
#include "insight/Lifetime.h"
#include "insight/MarketsTable.h"
#include "insight/Milestones.h"
#include "insight/PortfolioOverview.h"
#include "insight/ProductSalesTable.h"
#include "insight/ReleaseEvents.h"
#include "insight/RowGroups.h"
#include "insight/SubscriptionRows.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "rules/CountryGaps.h"
#include "rules/DraftStatuses.h"
#include "rules/Findings.h"
#include "rules/FreeAndRatings.h"
#include "rules/LinkRules.h"
#include "rules/ListingChangeRule.h"
#include "rules/MissingLocalization.h"
#include "rules/MoneyRules.h"
#include "rules/ReleasePurchases.h"
#include "rules/SearchWords.h"
#include "rules/SecondaryCategory.h"
#include "rules/SharedKeywords.h"
#include "rules/StoreAssetRules.h"
#include "rules/TextLanguage.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qf {

namespace {

// The first entry holds a list of version IDs, the second a map from version ID to live day.
// rememberLiveVersions writes both.
const QString kVersionsKnownKey = QStringLiteral("versionsKnown");
const QString kVersionLiveSeenKey = QStringLiteral("versionLiveSeen");

// What one run builds and shares between its stages, besides the value itself.
struct Run
{
    // Day key of the run's single moment; the windows of 90 and 365 days are counted back from it.
    QString today;
    FX::RateTable fxTable;
    // Read from the settings, or from the demo's own source in a demo; empty when a demo brings no
    // source.
    ListingCaches caches;
    // By Apple ID. The first row of an app gives the name; appNameTable holds the same names as a
    // hash for the builders that take one.
    QMap<QString, QString> appNames;
    QHash<QString, QString> appNameTable;
    VersionTables versions;
    // Built from the apps' versions in preparation, and live from their live ones. The links,
    // assets and names below keep the same split, and the stages that compare the two sides depend
    // on the pairs not being mixed.
    LocalizationFacts draft;
    LocalizationFacts live;
    LocaleLinks liveURLs;
    LocaleLinks draftURLs;
    LocaleAssets liveAssets;
    LocaleAssets draftAssets;
    QMap<QString, double> ipadShare;
    // Taken from the snapshots. draftNames is made later from these names and the cached draft
    // titles, so this one has to be filled first.
    LocaleNames liveNames;
    LocaleNames draftNames;
    // Counted from the sales of the last 90 days, and used by the rules on the live listing and on
    // the draft alike.
    QHash<QString, QHash<QString, qint64>> recentCountryDownloads;
    QMap<QString, Brain::LatestRelease> latestReleases;
    // One list per app, in the order the rules are called. Brain::findings reads it when the last
    // of them has been merged.
    SuggestionTable merged;
    // Made in stage 21, given draft statuses in stage 24, open to the caller's edit in the closing
    // stage, and only then stored in Derived.
    QList<Finding> findings;
    CategoryHistory categoryHistory;
    ReferrerNames referrerNames;
    ResolvableApps resolvable;
};

// Shares ownership of the list, where rowsOf only lends a reference. A null pointer becomes a new
// empty list, so whoever keeps the result needs no null check.
template <class T>
std::shared_ptr<const Rows<T>> orEmpty(const std::shared_ptr<const Rows<T>>& rows)
{
    return rows ? rows : std::make_shared<const Rows<T>>();
}

// A list that outlives the statement: a failed read leaves its pointer null.
template <class T>
const Rows<T>& rowsOf(const std::shared_ptr<const Rows<T>>& rows)
{
    static const Rows<T> empty;
    // The reference lasts only as long as someone holds the list. runDerivedStages relies on its
    // DerivedInputs for that.
    return rows ? *rows : empty;
}

// Every live version is remembered; one first seen after the very first run gets today as its
// live day. Entries of liveSeen are never removed.
void rememberLiveVersions(Derived& value, const Rows<AppVersion>& liveVersions, Settings& settings,
                          const QString& today)
{
    // When the setting yields no list of strings, the history starts empty. The list keeps the
    // order for writing back, and the set answers the lookups.
    QStringList known = shapes::strings(settings.value(kVersionsKnownKey)).value_or(QStringList{});
    QSet<QString> knownSet(known.cbegin(), known.cend());
    // Taken before the loop, which fills the set. With an empty history, three live versions are
    // only noted as known, since they may have been live for long; a fourth one on a later run is
    // new and gets that day.
    const bool hadKnown = !knownSet.isEmpty();
    for (const auto& version : liveVersions) {
        if (knownSet.contains(version->versionID))
            continue;
        if (hadKnown)
            value.liveSeen.insert(version->versionID, today);
        // Entered at once, so that an ID that occurs twice among the live versions is added to the
        // list only once.
        knownSet.insert(version->versionID);
        known.append(version->versionID);
    }
    settings.setValue(kVersionsKnownKey, shapes::toVariant(known));
    // The whole map is written, replacing the stored one. value.liveSeen must therefore already
    // hold the earlier days when the run starts, or they would be lost from the setting here.
    QVariantMap liveSeen;
    for (auto it = value.liveSeen.cbegin(); it != value.liveSeen.cend(); ++it)
        liveSeen.insert(it.key(), it.value());
    settings.setValue(kVersionLiveSeenKey, liveSeen);
    settings.sync();
}

template <class T>
QSet<QString> appsOf(const Rows<T>& rows)
{
    QSet<QString> apps;
    for (const auto& row : rows)
        apps.insert(row->appleID);
    return apps;
}

} // namespace

// Reads each list the stages need in one go, so that the stages themselves work on rows already
// fetched. A failed list stays null, and complete tells whether such a gap exists.
DerivedInputs fetchDerivedInputs(ModelContext& context, const std::function<void()>& afterFirstFetch)
{
    StoreFetches fetch(context, afterFirstFetch);
    // An optional declared outside the try block, so that the snapshot spans all the reads below
    // and ends with the function. If it can't be opened, the reads still go ahead, but the result
    // is marked incomplete.
    std::optional<ModelContext::ReadSnapshot> snapshot;
    try {
        snapshot.emplace(context);
    } catch (const std::exception& error) {
        fetch.markIncomplete("the store", error);
    }
    DerivedInputs inputs;
    // In the order the stages first need them.
    inputs.sales = fetch.all<SalesRow>();
    inputs.engagement = fetch.all<DailyEngagement>();
    inputs.breakdowns = fetch.all<DailyBreakdown>();
    inputs.rates = fetch.all<FXRate>();
    inputs.apps = fetch.all<TrackedApp>();
    inputs.versions = fetch.all<AppVersion>();
    inputs.localizations = fetch.all<VersionLocalization>();
    inputs.snapshots = fetch.all<AppInfoSnapshot>();
    inputs.subscriptionDays = fetch.all<SubscriptionDay>();
    inputs.subscriptionEvents = fetch.all<SubscriptionEvent>();
    inputs.ratings = fetch.all<RatingSnapshot>();
    inputs.reviews = fetch.all<CustomerReview>();
    // The one list read through tracked() instead of all(). It goes to reconcileSuggestionRecords
    // together with the context.
    inputs.records = fetch.tracked<SuggestionRecord>();
    // Asked last, once each read has had its chance to fail.
    inputs.complete = fetch.complete();
    return inputs;
}

// d is input as well as output: base, demo and liveSeen are read before any stage sets them, so
// the caller has to fill them. The row references made first point into in, which must outlive the
// call. A null list counts as empty, so the stages run to the end even after a failed read.
void runDerivedStages(Derived& d, const DerivedInputs& in, ModelContext& context, Settings& settings,
                      const DemoCacheSource& demoTables, const QDateTime& now,
                      const std::function<void(QList<Finding>&)>& editFindings)
{
    Run run;
    const Rows<SalesRow>& sales = rowsOf(in.sales);
    const Rows<DailyEngagement>& engagement = rowsOf(in.engagement);
    const Rows<DailyBreakdown>& breakdowns = rowsOf(in.breakdowns);
    const Rows<TrackedApp>& apps = rowsOf(in.apps);
    const Rows<AppVersion>& versions = rowsOf(in.versions);
    const Rows<VersionLocalization>& localizations = rowsOf(in.localizations);
    const Rows<AppInfoSnapshot>& snapshots = rowsOf(in.snapshots);
    const Rows<SubscriptionDay>& subscriptionDays = rowsOf(in.subscriptionDays);
    const Rows<SubscriptionEvent>& subscriptionEvents = rowsOf(in.subscriptionEvents);
    const Rows<RatingSnapshot>& ratings = rowsOf(in.ratings);
    const Rows<CustomerReview>& reviews = rowsOf(in.reviews);
    // Guards the remembered live versions only. The suggestion records depend on in.complete
    // alone, so they are reconciled in a demo too.
    const bool writes = !d.demo && in.complete;
    run.today = todayKey(now);

    // 2, 3: the analytics tables by day.
    // Each table made from the rows is dropped after its last reader, before the closing stages,
    // which hold the most at once.
    AnalyticsTables analytics = analyticsTables(breakdowns);

    // 4
    run.fxTable = FX::table(d.base, rowsOf(in.rates));

    // 5: measurements.
    d.events = buildReleaseEvents(apps, versions, localizations, sales, engagement, snapshots, analytics.release,
                                  &run.fxTable, now);
    // The release table has no reader after the events. The source downloads in the same struct
    // stay until stage 29.
    analytics.release = {};
    d.downloads = firstDownloadsByDay(sales);
    d.lifetime = buildLifetime(sales, run.fxTable);
    // Needs the lifetimes and the events, so it comes after both.
    d.orderValues = appOrderValues(d.lifetime, engagement, d.events);

    // 6, 7: subscriptions and markets complete the lifetimes in one step.
    const QHash<QString, SubscriptionSeries> subscriptionSeries = subscriptionTotals(subscriptionDays, subscriptionEvents);
    run.caches = d.demo ? (demoTables ? demoTables() : ListingCaches{}) : readListingCaches(settings);
    QHash<QString, QList<CatalogProduct>> catalogs;
    for (const auto& app : apps) {
        // An app that occurs twice keeps the catalog and the name of its first row.
        if (!catalogs.contains(app->appleID))
            catalogs.insert(app->appleID, app->catalog);
        if (!run.appNames.contains(app->appleID))
            run.appNames.insert(app->appleID, app->name);
    }
    for (auto it = run.appNames.cbegin(); it != run.appNames.cend(); ++it)
        run.appNameTable.insert(it.key(), it.value());
    const QHash<QString, Markets> markets =
        buildMarkets(sales, run.caches.iapPrices, run.caches.iapPricesNext, catalogs);
    // Read here and again in stage 28, then dropped.
    QHash<QString, Rows<DailyBreakdown>> analyticsByApp = breakdownsByApp(breakdowns);
    completeLifetime(d.lifetime, subscriptionSeries, markets, analyticsByApp);

    // 8
    d.priceChanges = priceChangesOf(apps, run.caches.iapPrices);

    // 9
    Rows<DailyBreakdown> appUse;
    for (const auto& row : breakdowns) {
        if (row->metric == u"sessions.version")
            appUse.push_back(row);
    }
    // Cleared first, so that nothing of the previous run remains; the other tables filled by
    // insertion below are emptied for the same reason.
    d.overviews.clear();
    const auto overviews = PortfolioOverview::computeAll(apps, sales, ratings, subscriptionDays, subscriptionEvents,
                                                         appUse, run.fxTable, run.today);
    // value() gives a default overview for a period that computeAll left out, so each period ends
    // up with an entry.
    for (const Period period : allPeriods())
        d.overviews.insert(period, overviews.value(period));
    d.productsPending = productsPending(sales);

    // 10: product sales over the last 365 days; every app gets an entry.
    {
        const QString since = shiftDay(run.today, -365);
        // Grouped once up front, so that the sales aren't walked again for each app.
        QHash<QString, Rows<SalesRow>> paid;
        // Rows that only refund carry no proceeds of their own but are sales all the same; only
        // rows with neither (free downloads) stay out.
        for (const auto& row : sales) {
            if (row->proceeds != 0 || row->refundProceeds != 0)
                paid[row->appleID].push_back(row);
        }
        d.products.clear();
        for (const auto& app : apps) {
            if (d.products.contains(app->appleID))
                continue;
            // An app without such rows gets an empty list from paid.value(), and with it an entry
            // that has a start day but no sales. The start day is stored beside the products, so a
            // reader can tell which window they cover.
            ProductSalesResult result =
                buildProductSales(paid.value(app->appleID), &run.fxTable, since, 365, app->catalog);
            d.products.insert(app->appleID, AppProducts{since, std::move(result.products), std::move(result.unconverted)});
        }
    }

    // 11
    run.versions = buildVersionTables(versions);
    d.nextVersion.clear();
    // The iterator leads to a pointer to the version, hence the two stars. An app with no version
    // in preparation gets no entry.
    for (auto it = run.versions.draftVersions.cbegin(); it != run.versions.draftVersions.cend(); ++it) {
        const AppVersion& version = **it;
        d.nextVersion.insert(it.key(),
                             NextVersion{version.versionString, versionStateText(version.state), version.versionID});
    }

    // 12
    run.draft = localizationFacts(localizations, run.versions.draftVersionApps, true);

    // 13: outside a demo and only when every list was read.
    if (writes)
        rememberLiveVersions(d, run.versions.liveVersions, settings, run.today);

    // 14 to 17: the listing facts.
    run.live = localizationFacts(localizations, run.versions.liveVersionApps, false);
    // Links and assets of both sides come out of the same caches; the version table passed in
    // decides which side is picked.
    run.liveURLs = linksOf(run.versions.liveVersionApps, run.caches.listingURLs);
    run.draftURLs = linksOf(run.versions.draftVersionApps, run.caches.listingURLs);
    run.liveAssets = assetsOf(run.versions.liveVersionApps, run.caches.listingAssets);
    run.draftAssets = assetsOf(run.versions.draftVersionApps, run.caches.listingAssets);
    run.ipadShare = ipadShares(breakdowns, shiftDay(run.today, -90));
    run.liveNames = liveStoreNames(snapshots);

    // 18: goals; every builder gets the base currency.
    {
        // Adds up the money of all apps by day: 3 from one app and 5 from another on the same day
        // make 8. It starts empty, so a portfolio without lifetimes has no proceeds and no first
        // sale.
        GoalMoney portfolio;
        for (const Lifetime& lifetime : std::as_const(d.lifetime)) {
            const QHash<QString, double> proceeds = dailyProceeds(lifetime.daily);
            for (auto it = proceeds.cbegin(); it != proceeds.cend(); ++it)
                portfolio.proceeds[it.key()] += it.value();
            // Day keys are compared as text, and the smallest is the earliest. An empty key would
            // sort before any day, so an app without a sale is skipped, and an empty portfolio day
            // gives way to the first real one.
            if (!lifetime.firstSaleDay.isEmpty() &&
                (portfolio.firstSale.isEmpty() || lifetime.firstSaleDay < portfolio.firstSale))
                portfolio.firstSale = lifetime.firstSaleDay;
            const QHash<QString, QStringList> days = leftOutDays(lifetime);
            for (auto it = days.cbegin(); it != days.cend(); ++it) {
                // Creates the list on the first code of a day. A code left out by two apps on the
                // same day is listed once.
                QStringList& codes = portfolio.leftOutDays[it.key()];
                for (const QString& code : it.value()) {
                    if (!codes.contains(code))
                        codes.append(code);
                }
            }
        }
        // The portfolio as a whole is judged on money only: its ratings and reviews go in empty,
        // while each app below gets its own.
        d.milestones = buildGoals(portfolio, {}, {}, run.appNameTable, d.base, run.today, QString());
        const QHash<QString, Rows<RatingSnapshot>> ratingGroups = ratingsByApp(ratings);
        const QHash<QString, Rows<CustomerReview>> reviewGroups = reviewsByApp(reviews);
        d.appMilestones.clear();
        // Goes over the lifetimes, not the app rows, so an app gets goals only when it has a
        // lifetime. Without ratings or reviews it passes empty lists.
        for (auto it = d.lifetime.cbegin(); it != d.lifetime.cend(); ++it) {
            d.appMilestones.insert(it.key(), buildGoals(GoalMoney{dailyProceeds(it->daily), it->firstSaleDay,
                                                                  leftOutDays(*it)},
                                                        ratingGroups.value(it.key()),
                                                        reviewGroups.value(it.key()), run.appNameTable, d.base,
                                                        run.today, it.key()));
        }
    }

    // 19
    d.journey.clear();
    // Emptied together with the journey, as the loop fills both from one result. An app without
    // counts has an entry in neither.
    d.ladders.clear();
    {
        const JourneyCounts counts = journeyCounts(sales, subscriptionEvents, reviews);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            Journey journey = buildMilestones(it.value(), it.key());
            d.journey.insert(it.key(), std::move(journey.milestones));
            d.ladders.insert(it.key(), std::move(journey.ladders));
        }
    }

    // 20
    run.recentCountryDownloads = recentCountryDownloads(sales, shiftDay(run.today, -90));
    run.latestReleases = latestReleases(d.events);

    // 21: the rules on the live listing, merged per app in rule order, then the findings.
    {
        // The rules return two shapes: one suggestion per app, taken by merge, or a list per app,
        // taken by mergeLists. Both append, so the order of the calls below is the order within
        // each app's list, and moving a call changes it.
        const auto merge = [&run](const QMap<QString, Suggestion>& byApp) {
            for (auto it = byApp.cbegin(); it != byApp.cend(); ++it)
                run.merged[it.key()].append(it.value());
        };
        const auto mergeLists = [&run](const SuggestionTable& byApp) {
            for (auto it = byApp.cbegin(); it != byApp.cend(); ++it)
                run.merged[it.key()].append(it.value());
        };
        const RegionCountsByApp& downloads = run.recentCountryDownloads;
        merge(Brain::suggestSearchWords(run.appNames, run.live.keywords, storeInfoOf(run.liveNames), downloads));
        merge(Brain::suggestMissingLocalization(downloads, languagesByAppOf(run.live.languages), run.appNames));
        merge(Brain::suggestListingChange(d.events, localizations, run.appNames));
        merge(Brain::suggestMonetizeFree(apps, d.downloads));
        merge(Brain::suggestRatings(ratings, d.downloads, run.appNames));
        merge(Brain::suggestSharedKeywords(run.live.keywords, downloads, run.appNames));
        merge(Brain::suggestPriceCountry(sales, run.today, run.appNames, run.caches.iapPrices,
                                         run.caches.iapPricesNext));
        merge(Brain::suggestReleasePurchases(d.events, sales, localizations));
        merge(Brain::suggestConversionCountry(breakdowns, run.live.languages, run.today, run.appNames));
        merge(Brain::suggestTextLanguage(textsOf(run.live.texts), downloads, run.appNames, false,
                                         Cld2LanguageRecognizer()));
        merge(Brain::suggestSecondaryCategory(run.caches.appCategories, run.appNames));
        mergeLists(Brain::suggestStoreAssets(run.liveAssets, downloads, run.ipadShare, run.appNames));
        mergeLists(Brain::suggestLinks(linksByAppOf(run.liveURLs), run.appNames));
        // Kept out of run.merged: the money suggestions reach the findings as an argument of their
        // own.
        const SuggestionTable money = Brain::suggestMoney(sales, subscriptionEvents, subscriptionDays, run.appNames);
        // Brain::findings takes the reviews as values, so they are copied out of the shared rows.
        QList<CustomerReview> reviewValues;
        reviewValues.reserve(qsizetype(reviews.size()));
        for (const auto& review : reviews)
            reviewValues.append(*review);
        // Has to follow the last merge, and the latest releases of stage 20, since it reads both
        // as they stand.
        run.findings = Brain::findings(reviewValues, run.latestReleases, run.appNames, money, run.merged);
    }

    // 22: the names in preparation and the strays in its texts.
    run.draftNames = draftStoreNames(run.liveNames, run.caches.draftTitles);
    // Compares against the draft names, so these have to be made just before.
    d.strays = strayTable(run.draft, run.draftNames);

    // 23, 24: the rules again over the version in preparation, then the draft statuses.
    {
        // Gets the same downloads, iPad shares and app names as the live rules did, with the
        // draft's facts, names and assets. The live findings go in as well, so stage 21 has to be
        // over.
        DraftRun draftRun = runOnVersionInPreparation(
            DraftRunInputs{run.versions, run.draft, run.draftNames, run.liveURLs, run.draftURLs, run.draftAssets,
                           run.caches.appCategories, run.caches.draftCategories, run.ipadShare, run.appNames,
                           run.recentCountryDownloads},
            run.findings);
        // Comes before the loop, which passes the same draftRun on for each finding.
        listingChangeStep(draftRun, run.findings, run.draft.keywords);
        // Each finding is replaced in its place, so the order and the number of findings stay the
        // same.
        for (Finding& finding : run.findings)
            finding = draftStatusStep(finding, draftRun, run.versions);
    }

    // 25
    {
        // The two sides list the same five parts in the same order. The categories come from the
        // caches and are passed on their own.
        const ListingSide live{run.live.keywords, run.liveNames, run.live.texts, run.liveURLs, run.liveAssets};
        const ListingSide draft{run.draft.keywords, run.draftNames, run.draft.texts, run.draftURLs, run.draftAssets};
        d.versionDiffs = versionDiffsOf(run.versions, live, draft, run.caches.appCategories,
                                        run.caches.draftCategories);
    }

    // 26
    run.categoryHistory = d.demo ? CategoryHistory{} : readCategoryHistory(settings);
    // A demo arrives here with an empty category history, although its links and assets come from
    // the demo's caches.
    d.releaseDiffs = releaseDiffsOf(d.events, localizations, snapshots, run.caches.listingURLs,
                                    run.caches.listingAssets, run.categoryHistory);

    // 27
    d.versionMoments = versionMoments(VersionMomentInputs{run.versions, run.appNames, run.findings, d.liveSeen,
                                                          versions, d.events, run.today});

    // 28: read in a demo too.
    run.referrerNames = readReferrerNames(settings);
    {
        // Works on the lifetimes that stage 7 completed, and adds what depends on the referrer
        // names, which are read only just before.
        enrichLifetimes(d.lifetime, analyticsByApp, run.referrerNames, run.fxTable);
        const AppSubscriptionRows subscriptionRows{subscriptionDaysByApp(subscriptionDays),
                                                   subscriptionEventsByApp(subscriptionEvents)};
        measureReleases(d, analyticsByApp, subscriptionRows, run.referrerNames, run.fxTable, run.today);
    }
    analyticsByApp = {};

    // 29
    d.countryDaily = countryDailyOf(sales);
    // Explains the newest day from the country table filled one line earlier, so the two can't be
    // swapped. It is also the last reader of the source downloads.
    d.dayWhy = explainLatestDay(d.countryDaily, analytics.sourceDownloads, d.events, d.liveSeen, run.appNameTable);
    analytics = {};

    // 30: closing.
    d.fixInputs = FixInputs{orEmpty(in.sales), orEmpty(in.subscriptionEvents), orEmpty(in.ratings),
                            orEmpty(in.reviews), {}, orEmpty(in.breakdowns)};
    for (const auto& app : apps) {
        // An app whose monetized state isn't known counts as not monetized.
        if (app->monetized.value_or(false))
            d.fixInputs.monetized.insert(app->appleID);
    }
    // Collects which apps have rows of each kind, for the reconciliation below. It gets the
    // listing apps from the keys of the live keywords, not from a row list.
    run.resolvable.withEngagement = appsOf(engagement);
    run.resolvable.withReviews = appsOf(reviews);
    run.resolvable.withSales = appsOf(sales);
    for (auto it = run.live.keywords.cbegin(); it != run.live.keywords.cend(); ++it)
        run.resolvable.withListing.insert(it.key());
    // Called before the findings are reconciled and stored, so an edit reaches the suggestion
    // records as well as d.detected.
    if (editFindings)
        editFindings(run.findings);
    // 30.3: a run that missed some rows, the records' own included, would take the suggestions
    // built on them for fixed: it leaves the records, progress, subjects and results as they were.
    if (in.complete)
        reconcileSuggestionRecords(d, rowsOf(in.records), run.findings, context, settings, run.resolvable, now);
    // Stored before the dismissals are applied, so that they work on this run's findings and not
    // on the previous ones.
    d.detected = run.findings;
    d.applyDismissals();
    // 30.6
    buildNews(d, reviews, run.appNames, breakdowns, settings, now, in.complete);
    // Lets go of the shared row lists once the news is built. Otherwise d would keep all those
    // rows in memory until the next run.
    d.fixInputs = FixInputs{};
}

void computeDerived(Derived& value, ModelContext& context, Settings& settings, const DerivedRunOptions& options)
{
    // Read once and before the fetch, so that all stages agree on the day even when a run passes
    // midnight.
    const QDateTime now = currentTime();
    const DerivedInputs inputs = fetchDerivedInputs(context, options.afterFirstFetch);
    runDerivedStages(value, inputs, context, settings, options.demoTables, now, options.editFindings);
}

} // namespace qf
