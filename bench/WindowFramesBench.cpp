#include "BenchHome.h"
#include "BenchStatement.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "assistant/Server.h"
#include "connect/Credentials.h"
#include "dashboard/AppPage.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "dashboard/SidebarColumn.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/sheets/ReviewSheet.h"
#include "overview/OverviewView.h"
#include "overview/PeriodPill.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/StoreFile.h"
#include "sync/SyncController.h"
#include "sync/SyncReporter.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Theme.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// The real main window on the derived benchmark's full-size account (50 apps × 1,095 days), with
// reviews and ratings beside it, offscreen. Each interaction is timed from the input event to the
// end of the first paint of a window once its result shows (a paint of the pressed button alone
// doesn't count), and the longest single event the main thread handled from the input until the
// window is quiet again is its stall. The store lives in a temporary folder that the parent
// process removes once the benchmarks' process ends, however it ends.

namespace {

constexpr int kApps = 50;
constexpr int kDays = 1095;
constexpr int kReviewsPerApp = 1000;
constexpr int kCountries = 40;
constexpr int kCountryDays = 30;

QString appID(int app)
{
    return QString::number(1'500'000'000 + app);
}

// What the window did since the last reset: paints of any top-level window, the end of the last
// one, and the longest single event.
struct Frames {
    QElapsedTimer clock;
    int paints = 0;
    qint64 lastPaintEnd = 0;
    qint64 stallMax = 0;
    QEventLoop* waiting = nullptr; // quit at the next paint
    // What shows the input's result; checked after each event until it holds.
    std::function<bool()> shows;
    qint64 shownAt = -1;
    int paintsShown = 0; // paints ended since the result was there

    void reset()
    {
        paints = 0;
        stallMax = 0;
        shownAt = -1;
        paintsShown = 0;
    }
    qint64 now() const { return clock.nsecsElapsed(); }
    void stall(qint64 ns, const QByteArray& what = "the input")
    {
        if (ns > stallMax)
            stallWhat = what;
        stallMax = std::max(stallMax, ns);
    }
    QByteArray stallWhat; // the longest event's receiver and type, for QF_BENCH_TRACE
};

Frames frames;

// Times every event the main thread handles from the event loop, and marks the end of each paint
// of a window (a top-level widget's update request, which paints and flushes its backing store).
class FrameApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
                           static_cast<QWidget*>(receiver)->isWindow();
        // The receiver may be gone after its event (a deferred delete).
        const char* receiverClass = receiver->metaObject()->className();
        const int type = int(event->type());
        const qint64 start = frames.now();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 end = frames.now();
        if (paint) {
            ++frames.paints;
            if (frames.shownAt >= 0 && ++frames.paintsShown == 1)
                frames.lastPaintEnd = end;
        }
        if (m_depth == 0) {
            if (end - start > frames.stallMax)
                frames.stall(end - start, QByteArray(receiverClass) + ' ' + QByteArray::number(type));
            if (frames.shownAt < 0 && frames.shows && frames.shows())
                frames.shownAt = end;
            if (frames.paintsShown && frames.waiting)
                frames.waiting->quit();
        }
        return handled;
    }

private:
    int m_depth = 0;
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the window finish what it does (rebuilds, fades, rolling numbers, deferred writes): until
// nothing was painted for a while.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    int paints = frames.paints;
    qint64 quietSince = frames.now();
    while (waited.elapsed() < 15'000) {
        spin(20);
        if (frames.paints != paints) {
            paints = frames.paints;
            quietSince = frames.now();
        } else if (frames.now() - quietSince > 250'000'000) {
            return;
        }
    }
}

// Until the condition holds, for a generous while; false when it never did.
bool waitFor(const std::function<bool()>& condition, int ms = 60'000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > ms)
            return false;
        spin(10);
    }
    return true;
}

// Returns the ms from the start of `input` to the end of the first paint of a window once its
// result shows (`shows` holds), or a negative value when that never came within the limit.
// `stallMs` gets the longest event from the input until the window is quiet again, the input's
// own handling included.
double measure(const std::function<void()>& input, const std::function<bool()>& shows, double& stallMs)
{
    settle();
    frames.reset();
    const qint64 start = frames.now();
    input();
    const qint64 handled = frames.now();
    frames.stall(handled - start);
    if (shows())
        frames.shownAt = handled;
    frames.shows = shows;
    if (!frames.paintsShown) {
        QEventLoop loop;
        frames.waiting = &loop;
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        frames.waiting = nullptr;
    }
    frames.shows = nullptr;
    const double latency = frames.paintsShown ? (frames.lastPaintEnd - start) / 1e6 : -1;
    settle();
    stallMs = frames.stallMax / 1e6;
    return latency;
}

