/*
 * Turns fetched rows and cached histories into lookup tables, nearly all of them keyed by app
 * first. No state is kept between calls: each function fills a local table and returns it. The
 * download and journey tables add signed unit counts row by row, after tests that drop rows which
 * can't be placed. The last function consumes such tables instead of building one, so the country
 * table and the source table of the analytics pass must exist before it runs.
 */
#include "derived/DerivedTables.h"

#include "insight/DaySeries.h"
#include "insight/Formatters.h"
#include "insight/Lifetime.h"
#include "store/DayKey.h"

namespace qf {

// Sorts each row by its metric into at most one of three branches; rows of other metrics are
// dropped before their day is parsed. Later tests run only when the earlier ones failed, so the
// flags exclude each other.
AnalyticsTables analyticsTables(const Rows<DailyBreakdown>& breakdowns)
{
    AnalyticsTables tables;
    for (const auto& row : breakdowns) {
        const QString& metric = row->metric;
        const bool page = metric == u"downloads.productPage";
        const bool source = !page && metric == u"downloads.source";
        const bool territory = !page && !source && metric == u"downloads.territory";
        if (!page && !source && !territory)
            continue;
        // The key is the second level of the source and territory tables, so a row without one has
        // no place there. Product-page rows are filed by app alone and may have an empty key.
        if (!page && row->key.isEmpty())
            continue;
        // A key not written exactly as a day key can't meet a window built from day numbers.
        const std::optional<qint64> day = canonicalDayNumber(row->day.text());
        if (page) {
            if (day)
                tables.release.productPageDownloads[row->appleID].emplace_back(*day, row->count);
        } else if (source) {
            // The text-keyed table takes the row whatever the form of its day, while the numbered
            // list needs a parsed day. A source row with an odd day therefore counts here and not
            // in the release tables.
            tables.sourceDownloads[row->appleID][row->key].insert(row->day, row->count);
            if (day)
                tables.release.sourceDownloads[row->appleID][row->key].emplace_back(*day, row->count);
        } else if (day) {
            tables.release.territoryDownloads[row->appleID][row->key].emplace_back(*day, row->count);
        }
    }
    return tables;
}

Brain::PriceChanges priceChangesOf(const Rows<TrackedApp>& apps, const PriceHistory& prices)
{
    Brain::PriceChanges changes;
    for (const auto& app : apps) {
        for (const CatalogProduct& product : app->catalog) {
            const auto history = prices.constFind(product.id);
            if (history == prices.cend())
                continue;
            for (auto territory = history->cbegin(); territory != history->cend(); ++territory) {
                // Starts at 1 because the first entry has no earlier price to differ from: three
                // entries give two change days, one entry gives none. Days aren't made unique, so
                // two products changing on the same day in a territory list it twice.
                for (qsizetype i = 1; i < territory->size(); ++i) {
                    const QStringList& entry = territory->at(i);
                    if (!entry.isEmpty())
                        changes[app->appleID][territory.key()].append(entry.first());
                }
            }
        }
    }
    return changes;
}

bool productsPending(const Rows<SalesRow>& sales)
{
    for (const auto& row : sales) {
        // Negative proceeds count too, and a row with zero proceeds may lack its product without
        // making the answer true.
        if (row->proceeds != 0 && row->product.isEmpty())
            return true;
    }
    return false;
}

QHash<QString, double> dailyProceeds(const DailySeries& daily)
{
    QHash<QString, double> proceeds;
    // Adds instead of assigning, so series keys that format to the same day text are summed.
    for (auto it = daily.cbegin(); it != daily.cend(); ++it)
        proceeds[dayFormatter().format(it.key())] += it->proceeds;
    return proceeds;
}

QHash<QString, QStringList> leftOutDays(const Lifetime& lifetime)
{
    QHash<QString, QStringList> days;
    for (auto it = lifetime.unconvertedDays.cbegin(); it != lifetime.unconvertedDays.cend(); ++it)
        days.insert(dayFormatter().format(it.key()), it.value());
    return days;
}

JourneyCounts journeyCounts(const Rows<SalesRow>& sales, const Rows<SubscriptionEvent>& events,
                            const Rows<CustomerReview>& reviews)
{
    using Brain::JourneyKind;
    JourneyCounts counts;
    for (const auto& row : sales) {
        const qint64 gross = row->grossUnits();
        // A row may pass this test and the next one: three paid first downloads can add 3 to
        // downloads and 3 to sales. Both count units, not money.
        if (isFirstTimeDownload(row->productType.text()) && gross > 0)
            counts[row->appleID][JourneyKind::downloads][row->day] += gross;
        // Subscription rows stay out of sales; subscriptions are counted from the events below.
        if (row->proceeds > 0 && revenueSource(row->productType.text()) != RevenueSource::subscriptions)
            counts[row->appleID][JourneyKind::sales][row->day] += gross;
    }
    for (const auto& event : events) {
        const bool freeTrial = event->offerType == u"Free Trial";
        std::optional<JourneyKind> kind;
        // The order matters: a conversion's text also begins with "Paid Subscription from", so the
        // free-trial cases must come before the general one. The same event under another offer
        // type counts as a subscription.
        if (freeTrial && event->event.startsWith(u"Start"))
            kind = JourneyKind::trials;
        else if (freeTrial && event->event.startsWith(u"Paid Subscription from Introductory"))
            kind = JourneyKind::conversions;
        else if (event->event.startsWith(u"Subscribe") || event->event.startsWith(u"Paid Subscription from"))
            kind = JourneyKind::subscriptions;
        if (kind)
            counts[event->appleID][*kind][event->day] += event->quantity;
    }
    for (const auto& review : reviews)
        counts[review->appleID][JourneyKind::reviews][review->day] += 1;
    return counts;
}

QHash<QString, QHash<QString, qint64>> recentCountryDownloads(const Rows<SalesRow>& sales, const QString& since)
{
    QHash<QString, QHash<QString, qint64>> downloads;
    for (const auto& row : sales) {
        const qint64 gross = row->grossUnits();
        // The day test is strict, so rows of `since` itself are left out. Rows with gross units
        // below 1 are skipped, so they neither lower a total nor create an entry.
        if (gross >= 1 && !row->country.isEmpty() && row->day > since && isFirstTimeDownload(row->productType.text()))
            downloads[row->appleID][row->country] += gross;
    }
    return downloads;
}

QMap<QString, Brain::LatestRelease> latestReleases(const QList<ReleaseEvent>& events)
{
    QMap<QString, Brain::LatestRelease> latest;
    for (const ReleaseEvent& event : events) {
        const auto found = latest.find(event.appleID);
        if (found == latest.end())
            latest.insert(event.appleID, Brain::LatestRelease{event.version, event.liveDay});
        else if (event.liveDay > found->liveDay)
            *found = Brain::LatestRelease{event.version, event.liveDay};
    }
    return latest;
}

Brain::CountryDaily countryDailyOf(const Rows<SalesRow>& sales)
{
    Brain::CountryDaily daily;
    for (const auto& row : sales) {
        const qint64 gross = row->grossUnits();
        // The same row test as in recentCountryDownloads, without the lower day bound; a country's
        // days after `since` add up to the figure found there.
        if (gross >= 1 && !row->country.isEmpty() && isFirstTimeDownload(row->productType.text()))
            daily[row->appleID][row->country][row->day] += gross;
    }
    return daily;
}

std::optional<QString> explainLatestDay(const Brain::CountryDaily& countryDaily, const AppDayCounts& sourceDownloads,
                                        const QList<ReleaseEvent>& events, const QMap<QString, QString>& liveSeen,
                                        const QHash<QString, QString>& appNames)
{
    std::optional<QString> latest;
    for (const auto& countries : countryDaily) {
        for (const DayTable& days : countries) {
            for (auto it = days.cbegin(); it != days.cend(); ++it) {
                // One latest day is taken over all apps and countries, so an app whose rows end
                // earlier is still judged on a day it has no entry for.
                if (!latest || it.key() > *latest)
                    latest = it.key();
            }
        }
    }
    if (!latest)
        return std::nullopt;
    QHash<QString, QList<LiveRelease>> releases;
    for (const ReleaseEvent& event : events)
        releases[event.appleID].append(LiveRelease{event.version, liveSeen.value(event.id, event.liveDay)});
    return explainMove(countryDaily, sourceDownloads, releases, appNames, *latest);
}

} // namespace qf
