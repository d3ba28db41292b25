#pragma once

#include "insight/DaySeries.h"
#include "insight/InsightTypes.h"

#include <QString>

#include <optional>

namespace qf {

// How a release's change in daily first-time downloads compares with the app's earlier
// week-to-week changes of windows of the same length, and its shape inside the after window.
// Nothing when the app never had a download, the history holds fewer than 8 changes, or the
// change is exactly 0.
std::optional<Swing> computeSwing(const DayTable& downloads, const QString& liveDay, int windowDays);

// The same over counts by day number, as the release assembly holds them.
std::optional<Swing> computeSwing(const DayCounts& downloads, qint64 liveDay, int windowDays);

} // namespace qf
