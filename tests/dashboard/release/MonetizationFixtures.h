/*
 * Builds the small money data set that the monetization tests start from, plus an account made
 * from the demo data. moneyRelease() supplies one release whose figures agree with each other, and
 * moneyDerived() wraps a copy of it with channels and products filed under that release's own ids.
 * Everything is returned by value, so a test can change its copy without touching another test's.
 */
#pragma once

#include "derived/Derived.h"
#include "insight/InsightTypes.h"
#include "store/Entities.h"

#include <QString>

#include <memory>
#include <optional>

#include <unicode/locid.h>

namespace qf::test {

// Fixed so that expected texts such as "$0.84" don't depend on the machine's own locale.
inline const icu::Locale kMoneyLocale("en_US");

// A stored app whose money flag is as given (absent: never learned).
inline std::shared_ptr<TrackedApp> trackedApp(const QString& appleID, std::optional<bool> monetized)
{
    auto row = std::make_shared<TrackedApp>();
    row->appleID = appleID;
    row->monetized = monetized;
    return row;
}

// Refunds come last here so they can default to 0, but ProductSales takes them before proceeds.
// The first field is the name in lower case, so two calls with one name agree on it.
inline ProductSales product(const QString& name, RevenueSource source, qint64 units, double proceeds,
                            qint64 refunds = 0)
{
    return ProductSales{name.toLower(), name, source, units, refunds, proceeds};
}

// A release of the app "101" that earned money in both windows, 28 days before and 14 after.
inline ReleaseEvent moneyRelease()
{
    ReleaseEvent event;
    event.id = QStringLiteral("r24");
    event.appleID = QStringLiteral("101");
    event.version = QStringLiteral("2.4");
    event.liveDay = QStringLiteral("2025-06-01");
    event.windowDays = 28;
    event.afterDays = 14;
    event.beforeTotal = 840;
    event.afterTotal = 560;
    // Amounts per day: 2.00 over 28 days is 56, and 3.00 over 14 days is 42. The revenue rows
    // below add up to the same 56 and 42, so change them together.
    event.proceeds = BeforeAfter<double>{2.0, 3.0};
    event.installs = BeforeAfter<qint64>{100, 50};
    event.revenue = {{RevenueSource::oneTime, 28.0, 14.0},
                     {RevenueSource::subscriptions, 22.0, 25.0},
                     {RevenueSource::paidApp, 6.0, 3.0}};
    // Each pair is before, then after. Chart Pack sells nothing in either window and Offline Maps
    // only in the first.
    event.products = {
        {product(QStringLiteral("Pro Yearly"), RevenueSource::subscriptions, 2, 22.0),
         product(QStringLiteral("Pro Yearly"), RevenueSource::subscriptions, 3, 25.0)},
        {product(QStringLiteral("Tip Jar"), RevenueSource::oneTime, 11, 28.0),
         product(QStringLiteral("Tip Jar"), RevenueSource::oneTime, 15, 14.0)},
        {product(QStringLiteral("Chart Pack"), RevenueSource::oneTime, 0, 0),
         product(QStringLiteral("Chart Pack"), RevenueSource::oneTime, 0, 0)},
        {product(QStringLiteral("Offline Maps"), RevenueSource::paidApp, 3, 6.0),
         product(QStringLiteral("Offline Maps"), RevenueSource::paidApp, 0, 0)}};
    return event;
}

// The release's channels and the app's twelve months of products.
inline Derived moneyDerived(const ReleaseEvent& event)
{
    Derived d;
    d.events = {event};
    // Filed by release id, while the products below are filed by app id.
    d.channels.insert(event.id, Channels{event.liveDay,
                                         {{QStringLiteral("App Store search"), 24.0},
                                          {QStringLiteral("App Store browse"), 12.5},
                                          {QStringLiteral("Web referrer"), 5.5}}});
    d.products.insert(event.appleID,
                      AppProducts{QStringLiteral("2024-06-15"),
                                  {product(QStringLiteral("Pro Yearly"), RevenueSource::subscriptions, 41, 410.0, 3),
                                   product(QStringLiteral("Tip Jar"), RevenueSource::oneTime, 120, 96.0),
                                   product(QStringLiteral("Chart Pack"), RevenueSource::oneTime, 0, 0)},
                                  {}});
    return d;
}

// The demo account: its stored apps and the value derived from its data.
struct DemoAccount
{
    Rows<TrackedApp> apps;
    Derived d;
};

DemoAccount demoAccount();

} // namespace qf::test
