/*
 * Seeds a store with one app, one sales row of four units and one version, starts the controller
 * and checks that the first published value follows from those rows.
 */
#include "support/ControllerHarness.h"

#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using SyncControllerDerivedTest = test::ControllerFixture;

// The controller's own computation is the real one: what is stored shows in the published value.
TEST_F(SyncControllerDerivedTest, PublishesTheValueComputedFromTheStore)
{
    context->insert(std::make_shared<TrackedApp>("1", "com.example.ledger", "Ledger"));
    auto download = std::make_shared<SalesRow>("1", "2025-03-04", "1.0", "1F", "USD", 4, 0.0);
    download->country = "US";
    context->insert(download);
    auto version = std::make_shared<AppVersion>("v1", "1", "1.0", "READY_FOR_SALE");
    version->createdDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    context->insert(version);
    context->save();

    // The rows are saved before the controller starts, so its first computation already finds them
    // and no further recompute is needed.
    const SyncController& started = startController();
    ASSERT_TRUE(started.loaded());
    const Derived& d = started.d();
    EXPECT_EQ(d.downloads.value("1").value("2025-03-04"), 4);
    EXPECT_EQ(d.countryDaily.value("1").value("US").value("2025-03-04"), 4);
    EXPECT_TRUE(d.products.contains("1"));
    EXPECT_EQ(d.overviews.size(), 4);
    EXPECT_TRUE(d.fixInputs.isEmpty());
    // Starting also leaves a trace in the settings: the one stored version is now listed as known.
    EXPECT_EQ(Settings().value("versionsKnown").toStringList(), QStringList{"v1"});
}

} // namespace
} // namespace qf