// Reviews with words to search, a rating snapshot a day and the last month of country ratings for
// every app of the portfolio.
void addReviewsAndRatings(const QString& path)
{
    using qf::bench::Statement;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        qf::bench::fail(db, "open");
    qf::bench::exec(db, "BEGIN");
    Statement snapshot(db, "INSERT INTO RatingSnapshot (appleID, day, average, count) VALUES (?,?,?,?)");
    Statement breakdown(db, "INSERT INTO DailyBreakdown (appleID, day, metric, key, count) VALUES (?,?,?,?,?)");
    Statement review(db, "INSERT INTO CustomerReview (reviewID, appleID, day, rating, territory, title, body, answered, "
                         "replyPending) VALUES (?,?,?,?,?,?,?,?,0)");
    const QStringList words{"great", "slow", "crash", "sync", "love", "price", "widget", "dark", "export", "notes"};
    QStringList countries;
    for (int c = 0; c < kCountries; ++c)
        countries << QString(QChar('A' + c / 26)) + QChar('A' + c % 26);
    for (int a = 0; a < kApps; ++a) {
        const QString id = appID(a);
        for (int d = 0; d < kDays; ++d) {
            const QString day = qf::shiftDay(qf::bench::kFirstDay, d);
            snapshot.text(id).text(day).real(4.0 + (d % 7) * 0.01).integer(1000 + d).run();
            if (d < kDays - kCountryDays)
                continue;
            for (int c = 0; c < kCountries; ++c) {
                breakdown.text(id).text(day).text(QStringLiteral("ratings.territory")).text(countries[c]).integer(100 + c + d).run();
                breakdown.text(id).text(day).text(QStringLiteral("ratingStars.territory")).text(countries[c]).integer(450 + c + d).run();
            }
        }
        for (int r = 0; r < kReviewsPerApp; ++r) {
            QString body;
            for (int w = 0; body.size() < 300; ++w)
                body += words[(r * 7 + w * 3) % words.size()] + u' ';
            review.text(id + u'-' + QString::number(r)).text(id).text(qf::shiftDay(qf::bench::kFirstDay, r % kDays))
                .integer(1 + r % 5).text(countries[r % kCountries]).text(words[r % words.size()] + QStringLiteral(" app"))
                .text(body).integer(r % 3 == 0).run();
        }
    }
    qf::bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

struct Bench {
    QDir home;
    QString storePath;
    std::unique_ptr<qf::Application> app;

    // A failure that ends the process from inside leaves the application to the process's end.
    ~Bench() { (void)app.release(); }
};

Bench* bench = nullptr;

// A review a sync brought: with QF_BENCH_NEW_REVIEW set, each published value comes with one.
void addReview()
{
    static int added = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(bench->storePath).constData(), &db) != SQLITE_OK)
        qf::bench::fail(db, "open");
    qf::bench::Statement(db, "INSERT INTO CustomerReview (reviewID, appleID, day, rating, territory, title, body, answered, "
                             "replyPending) VALUES (?,?,?,4,'AA','new','a review that came with the sync',0,0)")
        .text(QStringLiteral("new-%1").arg(++added)).text(appID(4)).text(qf::todayKey(qf::currentTime())).run();
    sqlite3_close(db);
}

qf::StartUpHooks hooks()
{
    qf::StartUpHooks hooks;
    hooks.claim = [] {};
    return hooks;
}

// Starts the application on the account and shows its main window; returns the ms to the end of
// the window's first paint and, in `valueMs`, to the first paint after the first value arrived.
double startApplication(double& valueMs)
{
    settle();
    frames.reset();
    const qint64 start = frames.now();
    frames.shownAt = start;
    bench->app = std::make_unique<qf::Application>(QStringList{QStringLiteral("quillfen")}, hooks());
    bench->app->controller().setFullSyncRunner([](const std::shared_ptr<qf::ModelContainer>&, qf::SyncReporter&) {});
    bench->app->showMainWindow();
    waitFor([] { return frames.paintsShown > 0; });
    const double first = (frames.lastPaintEnd - start) / 1e6;
    qf::SyncController& controller = bench->app->controller();
    waitFor([&] { return controller.loaded(); });
    frames.shownAt = frames.now();
    frames.paintsShown = 0;
    waitFor([&] { return frames.paintsShown > 0; });
    valueMs = (frames.lastPaintEnd - start) / 1e6;
    frames.shownAt = -1;
    return first;
}

