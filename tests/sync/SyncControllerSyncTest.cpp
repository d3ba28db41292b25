/*
 * Runs SyncController's full sync and its rate refresh from start to end, with a scripted
 * pipeline, a clock that the script moves by hand and a fake rate service. A script reports phases
 * and steps through the SyncReporter, and the tests then compare the controller's published state
 * with what a new Settings object or a newly started controller reads back. Tests that need a run
 * in progress hold it at a gate or behind an unfinished side task, and let it go before they end.
 */
#include "connect/ASCError.h"
#include "fx/RateSync.h"
#include "insight/Formatters.h"
#include "store/ReportEntities.h"
#include "support/ControllerHarness.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

using test::ControllerFixture;
using test::Started;

class SyncControllerSyncTest : public ControllerFixture
{
protected:
    // The key has to be saved before the controller starts: without one, sync() refuses and the
    // scripted pipeline is never run.
    SyncController& connected()
    {
        key().save();
        return startController();
    }
};

TEST(SyncedAtTextTest, UsesTheLocalesShortTimeInTheGivenZone)
{
    // The 59 seconds show that the time is cut to the minute, not rounded: the result is 3:04, not
    // 3:05. The English text has a narrow no-break space (U+202F) before PM, which a plain space
    // would not match.
    const QDateTime at(QDate(2025, 3, 5), QTime(15, 4, 59), Qt::UTC);
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    EXPECT_EQ(syncedAtText(at, icu::Locale("en_US"), *utc), QString::fromUtf8("Synced at 3:04\u202FPM"));
    EXPECT_EQ(syncedAtText(at, icu::Locale("de_DE"), *utc), "Synced at 15:04");
    // On March 5 Los Angeles is still on standard time, eight hours behind UTC, so 15:04 becomes
    // 7:04.
    const std::unique_ptr<icu::TimeZone> pacific(icu::TimeZone::createTimeZone("America/Los_Angeles"));
    EXPECT_EQ(syncedAtText(at, icu::Locale("en_US"), *pacific), QString::fromUtf8("Synced at 7:04\u202FAM"));
}

// The pipeline reports phases 0, 1 and 3 but never 2, while the clock moves.
TEST_F(SyncControllerSyncTest, ASuccessfulRunKeepsPhaseTimesStepsAndItsEnd)
{
    SyncController& c = connected();
    const QDateTime start = clock.now();
    // The clock moves only by these calls, so the phase times can be worked out exactly: phase 1
    // is reported at 10 + 30 = 40 seconds, phase 3 at 100, and the run ends at 130.
    pipeline.setScript([&](int, const std::shared_ptr<ModelContainer>&, SyncReporter& reporter) {
        clock.advance(10);
        reporter.phase(0, "Apps · Quill", 0);
        reporter.record({"Apps and metadata", "2 published of 3", true});
        clock.advance(30);
        reporter.phase(1, "Sales · Mar 4", 0.5);
        reporter.record({"Sales", "Through Mar 4", true});
        clock.advance(60);
        reporter.phase(3, "Subscriptions · Mar 4", 0);
        clock.advance(30);
    });
    // Left over from before the run, so that the checks below can tell that a successful sync
    // clears both lists.
    c.setQuickProblems({"Quill: Apple couldn't find this data for your account."});
    c.setCheckFailed({{"100", "No access"}});

    ASSERT_TRUE(test::runToEnd(c.sync()));

    const QDateTime end = start.addSecs(130);
    EXPECT_EQ(pipeline.runs(), 1);
    EXPECT_EQ(c.syncRun(), 1);
    EXPECT_FALSE(c.syncing());
    EXPECT_FALSE(c.showProgress());
    EXPECT_EQ(c.syncProgress(), std::nullopt);
    EXPECT_EQ(c.failure(), std::nullopt);
    // Phase 0 counts from the start of the run, not from its first report ten seconds later. Phase
    // 2 gets the same time as phase 3, the report that skipped it.
    EXPECT_EQ(c.phaseStarted(),
              (QList<QDateTime>{start, start.addSecs(40), start.addSecs(100), start.addSecs(100)}));
    EXPECT_EQ(c.lastSyncedAt(), end);
    EXPECT_EQ(c.lastDuration(), 130.0);
    EXPECT_EQ(c.status(), syncedAtText(end));
    EXPECT_TRUE(c.quickProblems().isEmpty());
    EXPECT_TRUE(c.checkFailed().isEmpty());

    Settings reread;
    const QVariantList seconds = reread.list("syncPhaseSeconds").value_or(QVariantList());
    ASSERT_EQ(seconds.size(), 4);
    // Differences between neighbouring start times, the last one up to the end of the run: 40 - 0,
    // 100 - 40, 100 - 100 and 130 - 100.
    const double expected[] = {40, 60, 0, 30};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(seconds[i].toDouble(), expected[i]) << i;
    EXPECT_EQ(reread.date("lastSyncedAt"), end);
    EXPECT_EQ(reread.number("lastSyncDuration"), 130.0);
    EXPECT_EQ(reread.list("lastSyncSteps"),
              (QVariantList{
                  QVariantMap{{"name", "Apps and metadata"}, {"detail", "2 published of 3"}, {"ok", true}},
                  QVariantMap{{"name", "Sales"}, {"detail", "Through Mar 4"}, {"ok", true}}}));

    // A new controller picks the run up from the settings.
    const QList<SyncStep> steps = c.steps();
    // The steps were copied before this call, so the comparison doesn't depend on the first
    // controller's state afterwards.
    const SyncController& next = startController();
    EXPECT_EQ(next.lastFull(), end);
    EXPECT_EQ(next.lastSyncedAt(), end);
    EXPECT_EQ(next.lastDuration(), 130.0);
    EXPECT_EQ(next.steps(), steps);
    // The status text isn't restored with the rest: it starts afresh even though the time of the
    // last sync is known.
    EXPECT_EQ(next.status(), "Not synced yet");
}

