#include "../store/StoreTestSupport.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"
#include "support/ControllerHarness.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace qf {
namespace {

using test::ControllerFixture;
using test::Started;

class SyncControllerConnectTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Each run of the pipeline leaves an app named after itself.
        pipeline.setScript([this](int run, const std::shared_ptr<ModelContainer>& store, SyncReporter&) {
            if (gate && run == 1)
                gate->wait();
            const std::unique_ptr<ModelContext> own = store->makeContext();
            own->insert(std::make_shared<TrackedApp>(QString("run%1").arg(run), "com.example", "Run"));
            own->save();
        });
    }

    void TearDown() override
    {
        // A failed check must not leave the sync thread waiting for ever.
        if (gate)
            gate->open();
        ControllerFixture::TearDown();
    }

    void storeTeamData(const QString& issuerID)
    {
        settings->setValue("dataIssuerID", issuerID);
        settings->sync();
        context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
        context->insert(std::make_shared<AppVersion>("v1", "100", "1.0", "READY_FOR_SALE"));
        context->insert(std::make_shared<SalesRow>("100", "2025-03-01", "1.0", "1", "EUR", 3, 2.1));
        context->insert(std::make_shared<FXRate>("USD", "EUR", "2025-03-01", 0.92));
        context->insert(std::make_shared<ReleaseNote>("v1", "Launch"));
        context->insert(std::make_shared<SuggestionRecord>("100", "listing.ipad", "No iPad screenshots",
                                                           clock.now(), 0.4));
        context->save();
    }

    qint64 storedRows()
    {
        const std::unique_ptr<ModelContext> fresh = container->makeContext();
        return fresh->count(Query<TrackedApp>()) + fresh->count(Query<AppVersion>()) +
               fresh->count(Query<VersionLocalization>()) + fresh->count(Query<AppInfoSnapshot>()) +
               fresh->count(Query<SalesRow>()) + fresh->count(Query<ReleaseNote>()) +
               fresh->count(Query<DailyEngagement>()) + fresh->count(Query<FXRate>()) +
               fresh->count(Query<DailyBreakdown>()) + fresh->count(Query<SuggestionRecord>()) +
               fresh->count(Query<CustomerReview>()) + fresh->count(Query<RatingSnapshot>()) +
               fresh->count(Query<SubscriptionEvent>()) + fresh->count(Query<SubscriptionDay>());
    }

    QStringList appIDs()
    {
        QStringList ids;
        for (const auto& app : container->makeContext()->fetch(Query<TrackedApp>()))
            ids.append(app->appleID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QJsonObject settingsFile() const
    {
        QFile file(settings->filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }


    // Every setting the wipe must carry over, some the other team's data leaves behind, and
    // the dismissals and subjects that the controller also holds in memory.
    void storeSettings()
    {
        settings->setValue("sidebarOrder", "Downloads");
        settings->setValue("notify", true);
        settings->setValue("notify.review", false);
        settings->setValue("notify.crash", true);
        settings->setValue("appearance", "dark");
        settings->setValue("lastRunVersion", "0.1.0 (7)");
        settings->setValue("mcpEnabled", true);
        settings->setValue("lastSyncedAt", clock.now().addDays(-1));
        settings->setValue("dismissedSuggestions", QVariantList{"100|listing.ipad"});
        settings->setValue("suggestionSubjects", QVariantMap{{"100|conversion.country", QVariantList{"DE"}}});
        settings->setValue("analyticsState", QVariantMap{{"100", "on"}});
        settings->sync();
    }

    // Both rate steps and the sync between them have run.
    bool connectionDone(const SyncController& c, int rateSteps) const
    {
        return ratesSeen >= rateSteps && test::idle(c);
    }

    void countRates(SyncController& c)
    {
        QObject::connect(&c, &SyncController::ratesChanged, [this] { ++ratesSeen; });
    }

    std::unique_ptr<test::Gate> gate;
    int ratesSeen = 0;
};

TEST_F(SyncControllerConnectTest, ADemoOnlyMarksItselfConnected)
{
    SyncController& c = startDemo(DemoStart{{}, true});
    ASSERT_FALSE(c.connected());
    const QDateTime lastFull = c.lastFull();

    c.connect(key("team-B"), true);
    QCoreApplication::processEvents();

    EXPECT_TRUE(c.connected());
    EXPECT_EQ(c.status(), "Demo data · sync is off");
    EXPECT_EQ(c.lastFull(), lastFull);
    EXPECT_EQ(Credentials::load(), std::nullopt);
    EXPECT_FALSE(Settings().contains("dataIssuerID"));
    EXPECT_EQ(pipeline.runs(), 0);
}

TEST_F(SyncControllerConnectTest, AFirstConnectionStoresTheTeamAndSyncsBetweenTwoRateSteps)
{
    SyncController& c = startController();
    EXPECT_FALSE(c.wouldReplaceData("team-A"));
    QStringList order;
    QObject::connect(&c, &SyncController::ratesChanged, [&] { order.append("rates"); });
    QObject::connect(&c, &SyncController::syncingChanged, [&] {
        if (c.syncing())
            order.append("sync");
    });
    countRates(c);

    c.connect(key("team-A"), false);
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(c.lastFull(), clock.now());
    EXPECT_EQ(Credentials::load(), key("team-A"));
    EXPECT_EQ(Settings().string("dataIssuerID"), "team-A");

    ASSERT_TRUE(test::spinUntil([&] { return connectionDone(c, 2); }));
    EXPECT_EQ(order, (QStringList{"rates", "sync", "rates"}));
    EXPECT_EQ(pipeline.runs(), 1);
    EXPECT_EQ(c.status(), syncedAtText(clock.now()));
}

TEST_F(SyncControllerConnectTest, OnlyAnotherTeamWithStoredAppsWouldReplaceData)
{
    SyncController& c = startController();
    settings->setValue("dataIssuerID", "team-A");
    settings->sync();
    EXPECT_FALSE(c.wouldReplaceData("team-B")); // nothing stored yet

    storeTeamData("team-A");
    EXPECT_FALSE(c.wouldReplaceData("team-A"));
    EXPECT_TRUE(c.wouldReplaceData("team-B"));
    EXPECT_FALSE(startDemo(DemoStart{}).wouldReplaceData("team-B"));
}

// Counting the apps fails: the answer must be to ask, or two teams' data would mix.
TEST_F(SyncControllerConnectTest, AStoreThatCantBeCountedWouldReplaceData)
{
    storeTeamData("team-A");
    SyncController& c = startController();
    test::rawExec(home.file("Quillfen.store"), "DROP TABLE TrackedApp");
    EXPECT_TRUE(c.wouldReplaceData("team-B"));
    EXPECT_FALSE(c.wouldReplaceData("team-A"));
}

TEST_F(SyncControllerConnectTest, AnotherTeamWithReplacingErasesTheDataAndKeepsTenSettings)
{
    storeTeamData("team-A");
    storeSettings();
    key("team-A").save();
    // The new team's first sync waits, so what it writes can't be mistaken for what the wipe kept.
    gate = std::make_unique<test::Gate>();
    SyncController& c = startController();
    countRates(c);
    c.setSteps({{"Sales", "Through Mar 4", true}});
    ASSERT_TRUE(c.wouldReplaceData("team-B"));

    c.connect(key("team-B"), true);

    EXPECT_EQ(storedRows(), 0);
    // The wipe recomputes from the empty store, which may already have written what it found:
    // nothing.
    QJsonObject written = settingsFile();
    for (const char* recomputed : {"suggestionSubjects", "versionLiveSeen", "versionsKnown"}) {
        const QVariant value = written.take(QLatin1String(recomputed)).toVariant();
        EXPECT_TRUE(!value.isValid() || (value.toList().isEmpty() && value.toMap().isEmpty())) << recomputed;
    }
    EXPECT_EQ(written.keys(), (QStringList{"appearance", "baseCurrency", "dataIssuerID", "lastRunVersion",
                                           "notify", "notify.crash", "notify.review", "sidebarOrder"}));
    Settings reread;
    EXPECT_EQ(reread.string("dataIssuerID"), "team-B");
    EXPECT_EQ(reread.string("sidebarOrder"), "Downloads");
    EXPECT_EQ(reread.boolean("notify.review"), false);
    EXPECT_EQ(reread.string("lastRunVersion"), "0.1.0 (7)");
    EXPECT_TRUE(c.d().dismissed.isEmpty());
    EXPECT_TRUE(c.d().subjects.isEmpty());
    EXPECT_EQ(c.lastSyncedAt(), std::nullopt);
    EXPECT_TRUE(c.steps().isEmpty());
    EXPECT_EQ(c.status(), "Not synced yet");

    gate->open();
    ASSERT_TRUE(test::spinUntil([&] { return connectionDone(c, 2); }));
    EXPECT_EQ(appIDs(), QStringList{"run1"});
}

TEST_F(SyncControllerConnectTest, AnotherTeamWithoutReplacingKeepsTheRows)
{
    storeTeamData("team-A");
    SyncController& c = startController();
    countRates(c);
    const qint64 rows = storedRows();

    c.connect(key("team-B"), false);
    ASSERT_TRUE(test::spinUntil([&] { return connectionDone(c, 2); }));

    EXPECT_EQ(storedRows(), rows + 1); // the sync's own app joined them
    EXPECT_EQ(Settings().string("dataIssuerID"), "team-B");
}

// The old team's sync is still writing when the user connects another team: the wipe waits
// for it, so the new team's store holds none of the old rows.
TEST_F(SyncControllerConnectTest, AnotherTeamWhileASyncRunsErasesAfterIt)
{
    storeTeamData("team-A");
    storeSettings();
    key("team-A").save();
    gate = std::make_unique<test::Gate>();
    SyncController& c = startController();
    countRates(c);
    const Started oldSync(c.sync());
    ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1; }));

    c.connect(key("team-B"), true);
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(c.status(), "Not synced yet");
    EXPECT_EQ(c.lastFull(), clock.now());
    EXPECT_EQ(Settings().string("dataIssuerID"), "team-A");
    EXPECT_EQ(appIDs(), QStringList{"100"});
    const Started refused(c.sync());
    EXPECT_TRUE(refused.done());

    gate->open();
    ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 2 && connectionDone(c, 2); }));
    EXPECT_EQ(appIDs(), QStringList{"run2"});
    Settings reread;
    EXPECT_EQ(reread.string("dataIssuerID"), "team-B");
    EXPECT_FALSE(reread.contains("mcpEnabled"));
    EXPECT_EQ(reread.string("appearance"), "dark");
}

