/*
 * Checks the rules that turn sales and subscription rows into advice about refunds, price
 * increases and failed payments. Small builders place rows by their distance back from one fixed
 * last day, and money() hands them to Brain::suggestMoney for a single app. The tests then read
 * the key, score, wording, steps and comparison of what comes back, using find() where one
 * suggestion must be picked by key. Results hang on two adjoining periods of equal length, so the
 * day numbers decide on which side a row counts. Several tests set an input that fires beside one
 * that just misses.
 */
#include "rules/MoneyRules.h"

#include "store/DayKey.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kLast = QStringLiteral("2025-03-28");
const QString kApp = QStringLiteral("1");

// Counts backwards, so a larger number is an earlier day: day(0) is 2025-03-28, day(13) is
// 2025-03-15, and day(-1) lies one day after the last.
QString day(qint64 back)
{
    return shiftDay(kLast, -back);
}

// Refunded units come on top of the units given: 198 units with 2 refunds read as 200 purchases in
// the expected texts. Proceeds of 0 make a row free, which keeps it out of the purchase count.
std::shared_ptr<SalesRow> sale(const QString& on, qint64 units, double proceeds, qint64 refunds = 0,
                               const QString& product = QStringLiteral("Pro"))
{
    auto row = std::make_shared<SalesRow>(kApp, on, QStringLiteral("1.0"), QStringLiteral("IA1"), QStringLiteral("USD"),
                                          units, proceeds);
    row->refundUnits = refunds;
    // Refunded money is negative, and the amount stays at -1 however many units came back. The
    // expected rates follow from the units.
    row->refundProceeds = refunds > 0 ? -1.0 : 0.0;
    row->productName = product;
    return row;
}

std::shared_ptr<SubscriptionEvent> event(const QString& on, const QString& name, const QString& reason, qint64 quantity)
{
    return std::make_shared<SubscriptionEvent>(kApp, on, QStringLiteral("sub"), QStringLiteral("Monthly"), name, reason,
                                               QString(), QString(), QStringLiteral("US"), quantity);
}

// Sales over 14 days: one-week periods, earlier day(13)…day(7), recent day(6)…day(0).
Rows<SalesRow> twoWeeksOfSales()
{
    // One row at either end is enough: day(13) to day(0) spans 14 days, the shortest span that
    // gives periods. Neither row has refunds, so the subscription rules can be tested without
    // refund advice beside them.
    return {sale(day(13), 100, 50), sale(day(0), 100, 50)};
}

// The sales end on the last day with an update row, which is no purchase.
QList<Suggestion> money(Rows<SalesRow> sales, const Rows<SubscriptionEvent>& events = {},
                        const Rows<SubscriptionDay>& days = {})
{
    // Fixes the end of the span. In the Refunds test the newest row passed in is day(2); without
    // this one, day(13) to day(2) would cover 12 days, too few for two periods.
    sales.push_back(sale(kLast, 3, 0));
    return Brain::suggestMoney(sales, events, days, {{kApp, "Skyline"}}, kUS).value(kApp);
}

// The pointer leads into the list passed in, so the list must outlive it; nullptr means that no
// suggestion has the key. Callers that read through the pointer keep the list in a variable first.
const Suggestion* find(const QList<Suggestion>& suggestions, const char* key)
{
    for (const Suggestion& suggestion : suggestions) {
        if (suggestion.key == QLatin1String(key))
            return &suggestion;
    }
    return nullptr;
}

