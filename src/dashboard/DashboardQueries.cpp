#include "dashboard/DashboardQueries.h"

#include "dashboard/DashboardState.h"
#include "store/EntityInfo.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace qf {

namespace {

const QString ratingsMetric = QStringLiteral("ratings.territory");
const QString starsMetric = QStringLiteral("ratingStars.territory");

// Rows read untracked belong to nobody else, so handing them out as editable is safe.
template <class T>
Rows<T> owned(std::vector<std::shared_ptr<const T>> rows)
{
    Rows<T> result;
    result.reserve(rows.size());
    for (std::shared_ptr<const T>& row : rows)
        result.push_back(std::const_pointer_cast<T>(std::move(row)));
    return result;
}

// The same values in the same order; the objects are another matter.
template <class T>
bool sameRows(const Rows<T>& a, const Rows<T>& b)
{
    const detail::EntityInfo& info = T::entityInfo();
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const std::shared_ptr<T>& x, const std::shared_ptr<T>& y) { return info.same(*x, *y); });
}

// Whether the rows hold the values kept in `kept`; when not, `kept` takes their values. The
// context updates its objects in place, so the values are kept apart from them.
template <class T>
bool sameAsKept(const Rows<T>& rows, std::vector<std::unique_ptr<Entity>>& kept)
{
    const detail::EntityInfo& info = T::entityInfo();
    if (std::equal(rows.begin(), rows.end(), kept.begin(), kept.end(),
                   [&](const std::shared_ptr<T>& row, const std::unique_ptr<Entity>& was) { return info.same(*row, *was); }))
        return true;
    kept.clear();
    kept.reserve(rows.size());
    for (const std::shared_ptr<T>& row : rows)
        kept.push_back(info.clone(*row));
    return false;
}

Query<CustomerReview> reviewsQuery()
{
    return Query<CustomerReview>().orderBy(&CustomerReview::day, SortOrder::Descending);
}

Query<RatingSnapshot> snapshotsQuery()
{
    return Query<RatingSnapshot>().orderBy(&RatingSnapshot::day);
}

Query<DailyBreakdown> newestDayQuery(const QString& appleID, const QString& metric)
{
    return Query<DailyBreakdown>()
        .where(&DailyBreakdown::appleID, appleID)
        .where(&DailyBreakdown::metric, metric)
        .orderBy(&DailyBreakdown::day, SortOrder::Descending)
        .limit(1);
}

Query<DailyBreakdown> dayQuery(const QString& appleID, const QString& metric, const QString& day)
{
    return Query<DailyBreakdown>()
        .where(&DailyBreakdown::appleID, appleID)
        .where(&DailyBreakdown::day, day)
        .where(&DailyBreakdown::metric, metric);
}

// Only an app's latest day of a metric: years of daily syncs keep every earlier day too, and
// nothing on the dashboard shows them. `fetch` runs a query and gives its rows.
template <class Fetch>
void appendLatestDays(const Rows<TrackedApp>& apps, Rows<DailyBreakdown>& rows, Fetch fetch)
{
    QSet<QString> seen;
    for (const std::shared_ptr<TrackedApp>& app : apps) {
        if (seen.contains(app->appleID))
            continue;
        seen.insert(app->appleID);
        for (const QString& metric : {ratingsMetric, starsMetric}) {
            const Rows<DailyBreakdown> newest = fetch(newestDayQuery(app->appleID, metric));
            if (newest.empty())
                continue;
            Rows<DailyBreakdown> day = fetch(dayQuery(app->appleID, metric, newest.front()->day));
            rows.insert(rows.end(), day.begin(), day.end());
        }
    }
}

} // namespace

// What one background read gave.
struct DashboardQueries::Read {
    DashboardRows rows;
    Unchanged unchanged;
    bool failed = false;
};

DashboardQueries::DashboardQueries(DashboardState& state) : m_state(state) {}

DashboardQueries::~DashboardQueries()
{
    // The read runs on by itself and its rows are dropped; the store stays open for it.
    if (m_watcher) {
        m_watcher->disconnect();
        m_watcher->deleteLater();
    }
}

DashboardRows DashboardQueries::read(ModelContext& context)
{
    DashboardRows rows = readLarge(context);
    readSmall(context, rows);
    return rows;
}