// A quit while the wipe waits: the next start finishes it before anything syncs.
TEST_F(SyncControllerConnectTest, AWipeCutShortByAQuitIsFinishedByTheNextStart)
{
    storeTeamData("team-A");
    storeSettings();
    key("team-A").save();
    gate = std::make_unique<test::Gate>();
    SyncController& c = startController();
    const Started oldSync(c.sync());
    ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1; }));
    c.connect(key("team-B"), true);
    EXPECT_EQ(Settings().string("pendingWipeIssuerID"), "team-B");

    // The controller goes while its sync still holds the pipeline; that sync's rows land after.
    controller.reset();
    gate->open();
    ASSERT_TRUE(oldSync.waitForEnd());
    EXPECT_EQ(appIDs(), (QStringList{"100", "run1"}));
    EXPECT_EQ(Settings().string("dataIssuerID"), "team-A");

    SyncController& next = startController();
    EXPECT_EQ(storedRows(), 0);
    Settings reread;
    EXPECT_EQ(reread.string("dataIssuerID"), "team-B");
    EXPECT_FALSE(reread.contains("pendingWipeIssuerID"));
    EXPECT_FALSE(reread.contains("mcpEnabled"));
    EXPECT_EQ(reread.string("appearance"), "dark");
    EXPECT_EQ(reread.string("lastRunVersion"), "0.1.0 (7)");
    EXPECT_EQ(next.lastSyncedAt(), std::nullopt);
    EXPECT_TRUE(next.d().dismissed.isEmpty());
    EXPECT_FALSE(next.wouldReplaceData("team-B"));

    ASSERT_TRUE(test::runToEnd(next.sync()));
    EXPECT_EQ(appIDs(), QStringList{"run2"});
}

