#include "LifetimeFixtures.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DerivedBuilder;

// The detail area of the smallest main window, and of a large one.
const int kWidths[] = {640, 1400};

class LifetimeScreenshotTest : public test::PageFixture
{
protected:
    void shoot(const QString& appleID, const QString& name)
    {
        DerivedBuilder builder;
        test::addFreeApp(test::addMoneyApp(builder));
        storeApp(test::kMoneyApp, QStringLiteral("Harbor Log"), true);
        storeApp(test::kFreeApp, QStringLiteral("Tide Notes"), false);
        storeReview(QStringLiteral("r1"), test::kMoneyApp, QStringLiteral("2025-06-04"), 4);
        storeReview(QStringLiteral("r2"), test::kMoneyApp, QStringLiteral("2025-06-09"), 5);
        storeReview(QStringLiteral("r3"), test::kMoneyApp, QStringLiteral("2025-05-02"), 2);
        makeDashboard();
        publish(builder);
        QList<ReleaseEvent> events;
        for (const ReleaseEvent& event : builder.build().events) {
            if (event.appleID == appleID)
                events.append(event);
        }
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kWidths) {
                test::PageHost host(new LifetimePage(state(), appleID, events, locale()));
                host.show();
                test::fitToWidth(host, width);
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
            }
        });
    }
};

TEST_F(LifetimeScreenshotTest, MoneyApp)
{
    shoot(test::kMoneyApp, QStringLiteral("money"));
}

TEST_F(LifetimeScreenshotTest, FreeApp)
{
    shoot(test::kFreeApp, QStringLiteral("free"));
}

TEST_F(LifetimeScreenshotTest, EmptyState)
{
    shoot(QStringLiteral("300"), QStringLiteral("empty"));
}

} // namespace
} // namespace qf
