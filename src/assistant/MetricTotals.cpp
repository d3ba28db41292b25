#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "store/ReportEntities.h"

namespace qf::MCP {

MetricTotals metricTotals(const std::vector<std::shared_ptr<const DailyBreakdown>>& rows, const QString& first,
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

std::vector<std::shared_ptr<const DailyBreakdown>> breakdownRows(const SyncController& controller,
                                                                 const QStringList& apps, const QStringList& metrics,
                                                                 const QString& first, const QString& last)
{
    // One range of the store's (appleID, metric, day) index per app and metric, which holds every
    // column: no other metric's rows and no table lookups on the way.
    std::vector<std::shared_ptr<const DailyBreakdown>> rows;
    for (const QString& app : apps) {
        for (const QString& metric : metrics) {
            auto read = readRows(controller, Query<DailyBreakdown>()
                                                 .where(&DailyBreakdown::appleID, app)
                                                 .where(&DailyBreakdown::metric, metric)
                                                 .whereBetween(&DailyBreakdown::day, first, last));
            rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        }
    }
    return rows;
}

} // namespace qf::MCP
