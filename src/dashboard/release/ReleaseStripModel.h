#pragma once

#include "insight/ChartBuckets.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

namespace qf {

// One release on the strip: where it sits and the downloads of its live day.
struct StripMark
{
    ReleaseEvent event;
    QDateTime date; // the start of the live day, Pacific
    qint64 count = 0;
};

// A mark's x inside the plot area; none while the chart cannot place it.
struct StripMarkPosition
{
    QString id;
    std::optional<double> position;
};

// What the pointer points at: a release, or else a day of the line, or nothing.
struct StripHover
{
    std::optional<QString> hovered;
    std::optional<QDateTime> stripDay;

    friend bool operator==(const StripHover&, const StripHover&) = default;
};

// The app's last year of daily first-time downloads and its releases on them, and what the
// pointer means over them. It holds no widgets, so the rules run without a window.
class ReleaseStripModel
{
public:
    // A mark counts as under the pointer strictly below this many points away.
    static constexpr double kMarkReach = 10;
    static constexpr int kMaxDays = 365;

    // downloads is the app's day table; events are its releases, newest first.
    ReleaseStripModel(const DayTable& downloads, const QList<ReleaseEvent>& events, const QDateTime& now);

    const QString& yesterday() const { return m_yesterday; }
    const QString& firstDay() const { return m_firstDay; }
    // From the first day through yesterday, one entry a day; a single entry when the only
    // data lies after yesterday.
    const QList<DayCount>& series() const { return m_series; }
    // The releases live on or after the first day, in the order given; none is cut at the end.
    const QList<StripMark>& marks() const { return m_marks; }

    // The scales cover the line and every mark, from a count of 0 up; all zeros give 0 to 1.
    QDateTime xStart() const { return m_xStart; }
    QDateTime xEnd() const { return m_xEnd; }
    double yMax() const { return m_yMax; }

    // The series' entry of a day, when it has one.
    std::optional<DayCount> entryOn(const QDateTime& day) const;

    // The release nearest to the pointer, horizontally only and strictly within reach; the
    // earlier of equally near ones. pointerX and plotOrigin are in the pointer layer's points.
    static std::optional<QString> nearestReleaseID(const QList<StripMarkPosition>& marks, double pointerX,
                                                   double plotOrigin);

    // A release under the pointer wins; otherwise the day under it when the line has that day.
    // dateAtPointer is the x scale's date at the pointer, none when the chart gives none.
    StripHover hoverAt(const QList<StripMarkPosition>& marks, double pointerX, double plotOrigin,
                       const std::optional<QDateTime>& dateAtPointer) const;

    // The release a click at the pointer picks, if any.
    static std::optional<QString> clickAt(const QList<StripMarkPosition>& marks, double pointerX, double plotOrigin)
    {
        return nearestReleaseID(marks, pointerX, plotOrigin);
    }

    // "<count> downloads", plural for every count.
    static QString dayTitle(qint64 count, const icu::Locale& locale = userLocale());
    // "<version> · <short live date>".
    static QString markLabel(const ReleaseEvent& event, const icu::Locale& locale = userLocale());
    // "<version>, live <short live date>, <verdict>".
    static QString markAccessibleName(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

private:
    QString m_yesterday;
    QString m_firstDay;
    QList<DayCount> m_series;
    QList<StripMark> m_marks;
    QDateTime m_xStart;
    QDateTime m_xEnd;
    double m_yMax = 1;
};

} // namespace qf
