#include "dashboard/DashboardQueries.h"

#include "dashboard/DashboardState.h"
#include "store/ModelContext.h"

#include <QtDebug>
#include <exception>

namespace qf {

namespace {

const QString ratingsMetric = QStringLiteral("ratings.territory");
const QString starsMetric = QStringLiteral("ratingStars.territory");

// Only an app's latest day of a metric: years of daily syncs keep every earlier day too, and
// nothing on the dashboard shows them.
void appendLatestDay(ModelContext& context, const QString& appleID, const QString& metric,
                     Rows<DailyBreakdown>& rows)
{
    const std::shared_ptr<DailyBreakdown> newest = context.fetchFirst(Query<DailyBreakdown>()
                                                                          .where(&DailyBreakdown::appleID, appleID)
                                                                          .where(&DailyBreakdown::metric, metric)
                                                                          .orderBy(&DailyBreakdown::day, SortOrder::Descending));
    if (!newest)
        return;
    Rows<DailyBreakdown> day = context.fetch(Query<DailyBreakdown>()
                                                 .where(&DailyBreakdown::appleID, appleID)
                                                 .where(&DailyBreakdown::day, newest->day)
                                                 .where(&DailyBreakdown::metric, metric));
    rows.insert(rows.end(), day.begin(), day.end());
}

} // namespace

DashboardQueries::DashboardQueries(DashboardState& state) : m_state(state) {}

DashboardRows DashboardQueries::read(ModelContext& context)
{
    DashboardRows rows;
    rows.apps = context.fetch(Query<TrackedApp>().orderBy(&TrackedApp::name));
    rows.notes = context.fetch(Query<ReleaseNote>());
    rows.reviews = context.fetch(Query<CustomerReview>().orderBy(&CustomerReview::day, SortOrder::Descending));
    rows.ratingSnapshots = context.fetch(Query<RatingSnapshot>().orderBy(&RatingSnapshot::day));
    QSet<QString> seen;
    for (const std::shared_ptr<TrackedApp>& app : rows.apps) {
        if (seen.contains(app->appleID))
            continue;
        seen.insert(app->appleID);
        appendLatestDay(context, app->appleID, ratingsMetric, rows.countryRatings);
        appendLatestDay(context, app->appleID, starsMetric, rows.countryRatings);
    }
    return rows;
}

void DashboardQueries::refresh()
{
    ++m_runs;
    ModelContext* context = m_state.context();
    if (!context)
        return;
    DashboardRows rows;
    try {
        rows = read(*context);
    } catch (const std::exception& error) {
        qWarning("Dashboard: couldn't read the store: %s", error.what());
        return;
    }
    // The apps last: a new app is marked seen with the reviews already in place.
    m_state.setNotes(std::move(rows.notes));
    m_state.setReviews(std::move(rows.reviews));
    m_state.setRatingSnapshots(std::move(rows.ratingSnapshots));
    m_state.setCountryRatings(std::move(rows.countryRatings));
    m_state.setApps(std::move(rows.apps));
}

} // namespace qf
