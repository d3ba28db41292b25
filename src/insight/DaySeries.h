#pragma once

#include "insight/InsightTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// Day arithmetic shared by the measurements: keys built from day numbers the way every window
// builds them, and whole counts by day number with running totals.

namespace qf {

// The key of a day number: the year as a plain integer, "-", two-digit month, "-", two-digit day.
QString dayKeyText(qint64 dayNumber);

// The day number of a key written exactly as dayKeyText() writes it, else nothing: a lenient or
// rolled-over key ("2024-3-5", "2024-02-30") is never met by a window built from day numbers.
std::optional<qint64> canonicalDayNumber(QStringView key);

// The day number of the Pacific day that contains the instant, as canonicalDayNumber() reads
// the key dayFormatter() writes for it; nothing for an invalid instant.
std::optional<qint64> pacificDayNumber(const QDateTime& instant);

// Whole counts by day number in the order they were read; of two entries of one day the later
// one holds, as when storing into a day table.
using DayEntries = std::vector<std::pair<qint64, qint64>>;

// Whole counts by day number, sorted, with running totals, so that any window's sum costs two
// binary searches however long the history.
class DayCounts
{
public:
    DayCounts() = default;
    // Entries in any order; counts of the same day add up.
    explicit DayCounts(std::vector<std::pair<qint64, qint64>> entries);
    // The entries of a day table whose keys are canonical; no window can meet the others.
    static DayCounts fromTable(const DayTable& table);

    bool isEmpty() const { return m_dense.empty() && m_days.empty(); }
    // The count of the day; 0 when missing.
    qint64 at(qint64 day) const
    {
        if (!m_dense.empty()) {
            const quint64 offset = quint64(day) - quint64(m_first);
            return offset < m_dense.size() - 1 ? qint64(m_dense[offset + 1] - m_dense[offset]) : 0;
        }
        return sparseAt(day);
    }
    // The sum over `days` consecutive days from `start`; 0 when days <= 0. Wraps instead of
    // overflowing, so a sum that fits is exact whatever the running totals reach.
    qint64 sum(qint64 start, qint64 days) const
    {
        if (days <= 0)
            return 0;
        qint64 end = 0;
        if (__builtin_add_overflow(start, days, &end))
            end = std::numeric_limits<qint64>::max();
        return qint64(runningBefore(end) - runningBefore(start));
    }
    // The earliest day whose count is at least 1.
    std::optional<qint64> firstPositiveDay() const;

private:
    // Running total before `day`: of the entries on earlier days.
    quint64 runningBefore(qint64 day) const
    {
        if (!m_dense.empty()) {
            if (day <= m_first)
                return 0;
            const quint64 offset = quint64(day) - quint64(m_first);
            return m_dense[std::size_t(std::min<quint64>(offset, m_dense.size() - 1))];
        }
        return sparseRunningBefore(day);
    }
    qint64 sparseAt(qint64 day) const;
    quint64 sparseRunningBefore(qint64 day) const;

    // When the days lie close together, only the running total of every day from the first, so
    // that a sum needs no search: m_dense[i] is the total before day m_first + i.
    qint64 m_first = 0;
    std::vector<quint64> m_dense;
    // Otherwise the days with entries, their counts and running totals.
    std::vector<qint64> m_days;
    std::vector<qint64> m_values;
    std::vector<quint64> m_running; // m_running[i]: sum of m_values[0, i)
};

// Unicode scalar value order (upper-case ASCII before lower-case), not the user's locale.
// UTF-16 code unit order differs from it only between surrogates and U+E000…U+FFFF.
bool plainTextLess(QStringView a, QStringView b);

} // namespace qf
