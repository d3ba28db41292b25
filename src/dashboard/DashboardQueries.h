#pragma once

#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

template <typename T>
class QFutureWatcher;

namespace qf {

class DashboardState;
class ModelContext;

// The five rows the dashboard reads from the store, as one set.
struct DashboardRows
{
    Rows<TrackedApp> apps;                // by name
    Rows<ReleaseNote> notes;
    Rows<CustomerReview> reviews;         // newest day first, a day's reviews as they were written
    Rows<RatingSnapshot> ratingSnapshots; // oldest day first
    Rows<DailyBreakdown> countryRatings;  // each app's latest day of country ratings and stars
};

// Reads the dashboard's rows and hands them to the state. Runs when the dashboard is first shown,
// when a derived value is published and after a save through the main context; a change of place
// reads nothing.
class DashboardQueries
{
public:
    // `readingDone` runs after each background refresh, once its rows (if any) are in the state.
    explicit DashboardQueries(DashboardState& state, std::function<void()> readingDone = {});
    ~DashboardQueries();

    // Reads every list through the main context now. A failed read leaves the rows as they were.
    void refresh();
    // The same after a published value, without holding up the window: the long lists are read on
    // a worker through a store connection of its own, and all rows reach the state together on a
    // later turn of the event loop. A newer refresh of either kind replaces one still reading.
    void refreshInBackground();
    // Whether a background refresh has yet to reach the state.
    bool refreshing() const { return m_reading != nullptr; }
    // How many refreshes ran, for the tests and the benchmark.
    int runs() const { return m_runs; }

    // Throws StoreError.
    static DashboardRows read(ModelContext& context);

private:
    void apply(DashboardRows rows);

    DashboardState& m_state;
    std::function<void()> m_readingDone;
    int m_runs = 0;
    std::unique_ptr<QFutureWatcher<std::optional<DashboardRows>>> m_reading;
};

} // namespace qf
