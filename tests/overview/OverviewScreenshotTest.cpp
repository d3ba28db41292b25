/*
 * Saves images of the overview at fixed window sizes, in light and dark, for a busy account, a
 * quiet one, an empty one and the generated demo data. Most tests only prepare an OverviewInputs
 * and pass it to shoot, which creates a fresh view for each image. The content comes from
 * demoAccount, whose days are counted back from kToday, the same day the fixture's clock stands
 * on. The last test skips the page and lays out the shared pieces by themselves, so their look can
 * be judged alone.
 */
#include "OverviewFixtures.h"

#include "overview/BriefCard.h"
#include "overview/OverviewPieces.h"
#include "overview/OverviewView.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "ui/widgets/HoverKey.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The clock, the daily series and the review all hang on these two days, so they have to be moved
// together and stay one day apart.
const QString kToday = QStringLiteral("2026-03-03");
const QString kYesterday = QStringLiteral("2026-03-02");

// Sizes of the detail area: the smallest main window's, and a large one.
const QSize kSizes[] = {{700, 520}, {1600, 900}};

// Roughly what the demo account shows on the morning after a sync.
OverviewInputs demoAccount()
{
    OverviewInputs in;
    in.demo = true;
    in.apps = {test::makeApp(QStringLiteral("900000001"), QStringLiteral("Habit Garden")),
               test::makeApp(QStringLiteral("900000002"), QStringLiteral("Photo Fix")),
               test::makeApp(QStringLiteral("900000003"), QStringLiteral("Tip Split"))};
    // Only the months period gets a roll-up here; the other periods have no entry in the map.
    in.overviews[Period::months] = test::overviewWith({"Habit Garden", "Photo Fix", "Tip Split"});
    Lifetime habit;
    Lifetime photo;
    // Fills the 40 days from 2026-01-22 to 2026-03-02 and leaves today without figures. The
    // remainders make the series wavy but repeatable: three days back, the first app gets 30 + 3 =
    // 33 and 40 + 3 * 6 = 58.
    for (int back = 40; back >= 1; --back) {
        const QString day = shiftDay(kToday, -back);
        habit.daily.insert(*dayFormatter().parse(day), DayTotals{30 + back % 7, 40.0 + back % 5 * 6});
        photo.daily.insert(*dayFormatter().parse(day), DayTotals{12 + back % 3, 15.0 + back % 4});
    }
    // Replaces the 31 and 46 that the loop gave this day. In the loop the two figures never pass
    // 36 and 64, so yesterday stands out as a clear peak, which the explanation in dayWhy goes
    // with.
    habit.daily.insert(*dayFormatter().parse(kYesterday), DayTotals{58, 96});
    in.lifetime = {{QStringLiteral("900000001"), habit}, {QStringLiteral("900000002"), photo}};
    in.dayWhy = QStringLiteral("Most of the extra downloads came from search in Germany.");
    in.reviews = {test::makeReview("r1", "900000002", kYesterday, 2, "USA", "Edges got worse")};
    in.moments = {{QStringLiteral("900000003-2.4|PENDING_DEVELOPER_RELEASE"), QStringLiteral("900000003"),
                   QStringLiteral("Tip Split 2.4 was approved and waits for you to release it."), true}};
    // Filed under the id of the first app, so the result belongs to an app that is in the list.
    in.results[QStringLiteral("900000001")] = {
        test::fixResult("Shorter subtitle", "2026-02-10", "conversion +14%", "3.2", "Conversion rose.")};
    return in;
}

// Holds the clock at noon on kToday, and keeps the order and scroll position that the views are
// bound to.
class OverviewScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override { setClockForTesting([] { return test::noonOn(kToday); }); }
    void TearDown() override { setClockForTesting({}); }

    // Takes one image per appearance and size, named like "brief", the appearance and 700. The
    // window keeps the given size, so content below its lower edge isn't in the picture.
    void shoot(const OverviewInputs& in, const QString& name)
    {
        test::inLightAndDark([&](const QString& appearance) {
            for (const QSize size : kSizes) {
                OverviewView view(Binding<PortfolioOrder>::to(order), Binding<double>::to(scrollY), in.overviews,
                                  in.apps, in.findings, in.lifetime, in.milestones, in.newSuggestions, in.results,
                                  in.reviews, in.progress, in.dayWhy, in.moments, in.analyticsOff, in.demo, {});
                view.resize(size);
                // Watching starts before show(), and the count is checked before waiting, so a
                // signal that arrives early isn't lost.
                QSignalSpy loaded(&view, &OverviewView::seenLoaded);
                view.show();
                // A failed assertion leaves only the inner function: the remaining sizes of this
                // appearance are skipped, but the caller carries on.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
                ASSERT_TRUE(loaded.count() > 0 || loaded.wait(2000));
                QTest::qWait(50);
                test::saveScreenshot(view, QStringLiteral("%1-%2-%3").arg(name, appearance).arg(size.width()));
            }
        });
    }

    test::TempHome home;
    PortfolioOrder order = defaultPortfolioOrder();
    double scrollY = 0;
};

