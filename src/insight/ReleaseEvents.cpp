/*
 * Turns app, version, listing, sales and analytics rows into one event per app version that has
 * sold. buildReleaseEvents drops repeated identifiers, has buildTables arrange the rows per app
 * and day, and walks each app's versions in order of their first sale. makeEvent picks the windows
 * before and after that day and judges the downloads; fillPrevious then compares the listing with
 * the version before, and fillAfterWindow adds splits, funnel, products and money. One Scratch
 * serves all events, so its totals and codes are cleared before they are filled again.
 */
#include "insight/ReleaseEvents.h"

#include "insight/DaySeries.h"
#include "insight/ProductSalesTable.h"
#include "insight/ReleaseMeasures.h"
#include "insight/ReleaseTables.h"
#include "insight/ReleaseWindow.h"
#include "insight/SmallTextCache.h"
#include "insight/SwingMeasure.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace qf {

namespace {

using releasework::AppTables;
using releasework::DayCell;

// A version that has sold, with the day of its first sale.
struct Release {
    // Not owned: points into the version rows given to buildReleaseEvents, which outlive the
    // release.
    const AppVersion* version = nullptr;
    qint64 liveDay = 0;
};

// Sorts its own copy, so a caller has to assign the result back. The order is that of
// plainTextLess, which splitsFromTotals also uses for its ties.
QStringList sortedPlain(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return plainTextLess(a, b); });
    return list;
}

// Everything one app's releases read, gathered once.
struct AppContext {
    // The pointers here own nothing; they refer to data that buildReleaseEvents keeps alive for
    // the whole loop over the apps.
    const TrackedApp* app = nullptr;
    const AppTables* tables = nullptr;
    // Both lists stay empty for an app without such analytics, and splits then returns an empty
    // list.
    std::vector<releasework::KeyedCounts> sources;
    std::vector<releasework::KeyedCounts> territories;
    const QHash<QString, Rows<VersionLocalization>>* localizations = nullptr;
    const QStringList* codes = nullptr; // currency codes by index
    // The last day measured: a version first sold on this day has been live for one day.
    qint64 yesterday = 0;
    // The first sales day of the whole build, not of this app alone, so each context gets the same
    // value.
    qint64 firstSalesDay = 0;
};

// Buffers reused from release to release.
struct Scratch {
    ProductSalesTally tally;
    releasework::ProductWindow productWindow;
    // Refilled by splits, first for the sources and then for the territories of an event.
    std::vector<SplitTotals> totals;
    // Indices into the currency codes, gathered from both windows in fillAfterWindow.
    std::vector<std::size_t> codes;
};

// A version without listing rows gets the empty list below. It is static because the function
// returns a reference, which has to stay valid after the return.
const Rows<VersionLocalization>& localizationsOf(const AppContext& context, const AppVersion& version)
{
    static const Rows<VersionLocalization> none;
    const auto it = context.localizations->constFind(version.versionID);
    return it == context.localizations->cend() ? none : it.value();
}

// The daily mean of one cell value in each range, or nothing unless both ranges have at least one
// day with engagement. Ranges are half-open positions in tables.cells, not day numbers.
template <class Value>
std::optional<BeforeAfter<double>> meanPair(const AppTables& tables, std::pair<std::size_t, std::size_t> before,
                                            std::pair<std::size_t, std::size_t> after, Value value)
{
    const auto mean = [&](std::pair<std::size_t, std::size_t> range) -> std::optional<double> {
        // Unsigned, so that an overflowing sum wraps instead of being undefined; the cast below
        // reads it back as signed.
        quint64 sum = 0;
        qint64 taken = 0;
        for (std::size_t i = range.first; i < range.second; ++i) {
            const DayCell& cell = tables.cells[i];
            // A day without engagement is left out of the divisor too, rather than counted as
            // zero: 100 impressions on 5 of 7 days give a mean of 20, not 14.3.
            if (!cell.hasEngagement)
                continue;
            sum += quint64(value(cell));
            ++taken;
        }
        if (taken == 0)
            return std::nullopt;
        return double(qint64(sum)) / double(taken);
    };
    const std::optional<double> b = mean(before);
    const std::optional<double> a = mean(after);
    if (!b || !a)
        return std::nullopt;
    return BeforeAfter<double>{*b, *a};
}