void DashboardQueries::readSmall(ModelContext& context, DashboardRows& rows)
{
    rows.apps = context.fetch(Query<TrackedApp>().orderBy(&TrackedApp::name));
    rows.notes = context.fetch(Query<ReleaseNote>());
}

DashboardRows DashboardQueries::readLarge(ModelContext& context)
{
    DashboardRows rows;
    rows.reviews = owned(context.read(reviewsQuery()));
    rows.ratingSnapshots = owned(context.read(snapshotsQuery()));
    appendLatestDays(owned(context.read(Query<TrackedApp>())), rows.countryRatings,
                     [&](const Query<DailyBreakdown>& query) { return owned(context.read(query)); });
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
    apply(std::move(rows), nullptr);
}

void DashboardQueries::refreshInBackground()
{
    if (!m_state.context() || !m_state.sync().container()) {
        refresh();
        return;
    }
    ++m_runs;
    if (m_watcher) {
        m_again = true;
        return;
    }
    m_state.setReadingRows(true);
    startWorker();
}

bool DashboardQueries::reading() const
{
    return m_watcher != nullptr;
}

void DashboardQueries::startWorker()
{
    m_watcher = new QFutureWatcher<Read>;
    QObject::connect(m_watcher, &QFutureWatcherBase::finished, m_watcher, [this] {
        // The watcher is still sending its signal.
        QFutureWatcher<Read>* watcher = std::exchange(m_watcher, nullptr);
        watcher->disconnect();
        watcher->deleteLater();
        Read read = watcher->future().takeResult();
        workerDone(std::move(read));
    });
    // The rows shown now, to compare with on the worker: untracked, so nothing changes them.
    DashboardRows shown;
    shown.reviews = m_state.reviews();
    shown.ratingSnapshots = m_state.ratingSnapshots();
    shown.countryRatings = m_state.countryRatings();
    m_watcher->setFuture(QtConcurrent::run([container = m_state.sync().container(), shown = std::move(shown)]() mutable {
        Read read;
        try {
            const std::unique_ptr<ModelContext> context = container->makeContext();
            read.rows = readLarge(*context);
        } catch (const std::exception& error) {
            qWarning("Dashboard: couldn't read the store: %s", error.what());
            read.failed = true;
            return read;
        }
        // Rows equal to those shown are dropped here, where freeing them costs the window nothing.
        const auto compare = [](auto& fresh, auto& old, bool& same) {
            same = sameRows(fresh, old);
            if (same)
                fresh = {};
            old = {};
        };
        compare(read.rows.reviews, shown.reviews, read.unchanged.reviews);
        compare(read.rows.ratingSnapshots, shown.ratingSnapshots, read.unchanged.ratingSnapshots);
        compare(read.rows.countryRatings, shown.countryRatings, read.unchanged.countryRatings);
        return read;
    }));
}

void DashboardQueries::workerDone(Read read)
{
    if (std::exchange(m_again, false)) {
        startWorker();
        return;
    }
    // The small rows come from the main context, whose objects the dashboard edits.
    ModelContext* context = m_state.context();
    if (!read.failed && context) {
        try {
            readSmall(*context, read.rows);
            apply(std::move(read.rows), &read.unchanged);
        } catch (const std::exception& error) {
            qWarning("Dashboard: couldn't read the store: %s", error.what());
        }
    }
    m_state.setReadingRows(false);
}

void DashboardQueries::apply(DashboardRows rows, const Unchanged* unchanged)
{
    // Rows whose values didn't change aren't handed over: most values are published with no new
    // review, and the pages that show the rows aren't built again for nothing. The apps last: a
    // new app is marked seen with the reviews already in place.
    const bool notesSame = sameAsKept(rows.notes, m_keptNotes);
    const bool appsSame = sameAsKept(rows.apps, m_keptApps);
    if (!unchanged || !notesSame)
        m_state.setNotes(std::move(rows.notes));
    if (!unchanged || !unchanged->reviews)
        m_state.setReviews(std::move(rows.reviews));
    if (!unchanged || !unchanged->ratingSnapshots)
        m_state.setRatingSnapshots(std::move(rows.ratingSnapshots));
    if (!unchanged || !unchanged->countryRatings)
        m_state.setCountryRatings(std::move(rows.countryRatings));
    if (!unchanged || !appsSame)
        m_state.setApps(std::move(rows.apps));
}

} // namespace qf
