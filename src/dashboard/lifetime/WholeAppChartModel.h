#pragma once

#include "insight/ChartBuckets.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "insight/Milestones.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "ui/theme/Palette.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace qf {

using MoneyFormat = std::function<QString(double)>;

// What the whole-app chart draws of a bucket, one chart each.
enum class WholeAppSeries { downloads, proceeds, paying, cancellations };

// One of the stacked charts: its caption, bars and readout.
struct WholeAppChartSpec
{
    WholeAppSeries series = WholeAppSeries::downloads;
    QString caption;
    QString seriesName;
    PaletteColor color = PaletteColor::teal;
    std::function<QString(double)> readout;
    bool flagged = false; // release labels, milestone flags and milestone rows
    int topPadding = 0;
    int height = 140;
    QString accessibilityLabel;

    double value(const Bucket& bucket) const;
};

// A release drawn on the charts: the event and the midnight (Pacific) of its live day.
struct ReleaseMark
{
    ReleaseEvent event;
    QDateTime live;
};

struct WholeAppChartInputs
{
    QString appleID;
    Lifetime lifetime;
    QList<ReleaseEvent> events;   // the app's, in the order the page hands them
    MoneyFormat formatMoney;      // empty when the page shows no money
    QMap<QString, Period> periods; // the dashboard's chosen periods, by app
    QList<Milestone> journey;     // the app's journey milestones
    QString base = QStringLiteral("USD"); // the currency every amount is in
    QDateTime now = currentTime();
    const icu::Calendar* calendar = nullptr; // weekCalendar() when null
    icu::Locale locale = userLocale();
};

// Everything the "HISTORY" card shows, worked out once per build: the period, its buckets and
// their intervals, the shared x range, the charts, the release marks and the milestone tables.
// Hovering only reads it. For one thread at a time, as the screen-reader sentence is written on
// first use.
class WholeAppChartModel
{
public:
    explicit WholeAppChartModel(const WholeAppChartInputs& inputs);

    const QString& appleID() const { return m_appleID; }
    Period period() const { return m_period; }
    const QList<Bucket>& buckets() const { return m_buckets; }
    // The interval of each bucket, in bucket order.
    const QList<PeriodInterval>& intervals() const { return m_intervals; }
    const QDateTime& rangeStart() const { return m_rangeStart; }
    const QDateTime& rangeEnd() const { return m_rangeEnd; }

    const QList<WholeAppChartSpec>& charts() const { return m_charts; }
    const QString& subtitle() const { return m_subtitle; }

    const QList<ReleaseMark>& marks() const { return m_marks; }
    // Milestones flagged per bucket start, one per group, groups in the order they first
    // appear in the journey.
    const QMap<QDateTime, QList<Milestone>>& flags() const { return m_flags; }
    // The numbers of the other milestones of a flagged one's group passed in the same bucket,
    // ascending, by the flagged milestone's id.
    const QHash<QString, QList<qint64>>& alsoPassed() const { return m_alsoPassed; }
    // Written on first use: only a screen reader asks for it.
    const QString& downloadsAccessibilityValue() const;

    // The bucket whose interval holds the date; none for a gap or outside the buckets.
    std::optional<qsizetype> bucketIndex(const QDateTime& date) const;
    // The start to remember as hovered for a date under the pointer.
    std::optional<QDateTime> hoverBar(const std::optional<QDateTime>& date) const;
    // The bar's ends in milliseconds: its interval less 0.12 of its duration at each end.
    std::pair<double, double> barSpan(qsizetype index) const;
    // The middle of the bucket's interval, in milliseconds.
    double middleMs(qsizetype index) const;

    // h × p: h is 0.45 while another bucket is hovered, p 0.4 for the partial bucket.
    static qreal barOpacity(const Bucket& bucket, const std::optional<QDateTime>& hovered);
    // Below 61 days days, to 420 weeks, to 1800 months, then years; days for a first day that
    // is not a day key.
    static Period defaultPeriod(const QString& firstDay, const QDateTime& now);
    // "day", "week", "month", "year".
    static QString periodWord(Period period);

private:
    void buildCharts(const WholeAppChartInputs& inputs);
    void buildMarks(const WholeAppChartInputs& inputs);
    void buildFlags(const WholeAppChartInputs& inputs, PeriodCalendar& calendar);

    QString m_appleID;
    Period m_period = Period::days;
    QList<Bucket> m_buckets;
    QList<PeriodInterval> m_intervals;
    QDateTime m_rangeStart;
    QDateTime m_rangeEnd;
    QList<WholeAppChartSpec> m_charts;
    QString m_subtitle;
    QList<ReleaseMark> m_marks;
    QMap<QDateTime, QList<Milestone>> m_flags;
    QHash<QString, QList<qint64>> m_alsoPassed;
    QDateTime m_now;
    icu::Locale m_locale;
    mutable std::optional<QString> m_downloadsValue;
};

// The value as a whole number in the locale's grouping with the suffix: "1,240 downloads".
QString countText(double value, const QString& suffix, const icu::Locale& locale = userLocale());

// A y-axis label in the locale's short compact notation ("1.2K"); empty for a value that is not
// a number.
QString compactAxisLabel(double value, const icu::Locale& locale = userLocale());

// "also passed 100 and 250"; empty for no numbers.
QString alsoPassedText(const QList<qint64>& numbers, const icu::Locale& locale = userLocale());

} // namespace qf
