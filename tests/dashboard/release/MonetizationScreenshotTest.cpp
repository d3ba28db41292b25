/*
 * Renders the monetization tab into screenshots, at widths of 640 and 1400, for releases that
 * stress its layout. A test shapes an event and a matching Derived, stores both through
 * publishWithApps(), then hands shoot() a factory for the page. The state must be filled before
 * the factory runs, because the tab is built from it. The event is passed separately, so it has to
 * agree with the one published.
 */
#include "MonetizationFixtures.h"
#include "ReleaseFixtures.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"

#include "dashboard/release/MonetizationTab.h"
#include "dashboard/release/ReleaseStrip.h"
#include "store/DayKey.h"

#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qf {
namespace {

using test::kMoneyLocale;


// The strip over the tab, 24 apart, as the dashboard stacks them.
QWidget* underTheStrip(QWidget* strip, QWidget* tab)
{
    // The column has no parent, so the caller owns it. Adding the strip and the tab to its layout
    // makes them its children, and they are deleted with it.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    stack->addWidget(strip);
    stack->addWidget(tab);
    return column;
}

class MonetizationScreenshotTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
    }

    // Publishing queries the store again, so the stored apps go in after the value.
    void publishWithApps(const Derived& d, const Rows<TrackedApp>& apps)
    {
        publish(d);
        state().setApps(apps);
    }

    void shoot(const std::function<QWidget*()>& make, const QString& name)
    {
        // The detail area of the smallest main window, and of a large one.
        test::shootPage(make, name, {640, 1400});
    }
};

TEST_F(MonetizationScreenshotTest, EverySection)
{
    ReleaseEvent event = test::moneyRelease();
    event.unconverted = {QStringLiteral("EUR")};
    // A long name and large amounts, to see that the narrow window still holds the rows.
    event.products[3].after.name = QStringLiteral("Offline Maps for Every Country, Lifetime");
    event.products[1].before.proceeds = 123456.0;
    Derived d = test::moneyDerived(event);
    // The twelve-month list keeps its left-out currencies per app, apart from the event's, so both
    // are set to get the line in both places.
    d.products[event.appleID].unconverted = {QStringLiteral("EUR")};
    publishWithApps(d, {test::trackedApp(event.appleID, true)});
    shoot([&] { return monetizationTab(state(), event, kMoneyLocale); }, QStringLiteral("monetization"));
}

TEST_F(MonetizationScreenshotTest, OnSaleWhereTheSalesDataStarts)
{
    // Nothing is stored before the live day, so every before window is empty.
    ReleaseEvent event = test::moneyRelease();
    event.dataStart = true;
    event.beforeTotal = 0;
    event.proceeds->before = 0;
    event.installs.before = 0;
    for (auto& revenue : event.revenue)
        revenue.before = 0;
    // Replacing the whole entry, rather than zeroing two fields, also drops anything else the
    // fixture had put on the before side.
    for (auto& product : event.products)
        product.before = test::product(product.before.name, product.before.source, 0, 0);
    publishWithApps(test::moneyDerived(event), {test::trackedApp(event.appleID, true)});
    shoot([&] { return monetizationTab(state(), event, kMoneyLocale); }, QStringLiteral("data-start"));
}

TEST_F(MonetizationScreenshotTest, FreeAppUnderTheStrip)
{
    ReleaseEvent older = test::appRelease(QStringLiteral("r10"), QStringLiteral("1.0"), QStringLiteral("2025-03-03"));
    ReleaseEvent event = test::appRelease(QStringLiteral("r11"), QStringLiteral("1.1"), QStringLiteral("2025-05-12"));
    // Pointers, so the loop changes the two events themselves; it has to run before they are
    // copied into d.events.
    for (ReleaseEvent* e : {&older, &event}) {
        e->windowDays = 28;
        e->afterDays = 28;
    }
    Derived d;
    d.events = {event, older};
    DayTable& downloads = d.downloads[event.appleID];
    // Covers 2024-11-27 to 2025-06-14, which holds the 28 days on either side of both live days.
    // The values climb unevenly from 30 on the first day to 30 + 7 + 19 = 56 on the last.
    for (qint64 i = 0; i < 200; ++i)
        downloads.insert(shiftDay(u"2024-11-27", i), 30 + (i * 7) % 11 + i / 10);
    publishWithApps(d, {test::trackedApp(event.appleID, false)});
    shoot(
        [&] {
            return underTheStrip(releaseStrip(state(), event.appleID, d.events, event.id),
                                 monetizationTab(state(), event, kMoneyLocale));
        },
        QStringLiteral("free-app"));
}

TEST_F(MonetizationScreenshotTest, NewestDemoReleaseWithChannels)
{
    const test::DemoAccount demo = test::demoAccount();
    const Derived& d = demo.d;
    publishWithApps(d, demo.apps);
    // Takes the first event that has both proceeds and a channel entry. The iterator points into
    // demo, which outlives the shot.
    const auto withMoney = std::find_if(d.events.cbegin(), d.events.cend(),
                                        [&](const ReleaseEvent& e) { return e.proceeds && d.channels.contains(e.id); });
    ASSERT_NE(withMoney, d.events.cend());
    shoot([&] { return monetizationTab(state(), *withMoney, kMoneyLocale); }, QStringLiteral("demo"));
}

} // namespace
} // namespace qf
