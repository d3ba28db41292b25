/*
 * Runs the sales and subscription report steps on a worker thread, with one stored row for each,
 * and checks what the SyncController on the main thread publishes meanwhile. Rows and settings are
 * saved first, because the worker opens its own context and Settings. Progress goes through the
 * SyncReporter to the controller, whose change signal fills a list that is compared after the join
 * with values worked out by hand.
 */
#include "sync/SalesReports.h"
#include "sync/SubscriptionReports.h"
#include "sync/SyncController.h"
#include "sync/SyncReporter.h"
#include "sync/SyncText.h"

#include "ReportTestSupport.h"
#include "store/ReportEntities.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <thread>

namespace qf {
namespace {

class SyncProgressTest : public test::ReportTest
{
};

// The report steps of a small account run on a worker thread, as in a sync, and the controller
// on this thread sees every progress value in order.
TEST_F(SyncProgressTest, ReportStepsPublishTheirDaysInOrder)
{
    // Noon Pacific time on 15 June makes 14 June the last expected day. Each step is expected to
    // start three days before its newest stored day: 12 June gives 9 June for sales, 13 June gives
    // 10 June for subscriptions.
    const QDateTime now = test::pacificTime(2025, 6, 15, 12);
    setNow(now);
    context->insert(std::make_shared<SalesRow>("100", "2025-06-12", "1.0", "1", "USD", 1, 0.7));
    context->insert(std::make_shared<SubscriptionDay>("100", "2025-06-13", "700", "", "US", "USD", 1, 0, 0, 0, 0, 0.0));
    context->save();
    settings->setValue("salesAppIDs", QVariantList{"100"});
    settings->sync();

    SyncController controller;
    controller.setPhaseStarted({now.addSecs(-60)});
    QList<SyncProgress> seen;
    QObject::connect(&controller, &SyncController::syncProgressChanged,
                     [&] { seen.append(*controller.syncProgress()); });

    const SyncReporter reporter(&controller);
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the whole program, so it is kept for
        // the check after the join. done is set behind the catch, so a failing step ends the
        // waiting loop too.
        try {
            const auto own = container->makeContext();
            Settings workerSettings;
            const ASCClient api = client();
            fetchSalesReports({"100"}, {}, api, *own, workerSettings, reporter.progressCallback());
            reporter.record({"Sales", throughText(latestDay(&SalesRow::day, *own)), true});
            fetchSubscriptionReports(api, *own, reporter.progressCallback());
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    // Anything queued for this thread is delivered in processEvents; going straight to join()
    // would hold it back until the worker had finished.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    ASSERT_FALSE(failure);

    // Sales: 9 to 14 June, 5.5 days from the first midnight to noon yesterday.
    // Subscriptions: 10 to 14 June, 4.5 days.
    QList<SyncProgress> expected;
    const QStringList salesDays = test::consecutiveDays("2025-06-09", "2025-06-14");
    // 6.5 is the number of days from midnight on 9 June to now, so the last day, i = 5, stands at
    // 5 / 6.5, about 0.77, and not at 1.
    for (qsizetype i = 0; i < salesDays.size(); ++i)
        expected.append({1, "Sales · " + dayLabel(salesDays[i], userLocale(), now), i / 6.5});
    const QStringList subscriptionDays = test::consecutiveDays("2025-06-10", "2025-06-14");
    for (qsizetype i = 0; i < subscriptionDays.size(); ++i)
        expected.append({3, "Subscriptions · " + dayLabel(subscriptionDays[i], userLocale(), now), i / 5.5});
    ASSERT_EQ(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, expected[i].phase) << i;
        EXPECT_EQ(seen[i].text, expected[i].text) << i;
        EXPECT_DOUBLE_EQ(seen[i].fraction, expected[i].fraction) << i;
    }

    EXPECT_EQ(controller.status(), expected.last().text);
    // Phase 2 reported nothing: it starts when phase 3 does.
    EXPECT_EQ(controller.phaseStarted(), QList<QDateTime>({now.addSecs(-60), now, now, now}));
    // Just the sales step was recorded. Its text was read from the store after the fetch, so 12
    // June also shows that the fetch added no later sales day.
    ASSERT_EQ(controller.steps().size(), 1);
    EXPECT_EQ(controller.steps()[0].detail, throughText(QString("2025-06-12")));
}

} // namespace
} // namespace qf
