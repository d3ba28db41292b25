/*
 * Answers a subscriptions call from stored daily rows. It looks up the newest stored day of each
 * app, derives a window from those days, then reads the daily rows of at most two days in it: the
 * first with rows and the last. Each row goes both into a total and into the snapshot of its
 * product or country, while events are summed over the whole window. Subscriber counts are levels,
 * not flows, so adding them across days would count the same subscriber again and again.
 */
#include "assistant/Protocol.h"
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "fx/FX.h"
#include "store/ReportEntities.h"

#include <map>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace qf::MCP {

namespace {

constexpr qsizetype maxGroups = 50;

// Running sums for one group or for the total. activeAtStart comes from the start day; the other
// fields come from the newest day alone.
struct Snap
{
    qint64 active = 0;
    qint64 trials = 0;
    qint64 offers = 0;
    qint64 retry = 0;
    qint64 grace = 0;
    qint64 activeAtStart = 0;
    // In the base currency, without the rows whose currency could not be converted.
    double mrr = 0;

    // Decides by the row's day which figures it feeds. The two tests are independent because the
    // start day and the newest day can be the same: a row with 40 active then adds 40 to
    // activeAtStart and 40 to active.
    void add(const SubscriptionDay& row, const QString& startDay, const QString& newestDay,
             const FX::RateTable& rates, QSet<QString>& unconverted)
    {
        if (row.day == startDay)
            activeAtStart += row.active;
        if (row.day != newestDay)
            return;
        active += row.active;
        trials += row.trials;
        offers += row.paidOffers;
        retry += row.billingRetry;
        grace += row.gracePeriod;
        // A row without a usable rate still counts in the subscriber figures above; its proceeds
        // are left out and its currency is noted for the answer.
        if (const auto converted = FX::convert(row.monthlyProceeds, row.currency, row.day, rates))
            mrr += *converted;
        else
            unconverted.insert(row.currency);
    }
};

QJsonObject snapJSON(const Snap& snap)
{
    return QJsonObject{
        {QStringLiteral("active"), snap.active},
        {QStringLiteral("active_at_start"), snap.activeAtStart},
        {QStringLiteral("free_trials"), snap.trials},
        {QStringLiteral("paid_offers"), snap.offers},
        {QStringLiteral("billing_retry"), snap.retry},
        {QStringLiteral("grace_period"), snap.grace},
        {QStringLiteral("mrr_estimate"), money(snap.mrr)},
    };
}

QJsonObject countsJSON(const QMap<QString, qint64>& counts)
{
    QJsonObject object;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

QJsonObject subscriptionsTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                              SyncController& controller)
{
    const QString grouping = stringArgument(arguments, QStringLiteral("group_by")).value_or(QStringLiteral("product"));
    // Checked before any reading, because the same text later becomes a field name in each group.
    if (grouping != QLatin1String("product") && grouping != QLatin1String("country"))
        return toolError(QStringLiteral("group_by is product or country."));
    const QMap<QString, QString> names = controller.appNames();

    QStringList apps;
    QStringList newestDays;
    for (const QString& app : appsToRead<SubscriptionDay>(appleID, controller)) {
        // An app without a stored day is left out of both lists, so the reads below skip it.
        if (const auto day = newestDay(controller, Query<SubscriptionDay>().where(&SubscriptionDay::appleID, app))) {
            apps << app;
            newestDays << *day;
        }
    }
    const std::optional<DaysWindow> window = daysWindow(newestDays, arguments, 30);
    // The code below dereferences the window without asking again, so this return has to stay
    // ahead of it. It also ends the call before events are read.
    if (!window) {
        return jsonResult(QJsonObject{{QStringLiteral("note"), QStringLiteral("No subscription reports yet: Apple sends "
                                                                              "them only for apps that sell subscriptions.")}});
    }

    // The first day with rows inside the window; the newest day is one, so there always is one.
    QString startDay = window->end;
    // Takes the earliest first row over the apps. With a window from the 1st to the 30th, one app
    // starting on the 3rd and another on the 10th, startDay becomes the 3rd. Day keys are compared
    // as strings.
    for (const QString& app : apps) {
        const auto first = firstRow(controller, Query<SubscriptionDay>()
                                                    .where(&SubscriptionDay::appleID, app)
                                                    .where(&SubscriptionDay::day, Compare::GreaterOrEqual, window->start)
                                                    .orderBy(&SubscriptionDay::day));
        if (first && first->day < startDay)
            startDay = first->day;
    }

    const QString base = preferredBaseCurrency();
    const FX::RateTable rates = rateTable(controller, base, startDay, window->end);

    Snap total;
    std::map<QString, Snap> groups;
    QSet<QString> unconverted;
    QStringList days{startDay};
    // With a single day in the window, listing it twice would read and add the same rows twice.
    if (window->end != startDay)
        days << window->end;
    for (const QString& app : apps) {
        const QString label = appLabel(names, app);
        for (const QString& day : days) {
            const auto rows = fetchRows(controller, Query<SubscriptionDay>()
                                                        .where(&SubscriptionDay::appleID, app)
                                                        .where(&SubscriptionDay::day, day));
            for (const auto& row : rows) {
                total.add(*row, startDay, window->end, rates, unconverted);
                // By country, rows of different apps share a group. By product, the app's label is
                // part of the key, so equally named subscriptions of two apps with different
                // labels stay apart.
                const QString key = grouping == QLatin1String("country")
                                        ? row->country
                                        : label + QStringLiteral(" › ") + row->subscriptionName;
                // A new key starts as a zeroed snapshot.
                groups[key].add(*row, startDay, window->end, rates, unconverted);
            }
        }
    }

    // Events count over the whole window, of every app that has them.
    QMap<QString, qint64> events;
    QMap<QString, qint64> reasons;
    // The apps are listed anew for this row type, since the list above holds just those with daily
    // subscription rows.
    for (const QString& app : appsToRead<SubscriptionEvent>(appleID, controller)) {
        const auto rows = fetchRows(controller, Query<SubscriptionEvent>()
                                                    .where(&SubscriptionEvent::appleID, app)
                                                    .whereBetween(&SubscriptionEvent::day, window->start, window->end));
        for (const auto& row : rows) {
            events[row->event] += row->quantity;
            // Cancellations are counted twice on purpose: under their event name above and under
            // their reason here.
            if (row->event.startsWith(QLatin1String("Cancel")))
                reasons[row->reason.isEmpty() ? QStringLiteral("Unknown") : row->reason] += row->quantity;
        }
    }

    // The map is ordered by key, so its entries are copied out to be sorted by size.
    std::vector<std::pair<QString, Snap>> ordered(groups.cbegin(), groups.cend());
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.second.active != b.second.active)
            return a.second.active > b.second.active;
        // Keys are unique, so this tie-break gives equal counts a fixed order from call to call.
        return a.first < b.first;
    });
    QJsonArray kept;
    for (const auto& [key, snap] : ordered) {
        // The cut comes after the sort, so the groups with the fewest active subscriptions fall
        // away; the total still includes them.
        if (kept.size() >= maxGroups)
            break;
        QJsonObject group = snapJSON(snap);
        // The field is named after the grouping itself, "product" or "country".
        group.insert(grouping, key);
        kept.append(group);
    }
    // A QSet has no stable order; sorting keeps the answer the same for the same data.
    QStringList currencies(unconverted.cbegin(), unconverted.cend());
    currencies.sort();

    return jsonResult(QJsonObject{
        {QStringLiteral("currency"), base},
        {QStringLiteral("period"), QJsonObject{{QStringLiteral("from"), startDay}, {QStringLiteral("to"), window->end}}},
        {QStringLiteral("total"), snapJSON(total)},
        {QStringLiteral("groups"), kept},
        {QStringLiteral("events"), countsJSON(events)},
        {QStringLiteral("cancellation_reasons"), countsJSON(reasons)},
        {QStringLiteral("unconverted"), QJsonArray::fromStringList(currencies)},
        {QStringLiteral("note"), QStringLiteral("active and mrr_estimate are on the newest day; mrr_estimate = paying "
                                                "subscriptions × proceeds per period ÷ months in the period.")},
    });
}

} // namespace qf::MCP
