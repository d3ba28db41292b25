/*
 * Renders the whole overview page and saves it as images, in light and dark and at two widths.
 * Each test builds its inputs from the generated demo data, makes a view with shownView,
 * optionally sets a period or a hovered slice, and hands it to shootWhole. That helper waits for
 * the animations, then grows the window to the height of its content. The tests mostly produce
 * pictures to look at; a few expectations guard the waits and the texts shown when a currency
 * can't be converted.
 */
#include "OverviewFixtures.h"

#include "overview/KpiTiles.h"
#include "overview/OverviewSections.h"
#include "overview/OverviewView.h"
#include "overview/PeriodPill.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/NumberRoll.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <support/Screenshot.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace qf {
namespace {

// The smallest main window's detail width, and a wide one past the page's cap.
const int kWidths[] = {800, 1400};

// The names go into the image names, so they have to differ from each other.
const struct
{
    Period period;
    const char* name;
} kPeriods[] = {{Period::days, "1D"}, {Period::weeks, "7D"}, {Period::months, "30D"}, {Period::years, "12M"}};

// Pins the clock to noon on one day for the length of each test, so that what depends on today
// stays the same from run to run.
class OverviewPageScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override { setClockForTesting([] { return test::noonOn(QStringLiteral("2026-03-03")); }); }
    // An empty function takes the fixed clock away again, so it doesn't reach tests that run later
    // in the same process.
    void TearDown() override { setClockForTesting({}); }

    // Returns a view that is on screen and has reported its seen state as loaded. The height of
    // 900 is only a start, as shootWhole replaces it; the width is kept.
    std::unique_ptr<OverviewView> shownView(const OverviewInputs& in, int width)
    {
        auto view = std::make_unique<OverviewView>(
            Binding<PortfolioOrder>::to(order), Binding<double>::to(scrollY), in.overviews, in.apps, in.findings,
            in.lifetime, in.milestones, in.newSuggestions, in.results, in.reviews, in.progress, in.dayWhy, in.moments,
            in.analyticsOff, in.demo, [](const Destination&) {});
        view->resize(width, 900);
        // The spy has to exist before show(), or a signal sent while showing would be missed.
        QSignalSpy loaded(view.get(), &OverviewView::seenLoaded);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // wait() only notices a new signal, so one that has already come is checked first;
        // otherwise this would sit out the 2 seconds and fail.
        EXPECT_TRUE(loaded.count() > 0 || loaded.wait(2000));
        return view;
    }

    // The whole page at once: the window as tall as the page's content.
    static void shootWhole(OverviewView& view, const QString& name)
    {
        // The pill's capsule at rest on the choice, and the numbers at their values: a loaded
        // machine runs the animations late.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.pill()->sliding(); }, 20000));
        // The labels are looked up again at each poll, so ones created in the meantime count too.
        // A label without a roll counts as settled.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<QLabel*> labels = view.findChildren<QLabel*>();
                return std::none_of(labels.cbegin(), labels.cend(), [](const QLabel* label) {
                    const NumberRoll* roll = NumberRoll::find(label);
                    return roll && roll->rolling();
                });
            },
            20000));
        // Delivers pending events such as layout requests, so that the height below is measured on
        // the current content.
        QCoreApplication::sendPostedEvents();
        QWidget* body = view.widget();
        const int height = body->layout()->totalHeightForWidth(view.width());
        view.resize(view.width(), height);
        QTest::qWait(50);
        test::saveScreenshot(view, name);
    }

    test::TempHome home;
    // Order and scroll position belong to the fixture, so all views of one test are bound to the
    // same two values.
    PortfolioOrder order = defaultPortfolioOrder();
    double scrollY = 0;
};

TEST_F(OverviewPageScreenshotTest, DemoAccountReflowsAndCapsItsWidth)
{
    const OverviewInputs in = test::generatedDemoInputs();
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : kWidths) {
            auto view = shownView(in, width);
            shootWhole(*view, QStringLiteral("page-%1-%2").arg(appearance).arg(width));
        }
    });
}

TEST_F(OverviewPageScreenshotTest, EachPeriod)
{
    const OverviewInputs in = test::generatedDemoInputs();
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : kWidths) {
            auto view = shownView(in, width);
            // One view steps through the four periods. It is still as tall as the previous
            // period's page, but shootWhole measures again at the unchanged width.
            for (const auto& choice : kPeriods) {
                view->setPeriod(choice.period);
                shootWhole(*view, QStringLiteral("period-%1-%2-%3")
                                      .arg(QString::fromLatin1(choice.name), appearance)
                                      .arg(width));
            }
        }
    });
}

// Sales in a currency without a rate: each app's converted proceeds, the shares of the converted
// proceeds and a headline, each naming what it leaves out.
TEST_F(OverviewPageScreenshotTest, OneUnlistedCurrency)
{
    // The sales are added before anything is derived, so the roll-ups themselves report TWD as
    // unconverted.
    const OverviewInputs in = test::generatedDemoInputs(test::addUnlistedCurrencySales);
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : kWidths) {
            auto view = shownView(in, width);
            for (const auto& choice : kPeriods) {
                view->setPeriod(choice.period);
                const PortfolioOverview& overview = in.overviews.value(choice.period);
                // Only a period that really left TWD out is checked; the others are just drawn.
                // What did convert must still be enough for a headline and a share tile.
                if (overview.unconverted.contains(QStringLiteral("TWD"))) {
                    EXPECT_NE(view->headline()->text(), QStringLiteral("Not enough sales data for an overview yet."))
                        << choice.name;
                    EXPECT_NE(view->findChild<ShareTile*>(), nullptr) << choice.name;
                }
                shootWhole(*view, QStringLiteral("unlisted-%1-%2-%3")
                                      .arg(QString::fromLatin1(choice.name), appearance)
                                      .arg(width));
            }
        }
    });
}

// The demo without its rates for EUR: an app that sells only in euros has no figures, the others
// show what converted and name what they leave out.
TEST_F(OverviewPageScreenshotTest, WithoutTheEuroRates)
{
    const OverviewInputs in = test::generatedDemoInputs(test::removeEuroRates);
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : kWidths) {
            auto view = shownView(in, width);
            for (const auto& choice : kPeriods) {
                view->setPeriod(choice.period);
                shootWhole(*view, QStringLiteral("no-eur-%1-%2-%3")
                                      .arg(QString::fromLatin1(choice.name), appearance)
                                      .arg(width));
            }
        }
    });
}

TEST_F(OverviewPageScreenshotTest, HoveredShareSlice)
{
    const OverviewInputs in = test::generatedDemoInputs();
    // The slices are computed from the same 30-day roll-up that the view is set to below, so the
    // first slice's name is a key that its chart knows.
    const QList<ShareSlice> slices = shareSlices(in.overviews.value(Period::months));
    ASSERT_FALSE(slices.isEmpty());
    test::inLightAndDark([&](const QString& appearance) {
        for (const int width : kWidths) {
            auto view = shownView(in, width);
            view->setPeriod(Period::months);
            view->hoveredSlice()->setKey(slices.first().name);
            // Gives the hover fade time to finish, as shootWhole waits only for the pill and the
            // rolling numbers.
            QTest::qWait(250);
            shootWhole(*view, QStringLiteral("hovered-slice-%1-%2").arg(appearance).arg(width));
        }
    });
}

} // namespace
} // namespace qf
