/*
 * Checks what a new controller makes of the settings, the key store and the demo description it
 * starts from. Tests put raw values in place first, since the start is when they are read, then
 * start a controller through the fixture and compare its getters. Missing and malformed values end
 * in the same defaults, a demo ignores what the user has stored, and a keyring that fails is told
 * apart from one that is locked. The last test turns to the setters: which of them signal an
 * unchanged value, and which write it again.
 */
#include "store/DayKey.h"
#include "support/ControllerHarness.h"
#include "sync/SyncController.h"

#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::ControllerFixture;

class SyncControllerStartTest : public ControllerFixture
{
protected:
    // sync() writes the value out at once, so that a controller started next finds it.
    void store(const QString& key, const QVariant& value)
    {
        settings->setValue(key, value);
        settings->sync();
    }
};

TEST_F(SyncControllerStartTest, NothingStoredGivesTheInitialState)
{
    // The round without a key has to come first, because the key saved in the second one stays in
    // the store.
    for (const bool withKey : {false, true}) {
        SCOPED_TRACE(withKey);
        if (withKey)
            key().save();
        const SyncController& c = startController();

        EXPECT_EQ(c.connected(), withKey);
        EXPECT_EQ(c.status(), withKey ? "Not synced yet" : "Not connected");
        // "Never" has two forms here: lastFull and lastQuick fall back to distantPast, which can
        // be compared with other times directly, while lastSyncedAt and lastUpdated are empty.
        EXPECT_EQ(c.lastFull(), distantPast());
        EXPECT_EQ(c.lastQuick(), distantPast());
        EXPECT_EQ(c.lastSyncedAt(), std::nullopt);
        EXPECT_EQ(c.lastDuration(), std::nullopt);
        EXPECT_EQ(c.lastUpdated(), std::nullopt);
        EXPECT_TRUE(c.steps().isEmpty());
        EXPECT_TRUE(c.checkedAt().isEmpty());
        EXPECT_TRUE(c.checkTried().isEmpty());
        EXPECT_TRUE(c.checkProblem().isEmpty());
        EXPECT_TRUE(c.analyticsState().isEmpty());
        EXPECT_FALSE(c.syncing());
        EXPECT_FALSE(c.d().demo);
        EXPECT_EQ(c.d().base, "USD");
        EXPECT_TRUE(c.d().dismissed.isEmpty());
        // Having nothing stored still counts as loaded.
        EXPECT_TRUE(c.loaded());
    }
}

