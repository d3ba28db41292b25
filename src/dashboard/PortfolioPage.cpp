/*
 * Gathers what the portfolio overview shows and builds its page. overviewInputs takes a snapshot
 * of the derived value and the state, used here for the first build and by DashboardView for later
 * updates. Order and scroll position go through bindings instead, which read and write the state
 * live.
 */
#include "dashboard/PortfolioPage.h"

#include "dashboard/DashboardState.h"
#include "overview/OverviewView.h"
#include "sync/SyncController.h"

namespace qf {

OverviewInputs overviewInputs(const DashboardState& state)
{
    const SyncController& sync = state.sync();
    const Derived& d = sync.d();
    QMap<QString, QString> analyticsOff;
    for (auto it = sync.analyticsOffSince().cbegin(); it != sync.analyticsOffSince().cend(); ++it) {
        // A stored date alone is not enough: an app whose analytics the state does not count as
        // off is left out.
        if (state.isAnalyticsOff(it.key()))
            analyticsOff.insert(it.key(), it.value());
    }
    // The values are matched by position, so their order has to follow OverviewInputs.
    return OverviewInputs{d.overviews, state.apps(),      d.findings, d.lifetime, d.milestones,
                          state.newSuggestions(), d.results, state.reviews(), d.progress, d.dayWhy,
                          d.versionMoments,       analyticsOff, sync.demo()};
}

OverviewView* makePortfolioPage(DashboardState& state)
{
    OverviewInputs in = overviewInputs(state);
    // The bindings and the destination callback hold the state by reference, so it must outlive
    // the page.
    Binding<PortfolioOrder> order{[&state] { return state.portfolioOrder(); },
                                  [&state](const PortfolioOrder& value) { state.setPortfolioOrder(value); }};
    Binding<double> scrollY{[&state] { return state.portfolioScroll(); },
                            [&state](const double& y) { state.setPortfolioScroll(y); }};
    auto* page = new OverviewView(std::move(order), std::move(scrollY), std::move(in.overviews), std::move(in.apps),
                                  std::move(in.findings), std::move(in.lifetime), std::move(in.milestones),
                                  std::move(in.newSuggestions), std::move(in.results), std::move(in.reviews),
                                  std::move(in.progress), std::move(in.dayWhy), std::move(in.moments),
                                  std::move(in.analyticsOff), in.demo,
                                  [&state](const Destination& destination) { state.openDestination(destination); });
    page->setObjectName(QStringLiteral("portfolioPage"));
    return page;
}

} // namespace qf
