#pragma once

#include "DerivedBuilder.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "support/ControllerHarness.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace qf::test {

// A controller over a store in a temporary home, stored rows made in code, and the dashboard
// over them. The controller's first recompute runs on the empty store; tests then publish
// hand-made values through `publish`.
class DashboardFixture : public ControllerFixture
{
protected:
    void TearDown() override;

    // Rows go in through the fixture's own context and are saved at once.
    std::shared_ptr<TrackedApp> storeApp(const QString& appleID, const QString& name,
                                         std::optional<QByteArray> iconData = std::nullopt);
    std::shared_ptr<CustomerReview> storeReview(const QString& reviewID, const QString& appleID, const QString& day,
                                                int rating = 5, const QString& territory = QStringLiteral("USA"));
    void storeCountryRating(const QString& appleID, const QString& day, const QString& metric,
                            const QString& territory, qint64 count);

    // The controller (a demo when asked) and the dashboard over it, not yet shown.
    DashboardView& makeDashboard(bool demo = false);
    // Shown in a window of the given size, events processed.
    DashboardView& showDashboard(bool demo = false, QSize size = {1100, 700});
    // Publishes the value, waits for the rows it has the dashboard read again, then runs what it
    // posted and deletes what it replaced.
    void publish(const Derived& value);

    // Tells the dashboard of a save through the main context and waits for the rows it reads.
    void saved();
    void waitForRows();

    DashboardState& state() { return view->state(); }

    std::unique_ptr<DashboardView> view;
};

} // namespace qf::test
