#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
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
    // The key's index begins with appleID and day, so each read walks only the app's days.
    std::vector<std::shared_ptr<DailyBreakdown>> rows;
    for (const QString& app : apps) {
        for (const QString& metric : metrics) {
            auto read = fetchRows(controller, Query<DailyBreakdown>()
                                                  .where(&DailyBreakdown::appleID, app)
                                                  .whereBetween(&DailyBreakdown::day, first, last)
                                                  .where(&DailyBreakdown::metric, metric));
            rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        }
    }
    return rows;
}

} // namespace qf::MCP
