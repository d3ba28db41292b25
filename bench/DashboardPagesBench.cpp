#include "BenchPortfolio.h"
#include "BenchStatement.h"

#include "dashboard/AppPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "dashboard/lifetime/LifetimeCards.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/lifetime/MilestonesSection.h"
#include "dashboard/lifetime/ReleasesList.h"
#include "dashboard/release/ReleaseStrip.h"
#include "derived/ComputeDerived.h"
#include "derived/DerivedCaches.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/SyncController.h"
#include "RemoveAtExit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

// The dashboard's app pages over the derived benchmark's portfolio (50 apps × 1,095 days, a
// release every 30 days) with 1,000 written reviews per app from 40 countries, a rating snapshot
// every day, and every day's ratings and stars of those 40 countries (about 4.4 million breakdown
// rows). The derived value is computed once; the rating rows go into the store file with plain
// SQLite afterwards, since the computation doesn't read them. The real dashboard then runs
// offscreen and reads the store as it does in the application.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
constexpr int kReviewsPerApp = 1000;
constexpr int kWidth = 1200;
// The sidebar and the page's margins beside a detail of kWidth.
const QSize kWindow(kWidth + 260 + 64, 900);

const QStringList& territories()
{
    static const QStringList codes{"US", "GB", "DE", "FR", "JP", "CA", "AU", "IT", "ES", "NL",
                                   "SE", "NO", "DK", "FI", "CH", "AT", "BE", "IE", "PT", "PL",
                                   "CZ", "HU", "GR", "TR", "RO", "BR", "MX", "AR", "CL", "CO",
                                   "IN", "CN", "KR", "TW", "HK", "SG", "NZ", "ZA", "IL", "AE"};
    return codes;
}

struct Account
{
    QTemporaryDir home;
    std::shared_ptr<qf::ModelContainer> container;
    std::unique_ptr<qf::SyncController> controller;
    std::unique_ptr<qf::DashboardView> view;
    QString appleID; // the app with the most releases
    QString otherID; // another app, to switch to
    QList<qf::ReleaseEvent> events;

    qf::DashboardState& state() const { return view->state(); }
};

qf::Rows<qf::CustomerReview> writtenReviews(const qf::bench::Portfolio& portfolio)
{
    const QStringList& codes = territories();
    qf::Rows<qf::CustomerReview> reviews;
    for (const auto& app : portfolio.apps) {
        for (int i = 0; i < kReviewsPerApp; ++i) {
            const QString day = qf::shiftDay(qf::bench::kFirstDay, qint64(i) * kDays / kReviewsPerApp);
            // Most reviews come from the first countries, and the last few have none.
            const QString& territory = codes[(i * i) % 37 % codes.size()];
            reviews.push_back(std::make_shared<qf::CustomerReview>(app->appleID + u'-' + QString::number(i),
                                                                   app->appleID, day, 1 + i % 5, territory,
                                                                   QStringLiteral("Title"), QStringLiteral("Body")));
        }
    }
    return reviews;
}

qf::Rows<qf::RatingSnapshot> ratingSnapshots(const qf::bench::Portfolio& portfolio)
{
    qf::Rows<qf::RatingSnapshot> snapshots;
    for (const auto& app : portfolio.apps) {
        for (int d = 0; d < kDays; ++d)
            snapshots.push_back(std::make_shared<qf::RatingSnapshot>(
                app->appleID, qf::shiftDay(qf::bench::kFirstDay, d), 4.0 + (d % 7) * 0.1, 40 * (100 + d)));
    }
    return snapshots;
}

// A price in every country for the one-time products, as the price step keeps them: the apps then
// have prices by country.
QVariant iapPrices(const qf::Rows<qf::TrackedApp>& apps)
{
    QMap<QString, QMap<QString, QList<QStringList>>> prices;
    for (const qf::CatalogProduct& product : apps.front()->catalog) {
        if (product.subscription)
            continue;
        for (const QString& territory : territories())
            prices[product.id][territory] = {{qf::bench::kFirstDay, QStringLiteral("4.99"), QStringLiteral("USD"),
                                              QStringLiteral("3.49")}};
    }
    return qf::shapes::toVariant(prices);
}

