/*
 * Judges whether the change in downloads around a release stands out from the app's usual swings,
 * and what shape it has. The text overload turns the day key into a number and passes on to the
 * numeric one, which compares window means, ranks the change against earlier ones and then looks
 * at single days.
 */
#include "insight/SwingMeasure.h"

#include "store/DayKey.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace qf {

namespace {

constexpr qint64 kMinimumHistory = 8;
constexpr qint64 kFarDay = qint64(1) << 50;

} // namespace

std::optional<Swing> computeSwing(const DayTable& downloads, const QString& liveDay, int windowDays)
{
    const qint64 live = dayNumber(liveDay);
    if (live == kInvalidDayNumber)
        return std::nullopt;
    return computeSwing(DayCounts::fromTable(downloads), live, windowDays);
}

std::optional<Swing> computeSwing(const DayCounts& downloads, qint64 liveDay, int windowDays)
{
    // Two peak days need two days in the window; a day beyond any calendar has no history.
    if (windowDays < 2 || liveDay > kFarDay || liveDay < -kFarDay)
        return std::nullopt;
    const std::optional<qint64> firstDay = downloads.firstPositiveDay();
    if (!firstDay)
        return std::nullopt;

    const qint64 w = windowDays;
    const auto mean = [&](qint64 start) { return double(downloads.sum(start, w)) / double(w); };
    const double afterMean = mean(liveDay);
    const double beforeMean = mean(liveDay - w);
    const double change = afterMean - beforeMean;

    std::vector<double> history;
    // Compares adjoining windows in weekly steps back, all before liveDay so that the release
    // doesn't colour its own yardstick. With liveDay 100 and 7-day windows, the eighth comparison
    // starts at day 37, so the first download must be no later.
    for (qint64 cursor = liveDay - w; cursor - w >= *firstDay; cursor -= 7)
        history.push_back(std::fabs(mean(cursor) - mean(cursor - w)));
    if (qint64(history.size()) < kMinimumHistory || change == 0)
        return std::nullopt;

    Swing swing;
    const double size = std::fabs(change);
    swing.beaten = std::count_if(history.begin(), history.end(), [&](double h) { return h < size; });
    swing.of = qint64(history.size());

    std::vector<double> excess(std::size_t(w), 0.0);
    double totalExcess = 0;
    for (qint64 i = 0; i < w; ++i) {
        excess[std::size_t(i)] = double(downloads.at(liveDay + i)) - beforeMean;
        totalExcess += excess[std::size_t(i)];
    }

    // The sign makes the largest drops rank first when downloads fell.
    const double direction = change > 0 ? 1.0 : -1.0;
    std::vector<qint64> order(static_cast<std::size_t>(w));
    std::iota(order.begin(), order.end(), qint64(0));
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        return excess[std::size_t(a)] * direction > excess[std::size_t(b)] * direction;
    });
    const qint64 first = order[0];
    const qint64 second = order[1];

    // In a fall both terms are negative, so the share is positive. Excesses of 30, 20 and five
    // times 10 give 50 / 100 = 0.5, which is not yet a spike.
    const double spikeShare = (excess[std::size_t(first)] + excess[std::size_t(second)]) / totalExcess;
    if (spikeShare > 0.5) {
        swing.shape = Swing::Shape::spike;
    } else {
        double lastWeek = 0;
        for (qint64 i = std::max(qint64(0), w - 7); i < w; ++i)
            lastWeek += excess[std::size_t(i)];
        // With a change of 10 and 28 excess over the last seven days, 28 / 7 / 10 = 0.4 is fading.
        swing.shape = lastWeek / 7 / change >= 0.5 ? Swing::Shape::sustained : Swing::Shape::fading;
    }

    // Peak days are listed in calendar order, not by size.
    swing.peakDays = {dayKeyText(liveDay + std::min(first, second)), dayKeyText(liveDay + std::max(first, second))};
    return swing;
}

} // namespace qf
