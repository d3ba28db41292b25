/*
 * Saves pictures of the acquisition tab and of the channel card in light and dark looks at two
 * widths. The tab tests publish derived data to the dashboard first, because the tab is built from
 * its state, while the card gets its data directly. The demo test also lays out each demo release
 * and checks its row count before it picks one to save.
 */
#include "AcquisitionFixtures.h"
#include "dashboard/support/DashboardFixture.h"
#include "dashboard/support/DemoDerived.h"
#include "dashboard/support/PageHost.h"

#include "dashboard/release/AcquisitionTab.h"
#include "dashboard/release/ProceedsByChannelCard.h"
#include "ui/widgets/HoverKey.h"

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::kAcquisitionLocale;

// The detail area of the smallest main window, and of a large one.
const int kPageWidths[] = {640, 1400};
// A card alone: the narrowest grid column it gets (inside the host's margins), and a wide one.
const int kCardWidths[] = {260 + 64, 640};

class AcquisitionScreenshotTest : public test::DashboardFixture
{
protected:
    // Calls make again for each look and width, so no widget carries layout or colours over from
    // the previous picture. The host is shown and fitted before it is saved. The look and width go
    // into the file name, as in "channel-card-", the look, then "-640".
    void shoot(const std::function<QWidget*()>& make, const QString& name, const int (&widths)[2])
    {
        test::inLightAndDark([&](const QString& look) {
            for (const int width : widths) {
                test::PageHost host(make());
                host.show();
                test::fitToWidth(host, width);
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
            }
        });
    }
};

TEST_F(AcquisitionScreenshotTest, ReleaseWithEveryRow)
{
    makeDashboard();
    const ReleaseEvent event = test::acquisitionRelease();
    publish(test::acquisitionDerived(event));
    shoot([&] { return acquisitionTab(state(), event, kAcquisitionLocale); }, QStringLiteral("acquisition"),
          kPageWidths);
}

TEST_F(AcquisitionScreenshotTest, ChannelCard)
{
    // The amounts are far apart on purpose of layout: of 1234.3 in total, search takes about 66%
    // and Unavailable about 0.1%, so large and tiny parts share one card.
    const Channels channels{QStringLiteral("2025-03-04"),
                            {{QStringLiteral("App Store search"), 812.4},
                             {QStringLiteral("App Store browse"), 301.1},
                             {QStringLiteral("Web referrer"), 96.0},
                             {QStringLiteral("App referrer"), 20.5},
                             {QStringLiteral("Institutional purchases"), 3.2},
                             {QStringLiteral("Unavailable"), 1.1}}};
    // Declared outside the lambda because each card made there gets its address, and so it
    // outlives them.
    HoverKey hovered;
    shoot([&] { return proceedsByChannelCard(channels, QStringLiteral("USD"), &hovered, kAcquisitionLocale); },
          QStringLiteral("channel-card"), kCardWidths);
}

TEST_F(AcquisitionScreenshotTest, EveryDemoRelease)
{
    const Derived d = test::demoDerived();
    ASSERT_FALSE(d.events.isEmpty());
    makeDashboard(true);
    publish(d);

    // Every release lays out; the newest one with the most rows is kept for review.
    std::optional<ReleaseEvent> richest;
    // Starting below any possible count lets the first release be taken. The strict comparison
    // below then keeps the earlier release on a tie.
    int richestRows = -1;
    for (const ReleaseEvent& event : d.events) {
        SCOPED_TRACE(event.id.toStdString());
        test::PageHost host(acquisitionTab(state(), event, kAcquisitionLocale));
        host.show();
        test::fitToWidth(host, 900);
        const int rows = host.findChild<QWidget*>(QStringLiteral("acquisitionTab"))->layout()->count();
        // The comparison line and the cards row are there even for a release without analytics.
        EXPECT_GE(rows, 2);
        if (rows > richestRows) {
            richestRows = rows;
            richest = event;
        }
    }
    ASSERT_TRUE(richest);
    shoot([&] { return acquisitionTab(state(), *richest, kAcquisitionLocale); }, QStringLiteral("demo"), kPageWidths);
}

} // namespace
} // namespace qf
