/*
 * Runs a whole sync on the calling thread: the app list and public lookups, then each published
 * app in turn, then the sales, analytics and subscription reports of the account. One client, one
 * context and one Settings object serve all phases. The per-app loop gathers its outcomes in
 * AppTotals, whose list of published apps also decides what the sales and analytics phases cover.
 * Exceptions are not caught here, so one that gets out ends the run: apps saved before it stay
 * stored, and the steps after it are not recorded.
 */
#include "sync/FullSync.h"

#include "connect/ASCClient.h"
#include "connect/JsonReaders.h"
#include "platform/Settings.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/Query.h"
#include "store/ReportEntities.h"
#include "sync/AnalyticsReports.h"
#include "sync/CustomerReviews.h"
#include "sync/Listings.h"
#include "sync/PipelineLock.h"
#include "sync/PricesByCountry.h"
#include "sync/ProductCatalog.h"
#include "sync/PublicLookup.h"
#include "sync/SalesReports.h"
#include "sync/SubscriptionReports.h"
#include "sync/SyncReporter.h"
#include "sync/SyncText.h"
#include "sync/VersionState.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// The running totals of the per-app loop that become the first five steps.
struct AppTotals
{
    // In the order of the account's app list, which fetchAnalyticsReports() expects.
    QList<QJsonObject> published;
    QStringList catalogFailures;
    QStringList priceFailures;
    // Counts in-app purchases, not apps. Likewise priceFailures holds product names, while the
    // other two failure lists hold app names.
    qint64 pricedCount = 0;
    QStringList reviewFailures;
    qint64 reviewCount = 0;
};

QString appID(const QJsonObject& app)
{
    return jsonString(app.value(QLatin1String("id")));
}

QString appAttribute(const QJsonObject& app, const char* name)
{
    return jsonString(jsonAttributes(app).value(QLatin1String(name)));
}

// Everything of one published app goes into the context; the caller saves it as one unit.
void readPublishedApp(const QJsonObject& app, const QList<QJsonObject>& versions, const LookupResults& lookup,
                      const std::optional<RatingsByApp>& ratings, const ASCClient& client, ModelContext& context,
                      Settings& settings, AppTotals& totals)
{
    const QString id = appID(app);
    const QString name = appAttribute(app, "name");

    // Fetched before the new row is inserted, so that the icon and the catalog can still draw on
    // what was stored for this app earlier.
    const std::shared_ptr<TrackedApp> stored = context.fetchFirst(Query<TrackedApp>().where(&TrackedApp::appleID, id));
    const IconResult icon = resolveIcon(id, lookup, stored.get());
    const std::optional<QList<CatalogProduct>> catalog = fetchCatalog(id, client);
    context.insert(makeTrackedApp(app, icon, applyCatalog(catalog, lookupPriceFlag(lookup, id), stored.get())));

    // Without a catalog there are no products to ask prices for, so the app is listed under the
    // catalog failures only and adds nothing to the price totals.
    if (!catalog) {
        totals.catalogFailures.append(name);
    } else {
        for (const CatalogProduct& product : *catalog) {
            // Subscriptions are passed over, so the number in the "Prices by country" step covers
            // the other products only.
            if (product.subscription)
                continue;
            if (fetchIAPPrices(product.id, client, settings))
                ++totals.pricedCount;
            else
                totals.priceFailures.append(product.name);
        }
    }

    fetchListings(id, versions, client, context, settings, false, true);

    // The condition tests whether there is a count, not its value: an app with 0 reviews is a
    // success, and only a failed read puts its name on the list.
    if (const std::optional<qint64> count = fetchCustomerReviews(id, client, context, false))
        totals.reviewCount += *count;
    else
        totals.reviewFailures.append(name);

    writeRatingRows(id, ratings, context);
}

