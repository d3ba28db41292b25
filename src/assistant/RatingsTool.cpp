/*
 * Reports how the ratings of one or more apps moved over a window of days, from saved snapshots
 * and daily country rows; it makes no network request itself. ratingsTool keeps the apps that have
 * snapshots, derives one shared window from their newest days, and lets appRow build a row for
 * each app. snapshotsFrom supplies the history, whose ends become "start" and "now" and whose
 * steps are thinned by changes. That history must not be empty, which holds because apps without a
 * snapshot are dropped first.
 */
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "insight/SortOrders.h"
#include "store/ReportEntities.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace qf::MCP {

namespace {

using Snapshots = std::vector<std::shared_ptr<RatingSnapshot>>;

// Limits on one app's row: the newest changes are kept, and the countries with the most ratings.
constexpr qsizetype maxChanges = 60;
constexpr qsizetype maxCountries = 30;
// A move of 0.005 is a change; the tolerance keeps one that doubles round just below it
// (4.506 - 4.501 is 0.004999…).
constexpr double changeStep = 0.005 - 1e-9;

const QString ratingsCountMetric = QStringLiteral("ratings.territory");
// The count in these rows is a sum of stars, not a number of ratings; byCountry divides it by the
// ratings count to get the average.
const QString ratingsStarsMetric = QStringLiteral("ratingStars.territory");

QJsonObject point(const RatingSnapshot& snapshot)
{
    return QJsonObject{
        {QStringLiteral("day"), snapshot.day},
        {QStringLiteral("average"), money(snapshot.average)},
        {QStringLiteral("count"), snapshot.count},
    };
}

// One app's snapshots from the one that stood on `from` (or its oldest, when its history starts
// later) to its newest, oldest first.
Snapshots snapshotsFrom(const SyncController& controller, const QString& appleID, const QString& from)
{
    Snapshots snapshots;
    // The last snapshot on or before the start day shows what stood when the window opened. With
    // snapshots on days 1, 10 and 20 and a start on day 12, the result is 10 and 20; with a start
    // before day 1 this finds nothing and all three come from the query below.
    if (auto before = firstRow(controller, Query<RatingSnapshot>()
                                               .where(&RatingSnapshot::appleID, appleID)
                                               .where(&RatingSnapshot::day, Compare::LessOrEqual, from)
                                               .orderBy(&RatingSnapshot::day, SortOrder::Descending)))
        snapshots.push_back(std::move(before));
    // Strictly after the start day, so a snapshot taken on that day isn't added twice.
    Snapshots later = fetchRows(controller, Query<RatingSnapshot>()
                                                .where(&RatingSnapshot::appleID, appleID)
                                                .where(&RatingSnapshot::day, Compare::Greater, from)
                                                .orderBy(&RatingSnapshot::day));
    snapshots.insert(snapshots.end(), later.begin(), later.end());
    return snapshots;
}

// Lists the snapshots that differ from the one last listed, beginning with the first as reference,
// which is not listed itself. Needs at least one snapshot; exactly one gives an empty array.
QJsonArray changes(const Snapshots& snapshots)
{
    QList<QJsonObject> points;
    const RatingSnapshot* last = snapshots.front().get();
    for (auto it = snapshots.begin() + 1; it != snapshots.end(); ++it) {
        const RatingSnapshot& snapshot = **it;
        // Compared with the last listed snapshot rather than the previous day's, so a slow drift
        // still shows. With an equal count, averages of 4.500, 4.503 and 4.506 skip the second
        // (0.003) and list the third (0.006).
        if (snapshot.count != last->count || std::abs(snapshot.average - last->average) >= changeStep) {
            points.append(point(snapshot));
            last = &snapshot;
        }
    }
    QJsonArray newest;
    // Starts at 0 for up to 60 changes; with 75 it starts at 15 and drops the oldest.
    for (qsizetype i = std::max<qsizetype>(0, points.size() - maxChanges); i < points.size(); ++i)
        newest.append(points[i]);
    return newest;
}

// The countries of the app's newest day with country ratings, most ratings first.
QJsonArray byCountry(const SyncController& controller, const QString& appleID)
{
    const auto newestOf = [&](const QString& metric) {
        return newestDay(controller, Query<DailyBreakdown>()
                                         .where(&DailyBreakdown::appleID, appleID)
                                         .where(&DailyBreakdown::metric, metric));
    };
    const std::optional<QString> countDay = newestOf(ratingsCountMetric);
    const std::optional<QString> starsDay = newestOf(ratingsStarsMetric);
    if (!countDay && !starsDay)
        return {};
    // An absent day becomes an empty string, which sorts before any real day, so the other one
    // wins. Both metrics are then read for this single day, so that stars and counts from
    // different days are never mixed.
    const QString day = std::max(countDay.value_or(QString()), starsDay.value_or(QString()));

    QMap<QString, qint64> counts; // by country, ascending: the order equal counts keep
    QHash<QString, qint64> stars;
    const auto rowsOf = [&](const QString& metric) {
        return fetchRows(controller, Query<DailyBreakdown>()
                                         .where(&DailyBreakdown::appleID, appleID)
                                         .where(&DailyBreakdown::day, day)
                                         .where(&DailyBreakdown::metric, metric));
    };
    for (const auto& row : rowsOf(ratingsCountMetric))
        counts.insert(row->key, row->count);
    for (const auto& row : rowsOf(ratingsStarsMetric))
        stars.insert(row->key, row->count);

    std::vector<std::pair<QString, qint64>> countries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Also keeps a zero from becoming the divisor of the average below.
        if (it.value() > 0)
            countries.emplace_back(it.key(), it.value());
    }
    sortByCountDescending(countries);
    QJsonArray rows;
    for (const auto& [country, count] : countries) {
        // The cap works after the sort, so the countries cut off are those with the fewest
        // ratings.
        if (rows.size() >= maxCountries)
            break;
        // 45 stars over 10 ratings give an average of 4.5.
        rows.append(QJsonObject{
            {QStringLiteral("country"), country},
            {QStringLiteral("count"), count},
            {QStringLiteral("average"), money(double(stars.value(country, 0)) / double(count))},
        });
    }
    return rows;
}