void stopApplication()
{
    if (!bench->app)
        return;
    waitFor([] {
        const qf::SyncController& controller = bench->app->controller();
        return !controller.syncing() && !controller.quickSyncing() && !controller.checkingApp() &&
               (!controller.recomputing() || controller.recomputing()->done());
    });
    settle();
    bench->app.reset();
    qf::MCP::shutDownServer();
}

qf::MainWindow* window()
{
    return qobject_cast<qf::MainWindow*>(bench->app->mainWindow());
}

qf::DashboardView* dashboard()
{
    return window()->findChild<qf::DashboardView*>();
}

qf::Application& application()
{
    if (!bench->app) {
        double value = 0;
        startApplication(value);
    }
    return *bench->app;
}

template <class T = QWidget>
T* shown(const QString& name)
{
    for (T* widget : window()->findChildren<T*>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

void click(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
}

struct Figures {
    std::vector<double> latencies;
    double stallMax = 0;
    int missed = 0;

    void add(double latency, double stall)
    {
        if (latency < 0)
            ++missed;
        else
            latencies.push_back(latency);
        stallMax = std::max(stallMax, stall);
    }

    double percentile(double p) const
    {
        if (latencies.empty())
            return 0;
        std::vector<double> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = std::size_t(std::ceil(p * double(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    }

    void report(benchmark::State& state) const
    {
        state.counters["p50_ms"] = percentile(0.5);
        state.counters["p95_ms"] = percentile(0.95);
        state.counters["max_ms"] = percentile(1.0);
        state.counters["stall_max_ms"] = stallMax;
        if (missed)
            state.SkipWithError("an input was followed by no paint");
    }
};

// One timed input per iteration; `prepare` runs untimed before it.
void run(benchmark::State& state, const std::function<void(int)>& prepare, const std::function<void(int)>& input,
         const std::function<bool(int)>& shows)
{
    application();
    Figures figures;
    int step = 0;
    for (auto _ : state) {
        prepare(step);
        double stall = 0;
        const double latency = measure([&] { input(step); }, [&] { return shows(step); }, stall);
        figures.add(latency, stall);
        if (qEnvironmentVariableIsSet("QF_BENCH_TRACE"))
            std::fprintf(stderr, "step %d: %.1f ms, stall %.1f ms in %s\n", step, latency, stall,
                         frames.stallWhat.constData());
        state.SetIterationTime(std::max(latency, 0.0) / 1e3);
        ++step;
    }
    figures.report(state);
}

void showOverview()
{
    dashboard()->state().setSelection(qf::SidebarItem::overview());
    waitFor([] { return shown<qf::PeriodPill>(QStringLiteral("periodPill")) != nullptr; });
}

void showApp(const QString& appleID, qf::AppTab tab)
{
    dashboard()->state().setPlace(qf::SidebarItem::app(appleID), tab);
    waitFor([&] {
        const qf::AppPage* page = dashboard()->appPage();
        return page && page->appleID() == appleID && page->isVisible();
    });
}

void BM_FirstWindow(benchmark::State& state)
{
    Figures figures;
    std::vector<double> values;
    for (auto _ : state) {
        stopApplication();
        double value = 0;
        const double first = startApplication(value);
        figures.add(first, frames.stallMax / 1e6);
        if (qEnvironmentVariableIsSet("QF_BENCH_TRACE"))
            std::fprintf(stderr, "start: %.1f ms, first value %.1f ms, stall %.1f ms in %s\n", first, value,
                         frames.stallMax / 1e6, frames.stallWhat.constData());
        values.push_back(value);
        state.SetIterationTime(first / 1e3);
    }
    figures.report(state);
    std::sort(values.begin(), values.end());
    state.counters["first_value_p50_ms"] = values.empty() ? 0 : values[values.size() / 2];
}

QString shownApp()
{
    const qf::AppPage* page = dashboard()->appPage();
    return page && page->isVisible() ? page->appleID() : QString();
}

void BM_AppSwitch(benchmark::State& state)
{
    static QString before;
    run(state,
        [](int step) {
            if (step == 0)
                showOverview();
            qf::SidebarColumn* sidebar = dashboard()->sidebar();
            QWidget* row = sidebar->findChildren<QWidget*>(QStringLiteral("appRow"))[step % kApps];
            sidebar->findChild<QScrollArea*>()->ensureWidgetVisible(row);
            before = shownApp();
        },
        [](int step) {
            qf::SidebarColumn* sidebar = dashboard()->sidebar();
            click(sidebar->findChildren<QWidget*>(QStringLiteral("appRow"))[step % kApps]);
        },
        [](int) { return !shownApp().isEmpty() && shownApp() != before; });
}

const QList<qf::AppTab> kTabs{qf::AppTab::lifetime,     qf::AppTab::summary, qf::AppTab::acquisition,
                              qf::AppTab::monetization, qf::AppTab::usage,   qf::AppTab::suggestions,
                              qf::AppTab::nextVersion};

void BM_TabSwitch(benchmark::State& state)
{
    run(state,
        [](int step) {
            if (step == 0)
                showApp(appID(1), kTabs.last());
        },
        [](int step) { click(shown<QAbstractButton>(QStringLiteral("tab.") + qf::rawValue(kTabs[step % kTabs.size()]))); },
        [](int step) {
            const qf::AppPage* page = dashboard()->appPage();
            const QWidget* content = page ? page->scrollArea()->widget() : nullptr;
            return content && content->isVisible() && content->accessibleName() == qf::rawValue(kTabs[step % kTabs.size()]);
        });
}

const qf::PeriodChoice& periodAt(int step)
{
    // From the one shown on to the next.
    const QList<qf::PeriodChoice>& choices = qf::periodChoices();
    return choices[(step + 1) % choices.size()];
}

void BM_PeriodSwitch(benchmark::State& state)
{
    run(state,
        [](int step) {
            if (step == 0)
                showOverview();
        },
        [](int step) { click(shown<qf::PeriodPill>(QStringLiteral("periodPill"))->segment(periodAt(step).period)); },
        [](int step) {
            const qf::OverviewView* overview = dashboard()->overview();
            return overview && overview->period() == periodAt(step).period;
        });
}

void BM_ReleasePick(benchmark::State& state)
{
    static QString picking;
    run(state,
        [](int step) {
            if (step == 0)
                showApp(appID(2), qf::AppTab::summary);
        },
        [](int step) {
            auto* strip = shown<qf::ReleaseStrip>(QStringLiteral("releaseStrip"));
            const QList<qf::ReleaseEvent> events = dashboard()->appPage()->events();
            // Every other release, so that each pick is another one.
            for (int i = 0; i < events.size(); ++i) {
                const qf::ReleaseEvent& event = events[(step * 2 + 1 + i) % events.size()];
                if (event.id == strip->pickedID())
                    continue;
                if (const std::optional<QPointF> at = strip->markCentre(event.id)) {
                    picking = event.id;
                    click(strip, at->toPoint());
                    return;
                }
            }
        },
        [](int) {
            auto* strip = shown<qf::ReleaseStrip>(QStringLiteral("releaseStrip"));
            return strip && strip->pickedID() == picking;
        });
}

QLineEdit* searchField()
{
    return dashboard()->sheets().reviewSheet()->findChild<QLineEdit*>(QStringLiteral("searchField"));
}

void BM_SearchKeystroke(benchmark::State& state)
{
    const QString typed = QStringLiteral("crash sync export");
    run(state,
        [&](int step) {
            if (step == 0) {
                showApp(appID(3), qf::AppTab::lifetime);
                dashboard()->state().setReviewSheet(qf::ReviewSheet::Target{appID(3), std::nullopt});
                waitFor([] {
                    const qf::ReviewSheet* sheet = dashboard()->sheets().reviewSheet();
                    return sheet && sheet->isVisible();
                });
            }
            // The words typed, then taken back.
            if (step % typed.size() == 0)
                searchField()->clear();
        },
        [&](int step) { QTest::keyClick(searchField(), typed[step % typed.size()].toLatin1()); },
        [&](int step) { return searchField()->text().endsWith(typed[step % typed.size()]); });
    dashboard()->state().setReviewSheet(std::nullopt);
    settle();
}

// A new value published as the recompute does; its result shows once the store rows read after
// it are in and the page shown was built anew with both.
void publishWhile(benchmark::State& state, const std::function<void()> show, const std::function<QWidget*()> page)
{
    static bool rowsIn = false;
    static QPointer<QWidget> before;
    static QMetaObject::Connection watching;
    run(state,
        [&](int step) {
            if (step == 0) {
                show();
                watching = QObject::connect(&dashboard()->state(), &qf::DashboardState::rowsRead, [] { rowsIn = true; });
            }
            rowsIn = false;
            before = page();
            if (qEnvironmentVariableIsSet("QF_BENCH_NEW_REVIEW"))
                addReview();
        },
        [](int) {
            qf::SyncController& controller = bench->app->controller();
            controller.setD(controller.d());
        },
        [&](int) {
            QWidget* now = page();
            return rowsIn && now && now != before && now->isVisible();
        });
    QObject::disconnect(watching);
}

void BM_PublishOnOverview(benchmark::State& state)
{
    publishWhile(state, showOverview, []() -> QWidget* {
        const qf::OverviewView* overview = dashboard()->overview();
        return overview ? overview->page() : nullptr;
    });
}

void BM_PublishOnLifetime(benchmark::State& state)
{
    publishWhile(state, [] { showApp(appID(4), qf::AppTab::lifetime); }, []() -> QWidget* {
        const qf::AppPage* page = dashboard()->appPage();
        return page ? page->scrollArea()->widget() : nullptr;
    });
}

// In the order a user meets them: the first window, then inputs on it.
BENCHMARK(BM_FirstWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_AppSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(42);
BENCHMARK(BM_PeriodSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_ReleasePick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(51);
BENCHMARK(BM_PublishOnOverview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PublishOnLifetime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The screen a laptop has, so that the whole window shows.
const char kScreen[] = R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1440, "height": 900,
    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

int runBenchmarks(int argc, char** argv, Bench& made)
{
    const QString screen = made.home.filePath(QStringLiteral("screen.json"));
    {
        QFile file(screen);
        if (!file.open(QIODevice::WriteOnly) || file.write(kScreen) < 0)
            return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
    const QString runtime = made.home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("QUILLFEN_HOME", QFile::encodeName(made.home.absolutePath()));
    // Nothing leaves the machine: every service address is a closed local port.
    for (const char* service : {"QUILLFEN_ASC_URL", "QUILLFEN_LOOKUP_URL", "QUILLFEN_RATES_URL"})
        qputenv(service, "http://127.0.0.1:9");
    qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());

    FrameApplication qapp(argc, argv);
    // The application's windows go before the QApplication, however the run ends.
    const std::unique_ptr<Bench, void (*)(Bench*)> stopping(&made, [](Bench*) { stopApplication(); });
    QApplication::setApplicationName(QStringLiteral("Quillfen"));
    qf::setUpIconTheme();
    qf::Theme::install(qapp);
    QApplication::setQuitOnLastWindowClosed(false);
    frames.clock.start();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        QElapsedTimer written;
        written.start();
        const std::shared_ptr<qf::ModelContainer> container = qf::ModelContainer::open(made.storePath);
        if (!container)
            return 1;
        const QDateTime now = qf::bench::writePortfolioHome(*container, made.home.absolutePath(), kApps, kDays).now;
        // The account's own days are the recent ones.
        qf::setClockForTesting([now] { return now; });
        addReviewsAndRatings(made.storePath);
        // A connected account that synced a moment ago: the dashboard shows, and no sync is due.
        qf::Credentials{QStringLiteral("ABCDE12345"), QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"),
                        QStringLiteral("85012345"),
                        QStringLiteral("-----BEGIN PRIVATE KEY-----\nnot a real key\n-----END PRIVATE KEY-----\n")}
            .save();
        qf::Settings settings(made.home.filePath(QStringLiteral("settings.json")));
        settings.setValue(QStringLiteral("lastSyncedAt"), now);
        settings.setValue(QStringLiteral("lastQuickSyncAt"), now);
        // This version opened the store before: no start-up backup (a first start after an
        // update copies the whole store first, once).
        settings.setValue(QStringLiteral("lastRunVersion"), qf::runningVersion());
        settings.sync();
        std::fprintf(stderr, "WindowFramesBench: store written in %lld ms\n", written.elapsed());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

constexpr char kHomeVariable[] = "QF_WINDOW_BENCH_HOME";

pid_t runner = 0;

void forward(int signal)
{
    if (runner > 0)
        ::kill(runner, signal);
}

// The benchmarks run in a child process on a folder this process made; whatever way the child
// ends (a crash, an abort, a signal), this process removes the folder after it.
int runInChild(char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/window-frames-bench-XXXXXX"));
    if (!home.isValid())
        return 1;
    qputenv(kHomeVariable, QFile::encodeName(home.path()));
    runner = ::fork();
    if (runner < 0)
        return 1;
    if (runner == 0) {
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    std::signal(SIGINT, forward);
    std::signal(SIGTERM, forward);
    int status = 0;
    while (::waitpid(runner, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray home = qgetenv(kHomeVariable);
    if (home.isEmpty())
        return runInChild(argv);
    static Bench made;
    made.home = QDir(QFile::decodeName(home));
    made.storePath = made.home.filePath(QStringLiteral("Quillfen.store"));
    bench = &made;
    int status = 1;
    try {
        status = runBenchmarks(argc, argv, made);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "WindowFramesBench: %s\n", error.what());
    }
    bench = nullptr;
    return status;
}
