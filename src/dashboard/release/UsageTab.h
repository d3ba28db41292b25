#pragma once

#include "insight/InsightTypes.h"

#include <QList>

class QWidget;

namespace qf {

class DashboardState;

// The Usage tab for the picked release: the windows it compares, four cards of sessions, time
// per session, first-week deletions and crashes, and every release's usage until the next.
QWidget* usageTab(DashboardState& state, const ReleaseEvent& picked, const QList<ReleaseEvent>& events,
                  QWidget* parent = nullptr);

} // namespace qf
