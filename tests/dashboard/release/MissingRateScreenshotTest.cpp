#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/release/MonetizationTab.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/release/SummaryTab.h"
#include "dashboard/support/DemoDerived.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"
#include "demo/DemoData.h"
#include "store/ReportEntities.h"

#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

#include <functional>

namespace qf {
namespace {


// The demo account without its exchange rates for EUR: every sale in euros finds no rate, beside
// the dollar sales that convert.
class MissingRateScreenshotTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
        generateDemoData(*context);
        for (const auto& rate : context->fetch<FXRate>()) {
            if (rate->base == QLatin1String("EUR") || rate->quote == QLatin1String("EUR"))
                context->remove(rate);
        }
        context->save();
        d = test::demoDerived(*context);
        publish(d);
    }

    QList<ReleaseEvent> eventsOf(const QString& appleID) const
    {
        QList<ReleaseEvent> events;
        for (const ReleaseEvent& event : d.events) {
            if (event.appleID == appleID)
                events.append(event);
        }
        return events;
    }

    // The strip over the tab, 24 apart, as the dashboard stacks them.
    QWidget* underTheStrip(const ReleaseEvent& event, QWidget* tab)
    {
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(24);
        stack->addWidget(releaseStrip(state(), event.appleID, eventsOf(event.appleID), event.id));
        stack->addWidget(tab);
        return column;
    }

    void shoot(const std::function<QWidget*()>& make, const QString& name)
    {
        // The detail area of the smallest main window, and of a large one.
        test::shootPage(make, name, {640, 1400});
    }

    Derived d;
};

TEST_F(MissingRateScreenshotTest, LifetimeTabs)
{
    int leavingOut = 0;
    for (const DemoApp& app : demoApps()) {
        const auto lifetime = d.lifetime.constFind(app.appleID);
        if (lifetime == d.lifetime.cend() || !lifetime->unconverted.contains(QStringLiteral("EUR")))
            continue;
        ++leavingOut;
        shoot([&] { return new LifetimePage(state(), app.appleID, eventsOf(app.appleID), locale()); },
              QStringLiteral("lifetime-") + app.appleID);
    }
    EXPECT_GE(leavingOut, 1);
}

TEST_F(MissingRateScreenshotTest, ReleaseTabs)
{
    // The newest release of each app whose money leaves euros out.
    QSet<QString> shot;
    for (const ReleaseEvent& event : d.events) {
        if (!event.unconverted.contains(QStringLiteral("EUR")) || shot.contains(event.appleID))
            continue;
        shot.insert(event.appleID);
        std::optional<Finding> finding;
        for (const Finding& f : d.findings) {
            if (f.appleID == event.appleID)
                finding = f;
        }
        const QString name = event.appleID + u'-' + event.version;
        shoot([&] { return underTheStrip(event, new SummaryTab(state(), event, finding, eventsOf(event.appleID), locale())); },
              QStringLiteral("summary-") + name);
        shoot([&] { return underTheStrip(event, monetizationTab(state(), event, locale())); },
              QStringLiteral("monetization-") + name);
    }
    EXPECT_GE(shot.size(), 1);
}

} // namespace
} // namespace qf
