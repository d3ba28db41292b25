/*
 * Drives the real card with mouse events and checks what the shared dashboard state and the
 * widgets show afterwards. Moving over one chart stores the start of a bucket as the hovered bar
 * in the state, and the readouts and bars of all charts follow from there; a click on the period
 * pill stores a choice for the app and rebuilds its card. Tests set the period first, then create
 * the card, then put it into a Window, because positions can be read only after layout. The clock
 * is pinned to mid June 2025, so the last month is partial.
 */
#include "HistoryFixtures.h"
#include "dashboard/support/DashboardFixture.h"

#include "dashboard/lifetime/WholeAppChart.h"
#include "dashboard/lifetime/WholeAppOverlay.h"
#include "overview/PeriodPill.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QImage>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

using test::dayAt;
using test::noonAt;

const QString kApp = QStringLiteral("101");
const QString kOther = QStringLiteral("202");

// The card in a window of its own, laid out and shown.
class Window : public QWidget
{
public:
    // Takes ownership of the content through the layout, so the card dies with the window.
    explicit Window(QWidget* content, int width = 1000)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->addWidget(content);
        column->addStretch(1);
        resize(width, 1100);
        show();
        // Lets the pending layout and show events run before a test reads plot positions or moves
        // the mouse.
        QCoreApplication::processEvents();
    }
};

class WholeAppChartWidgetTest : public test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        setClockForTesting([] { return noonAt(QStringLiteral("2025-06-15")); });
        m_app = test::historyApp(kApp, QStringLiteral("2024-06-01"), QStringLiteral("2025-06-15"), true, 45, 24);
        makeDashboard();
        Derived d;
        d.journey.insert(kApp, m_app.journey);
        publish(d);
    }

    void TearDown() override
    {
        setClockForTesting({});
        DashboardFixture::TearDown();
    }

    // The card has no parent yet; the caller hands it to a Window, which then owns it. Another ID
    // still gets the same lifetime and events, so two cards differ only in what is stored by ID.
    WholeAppChart* card(const QString& appleID = kApp)
    {
        return new WholeAppChart(state(), appleID, m_app.lifetime, m_app.events, test::dollars());
    }

    // The middle of the bucket in the chart's plot.
    static QPoint pointOn(const WholeAppChart& card, qsizetype chart, qsizetype bucket)
    {
        // Takes x from the time in the middle of the bucket and y from the middle of the plot, so
        // the point hits the bucket even where its bar is low. The card must have been laid out.
        const ChartView* view = card.charts()[chart];
        const double x = view->scales().xPosition(card.model().middleMs(bucket));
        return QPoint(int(std::lround(x)), int(view->plotFrame().center().y()));
    }

    // The colour drawn near the foot of the bucket's bar.
    static QColor barColour(const WholeAppChart& card, qsizetype chart, qsizetype bucket)
    {
        ChartView* view = card.charts()[chart];
        // Grabbing paints the chart in its current state, so the colour includes any highlight.
        // The sample lies 3 pixels above the foot of the plot, where short bars still reach.
        // Widget coordinates serve as image pixels, which presumes a pixel ratio of 1.
        const QImage image = view->grab().toImage();
        const QPoint middle = pointOn(card, chart, bucket);
        return image.pixelColor(middle.x(), int(view->plotFrame().bottom()) - 3);
    }

    // Sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
    // against white.
    static int distance(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    // A complete bucket with milestones, after the first.
    static qsizetype flaggedBucket(const WholeAppChart& card)
    {
        const QList<Bucket>& buckets = card.model().buckets();
        // Starts at 1 so that the caller can use the bucket before it as a neighbour. Partial
        // buckets are passed over because their lighter bar would upset the colour comparison.
        // Returns -1 if none fits.
        for (qsizetype i = 1; i < buckets.size(); ++i) {
            if (card.model().flags().value(buckets[i].start).size() >= 1 && !buckets[i].partial)
                return i;
        }
        return -1;
    }

    test::HistoryApp m_app;
};

