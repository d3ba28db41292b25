// Shows the whole overview page (brief, tiles, sections and the apps table) for a 50-app
// roll-up with previous values, sessions and five markets per app, at 1,400 points wide.
// Reports the first show and a switch between two periods, each through layout and paint.

#include "overview/OverviewView.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kApps = 50;

// Makes one period's figures from arithmetic on the row index, so each run sees the same page.
// Only downloads, proceeds and the previous values derived from them depend on the seed: the first
// app gets 411 downloads and 57 proceeds for seed 1, 422 and 64 for seed 2. Rows, markets and
// ratings stay alike, so a period switch changes numbers and not the number of apps.
qf::PortfolioOverview rollUp(int seed)
{
    qf::PortfolioOverview overview;
    overview.base = QStringLiteral("USD");
    overview.periodLabel = QStringLiteral("Feb 1 – Mar 2");
    overview.previous = qf::PortfolioOverview::Previous{QStringLiteral("Jan 2 – Jan 31"), 40000, 90000, {}};
    const QStringList countries = {"US", "DE", "GB", "JP", "FR", "BR", "IT", "ES"};
    for (int i = 0; i < kApps; ++i) {
        qf::PortfolioOverview::AppRow row;
        row.id = QString::number(900000100 + i);
        row.name = QStringLiteral("App number %1").arg(i + 1);
        row.downloads = 400 + (i * 37 + seed * 11) % 3000;
        // The remainder keeps proceeds from simply rising with the index: with seed 1, app 27 gets
        // 2,514 and app 28 drops to 105.
        row.proceeds = 50 + (i * 91 + seed * 7) % 2500;
        row.refunds = i % 4 == 0 ? 12 + i : 0;
        // Every fifth app has no rating, so the empty case is drawn too; the others run from 3.5
        // to 4.8.
        row.rating = i % 5 == 0 ? std::nullopt : std::optional<double>(3.5 + (i % 14) / 10.0);
        row.ratingCount = 10 + i * 13;
        // Five neighbours in the country list, wrapping at its end: row 6 gets IT, ES, US, DE, GB.
        // The shares 0.30, 0.25, 0.20, 0.15 and 0.10 add up to 1.
        for (int m = 0; m < 5; ++m)
            row.markets.append({countries[(i + m) % countries.size()], 0.3 - m * 0.05});
        row.marketsByProceeds = true;
        row.previousProceeds = row.proceeds * 0.9;
        row.previousDownloads = row.downloads + 20;
        row.sessionsPerDay = 10.0 + i;
        row.previousSessionsPerDay = 9.0 + i;
        overview.apps.append(row);
    }
    return overview;
}

// Holds what a view is built from and the image it is painted into. The view is bound to order and
// scrollY in here, so it must not outlive the fixture; the benchmarks declare the fixture first,
// which destroys it last.
struct Fixture
{
    QTemporaryDir home;
    qf::PortfolioOrder order = qf::defaultPortfolioOrder();
    double scrollY = 0;
    QMap<qf::Period, qf::PortfolioOverview> overviews;
    qf::Rows<qf::TrackedApp> apps;
    // Allocated once, so the timings don't include it. What lies below 3,000 points is clipped.
    QImage image{QSize(1400, 3000), QImage::Format_ARGB32_Premultiplied};

    Fixture()
    {
        qputenv("QUILLFEN_HOME", home.path().toUtf8());
        overviews[qf::Period::weeks] = rollUp(1);
        overviews[qf::Period::months] = rollUp(2);
        // The same ids and names as in rollUp, so each roll-up row has its tracked app.
        for (int i = 0; i < kApps; ++i)
            apps.push_back(std::make_shared<qf::TrackedApp>(QString::number(900000100 + i),
                                                            QStringLiteral("com.example.app%1").arg(i),
                                                            QStringLiteral("App number %1").arg(i + 1)));
    }

    std::unique_ptr<qf::OverviewView> makeView()
    {
        return std::make_unique<qf::OverviewView>(qf::Binding<qf::PortfolioOrder>::to(order),
                                                  qf::Binding<double>::to(scrollY), overviews, apps,
                                                  QList<qf::Finding>{}, QHash<QString, qf::Lifetime>{}, qf::Goals{},
                                                  QHash<QString, int>{}, QHash<QString, QList<qf::Brain::FixResult>>{},
                                                  qf::Rows<qf::CustomerReview>{},
                                                  QMap<QString, qf::SuggestionProgressEntry>{}, std::nullopt,
                                                  QList<qf::VersionMoment>{}, QMap<QString, QString>{}, false,
                                                  [](const qf::Destination&) {});
    }

    // Lays the page out and paints all of it, as a first frame would.
    void render(qf::OverviewView& view)
    {
        // Deferred deletes are asked for by type, as a plain sendPostedEvents doesn't deliver them
        // outside an event loop. Widgets already given up are then gone before the layout runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QWidget* body = view.widget();
        body->layout()->activate();
        image.fill(Qt::transparent);
        QPainter p(&image);
        body->render(&p);
    }
};

void BM_FirstShow(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        auto view = f.makeView();
        view->resize(1400, 900);
        view->show();
        f.render(*view);
        benchmark::DoNotOptimize(f.image.constBits());
        // Taking the view down is not part of a first show. The deferred deletes are sent here as
        // well, or the next round's render would pay for them.
        state.PauseTiming();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstShow)->Unit(benchmark::kMillisecond);

void BM_PeriodSwitch(benchmark::State& state)
{
    Fixture f;
    auto view = f.makeView();
    view->resize(1400, 900);
    view->show();
    // The first show is done ahead of the loop, so only switches are timed.
    f.render(*view);
    bool weeks = true;
    for (auto _ : state) {
        view->setPeriod(weeks ? qf::Period::weeks : qf::Period::months);
        // Flipped each round, so two rounds in a row never ask for the same period.
        weeks = !weeks;
        f.render(*view);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_PeriodSwitch)->Unit(benchmark::kMillisecond);

} // namespace
