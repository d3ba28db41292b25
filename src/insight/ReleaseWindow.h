#pragma once

#include "insight/InsightTypes.h"

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Whether a before-and-after comparison around a day can be judged, how long its windows are,
// and what two totals say.

namespace qf {

struct ReleaseWindow {
    // 1 to 4; the before and after windows are 7 × weeks days long.
    int weeks = 1;
    // Set when the comparison cannot be judged; weeks is then 1.
    std::optional<Verdict> early;

    friend bool operator==(const ReleaseWindow&, const ReleaseWindow&) = default;
};

// daysLive: days from the live day through yesterday, both counted. historyDays: days from the
// first day of sales history to the live day. gapDays: the smallest distance to another live
// day of the same app, nothing when there is none.
ReleaseWindow releaseWindow(qint64 daysLive, qint64 historyDays, std::optional<qint64> gapDays);

// The table's counts over `days` consecutive days from `start`; missing days count 0.
qint64 windowSum(const DayTable& table, QStringView start, qint64 days);

// windowSum divided by the number of days.
double windowMean(QStringView start, const DayTable& table, qint64 days);

// The verdict on two totals over windows of equal length. `partial`: the window was cut below
// four weeks only because too few days have passed since the live day.
Verdict releaseVerdict(qint64 before, qint64 after, bool partial);

} // namespace qf