TEST_F(SyncControllerSyncTest, AFailedRunSaysWhereItStoppedAndStoresNothing)
{
    struct Case
    {
        const char* name;
        // Decides whether a phase and a step reach the controller before the exception, and so
        // whether there is a place to name in the failure text.
        bool reportsFirst;
        std::function<void()> fail;
        QString failure;
        QString status;
    };
    const QString limited =
        "Apple is limiting how often apps can ask for data right now. Try again in a few minutes.";
    // The failure names the text of the last reported phase, while the status carries only the
    // reason. With no phase reported, the failure is the bare reason.
    const Case cases[] = {
        {"in the sales phase", true,
         [] { throw ASCError(429, "/v1/salesReports?filter[reportDate]=2025-03-04"); },
         "Stopped at Sales · Mar 4. " + limited, "Sync failed: " + limited},
        {"before any report", false, [] { throw NotConnectedError(); }, "Not connected to App Store Connect",
         "Sync failed: Not connected to App Store Connect"},
    };
    // One controller serves both cases in turn, so the second also shows that the step and the
    // failure left by the first are replaced when a new run begins.
    SyncController& c = connected();
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        pipeline.setScript([&](int, const std::shared_ptr<ModelContainer>&, SyncReporter& reporter) {
            if (entry.reportsFirst) {
                reporter.phase(1, "Sales · Mar 4", 0.2);
                reporter.record({"Apps and metadata", "3 apps", true});
            }
            entry.fail();
        });
        // Unlike a successful run, a failed one must leave the quick problems as they were.
        c.setQuickProblems({"earlier problem"});
        ASSERT_TRUE(test::runToEnd(c.sync()));

        EXPECT_EQ(c.failure(), entry.failure);
        EXPECT_EQ(c.status(), entry.status);
        EXPECT_FALSE(c.syncing());
        EXPECT_EQ(c.syncProgress(), std::nullopt);
        // Steps recorded before the failure stay visible in memory, though the settings checked
        // below never receive them.
        EXPECT_EQ(c.steps().size(), entry.reportsFirst ? 1 : 0);
        EXPECT_EQ(c.lastSyncedAt(), std::nullopt);
        EXPECT_EQ(c.quickProblems(), QStringList{"earlier problem"});
        Settings reread;
        EXPECT_FALSE(reread.contains("lastSyncedAt"));
        EXPECT_FALSE(reread.contains("syncPhaseSeconds"));
        EXPECT_FALSE(reread.contains("lastSyncSteps"));
    }
}

