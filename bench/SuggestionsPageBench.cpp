#include "dashboard/DashboardState.h"
#include "dashboard/suggestions/CardViewState.h"
#include "dashboard/suggestions/SuggestionsPage.h"
#include "platform/SecretStore.h"
#include "store/ModelContainer.h"
#include "sync/SyncController.h"

#include "dashboard/suggestions/CardFixtures.h"
#include "RemoveAtExit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

// The Suggestions tab of an app with 12 suggestions that carry every kind of evidence, built
// and laid out at a detail width of 1,000 points, switching between two such apps.

namespace {

constexpr int kSuggestions = 12;
constexpr int kDetailWidth = 1000;
const QString kApps[] = {QStringLiteral("1500000001"), QStringLiteral("1500000002")};

struct Account
{
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::unique_ptr<qf::SyncController> controller;
    std::unique_ptr<qf::DashboardState> state;
    std::unique_ptr<QScrollArea> scroll;
    qf::CardViewState cardViews;
};

Account& account()
{
    // Kept to the end of the process: the widgets must not outlive the application object.
    static Account* const made = [] {
        auto* a = new Account;
        qputenv("QUILLFEN_HOME", QFile::encodeName(a->home.path()));
        qf::bench::removeAtExit(a->home.path());
        qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
        a->container = qf::ModelContainer::open(a->home.filePath(QStringLiteral("Quillfen.store")));
        a->controller = std::make_unique<qf::SyncController>(a->container, false);
        a->controller->setDerivedComputation([](qf::Derived value, qf::ModelContext&, qf::Settings&) { return value; });
        while (!a->controller->loaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        qf::Derived d;
        for (const QString& app : kApps)
            qf::test::addFullFinding(d, app, kSuggestions);
        a->controller->setD(d);
        a->state = std::make_unique<qf::DashboardState>(*a->controller);
        a->state->setDetailWidth(kDetailWidth);
        // The page in a scroll area of the detail area's size, as the app page holds it.
        a->scroll = std::make_unique<QScrollArea>();
        a->scroll->setWidgetResizable(true);
        a->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        a->scroll->resize(kDetailWidth, 800);
        a->scroll->show();
        QCoreApplication::processEvents();
        return a;
    }();
    return *made;
}

// The milliseconds this thread has run: the machine is shared, and its load stretches wall time.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// From the other app's page to this one's: the old page deleted, the new one built and laid out.
void BM_SwitchSuggestionsTab(benchmark::State& state)
{
    Account& a = account();
    int next = 0;
    std::vector<double> times, cpuTimes, shownTimes;
    QElapsedTimer timer;
    for (auto _ : state) {
        const int which = next++ % 2;
        timer.start();
        const double cpuStart = threadCpuMs();
        delete a.scroll->takeWidget();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(32, 24, 32, 24);
        column->addWidget(new qf::SuggestionsPage(*a.state, kApps[which], a.controller->d().findings[which], {},
                                                  &a.cardViews));
        column->addStretch(1);
        a.scroll->setWidget(content);
        content->layout()->activate();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        // The event loop's turn (the posted events, painting the first screen) is not part of the
        // figure; it is reported on its own, as the time until the new page shows.
        state.PauseTiming();
        QCoreApplication::processEvents();
        shownTimes.push_back(threadCpuMs() - cpuStart);
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = median(times);
    state.counters["p50_cpu_ms"] = median(cpuTimes);
    state.counters["p50_shown_cpu_ms"] = median(shownTimes);
    state.counters["widgets"] = double(a.scroll->widget()->findChildren<QWidget*>().size());
}

BENCHMARK(BM_SwitchSuggestionsTab)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
