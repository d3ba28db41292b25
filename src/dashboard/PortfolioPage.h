#pragma once

#include "overview/OverviewInputs.h"

class QWidget;

namespace qf {

class DashboardState;
class OverviewView;

// What the overview shows, from the published derived value and the dashboard's rows: suggestions
// new since each app's last look, and the apps whose store analytics are off.
OverviewInputs overviewInputs(const DashboardState& state);

// The portfolio overview over the dashboard's order, scroll position and places.
OverviewView* makePortfolioPage(DashboardState& state);

} // namespace qf
