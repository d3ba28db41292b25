/*
 * Drives a real chart widget with synthetic pointer events and checks what it writes to the shared
 * dashboard state, which texts it shows and which colours it paints. The fixture builds the chart
 * from a small model and that state; a hover then goes from the mouse event through the chart view
 * to the state, and the bubble and the dimmed bars are read back. Positions come from the view's
 * own scales, so the chart must be sized and laid out before a test points at a day.
 */
#include "ReleaseFixtures.h"
#include "dashboard/DashboardState.h"
#include "dashboard/release/ReleaseDownloadsChart.h"
#include "dashboard/support/PageFixture.h"

#include "store/DayKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

using test::appRelease;
using test::PageFixture;

class ReleaseDownloadsChartTest : public PageFixture
{
protected:
    void SetUp() override
    {
        // The dashboard comes first, because the chart is built on its state.
        PageFixture::SetUp();
        makeDashboard();
        ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-05-01"));
        event.windowDays = 3;
        event.beforePerDay = 2;
        event.afterPerDay = 3;
        DayTable table;
        // The loop gives -1 on April 28 up to 4 on May 3, and the insert after it replaces the -1
        // with 1. That leaves 1, 0, 1, 2, 3, 4, so April 30 has 1 and May 1 has 2, the counts the
        // bubble tests expect.
        for (qint64 i = -3; i < 3; ++i)
            table.insert(shiftDay(u"2025-05-01", i), 2 + i);
        table.insert(QStringLiteral("2025-04-28"), 1);
        chart = std::make_unique<ReleaseDownloadsChart>(
            releaseDownloadsChartModel(event, table, now(), locale()), state());
        // Size, show, then process events: the layout has to be done before scales() is asked for
        // positions.
        chart->resize(640, 300);
        chart->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The chart goes before the page, since it was given the page's state.
        chart.reset();
        PageFixture::TearDown();
    }