QString plural(qint64 count, const QString& noun)
{
    // 1 gives "1 in-app purchase", while 0 and 2 give "0 in-app purchases" and "2 in-app
    // purchases".
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// For reviews, products and prices a single failure makes the step not ok, and its text then lists
// the failed names in place of the success text. With 120 reviews read and one app failing, the
// step names that app and leaves out the 120.
void recordAppSteps(const SyncReporter& reporter, const AppTotals& totals, qsizetype appCount, bool ratingsRead)
{
    const QString joiner = QStringLiteral(", ");
    reporter.record({QStringLiteral("Apps and metadata"),
                     QString::number(totals.published.size()) + QStringLiteral(" published of ")
                         + QString::number(appCount),
                     true});
    reporter.record({QStringLiteral("Ratings"),
                     ratingsRead ? QStringLiteral("Every App Store country")
                                 : QStringLiteral("Some countries didn't answer; kept the last ratings"),
                     ratingsRead});
    reporter.record({QStringLiteral("Reviews"),
                     totals.reviewFailures.isEmpty()
                         ? QString::number(totals.reviewCount) + QStringLiteral(" written reviews")
                         : QStringLiteral("Couldn't read: ") + totals.reviewFailures.join(joiner),
                     totals.reviewFailures.isEmpty()});
    reporter.record({QStringLiteral("Products on sale"),
                     totals.catalogFailures.isEmpty()
                         ? QStringLiteral("Catalog read for every app")
                         : QStringLiteral("Couldn't read for ") + totals.catalogFailures.join(joiner)
                               + QStringLiteral("; kept the last list (the API key's role may not allow it)"),
                     totals.catalogFailures.isEmpty()});
    reporter.record({QStringLiteral("Prices by country"),
                     totals.priceFailures.isEmpty()
                         ? plural(totals.pricedCount, QStringLiteral("in-app purchase"))
                         : QStringLiteral("Couldn't read for ") + totals.priceFailures.join(joiner)
                               + QStringLiteral("; kept the last prices"),
                     totals.priceFailures.isEmpty()});
}

// A refusal on a later day still leaves the days read before it stored, so the step names
// the last stored day whenever there is one; only an account with none reads "None sold".
QString subscriptionsDetail(bool sold, ModelContext& context)
{
    // Events and daily rows are stored apart and either can reach further than the other, so the
    // later of the two last days is the one reported.
    const std::optional<QString> latest =
        laterDay(latestDay(&SubscriptionEvent::day, context), latestDay(&SubscriptionDay::day, context));
    if (latest || sold)
        return throughText(latest);
    return QStringLiteral("None sold on this account");
}

} // namespace

void runFullSync(const std::shared_ptr<ModelContainer>& container, SyncReporter& reporter)
{
    // Taken before anything is read, and declared first so that it is destroyed last: the turn
    // ends only after the context, client and settings are gone, also when an exception leaves the
    // function.
    const PipelineLock::Guard turn = PipelineLock::shared().acquire();
    const std::unique_ptr<ModelContext> context = container->makeContext();
    const ASCClient client = ASCClient::fromKeychain();
    Settings settings;

    const QList<QJsonObject> apps = fetchAppList(client);
    QStringList ids;
    ids.reserve(apps.size());
    for (const QJsonObject& app : apps)
        ids.append(appID(app));
    // Asked once for all ids, unpublished apps included, since which apps are published is known
    // only from their versions inside the loop.
    const LookupResults lookup = lookupApps(ids);

    reporter.phase(0, QStringLiteral("Apps · ratings in every App Store country"), 0);
    const std::optional<RatingsByApp> ratings = lookupRatings(ids);

    AppTotals totals;
    const qsizetype appCount = apps.size();
    for (qsizetype i = 0; i < appCount; ++i) {
        const QJsonObject& app = apps[i];
        // The fraction counts the apps finished before this one: the third of four reports 0.5,
        // and 1 is never reached here. An empty app list skips the loop, so there is no division
        // by zero.
        reporter.phase(0, QStringLiteral("Apps") + kSeparator + appAttribute(app, "name"),
                       double(i) / double(appCount));
        const QList<QJsonObject> versions = fetchAppVersions(client, appID(app));
        // An unpublished app leaves no row and no failure. It shows only in the total, as in "3
        // published of 5".
        if (!isPublished(versions))
            continue;
        totals.published.append(app);
        readPublishedApp(app, versions, lookup, ratings, client, *context, settings, totals);
        // Saving after each app limits what a later exception can undo: if the fourth published
        // app throws, the three before it are already stored.
        context->save();
    }

    recordAppSteps(reporter, totals, appCount, ratings.has_value());

    const ProgressCallback progress = reporter.progressCallback();

    QHash<QString, QString> skuToApp;
    QSet<QString> appIDs;
    for (const QJsonObject& app : totals.published) {
        const QString sku = appAttribute(app, "sku");
        // When two published apps carry the same SKU, the first in the app list keeps it; a plain
        // insert would let the last one win.
        if (!skuToApp.contains(sku))
            skuToApp.insert(sku, appID(app));
        appIDs.insert(appID(app));
    }
    fetchSalesReports(appIDs, skuToApp, client, *context, settings, progress);
    // The day comes from the stored rows and not from this fetch, so a run that brings no new
    // sales still names the last day held.
    reporter.record({QStringLiteral("Sales"), throughText(latestDay(&SalesRow::day, *context)), true});

    const QStringList problems = fetchAnalyticsReports(totals.published, client, *context, settings, progress);
    // Has to follow the fetch, because besides the returned problems the step reads the app states
    // that the fetch stores in the settings.
    reporter.record(analyticsStep(problems, settings));

    const bool sold = fetchSubscriptionReports(client, *context, progress);
    reporter.record({QStringLiteral("Subscriptions"), subscriptionsDetail(sold, *context), true});
}

} // namespace qf