TEST_F(OverviewScreenshotTest, BriefOfTheDemoAccount)
{
    shoot(demoAccount(), QStringLiteral("brief"));
}

// The generated demo account, through the real derived computation.
TEST_F(OverviewScreenshotTest, BriefOnTheGeneratedDemoAccount)
{
    const OverviewInputs in = test::generatedDemoInputs();
    // Without this check, a derivation that yields no apps would still save images, just of a page
    // with nothing on it.
    ASSERT_FALSE(in.overviews.value(Period::months).apps.isEmpty());
    shoot(in, QStringLiteral("demo"));
}

// Takes away the review, the version moment and the fix result, but keeps the roll-up, the daily
// series and the explanation, so the brief has figures and little news.
TEST_F(OverviewScreenshotTest, QuietBrief)
{
    OverviewInputs in = demoAccount();
    in.demo = false;
    in.reviews.clear();
    in.moments.clear();
    in.results.clear();
    shoot(in, QStringLiteral("quiet"));
}

// Default inputs hold no apps, sales or reviews, as before any data has arrived.
TEST_F(OverviewScreenshotTest, EmptyState)
{
    shoot(OverviewInputs{}, QStringLiteral("empty"));
}

TEST_F(OverviewScreenshotTest, SharedPieces)
{
    const PortfolioOverview overview = test::overviewWith({"Habit Garden"});
    const Rows<TrackedApp> apps = {test::makeApp(QStringLiteral("1"), QStringLiteral("Habit Garden")),
                                   test::makeApp(QStringLiteral("2"), QStringLiteral("Photo Fix"))};
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : {420, 900}) {
            QWidget page;
            // Makes the page paint its own background, so the cards are drawn on the window colour
            // of the current appearance.
            page.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&page);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(16);
            column->addWidget(sectionTitle(QStringLiteral("Needs a look"),
                                           QStringLiteral("Apps where the latest data shows something worth acting on")));

            auto* tile = new QWidget;
            auto* tileColumn = new QVBoxLayout(tile);
            tileColumn->setContentsMargins(0, 0, 0, 0);
            tileColumn->addWidget(tileLabel(QStringLiteral("Proceeds"), QStringLiteral("After the store's commission.")));
            // 40 to 50 gives "+25%", followed in the label by the period it is compared with.
            const ChangeLine line = changeLine(40, 50, QStringLiteral("Jan 1 – Jan 31"), test::kUS);
            auto* change = new QLabel(line.note.text + QStringLiteral("  ") + line.versus);
            tileColumn->addWidget(change);
            column->addWidget(cardStyle(tile));

            auto* legend = new QWidget;
            auto* legendColumn = new QVBoxLayout(legend);
            legendColumn->setContentsMargins(0, 0, 0, 0);
            // Static, so it outlives every page whose rows point to it. No key is set on it, so
            // all rows are drawn at full strength.
            static HoverKey hovered;
            // The amounts add up to 2555, so dividing by 25.55 gives percent: 72, 24 and 4 after
            // rounding, which together make 100.
            const QList<ShareSlice> slices = {{"1", "Habit Garden", 1840, PaletteColor::teal},
                                              {"2", "Photo Fix", 620, PaletteColor::coral},
                                              {"", "Other apps", 95, PaletteColor::slate}};
            for (const ShareSlice& slice : slices)
                legendColumn->addWidget(legendRow(slice, overview,
                                                  [](double v) { return QString::number(qRound(v / 25.55)) + u'%'; },
                                                  apps, &hovered, {}, test::kUS));
            column->addWidget(cardStyle(legend));

            auto* grid = new QGridLayout;
            // The third name is long on purpose, to show how a tile cuts it next to two short
            // ones.
            const QList<QWidget*> tiles = appTiles(
                {{apps[0], QStringLiteral("2 to do")},
                 {apps[1], QStringLiteral("1 to do")},
                 {test::makeApp(QStringLiteral("3"), QStringLiteral("A very long application name that goes on")),
                  QStringLiteral("Free")}},
                AppTab::suggestions, PaletteColor::coral, {});
            for (int i = 0; i < tiles.size(); ++i)
                grid->addWidget(tiles[i], 0, i);
            column->addLayout(grid);
            // Takes up any spare height, so the pieces stay together at the top.
            column->addStretch(1);
            test::fitToWidth(page, width);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            // Showing a window polishes its widgets, which can change their size hints, so the
            // page is fitted a second time before the image is taken.
            test::fitToWidth(page, width);
            test::saveScreenshot(page, QStringLiteral("pieces-%1-%2").arg(appearance).arg(width));
        }
    });
}

} // namespace
} // namespace qf
