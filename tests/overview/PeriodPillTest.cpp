/*
 * Checks the period selector first on its own and then inside a shown OverviewView. The first test
 * builds a pill directly and measures its segments. The others go through shownView(), which
 * stores a period, builds the view and waits for it to load; they then click a segment, deliver
 * the posted events so that the page takes the pick, and compare the capsule, the checked segments
 * and the view's period. The clock and the reduced-motion flag outlive a test, so the fixture
 * resets both.
 */
#include "OverviewFixtures.h"

#include "overview/OverviewView.h"
#include "overview/PeriodPill.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "support/TempHome.h"
#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Reads the state that assistive tools are given instead of isChecked(). A widget without an
// accessibility interface counts as unchecked.
bool checkedForAccessibility(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face && face->state().checked;
}

TEST(PeriodPillTest, SegmentsCarryTheirLabelsAndAreAtLeast44Wide)
{
    PeriodPill pill(periodChoices(), Period::months);
    pill.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pill));
    ASSERT_EQ(pill.segments().size(), 4);
    const QStringList shown = {"1D", "7D", "30D", "12M"};
    const QStringList tips = {"Last day", "Last 7 days", "Last 30 days", "Last 12 months"};
    for (int i = 0; i < 4; ++i) {
        PeriodSegment* segment = pill.segments()[i];
        EXPECT_EQ(segment->text(), shown[i]);
        EXPECT_EQ(segment->toolTip(), tips[i]);
        EXPECT_EQ(segment->accessibleName(), tips[i]);
        EXPECT_GE(segment->width(), 44);
        // Months was passed as the selection and is the third choice, so only index 2 may report
        // checked.
        EXPECT_EQ(checkedForAccessibility(segment), i == 2) << i;
    }
    EXPECT_EQ(pill.segment(Period::days)->width(), 44);

    // A longer label widens its segment by its margins.
    PeriodPill wide({{Period::years, QStringLiteral("Lifetime so far"), QStringLiteral("Lifetime")}}, Period::years);
    // The hint must beat both the 44 minimum and the bare text: a text 90 wide needs more than 90,
    // so a segment without margins fails.
    const int text = QFontMetrics(wide.segments()[0]->font()).horizontalAdvance(QStringLiteral("Lifetime so far"));
    EXPECT_GT(wide.segments()[0]->sizeHint().width(), std::max(44, text));

    // The capsule sits on the selected segment, 3 points inside the pill.
    EXPECT_EQ(pill.capsule(), QRectF(pill.segment(Period::months)->geometry()));
    EXPECT_EQ(pill.segment(Period::days)->geometry().topLeft(), QPoint(3, 3));
}

class PeriodPillPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setClockForTesting([] { return test::noonOn(QStringLiteral("2026-03-03")); });
        in.apps = {test::makeApp(QStringLiteral("1"), QStringLiteral("Habit Garden"))};
        for (const Period period : {Period::days, Period::weeks, Period::months, Period::years})
            in.overviews[period] = test::overviewWith({QStringLiteral("Habit Garden")});
        // The week's overview gets a label of its own, so the header shows which overview is on
        // the page. Feb 24 to Mar 2 are the seven days before the test clock's date.
        in.overviews[Period::weeks].periodLabel = QStringLiteral("Feb 24 – Mar 2");
    }
    void TearDown() override
    {
        setClockForTesting({});
        Motion::setReduced(false);
    }

    // The period is stored and synced before the view is built. The view is bound to order and
    // scrollY in the fixture, so it must not outlive the test body. Checks in here are EXPECT
    // because ASSERT needs a function that returns void.
    std::unique_ptr<OverviewView> shownView(const QString& stored)
    {
        Settings settings;
        settings.setValue(QStringLiteral("portfolioPeriod"), stored);
        settings.sync();
        auto view = std::make_unique<OverviewView>(
            Binding<PortfolioOrder>::to(order), Binding<double>::to(scrollY), in.overviews, in.apps, in.findings,
            in.lifetime, in.milestones, in.newSuggestions, in.results, in.reviews, in.progress, in.dayWhy, in.moments,
            in.analyticsOff, in.demo, [](const Destination&) {});
        view->resize(900, 700);
        // The spy has to exist before show(), or a load that finishes early would go unseen. For
        // the same reason the count is looked at first below: wait() only notices later signals.
        QSignalSpy loaded(view.get(), &OverviewView::seenLoaded);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(loaded.count() > 0 || loaded.wait(2000));
        QCoreApplication::sendPostedEvents();
        return view;
    }

    test::TempHome home;
    OverviewInputs in;
    PortfolioOrder order = defaultPortfolioOrder();
    double scrollY = 0;
};

