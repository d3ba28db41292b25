#include "derived/ComputeDerived.h"
#include "insight/News.h"
#include "platform/SettingsWriteQueue.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "sync/SyncController.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

using SyncControllerWipeTest = test::ControllerFixture;
using test::Started;

// A computation of the old team is still running when the user connects another team with
// replacing: the wipe waits for it, so nothing of the old team comes back after the wipe.
TEST_F(SyncControllerWipeTest, AWipeWaitsForARunningComputation)
{
    settings->setValue("dataIssuerID", "team-A");
    settings->setValue("versionsKnown", QVariantList{"v-earlier"});
    settings->sync();
    context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
    auto version = std::make_shared<AppVersion>("v-old", "100", "1.0", "READY_FOR_SALE");
    version->createdDate = clock.now().addDays(-30);
    context->insert(version);
    context->save();
    key("team-A").save();

    // The old team's suggestion while its app is stored; a computation asked to hold waits at
    // the gate after its reads.
    struct Shared
    {
        std::atomic<bool> oldTeam = true;
        std::atomic<bool> hold = false;
        std::atomic<bool> held = false;
        test::Gate gate;
    };
    const auto shared = std::make_shared<Shared>();
    computation = [shared](Derived value, ModelContext& store, Settings& own) {
        DerivedRunOptions options;
        options.editFindings = [shared](QList<Finding>& findings) {
            const bool oldTeam = shared->oldTeam;
            if (shared->hold.exchange(false)) {
                shared->held = true;
                shared->gate.wait();
            }
            findings.clear();
            if (oldTeam) {
                Suggestion s;
                s.key = "conversion.country";
                s.title = "Germany opens the page but rarely downloads";
                s.score = 1;
                s.subject = {"DE"};
                findings.append({"100", {s}});
            }
        };
        computeDerived(value, store, own, options);
        return value;
    };
    SyncController& c = startController();
    ASSERT_TRUE(c.d().subjects.contains("100|conversion.country"));
    ASSERT_TRUE(c.d().liveSeen.contains("v-old"));
    int rates = 0;
    QObject::connect(&c, &SyncController::ratesChanged, [&] { ++rates; });

    shared->hold = true;
    const Started heldRun(c.recompute());
    ASSERT_TRUE(test::spinUntil([&] { return shared->held.load(); }));
    c.connect(key("team-B"), true);
    shared->oldTeam = false;
    shared->gate.open();
    ASSERT_TRUE(test::spinUntil([&] { return rates >= 2 && pipeline.runs() == 1 && test::idle(c); }));
    ASSERT_TRUE(heldRun.done());

    EXPECT_EQ(container->makeContext()->count(Query<SuggestionRecord>()), 0);
    const Settings reread;
    EXPECT_EQ(reread.string("dataIssuerID"), "team-B");
    EXPECT_FALSE(reread.value("versionsKnown").toStringList().contains("v-old"));
    EXPECT_FALSE(reread.value("versionLiveSeen").toMap().contains("v-old"));
    EXPECT_FALSE(reread.value("suggestionSubjects").toMap().contains("100|conversion.country"));
    EXPECT_TRUE(c.d().subjects.isEmpty());
    EXPECT_TRUE(c.d().liveSeen.isEmpty());
}

// The old team's seen markers are still on their way to the settings file (a slow disk) when
// the wipe clears it: none of them lands in the new team's file, in memory or on disk.
TEST_F(SyncControllerWipeTest, TheOldTeamsMarkersOnTheirWayStayOut)
{
    settings->setValue("dataIssuerID", "team-A");
    settings->sync();
    context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
    context->save();
    key("team-A").save();
    SyncController& c = startController();
    ASSERT_TRUE(test::spinUntil([&] { return test::idle(c); }));

    SettingsWriteQueue::setWriteDelayForTesting(200);
    const std::shared_ptr<void> restore(nullptr, [](void*) { SettingsWriteQueue::setWriteDelayForTesting(0); });
    const QString file = settings->filePath();
    // The first goes to the worker at once and waits there; the later ones wait in the queue.
    SettingsWriteQueue::store(file, "portfolioSeenDay", "2025-03-01");
    SettingsWriteQueue::storeTogether(file, {{"milestonesSeen", SettingsWriteQueue::ready(QStringList{"money.10"})},
                                             {"resultsSeen", SettingsWriteQueue::ready(QStringList{"100|Name|2025-03-01"})}});
    News::AppSeen seen;
    seen.at.insert("100", clock.now());
    seen.reviews.insert("old-review");
    seen.queueSave(file);

    c.connect(key("team-B"), true);
    SettingsWriteQueue::waitForWrites();

    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(text.readAll()).object();
    const Settings reread;
    for (const char* key : {"portfolioSeenDay", "milestonesSeen", "resultsSeen", "appSeenAt", "appSeenReviews"}) {
        EXPECT_FALSE(written.contains(QLatin1String(key))) << key << " in the file";
        EXPECT_FALSE(reread.contains(QLatin1String(key))) << key << " read back";
    }
    EXPECT_EQ(reread.string("dataIssuerID"), "team-B");
}

} // namespace
} // namespace qf
