/*
 * Keeps running sums for one report call and turns them into sorted JSON groups. Each row passes
 * the day cut and the filters, gets a group key, and has its numeric cells added to that group.
 * m_numericColumns decides across all groups which columns still count as numbers, and a column
 * that has failed once stays out. finish therefore belongs after the last addRows: a later row can
 * still strike a column.
 */
#include "assistant/AnalyticsTally.h"

#include "assistant/ToolResults.h"
#include "insight/DecimalText.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace qf::MCP {

namespace {

constexpr qint64 defaultMaxRows = 200;
// Up to this size a double holds every whole number exactly.
constexpr double exactIntegers = 9007199254740992.0; // 2^53

bool isDayKey(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 4 || i == 7 ? c != u'-' : (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

// These columns often hold digits, but adding them up would mean nothing.
bool neverSummed(const QString& column)
{
    return column == QLatin1String("Date") || column.endsWith(QLatin1String("Identifier"))
           || column.endsWith(QLatin1String("ID"));
}

// Whole sums go out as JSON integers, so 1200.0 becomes 1200; fractions and sums beyond 2^53 go
// through money.
QJsonValue sumValue(double sum)
{
    if (sum == std::trunc(sum) && std::abs(sum) <= exactIntegers)
        return QJsonValue(qint64(sum));
    return money(sum);
}

} // namespace

// All filters must match, by exact and case-sensitive text. A row without the filtered column
// fails, and with no filters every row passes.
bool analyticsRowMatchesFilters(const QHash<QString, QString>& filters, const TSVRow& row)
{
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        const auto cell = row.constFind(it.key());
        if (cell == row.cend() || *cell != it.value())
            return false;
    }
    return true;
}

// The values follow the order of groupColumns, which finish relies on to pair them with their
// names again. A column the row lacks gives an empty value, and without group columns all rows
// share one empty key.
QStringList analyticsGroupKey(const QStringList& groupColumns, const TSVRow& row)
{
    QStringList key;
    key.reserve(groupColumns.size());
    for (const QString& column : groupColumns)
        key.append(row.value(column));
    return key;
}

AnalyticsTally::AnalyticsTally(QString start, QString end, QStringList groupColumns, QHash<QString, QString> filters)
    : m_start(std::move(start))
    , m_end(std::move(end))
    , m_groupColumns(std::move(groupColumns))
    , m_filters(std::move(filters))
{
}

void AnalyticsTally::addRows(const QList<TSVRow>& rows)
{
    for (const TSVRow& row : rows)
        addRow(row);
}

void AnalyticsTally::addRow(const TSVRow& row)
{
    const auto date = row.constFind(QStringLiteral("Date"));
    // Both end days are included. A row without a Date, or with one in another form, can't be
    // placed and is kept.
    if (date != row.cend() && isDayKey(*date) && (*date < m_start || *date > m_end))
        return;
    if (!analyticsRowMatchesFilters(m_filters, row))
        return;
    // Counted before the cells are read, so a row that adds to no sum is still a match.
    ++m_rowsMatched;
    const QStringList key = analyticsGroupKey(m_groupColumns, row);
    for (auto cell = row.cbegin(); cell != row.cend(); ++cell) {
        const QString& column = cell.key();
        // An empty cell neither adds to a sum nor strikes its column.
        if (cell->isEmpty() || m_groupColumns.contains(column) || neverSummed(column))
            continue;
        const auto known = m_numericColumns.constFind(column);
        if (known != m_numericColumns.cend() && !*known)
            continue;
        const std::optional<double> value = readDecimal(*cell);
        auto group = m_groups.find(key);
        const double before = group == m_groups.end() ? 0 : group->value(column, 0);
        // An unreadable value, or one that would take the sum beyond every finite number, ends
        // the column's sum for the call.
        if (!value || !std::isfinite(*value) || !std::isfinite(before + *value)) {
            // With the cells "12", "n/a" and "5", the second strikes the column and the third is
            // skipped. Other groups may still hold a partial sum for it, which finish passes over
            // because it reads only columns marked true.
            m_numericColumns.insert(column, false);
            if (group != m_groups.end())
                group->remove(column);
            continue;
        }
        m_numericColumns.insert(column, true);
        // A group comes into being with its first number, so rows without one form no group.
        if (group == m_groups.end())
            group = m_groups.insert(key, {});
        group->insert(column, before + *value);
    }
}

AnalyticsTally::Result AnalyticsTally::finish(std::optional<qint64> maxRows) const
{
    Result result;
    for (auto it = m_numericColumns.cbegin(); it != m_numericColumns.cend(); ++it) {
        if (it.value())
            result.summedColumns.append(it.key());
    }
    // The hash has no fixed order; sorting makes the output and the choice of order column the
    // same each time.
    std::sort(result.summedColumns.begin(), result.summedColumns.end());

    std::optional<QString> orderColumn;
    // Groups are ranked by the first column starting with "Count", else by the first summed one.
    // "Average" and "Counts" give "Counts", though it comes second.
    for (const QString& column : result.summedColumns) {
        if (column.startsWith(QLatin1String("Count"))) {
            orderColumn = column;
            break;
        }
    }
    if (!orderColumn && !result.summedColumns.isEmpty())
        orderColumn = result.summedColumns.first();

    // The map walks the keys in ascending order, which a stable sort keeps for equal sums.
    QList<QMap<QStringList, QHash<QString, double>>::const_iterator> order;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        order.append(it);
    const auto orderSum = [&](const auto& group) { return orderColumn ? group.value().value(*orderColumn, 0) : 0.0; };
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) { return orderSum(a) > orderSum(b); });

    result.groupCount = order.size();
    // Without maxRows, 50 groups are all kept and 500 are cut to 200; no groups give 0 in spite of
    // the lower bound of 1.
    const qint64 kept = std::min<qint64>(std::max<qint64>(maxRows.value_or(defaultMaxRows), 1), order.size());
    for (qint64 i = 0; i < kept; ++i) {
        const auto& group = order.at(i);
        QJsonObject row;
        for (qsizetype c = 0; c < m_groupColumns.size(); ++c)
            row.insert(m_groupColumns.at(c), group.key().at(c));
        for (const QString& column : result.summedColumns)
            row.insert(column, sumValue(group.value().value(column, 0)));
        result.groups.append(row);
    }
    return result;
}

} // namespace qf::MCP
