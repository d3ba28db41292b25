#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "store/DayKey.h"
#include "store/ReportEntities.h"

namespace qf::MCP {

MetricTotals metricTotals(const std::vector<std::shared_ptr<DailyBreakdown>>& rows, const QString& first,
                          const QString& last, const QMap<QString, QString>* names)
{
    MetricTotals totals;
    for (const auto& row : rows) {
        if (row->day < first || row->day > last)
            continue;
        const QString key = names ? appLabel(*names, row->appleID) + QLatin1Char(' ') + row->key : row->key;
        totals[row->metric][key] += row->count;
    }
    return totals;
}

std::vector<std::shared_ptr<DailyBreakdown>> breakdownRows(const SyncController& controller, const QStringList& apps,
                                                           const QStringList& metrics, const QString& first,
                                                           const QString& last)
{
    // One read per app, day and metric: each is a seek on the key's index (appleID, day, metric,
    // key) that touches only the rows it returns, where a range of days would step over every
    // other metric's rows of those days.
    std::vector<std::shared_ptr<DailyBreakdown>> rows;
    for (const QString& app : apps) {
        // Only the days between the app's first and last rows of the window are asked for.
        const auto inWindow = [&] {
            return Query<DailyBreakdown>().where(&DailyBreakdown::appleID, app).whereBetween(&DailyBreakdown::day, first, last);
        };
        const auto firstDay = firstRow(controller, inWindow().orderBy(&DailyBreakdown::day));
        if (!firstDay)
            continue;
        const QString lastDay = newestDay(controller, inWindow()).value_or(last);
        for (QString day = firstDay->day; day <= lastDay; day = shiftDay(day, 1)) {
            for (const QString& metric : metrics) {
                auto read = fetchRows(controller, Query<DailyBreakdown>()
                                                      .where(&DailyBreakdown::appleID, app)
                                                      .where(&DailyBreakdown::day, day)
                                                      .where(&DailyBreakdown::metric, metric));
                rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
            }
        }
    }
    return rows;
}

} // namespace qf::MCP
