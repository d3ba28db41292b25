/*
 * Checks the subscriptions tool by its JSON answer. Each test stores daily subscription rows and
 * event rows, then calls the tool through the fixture's run, which saves the context, starts the
 * controller on first use and reads the answer's text back as an object. Active counts and the
 * revenue estimate come from the newest day, the start count from the first day that has rows
 * inside the window, and events are summed over the whole window. The remaining tests cover the
 * cap on groups, the split by app and the answers when there is nothing to count.
 */
#include "StoreToolHarness.h"

namespace qf {
namespace {

using namespace test;

class SubscriptionsToolTest : public StoreToolFixture
{
protected:
    // The defaults give one US row in USD for app 100, so a test spells out just what it varies.
    // The product ID is derived from the name, which means equal names in two apps also share an
    // ID. The stored row is returned so that further counts can be set on it before the next run
    // saves the context.
    std::shared_ptr<SubscriptionDay> day(const QString& day, const QString& name, qint64 active, double mrr = 0,
                                         const QString& country = "US", const QString& currency = "USD",
                                         const QString& appleID = "100")
    {
        return add<SubscriptionDay>(appleID, day, "sub." + name, name, country, currency, active, 0, 0, 0, 0, mrr);
    }
    // Product and country are fixed because the tests tell events apart by day, name, reason and
    // quantity alone.
    void event(const QString& day, const QString& name, const QString& reason, qint64 quantity,
               const QString& appleID = "100")
    {
        add<SubscriptionEvent>(appleID, day, "sub.Pro", "Pro", name, reason, "", "", "US", quantity);
    }
    StoreToolOutcome subscriptions(const QJsonObject& arguments = {}, const std::optional<QString>& app = std::nullopt)
    {
        return run(MCP::subscriptionsTool, arguments, app);
    }
};

TEST_F(SubscriptionsToolTest, ChecksGroupByAndSaysWhenThereIsNoData)
{
    // A value outside the allowed set must give a tool error whose text names the accepted ones.
    const StoreToolOutcome wrong = subscriptions({{"group_by", "territory"}});
    EXPECT_TRUE(wrong.error);
    EXPECT_EQ(wrong.text, "group_by is product or country.");
    // An event alone is not enough: without a daily row the answer is still just the note.
    event("2024-03-31", "Subscribe", "", 3);
    EXPECT_EQ(subscriptions().object,
              (QJsonObject{{"note", "No subscription reports yet: Apple sends them only for apps that sell subscriptions."}}));
}

// The newest row is 2024-03-31, so the default 30 days open on 2024-03-02. The first row inside
// them is on 2024-03-20, and that day becomes the reported start.
TEST_F(SubscriptionsToolTest, CountsTheNewestDayAndTheFirstDayOfThePeriod)
{
    addApp("100", "Quill");
    // Rows on the last 12 of 30 days only.
    day("2024-03-20", "Pro", 40);
    day("2024-03-20", "Lite", 8); // only on the start day
    day("2024-03-25", "Pro", 999, 999); // between: counted nowhere
    auto newest = day("2024-03-31", "Pro", 50, 120.5);
    newest->trials = 3;
    newest->paidOffers = 2;
    newest->billingRetry = 1;
    newest->gracePeriod = 4;
    day("2024-03-31", "Pro", 5, 10, "DE", "EUR"); // no rate
    day("2024-03-31", "Pro", 1, 0, "JP", "JPY");  // nothing to convert
    day("2024-02-20", "Pro", 7);                  // before the window
    event("2024-03-02", "Cancel", "", 2);         // the window's first day
    event("2024-03-10", "Cancel", "Price increase", 1);
    event("2024-03-11", "Canceled Trial", "Billing issue", 4);
    event("2024-03-12", "Subscribe", "Billing issue", 6);
    event("2024-03-01", "Cancel", "", 100);       // before the window

    const QJsonObject result = subscriptions().object;
    EXPECT_EQ(result.value("period").toObject(), (QJsonObject{{"from", "2024-03-20"}, {"to", "2024-03-31"}}));
    // Active is 50 + 5 + 1 = 56 over the three rows of the newest day, and the start is 40 + 8 =
    // 48. The estimate holds the USD row's 120.5 alone, as the EUR amount has no rate.
    EXPECT_EQ(result.value("total").toObject(),
              (QJsonObject{{"active", 56}, {"active_at_start", 48}, {"free_trials", 3}, {"paid_offers", 2},
                           {"billing_retry", 1}, {"grace_period", 4}, {"mrr_estimate", 120.5}}));
    // JPY is not listed: its amount is 0, so nothing was left out of the estimate.
    EXPECT_EQ(result.value("unconverted").toArray(), QJsonArray({"EUR"}));
    EXPECT_EQ(result.value("events").toObject(),
              (QJsonObject{{"Cancel", 3}, {"Canceled Trial", 4}, {"Subscribe", 6}}));
    // An empty reason is reported as Unknown. Billing issue stays at 4 because the 6 Subscribe
    // events carry that reason without being cancellations.
    EXPECT_EQ(result.value("cancellation_reasons").toObject(),
              (QJsonObject{{"Unknown", 2}, {"Price increase", 1}, {"Billing issue", 4}}));
    const QJsonArray groups = result.value("groups").toArray();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].toObject().value("product"), "Quill › Pro");
    // A product that has rows on the start day alone keeps its group, with zeros for the newest
    // day.
    EXPECT_EQ(groups[1].toObject(),
              (QJsonObject{{"product", "Quill › Lite"}, {"active", 0}, {"active_at_start", 8}, {"free_trials", 0},
                           {"paid_offers", 0}, {"billing_retry", 0}, {"grace_period", 0}, {"mrr_estimate", 0}}));
    EXPECT_EQ(result.value("currency"), "USD");
    EXPECT_TRUE(result.value("note").toString().startsWith("active and mrr_estimate are on the newest day"));