TEST_F(SyncControllerStartTest, RestoresTheStoredStateAndSkipsStepsThatDontDecode)
{
    key().save();
    // The full sync lies an hour back and the quick one ten minutes, so lastUpdated below has to
    // pick the quick one as the later, while lastFull and lastSyncedAt keep the hour-old time.
    const QDateTime synced = clock.now().addSecs(-3600);
    const QDateTime quick = clock.now().addSecs(-600);
    store("lastSyncedAt", synced);
    store("lastQuickSyncAt", quick);
    store("lastSyncDuration", 42.5);
    // A step needs a name, a detail and a real boolean for "ok". "Sales" has none and "Ratings"
    // has the text "yes", so these two are skipped one by one, and "Apps" and "Reviews" remain in
    // their order.
    store("lastSyncSteps", QVariantList{
                               QVariantMap{{"name", "Apps"}, {"detail", "3 apps"}, {"ok", true}},
                               QVariantMap{{"name", "Sales"}, {"detail", "Through Mar 4"}},
                               QVariantMap{{"name", "Ratings"}, {"detail", "x"}, {"ok", "yes"}},
                               QVariantMap{{"name", "Reviews"}, {"detail", "2 new"}, {"ok", false}},
                           });
    store("listingCheckedAt", QVariantMap{{"100", synced}});
    store("listingCheckProblem", QVariantMap{{"100", "No access"}});
    store("dismissedSuggestions", QVariantList{"100|listing.ipad", "200|money.refunds"});
    store("suggestionSubjects", QVariantMap{{"100|conversion.country", QVariantList{"DE", "FR"}}});
    store("versionLiveSeen", QVariantMap{{"v1", "2025-03-01"}});
    store("analyticsState", QVariantMap{{"100", "requested"}});
    store("analyticsRequestedOn", QVariantMap{{"100", "2025-03-04"}});

    const SyncController& c = startController();
    EXPECT_EQ(c.status(), "Not synced yet"); // earlier syncs show through lastUpdated, not the status
    EXPECT_EQ(c.lastFull(), synced);
    EXPECT_EQ(c.lastSyncedAt(), synced);
    EXPECT_EQ(c.lastQuick(), quick);
    EXPECT_EQ(c.lastUpdated(), quick);
    EXPECT_EQ(c.lastDuration(), 42.5);
    EXPECT_EQ(c.steps(), (QList<SyncStep>{{"Apps", "3 apps", true}, {"Reviews", "2 new", false}}));
    EXPECT_EQ(c.checkedAt(), (SyncController::DateMap{{"100", synced}}));
    EXPECT_EQ(c.checkProblem(), (SyncController::StringMap{{"100", "No access"}}));
    // Stored as a list but held as a set, so the order and any repeats in the settings don't
    // matter.
    EXPECT_EQ(c.d().dismissed, (QSet<QString>{"100|listing.ipad", "200|money.refunds"}));
    EXPECT_EQ(c.d().subjects, (QMap<QString, QStringList>{{"100|conversion.country", {"DE", "FR"}}}));
    EXPECT_EQ(c.d().liveSeen, (QMap<QString, QString>{{"v1", "2025-03-01"}}));
    EXPECT_EQ(c.analyticsState(), (SyncController::StringMap{{"100", "requested"}}));
    EXPECT_EQ(c.analyticsRequestedOn(), (SyncController::StringMap{{"100", "2025-03-04"}}));
}

// A value of the wrong shape reads exactly like a missing one.
TEST_F(SyncControllerStartTest, MalformedValuesReadAsAbsent)
{
    // One stored value of the wrong shape, with the check that its getter gives the same as for a
    // missing key.
    struct Case
    {
        const char* key;
        QVariant value;
        std::function<void(const SyncController&)> check;
    };
    const QDateTime day = clock.now();
    // Nothing is converted: a date written as text is no date, and "12" is no number. In a
    // collection one element of the wrong type voids the whole: the bare "Sales" among the steps,
    // "yesterday" among the dates, the number 1 among the texts. That differs from a step that is
    // a map but lacks a field, which is skipped alone.
    const Case cases[] = {
        {"lastSyncedAt", "2025-03-05T10:00:00Z",
         [](const SyncController& c) {
             EXPECT_EQ(c.lastFull(), distantPast());
             EXPECT_EQ(c.lastSyncedAt(), std::nullopt);
         }},
        {"lastSyncSteps", QVariantList{QVariantMap{{"name", "Apps"}, {"detail", ""}, {"ok", true}}, "Sales"},
         [](const SyncController& c) { EXPECT_TRUE(c.steps().isEmpty()); }},
        {"lastSyncDuration", "12",
         [](const SyncController& c) { EXPECT_EQ(c.lastDuration(), std::nullopt); }},
        {"listingCheckTried", QVariantMap{{"100", day}, {"200", "yesterday"}},
         [](const SyncController& c) { EXPECT_TRUE(c.checkTried().isEmpty()); }},
        {"analyticsState", QVariantMap{{"100", "on"}, {"200", 1}},
         [](const SyncController& c) { EXPECT_TRUE(c.analyticsState().isEmpty()); }},
        {"suggestionSubjects", QVariantMap{{"100|x", "DE"}},
         [](const SyncController& c) { EXPECT_TRUE(c.d().subjects.isEmpty()); }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.key);
        store(entry.key, entry.value);
        // The check runs while the controller is alive. It is stopped before the key is removed,
        // so that each case starts with only its own bad value stored.
        entry.check(startController());
        stopController();
        settings->remove(entry.key);
        settings->sync();
    }
}

