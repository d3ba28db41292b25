/*
 * Renders the history card as screenshots in light and dark looks at two widths. A test prepares
 * an app's data, chooses a period or leaves it to the app's age, and may pass a callback that
 * picks the hovered bucket. The data has to be published before the cards are built, and the
 * callback runs only once a card exists, because it reads the buckets from that card's model.
 * Apart from a check that there is demo data, the tests assert nothing about the result
 * themselves.
 */
#include "HistoryFixtures.h"
#include "dashboard/support/DashboardFixture.h"
#include "dashboard/support/DemoDerived.h"

#include "dashboard/lifetime/WholeAppChart.h"
#include "demo/DemoData.h"
#include "insight/Formatters.h"
#include "platform/Clock.h"
#include "ui/theme/Palette.h"

#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::noonAt;

const QString kApp = QStringLiteral("101");
// The detail area of the smallest main window, and of a large one.
const int kWidths[] = {640, 1400};

// The card inside the page's padding, on the page background.
class Host : public QWidget
{
public:
    // Adding the card to the layout makes it a child of the host, so a host on the stack deletes
    // the card when it goes out of scope.
    explicit Host(QWidget* card)
    {
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(32, 24, 32, 24);
        column->addWidget(card);
    }
};

class WholeAppChartScreenshotTest : public test::DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        // Pinned before the dashboard is made, so that ages and the partial month come out the
        // same on any day.
        setClockForTesting([] { return noonAt(QStringLiteral("2025-06-15")); });
        makeDashboard();
    }

    void TearDown() override
    {
        // An empty function takes the pinned clock away again, so it does not reach later tests.
        setClockForTesting({});
        DashboardFixture::TearDown();
    }

    // Each look and width; `hover` picks the hovered bucket of the built card, if any.
    void shoot(const test::HistoryApp& app, const MoneyFormat& money, const QString& name,
               const std::function<std::optional<QDateTime>(const WholeAppChart&)>& hover = {})
    {
        // Publishes nothing but the journey; the lifetime and events go to the card directly. Data
        // that is already complete goes through shootPublished instead.
        Derived d;
        d.journey.insert(kApp, app.journey);
        publish(d);
        shootPublished(kApp, app, money, name, hover);
    }

    void shootPublished(const QString& appleID, const test::HistoryApp& app, const MoneyFormat& money,
                        const QString& name, const std::function<std::optional<QDateTime>(const WholeAppChart&)>& hover)
    {
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kWidths) {
                // The state outlives the cards, so the highlight of the previous pass would
                // otherwise show while the next card is built.
                state().setHoveredBar(std::nullopt);
                auto* card = new WholeAppChart(state(), appleID, app.lifetime, app.events, money);
                Host host(card);
                QPalette palette = host.palette();
                // Read anew in each pass, since the background depends on the look in force.
                palette.setColor(QPalette::Window, Palette::background());
                host.setPalette(palette);
                host.show();
                test::fitToWidth(host, width);
                // Set after the card has been shown and fitted to the width, so the highlight is
                // applied to the final layout.
                if (hover)
                    state().setHoveredBar(hover(*card));
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
            }
        });
    }
};

TEST_F(WholeAppChartScreenshotTest, MonthsOfATwoYearAppHoveredOnAFlag)
{
    const test::HistoryApp app =
        test::historyApp(kApp, QStringLiteral("2023-06-20"), QStringLiteral("2025-06-15"), true, 60, 30);
    state().setPeriods({{kApp, Period::months}});
    shoot(app, test::dollars(), QStringLiteral("months-hovered"), [](const WholeAppChart& card) {
        // A flagged month right of the middle, so the card opens to the left.
        const QList<Bucket>& buckets = card.model().buckets();
        std::optional<QDateTime> chosen;
        // Looks first for a month with two or more milestones and settles for one only if there is
        // none. Once a month is chosen, the loop condition also stops the second pass from
        // replacing it. Without any flagged month nothing is hovered.
        for (const qsizetype least : {2, 1}) {
            for (qsizetype i = buckets.size() / 2; i < buckets.size() && !chosen; ++i) {
                if (card.model().flags().value(buckets[i].start).size() >= least)
                    chosen = buckets[i].start;
            }
        }
        return chosen;
    });
}

TEST_F(WholeAppChartScreenshotTest, DaysOverThreeYears)
{
    const test::HistoryApp app =
        test::historyApp(kApp, QStringLiteral("2022-06-15"), QStringLiteral("2025-06-15"), false, 30, 40);
    state().setPeriods({{kApp, Period::days}});
    shoot(app, test::dollars(), QStringLiteral("days"), [](const WholeAppChart& card) {
        // An early day, so the card opens to the right.
        return card.model().buckets()[40].start;
    });
}

TEST_F(WholeAppChartScreenshotTest, FreeYoungAppInWeeks)
{
    const test::HistoryApp app =
        test::historyApp(kApp, QStringLiteral("2025-02-03"), QStringLiteral("2025-06-15"), false, 25, 8);
    // No period is stored, so the age decides: February 3 to June 15 is 132 days, which gives
    // weeks. The empty formatter leaves out the proceeds chart.
    shoot(app, {}, QStringLiteral("free-weeks"));
}

TEST_F(WholeAppChartScreenshotTest, DemoAppWithItsOwnData)
{
    const Derived d = test::demoDerived();
    ASSERT_FALSE(d.lifetime.isEmpty());
    // The demo app with the most releases.
    QString appleID;
    // Below any possible count, so the first app is taken even if it has no releases.
    qsizetype most = -1;
    for (auto it = d.lifetime.cbegin(); it != d.lifetime.cend(); ++it) {
        const auto count = std::count_if(d.events.cbegin(), d.events.cend(),
                                         [&](const ReleaseEvent& e) { return e.appleID == it.key(); });
        // A tie goes to the smaller ID, so the chosen app does not depend on the order of
        // iteration.
        if (count > most || (count == most && it.key() < appleID)) {
            most = count;
            appleID = it.key();
        }
    }
    test::HistoryApp app;
    app.lifetime = d.lifetime.value(appleID);
    for (const ReleaseEvent& event : d.events) {
        if (event.appleID == appleID)
            app.events.append(event);
    }
    // Published whole and followed by shootPublished, because shoot would publish a Derived
    // holding only a journey in its place.
    publish(d);
    const QString base = d.base;
    shootPublished(appleID, app, [base](double amount) { return moneyText(amount, base); }, QStringLiteral("demo"),
                   [](const WholeAppChart& card) {
                       const QList<Bucket>& buckets = card.model().buckets();
                       // The third bucket from the end, or no highlight when there are fewer than
                       // three.
                       return buckets.size() > 2 ? std::optional<QDateTime>(buckets[buckets.size() - 3].start)
                                                 : std::nullopt;
                   });
}

} // namespace
} // namespace qf