QJsonObject appRow(const SyncController& controller, const QString& appleID, const QString& name,
                   const QString& from)
{
    // Has at least one element, because the app has a snapshot and it lies either up to the start
    // day or after it. The front and back below rely on this, and with a single snapshot "start"
    // and "now" are the same.
    const Snapshots snapshots = snapshotsFrom(controller, appleID, from);
    return QJsonObject{
        {QStringLiteral("app_id"), appleID},
        {QStringLiteral("name"), name},
        {QStringLiteral("now"), point(*snapshots.back())},
        {QStringLiteral("start"), point(*snapshots.front())},
        {QStringLiteral("changes"), changes(snapshots)},
        {QStringLiteral("by_country"), byCountry(controller, appleID)},
    };
}

} // namespace

QJsonObject ratingsTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                        SyncController& controller)
{
    const QMap<QString, QString> names = controller.appNames();

    // Each app's newest day; the window ends on the newest of them all.
    QStringList apps;
    // Filled together with apps, so an app without a snapshot appears in neither.
    QStringList newestDays;
    for (const QString& app : appsToRead<RatingSnapshot>(appleID, controller)) {
        if (const auto day = newestDay(controller, Query<RatingSnapshot>().where(&RatingSnapshot::appleID, app))) {
            apps << app;
            newestDays << *day;
        }
    }
    const std::optional<DaysWindow> window = daysWindow(newestDays, arguments, 90);
    if (!window)
        return jsonResult(QJsonObject{{QStringLiteral("note"), QStringLiteral("No ratings saved yet: Quillfen reads them on each sync.")}});

    std::vector<std::pair<QString, QString>> byName; // (name, App Store ID)
    for (const QString& app : apps)
        byName.emplace_back(appLabel(names, app), app);
    // Sorts by label, and apps with equal labels keep the order in which they were read.
    std::stable_sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QJsonArray rows;
    // The start day is shared, so an app whose newest snapshot is older than it still gets a row,
    // with that snapshot as both ends and no changes.
    for (const auto& [name, app] : byName)
        rows.append(appRow(controller, app, name, window->start));
    return jsonResult(QJsonObject{
        {QStringLiteral("period"), QJsonObject{{QStringLiteral("from"), window->start}, {QStringLiteral("to"), window->end}}},
        {QStringLiteral("apps"), rows},
        {QStringLiteral("note"), QStringLiteral("Averages include star-only ratings. Apple keeps no history: it starts "
                                                "with Quillfen's first sync.")},
    });
}

} // namespace qf::MCP