// Run 1 ends at once; run 2 starts a second later and waits. Run 1's delay must not mark run
// 2, whose own delay shows progress two seconds after it began.
TEST_F(SyncControllerSyncTest, ProgressShowsTwoSecondsIntoTheRunThatIsStillGoing)
{
    SyncController& c = connected();
    test::Gate gate;
    pipeline.setScript([&](int run, const std::shared_ptr<ModelContainer>&, SyncReporter& reporter) {
        if (run == 1)
            return;
        reporter.phase(1, "Sales · Mar 4", 0.5);
        // Keeps run 2 going past its delay; a run that returned at once would never get to show
        // progress.
        gate.wait();
    });
    int shown = 0;
    // Counts only changes to true, so hiding the progress at the end of the run doesn't add to it.
    QObject::connect(&c, &SyncController::showProgressChanged, [&] { shown += c.showProgress() ? 1 : 0; });

    ASSERT_TRUE(test::runToEnd(c.sync()));
    test::spinFor(1000);

    QElapsedTimer sinceSecond;
    sinceSecond.start();
    const Started second(c.sync());
    ASSERT_TRUE(test::spinUntil([&] { return c.syncProgress().has_value(); }));
    // Progress is already reported here, but the menu leaves out percentage and phase until
    // showProgress is set.
    EXPECT_EQ(c.menuStatus(), "Syncing…");

    // Timers fire in the order of their deadlines: run 1's delay has ended by the time run 2's
    // shows progress, which therefore comes two seconds into run 2, not one.
    EXPECT_TRUE(test::spinUntil([&] { return c.showProgress(); }, 10000));
    // The bound allows 100 ms of timer tolerance below two seconds, yet is far above the one
    // second or so at which run 1's delay would end.
    EXPECT_GE(sinceSecond.elapsed(), 1900);
    EXPECT_EQ(shown, 1);
    // Run 1 took no time on the test clock, so the default weights still hold: 0.1 for phase 0
    // plus half of phase 1's 0.4 makes 30%. The menu shows the phase text only up to its
    // separator.
    EXPECT_EQ(c.menuStatus(), "Syncing · 30% · Sales");

    gate.open();
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_FALSE(c.showProgress());
    EXPECT_EQ(c.menuStatus(), c.status());
}

TEST_F(SyncControllerSyncTest, OverallProgressWeighsPhasesByTheirLastDurations)
{
    struct Case
    {
        const char* name;
        QVariant stored; // "syncPhaseSeconds"; invalid for none
        int phase;
        double fraction;
        double expected;
    };
    // A stored list counts only if it holds four numbers that aren't all zero; otherwise the
    // defaults apply. Four tens would give 15 / 40 = 0.375, so the 0.3 shows that the string "10"
    // voids the whole list. In the measured case 0 and 0.2 are raised to 0.5, the sum is 121, and
    // phase 2 at half gives 110.5 / 121. Fractions are clamped to 0 and 1 before weighing.
    const Case cases[] = {
        {"default weights", {}, 1, 0.5, 0.3},
        {"all zero", QVariantList{0, 0, 0, 0}, 1, 0.5, 0.3},
        {"three values", QVariantList{10, 10, 10}, 1, 0.5, 0.3},
        {"not a number", QVariantList{"10", 10, 10, 10}, 1, 0.5, 0.3},
        {"measured, each at least half a second", QVariantList{100, 0, 20, 0.2}, 2, 0.5,
         (100 + 0.5 + 10) / 121},
        {"fraction above 1", {}, 3, 1.7, 1},
        {"fraction below 0", {}, 1, -0.2, 0.1},
    };
    SyncController& c = connected();
    EXPECT_EQ(c.overallProgress(), std::nullopt);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The cases share one controller, so the weights have to follow the settings as they
        // change and can't be fixed when the controller starts.
        settings->setValue("syncPhaseSeconds", entry.stored);
        settings->sync();
        c.setSyncProgress(SyncProgress{entry.phase, "text", entry.fraction});
        ASSERT_TRUE(c.overallProgress().has_value());
        EXPECT_NEAR(*c.overallProgress(), entry.expected, 1e-12);
    }

    c.setSyncing(true);
    c.setShowProgress(true);
    c.setSyncProgress(SyncProgress{3, "Subscriptions · Mar 4", 1});
    EXPECT_EQ(c.menuStatus(), "Syncing · 100% · Subscriptions");
    c.setShowProgress(false);
    EXPECT_EQ(c.menuStatus(), "Syncing…");
    c.setSyncing(false);
    c.setSyncProgress(std::nullopt);
}

TEST_F(SyncControllerSyncTest, LastUpdatedIsTheLaterOfFullAndQuickSync)
{
    SyncController& c = connected();
    const QDateTime full = clock.now().addSecs(-7200);
    c.setLastSyncedAt(full);
    EXPECT_EQ(c.lastUpdated(), full); // lastQuick still the distant past
    c.setLastQuick(full.addSecs(600));
    EXPECT_EQ(c.lastUpdated(), full.addSecs(600));
    // Losing the full sync's time must not hide the quick one, which alone then decides the
    // result.
    c.setLastSyncedAt(std::nullopt);
    EXPECT_EQ(c.lastUpdated(), full.addSecs(600));
}

TEST_F(SyncControllerSyncTest, ADemoOrAMissingKeyRefusesWithoutChangingAnything)
{
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demo" : "no key");
        SyncController& c = demo ? startDemo(DemoStart{}) : startController();
        ASSERT_TRUE(demo || !c.connected());
        // Compared with itself later, so the check holds whatever text a demo or a missing key
        // shows.
        const QString status = c.status();
        int changes = 0;
        // Connected after the start, so signals sent while the controller was starting don't count
        // as changes.
        for (auto signal : {&SyncController::syncingChanged, &SyncController::stepsChanged,
                            &SyncController::syncRunChanged, &SyncController::statusChanged,
                            &SyncController::phaseStartedChanged, &SyncController::dChanged})
            QObject::connect(&c, signal, [&] { ++changes; });

        ASSERT_TRUE(test::runToEnd(c.sync()));
        EXPECT_EQ(pipeline.runs(), 0);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(c.status(), status);
        EXPECT_EQ(c.syncRun(), 0);
    }
}

