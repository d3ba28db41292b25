#pragma once

#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QString>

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

// Reads the dashboard's rows through the main context and hands them to the state. Runs when the
// dashboard is first shown, when a derived value is published and after a save through the main
// context; a change of place reads nothing.
class DashboardQueries
{
public:
    explicit DashboardQueries(DashboardState& state);

    // A failed read leaves the rows as they were.
    void refresh();
    // How many refreshes ran, for the tests and the benchmark.
    int runs() const { return m_runs; }

    // Throws StoreError.
    static DashboardRows read(ModelContext& context);

private:
    DashboardState& m_state;
    int m_runs = 0;
};

} // namespace qf