    // The pointer at the middle of a day, in the chart view's coordinates.
    void hover(const QDateTime& at)
    {
        ChartView* view = chart->chart();
        const ChartView::Scales s = view->scales();
        // The x scale runs in milliseconds since the epoch. Twelve hours past midnight lands in
        // the middle of the bar, clear of the gaps between days.
        const QPointF local(s.xPosition(double(at.addSecs(12 * 3600).toMSecsSinceEpoch())),
                            view->plotFrame().center().y());
        QMouseEvent move(QEvent::MouseMove, local, view->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QCoreApplication::processEvents();
    }

    QString bubbleText() const
    {
        // A missing bubble gives an empty string, which is how a test sees that it is gone.
        // Otherwise the label texts are joined in child order, title before subtitle.
        QWidget* bubble = chart->chart()->findChild<QWidget*>(QStringLiteral("releaseDayBubble"));
        if (!bubble)
            return {};
        QStringList texts;
        for (PlainLabel* label : bubble->findChildren<PlainLabel*>())
            texts.append(label->text());
        return texts.join(QLatin1Char('|'));
    }

    // The colour painted halfway up the bar of a day.
    QColor barColour(const char16_t* day, double count) const
    {
        ChartView* view = chart->chart();
        const ChartView::Scales s = view->scales();
        const QDateTime noon = dayFormatter().parse(day)->addSecs(12 * 3600);
        // Half the count keeps the sample inside the bar and off the after-average rule at 3: May
        // 3 with 4 is read at 2, May 1 with 2 at 1.
        const QPoint at(qRound(s.xPosition(double(noon.toMSecsSinceEpoch()))), qRound(s.yPosition(count / 2)));
        // The scales give logical pixels while the image counts device pixels. At a ratio of 2,
        // the point (100, 50) is read at (200, 100).
        return view->grab().toImage().pixelColor(at * view->grab().devicePixelRatio());
    }

    std::unique_ptr<ReleaseDownloadsChart> chart;
};

TEST_F(ReleaseDownloadsChartTest, HoverShowsTheDaysCountAndSideAndDimsTheRest)
{
    const QDateTime live = *dayFormatter().parse(u"2025-05-01");
    hover(live);
    EXPECT_EQ(state().hoveredDay(), live);
    EXPECT_EQ(bubbleText(), QStringLiteral("2 downloads|May 1 \u00B7 after"));

    const QDateTime before = *dayFormatter().parse(u"2025-04-30");
    hover(before);
    EXPECT_EQ(state().hoveredDay(), before);
    EXPECT_EQ(bubbleText(), QStringLiteral("1 downloads|Apr 30 \u00B7 before"));

    // The live day's and the averages' labels stay through the hovering.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // processEvents alone does not run deferred deletions, so they are forced before the count; a
    // label already queued for deletion would otherwise still be found.
    int labels = 0;
    for (QWidget* label : chart->chart()->findChildren<QWidget*>(QStringLiteral("ruleLabel")))
        labels += label->isVisibleTo(chart.get());
    EXPECT_EQ(labels, 3);
}

TEST_F(ReleaseDownloadsChartTest, TheLiveLabelStaysOverThePlotWhereItIsNarrow)
{
    chart->resize(220, 300);
    QCoreApplication::processEvents();
    ChartView* view = chart->chart();
    // The label's halo, which the chart places.
    QWidget* live = nullptr;
    // The rule labels share one object name, so the live one is told apart by its text.
    for (PlainLabel* label : view->findChildren<PlainLabel*>(QStringLiteral("ruleLabel")))
        if (label->text().contains(QStringLiteral(" live ")))
            live = label->parentWidget();
    ASSERT_NE(live, nullptr);
    const QRect at(live->mapTo(view, QPoint(0, 0)), live->size());
    // The frame is fractional while widgets sit on whole pixels, hence the one pixel of slack on
    // either side.
    const QRectF plot = view->plotFrame();
    // Clear of the y axis's labels beside the plot, though the live day lies past its middle.
    EXPECT_LE(at.right(), plot.right() + 1);
    EXPECT_GE(at.left(), plot.left() - 1);
}

TEST_F(ReleaseDownloadsChartTest, HoveringDimsEveryOtherBarUntilThePointerLeaves)
{
    // Both colours are taken before any hover, as the baseline for the dimmed, the hovered and the
    // restored bar.
    const QColor other = barColour(u"2025-05-03", 4);
    const QColor live = barColour(u"2025-05-01", 2);
    hover(*dayFormatter().parse(u"2025-05-01"));
    // Dimmed to 0.45 over the white surface, a bar turns lighter; the hovered one keeps its colour.
    EXPECT_GT(barColour(u"2025-05-03", 4).lightness(), other.lightness() + 40);
    EXPECT_EQ(barColour(u"2025-05-01", 2), live);
    // Leaving has to bring back the exact colour, so the last check is for equality and not just
    // for a darker bar.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart->chart(), &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(barColour(u"2025-05-03", 4), other);
}

TEST_F(ReleaseDownloadsChartTest, PointerPastTheBarsOrLeavingClearsTheHoveredDay)
{
    // A day is hovered first so that the later nullopt proves clearing, not a chart that never
    // reacted.
    hover(*dayFormatter().parse(u"2025-05-01"));
    ASSERT_TRUE(state().hoveredDay().has_value());
    // The after-average rule ends a day past the last bar, so that day is on the plot.
    hover(*dayFormatter().parse(u"2025-05-04"));
    EXPECT_EQ(state().hoveredDay(), std::nullopt);
    EXPECT_EQ(bubbleText(), QString());

    hover(*dayFormatter().parse(u"2025-05-01"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart->chart(), &leave);
    EXPECT_EQ(state().hoveredDay(), std::nullopt);
}

TEST_F(ReleaseDownloadsChartTest, LiveDayThatDoesNotParseKeepsTheTitle)
{
    ReleaseEvent broken = appRelease(QStringLiteral("e2"), QStringLiteral("2.5"), QStringLiteral("2025-13-01"));
    // Built from an invalid model, beside the fixture's chart. As a local it is destroyed before
    // TearDown, and so before the state it was given.
    ReleaseDownloadsChart empty(releaseDownloadsChartModel(broken, {}, now(), locale()), state());
    empty.resize(640, 300);
    empty.show();
    QCoreApplication::processEvents();
    auto* title = empty.findChild<PlainLabel*>(QStringLiteral("releaseDownloadsChartTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("First-time downloads per day"));
}

} // namespace
} // namespace qf