// Team A's sync runs while the user connects team B with replacing, so the wipe waits; then
// the keyring changes again before that sync ends, by a connect here or by another copy of the
// program, with or without a quit in between. A's rows go only when B's key is the one stored.
struct WipeOrder
{
    const char* name;
    QStringList connects;   // connected here in turn, each confirming the question if one comes
    QString storedElsewhere; // then saved to the keyring past the controller, if any
    bool quitBeforeTheSyncEnds;
    QString owner;          // the team the store ends labelled with
};

void PrintTo(const WipeOrder& order, std::ostream* out)
{
    *out << order.name;
}

class WipeOrderTest : public SyncControllerConnectTest, public ::testing::WithParamInterface<WipeOrder>
{
};

TEST_P(WipeOrderTest, TheOldTeamsRowsGoOnlyForTheKeyStored)
{
    const WipeOrder& order = GetParam();
    storeTeamData("team-A");
    storeSettings();
    key("team-A").save();
    gate = std::make_unique<test::Gate>();
    SyncController& c = startController();
    countRates(c);
    const Started oldSync(c.sync());
    ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1; }));

    for (const QString& issuer : order.connects) {
        const bool replace = c.wouldReplaceData(issuer);
        EXPECT_EQ(replace, issuer != "team-A") << issuer.toStdString();
        c.connect(key(issuer), replace);
        // A connect of the team whose data is stored leaves no wipe waiting, here or for a start.
        if (issuer == "team-A") {
            EXPECT_FALSE(Settings().contains("pendingWipeIssuerID"));
        }
    }
    if (!order.storedElsewhere.isEmpty())
        key(order.storedElsewhere).save();
    const QString stored = Credentials::load()->issuerID;

    if (order.quitBeforeTheSyncEnds) {
        controller.reset();
        gate->open();
        ASSERT_TRUE(oldSync.waitForEnd());
        startController();
    } else {
        // Each connect that syncs brings its two rate steps; a wipe left to a key saved
        // elsewhere brings none.
        const int rateSteps = order.storedElsewhere.isEmpty() ? 2 : 0;
        gate->open();
        ASSERT_TRUE(test::spinUntil([&] { return oldSync.done() && connectionDone(c, rateSteps); }));
    }

    const bool wiped = order.owner != "team-A";
    EXPECT_EQ(appIDs().contains("100"), !wiped) << appIDs().join(',').toStdString();
    if (wiped) {
        EXPECT_EQ(stored.toStdString(), order.owner.toStdString()) << "a wipe only for the key stored";
    }
    Settings reread;
    EXPECT_EQ(reread.string("dataIssuerID").value_or(QString()).toStdString(), order.owner.toStdString());
    EXPECT_FALSE(reread.contains("pendingWipeIssuerID"));
    EXPECT_EQ(reread.contains("mcpEnabled"), !wiped) << "the old team's settings go with its rows";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WipeOrderTest,
    ::testing::Values(WipeOrder{"BThenA", {"team-B", "team-A"}, {}, false, "team-A"},
                      WipeOrder{"BThenB", {"team-B", "team-B"}, {}, false, "team-B"},
                      WipeOrder{"BThenC", {"team-B", "team-C"}, {}, false, "team-C"},
                      WipeOrder{"BThenAsKeySavedByAnotherCopy", {"team-B"}, "team-A", false, "team-A"},
                      WipeOrder{"BThenQuitThenStart", {"team-B"}, {}, true, "team-B"},
                      WipeOrder{"BThenAThenQuitThenStart", {"team-B", "team-A"}, {}, true, "team-A"},
                      WipeOrder{"BThenQuitThenAsKeySavedThenStart", {"team-B"}, "team-A", true, "team-A"}),
    [](const ::testing::TestParamInfo<WipeOrder>& info) { return std::string(info.param.name); });

