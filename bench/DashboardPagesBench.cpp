#include "BenchPortfolio.h"

#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimeCards.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/lifetime/MilestonesSection.h"
#include "dashboard/lifetime/ReleasesList.h"
#include "derived/ComputeDerived.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// The dashboard's app pages over the derived benchmark's portfolio (50 apps × 1,095 days, a
// release every 30 days) with 1,000 written reviews per app, built and laid out offscreen at
// 1,200 points wide for the app with the most releases. The derived value is computed once.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
constexpr int kReviewsPerApp = 1000;
constexpr int kWidth = 1200;

struct Account
{
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::unique_ptr<qf::SyncController> controller;
    std::unique_ptr<qf::DashboardState> state;
    QString appleID;
    QList<qf::ReleaseEvent> events;
};

template <class T>
void insertAll(qf::ModelContext& context, const qf::Rows<T>& rows)
{
    for (const auto& row : rows)
        context.insert(row);
}

qf::Rows<qf::CustomerReview> writtenReviews(const qf::bench::Portfolio& portfolio)
{
    qf::Rows<qf::CustomerReview> reviews;
    for (const auto& app : portfolio.apps) {
        for (int i = 0; i < kReviewsPerApp; ++i) {
            const QString day = qf::shiftDay(qf::bench::kFirstDay, qint64(i) * kDays / kReviewsPerApp);
            reviews.push_back(std::make_shared<qf::CustomerReview>(
                app->appleID + u'-' + QString::number(i), app->appleID, day, 1 + i % 5, QStringLiteral("USA"),
                QStringLiteral("Title"), QStringLiteral("Body")));
        }
    }
    return reviews;
}

Account& account()
{
    // Kept to the end of the process: the widgets must not outlive the application object.
    static Account* const made = [] {
        auto* a = new Account;
        qputenv("QUILLFEN_HOME", QFile::encodeName(a->home.path()));
        qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
        a->container = qf::ModelContainer::inMemory();
        const qf::bench::Portfolio portfolio = qf::bench::makePortfolio(kApps, kDays);
        qf::setClockForTesting([now = portfolio.now] { return now; });
        qf::Rows<qf::CustomerReview> reviews = writtenReviews(portfolio);
        qf::Derived d;
        {
            const auto context = a->container->makeContext();
            insertAll(*context, portfolio.apps);
            insertAll(*context, portfolio.versions);
            insertAll(*context, portfolio.localizations);
            insertAll(*context, portfolio.sales);
            insertAll(*context, portfolio.engagement);
            insertAll(*context, portfolio.snapshots);
            insertAll(*context, portfolio.breakdowns);
            insertAll(*context, reviews);
            for (const qf::FXRate& rate : portfolio.rateRows)
                context->insert(std::make_shared<qf::FXRate>(rate));
            context->save();
            qf::Settings settings(a->home.filePath(QStringLiteral("settings.json")));
            qf::computeDerived(d, *context, settings);
        }
        a->controller = std::make_unique<qf::SyncController>(a->container, false);
        a->controller->setDerivedComputation([d](qf::Derived, qf::ModelContext&, qf::Settings&) { return d; });
        while (!a->controller->loaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        a->controller->setD(d);
        a->state = std::make_unique<qf::DashboardState>(*a->controller);
        a->state->setApps(portfolio.apps);
        std::stable_sort(reviews.begin(), reviews.end(), [](const auto& x, const auto& y) { return x->day > y->day; });
        a->state->setReviews(reviews);

        QHash<QString, int> releases;
        for (const qf::ReleaseEvent& event : d.events)
            ++releases[event.appleID];
        for (auto it = releases.cbegin(); it != releases.cend(); ++it) {
            if (a->appleID.isEmpty() || it.value() > releases.value(a->appleID))
                a->appleID = it.key();
        }
        for (const qf::ReleaseEvent& event : d.events) {
            if (event.appleID == a->appleID)
                a->events.append(event);
        }
        return a;
    }();
    return *made;
}

void layOut(QWidget& window)
{
    window.resize(kWidth, 800);
    window.layout()->activate();
    window.resize(kWidth, window.layout()->totalHeightForWidth(kWidth));
    window.layout()->activate();
}

// The whole Lifetime page, whatever sections it holds.
void BM_LifetimePage(benchmark::State& state)
{
    Account& a = account();
    const icu::Locale us("en_US");
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(32, 24, 32, 24);
        column->addWidget(new qf::LifetimePage(*a.state, a.appleID, a.events, us));
        layOut(window);
    }
    state.counters["releases"] = double(a.events.size());
}

// The opening sentences, key-figure cards, milestones and releases list alone.
void BM_LifetimeOwnSections(benchmark::State& state)
{
    Account& a = account();
    const icu::Locale us("en_US");
    const qf::Derived& d = a.controller->d();
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(32, 24, 32, 24);
        column->setSpacing(24);
        const qf::LifetimeModel model =
            qf::lifetimeModel(d, a.state->apps(), a.appleID, a.events, qf::currentTime(), us);
        column->addWidget(qf::lifetimeHeadlineView(model.headline));
        column->addWidget(qf::lifetimeCardsGrid(qf::lifetimeCards(*model.lifetime, model.showsMoney, model.money, us)));
        if (const auto milestones = qf::milestonesModel(d.appMilestones.value(a.appleID), model.showsMoney, us))
            column->addWidget(qf::milestonesSection(*milestones));
        column->addWidget(qf::releasesList(
            *a.state, a.appleID,
            qf::releaseRows(a.appleID, a.events, model.formatMoney, d.events, a.state->reviews(), us)));
        layOut(window);
    }
}

// The releases list's texts alone, without widgets.
void BM_LifetimeReleaseRows(benchmark::State& state)
{
    Account& a = account();
    const icu::Locale us("en_US");
    const qf::Derived& d = a.controller->d();
    const qf::MoneyFormat money = qf::moneyFormatter(d.base, us);
    for (auto _ : state)
        benchmark::DoNotOptimize(qf::releaseRows(a.appleID, a.events, money, d.events, a.state->reviews(), us));
}

// The releases list's widgets, built and laid out from its rows.
void BM_LifetimeReleasesWidgets(benchmark::State& state)
{
    Account& a = account();
    const icu::Locale us("en_US");
    const qf::Derived& d = a.controller->d();
    const QList<qf::ReleaseRow> rows =
        qf::releaseRows(a.appleID, a.events, qf::moneyFormatter(d.base, us), d.events, a.state->reviews(), us);
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(qf::releasesList(*a.state, a.appleID, rows));
        layOut(window);
    }
}

BENCHMARK(BM_LifetimePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LifetimeReleasesWidgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LifetimeReleaseRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LifetimeOwnSections)->Unit(benchmark::kMillisecond);

} // namespace
