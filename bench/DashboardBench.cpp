#include "dashboard/DashboardQueries.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "sync/SyncController.h"

#include "BenchStatement.h"
#include "RemoveAtExit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// The dashboard over three years of a large account: 50 apps × 1,095 days, each day with a
// rating snapshot and 40 countries of ratings and of stars, and 50,000 written reviews. The store
// is written once with plain SQLite inserts, outside any timing; the real DashboardView then runs
// offscreen with the pages it has.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
constexpr int kCountries = 40;
constexpr int kReviews = 50'000;
const QString kFirstDay = QStringLiteral("2022-01-01");

QString appID(int app)
{
    return QString::number(1'500'000'000 + app);
}

using qf::bench::Statement;
using qf::bench::exec;
using qf::bench::fail;

void fillStore(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        fail(db, "open");
    exec(db, "BEGIN");
    Statement app(db, "INSERT INTO TrackedApp (appleID, bundleID, name, catalog) VALUES (?,?,?,'[]')");
    Statement snapshot(db, "INSERT INTO RatingSnapshot (appleID, day, average, count) VALUES (?,?,?,?)");
    Statement breakdown(db, "INSERT INTO DailyBreakdown (appleID, day, metric, key, count) VALUES (?,?,?,?,?)");
    Statement review(db, "INSERT INTO CustomerReview (reviewID, appleID, day, rating, territory, title, body, answered, "
                      "replyPending) VALUES (?,?,?,?,?,?,?,?,0)");
    QStringList countries;
    for (int c = 0; c < kCountries; ++c)
        countries << QString(QChar('A' + c / 26)) + QChar('A' + c % 26);
    const QString ratings = QStringLiteral("ratings.territory");
    const QString stars = QStringLiteral("ratingStars.territory");
    for (int a = 0; a < kApps; ++a) {
        const QString id = appID(a);
        app.text(id).text(QStringLiteral("com.example.app") + QString::number(a)).text(QStringLiteral("App %1").arg(a)).run();
        for (int d = 0; d < kDays; ++d) {
            const QString day = qf::shiftDay(kFirstDay, d);
            snapshot.text(id).text(day).real(4.0 + (d % 7) * 0.01).integer(1000 + d).run();
            for (int c = 0; c < kCountries; ++c) {
                breakdown.text(id).text(day).text(ratings).text(countries[c]).integer(100 + c + d).run();
                breakdown.text(id).text(day).text(stars).text(countries[c]).integer(450 + c + d).run();
            }
        }
        for (int r = 0; r < kReviews / kApps; ++r) {
            review.text(id + u'-' + QString::number(r)).text(id).text(qf::shiftDay(kFirstDay, r % kDays))
                .integer(1 + r % 5).text(countries[r % kCountries]).text(QStringLiteral("Title"))
                .text(QString(300, u'x')).integer(r % 3 == 0).run();
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

struct Account
{
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::unique_ptr<qf::SyncController> controller;
    std::unique_ptr<qf::DashboardView> view;
};

Account& account()
{
    // Kept to the end of the process: the widgets must not outlive the application object.
    static Account* const made = [] {
        auto* a = new Account;
        qputenv("QUILLFEN_HOME", QFile::encodeName(a->home.path()));
        qf::bench::removeAtExit(a->home.path());
        qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
        const QString path = a->home.filePath(QStringLiteral("Quillfen.store"));
        a->container = qf::ModelContainer::open(path);
        a->container.reset(); // the schema is made; the rows go in through plain SQLite
        QElapsedTimer timer;
        timer.start();
        fillStore(path);
        std::fprintf(stderr, "DashboardBench: store written in %lld ms\n", timer.elapsed());
        a->container = qf::ModelContainer::open(path);
        // The computation has nothing to do with what is timed here.
        a->controller = std::make_unique<qf::SyncController>(a->container, false);
        a->controller->setDerivedComputation([](qf::Derived value, qf::ModelContext&, qf::Settings&) { return value; });
        while (!a->controller->loaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        a->view = std::make_unique<qf::DashboardView>(*a->controller);
        a->view->resize(1280, 800);
        a->view->show();
        QCoreApplication::processEvents();
        return a;
    }();
    return *made;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// From the choice of another app to its page painted.
void BM_SwitchApp(benchmark::State& state)
{
    Account& a = account();
    int next = 0;
    std::vector<double> times;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        a.view->state().setSelection(qf::SidebarItem::app(appID(next++ % kApps)));
        a.view->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["p50_ms"] = median(times);
    // The seen markers wait for a pause in the clicking before they are written.
    a.view->state().flushSeen();
}

// The five queries after a published derived value.
void BM_RefreshAfterPublish(benchmark::State& state)
{
    Account& a = account();
    a.view->state().setSelection(qf::SidebarItem::overview());
    std::vector<double> times;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        a.controller->setD(a.controller->d());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["p50_ms"] = median(times);
    state.counters["reviews"] = double(a.view->state().reviews().size());
    state.counters["countryRatings"] = double(a.view->state().countryRatings().size());
    state.counters["snapshots"] = double(a.view->state().ratingSnapshots().size());
}

BENCHMARK(BM_SwitchApp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefreshAfterPublish)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
