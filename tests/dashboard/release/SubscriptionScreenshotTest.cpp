/*
 * Renders the subscriptions section to images at several widths, once from fixture rows and once
 * from the demo account. Both tests make the dashboard, publish a derived value and then hand
 * shoot() a function that builds the section. The demo test also builds the section for every
 * release with subscription rows and checks that its panel is there.
 */
#include "MonetizationFixtures.h"
#include "SubscriptionFixtures.h"
#include "dashboard/release/SubscriptionsSection.h"
#include "dashboard/support/DashboardFixture.h"
#include "dashboard/support/PageHost.h"

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

class SubscriptionScreenshotTest : public test::DashboardFixture
{
protected:
    // Takes a function and not a finished widget, so building the section is left to the page
    // helper.
    void shoot(const std::function<QWidget*()>& make, const QString& name)
    {
        // The detail area of the smallest main window (columns stacked), about the narrowest with
        // the columns side by side (names wrap), and a large one.
        test::shootPage(make, name, {640, 830, 1400});
    }
};

TEST_F(SubscriptionScreenshotTest, FunnelKeepAndResult)
{
    makeDashboard();
    QList<qint64> counts;
    // 28 days from 2025-04-17 fill both 14-day windows exactly. The counts rise by 9 a day with a
    // small four-day wave, and those before the live day (i = 14) are 30 lower, so the line steps
    // up at the release: from 3450 on the first day to 3765 on the last.
    for (int i = 0; i < 28; ++i)
        counts.append(3480 + i * 9 + (i % 4) * 14 - (i >= 14 ? 0 : 30));
    publish(test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-17"), counts)));
    ReleaseEvent event = test::subscriptionRelease();
    // The shared release fixture sets no proceeds, so they are added here.
    event.proceeds = BeforeAfter<double>{402.5, 431.2};
    shoot([&] { return subscriptionsSection(state(), test::fullSubscriptionRows(), event, nullptr, kUS); },
          QStringLiteral("subscriptions"));
}

TEST_F(SubscriptionScreenshotTest, DemoAppWithSubscriptions)
{
    const Derived d = test::demoAccount().d;
    makeDashboard(true);
    publish(d);

    // The Monetization tab shows the section for every release with subscription rows.
    std::optional<ReleaseEvent> shown;
    for (const ReleaseEvent& event : d.events) {
        // Rows are stored by event id. A release without any gives an empty list and is skipped.
        const QList<SubscriptionRow> rows = d.subscriptions.value(event.id);
        if (rows.isEmpty())
            continue;
        // Names the release in a failure, since the loop checks many with the same lines.
        SCOPED_TRACE(event.id.toStdString());
        test::PageHost host(subscriptionsSection(state(), rows, event, nullptr, kUS));
        host.show();
        test::fitToWidth(host, 900);
        EXPECT_NE(host.findChild<QWidget*>(QStringLiteral("subscriptionsPanel")), nullptr);
        // Only the first release with rows is kept for the images; the others are just built and
        // checked.
        if (!shown)
            shown = event;
    }
    // Fails with a clear message if the demo data loses its subscription rows, and guards the
    // dereference of `shown` below.
    ASSERT_TRUE(shown) << "no demo release has subscription rows";
    shoot([&] { return subscriptionsSection(state(), d.subscriptions.value(shown->id), *shown, nullptr, kUS); },
          QStringLiteral("demo"));
}

} // namespace
} // namespace qf
