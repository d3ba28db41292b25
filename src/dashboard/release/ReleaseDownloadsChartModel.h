#pragma once

#include "insight/ChartBuckets.h"
#include "insight/InsightTypes.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

// What the downloads-per-day chart of a release draws: a bar per day around the live day, the
// live rule and the dashed average of each window.

namespace qf {

struct ReleaseDayBar
{
    QDateTime day; // start of the Pacific day
    QDateTime start; // 50 minutes into the day
    QDateTime end; // 50 minutes before the next day starts
    qint64 count = 0;
    bool before = false; // slate before the live day, teal from it

    friend bool operator==(const ReleaseDayBar&, const ReleaseDayBar&) = default;
};

struct AverageRule
{
    QDateTime start;
    QDateTime end;
    double value = 0;
    QString label; // "avg 1.5"; empty for no average, which is then not drawn

    friend bool operator==(const AverageRule&, const AverageRule&) = default;
};

struct ReleaseDownloadsChartModel
{
    QString title = QStringLiteral("First-time downloads per day");
    QString caption;
    bool valid = false; // false when the live day does not parse: an empty plot
    QDateTime liveDate;
    QString liveLabel; // "2.4 live · May 1"
    QList<ReleaseDayBar> bars;
    AverageRule beforeRule;
    AverageRule afterRule;

    friend bool operator==(const ReleaseDownloadsChartModel&, const ReleaseDownloadsChartModel&) = default;
};

// The chart of the event's app from its daily first-time downloads (an empty table when the app
// has none); days after yesterday, as of now, are left out.
ReleaseDownloadsChartModel releaseDownloadsChartModel(const ReleaseEvent& event, const DayTable& downloads,
                                                      const QDateTime& now = currentTime(),
                                                      const icu::Locale& locale = userLocale());

// The callout of a hovered bar: "<count> downloads" and "<date> · before" or "· after".
struct DayBubble
{
    QString title;
    QString subtitle;
};
DayBubble dayBubble(const ReleaseDayBar& bar, const icu::Locale& locale = userLocale());

// The series day that the date falls on, or none when it falls outside the bars.
std::optional<QDateTime> hoveredDayFor(const std::optional<QDateTime>& date, const QList<ReleaseDayBar>& bars);

} // namespace qf
