/*
 * Turns figures the SyncController already holds into JSON, without querying the store or the
 * network here. appsTool lists the known apps by name, each with its 30-day figures, analytics
 * state, suggestions and latest release. portfolioTool picks the overview of one period and adds
 * news, milestones and whatever optional sections that overview has. Both return the bare object
 * rather than a wrapped tool result, and both take their numbers from the same Derived state.
 */
#include "assistant/DerivedTools.h"
#include "assistant/ToolResults.h"
#include "fx/BaseCurrency.h"
#include "sync/SyncController.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>
#include <vector>

namespace qf::MCP {

namespace {

constexpr qsizetype shownNews = 10;
constexpr qsizetype shownReachedMilestones = 3;
constexpr qsizetype shownMarkets = 3;

QJsonValue orNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// One pass keeps a pointer to the best event so far, which stays valid because the list isn't
// changed. The strict comparison means that of two releases on the same day the earlier one in the
// list wins. An app without events gives null.
QJsonValue latestRelease(const QList<ReleaseEvent>& events, const QString& appleID)
{
    const ReleaseEvent* best = nullptr;
    for (const ReleaseEvent& event : events) {
        if (event.appleID == appleID && (!best || event.liveDay > best->liveDay))
            best = &event;
    }
    if (!best)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("version"), best->version}, {QStringLiteral("live_day"), best->liveDay}};
}

// Counts the suggestions of the first finding that carries this ID; an app without a finding gets
// 0, not null.
qint64 openSuggestions(const QList<Finding>& findings, const QString& appleID)
{
    const auto finding = std::find_if(findings.begin(), findings.end(),
                                      [&](const Finding& f) { return f.appleID == appleID; });
    return finding == findings.end() ? 0 : qint64(finding->suggestions.size());
}

QJsonObject appRow(const QString& appleID, const QString& name, const SyncController& controller)
{
    const Derived& d = controller.d();
    // Both lookups fall back to 0: for an order without values as well as for an app absent from
    // it. An app without sales therefore shows zeros, while its analytics state below becomes null
    // when unknown.
    const double downloads = d.orderValues.value(AppOrder::downloads).value(appleID, 0);
    const double proceeds = d.orderValues.value(AppOrder::proceeds).value(appleID, 0);
    // The iterator is later compared with cend() from a second analyticsState() call, so that
    // method has to return a reference to one lasting container, not a copy.
    const auto state = controller.analyticsState().constFind(appleID);
    return QJsonObject{
        {QStringLiteral("app_id"), appleID},
        {QStringLiteral("name"), name},
        {QStringLiteral("downloads_30d"), qint64(downloads)}, // the fraction dropped
        {QStringLiteral("proceeds_30d"), money(proceeds)},
        {QStringLiteral("analytics"),
         state == controller.analyticsState().cend() ? QJsonValue(QJsonValue::Null) : QJsonValue(state.value())},
        {QStringLiteral("open_suggestions"), openSuggestions(d.findings, appleID)},
        {QStringLiteral("latest_release"), latestRelease(d.events, appleID)},
    };
}

// Any text other than the three tested, "month" and the empty string included, means months, so a
// caller never gets an error for an unknown period. The match is case-sensitive: "Week" gives
// months too.
Period periodNamed(const QString& text)
{
    if (text == QLatin1String("day"))
        return Period::days;
    if (text == QLatin1String("week"))
        return Period::weeks;
    if (text == QLatin1String("year"))
        return Period::years;
    return Period::months;
}

// Null keeps "no figure" apart from a real 0, which matters for a previous period or a rating that
// doesn't exist.
QJsonValue optionalMoney(const std::optional<double>& amount)
{
    return amount ? money(*amount) : QJsonValue(QJsonValue::Null);
}

QJsonObject portfolioAppRow(const PortfolioOverview::AppRow& row)
{
    // The first three markets are taken in the order the overview gives them. markets_ranked_by
    // below tells the reader which figure that order and the shares rest on, since it can differ
    // from app to app.
    QJsonArray markets;
    for (const PortfolioOverview::Market& market : row.markets.mid(0, shownMarkets))
        markets.append(QJsonObject{{QStringLiteral("country"), market.country}, {QStringLiteral("share"), money(market.share)}});
    return QJsonObject{
        {QStringLiteral("app_id"), row.id},
        {QStringLiteral("name"), row.name},
        {QStringLiteral("downloads"), row.downloads},
        {QStringLiteral("proceeds"), money(row.proceeds)},
        {QStringLiteral("refunds"), money(row.refunds)},
        {QStringLiteral("previous_downloads"),
         row.previousDownloads ? QJsonValue(*row.previousDownloads) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("previous_proceeds"), optionalMoney(row.previousProceeds)},
        {QStringLiteral("rating"), optionalMoney(row.rating)},
        {QStringLiteral("rating_count"), row.ratingCount},
        {QStringLiteral("top_markets"), markets},
        {QStringLiteral("markets_ranked_by"), row.marketsByProceeds ? QStringLiteral("proceeds") : QStringLiteral("downloads")},
    };
}

