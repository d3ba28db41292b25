#pragma once

#include "sync/ReportTable.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf::MCP {

// Sums the rows of one analytics report over a call: rows outside the days or the filters are
// dropped, the rest grouped by the asked columns, and every column whose values all read as
// numbers is summed. Nothing about a report's layout is known beyond "Date" and the names of
// identifiers and counts.
class AnalyticsTally
{
public:
    AnalyticsTally(QString start, QString end, QStringList groupColumns, QHash<QString, QString> filters);

    void addRows(const QList<TSVRow>& rows);

    struct Result
    {
        QStringList summedColumns; // ascending
        qint64 groupCount = 0;     // before the cut
        QJsonArray groups;         // largest first
    };
    // `maxRows` 200 when absent; below 1 it acts as 1.
    Result finish(std::optional<qint64> maxRows) const;

    qint64 rowsMatched() const { return m_rowsMatched; }

private:
    void addRow(const TSVRow& row);

    QString m_start;
    QString m_end;
    QStringList m_groupColumns;
    QHash<QString, QString> m_filters;
    QMap<QStringList, QHash<QString, double>> m_groups; // keys in ascending order
    QHash<QString, bool> m_numericColumns;
    qint64 m_rowsMatched = 0;
};

bool analyticsRowMatchesFilters(const QHash<QString, QString>& filters, const TSVRow& row);
QStringList analyticsGroupKey(const QStringList& groupColumns, const TSVRow& row);

} // namespace qf::MCP
