#include "dashboard/release/ReleaseDownloadsChartModel.h"

#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "store/DayKey.h"

namespace qf {
namespace {

// Bars leave 50 minutes free at each end of their day, so neighbours never touch.
constexpr qint64 kBarInset = 3000;

// The start of the next Pacific day: 23 or 25 hours later around the clock changes.
QDateTime nextDay(const QDateTime& day)
{
    const QString key = dayFormatter().format(day);
    return dayFormatter().parse(shiftDay(key, 1)).value_or(day.addSecs(24 * 3600));
}

} // namespace

ReleaseDownloadsChartModel releaseDownloadsChartModel(const ReleaseEvent& event, const DayTable& downloads,
                                                      const QDateTime& now, const icu::Locale& locale)
{
    ReleaseDownloadsChartModel model;
    model.caption = chartCaption(event);
    const std::optional<QDateTime> live = dayFormatter().parse(event.liveDay);
    if (!live)
        return model;
    model.valid = true;
    model.liveDate = *live;
    model.liveLabel = event.version + QStringLiteral(" live \u00B7 ") + screenDate(event.liveDay, now, locale);

    for (const DayCount& entry : dayCounts(downloads, event.liveDay, event.windowDays, now)) {
        ReleaseDayBar bar;
        bar.day = entry.day;
        bar.start = entry.day.addSecs(kBarInset);
        bar.end = nextDay(entry.day).addSecs(-kBarInset);
        bar.count = entry.count;
        bar.before = entry.day < *live;
        model.bars.append(bar);
    }
    const QDateTime first = model.bars.isEmpty() ? *live : model.bars.first().day;
    const QDateTime last = model.bars.isEmpty() ? *live : model.bars.last().day;
    // Where the data starts nothing is known before the live day: the span keeps no average.
    model.beforeRule = {first, *live, event.dataStart ? 0.0 : event.beforePerDay,
                        event.dataStart ? QString() : QStringLiteral("avg ") + oneDecimal(event.beforePerDay, locale)};
    model.afterRule = {*live, nextDay(last), event.afterPerDay, QStringLiteral("avg ") + oneDecimal(event.afterPerDay, locale)};
    return model;
}

DayBubble dayBubble(const ReleaseDayBar& bar, const icu::Locale& locale)
{
    // "downloads" also for 1: the callout reads as a figure with its unit.
    return {groupedWholeNumber(bar.count, locale) + QStringLiteral(" downloads"),
            screenDate(dayFormatter().format(bar.day), currentTime(), locale) +
                (bar.before ? QStringLiteral(" \u00B7 before") : QStringLiteral(" \u00B7 after"))};
}

std::optional<QDateTime> hoveredDayFor(const std::optional<QDateTime>& date, const QList<ReleaseDayBar>& bars)
{
    if (!date)
        return std::nullopt;
    const std::optional<QDateTime> start = dayFormatter().parse(dayFormatter().format(*date));
    if (!start)
        return std::nullopt;
    for (const ReleaseDayBar& bar : bars)
        if (bar.day == *start)
            return bar.day;
    return std::nullopt;
}

} // namespace qf
