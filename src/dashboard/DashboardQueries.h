#pragma once

#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QFutureWatcher>
#include <QString>

#include <memory>
#include <vector>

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
// when a derived value is published and after a save through the main context; a change of
// place reads nothing.
class DashboardQueries
{
public:
    explicit DashboardQueries(DashboardState& state);
    ~DashboardQueries();
    DashboardQueries(const DashboardQueries&) = delete;
    DashboardQueries& operator=(const DashboardQueries&) = delete;

    // Reads everything through the main context now. A failed read leaves the rows as they were.
    void refresh();
    // Reads the large rows (reviews, rating snapshots, country ratings) on a worker thread through
    // a context of its own, and hands every row over once they are in, so that the window goes on
    // painting meanwhile. A read asked for while one runs starts again after it; only the newest
    // is handed over. Without a store to open a context on, reads now.
    void refreshInBackground();
    // A background read runs or is waiting to be handed over.
    bool reading() const;
    // How many refreshes were asked for, for the tests and the benchmark.
    int runs() const { return m_runs; }

    // Every row. Throws StoreError.
    static DashboardRows read(ModelContext& context);
    // The reviews, rating snapshots and country ratings only, as objects no context tracks: the
    // dashboard never edits them. Throws StoreError.
    static DashboardRows readLarge(ModelContext& context);
    // The apps and notes, tracked by the context, as the dashboard edits them there.
    static void readSmall(ModelContext& context, DashboardRows& rows);

private:
    struct Read;
    // Which of the large rows hold the values shown already, as compared where they were read.
    struct Unchanged {
        bool reviews = false;
        bool ratingSnapshots = false;
        bool countryRatings = false;
    };

    // Hands the rows to the state. With `unchanged`, only those whose values changed: the large
    // ones as it says, the apps and notes compared with the values handed over last.
    void apply(DashboardRows rows, const Unchanged* unchanged);
    void startWorker();
    void workerDone(Read read);

    DashboardState& m_state;
    int m_runs = 0;
    QFutureWatcher<Read>* m_watcher = nullptr;
    bool m_again = false;
    // The values of the apps and notes handed over last.
    std::vector<std::unique_ptr<Entity>> m_keptApps;
    std::vector<std::unique_ptr<Entity>> m_keptNotes;
};

} // namespace qf