TEST_F(SyncControllerStartTest, DemoRunsReadNothingOfTheUsersOwn)
{
    // A key and a full set of user data are put in place first; without them the empty getters
    // below would prove nothing.
    key().save();
    store("dismissedSuggestions", QVariantList{"100|listing.ipad"});
    store("versionLiveSeen", QVariantMap{{"v1", "2025-03-01"}});
    store("analyticsState", QVariantMap{{"100", "requested"}});
    // What a real sync in the same home leaves behind; the demo's settings start as a copy.
    const QDateTime synced = clock.now().addSecs(-3600);
    store("lastSyncedAt", synced);
    store("lastQuickSyncAt", synced);
    store("lastSyncDuration", 42.5);
    store("lastSyncSteps", QVariantList{
                               QVariantMap{{"name", "Reviews"}, {"detail", "751 written reviews"}, {"ok", true}},
                               QVariantMap{{"name", "Analytics"}, {"detail", "Read; 1 waiting"}, {"ok", true}},
                           });
    store("listingCheckedAt", QVariantMap{{"100", synced}});
    store("listingCheckTried", QVariantMap{{"100", synced}});
    store("listingCheckProblem", QVariantMap{{"100", "No access"}});
    // The demo's own data, under app ids that the stored values don't use, so that anything coming
    // from the settings would stand out.
    const QMap<QString, QStringList> subjects{{"900000001|conversion.country", {"DE"}},
                                              {"900000002|listing.screenshotsLanguage", {"fr-FR"}}};
    const SyncController::StringMap analytics{{"900000001", "on"}, {"900000002", "on"}, {"900000003", "off"}};

    // Both kinds of demo give the same state but for one thing: a first run shows itself as not
    // connected. The saved key plays no part in either.
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun);
        const SyncController& c = startDemo(DemoStart{subjects, firstRun, analytics});
        EXPECT_TRUE(c.demo());
        EXPECT_TRUE(c.d().demo);
        EXPECT_EQ(c.status(), "Demo data · sync is off");
        EXPECT_EQ(c.connected(), !firstRun);
        EXPECT_TRUE(c.d().dismissed.isEmpty());
        EXPECT_TRUE(c.d().liveSeen.isEmpty());
        EXPECT_EQ(c.d().subjects, subjects);
        EXPECT_EQ(c.analyticsState(), analytics);
        // Worked out from the analytics map and not read from the settings: only 900000003 is
        // "off", so it alone gets a date, the current day by the fixture's clock.
        EXPECT_EQ(c.analyticsOffSince(), (SyncController::StringMap{{"900000003", todayKey(clock.now())}}));
        EXPECT_TRUE(c.analyticsRequestedOn().isEmpty());
        EXPECT_TRUE(c.steps().isEmpty());
        EXPECT_EQ(c.lastSyncedAt(), std::nullopt);
        EXPECT_EQ(c.lastUpdated(), std::nullopt);
        EXPECT_EQ(c.lastFull(), distantPast());
        EXPECT_EQ(c.lastDuration(), std::nullopt);
        EXPECT_TRUE(c.checkedAt().isEmpty());
        EXPECT_TRUE(c.checkTried().isEmpty());
        EXPECT_TRUE(c.checkProblem().isEmpty());
        // This getter also takes the last full sync into account, so an empty answer shows that
        // neither the stored check nor the stored sync came through.
        EXPECT_EQ(c.listingCheckedAt("100"), std::nullopt);
    }
}

