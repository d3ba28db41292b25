/*
 * Renders the lifetime page to image files for three cases: an app with money, a free app and an
 * app without data. Each test calls shoot, which stores apps, reviews and ratings, publishes both
 * sample apps and then draws the page of the chosen app in each look and at two widths. The same
 * data is set up every time; only the app id decides what the picture shows.
 */
#include "LifetimeFixtures.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"

#include <support/Screenshot.h>

#include <gtest/gtest.h>

#include <tuple>

namespace qf {
namespace {

using test::DerivedBuilder;

// The detail area of the smallest main window, and of a large one.
const int kWidths[] = {640, 1400};

class LifetimeScreenshotTest : public test::PageFixture
{
protected:
    // The given name starts each file name, followed by look and width, such as "money-", the look
    // and "-640". An id found in none of the fixtures is allowed and leads to the empty state.
    void shoot(const QString& appleID, const QString& name)
    {
        DerivedBuilder builder;
        test::addFreeApp(test::addMoneyApp(builder));
        storeApp(test::kMoneyApp, QStringLiteral("Harbor Log"), true);
        storeApp(test::kFreeApp, QStringLiteral("Tide Notes"), false);
        // Day, stars, country, title and body, newest first. Seven of the nine have four stars,
        // with a five and a two beside them, so the reviews are neither uniform nor evenly spread.
        const QList<std::tuple<const char*, int, const char*, const char*, const char*>> written{
            {"2025-06-09", 5, "DE", "Finally a logbook that syncs", "Tides and notes in one place, and it works offline."},
            {"2025-06-04", 4, "US", "Great, one wish", "Would love a widget for the next high tide."},
            {"2025-05-02", 2, "US", "Export broke", "The CSV export drops the last entry since the update."},
            {"2025-04-09", 4, "GB", "Handy on the boat", "Big buttons, readable in sunlight."},
            {"2025-04-08", 4, "GB", "Does what it says", "Simple and quick."},
            {"2025-04-07", 4, "GB", "Good value", "Worth the price for the charts alone."},
            {"2025-04-06", 4, "GB", "Nice", "Clean design."},
            {"2025-04-05", 4, "GB", "Solid", "No crashes so far."},
            {"2025-04-04", 4, "GB", "Useful", "Use it every weekend."}};
        int id = 0;
        for (const auto& [day, stars, country, title, body] : written) {
            // Counts up before use, so the ids run from r1 to r9. The reviews all belong to the
            // money app; the free app is drawn without any.
            context->insert(std::make_shared<CustomerReview>(QStringLiteral("r%1").arg(++id), test::kMoneyApp,
                                                             QString::fromLatin1(day), stars,
                                                             QString::fromLatin1(country), QString::fromLatin1(title),
                                                             QString::fromLatin1(body)));
        }
        // Rows are stored and saved before the dashboard is made, so that it has them from the
        // start.
        context->save();
        // Two snapshots at different days give a change over time: the average slips from 4.5 to
        // 4.46 while the count grows from 1,200 to 1,234.
        storeRatingSnapshot(test::kMoneyApp, QStringLiteral("2025-03-01"), 4.5, 1200);
        storeRatingSnapshot(test::kMoneyApp, QStringLiteral("2025-06-14"), 4.46, 1234);
        // Country, number of ratings and sum of their stars. The average follows by division: for
        // GB 801 / 180 = 4.45. FR has neither, the case where no average can be formed.
        const QList<std::tuple<const char*, qint64, qint64>> ratings{
            {"US", 612, 2790}, {"DE", 244, 1071}, {"GB", 180, 801}, {"JP", 91, 380}, {"FR", 0, 0}};
        for (const auto& [code, count, stars] : ratings) {
            // Count and star sum go in as two rows with the same app, day and country, told apart
            // only by their kind.
            storeCountryRating(test::kMoneyApp, QStringLiteral("2025-06-14"), QStringLiteral("ratings.territory"),
                               QString::fromLatin1(code), count);
            storeCountryRating(test::kMoneyApp, QStringLiteral("2025-06-14"), QStringLiteral("ratingStars.territory"),
                               QString::fromLatin1(code), stars);
        }
        makeDashboard();
        publish(builder);
        QList<ReleaseEvent> events;
        // The builder holds the releases of both apps, so those of the other one are dropped here.
        for (const ReleaseEvent& event : builder.build().events) {
            if (event.appleID == appleID)
                events.append(event);
        }
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kWidths) {
                // A new page is built for each look and width, so no layout or state carries over
                // from one picture to the next.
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

// No lifetime or release is published for "300", so the page has only its empty state to draw.
TEST_F(LifetimeScreenshotTest, EmptyState)
{
    shoot(QStringLiteral("300"), QStringLiteral("empty"));
}

} // namespace
} // namespace qf