// Product-page downloads per page view, taken as a ratio of sums, so days with many views weigh
// more than quiet ones.
std::optional<double> conversionOver(const AppTables& tables, std::pair<std::size_t, std::size_t> range)
{
    quint64 views = 0;
    quint64 downloads = 0;
    for (std::size_t i = range.first; i < range.second; ++i) {
        const DayCell& cell = tables.cells[i];
        // Both counts must exist for a day. Adding views of a day whose downloads are unknown
        // would push the ratio down.
        if (!cell.hasEngagement || !cell.hasProductPage)
            continue;
        views += quint64(cell.pageViews);
        downloads += quint64(cell.productPage);
    }
    // Without a single view there is no ratio, and the division below would be by zero.
    if (qint64(views) < 1)
        return std::nullopt;
    return double(qint64(downloads)) / double(qint64(views));
}

// The splits over the days of the two ranges that have product-page downloads.
QList<Split> splits(const AppTables& tables, const std::vector<releasework::KeyedCounts>& keyed,
                    std::pair<std::size_t, std::size_t> before, std::pair<std::size_t, std::size_t> after,
                    std::vector<SplitTotals>& totals)
{
    // A running count by cell position, so the difference between the two ends of a range is the
    // number of its days with product-page downloads. With counts 0, 1, 1, 2 the range from 1 to 3
    // holds 2 - 1 = 1 such day.
    const std::vector<std::size_t>& days = tables.productPageDaysBefore;
    const std::size_t beforeDays = days[before.second] - days[before.first];
    const std::size_t afterDays = days[after.second] - days[after.first];
    // Without such a day on either side there is no daily rate to compare.
    if (beforeDays == 0 || afterDays == 0)
        return {};
    totals.clear();
    for (const releasework::KeyedCounts& key : keyed) {
        // Running totals work the same way: the end minus the start gives the sum of the range
        // without visiting its days. Both ends are cell positions, so the vector needs an entry
        // for the position after the last cell as well.
        const std::vector<quint64>& running = key.running;
        totals.push_back({key.key, qint64(running[before.second] - running[before.first]),
                          qint64(running[after.second] - running[after.first])});
    }
    return splitsFromTotals(totals, qint64(beforeDays), qint64(afterDays));
}