// Every day's ratings and stars of every country for every app.
void writeCountryRatings(const QString& path, const qf::Rows<qf::TrackedApp>& apps)
{
    using qf::bench::fail;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        fail(db, "open");
    qf::bench::exec(db, "BEGIN");
    {
        qf::bench::Statement breakdown(
            db, "INSERT INTO DailyBreakdown (appleID, day, metric, key, count) VALUES (?,?,?,?,?)");
        const QString ratings = QStringLiteral("ratings.territory");
        const QString stars = QStringLiteral("ratingStars.territory");
        const QStringList& codes = territories();
        for (const auto& app : apps) {
            for (int d = 0; d < kDays; ++d) {
                const QString day = qf::shiftDay(qf::bench::kFirstDay, d);
                for (int c = 0; c < codes.size(); ++c) {
                    // The last country has no rating yet, so the grid leaves it out.
                    const qint64 count = c + 1 == codes.size() ? 0 : 100 + d + 3 * c;
                    breakdown.text(app->appleID).text(day).text(ratings).text(codes[c]).integer(count).run();
                    breakdown.text(app->appleID).text(day).text(stars).text(codes[c]).integer(count * 4 + c).run();
                }
            }
        }
    }
    qf::bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

// Runs what a switch left queued (showing the new page) and the layouts it asks for, then lays the
// page's content out at its width, as a scroll to a place on it would; paints nothing. Returns the
// content when it is shown and laid out.
QWidget* settle(const Account& a)
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    qf::AppPage* page = a.view->appPage();
    QWidget* content = page ? page->scrollArea()->widget() : nullptr;
    if (!content || !content->isVisible())
        return nullptr;
    // A Lifetime page opened by a click makes its sections below the first screen one a turn,
    // after its top has painted.
    for (const qf::LifetimePage* lifetime : content->findChildren<qf::LifetimePage*>()) {
        for (int turn = 0; !lifetime->complete(); ++turn) {
            if (turn == 1000)
                return nullptr;
            QCoreApplication::processEvents();
        }
    }
    content->layout()->activate();
    return content->width() >= kWidth && !content->layout()->geometry().isEmpty() ? content : nullptr;
}

// Outside the timing: paints and deletes what the last step left, so that events never processed
// don't pile up and slow every later step.
void drain(benchmark::State& state)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