TEST_F(SyncControllerStartTest, AnUnreadableKeyringStartsNotConnectedAndSaysWhy)
{
    key().save();
    // The read fails with an error whose text speaks of a locked collection, but the store isn't
    // set to locked. The status therefore stays "Not connected": the wording of an error doesn't
    // make the keyring count as locked.
    memoryStore()->setFailure(QStringLiteral("Cannot get secrets from a locked collection"));

    ::testing::internal::CaptureStdout();
    // The output is captured around the start alone, since that is when the key is read and the
    // reason printed.
    const SyncController& c = startController();
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.status(), "Not connected");
    EXPECT_NE(printed.find("Sync: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("locked collection"), std::string::npos) << printed;
    // The reason is printed, but no part of the key file's header may appear with it.
    EXPECT_EQ(printed.find("PRIVATE KEY"), std::string::npos);
}

// A locked keyring is read once, said as such, and not taken for a missing key.
TEST_F(SyncControllerStartTest, ALockedKeyringIsReadOnceAndSaidSo)
{
    key().save();
    memoryStore()->setLocked(true);
    // Counted as a difference, so that reads made before the start don't matter.
    const int readsBefore = memoryStore()->reads();

    ::testing::internal::CaptureStdout();
    SyncController& c = startController();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Unlocked before the checks, yet the controller still reports it locked: it keeps what it
    // learned at the start until it is told to ask again.
    memoryStore()->setLocked(false);

    // One read, because another one could bring up a second unlock prompt.
    EXPECT_EQ(memoryStore()->reads() - readsBefore, 1);
    EXPECT_FALSE(c.connected());
    EXPECT_TRUE(c.keyringLocked());
    EXPECT_EQ(c.status(), "Your keyring is locked. Unlock it to sync.");
    EXPECT_NE(printed.find("locked"), std::string::npos) << printed;

    // Unlocked by now: asking again connects.
    c.retryLockedKeyring();
    EXPECT_TRUE(c.connected());
    EXPECT_FALSE(c.keyringLocked());
    EXPECT_EQ(c.status(), "Not synced yet");
}

TEST_F(SyncControllerStartTest, SettersNotifyOnlyOnChangeExceptTheFourThatAlwaysDo)
{
    SyncController& c = startController();
    // One counter for each signal. Setting the current value again must leave some at 0 and raise
    // others, so the numbers tell the two kinds of setter apart.
    int status = 0, openRequest = 0, steps = 0, rates = 0, derived = 0, checkedAt = 0;
    QObject::connect(&c, &SyncController::statusChanged, [&] { ++status; });
    QObject::connect(&c, &SyncController::openRequestChanged, [&] { ++openRequest; });
    QObject::connect(&c, &SyncController::stepsChanged, [&] { ++steps; });
    QObject::connect(&c, &SyncController::ratesChanged, [&] { ++rates; });
    QObject::connect(&c, &SyncController::dChanged, [&] { ++derived; });
    QObject::connect(&c, &SyncController::checkedAtChanged, [&] { ++checkedAt; });

    c.setStatus(c.status());
    // Three sets, two signals: repeating the same destination is silent, while the same app
    // without a tab counts as a change.
    c.setOpenRequest(Destination{SidebarItem::app("100"), AppTab::usage});
    c.setOpenRequest(Destination{SidebarItem::app("100"), AppTab::usage});
    c.setOpenRequest(Destination{SidebarItem::app("100"), std::nullopt});
    // These setters are handed the value they already hold and signal all the same, once each.
    c.setSteps(c.steps());
    c.setRates(c.rates());
    c.setD(c.d());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(openRequest, 2);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(rates, 1);
    EXPECT_EQ(derived, 1);

    // The listing-check dictionaries write their key on every set, changed or not.
    const SyncController::DateMap checked{{"100", clock.now()}};
    c.setCheckedAt(checked);
    // The key is removed behind the controller's back. Setting the same map again brings it back,
    // though the signal count stays at 1; a setter that returned early on an equal value would
    // leave the key missing.
    settings->remove("listingCheckedAt");
    settings->sync();
    c.setCheckedAt(checked);
    EXPECT_EQ(checkedAt, 1);
    // A new Settings object, so that the comparison is with what is stored and not with what the
    // controller holds.
    Settings reread;
    EXPECT_EQ(reread.dictionary("listingCheckedAt"), (QVariantMap{{"100", clock.now()}}));
}

} // namespace
} // namespace qf
