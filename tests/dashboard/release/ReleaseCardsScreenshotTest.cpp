/*
 * Takes screenshots of the release cards above the downloads chart, once for a release with money
 * and once without. page() builds the widgets from an event and a table of daily downloads, and
 * shoot() repeats that for each look and width. The hovered day lives in the shared dashboard
 * state, so shoot() sets it before a page is built and clears it after the shot.
 */
#include "ReleaseFixtures.h"
#include "dashboard/DashboardState.h"
#include "dashboard/release/MetricCard.h"
#include "dashboard/release/ReleaseCards.h"
#include "dashboard/release/ReleaseDownloadsChart.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"

#include "store/DayKey.h"
#include "ui/widgets/AdaptiveGridLayout.h"

#include <QVBoxLayout>

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::appRelease;

const int kPageWidths[] = {640, 1400};

class ReleaseCardsScreenshotTest : public test::PageFixture
{
protected:
    QWidget* page(const ReleaseEvent& event, const DayTable& table)
    {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);
        auto* cards = new QWidget;
        auto* grid = new AdaptiveGridLayout(cards);
        grid->setContentsMargins(0, 0, 0, 0);
        // Three columns of 200 with two gaps of 12 take 624, so a width of 640 has room for no
        // more than three cards in a row.
        grid->setMinimumColumnWidth(200);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        for (QWidget* card : releaseCards(event, QStringLiteral("USD")))
            grid->addWidget(card);
        column->addWidget(cards);
        auto* chartCard = new MetricCard;
        chartCard->setMinimumHeight(300);
        chartCard->addRow(new ReleaseDownloadsChart(releaseDownloadsChartModel(event, table, now(), locale()), state()));
        column->addWidget(chartCard);
        return holder;
    }

    void shoot(const ReleaseEvent& event, const DayTable& table, const QString& name)
    {
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kPageWidths) {
                // Hovering the live day puts the chart's hover state into the picture. It must be
                // set before the shot and cleared after it, so that it doesn't carry over into the
                // next.
                state().setHoveredDay(dayFormatter().parse(event.liveDay));
                test::PageHost host(page(event, table));
                host.show();
                test::fitToWidth(host, width);
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
                state().setHoveredDay(std::nullopt);
            }
        });
    }

    // Gives 14 days on either side of the live day, 2025-05-01. The remainder is negative for
    // negative i, so the days before range from 10 to 20; from the live day on, the extra 12 lifts
    // them to between 32 and 42, a step that is easy to see.
    static DayTable table()
    {
        DayTable t;
        for (qint64 i = -14; i < 14; ++i)
            t.insert(shiftDay(u"2025-05-01", i), 20 + (i * 7 % 11) + (i >= 0 ? 12 : 0));
        return t;
    }
};

TEST_F(ReleaseCardsScreenshotTest, ReleaseWithMoney)
{
    makeDashboard();
    ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-05-01"));
    event.windowDays = 14;
    event.afterDays = 14;
    event.beforePerDay = 25.1;
    event.afterPerDay = 36.4;
    // The totals fit the averages: 351 / 14 = 25.1 and 510 / 14 = 36.4. They are set by hand and
    // are not the sums of table().
    event.beforeTotal = 351;
    event.afterTotal = 510;
    event.conversion = BeforeAfter<double>{0.031, 0.042};
    event.proceeds = BeforeAfter<double>{12.4, 18.9};
    event.unconverted = {QStringLiteral("EUR"), QStringLiteral("JPY")};
    shoot(event, table(), QStringLiteral("money"));
}

TEST_F(ReleaseCardsScreenshotTest, ReleaseWithoutMoney)
{
    makeDashboard();
    // Proceeds, conversion and left-out currencies stay unset, so there is nothing to make money
    // cards from.
    ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-05-01"));
    event.windowDays = 14;
    event.afterDays = 14;
    event.beforePerDay = 25.1;
    event.afterPerDay = 36.4;
    shoot(event, table(), QStringLiteral("free"));
}

} // namespace
} // namespace qf