TEST_F(WholeAppChartWidgetTest, RestingOnAProceedsBucketReadsItOutOnEveryChart)
{
    state().setPeriods({{kApp, Period::months}});
    WholeAppChart* history = card();
    Window window(history);
    // Downloads, proceeds and the two subscription charts; the loops below rely on there being
    // four.
    ASSERT_EQ(history->charts().size(), 4);
    const qsizetype flagged = flaggedBucket(*history);
    ASSERT_GT(flagged, 0);
    const Bucket& bucket = history->model().buckets()[flagged];

    QList<QColor> before;
    for (qsizetype chart = 0; chart < 4; ++chart)
        before.append(barColour(*history, chart, flagged - 1));
    // The pointer rests on the proceeds chart alone; what the other three show must have come
    // through the shared state.
    QTest::mouseMove(history->charts()[1], pointOn(*history, 1, flagged));
    EXPECT_EQ(state().hoveredBar(), bucket.start);
    const QString title = bucketTitle(bucket.start, Period::months);
    for (qsizetype chart = 0; chart < 4; ++chart) {
        SCOPED_TRACE(chart);
        const BucketReadout* readout = history->readouts()[chart];
        EXPECT_TRUE(readout->isVisible());
        EXPECT_EQ(readout->title(), title);
        const WholeAppChartSpec& spec = history->model().charts()[chart];
        EXPECT_EQ(readout->value(), spec.readout(spec.value(bucket)));
        // Milestones are listed on the downloads chart only, at index 0.
        EXPECT_EQ(readout->milestones().isEmpty(), chart != 0);
    }
    EXPECT_EQ(history->readouts()[0]->milestones().size(), history->model().flags().value(bucket.start).size());
    EXPECT_EQ(history->readouts()[1]->value(), test::dollars()(bucket.proceeds));

    // On every chart the neighbour fades to 0.45 of its colour while the hovered bar keeps it.
    for (qsizetype chart = 0; chart < 4; ++chart) {
        SCOPED_TRACE(chart);
        // The neighbour is compared with its own colour before the hover. The hovered bar is
        // compared with that same earlier colour, since complete bars of one chart share it; the
        // small limit leaves room for rounding.
        EXPECT_GT(distance(before[chart], barColour(*history, chart, flagged - 1)), 60);
        EXPECT_LT(distance(barColour(*history, chart, flagged), before[chart]), 12);
    }
}

TEST_F(WholeAppChartWidgetTest, AWeekWithoutDataHighlightsNothing)
{
    m_app.lifetime = test::steadyLifetime(QStringLiteral("2025-05-05"), QStringLiteral("2025-05-06"), 4, 1);
    // May 5 and 6 fall into one week and May 20 into another, whether weeks start on Sunday or
    // Monday. The week around May 14 lies between them and has no bucket.
    m_app.lifetime.daily.insert(dayAt(QStringLiteral("2025-05-20")), DayTotals{4, 1});
    state().setPeriods({{kApp, Period::weeks}});
    WholeAppChart* history = card();
    Window window(history);
    ASSERT_EQ(history->model().buckets().size(), 2);
    ChartView* downloads = history->charts()[0];
    QTest::mouseMove(downloads, pointOn(*history, 0, 0));
    // Something has to be highlighted first, or the empty state after the next move would prove
    // nothing.
    ASSERT_TRUE(state().hoveredBar());
    // The week between the two.
    const double x = downloads->scales().xPosition(double(noonAt(QStringLiteral("2025-05-14")).toMSecsSinceEpoch()));
    QTest::mouseMove(downloads, QPoint(int(x), int(downloads->plotFrame().center().y())));
    EXPECT_EQ(state().hoveredBar(), std::nullopt);
    EXPECT_FALSE(history->readouts()[0]->isVisible());
}

TEST_F(WholeAppChartWidgetTest, MovingOntoTheNextChartKeepsItsBucketAndLeavingClearsIt)
{
    state().setPeriods({{kApp, Period::months}});
    WholeAppChart* history = card();
    Window window(history);
    const QList<Bucket>& buckets = history->model().buckets();

    QTest::mouseMove(history->charts()[0], pointOn(*history, 0, 4));
    EXPECT_EQ(state().hoveredBar(), buckets[4].start);
    // Goes straight from one chart to the next. The bucket of the second chart must win, even
    // though the first chart is being left at the same time.
    QTest::mouseMove(history->charts()[1], pointOn(*history, 1, 5));
    EXPECT_EQ(state().hoveredBar(), buckets[5].start);
    // The readout on the chart just left stays and follows the new bucket.
    EXPECT_EQ(history->readouts()[0]->title(), bucketTitle(buckets[5].start, Period::months));

    // Out of the charts onto the card's header.
    QTest::mouseMove(history->subtitle(), QPoint(5, 5));
    EXPECT_EQ(state().hoveredBar(), std::nullopt);
    for (const BucketReadout* readout : history->readouts())
        EXPECT_FALSE(readout->isVisible());
}

TEST_F(WholeAppChartWidgetTest, ACardGoingAwayTakesItsHighlightWithIt)
{
    state().setPeriods({{kApp, Period::months}});
    auto* history = card();
    {
        // The inner scope destroys the window and the card with it while the pointer is still on a
        // bar. After that history dangles, so only the state is read.
        Window window(history);
        QTest::mouseMove(history->charts()[0], pointOn(*history, 0, 3));
        ASSERT_TRUE(state().hoveredBar());
    }
    EXPECT_EQ(state().hoveredBar(), std::nullopt);
}