// The start after the quit finds the keyring locked, so whose key is stored is unknown: nothing
// is erased and nothing syncs until it opens; then the wipe runs, for B's key only.
TEST_F(SyncControllerConnectTest, AWipeLeftForALockedKeyringWaitsUntilTheKeyCanBeRead)
{
    storeTeamData("team-A");
    key("team-A").save();
    gate = std::make_unique<test::Gate>();
    SyncController& c = startController();
    const Started oldSync(c.sync());
    ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1; }));
    c.connect(key("team-B"), true);
    controller.reset();
    gate->open();
    ASSERT_TRUE(oldSync.waitForEnd());

    memoryStore()->setLocked(true);
    SyncController& next = startController();
    EXPECT_TRUE(next.keyringLocked());
    EXPECT_TRUE(appIDs().contains("100"));
    EXPECT_EQ(Settings().string("pendingWipeIssuerID").value_or(QString()).toStdString(), "team-B");

    memoryStore()->setLocked(false);
    next.retryLockedKeyring();
    ASSERT_TRUE(test::spinUntil([&] { return test::idle(next); }));
    EXPECT_TRUE(next.connected());
    EXPECT_FALSE(appIDs().contains("100"));
    Settings reread;
    EXPECT_EQ(reread.string("dataIssuerID").value_or(QString()).toStdString(), "team-B");
    EXPECT_FALSE(reread.contains("pendingWipeIssuerID"));
    ASSERT_TRUE(test::runToEnd(next.sync()));
    EXPECT_EQ(pipeline.runs(), 2) << "syncs again once the wipe ran";
}

