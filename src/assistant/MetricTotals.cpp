#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "store/ReportEntities.h"

#include <QHash>

namespace qf::MCP {

MetricTotals metricTotals(const std::vector<std::shared_ptr<const DailyBreakdown>>& rows, const QString& first,
                          const QString& last, const QMap<QString, QString>* names)
{
    // Summed by metric, app and key first, where the rows come in runs of one app and metric:
    // each row costs one lookup, and a label is made once per app and key instead of once per row.
    QHash<QString, QHash<QString, QHash<QString, qint64>>> sums;
    QHash<QString, qint64>* counts = nullptr;
    const DailyBreakdown* previous = nullptr;
    for (const auto& row : rows) {
        if (row->day < first || row->day > last)
            continue;
        if (!previous || row->metric != previous->metric || row->appleID != previous->appleID)
            counts = &sums[row->metric][row->appleID];
        (*counts)[row->key] += row->count;
        previous = row.get();
    }
    MetricTotals totals;
    for (auto metric = sums.cbegin(); metric != sums.cend(); ++metric) {
        QMap<QString, qint64>& byKey = totals[metric.key()];
        for (auto app = metric->cbegin(); app != metric->cend(); ++app) {
            const QString prefix = names ? appLabel(*names, app.key()) + QLatin1Char(' ') : QString();
            for (auto key = app->cbegin(); key != app->cend(); ++key)
                byKey[prefix + key.key()] += key.value();
        }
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