// The text on what changed in the listing: flips of name and subtitle first, then the comparison
// of the localizations with the release before. It also hands the two flip counts back, which
// makeEvent stores only for a release that has a predecessor.
QString changeText(const AppContext& context, const std::vector<Release>& releases, std::size_t i,
                   qint64& nameCount, qint64& subtitleCount)
{
    const qint64 live = releases[i].liveDay;
    // The newest release has no next one, so its span is open-ended. The maximum stays in range
    // when 1 is taken from it.
    const qint64 next = i + 1 < releases.size() ? releases[i + 1].liveDay : std::numeric_limits<qint64>::max();
    // A flip shows from the day after it was seen, so the span from this live day to the next
    // holds the flips seen from the day before the one to the day before the other.
    std::tie(nameCount, subtitleCount) = context.tables->flipCounts(live - 1, next - 1);

    // The first release has nothing to compare with, and releases[i - 1] would lie outside the
    // list.
    const QString base = i == 0 ? QStringLiteral("First version in data")
                                : listingChangeSummary(localizationsOf(context, *releases[i - 1].version),
                                                       localizationsOf(context, *releases[i].version));
    QStringList parts;
    if (nameCount > 0)
        parts.append(QStringLiteral("name in ") + languageCountText(nameCount));
    if (subtitleCount > 0)
        parts.append(QStringLiteral("subtitle in ") + languageCountText(subtitleCount));
    if (parts.isEmpty())
        return base;
    // This must match the text listingChangeSummary returns word for word. With a name flip in 2
    // languages and no other change the result is "name in 2 languages", not that text followed by
    // a denial.
    if (base != u"No listing change")
        parts.append(base);
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Lists the locales of the current version and sorts them into added ones and ones with changed
// keywords or description. Locales that only the previous version had are not recorded.
void fillPrevious(ReleaseEvent& event, const AppContext& context, const AppVersion& previous, const AppVersion& current)
{
    event.previousVersion = previous.versionString;
    event.previousID = previous.versionID;

    // Where a locale repeats in the previous version, its first row is the one compared.
    const FirstByLocale before(localizationsOf(context, previous));
    for (const auto& localization : localizationsOf(context, current)) {
        event.locales.append(localization->locale);
        const VersionLocalization* old = before.find(localization->locale);
        if (!old) {
            event.addedLocales.append(localization->locale);
            // An added locale has no older texts, so it must not reach the comparisons below.
            continue;
        }
        if (old->keywords != localization->keywords)
            event.keywordLocales.append(localization->locale);
        if (old->appDescription != localization->appDescription)
            event.descriptionLocales.append(localization->locale);
    }
    // Sorted so that the lists do not depend on the order of the localization rows.
    event.locales = sortedPlain(event.locales);
    event.addedLocales = sortedPlain(event.addedLocales);
    event.keywordLocales = sortedPlain(event.keywordLocales);
    event.descriptionLocales = sortedPlain(event.descriptionLocales);
}

// The measures of the after window so far and its money; only called with afterDays >= 1.
void fillAfterWindow(ReleaseEvent& event, const AppContext& context, qint64 live, qint64 daysLive, bool early,
                     Scratch& scratch)
{
    const AppTables& tables = *context.tables;
    const qint64 windowDays = event.windowDays;
    const qint64 afterDays = event.afterDays;
    // The before window ends on the day before the live day and always has its full length, while
    // the after window starts on the live day and may still be growing. Sums are therefore divided
    // by windowDays on one side and afterDays on the other.
    const qint64 beforeStart = live - windowDays;
    const auto beforeRange = tables.cellRange(beforeStart, windowDays);
    const auto afterRange = tables.cellRange(live, afterDays);

    event.installs = {tables.installs.sum(beforeStart, windowDays), tables.installs.sum(live, afterDays)};

    event.sources = splits(tables, context.sources, beforeRange, afterRange, scratch.totals);

    // A swing is computed just for a clear verdict whose after window is complete, since it is
    // given the full window length for both sides.
    if ((event.verdict == Verdict::improved || event.verdict == Verdict::worse) && windowDays <= daysLive)
        event.swing = computeSwing(tables.firstTime, live, int(windowDays));

    QList<Split> countries = splits(tables, context.territories, beforeRange, afterRange, scratch.totals);
    // Unchanged countries go first, so that they cannot fill one of the three places when few
    // countries moved.
    countries.removeIf([](const Split& split) { return split.perDay.after == split.perDay.before; });
    // Ranks by the size of the change, whatever its direction. The sort is stable, so equal sizes
    // keep the order of splits, where rises come before falls: changes of +5, +2 and -5 become +5,
    // -5, +2.
    std::stable_sort(countries.begin(), countries.end(), [](const Split& a, const Split& b) {
        return std::fabs(a.perDay.after - a.perDay.before) > std::fabs(b.perDay.after - b.perDay.before);
    });
    event.countries = countries.mid(0, 3);

    // Both divisors are at least 1 here, because makeEvent calls this function only when afterDays
    // is.
    const auto perDay = [&](const DayCounts& counts) {
        return BeforeAfter<double>{double(counts.sum(beforeStart, windowDays)) / double(windowDays),
                                   double(counts.sum(live, afterDays)) / double(afterDays)};
    };
    // Impressions and page views are means over days with engagement, whereas downloads, purchases
    // and payments are divided by all days of their window.
    event.funnel = funnelSteps(
        meanPair(tables, beforeRange, afterRange, [](const DayCell& cell) { return cell.impressions; }),
        meanPair(tables, beforeRange, afterRange, [](const DayCell& cell) { return cell.pageViews; }),
        {event.beforePerDay, event.afterPerDay},
        perDay(tables.units[std::size_t(RevenueSource::oneTime)]),
        perDay(tables.units[std::size_t(RevenueSource::subscriptions)]));

    // Both windows use the same buffers one after the other, so the first result has to be a
    // finished list before the second call starts.
    const QList<ProductSales> productsBefore =
        tables.productSales(beforeStart, windowDays, *context.codes, scratch.productWindow, scratch.tally);
    const QList<ProductSales> productsAfter =
        tables.productSales(live, afterDays, *context.codes, scratch.productWindow, scratch.tally);
    event.products = productPairs(productsBefore, productsAfter);

    for (RevenueSource source : allRevenueSources()) {
        const auto total = [&](std::pair<std::size_t, std::size_t> range) {
            double sum = 0;
            for (std::size_t i = range.first; i < range.second; ++i)
                sum += tables.cells[i].proceedsBySource[std::size_t(source)];
            return sum;
        };
        const double before = total(beforeRange);
        const double after = total(afterRange);
        // A source with nothing on either side is left out. A negative sum, as refunds can cause,
        // still counts as something.
        if (!(before == 0 && after == 0))
            event.revenue.append({source, before, after});
    }

    std::vector<std::size_t>& codes = scratch.codes;
    // The buffer still holds the codes of the release handled before.
    codes.clear();
    tables.unconvertedCodes(beforeStart, windowDays, codes);
    tables.unconvertedCodes(live, afterDays, codes);
    // std::unique removes only neighbouring repeats, so the sort has to come first: 4, 1 from one
    // window and 1 from the other become 1, 1, 4 and then 1, 4.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QStringList unconverted;
    unconverted.reserve(qsizetype(codes.size()));
    for (std::size_t code : codes)
        unconverted.append(context.codes->at(qsizetype(code)));
    // The indices were in number order, which says nothing about the order of the texts.
    event.unconverted = sortedPlain(unconverted);

    // One amount per calendar day, with 0 for a day that has no cell. The range must come from the
    // same start and length, because the day's distance from start is used as the index.
    const auto daily = [&](qint64 start, qint64 days, std::pair<std::size_t, std::size_t> range) {
        std::vector<double> values(std::size_t(days), 0.0);
        for (std::size_t i = range.first; i < range.second; ++i)
            values[std::size_t(tables.days[i] - start)] = tables.cells[i].proceeds;
        return values;
    };
    const std::vector<double> dailyBefore = daily(beforeStart, windowDays, beforeRange);
    const std::vector<double> dailyAfter = daily(live, afterDays, afterRange);
    const auto allZero = [](const std::vector<double>& values) {
        return std::all_of(values.begin(), values.end(), [](double value) { return value == 0; });
    };
    // All zeros together with unconverted currencies mean that the amounts are unknown, not that
    // nothing was earned, so neither proceeds nor a money verdict is set.
    if (allZero(dailyBefore) && allZero(dailyAfter) && !codes.empty())
        return;
    const auto sum = [](const std::vector<double>& values) {
        double total = 0;
        for (double value : values)
            total += value;
        return total;
    };
    event.proceeds = BeforeAfter<double>{sum(dailyBefore) / double(windowDays), sum(dailyAfter) / double(afterDays)};
    // Unconverted amounts are missing from the daily values, and a verdict on the rest could
    // mistake a change of currency mix for a change in income. Proceeds are still shown in that
    // case.
    if (!early && codes.empty())
        event.money = moneyVerdict(dailyBefore, dailyAfter);
}

// Whether App Store Connect made the version before the Pacific day `day`.
bool createdBefore(const AppVersion& version, qint64 day)
{
    // A missing or invalid date proves nothing about the version's age, so the answer is no and
    // the event keeps its verdict.
    if (!version.createdDate || !version.createdDate->isValid())
        return false;
    const qint64 created = dayNumber(dayFormatter().format(*version.createdDate));
    return created != kInvalidDayNumber && created < day;
}

// Builds the event of releases[i]. The list must be sorted by live day, because the neighbours at
// i - 1 and i + 1 are taken as the previous and next version.
ReleaseEvent makeEvent(const AppContext& context, const std::vector<Release>& releases, std::size_t i,
                       Scratch& scratch)
{
    const AppVersion& version = *releases[i].version;
    const qint64 live = releases[i].liveDay;
    // Counts the live day and yesterday both: a version live since yesterday has 1 day, one first
    // sold today has 0.
    const qint64 daysLive = context.yesterday - live + 1;

    // The distance to the nearest release on another day, in either direction; it stays empty when
    // there is none. Releases of the same day are passed over, as they would make the distance 0.
    std::optional<qint64> gap;
    for (const Release& other : releases) {
        if (other.liveDay == live)
            continue;
        const qint64 distance = other.liveDay > live ? other.liveDay - live : live - other.liveDay;
        if (!gap || distance < *gap)
            gap = distance;
    }
    const ReleaseWindow window = releaseWindow(daysLive, live - context.firstSalesDay, gap);
    const qint64 windowDays = 7 * qint64(window.weeks);
    // The after window covers only days that have passed. With 14 window days and 10 days live it
    // is 10 days long; for a version not yet live through yesterday it is 0.
    const qint64 afterDays = std::min(windowDays, std::max(daysLive, qint64(0)));
    const DayCounts& downloads = context.tables->firstTime;

    ReleaseEvent event;
    event.id = version.versionID;
    event.appleID = context.app->appleID;
    event.appName = context.app->name;
    event.version = version.versionString;
    event.liveDay = dayKeyText(live);
    event.windowDays = int(windowDays);
    event.afterDays = int(afterDays);
    event.beforeTotal = downloads.sum(live - windowDays, windowDays);
    event.afterTotal = downloads.sum(live, afterDays);
    // The window is as long as the whole weeks lived so far, at most three: after 16 days live, 16
    // / 7 gives 2, so a window of 2 weeks is partial and one of 1 week is not.
    const bool partial = window.weeks <= 3 && window.weeks == daysLive / 7;
    // An early verdict from the window choice takes precedence over the comparison of the totals.
    event.verdict = window.early ? *window.early : releaseVerdict(event.beforeTotal, event.afterTotal, partial);
    // When the first sale falls on the first day of all sales data but the version was created
    // earlier, it may have been selling before the data begins. The live day is then not a known
    // release day, so the verdict is withdrawn.
    event.dataStart = live == context.firstSalesDay && createdBefore(version, context.firstSalesDay);
    if (event.dataStart)
        event.verdict = Verdict::notEnoughData;
    event.beforePerDay = double(event.beforeTotal) / double(windowDays);
    // Guards against dividing by zero for a version without a full day yet.
    event.afterPerDay = afterDays == 0 ? 0.0 : double(event.afterTotal) / double(afterDays);

    QStringList neighbours;
    for (const Release& other : releases) {
        // Releases up to 6 days away on either side are named, since their effects overlap: for
        // live day 100 that means 94 to 99 and 101 to 106.
        if (other.liveDay != live && other.liveDay - live < 7 && live - other.liveDay < 7)
            neighbours.append(other.version->versionString);
    }
    event.note = neighbours.join(QStringLiteral(", "));

    qint64 nameCount = 0;
    qint64 subtitleCount = 0;
    event.change = changeText(context, releases, i, nameCount, subtitleCount);

    const AppTables& tables = *context.tables;
    const auto beforeRange = tables.cellRange(live - windowDays, windowDays);
    const auto afterRange = tables.cellRange(live, afterDays);
    event.search = meanPair(tables, beforeRange, afterRange, [](const DayCell& cell) { return cell.searchImpressions; });
    const std::optional<double> conversionBefore = conversionOver(tables, beforeRange);
    const std::optional<double> conversionAfter = conversionOver(tables, afterRange);
    // Conversion needs both sides, like the pairs from meanPair.
    if (conversionBefore && conversionAfter)
        event.conversion = BeforeAfter<double>{*conversionBefore, *conversionAfter};

    // The first release keeps the defaults of these fields, even where changeText counted flips
    // for it.
    if (i >= 1) {
        fillPrevious(event, context, *releases[i - 1].version, version);
        event.nameChanges = nameCount;
        event.subtitleChanges = subtitleCount;
    }
    // With no day after the release, the rates in fillAfterWindow would divide by zero.
    if (afterDays >= 1)
        fillAfterWindow(event, context, live, daysLive, window.early.has_value() || event.dataStart, scratch);
    return event;
}

} // namespace

