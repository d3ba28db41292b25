#include "dashboard/DashboardQueries.h"

#include "dashboard/DashboardState.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"

#include <QFutureWatcher>
#include <QSet>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>
#include <exception>

namespace qf {

namespace {

const QString ratingsMetric = QStringLiteral("ratings.territory");
const QString starsMetric = QStringLiteral("ratingStars.territory");

// Nothing on the dashboard edits reviews, ratings or country ratings: they are read as rows the
// context doesn't track, which costs a fraction of tracked objects and works on any connection.
template <class T>
Rows<T> readRows(ModelContext& context, const Query<T>& query)
{
    std::vector<std::shared_ptr<const T>> read = context.read(query);
    Rows<T> rows;
    rows.reserve(read.size());
    for (std::shared_ptr<const T>& row : read)
        rows.push_back(std::const_pointer_cast<T>(std::move(row)));
    return rows;
}

// Only an app's latest day of a metric: years of daily syncs keep every earlier day too, and
// nothing on the dashboard shows them.
void appendLatestDay(ModelContext& context, const QString& appleID, const QString& metric,
                     Rows<DailyBreakdown>& rows)
{
    const Rows<DailyBreakdown> newest = readRows(context, Query<DailyBreakdown>()
                                                              .where(&DailyBreakdown::appleID, appleID)
                                                              .where(&DailyBreakdown::metric, metric)
                                                              .orderBy(&DailyBreakdown::day, SortOrder::Descending)
                                                              .limit(1));
    if (newest.empty())
        return;
    Rows<DailyBreakdown> day = readRows(context, Query<DailyBreakdown>()
                                                     .where(&DailyBreakdown::appleID, appleID)
                                                     .where(&DailyBreakdown::day, newest.front()->day)
                                                     .where(&DailyBreakdown::metric, metric));
    rows.insert(rows.end(), day.begin(), day.end());
}

// The apps and notes, which views edit and save through the main context.
void readTracked(ModelContext& context, DashboardRows& rows)
{
    rows.apps = context.fetch(Query<TrackedApp>().orderBy(&TrackedApp::name));
    rows.notes = context.fetch(Query<ReleaseNote>());
}

// The long lists, for the apps given.
void readUntracked(ModelContext& context, const QStringList& appleIDs, DashboardRows& rows)
{
    rows.reviews = readRows(context, Query<CustomerReview>().orderBy(&CustomerReview::day, SortOrder::Descending));
    rows.ratingSnapshots = readRows(context, Query<RatingSnapshot>().orderBy(&RatingSnapshot::day));
    for (const QString& appleID : appleIDs) {
        appendLatestDay(context, appleID, ratingsMetric, rows.countryRatings);
        appendLatestDay(context, appleID, starsMetric, rows.countryRatings);
    }
}

QStringList distinctAppIDs(const Rows<TrackedApp>& apps)
{
    QStringList ids;
    QSet<QString> seen;
    for (const std::shared_ptr<TrackedApp>& app : apps) {
        if (seen.contains(app->appleID))
            continue;
        seen.insert(app->appleID);
        ids.append(app->appleID);
    }
    return ids;
}

} // namespace

DashboardQueries::DashboardQueries(DashboardState& state, std::function<void()> readingDone)
    : m_state(state), m_readingDone(std::move(readingDone))
{
}

DashboardQueries::~DashboardQueries() = default;

DashboardRows DashboardQueries::read(ModelContext& context)
{
    DashboardRows rows;
    readTracked(context, rows);
    readUntracked(context, distinctAppIDs(rows.apps), rows);
    return rows;
}

void DashboardQueries::refresh()
{
    ++m_runs;
    // What a refresh still reading would bring is older than this.
    m_reading.reset();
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
    apply(std::move(rows));
}

void DashboardQueries::apply(DashboardRows rows)
{
    // The apps last: a new app is marked seen with the reviews already in place.
    m_state.setNotes(std::move(rows.notes));
    m_state.setReviews(std::move(rows.reviews));
    m_state.setRatingSnapshots(std::move(rows.ratingSnapshots));
    m_state.setCountryRatings(std::move(rows.countryRatings));
    m_state.setApps(std::move(rows.apps));
}

void DashboardQueries::refreshInBackground()
{
    const std::shared_ptr<ModelContainer> container = m_state.sync().container();
    if (!container || !m_state.context()) {
        refresh();
        return;
    }
    ++m_runs;
    // The worker reads the apps of its own, so that its list of country ratings matches the store
    // it reads; the main context reads them again for the objects it hands out.
    auto reading = std::make_unique<QFutureWatcher<std::optional<DashboardRows>>>();
    auto* watcher = reading.get();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
        std::optional<DashboardRows> rows = watcher->result();
        // The watcher goes once this handler is over.
        m_reading.release()->deleteLater();
        if (ModelContext* context = m_state.context(); rows && context) {
            try {
                readTracked(*context, *rows);
                apply(std::move(*rows));
            } catch (const std::exception& error) {
                qWarning("Dashboard: couldn't read the store: %s", error.what());
            }
        }
        if (m_readingDone)
            m_readingDone();
    });
    m_reading = std::move(reading);
    watcher->setFuture(QtConcurrent::run([container]() -> std::optional<DashboardRows> {
        try {
            const std::unique_ptr<ModelContext> context = container->makeContext();
            DashboardRows rows;
            const Rows<TrackedApp> apps = context->fetch(Query<TrackedApp>());
            readUntracked(*context, distinctAppIDs(apps), rows);
            return rows;
        } catch (const std::exception& error) {
            qWarning("Dashboard: couldn't read the store: %s", error.what());
            return std::nullopt;
        }
    }));
}

} // namespace qf