TEST_F(SyncControllerConnectTest, AnotherTeamWhileASideTaskRunsErasesAfterIt)
{
    storeTeamData("team-A");
    SyncController& c = startController();
    countRates(c);
    const auto check = std::make_shared<TaskHandle>();
    c.setSideTask(check);

    c.connect(key("team-B"), true);
    // The wipe and the sync wait for the side task: neither starts at once, nor from what the
    // call posted.
    QCoreApplication::processEvents();
    EXPECT_EQ(appIDs(), QStringList{"100"});
    EXPECT_FALSE(c.syncing());
    EXPECT_EQ(pipeline.runs(), 0);

    check->finish();
    ASSERT_TRUE(test::spinUntil([&] { return connectionDone(c, 2); }));
    EXPECT_EQ(appIDs(), QStringList{"run1"});
    EXPECT_EQ(Settings().string("dataIssuerID"), "team-B");
}

TEST_F(SyncControllerConnectTest, AKeyThatCantBeSavedChangesNothing)
{
    storeTeamData("team-A");
    SyncController& c = startController();
    const qint64 rows = storedRows();
    memoryStore()->setFailure(QStringLiteral("Cannot create an item in a locked collection"));

    EXPECT_THROW(c.connect(key("team-B"), true), CredentialsError);
    QCoreApplication::processEvents();

    EXPECT_EQ(storedRows(), rows);
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.status(), "Not connected");
    EXPECT_EQ(Settings().string("dataIssuerID"), "team-A");
    EXPECT_EQ(pipeline.runs(), 0);
}

} // namespace
} // namespace qf