ReleaseAnalytics ReleaseAnalytics::fromDayTables(const QHash<QString, DayTable>& productPageDownloads,
                                                 const QHash<QString, KeyedDayTables>& sourceDownloads,
                                                 const QHash<QString, KeyedDayTables>& territoryDownloads)
{
    // The tables of every app and key repeat the same few hundred day texts, which share their
    // storage when they come from the store: each is read once.
    StoredDayNumbers dayNumbers;
    // All three inputs share this one cache, so it has to outlive the lambdas that refer to it.
    const auto dayNumber = [&dayNumbers](const QString& text) { return dayNumbers.get(text); };
    const auto entries = [&dayNumber](const DayTable& table) {
        DayEntries read;
        read.reserve(std::size_t(table.size()));
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // Keys that give no day number are dropped here, so they never reach the tables.
            if (const std::optional<qint64> day = dayNumber(it.key()))
                read.emplace_back(*day, it.value());
        }
        return read;
    };
    const auto keyed = [&](const QHash<QString, KeyedDayTables>& tables) {
        QHash<QString, QHash<QString, DayEntries>> read;
        for (auto app = tables.cbegin(); app != tables.cend(); ++app) {
            // The reference stays valid because read is not changed again until the next app.
            QHash<QString, DayEntries>& keys = read[app.key()];
            for (auto key = app->cbegin(); key != app->cend(); ++key)
                keys.insert(key.key(), entries(key.value()));
        }
        return read;
    };

    ReleaseAnalytics analytics;
    for (auto app = productPageDownloads.cbegin(); app != productPageDownloads.cend(); ++app)
        analytics.productPageDownloads.insert(app.key(), entries(app.value()));
    analytics.sourceDownloads = keyed(sourceDownloads);
    analytics.territoryDownloads = keyed(territoryDownloads);
    return analytics;
}