// The list comes newest first: its head is what was reached last.
QJsonArray milestonesReached(const QList<Milestone>& reached)
{
    QJsonArray rows;
    for (const Milestone& milestone : reached.mid(0, shownReachedMilestones))
        rows.append(QJsonObject{{QStringLiteral("title"), milestone.title}, {QStringLiteral("day"), orNull(milestone.reached)}});
    return rows;
}

// Upcoming milestones are listed in full, unlike the reached ones, which are cut to three.
// Progress and next step are null when a milestone has none, so each row has the same keys.
QJsonArray milestonesNext(const QList<Milestone>& next)
{
    QJsonArray rows;
    for (const Milestone& milestone : next) {
        rows.append(QJsonObject{
            {QStringLiteral("title"), milestone.title},
            {QStringLiteral("progress"), milestone.progress ? QJsonValue(milestone.progress->label) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("next_step"), orNull(milestone.next)},
        });
    }
    return rows;
}

} // namespace

QJsonObject appsTool(SyncController& controller)
{
    // By name in code-unit order; equal names by App Store ID, the order the map gives.
    const QMap<QString, QString> names = controller.appNames();
    std::vector<std::pair<QString, QString>> apps; // (appleID, name)
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        apps.emplace_back(it.key(), it.value());
    // The map hands the apps over by ID, and only a stable sort keeps that order among equal
    // names; std::sort could swap them from call to call.
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

    QJsonArray rows;
    for (const auto& [appleID, name] : apps)
        rows.append(appRow(appleID, name, controller));
    return QJsonObject{{QStringLiteral("currency"), preferredBaseCurrency()}, {QStringLiteral("apps"), rows}};
}

QJsonObject portfolioTool(const QString& period, SyncController& controller)
{
    const Derived& d = controller.d();
    // periodNamed always yields a period, so a failed lookup can only mean that no overview was
    // built for it. The answer is then the note alone, without the currency or totals keys.
    const auto found = d.overviews.constFind(periodNamed(period));
    if (found == d.overviews.cend())
        return QJsonObject{{QStringLiteral("note"), QStringLiteral("No sales data yet.")}};
    const PortfolioOverview& overview = found.value();

    // The totals are summed from the app rows of this overview, so they agree with the list below.
    // Proceeds are added as raw doubles and go through money() once at the end, which keeps the
    // formatting of single rows out of the sum.
    qint64 downloads = 0;
    double proceeds = 0;
    QJsonArray apps;
    for (const PortfolioOverview::AppRow& row : overview.apps) {
        downloads += row.downloads;
        proceeds += row.proceeds;
        apps.append(portfolioAppRow(row));
    }
    QJsonArray news;
    // Only the text of an item goes out, for the first ten in list order.
    for (const NewsItem& item : d.news.mid(0, shownNews))
        news.append(item.text);

    QJsonObject result{
        {QStringLiteral("period"), overview.periodLabel},
        {QStringLiteral("currency"), overview.base},
        {QStringLiteral("downloads"), downloads},
        {QStringLiteral("proceeds"), money(proceeds)},
        {QStringLiteral("apps"), apps},
        {QStringLiteral("news"), news},
        {QStringLiteral("milestones_next"), milestonesNext(d.milestones.next)},
        {QStringLiteral("milestones_reached"), milestonesReached(d.milestones.reached)},
    };
    // From here on a section without data is left out altogether instead of being null, so readers
    // must test for the key. The per-app rows do the opposite and write null.
    if (const auto& previous = overview.previous) {
        result.insert(QStringLiteral("previous"), QJsonObject{
                                                      {QStringLiteral("period"), previous->label},
                                                      {QStringLiteral("downloads"), previous->downloads},
                                                      {QStringLiteral("proceeds"), money(previous->proceeds)},
                                                  });
    }
    if (const auto& subscriptions = overview.subscriptions) {
        result.insert(QStringLiteral("subscriptions"), QJsonObject{
                                                           {QStringLiteral("day"), subscriptions->day},
                                                           {QStringLiteral("paying"), subscriptions->paying},
                                                           {QStringLiteral("estimated_monthly"), money(subscriptions->monthly)},
                                                           {QStringLiteral("new"), subscriptions->new_},
                                                           {QStringLiteral("cancelled"), subscriptions->cancelled},
                                                       });
    }
    // Listed only when some currency couldn't be converted, so that the reader can tell that the
    // totals may not cover everything.
    if (!overview.unconverted.isEmpty())
        result.insert(QStringLiteral("unconverted_currencies"), QJsonArray::fromStringList(overview.unconverted));
    if (d.dayWhy)
        result.insert(QStringLiteral("newest_day_note"), *d.dayWhy);
    return result;
}

} // namespace qf::MCP
