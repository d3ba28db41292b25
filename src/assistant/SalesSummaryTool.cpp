/*
 * Sums synced sales rows over a window of days and over the period just before it, with proceeds
 * converted to one currency. The newest day of each app fixes the window, the window fixes which
 * exchange rates are loaded, and a single pass over the rows then fills the total, the previous
 * total and the groups. Only the list of groups is cut to top_n; the totals cover all rows read.
 */
#include "assistant/Protocol.h"
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "fx/FX.h"
#include "store/DayKey.h"
#include "store/ReportEntities.h"

#include <map>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace qf::MCP {

namespace {

// The chosen name also becomes a key in each group's JSON, so a new grouping must not share a name
// with a field of sumJSON.
const QStringList groupings{QStringLiteral("app"), QStringLiteral("country"), QStringLiteral("product"),
                            QStringLiteral("version"), QStringLiteral("day")};

struct Sum
{
    qint64 first = 0;
    qint64 other = 0;
    qint64 refunds = 0;
    double proceeds = 0;

    // Units count even when the proceeds can't be converted; the currency is then noted and its
    // money is missing from the sum. Refunds are kept apart, not subtracted: an F1 row with 3
    // gross units and 1 refunded adds 3 to first and 1 to refunds.
    void add(const SalesRow& row, const FX::RateTable& rates, QSet<QString>& unconverted)
    {
        if (row.productType.text().startsWith(QLatin1Char('1')) || row.productType == QLatin1String("F1"))
            first += row.grossUnits();
        else
            other += row.grossUnits();
        refunds += row.refundUnits;
        if (const auto converted = FX::convert(row.proceeds, row.currency, row.day, rates))
            proceeds += *converted;
        else
            unconverted.insert(row.currency);
    }
};

QJsonObject sumJSON(const Sum& sum)
{
    return QJsonObject{
        {QStringLiteral("first_downloads"), sum.first},
        {QStringLiteral("other_units"), sum.other},
        {QStringLiteral("refunded_units"), sum.refunds},
        {QStringLiteral("proceeds"), money(sum.proceeds)},
    };
}

// Countries and days add up across apps. Products and versions carry the app's label, so version
// 2.1 of two differently named apps stays in two groups.
QString groupKey(const QString& grouping, const SalesRow& row, const QString& label)
{
    if (grouping == QLatin1String("country"))
        return row.country.isEmpty() ? QStringLiteral("unknown") : row.country;
    if (grouping == QLatin1String("product"))
        return label + QStringLiteral(" › ") + row.productLabel();
    if (grouping == QLatin1String("version"))
        return label + QLatin1Char(' ') + row.version;
    if (grouping == QLatin1String("day"))
        return row.day;
    return label;
}

// A QSet has no fixed order; sorting makes equal data give equal output.
QJsonArray sortedList(const QSet<QString>& codes)
{
    QStringList sorted(codes.cbegin(), codes.cend());
    sorted.sort();
    return QJsonArray::fromStringList(sorted);
}

} // namespace

QJsonObject salesSummaryTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                             SyncController& controller)
{
    const QString grouping = stringArgument(arguments, QStringLiteral("group_by")).value_or(QStringLiteral("app"));
    // Refused here because groupKey would treat an unknown grouping as app.
    if (!groupings.contains(grouping))
        return toolError(QStringLiteral("group_by is app, country, product, version or day."));
    const QMap<QString, QString> names = controller.appNames();

    // Apps without a single sales row are left out, so they neither affect the window nor cost a
    // fetch later.
    QStringList apps;
    QStringList newestDays;
    for (const QString& app : appsToRead<SalesRow>(appleID, controller)) {
        if (const auto day = newestDay(controller, Query<SalesRow>().where(&SalesRow::appleID, app))) {
            apps << app;
            newestDays << *day;
        }
    }
    const std::optional<DaysWindow> window = daysWindow(newestDays, arguments, 30);
    if (!window)
        return jsonResult(QJsonObject{{QStringLiteral("note"), QStringLiteral("No sales data yet.")}});

    const QString base = preferredBaseCurrency();
    // Starts at the previous period, since its rows are converted with the same table.
    const FX::RateTable rates = rateTable(controller, base, window->previousStart, window->end);

    Sum total;
    Sum previous;
    std::map<QString, Sum> groups;
    QSet<QString> unconverted;
    for (const QString& app : apps) {
        const QString label = appLabel(names, app);
        const auto rows = fetchRows(controller, Query<SalesRow>()
                                                    .where(&SalesRow::appleID, app)
                                                    .whereBetween(&SalesRow::day, window->previousStart, window->end));
        for (const auto& row : rows) {
            // One fetch covers both periods and this comparison splits them. Earlier rows count
            // only in the previous total and never create a group.
            if (row->day < window->start) {
                previous.add(*row, rates, unconverted);
                continue;
            }
            // Each row of the current period goes into both the total and one group, so the groups
            // add up to the total before the cut, apart from floating-point rounding.
            total.add(*row, rates, unconverted);
            groups[groupKey(grouping, *row, label)].add(*row, rates, unconverted);
        }
    }

    std::vector<std::pair<QString, Sum>> ordered(groups.cbegin(), groups.cend());
    const bool byDay = grouping == QLatin1String("day");
    // Days run oldest first. Other groups go by proceeds, then first downloads, then key: with A
    // at 10 and 5 downloads, B at 10 and 8, and C at 12 and 0, the order is C, B, A. Keys are
    // unique, so no two groups tie.
    std::sort(ordered.begin(), ordered.end(), [byDay](const auto& a, const auto& b) {
        if (!byDay) {
            if (a.second.proceeds != b.second.proceeds)
                return a.second.proceeds > b.second.proceeds;
            if (a.second.first != b.second.first)
                return a.second.first > b.second.first;
        }
        return a.first < b.first;
    });
    // Without top_n, 400 days or 50 other groups are kept; 0 or a negative number keeps one.
    const qint64 topN = std::max<qint64>(1, integerArgument(arguments, QStringLiteral("top_n")).value_or(byDay ? 400 : 50));
    QJsonArray kept;
    for (const auto& [key, sum] : ordered) {
        if (kept.size() >= topN)
            break;
        QJsonObject group = sumJSON(sum);
        group.insert(grouping, key);
        kept.append(group);
    }

    // group_count is taken before the cut, so a reader can tell when groups were left out. The
    // previous period ends the day before the current one starts, matching the split above.
    return jsonResult(QJsonObject{
        {QStringLiteral("currency"), preferredBaseCurrency()},
        {QStringLiteral("period"), QJsonObject{{QStringLiteral("from"), window->start}, {QStringLiteral("to"), window->end}}},
        {QStringLiteral("previous_period"), QJsonObject{{QStringLiteral("from"), window->previousStart},
                                                        {QStringLiteral("to"), shiftDay(window->start, -1)}}},
        {QStringLiteral("total"), sumJSON(total)},
        {QStringLiteral("previous_total"), sumJSON(previous)},
        {QStringLiteral("groups"), kept},
        {QStringLiteral("group_count"), qint64(ordered.size())},
        {QStringLiteral("unconverted"), sortedList(unconverted)},
    });
}

} // namespace qf::MCP