    // Countries are ordered by active count: 50, 5 and 1.
    EXPECT_EQ(fieldsOf(subscriptions({{"group_by", "country"}}).object.value("groups"), "country"),
              QStringList({"US", "DE", "JP"}));
}

TEST_F(SubscriptionsToolTest, OneDayOfDataCountsAsBothStartAndNewest)
{
    day("2024-03-31", "Pro", 9);
    EXPECT_EQ(subscriptions().object.value("total").toObject().value("active_at_start"), 9);
    EXPECT_EQ(subscriptions().object.value("total").toObject().value("active"), 9);
}

// Fifty plans with 10 to 59 active, plus one with 1 active in the other app, make 51 groups, one
// more than the answer lists.
TEST_F(SubscriptionsToolTest, KeepsTheFiftyLargestGroupsAndAppsApart)
{
    addApp("100", "Quill");
    addApp("200", "Ink");
    for (int i = 0; i < 50; ++i)
        day("2024-03-31", QString("Plan %1").arg(i, 2, 10, QChar('0')), 10 + i);
    day("2024-03-31", "Plan 00", 1, 0, "US", "USD", "200"); // the smallest, and another app's
    const QJsonObject result = subscriptions().object;
    const QStringList products = fieldsOf(result.value("groups"), "product");
    ASSERT_EQ(products.size(), 50);
    EXPECT_EQ(products.first(), "Quill › Plan 49");
    EXPECT_EQ(products.last(), "Quill › Plan 00");
    EXPECT_FALSE(products.contains("Ink › Plan 00"));
    // The total is taken before the cap: 1725 for the fifty plans plus 1 for the group that was
    // dropped.
    EXPECT_EQ(result.value("total").toObject().value("active"), (10 + 59) * 50 / 2 + 1);
    EXPECT_EQ(fieldsOf(subscriptions({}, "200").object.value("groups"), "product"), QStringList({"Ink › Plan 00"}));
}

} // namespace
} // namespace qf
