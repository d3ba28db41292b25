#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "support/RecordingNotifier.h"
#include "sync/SyncController.h"

#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace qf {
namespace {

using test::ControllerFixture;
using Post = test::RecordingNotifier::Post;

NewsItem item(const QString& id, NewsItem::Kind kind = NewsItem::Kind::review)
{
    return NewsItem{id, kind, "text of " + id, std::nullopt, std::nullopt};
}

QSet<QString> asSet(const std::optional<QVariantList>& list)
{
    QSet<QString> set;
    for (const QVariant& entry : list.value_or(QVariantList()))
        set.insert(entry.toString());
    return set;
}

// A controller whose recomputes publish the news the test sets, with "notify" on and the
// notifications recorded.
class SyncControllerDigestTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        settings->setValue("notify", true);
        settings->sync();
        computation = [this](Derived value, ModelContext&, Settings&) {
            const std::lock_guard lock(newsMutex);
            value.news = news;
            return value;
        };
    }

    void setNews(const QList<NewsItem>& items)
    {
        const std::lock_guard lock(newsMutex);
        news = items;
    }

    // Publishes `items` through a recompute, which ends with the digest decision.
    void publish(SyncController& c, const QList<NewsItem>& items)
    {
        setNews(items);
        ASSERT_TRUE(test::runToEnd(c.recompute()));
    }

    void addApp()
    {
        context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
        context->save();
    }

    QSet<QString> notifiedIDs() const { return asSet(Settings().list("notifiedIDs")); }

    test::NotificationRecorder recorder;
    std::mutex newsMutex;
    QList<NewsItem> news;
};

// Before the first sync the store is empty and so is the news; the baseline waits for a store
// with apps, and only what comes after it is told.
TEST_F(SyncControllerDigestTest, TheBaselineWaitsForAppsThenNewItemsArePosted)
{
    SyncController& c = startController();
    publish(c, {});
    EXPECT_FALSE(Settings().contains("notifiedIDs"));

    addApp();
    publish(c, {item("a"), item("b")});
    EXPECT_TRUE(recorder.posts().isEmpty());
    EXPECT_EQ(notifiedIDs(), (QSet<QString>{"a", "b"}));
    EXPECT_FALSE(Settings().contains("lastNotifiedAt"));

    publish(c, {item("c"), item("a"), item("d"), item("b"), item("e")});
    ASSERT_EQ(recorder.posts().size(), 1);
    EXPECT_EQ(recorder.posts().front(),
              (Post{"digest", "Quillfen: 3 things since your last look", "text of c\ntext of d"}));
    EXPECT_EQ(notifiedIDs(), (QSet<QString>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Settings().date("lastNotifiedAt"), clock.now());

    // Items that left the news stay notified.
    publish(c, {item("c")});
    EXPECT_EQ(notifiedIDs(), (QSet<QString>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(recorder.posts().size(), 1);
}

TEST_F(SyncControllerDigestTest, ABaselineOfNoNewsIsStillABaseline)
{
    addApp();
    SyncController& c = startController();
    publish(c, {});
    EXPECT_EQ(Settings().list("notifiedIDs"), QVariantList{});

    publish(c, {item("a")});
    ASSERT_EQ(recorder.posts().size(), 1);
    EXPECT_EQ(recorder.posts().front(), (Post{"digest", "Quillfen", "text of a"}));
}

// One second short of 72,000 nothing is posted or stored; at 72,000 the same items go out.
TEST_F(SyncControllerDigestTest, DigestsAreSpacedTwentyHoursApart)
{
    addApp();
    settings->setValue("notifiedIDs", QVariantList{"a"});
    settings->setValue("lastNotifiedAt", clock.now().addSecs(-71999));
    settings->sync();
    SyncController& c = startController();

    publish(c, {item("a"), item("b")});
    EXPECT_TRUE(recorder.posts().isEmpty());
    EXPECT_EQ(notifiedIDs(), QSet<QString>{"a"});

    clock.advance(1);
    publish(c, {item("a"), item("b")});
    ASSERT_EQ(recorder.posts().size(), 1);
    EXPECT_EQ(recorder.posts().front(), (Post{"digest", "Quillfen", "text of b"}));
    EXPECT_EQ(Settings().date("lastNotifiedAt"), clock.now());
}

// A date ahead of now, from a clock that was wrong, is replaced by now: nothing is posted then,
// and the digest waits one spacing from now rather than until that date.
TEST_F(SyncControllerDigestTest, AFutureLastNotifiedAtIsReplacedByNow)
{
    addApp();
    settings->setValue("notifiedIDs", QVariantList{"a"});
    settings->setValue("lastNotifiedAt", clock.now().addDays(400));
    settings->sync();
    SyncController& c = startController();

    publish(c, {item("b")});
    EXPECT_TRUE(recorder.posts().isEmpty());
    EXPECT_EQ(Settings().date("lastNotifiedAt"), clock.now());
    EXPECT_EQ(notifiedIDs(), QSet<QString>{"a"});

    clock.advance(72000);
    publish(c, {item("b")});
    EXPECT_EQ(recorder.posts().size(), 1);
}

// A kind switched off keeps its items unnotified; once it is on again they are told.
TEST_F(SyncControllerDigestTest, KindSwitchesHoldTheirItemsBack)
{
    addApp();
    settings->setValue("notifiedIDs", QVariantList{});
    settings->setValue("notify.money", false);
    settings->setValue("notify.review", "not a boolean");
    settings->sync();
    SyncController& c = startController();
    const QList<NewsItem> items{item("m", NewsItem::Kind::money), item("r", NewsItem::Kind::review)};

    publish(c, items);
    ASSERT_EQ(recorder.posts().size(), 1);
    EXPECT_EQ(recorder.posts().back().body, "text of r");
    EXPECT_EQ(notifiedIDs(), QSet<QString>{"r"});

    settings->setValue("notify.money", true);
    settings->setValue("lastNotifiedAt", clock.now().addSecs(-72000));
    settings->sync();
    publish(c, items);
    ASSERT_EQ(recorder.posts().size(), 2);
    EXPECT_EQ(recorder.posts().back().body, "text of m");
}

// With "notify" off or in a demo nothing is posted and nothing stored, not even a baseline.
TEST_F(SyncControllerDigestTest, NothingHappensWhenSwitchedOffOrInADemo)
{
    addApp();
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "switched off");
        settings->setValue("notify", demo);
        settings->sync();
        SyncController& c = demo ? startDemo(DemoStart{}) : startController();
        publish(c, {item("a")});
        publish(c, {item("a"), item("b")});
        EXPECT_TRUE(recorder.posts().isEmpty());
        EXPECT_FALSE(Settings().contains("notifiedIDs"));
    }
}

} // namespace
} // namespace qf
