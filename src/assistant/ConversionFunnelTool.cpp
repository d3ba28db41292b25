/*
 * Follows people from seeing an app in the store to downloading it, by joining two kinds of stored
 * rows. Engagement rows give impressions and page views and alone set the window; breakdown rows
 * give the downloads inside that same window. conversionFunnelTool always builds the totals and,
 * depending on group_by, adds a table by source or by territory. Both tables rank the union of two
 * metrics' keys, so an entry known to only one of them still gets a row.
 */
#include "assistant/Protocol.h"
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "store/ReportEntities.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>
#include <vector>

namespace qf::MCP {

namespace {

constexpr qsizetype maxTerritories = 40;

const QString downloadsBySource = QStringLiteral("downloads.source");
const QString impressionsBySource = QStringLiteral("impressions.source");
const QString productPageDownloads = QStringLiteral("downloads.productPage");
const QString downloadsByTerritory = QStringLiteral("downloads.territory");
const QString pageViewsByTerritory = QStringLiteral("pageViews.territory");

// A metric without rows arrives as an empty map and sums to 0, so callers don't need to test for
// it.
qint64 sumOf(const QMap<QString, qint64>& counts)
{
    qint64 sum = 0;
    for (const qint64 count : counts)
        sum += count;
    return sum;
}

// Null when there is nothing to divide by; otherwise 25 of 400 gives 25 * 100 / 400 = 6.25. The
// result can exceed 100, since nothing here requires the part to be smaller than the whole.
QJsonValue percent(qint64 part, qint64 whole)
{
    return whole == 0 ? QJsonValue(QJsonValue::Null) : money(double(part) * 100.0 / double(whole));
}

// The keys of both, ordered by `rank` descending; equal ranks by key ascending.
QStringList rankedKeys(const QMap<QString, qint64>& rank, const QMap<QString, qint64>& other)
{
    QMap<QString, qint64> keys = rank;
    // Keys found only in the other map join with rank 0; keys in both are written again with the
    // same value. With ranks A 5 and B 9 and another map holding A and C, the order becomes B, A,
    // C.
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        keys.insert(it.key(), rank.value(it.key(), 0));
    std::vector<std::pair<QString, qint64>> ordered;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        ordered.emplace_back(it.key(), it.value());
    // The pairs come out of the map by key, and the stable sort keeps that order among equal
    // ranks.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList result;
    for (const auto& entry : ordered)
        result << entry.first;
    return result;
}

// The figure of a key, and its share of the other, null when the other has no entry or 0.
QJsonValue ratio(const QMap<QString, qint64>& part, const QMap<QString, qint64>& whole, const QString& key)
{
    // An absent part counts as 0, so a key with impressions but no downloads gives 0, not null.
    return percent(part.value(key, 0), whole.value(key, 0));
}

QJsonArray bySource(const MetricTotals& totals)
{
    const QMap<QString, qint64> impressions = totals.value(impressionsBySource);
    const QMap<QString, qint64> downloads = totals.value(downloadsBySource);
    QJsonArray rows;
    // Ranked by impressions and not cut. A source with downloads but no impressions lands among
    // the last rows, with a null conversion.
    for (const QString& source : rankedKeys(impressions, downloads)) {
        rows.append(QJsonObject{
            {QStringLiteral("source"), source},
            {QStringLiteral("impressions"), impressions.value(source, 0)},
            {QStringLiteral("first_downloads"), downloads.value(source, 0)},
            {QStringLiteral("conversion_pct"), ratio(downloads, impressions, source)},
        });
    }
    return rows;
}

QJsonArray byTerritory(const MetricTotals& totals)
{
    const QMap<QString, qint64> pageViews = totals.value(pageViewsByTerritory);
    const QMap<QString, qint64> downloads = totals.value(downloadsByTerritory);
    QJsonArray rows;
    // Ranked by downloads, unlike the sources. The cut comes after ranking, so the 40 territories
    // with the most downloads stay, and any with page views alone are the first to go.
    for (const QString& territory : rankedKeys(downloads, pageViews).mid(0, maxTerritories)) {
        rows.append(QJsonObject{
            {QStringLiteral("territory"), territory},
            {QStringLiteral("product_page_views"), pageViews.value(territory, 0)},
            {QStringLiteral("first_downloads"), downloads.value(territory, 0)},
            {QStringLiteral("downloads_per_page_view_pct"), ratio(downloads, pageViews, territory)},
        });
    }
    return rows;
}

} // namespace

QJsonObject conversionFunnelTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                                 SyncController& controller)
{
    // Without the argument the answer is grouped by source. An unknown value is refused before
    // anything is read from the store.
    const QString grouping = stringArgument(arguments, QStringLiteral("group_by")).value_or(QStringLiteral("source"));
    if (grouping != QLatin1String("source") && grouping != QLatin1String("territory") && grouping != QLatin1String("none"))
        return toolError(QStringLiteral("group_by is source, territory or none."));

    // The window follows the engagement rows alone.
    QStringList apps;
    QStringList newestDays;
    for (const QString& app : appsToRead<DailyEngagement>(appleID, controller)) {
        // An app without engagement rows drops out of the list, so the sums below query only apps
        // that have some. Each remaining app contributes its newest day to the choice of window.
        if (const auto day = newestDay(controller, Query<DailyEngagement>().where(&DailyEngagement::appleID, app))) {
            apps << app;
            newestDays << *day;
        }
    }
    const std::optional<DaysWindow> window = daysWindow(newestDays, arguments, 30);
    if (!window) {
        return jsonResult(QJsonObject{{QStringLiteral("note"),
                                       QStringLiteral("No App Store analytics yet. Apple starts the reports a day or two "
                                                      "after Quillfen turns analytics on; the apps tool shows its state.")}});
    }

    qint64 impressions = 0;
    qint64 searchImpressions = 0;
    qint64 pageViews = 0;
    // Rows are limited to the window in the query itself, so every row returned can be added as it
    // is.
    for (const QString& app : apps) {
        const auto rows = readRows(controller, Query<DailyEngagement>()
                                                   .where(&DailyEngagement::appleID, app)
                                                   .whereBetween(&DailyEngagement::day, window->start, window->end));
        for (const auto& row : rows) {
            impressions += row->impressions;
            searchImpressions += row->searchImpressions;
            pageViews += row->pageViews;
        }
    }

    // These two are needed for the totals whatever the grouping is. The rest are read only for the
    // table that uses them, and "none" adds nothing.
    QStringList metrics{downloadsBySource, productPageDownloads};
    if (grouping == QLatin1String("source"))
        metrics << impressionsBySource;
    else if (grouping == QLatin1String("territory"))
        metrics << downloadsByTerritory << pageViewsByTerritory;
    // The breakdown apps come from their own appsToRead call, not from the list above, so an app
    // without engagement rows can still contribute downloads. Passing the engagement window keeps
    // both halves of each ratio on the same days.
    const MetricTotals totals =
        metricTotals(breakdownRows(controller, appsToRead<DailyBreakdown>(appleID, controller), metrics, window->start,
                                   window->end),
                     window->start, window->end);
    // The overall download count is the sum over sources in every grouping, so it doesn't change
    // with group_by.
    const qint64 downloads = sumOf(totals.value(downloadsBySource));
    const qint64 fromProductPage = sumOf(totals.value(productPageDownloads));

    // The two rates use different numerators. With 1000 impressions, 200 page views and 40
    // downloads, 10 of them from the product page, they are 40 / 1000 = 4% and 10 / 200 = 5%.
    // Dividing all 40 by the page views would credit the page with downloads made elsewhere.
    QJsonObject result{
        {QStringLiteral("period"), QJsonObject{{QStringLiteral("from"), window->start}, {QStringLiteral("to"), window->end}}},
        {QStringLiteral("total"),
         QJsonObject{
             {QStringLiteral("impressions"), impressions},
             {QStringLiteral("search_impressions"), searchImpressions},
             {QStringLiteral("product_page_views"), pageViews},
             {QStringLiteral("first_downloads"), downloads},
             {QStringLiteral("downloads_from_product_page"), fromProductPage},
             {QStringLiteral("impression_to_download_pct"), percent(downloads, impressions)},
             {QStringLiteral("page_view_to_download_pct"), percent(fromProductPage, pageViews)},
         }},
    };
    // With "none" neither branch runs, and the answer holds only the period and the total.
    if (grouping == QLatin1String("source")) {
        result.insert(QStringLiteral("by_source"), bySource(totals));
    } else if (grouping == QLatin1String("territory")) {
        result.insert(QStringLiteral("by_territory"), byTerritory(totals));
        result.insert(QStringLiteral("note"),
                      QStringLiteral("Downloads by territory include ones without a product page view (straight from "
                                     "search results), so downloads per page view can pass 100%."));
    }
    return jsonResult(result);
}

} // namespace qf::MCP