// A period is half the span, rounded down to whole weeks and capped at 4. A span of 55 days holds
// three full pairs of weeks (42 days) but not four (56), so it gives 3; 400 days still give 4.
TEST(MoneyRulesTest, PeriodsFromTheSpanOfSales)
{
    const struct {
        qint64 span;
        int weeks;
        const char* phrase;
        const char* before;
        const char* after;
    } cases[] = {
        {14, 1, "the last week", "Week before", "Last week"},
        {27, 1, "the last week", "Week before", "Last week"},
        {28, 2, "the last 2 weeks", "2 weeks before", "Last 2 weeks"},
        {55, 3, "the last 3 weeks", "3 weeks before", "Last 3 weeks"},
        {56, 4, "the last 4 weeks", "4 weeks before", "Last 4 weeks"},
        {400, 4, "the last 4 weeks", "4 weeks before", "Last 4 weeks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        // Both end days belong to the span, so 14 days start at day(13), not day(14).
        const auto periods = moneyPeriods(day(c.span - 1), kLast);
        ASSERT_TRUE(periods);
        EXPECT_EQ(periods->weeks, c.weeks);
        EXPECT_EQ(periods->phrase, QString::fromUtf8(c.phrase));
        EXPECT_EQ(periods->beforeLabel, QString::fromUtf8(c.before));
        EXPECT_EQ(periods->afterLabel, QString::fromUtf8(c.after));
        // The periods touch without sharing a day. With 2 weeks, the recent one runs from day(13)
        // to day(0) and the earlier one from day(27) to day(14).
        EXPECT_EQ(periods->recentFirst, day(7 * c.weeks - 1));
        EXPECT_EQ(periods->earlierLast, day(7 * c.weeks));
        EXPECT_EQ(periods->earlierFirst, day(14 * c.weeks - 1));
    }
    // From day(12) the span is 13 days, one short of two full weeks, so there are no periods at
    // all.
    EXPECT_FALSE(moneyPeriods(day(12), kLast));
}

// The rows would make a strong case, with refunds going from 2 of 202 to 30 of 230 and 60 people
// leaving over the price. What is missing is the fourteenth day. The rows already reach day(0), so
// the test calls Brain::suggestMoney without the helper's extra row.
TEST(MoneyRulesTest, ThirteenDaysOfSalesGiveNothing)
{
    const Rows<SalesRow> sales{sale(day(12), 200, 50, 2), sale(day(0), 200, 50, 30)};
    const Rows<SubscriptionEvent> events{event(day(1), "Cancel", "Price increase", 60),
                                         event(day(10), "Cancel", "Other", 10)};
    EXPECT_TRUE(Brain::suggestMoney(sales, events, {}, {}, kUS).isEmpty());
}

TEST(MoneyRulesTest, Refunds)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // 2 of 200 earlier, 12 of 200 recent; a free row is no purchase.
    const QList<Suggestion> suggestions = money({sale(day(13), 198, 100, 2), sale(day(3), 188, 100, 12),
                                                 sale(day(2), 5000, 0)});
    // Counting the 5,000 free units would swell the recent side to 5,200 purchases and sink its
    // rate from 6% to about 0.2%, so no advice would be expected.
    ASSERT_EQ(suggestions.size(), 1);
    const Suggestion& refunds = suggestions[0];
    EXPECT_EQ(refunds.key, QStringLiteral("money.refunds"));
    EXPECT_EQ(refunds.title, QStringLiteral("More buyers asked for their money back: 1% → 6% of purchases"));
    // The rate goes from 0.01 to 0.06, so the first factor is 1 - 1/6, or 5/6, and the score about
    // 4.267. The tolerance leaves room for the rounded 2.7199.
    EXPECT_NEAR(refunds.score, (1 - 1.0 / 6) * 2.7199 + 2, 0.001);
    EXPECT_EQ(refunds.detail, QStringLiteral("In the last week, 12 of 200 purchases were refunded, against 2 of 200 "
                                             "before. Apple doesn't say why people ask; often the purchase wasn't what "
                                             "they expected, or they bought it by mistake."));
    EXPECT_EQ(refunds.next, QStringLiteral("Make clear what Pro unlocks before people buy it."));
    // The next check falls seven days after the last sales day, Mar 28, and does not follow the
    // test clock.
    EXPECT_EQ(refunds.alternative, QStringLiteral("If most refunds came from a few days, it may pass by itself: "
                                                  "Quillfen checks again on Apr 4."));
    ASSERT_TRUE(refunds.comparison);
    EXPECT_EQ(refunds.comparison->beforeLabel, QStringLiteral("Week before"));
    // The overall rate comes first, then a line for Pro, the one product with refunds.
    ASSERT_EQ(refunds.comparison->metrics.size(), 2);
    EXPECT_EQ(refunds.comparison->metrics[0].render(0.06), QStringLiteral("6%"));
    EXPECT_FALSE(refunds.comparison->metrics[0].higherIsBetter);
    EXPECT_EQ(refunds.comparison->metrics[1].label, QStringLiteral("Pro: refunds"));
}

// Units and refunds add up to round totals: 3 of 100 against 0 of 300 fires, while 2 of 10 against
// 0 of 1,000 does not, although its rate is 20%.
TEST(MoneyRulesTest, RefundThresholds)
{
    // None at all before still fires: 1 − 0 / rate is 1.
    const QList<Suggestion> fromZero = money({sale(day(13), 300, 100), sale(day(3), 97, 100, 3)});
    ASSERT_EQ(fromZero.size(), 1);
    EXPECT_NEAR(fromZero[0].score, 5.01, 0.01);

    // Two refunds never fire, whatever the rate.
    EXPECT_TRUE(money({sale(day(13), 1000, 100), sale(day(3), 8, 100, 2)}).isEmpty());
}

