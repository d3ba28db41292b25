/*
 * Checks the apps tool, which joins the stored apps with values derived elsewhere: releases,
 * downloads, proceeds, findings and the analytics state. The test places those values in the
 * fixture's derived data and the controller before it calls the tool. The stored apps decide which
 * rows appear, so an app without derived values still gets its row.
 */
#include "DerivedToolHarness.h"

namespace qf {
namespace {

using namespace test;

using AppsToolTest = DerivedToolFixture;

// The name "App 100" differs on purpose from the stored "Mid", so the expected rows show that the
// name comes from the store.
ReleaseEvent event(const QString& id, const QString& appleID, const QString& version, const QString& liveDay)
{
    ReleaseEvent e;
    e.id = id;
    e.appleID = appleID;
    e.appName = "App " + appleID;
    e.version = version;
    e.liveDay = liveDay;
    return e;
}

TEST_F(AppsToolTest, ListsEveryStoredAppWithItsHeadlines)
{
    addApp("300", "alpha");
    addApp("200", "Zeta");
    addApp("250", "Zeta"); // equal names: by App Store ID
    addApp("100", "Mid");
    // App 100 went live twice on 2024-06-01; the answer is expected to show 1.2, neither the 1.1
    // of that day nor the older 1.0.
    d.events = {event("e1", "100", "1.0", "2024-05-01"), event("e2", "100", "1.2", "2024-06-01"),
                event("e3", "100", "1.1", "2024-06-01"), event("e4", "300", "2.0", "2024-01-01")};
    // Downloads lose their fraction, so 41.9 gives 41 and -2.7 gives -2, where rounding down would
    // give -3. Proceeds are rounded to cents: 12.3456 gives 12.35.
    d.orderValues[AppOrder::downloads] = {{"100", 41.9}, {"300", -2.7}};
    d.orderValues[AppOrder::proceeds] = {{"100", 12.3456}};
    Suggestion suggestion;
    suggestion.key = "listing.searchWords";
    // App 100 has two findings with three suggestions between them, yet open_suggestions is 2, so
    // the suggestions aren't simply added up.
    d.findings = {Finding{"100", {suggestion, suggestion}}, Finding{"100", {suggestion}}};
    controller->setAnalyticsState({{"100", "requested"}, {"300", "on"}});

    const QJsonObject result = call("apps");
    EXPECT_EQ(result.value("currency"), "USD");
    const QJsonArray apps = result.value("apps").toArray();
    EXPECT_EQ(fieldTexts(apps, "app_id"), (QStringList{"100", "200", "250", "300"}));
    // Capitals sort before small letters, which puts "alpha" last.
    EXPECT_EQ(fieldTexts(apps, "name"), (QStringList{"Mid", "Zeta", "Zeta", "alpha"}));
    EXPECT_EQ(apps[0].toObject(), (QJsonObject{
                                      {"app_id", "100"},
                                      {"name", "Mid"},
                                      {"downloads_30d", 41},
                                      {"proceeds_30d", 12.35},
                                      {"analytics", "requested"},
                                      {"open_suggestions", 2},
                                      {"latest_release", QJsonObject{{"version", "1.2"}, {"live_day", "2024-06-01"}}},
                                  }));
    // Unknown to the derived value: zeros and nulls, still listed.
    EXPECT_EQ(apps[1].toObject(), (QJsonObject{
                                      {"app_id", "200"},
                                      {"name", "Zeta"},
                                      {"downloads_30d", 0},
                                      {"proceeds_30d", 0},
                                      {"analytics", QJsonValue::Null},
                                      {"open_suggestions", 0},
                                      {"latest_release", QJsonValue::Null},
                                  }));
    EXPECT_EQ(apps[3].toObject().value("downloads_30d"), -2) << "toward zero";
    EXPECT_EQ(apps[3].toObject().value("analytics"), "on");
}

TEST_F(AppsToolTest, AnEmptyStoreHasNoApps)
{
    EXPECT_EQ(call("apps"), (QJsonObject{{"currency", "USD"}, {"apps", QJsonArray()}}));
}

} // namespace
} // namespace qf