TEST_F(WholeAppChartWidgetTest, TheCardSitsOnTheSideWithMoreRoom)
{
    state().setPeriods({{kApp, Period::months}});
    WholeAppChart* history = card();
    Window window(history);
    ChartView* downloads = history->charts()[0];
    // The last bucket is the partial June; the one before it, May, is still far enough right for
    // the readout to open to the left.
    const qsizetype last = history->model().buckets().size() - 2;
    for (const qsizetype bucket : {qsizetype(0), last}) {
        SCOPED_TRACE(bucket);
        const QPoint at = pointOn(*history, 0, bucket);
        QTest::mouseMove(downloads, at);
        const BucketReadout* readout = history->readouts()[0];
        ASSERT_TRUE(readout->isVisible());
        // The widget is larger than the visible card by the shadow on each side, so the margin is
        // taken off before measuring.
        const QRect drawn = readout->geometry().adjusted(BucketReadout::shadowMargin, BucketReadout::shadowMargin,
                                                         -BucketReadout::shadowMargin, -BucketReadout::shadowMargin);
        // The card keeps 12 pixels from the pointer on either side. QRect::right() is the last
        // pixel inside, hence the + 1 on the right edge.
        if (bucket == 0)
            EXPECT_NEAR(drawn.left(), at.x() + 12, 1);
        else
            EXPECT_NEAR(drawn.right() + 1, at.x() - 12, 1);
        EXPECT_NEAR(drawn.top(), downloads->plotFrame().top() + 4, 1);
    }
}

TEST_F(WholeAppChartWidgetTest, APickOfPeriodRebuildsOnlyThisAppsCard)
{
    WholeAppChart* mine = card();
    WholeAppChart* other = card(kOther);
    auto* both = new QWidget;
    auto* column = new QVBoxLayout(both);
    column->addWidget(mine);
    column->addWidget(other);
    Window window(both);
    // A year of data opens on weeks.
    ASSERT_EQ(mine->model().period(), Period::weeks);
    const qsizetype weeks = mine->model().buckets().size();
    // Held weakly: the allocator may hand the freed chart's address to the new one.
    const QPointer<ChartView> firstChart = mine->charts()[0];

    QTest::mouseClick(mine->periodPill()->segment(Period::months), Qt::LeftButton);
    // Gives events queued by the click a chance to run before the card is examined.
    QCoreApplication::processEvents();
    // Only the clicked app gets an entry; the other card's weeks come from its age and are not
    // stored.
    EXPECT_EQ(state().periods(), (QMap<QString, Period>{{kApp, Period::months}}));
    EXPECT_EQ(mine->model().period(), Period::months);
    EXPECT_EQ(mine->periodPill()->selection(), Period::months);
    // June 2024 to June 2025, counting both ends and the partial last month.
    EXPECT_EQ(mine->model().buckets().size(), 13);
    EXPECT_LT(mine->model().buckets().size(), weeks);
    EXPECT_TRUE(firstChart.isNull() || !firstChart->isVisible()) << "the old chart still shows";
    // Holds as well when the old chart is already deleted: the pointer is then null, and the list
    // has no null entry.
    EXPECT_FALSE(mine->charts().contains(firstChart.data()));
    EXPECT_TRUE(mine->subtitle()->text().startsWith(QStringLiteral("\u00B7 Per month since ")));
    EXPECT_EQ(other->model().period(), Period::weeks);
}

TEST_F(WholeAppChartWidgetTest, EachChartIsOneNamedElement)
{
    state().setPeriods({{kApp, Period::months}});
    WholeAppChart* history = card();
    Window window(history);
    QStringList names;
    for (const ChartView* chart : history->charts())
        names.append(chart->accessibleName());
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("First-time downloads per month since ")));
    EXPECT_TRUE(names[3].startsWith(QStringLiteral("Cancellations per month since ")));
    // Only the downloads chart has a value to read out, the releases and milestones. The proceeds
    // chart has its name alone.
    EXPECT_EQ(history->charts()[0]->accessibleValue(), history->model().downloadsAccessibilityValue());
    EXPECT_TRUE(history->charts()[1]->accessibleValue().isEmpty());
    // Without child widgets, assistive tools meet the chart as a single element; the readouts
    // therefore cannot be children of the chart.
    EXPECT_TRUE(history->charts()[0]->findChildren<QWidget*>().isEmpty());
}

} // namespace
} // namespace qf
