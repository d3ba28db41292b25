/*
 * Derives the strip's data and decides what the pointer means over it. The constructor does the
 * work once: it settles the first day, fills a series with one entry per day, places the releases
 * and sets scale limits that cover both. Hovering then tries the marks first and falls back to a
 * day of the series, while the text helpers word a count or a release.
 */
#include "dashboard/release/ReleaseStripModel.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cmath>

namespace qf {

ReleaseStripModel::ReleaseStripModel(const DayTable& downloads, const QList<ReleaseEvent>& events,
                                     const QDateTime& now)
{
    m_yesterday = yesterdayKey(now);

    // Yesterday stands in for an empty table. Otherwise the first key replaces it even when that
    // key is later, so m_firstDay can lie after yesterday.
    QString smallest = m_yesterday;
    bool any = false;
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it) {
        if (!any || it.key() < smallest)
            smallest = it.key();
        any = true;
    }
    const QString yearBack = shiftDay(m_yesterday, -(kMaxDays - 1));
    m_firstDay = std::max(smallest, yearBack);

    // The clamp leaves one entry when the first day is after yesterday, and first() and last()
    // below need at least one. For a full year n is 364, which makes 365 entries.
    const qint64 n = std::max<qint64>(0, dayNumber(m_yesterday) - dayNumber(m_firstDay));
    m_series.reserve(n + 1);
    for (qint64 i = 0; i <= n; ++i) {
        // A day absent from the table counts as 0 and still takes its place, so an entry's index
        // equals its distance from m_firstDay. entryOn depends on this.
        const QString key = shiftDay(m_firstDay, i);
        m_series.append(DayCount{dayFormatter().parse(key).value_or(QDateTime()), downloads.value(key, 0)});
    }

    for (const ReleaseEvent& event : events) {
        if (event.liveDay < m_firstDay)
            continue;
        // A live day that names no real day has no place on the line.
        const std::optional<QDateTime> date = dayFormatter().parse(event.liveDay);
        if (!date)
            continue;
        m_marks.append(StripMark{event, *date, downloads.value(event.liveDay, 0)});
    }

    qint64 top = 0;
    m_xStart = m_series.first().day;
    m_xEnd = m_series.last().day;
    for (const DayCount& day : m_series)
        top = std::max(top, day.count);
    // A release may be live after the last day of the series, so the marks widen the limits too.
    // With a line peaking at 40 and a later mark of 55, m_yMax becomes 55.
    for (const StripMark& mark : m_marks) {
        top = std::max(top, mark.count);
        m_xStart = std::min(m_xStart, mark.date);
        m_xEnd = std::max(m_xEnd, mark.date);
    }
    m_yMax = top > 0 ? double(top) : 1.0;
}

// Uses the distance from m_firstDay as the index: from 1 March, 4 March is entry 3. The final
// comparison is exact, so a moment later in that day finds nothing.
std::optional<DayCount> ReleaseStripModel::entryOn(const QDateTime& day) const
{
    if (m_series.isEmpty() || !day.isValid())
        return std::nullopt;
    const qint64 offset = dayNumber(dayFormatter().format(day)) - dayNumber(m_firstDay);
    if (offset < 0 || offset >= m_series.size() || m_series[offset].day != day)
        return std::nullopt;
    return m_series[offset];
}

std::optional<QString> ReleaseStripModel::nearestReleaseID(const QList<StripMarkPosition>& marks, double pointerX,
                                                           double plotOrigin)
{
    std::optional<QString> nearest;
    // Starting from the reach lets one test handle both the limit and the nearest mark. With an
    // origin of 20, a mark at 80 and a pointer at 104, the distance is 4 and the mark is taken.
    double best = kMarkReach;
    for (const StripMarkPosition& mark : marks) {
        if (!mark.position)
            continue;
        const double distance = std::abs(*mark.position + plotOrigin - pointerX);
        // Strictly nearer only, so that of equal distances the earlier (newer) release stays.
        if (distance < best) {
            best = distance;
            nearest = mark.id;
        }
    }
    return nearest;
}

StripHover ReleaseStripModel::hoverAt(const QList<StripMarkPosition>& marks, double pointerX, double plotOrigin,
                                      const std::optional<QDateTime>& dateAtPointer) const
{
    StripHover hover;
    hover.hovered = nearestReleaseID(marks, pointerX, plotOrigin);
    if (hover.hovered || !dateAtPointer || !dateAtPointer->isValid())
        return hover;
    // Formatting and parsing back cuts the moment to the start of its day. entryOn needs that, and
    // it keeps the hover equal while the pointer moves within one day.
    const std::optional<QDateTime> start = dayFormatter().parse(dayFormatter().format(*dateAtPointer));
    if (start && entryOn(*start))
        hover.stripDay = start;
    return hover;
}

QString ReleaseStripModel::dayTitle(qint64 count, const icu::Locale& locale)
{
    return groupedWholeNumber(count, locale) + QStringLiteral(" downloads");
}

QString ReleaseStripModel::markLabel(const ReleaseEvent& event, const icu::Locale& locale)
{
    return event.version + QStringLiteral(" \u00B7 ") + screenDate(event.liveDay, currentTime(), locale);
}

QString ReleaseStripModel::markAccessibleName(const ReleaseEvent& event, const icu::Locale& locale)
{
    return event.version + QStringLiteral(", live ") + screenDate(event.liveDay, currentTime(), locale) + QStringLiteral(", ") +
           rawValue(event.verdict);
}

} // namespace qf