TEST_F(SyncControllerSyncTest, ASecondSyncIsRefusedWhileOneRuns)
{
    SyncController& c = connected();
    test::Gate gate;
    pipeline.setScript([&](int, const std::shared_ptr<ModelContainer>&, SyncReporter&) { gate.wait(); });

    const Started first(c.sync());
    // Waits until run 1 is inside the pipeline, so that the second call meets a run that is really
    // under way.
    ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1; }));
    const Started second(c.sync());
    // No events are processed after the call, so the refusal has to be complete when sync()
    // returns.
    EXPECT_TRUE(second.done());
    EXPECT_TRUE(c.syncing());

    gate.open();
    ASSERT_TRUE(first.waitForEnd());
    EXPECT_EQ(pipeline.runs(), 1);
    EXPECT_EQ(c.syncRun(), 1);
}

// A side task that starts while a full sync waits for the first one is waited for too; a
// second sync asked for meanwhile is refused at once.
TEST_F(SyncControllerSyncTest, APendingSyncWaitsForEverySideTaskAndRefusesAnotherSync)
{
    SyncController& c = connected();
    const auto quick = std::make_shared<TaskHandle>();
    c.setSideTask(quick);

    const Started pending(c.sync());
    // It would start at once, or from what the call posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.done());
    EXPECT_FALSE(c.syncing());

    // syncing() is still false here, so the waiting request itself must be what turns this one
    // away.
    const Started refused(c.sync());
    EXPECT_TRUE(refused.done());

    const auto check = std::make_shared<TaskHandle>();
    // Replaces the side task before the first one finishes. When the pending sync wakes up, it has
    // to look again and find this one, or it would start beside it.
    c.setSideTask(check);
    quick->finish();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.done());
    EXPECT_FALSE(c.syncing());
    EXPECT_EQ(pipeline.runs(), 0);

    check->finish();
    ASSERT_TRUE(pending.waitForEnd());
    EXPECT_EQ(pipeline.runs(), 1);
    EXPECT_FALSE(c.failure().has_value());
}

class RefreshRatesTest : public ControllerFixture
{
protected:
    // A sale in euros is what makes rates necessary; with no foreign sales the refresh reports
    // "None needed yet".
    void addEuroSale()
    {
        context->insert(std::make_shared<SalesRow>("100", "2025-03-01", "1.0", "1", "EUR", 1, 0.7));
        context->save();
        rateService.on("/v2/currencies").reply(200, test::FakeRateService::currencies({"EUR", "USD"}));
    }
};

TEST_F(RefreshRatesTest, PublishesTheOutcomeAsAStepAndRecomputes)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        SyncStep expected;
    };
    // Rates once fetched are current, so the failing service comes before them.
    const Case cases[] = {
        {"no foreign sales", [] {}, {"Exchange rates", "None needed yet", true}},
        {"service failing",
         [this] {
             addEuroSale();
             rateService.on("/v2/rates").reply(503, "{}");
         },
         {"Exchange rates",
          "Unavailable, kept the last rates: " + QString::fromUtf8(FX::RateServiceError(503).what()), false}},
        {"rates fetched",
         [this] {
             addEuroSale();
             // Two days are returned, and the step must name the later one, March 4.
             rateService.on("/v2/rates")
                 .reply(200, test::FakeRateService::rates(
                                 {{"2025-03-03", "EUR", 0.92}, {"2025-03-04", "EUR", 0.93}}));
         },
         {"Exchange rates", "As of " + shortDate("2025-03-04"), true}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        entry.prepare();
        // Started after prepare(), so it finds the sale and the replies in place. The store
        // carries over from case to case, the controller doesn't.
        SyncController& c = startController();
        int published = 0;
        QObject::connect(&c, &SyncController::dChanged, [&] { ++published; });

        ASSERT_TRUE(test::runToEnd(c.refreshRates()));
        ASSERT_TRUE(c.rates().has_value());
        EXPECT_EQ(c.rates()->name, entry.expected.name);
        EXPECT_EQ(c.rates()->detail, entry.expected.detail);
        EXPECT_EQ(c.rates()->ok, entry.expected.ok);
        // The figures are published exactly once per refresh, also when no rates were needed or
        // the service failed.
        EXPECT_EQ(published, 1);
    }
}

} // namespace
} // namespace qf
