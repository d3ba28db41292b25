/*
 * Times three costs of one history card: building its chart model, painting its charts and moving
 * the hovered bar. The benchmarks share one account, made by the first call to account() ahead of
 * any timed loop, which joins a controller, a dashboard state and a shown window around fixture
 * data. A bar hovered in one benchmark stays hovered for the next, since nothing clears it. The
 * application object has to exist before that first call, because widgets are made in it.
 */
#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/HistoryFixtures.h"
#include "dashboard/lifetime/WholeAppChart.h"
#include "dashboard/lifetime/WholeAppChartModel.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "store/ModelContainer.h"
#include "sync/SyncController.h"
#include "RemoveAtExit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

// The Lifetime tab's history card for an app of three years: 1,095 days of sales and
// subscriptions, a release every 30 days (36) and 60 journey milestones, in days.

namespace {

const QString kApp = QStringLiteral("1500000000");

struct Account
{
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::unique_ptr<qf::SyncController> controller;
    std::unique_ptr<qf::DashboardState> state;
    qf::test::HistoryApp app;
    std::unique_ptr<QWidget> window;
    qf::WholeAppChart* card = nullptr;
};

Account& account()
{
    // Kept to the end of the process: the widgets must not outlive the application object.
    static Account* const made = [] {
        auto* a = new Account;
        qputenv("QUILLFEN_HOME", QFile::encodeName(a->home.path()));
        // The account is never deleted, so the QTemporaryDir destructor doesn't run and the folder
        // needs this to be removed.
        qf::bench::removeAtExit(a->home.path());
        qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
        // The clock stands on the last day of the fixture below, so the history ends today
        // whenever the bench runs.
        qf::setClockForTesting([] { return qf::test::noonAt(QStringLiteral("2025-06-15")); });
        a->container = qf::ModelContainer::inMemory();
        a->controller = std::make_unique<qf::SyncController>(a->container, false);
        // Hands the derived value back as it came, so the setup doesn't wait for or depend on a
        // real computation.
        a->controller->setDerivedComputation([](qf::Derived value, qf::ModelContext&, qf::Settings&) { return value; });
        // Runs events until the controller reports itself loaded, so that setD below comes after
        // the load and not in the middle of it.
        while (!a->controller->loaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        a->app = qf::test::historyApp(kApp, QStringLiteral("2022-06-16"), QStringLiteral("2025-06-15"), true, 30, 60);
        qf::Derived d;
        // The journey reaches the card through the controller, under the same app id the card is
        // given; lifetime and events are passed to the card directly.
        d.journey.insert(kApp, a->app.journey);
        a->controller->setD(d);
        a->state = std::make_unique<qf::DashboardState>(*a->controller);
        a->state->setPeriods({{kApp, qf::Period::days}});
        a->window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(a->window.get());
        column->setContentsMargins(0, 0, 0, 0);
        a->card = new qf::WholeAppChart(*a->state, kApp, a->app.lifetime, a->app.events, qf::test::dollars());
        // The layout makes the window the card's parent, so the card pointer in Account doesn't
        // own it.
        column->addWidget(a->card);
        a->window->resize(1232, 1000);
        a->window->show();
        QCoreApplication::processEvents();
        return a;
    }();
    return *made;
}

// Period, buckets with their intervals, range, charts, release marks and milestone tables.
void BM_HistoryModelDays(benchmark::State& state)
{
    Account& a = account();
    qf::WholeAppChartInputs inputs =
        qf::wholeAppChartInputs(*a.state, kApp, a.app.lifetime, a.app.events, qf::test::dollars());
    for (auto _ : state) {
        qf::WholeAppChartModel model(inputs);
        benchmark::DoNotOptimize(model.buckets().size());
    }
    // The timed models end with their iteration, so one more is made here, outside the timing, for
    // the counters.
    const qf::WholeAppChartModel model(inputs);
    state.counters["buckets"] = double(model.buckets().size());
    state.counters["releases"] = double(model.marks().size());
    state.counters["flagged"] = double(model.flags().size());
}

// The four charts painted 1,200 points wide while a bucket is hovered.
void BM_HistoryRepaintHovered(benchmark::State& state)
{
    Account& a = account();
    const QList<qf::Bucket>& buckets = a.card->model().buckets();
    // The middle bucket, index 50 of 101; there must be at least one.
    a.state->setHoveredBar(buckets[buckets.size() / 2].start);
    QCoreApplication::processEvents();
    int height = 0;
    for (const qf::ChartView* chart : a.card->charts())
        height += chart->height();
    QImage image(1200, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new painter each round starts again at y 0. The translation then adds up: after charts
        // of 200 and 150 points the third is drawn at 350.
        QPainter painter(&image);
        for (const qf::ChartView* chart : a.card->charts()) {
            chart->paint(painter, QSize(1200, chart->height()));
            painter.translate(0, chart->height());
        }
    }
    state.counters["charts"] = double(a.card->charts().size());
}

// What a move onto the next bucket costs: the bars restyled and the readouts placed, no buckets.
void BM_HistoryHoverNextBucket(benchmark::State& state)
{
    Account& a = account();
    const QList<qf::Bucket>& buckets = a.card->model().buckets();
    // Counts up without limit and is wrapped by the bucket count, so the hover returns to the
    // first bucket after the last.
    qsizetype next = 0;
    for (auto _ : state)
        a.state->setHoveredBar(buckets[next++ % buckets.size()].start);
}

BENCHMARK(BM_HistoryModelDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRepaintHovered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryHoverNextBucket)->Unit(benchmark::kMillisecond);

} // namespace