QList<ReleaseEvent> buildReleaseEvents(const Rows<TrackedApp>& apps, const Rows<AppVersion>& versions,
                                       const Rows<VersionLocalization>& localizations,
                                       const Rows<SalesRow>& sales, const Rows<DailyEngagement>& engagement,
                                       const Rows<AppInfoSnapshot>& snapshots, const ReleaseAnalytics& analytics,
                                       const FX::RateTable* rates, const QDateTime& now)
{
    // Without a valid yesterday there is no end for the windows.
    const std::optional<qint64> yesterday = canonicalDayNumber(yesterdayKey(now));
    if (!yesterday)
        return {};

    // An app's index is its position in appList, and also its position in versionsOfApp and in
    // tables.apps. The three must keep the same order.
    QHash<QString, std::size_t> appIndex;
    std::vector<const TrackedApp*> appList;
    for (const auto& app : apps) {
        if (appIndex.contains(app->appleID))
            continue;
        appIndex.insert(app->appleID, appList.size());
        appList.push_back(app.get());
    }

    QSet<QString> seenVersions;
    std::vector<std::vector<const AppVersion*>> versionsOfApp(appList.size());
    for (const auto& version : versions) {
        if (seenVersions.contains(version->versionID))
            continue;
        // The identifier is taken before the app is looked up, so a first row of an untracked app
        // also shuts out later rows with that identifier.
        seenVersions.insert(version->versionID);
        const auto app = appIndex.constFind(version->appleID);
        if (app != appIndex.cend())
            versionsOfApp[app.value()].push_back(version.get());
    }

    QSet<QString> seenLocalizations;
    QHash<QString, Rows<VersionLocalization>> localizationsOfVersion;
    for (const auto& localization : localizations) {
        if (seenLocalizations.contains(localization->localizationID))
            continue;
        seenLocalizations.insert(localization->localizationID);
        // Kept in input order, which decides the first row of a repeated locale.
        localizationsOfVersion[localization->versionID].push_back(localization);
    }

    const releasework::Tables tables = releasework::buildTables(appIndex, appList, sales, engagement, snapshots,
                                                                analytics.productPageDownloads, rates);
    // With no sales day at all, no version has gone live.
    if (!tables.firstSalesDay)
        return {};

    std::vector<ReleaseEvent> made;
    // An upper bound, as each version leads to one event at most.
    made.reserve(versions.size());
    Scratch scratch;
    for (std::size_t a = 0; a < appList.size(); ++a) {
        const AppTables& appTables = tables.apps[a];
        std::vector<Release> releases;
        for (const AppVersion* version : versionsOfApp[a]) {
            // Looked up by version string, so two versions of one app with the same string share a
            // live day. A version without a sale gets no event.
            const auto live = appTables.versionFirstDay.constFind(version->versionString);
            if (live != appTables.versionFirstDay.cend())
                releases.push_back({version, live.value()});
        }
        if (releases.empty())
            continue;
        // Ties keep the input order, which settles which version counts as the previous one.
        std::stable_sort(releases.begin(), releases.end(),
                         [](const Release& x, const Release& y) { return x.liveDay < y.liveDay; });

        AppContext context;
        context.app = appList[a];
        context.tables = &appTables;
        const auto sources = analytics.sourceDownloads.constFind(context.app->appleID);
        if (sources != analytics.sourceDownloads.cend())
            context.sources = appTables.keyedCounts(sources.value());
        const auto territories = analytics.territoryDownloads.constFind(context.app->appleID);
        if (territories != analytics.territoryDownloads.cend())
            context.territories = appTables.keyedCounts(territories.value());
        context.localizations = &localizationsOfVersion;
        context.yesterday = *yesterday;
        context.firstSalesDay = *tables.firstSalesDay;
        context.codes = &tables.codes;
        for (std::size_t i = 0; i < releases.size(); ++i)
            made.push_back(makeEvent(context, releases, i, scratch));
    }

    // Sorted by position, so that each event moves once.
    std::vector<std::size_t> order(made.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Newest first. The day texts put the year before month and day, so comparing them as strings
    // compares the dates. Ties keep the order of apps and of releases within an app.
    std::stable_sort(order.begin(), order.end(),
                     [&made](std::size_t a, std::size_t b) { return made[b].liveDay < made[a].liveDay; });
    QList<ReleaseEvent> events;
    events.reserve(qsizetype(made.size()));
    // Moving is fine because order holds each position once and made is not read afterwards.
    for (std::size_t i : order)
        events.append(std::move(made[i]));
    return events;
}

QList<ReleaseEvent> buildReleaseEvents(const Rows<TrackedApp>& apps, const Rows<AppVersion>& versions,
                                       const Rows<VersionLocalization>& localizations,
                                       const Rows<SalesRow>& sales, const Rows<DailyEngagement>& engagement,
                                       const Rows<AppInfoSnapshot>& snapshots,
                                       const QHash<QString, DayTable>& productPageDownloads,
                                       const QHash<QString, KeyedDayTables>& sourceDownloads,
                                       const QHash<QString, KeyedDayTables>& territoryDownloads,
                                       const FX::RateTable* rates, const QDateTime& now)
{
    // The converted analytics live until the call returns, which is long enough for an argument
    // taken by reference.
    return buildReleaseEvents(
        apps, versions, localizations, sales, engagement, snapshots,
        ReleaseAnalytics::fromDayTables(productPageDownloads, sourceDownloads, territoryDownloads), rates, now);
}

QHash<QString, Rows<SalesRow>> salesRowsByApp(const Rows<SalesRow>& rows)
{
    QHash<QString, Rows<SalesRow>> byApp;
    // An app without rows gets no entry, so callers have to expect a missing key.
    for (const auto& row : rows)
        byApp[row->appleID].push_back(row);
    return byApp;
}

QString languageCountText(qint64 n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" language") : QStringLiteral(" languages"));
}

} // namespace qf
