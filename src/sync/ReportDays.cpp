/*
 * Calls back once for each report day, oldest first, up to yesterday, with a rising progress
 * fraction, and returns false as soon as the callback does.
 */
#include "sync/ReportDays.h"

#include "platform/Clock.h"
#include "sync/SyncText.h"

#include <algorithm>

namespace qf {

namespace {

constexpr qint64 kSecondsPerDay = 86'400;
constexpr qint64 kRereadDays = 3;
constexpr qint64 kFirstWindowDays = 364;

} // namespace

bool walkReportDays(const std::optional<QString>& latestDay,
                    const std::function<bool(const QString& day, double fraction)>& day)
{
    const QDateTime now = currentTime();
    const std::optional<QDateTime> latestMidnight = latestDay ? syncDayFormatter().parse(*latestDay) : std::nullopt;

    QString key;
    QDateTime startInstant;
    if (latestMidnight) {
        key = shiftDay(*latestDay, -kRereadDays);
        startInstant = latestMidnight->addSecs(-kRereadDays * kSecondsPerDay);
    } else {
        key = shiftDay(todayKey(now), -kFirstWindowDays);
        startInstant = now.addSecs(-kFirstWindowDays * kSecondsPerDay);
    }
    // The progress scale comes from the window's length in seconds, taken once at the start.
    const double span = double(startInstant.secsTo(now.addSecs(-kSecondsPerDay)));
    // A first run spans 363 days, so the scale is 364 and the fractions run from 0 to 363/364. The
    // minimum of 1 keeps the divisor positive.
    const double scale = std::max(1.0, span / kSecondsPerDay + 1);

    // Yesterday is worked out anew on each pass, so a walk that crosses midnight includes the day
    // just ended.
    for (qint64 index = 0; !key.isEmpty() && dayNumber(key) <= dayNumber(yesterdayKey(currentTime())); ++index) {
        if (!day(key, double(index) / scale))
            return false;
        key = shiftDay(key, 1);
    }
    return true;
}

} // namespace qf
