/*
 * Checks how buildNews turns a Derived and the stored reviews, names and daily rows into news
 * items, and which of them land in the attention list. The fixture collects the rows, and build()
 * runs buildNews at the fixed time kNow, so a test can add rows and build again. Attention also
 * depends on the IDs saved under the attentionSeen setting, which carry over from one build to the
 * next within a test. An item's ID is thus what tells old news from new.
 */
#include "derived/NewsBuilder.h"
#include "insight/Formatters.h"
#include "platform/Locale.h"
#include "platform/Settings.h"
#include "store/StoreTestSupport.h"
#include "support/TempHome.h"

#include <QDate>
#include <QVariantList>

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(20, 0), Qt::UTC); // 2025-03-05 in California

// Returns a copy of the first match, so the result stays valid after the list is gone; no match
// gives std::nullopt.
std::optional<NewsItem> itemWith(const QList<NewsItem>& news, const QString& id)
{
    for (const NewsItem& item : news) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

QStringList idsOf(const QList<NewsItem>& news)
{
    QStringList ids;
    for (const NewsItem& item : news)
        ids.append(item.id);
    return ids;
}

// The title has no final period because the news text adds one. Progress and dismissals refer to
// the suggestion by app ID and key, as in "1|money.refunds".
Suggestion moneySuggestion(const QString& key)
{
    Suggestion s;
    s.kind = Suggestion::Kind::money;
    s.key = key;
    s.title = "Refunds are high";
    s.score = 1;
    return s;
}

class NewsBuilderTest : public ::testing::Test
{
protected:
    // Takes d by value, so the caller's Derived stays unchanged and can be built again. The
    // Settings object is new on each call and picks up what an earlier build saved. Passing false
    // for mayWrite keeps the run from saving a baseline.
    Derived build(Derived d, bool mayWrite = true)
    {
        Settings settings;
        buildNews(d, reviews, names, breakdowns, settings, kNow, mayWrite);
        return d;
    }

    void review(const QString& id, const QString& app, const QString& day, qint64 rating)
    {
        reviews.push_back(std::make_shared<CustomerReview>(id, app, day, rating, "DEU", "Slow", "Too slow"));
    }
    // For the version metrics the key is the app version, which is where the "2.0" in the crash
    // texts comes from.
    void row(const QString& app, const QString& day, const QString& metric, qint64 count, const QString& key = "2.0")
    {
        breakdowns.push_back(std::make_shared<DailyBreakdown>(app, day, metric, key, count));
    }

    // Being the first member, it is created before the others and destroyed after them. GoogleTest
    // makes a new fixture for each test, so saved settings do not leak from one to the next.
    test::TempHome home;
    Rows<CustomerReview> reviews;
    Rows<DailyBreakdown> breakdowns;
    QMap<QString, QString> names{{"1", "Ledger"}};
};

TEST_F(NewsBuilderTest, LowStarReviewsOfTheLastTwoWeeks)
{
    // With today at 2025-03-05 the window reaches back 14 days: r1 on 02-19 is just inside, r3 on
    // 02-18 just outside. r2 is recent enough, but four stars are not a low rating.
    review("r1", "1", "2025-02-19", 3);
    review("r2", "1", "2025-03-05", 4);
    review("r3", "1", "2025-02-18", 1);
    review("r4", "9", "2025-03-01", 2);

    const Derived d = build({});
    EXPECT_EQ(idsOf(d.news), (QStringList{"review.r1", "review.r4"}));
    const NewsItem first = d.news.first();
    EXPECT_EQ(first.kind, NewsItem::Kind::review);
    EXPECT_EQ(first.text, "A 3★ review on Ledger: “Slow”, " + regionName("DE") + ".");
    EXPECT_EQ(first.appleID, "1");
    EXPECT_EQ(first.tab, AppTab::lifetime);
    EXPECT_TRUE(d.news.last().text.startsWith("A 2★ review on An app: ")) << "an app without a name";
}

TEST_F(NewsBuilderTest, CrashDaysAgainstTheUsualOfTheMonthBefore)
{
    struct Case
    {
        const char* app;
        qint64 crashes;
        qint64 prior; // spread over the 28 days before
        const char* latest;
        const char* ending; // none when no item
    };
    // a and d have no earlier crashes, and 5 make an item where 4 do not. b averages 56 / 28 = 2 a
    // day, and its 6 crashes are exactly three times that. c averages 60 / 28, about 2.14, so 6
    // falls short of three times the usual. e has many crashes, but its day is too old.
    const QList<Case> cases{
        {"a", 4, 0, "2025-03-04", nullptr},
        {"b", 6, 56, "2025-03-04", "usually about 2 a day."},
        {"c", 6, 60, "2025-03-04", nullptr},
        {"d", 5, 0, "2025-03-04", "usually none."},
        {"e", 9, 0, "2025-02-18", nullptr},
    };
    for (const Case& c : cases) {
        row(c.app, c.latest, "sessions.version", 100);
        row(c.app, c.latest, "crashes.version", c.crashes);
        if (c.prior > 0) {
            // The two halves lie on the first and last of the 28 days. If either were missed, the
            // average of c would drop to about 1.07 and it would wrongly get an item.
            row(c.app, shiftDay(QString(c.latest), -28), "crashes.version", c.prior / 2);
            row(c.app, shiftDay(QString(c.latest), -1), "crashes.version", c.prior - c.prior / 2);
        }
    }
    const Derived d = build({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        const auto item = itemWith(d.news, QString("crash.%1.%2").arg(c.app, c.latest));
        ASSERT_EQ(item.has_value(), c.ending != nullptr);
        if (!item)
            continue;
        EXPECT_EQ(item->text, QString("An app 2.0: %1 crashes on %2, %3")
                                  .arg(c.crashes)
                                  .arg(shortDate(c.latest), QString(c.ending)));
        EXPECT_EQ(item->tab, AppTab::usage);
    }
}

TEST_F(NewsBuilderTest, AnalyticsOffMomentsMoneyResultsAndTheDay)
{
    Derived d;
    // App 2 has been off since 02-13, too long ago for news, and app 3 has a recent day but is
    // "requested", not "off". That leaves app 1.
    d.analyticsState = {{"1", "off"}, {"2", "off"}, {"3", "requested"}};
    d.analyticsOffSince = {{"1", "2025-03-04"}, {"2", "2025-02-13"}, {"3", "2025-03-04"}};
    // The flag at the end decides: the moment marked true becomes news and the one marked false
    // does not.
    d.versionMoments = {{"v1|WAITING", "1", "Ledger 2.1 needs your answer.", true},
                        {"v1|REVIEW", "1", "Ledger 2.1 is in review.", false}};
    d.detected = {{"1", {moneySuggestion("money.refunds"), moneySuggestion("money.billing")}}};
    // The day progress began ends up in the item's ID, here 2025-03-05 minus 3 days = 2025-03-02.
    // money.billing has no progress, so its ID ends in a bare "|".
    d.progress = {{"1|money.refunds", {Suggestion::Progress::open, kNow.addDays(-3)}}};
    d.applyDismissals();
    // A result with a version reads "after 2.1"; one without falls back to "since" and its day.
    Brain::FixResult released;
    released.title = "Add keywords";
    released.day = "2025-02-20";
    released.version = "2.1";
    released.shortText = "downloads 10 → 14";
    Brain::FixResult own = released;
    own.title = "Answer reviews";
    own.version.reset();
    // Without a short text there is no outcome to report. It shares title and day with the first
    // result, so an item for it would show up as a repeated ID in the list below.
    Brain::FixResult unmeasured = released;
    unmeasured.shortText.reset();
    d.results = {{"1", {released, own, unmeasured}}};
    d.dayWhy = "The jump came mostly from Ledger in Germany.";
    // The last day with downloads, 2025-03-04, dates the day item. That item is about the whole
    // store, so it carries no app ID.
    d.countryDaily = {{"1", {{"DE", {{"2025-03-03", 4}, {"2025-03-04", 9}}}}}};

    const Derived built = build(d);
    EXPECT_EQ(idsOf(built.news), (QStringList{"moment.v1|WAITING", "analytics.1.2025-03-04",
                                              "money.1|money.refunds|2025-03-02", "money.1|money.billing|",
                                              "result.1|Add keywords|2025-02-20", "result.1|Answer reviews|2025-02-20",
                                              "day.2025-03-04"}));
    EXPECT_EQ(built.news[1].text, "Store analytics are off for Ledger. Turn them on from its Acquisition tab.");
    EXPECT_EQ(built.news[1].tab, AppTab::acquisition);
    EXPECT_EQ(built.news[2].text, "Ledger: Refunds are high.");
    EXPECT_EQ(built.news[4].text, "Result for Ledger: downloads 10 → 14 after 2.1.");
    EXPECT_EQ(built.news[5].text, "Result for Ledger: downloads 10 → 14 since " + shortDate("2025-02-20") + ".");
    EXPECT_EQ(built.news[6].text, shortDate("2025-03-04") + ": The jump came mostly from Ledger in Germany.");
    EXPECT_FALSE(built.news[6].appleID);

    // A hidden money suggestion makes no news; shown again, it does.
    d.dismissed = {"1|money.refunds"};
    // Changes to dismissed take effect through this call, so it is repeated after each one. The
    // detected suggestions survive it, which is why clearing the set brings the item back.
    d.applyDismissals();
    EXPECT_FALSE(itemWith(build(d).news, "money.1|money.refunds|2025-03-02"));
    d.dismissed.clear();
    d.applyDismissals();
    EXPECT_TRUE(itemWith(build(d).news, "money.1|money.refunds|2025-03-02"));
}

// Nothing is new on the first run with apps; a run over an empty store takes no baseline.
TEST_F(NewsBuilderTest, AttentionStartsFromTheFirstRunWithApps)
{
    Derived d;
    d.analyticsState = {{"1", "off"}};
    d.analyticsOffSince = {{"1", "2025-03-04"}};
    review("r1", "1", "2025-03-04", 1);
    review("r2", "1", "2025-03-03", 2);

    // With no names there are no apps, so the reviews still make news but nothing is recorded as
    // seen, and attention equals the full news list.
    names.clear();
    Derived built = build(d);
    EXPECT_FALSE(Settings().contains("attentionSeen")) << "no apps stored yet";
    EXPECT_EQ(built.attention, built.news);

    names = {{"1", "Ledger"}};
    built = build(d, false);
    EXPECT_FALSE(Settings().contains("attentionSeen")) << "a run that missed rows takes no baseline";

    // The first complete run saves the IDs of its three items as the baseline, and so none of them
    // asks for attention.
    built = build(d);
    ASSERT_EQ(built.news.size(), 3);
    EXPECT_EQ(Settings().value("attentionSeen"), QVariant(QVariantList{"review.r1", "review.r2", "analytics.1.2025-03-04"}));
    EXPECT_TRUE(built.attention.isEmpty());

    // r3 is the one ID missing from the saved list; the three older items remain news but no
    // longer need attention.
    review("r3", "1", "2025-03-05", 2);
    built = build(d);
    EXPECT_EQ(idsOf(built.attention), QStringList{"review.r3"});

    // In demo mode attention ignores the saved IDs and again equals the news, including items
    // already seen. Comparing the file's bytes shows that such a run leaves the saved settings as
    // they were.
    const QByteArray before = test::fileBytes(home.file("settings.json"));
    Derived demo = d;
    demo.demo = true;
    built = build(demo);
    EXPECT_EQ(built.attention, built.news);
    EXPECT_EQ(test::fileBytes(home.file("settings.json")), before);
}

} // namespace
} // namespace qf