Account& account()
{
    // Kept to the end of the process: the widgets must not outlive the application object.
    static Account* const made = [] {
        auto* a = new Account;
        qputenv("QUILLFEN_HOME", QFile::encodeName(a->home.path()));
        qf::bench::removeAtExit(a->home.path());
        qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
        const QString path = a->home.filePath(QStringLiteral("Quillfen.store"));
        QElapsedTimer timer;
        timer.start();
        qf::Derived d;
        qf::Rows<qf::TrackedApp> apps;
        {
            const qf::bench::Portfolio portfolio = qf::bench::makePortfolio(kApps, kDays);
            qf::setClockForTesting([now = portfolio.now] { return now; });
            apps = portfolio.apps;
            const std::shared_ptr<qf::ModelContainer> container = qf::ModelContainer::open(path);
            const auto context = container->makeContext();
            qf::bench::insertPortfolio(*context, portfolio);
            qf::bench::insertAll(*context, writtenReviews(portfolio));
            qf::bench::insertAll(*context, ratingSnapshots(portfolio));
            context->save();
            qf::Settings settings(a->home.filePath(QStringLiteral("settings.json")));
            settings.setValue(QString::fromLatin1(qf::kIAPPricesKey), iapPrices(portfolio.apps));
            qf::computeDerived(d, *context, settings);
        }
        writeCountryRatings(path, apps);
        std::fprintf(stderr, "DashboardPagesBench: store written and derived value computed in %lld s\n",
                     timer.elapsed() / 1000);

        a->container = qf::ModelContainer::open(path);
        a->controller = std::make_unique<qf::SyncController>(a->container, false);
        a->controller->setDerivedComputation([d](qf::Derived, qf::ModelContext&, qf::Settings&) { return d; });
        while (!a->controller->loaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        a->controller->setD(d);
        a->view = std::make_unique<qf::DashboardView>(*a->controller);
        a->view->resize(kWindow);
        a->view->show();
        QCoreApplication::processEvents();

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
        for (const auto& app : apps) {
            if (app->appleID != a->appleID) {
                a->otherID = app->appleID;
                break;
            }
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
        column->addWidget(new qf::LifetimePage(a.state(), a.appleID, a.events, us));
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
            qf::lifetimeModel(d, a.state().apps(), a.appleID, a.events, qf::currentTime(), us);
        column->addWidget(qf::lifetimeHeadlineView(model.headline));
        column->addWidget(qf::lifetimeCardsGrid(qf::lifetimeCards(*model.lifetime, model.showsMoney, model.money, us)));
        if (const auto milestones = qf::milestonesModel(d.appMilestones.value(a.appleID), model.showsMoney, us))
            column->addWidget(qf::milestonesSection(*milestones));
        column->addWidget(qf::releasesList(
            a.state(), a.appleID,
            qf::releaseRows(a.appleID, a.events, model.formatMoney, d.events, a.state().reviews(), us)));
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
        benchmark::DoNotOptimize(qf::releaseRows(a.appleID, a.events, money, d.events, a.state().reviews(), us));
}

// The releases list's widgets, built and laid out from its rows.
void BM_LifetimeReleasesWidgets(benchmark::State& state)
{
    Account& a = account();
    const icu::Locale us("en_US");
    const qf::Derived& d = a.controller->d();
    const QList<qf::ReleaseRow> rows =
        qf::releaseRows(a.appleID, a.events, qf::moneyFormatter(d.base, us), d.events, a.state().reviews(), us);
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(qf::releasesList(a.state(), a.appleID, rows));
        layOut(window);
    }
}

// From one app's Lifetime tab to another's on the dashboard, every section of the new page built
// and laid out, the old page gone. Alternates between two apps.
void BM_SwitchLifetimeTab(benchmark::State& state)
{
    Account& a = account();
    qf::DashboardState& dashboard = a.state();
    dashboard.setPlace(qf::SidebarItem::app(a.otherID), qf::AppTab::lifetime);
    settle(a);
    bool toFirst = true;
    for (auto _ : state) {
        dashboard.setPlace(qf::SidebarItem::app(toFirst ? a.appleID : a.otherID), qf::AppTab::lifetime);
        if (!settle(a)) {
            state.SkipWithError("the page was not laid out");
            break;
        }
        toFirst = !toFirst;
        drain(state);
    }
    if (QWidget* content = settle(a)) {
        for (const char* section : {"sourcesSection", "pricesSection", "ratingsSection", "milestonesSection",
                                    "releasesList"}) {
            if (!content->findChild<QWidget*>(QLatin1String(section)))
                state.SkipWithError((std::string("no ") + section).c_str());
        }
        const qsizetype countryRows = content->findChildren<QWidget*>(QStringLiteral("countryWritten")).size() +
                                      content->findChildren<QWidget*>(QStringLiteral("countryWrittenNone")).size();
        state.counters["countryRows"] = double(countryRows);
        state.counters["height"] = content->height();
    }
    state.counters["countryRatings"] = double(dashboard.countryRatings().size());
    state.counters["reviews"] = double(dashboard.reviews().size());
    // The seen markers wait for a pause in the clicking before they are written.
    dashboard.flushSeen();
}

// On the app with the most releases, picking another release from the Summary tab until the strip
// and the tab are rebuilt and laid out. Goes through every release in turn.
void BM_PickRelease(benchmark::State& state)
{
    Account& a = account();
    qf::DashboardState& dashboard = a.state();
    dashboard.setPlace(qf::SidebarItem::app(a.appleID), qf::AppTab::summary);
    settle(a);
    qsizetype next = 0;
    for (auto _ : state) {
        qf::pickRelease(dashboard, a.appleID, a.events[next].id);
        next = (next + 1) % a.events.size();
        if (!settle(a)) {
            state.SkipWithError("the page was not laid out");
            break;
        }
        drain(state);
    }
    if (QWidget* content = settle(a)) {
        if (!content->findChild<QWidget*>(QStringLiteral("releaseStrip")))
            state.SkipWithError("no release strip");
        // Which page the Summary tab is now: a page still headed by its tab's title is the stand-in.
        state.counters["standIn"] = content->findChild<QWidget*>(QStringLiteral("tabPageTitle")) ? 1 : 0;
        state.counters["height"] = content->height();
    }
    state.counters["releases"] = double(a.events.size());
    dashboard.flushSeen();
}

BENCHMARK(BM_SwitchLifetimeTab)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PickRelease)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LifetimePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LifetimeReleasesWidgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LifetimeReleaseRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LifetimeOwnSections)->Unit(benchmark::kMillisecond);

} // namespace