TEST_F(PeriodPillPageTest, PickingAPeriodSlidesTheCapsuleAndStoresIt)
{
    auto view = shownView(QStringLiteral("Months"));
    PeriodPill* pill = view->pill();
    ASSERT_NE(pill, nullptr);
    const QRectF from = pill->capsule();
    PeriodSegment* week = pill->segment(Period::weeks);
    PeriodSegment* month = pill->segment(Period::months);

    QTest::mouseClick(week, Qt::LeftButton);
    // The page takes the pick once the click is over.
    QCoreApplication::sendPostedEvents();
    // The slide has started but no time has passed in it, so the capsule is still where it was
    // before the click.
    EXPECT_TRUE(pill->sliding());
    EXPECT_EQ(pill->capsule(), from);
    EXPECT_EQ(view->period(), Period::weeks);
    // The setting is written through a queue, so reading it back before the queue is done could
    // give the old value.
    SettingsWriteQueue::waitForWrites();
    EXPECT_EQ(Settings().string(QStringLiteral("portfolioPeriod")), QStringLiteral("Weeks"));
    // The header stays and shows the new period.
    EXPECT_EQ(view->pill(), pill);
    EXPECT_TRUE(view->titleRow()->text().contains(QStringLiteral("Feb 24 – Mar 2")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !pill->sliding(); }, 2000));
    EXPECT_EQ(pill->capsule(), QRectF(week->geometry()));
    EXPECT_TRUE(week->isChecked());
    EXPECT_FALSE(month->isChecked());
    EXPECT_TRUE(checkedForAccessibility(week));
    EXPECT_FALSE(checkedForAccessibility(month));
    // Teal behind the new choice's edge; nothing but the pill's surface behind the old one.
    const QImage image = pill->grab().toImage();
    // Four points inside the left edge lies on the capsule but clear of the centred label. The
    // grabbed image is in device pixels, so at a ratio of 2 a point at x 54 is read at pixel 108.
    const QPoint edge(week->geometry().left() + 4, week->geometry().center().y());
    EXPECT_EQ(image.pixelColor(edge * image.devicePixelRatio()).rgb(), Palette::teal().rgb());
    const QPoint old(month->geometry().left() + 4, month->geometry().center().y());
    EXPECT_NE(image.pixelColor(old * image.devicePixelRatio()).rgb(), Palette::teal().rgb());

    // Clicking the selected segment again moves nothing.
    QTest::mouseClick(week, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(pill->sliding());
    EXPECT_TRUE(week->isChecked());
    EXPECT_EQ(view->period(), Period::weeks);
    EXPECT_EQ(pill->capsule(), QRectF(week->geometry()));
}

TEST_F(PeriodPillPageTest, UnderReduceMotionTheCapsuleMovesAtOnce)
{
    // With reduced motion there is no slide to wait for: the capsule must be in place as soon as
    // the posted events are delivered.
    Motion::setReduced(true);
    auto view = shownView(QStringLiteral("Months"));
    PeriodPill* pill = view->pill();
    QTest::mouseClick(pill->segment(Period::years), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(pill->sliding());
    EXPECT_EQ(pill->capsule(), QRectF(pill->segment(Period::years)->geometry()));
}

TEST_F(PeriodPillPageTest, AnUnreadableStoredPeriodSelectsThePeriodThePageShows)
{
    Motion::setReduced(true);
    // No period is stored under this word, so the page falls back to months. The pill's own
    // selection is checked as well as the view's, since the two must agree.
    auto view = shownView(QStringLiteral("Fortnight"));
    EXPECT_EQ(view->period(), Period::months);
    PeriodPill* pill = view->pill();
    EXPECT_EQ(pill->selection(), Period::months);
    EXPECT_EQ(pill->capsule(), QRectF(pill->segment(Period::months)->geometry()));
    for (PeriodSegment* segment : pill->segments())
        EXPECT_EQ(segment->isChecked(), segment == pill->segment(Period::months));

    QTest::mouseClick(pill->segment(Period::days), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->period(), Period::days);
    EXPECT_EQ(pill->capsule(), QRectF(pill->segment(Period::days)->geometry()));
}

} // namespace
} // namespace qf