// Alpha and Zeta tie at 6 recent refunds, so the name decides between them, not the order of the
// rows. Old has refunds in the earlier period alone and comes last, and Pro, sold without refunds,
// gets no line. The first product listed is also the one the advice names.
TEST(MoneyRulesTest, RefundedProductsByRecentRefundsThenName)
{
    const QList<Suggestion> suggestions =
        money({sale(day(13), 300, 100), sale(day(12), 10, 100, 2, "Old"), sale(day(3), 100, 100, 6, "Zeta"),
               sale(day(2), 100, 100, 6, "Alpha")});
    ASSERT_EQ(suggestions.size(), 1);
    QStringList labels;
    for (const auto& metric : suggestions[0].comparison->metrics)
        labels.append(metric.label);
    EXPECT_EQ(labels, (QStringList{"Purchases refunded", "Alpha: refunds", "Zeta: refunds", "Old: refunds"}));
    EXPECT_EQ(suggestions[0].next, QStringLiteral("Make clear what Alpha unlocks before people buy it."));
}

TEST(MoneyRulesTest, RefundedRowsWithoutANameOrIdentifierNameNoProduct)
{
    // Sets both fields that can name a product. A name that is empty or only whitespace gives way
    // to the identifier; with neither, the text falls back to "the purchase" and no product line
    // appears.
    const auto refunded = [](qint64 refunds, const QString& name, const QString& identifier) {
        auto row = sale(day(3), 100, 100, refunds, name);
        row->product = identifier;
        return row;
    };
    const struct {
        const char* name;
        Rows<SalesRow> refunds;
        const char* product;
        QStringList labels;
    } cases[] = {
        {"no name, no identifier", {refunded(6, "", "")}, "the purchase", {"Purchases refunded"}},
        {"identifier only", {refunded(6, "", "com.skyline.pro")}, "com.skyline.pro",
         {"Purchases refunded", "com.skyline.pro: refunds"}},
        {"a blank name", {refunded(6, "  \n", "com.skyline.pro")}, "com.skyline.pro",
         {"Purchases refunded", "com.skyline.pro: refunds"}},
        {"beside a named one", {refunded(6, "", ""), refunded(3, "Alpha", "")}, "Alpha",
         {"Purchases refunded", "Alpha: refunds"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const, so its rows are copied before the earlier sales are added. Those 300
        // purchases without refunds give the recent rate something to rise from.
        Rows<SalesRow> sales = c.refunds;
        sales.push_back(sale(day(13), 300, 100));
        const QList<Suggestion> suggestions = money(sales);
        ASSERT_EQ(suggestions.size(), 1);
        EXPECT_EQ(suggestions[0].next,
                  QStringLiteral("Make clear what %1 unlocks before people buy it.").arg(QLatin1String(c.product)));
        EXPECT_EQ(suggestions[0].steps->at(0), QStringLiteral("Look at what %1 promises on its purchase screen and in "
                                                              "your App Store description.")
                                                   .arg(QLatin1String(c.product)));
        QStringList labels;
        for (const auto& metric : suggestions[0].comparison->metrics)
            labels.append(metric.label);
        // In the last case the nameless row has more refunds, 6 against 3, yet Alpha is the one
        // listed and named.
        EXPECT_EQ(labels, c.labels);
    }
}

// The share of recent cancellations matters: 5 of 25 is 20% and fires, 5 of 26 is about 19.2% and
// does not. With 4 of 25, or 16%, nothing fires either.
TEST(MoneyRulesTest, PriceIncrease)
{
    const struct {
        qint64 price;
        qint64 cancels;
        std::optional<double> score;
    } cases[] = {{5, 25, 2.1}, {4, 25, std::nullopt}, {60, 120, 4.5}, {5, 26, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        const QList<Suggestion> suggestions =
            money(twoWeeksOfSales(), {event(day(2), "Cancel", "Price increase", c.price),
                                      event(day(3), "Cancel", "Other", c.cancels - c.price),
                                      event(day(10), "Cancel", "Price increase", 7)});
        const Suggestion* price = find(suggestions, "money.priceIncrease");
        ASSERT_EQ(price != nullptr, c.score.has_value());
        if (!price)
            continue;
        EXPECT_DOUBLE_EQ(price->score, *c.score);
        // The 7 price cancellations on day(10) belong to the earlier period, so the title leaves
        // them out.
        EXPECT_EQ(price->title, QString::number(c.price) + QStringLiteral(" subscribers left because of the new price"));
        EXPECT_EQ(price->options->caption, QStringLiteral("cancellations over the price in the last week"));
        EXPECT_EQ(price->options->options.size(), 3);
        // This line holds a share, not a count: all 7 earlier cancellations were over the price,
        // and 7 / 7 is 1.0.
        EXPECT_DOUBLE_EQ(price->comparison->metrics[0].before, 1.0);
        // With no SubscriptionDay rows passed in, the line on paying subscribers is left out.
        EXPECT_EQ(price->comparison->metrics.size(), 1);
    }
}

// Subscriber numbers are a level, not a flow, so a period is read on its latest day with rows
// instead of being summed over its days.
TEST(MoneyRulesTest, PriceIncreaseShowsPayingSubscribersOfBothPeriods)
{
    const Rows<SubscriptionDay> days{
        std::make_shared<SubscriptionDay>(kApp, day(8), "a", "A", "US", "USD", 100, 0, 5, 0, 0, 0.0),
        std::make_shared<SubscriptionDay>(kApp, day(9), "a", "A", "US", "USD", 999, 0, 0, 0, 0, 0.0),
        std::make_shared<SubscriptionDay>(kApp, day(1), "a", "A", "US", "USD", 80, 0, 0, 0, 0, 0.0),
        std::make_shared<SubscriptionDay>(kApp, day(1), "b", "B", "DE", "EUR", 10, 0, 2, 0, 0, 0.0),
    };
    const QList<Suggestion> suggestions =
        money(twoWeeksOfSales(), {event(day(2), "Cancel", "Price increase", 1200)}, days);
    const Suggestion* price = find(suggestions, "money.priceIncrease");
    ASSERT_TRUE(price);
    EXPECT_EQ(price->options->number, QStringLiteral("1,200"));
    ASSERT_EQ(price->comparison->metrics.size(), 2);
    EXPECT_EQ(price->comparison->metrics[1].label, QStringLiteral("Paying subscribers"));
    // Day(8) is the latest earlier day with rows, and 100 + 5 gives 105. The 999 on day(9) is
    // older and is ignored.
    EXPECT_DOUBLE_EQ(price->comparison->metrics[1].before, 105);
    // Rows of the same day add up across products, countries and currencies: 80 on the first and
    // 10 + 2 on the second make 92.
    EXPECT_DOUBLE_EQ(price->comparison->metrics[1].after, 92);
    EXPECT_TRUE(price->comparison->metrics[1].higherIsBetter);

    // The oldest row is on day(9), so this range holds none. The answer is then nullopt, not 0,
    // which would read as having no subscribers.
    EXPECT_EQ(payingSubscribersOnLastDay(days, day(20), day(10)), std::nullopt);
}

TEST(MoneyRulesTest, FailedPayments)
{
    // Builds 20 recent cancellations, of which recentFailed failed on payment, and 40 earlier ones
    // with 4 failures, or 10%. A failure can show in the event name or in the reason, and the two
    // periods use one form each.
    const auto eventsWith = [](qint64 recentFailed, bool grace) {
        Rows<SubscriptionEvent> events{event(day(2), "Cancel from Billing Retry", "", recentFailed),
                                       event(day(3), "Cancel", "Other", 20 - recentFailed),
                                       event(day(10), "Cancel", "Billing issue", 4),
                                       event(day(11), "Cancel", "Other", 36)};
        // Far outside both periods on purpose: a single Grace Period event this old still counts
        // as a sign that the feature is on.
        if (grace)
            events.push_back(event(day(400), "Grace Period from Paid Subscription", "", 1));
        return events;
    };
    const Suggestion* billing = nullptr;
    const QList<Suggestion> off = money(twoWeeksOfSales(), eventsWith(10, false));
    billing = find(off, "money.billing");
    ASSERT_TRUE(billing);
    // The share goes from 4 of 40 to 10 of 20, a rise of 0.4, which puts the score at about 3.381.
    EXPECT_NEAR(billing->score, 0.4 * 3.4524 + 2, 0.001);
    EXPECT_EQ(billing->title,
              QStringLiteral("More subscriptions ended because a payment failed: 10% → 50% of cancellations"));
    EXPECT_EQ(billing->steps->first(), QStringLiteral("Open App Store Connect › Skyline › Subscriptions."));

    const QList<Suggestion> on = money(twoWeeksOfSales(), eventsWith(10, true));
    billing = find(on, "money.billing");
    ASSERT_TRUE(billing);
    EXPECT_EQ(billing->next, QStringLiteral("Make sure the app lets Apple ask people to update their payment method."));
    EXPECT_EQ(billing->steps->first(), QStringLiteral("Grace Period is already on, so the next lever is in the app."));

    // Nine of 20 is still 45% against 10%, but it does not fire. The list is a temporary here,
    // which is enough because the pointer is only compared with null.
    EXPECT_FALSE(find(money(twoWeeksOfSales(), eventsWith(9, false)), "money.billing"));
}

// The 50 price cancellations come one day after the last sale. Counted, they would be 50 of 55 and
// fire easily; the 5 others alone give no advice.
TEST(MoneyRulesTest, EventsAfterTheLastSalesDayCountNowhere)
{
    EXPECT_TRUE(money(twoWeeksOfSales(), {event(day(-1), "Cancel", "Price increase", 50),
                                          event(day(3), "Cancel", "Other", 5)})
                    .isEmpty());
}

} // namespace
} // namespace qf
