/*
 * Checks the table that compares subscriptions before and after a release, the daily totals per
 * app and the sentence that explains a price increase. days(), events(), downloads() and rates()
 * together form one worked release around kLive, with rows placed just outside the windows to
 * catch a wrong boundary. TableOfARelease compares every cell with that data, while the test after
 * it feeds small inputs to show when a row is left out. The explanation is tested on hand-made
 * rows, so it does not depend on the table being built correctly.
 */
#include "insight/SubscriptionRows.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace qf {
namespace {

using Format = SubscriptionRow::Format;
using Group = SubscriptionRow::Group;

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");
// Live on Monday 10 March 2025: the week before runs 3 to 9 March, the week after 10 to 16 March.
const QString kLive = QStringLiteral("2025-03-10");

// Fills in the fields the tests vary and sets the other counts to 0. The subscription id doubles
// as its name, and the country is "US" even for the euro rows, so only the currency separates
// them.
std::shared_ptr<SubscriptionDay> subscriptionDay(const char* day, const char* subscription,
                                                 const char* currency, qint64 active, qint64 paidOffers,
                                                 double monthlyProceeds)
{
    return std::make_shared<SubscriptionDay>(kApp, day, subscription, subscription, "US", currency, active, 0,
                                             paidOffers, 0, 0, monthlyProceeds);
}

// Each event belongs to the "plus" subscription. originalStart ties a conversion to the day its
// trial began and stays empty for events that need no such link.
std::shared_ptr<SubscriptionEvent> event(const char* day, const char* name, qint64 quantity,
                                         const char* reason = "", const char* offerType = "",
                                         const char* originalStart = "")
{
    return std::make_shared<SubscriptionEvent>(kApp, day, "plus", "Plus", name, reason, offerType,
                                               originalStart, "US", quantity);
}

FX::RateTable rates()
{
    // Rates are units per base dollar, so 0.5 makes a euro worth two dollars. Both dates are
    // Fridays, while the windows' last data days are a Sunday and a Saturday, so converting there
    // depends on falling back to an earlier rate.
    FX::RateTable table;
    table.base = QStringLiteral("USD");
    table.rates[QStringLiteral("EUR")][QStringLiteral("2025-03-07")] = 0.5;
    table.rates[QStringLiteral("EUR")][QStringLiteral("2025-03-14")] = 0.5;
    return table;
}

Rows<SubscriptionDay> days()
{
    // Paying subscribers are active plus paid offers over both subscriptions: 100 + 20 = 120 on
    // the 3rd, 96 + 20 = 116 on the 9th, 95 + 5 + 20 = 120 on the 10th and 90 + 18 = 108 on the
    // 15th.
    return {
        subscriptionDay("2025-03-02", "plus", "USD", 500, 0, 9999), // before both windows
        subscriptionDay("2025-03-03", "plus", "USD", 100, 0, 500),
        subscriptionDay("2025-03-03", "plus-eu", "EUR", 20, 0, 100),
        subscriptionDay("2025-03-09", "plus", "USD", 96, 0, 480),
        subscriptionDay("2025-03-09", "plus-eu", "EUR", 20, 0, 100),
        subscriptionDay("2025-03-10", "plus", "USD", 95, 5, 500),
        subscriptionDay("2025-03-10", "plus-eu", "EUR", 20, 0, 100),
        // The after window's last day with data is the 15th, not the 16th.
        subscriptionDay("2025-03-15", "plus", "USD", 90, 0, 540),
        subscriptionDay("2025-03-15", "plus-eu", "EUR", 18, 0, 90),
        subscriptionDay("2025-03-20", "plus", "USD", 1, 0, 1), // after both windows
    };
}

Rows<SubscriptionEvent> events()
{
    // Most quantities are multiples of 7, so dividing by a seven-day window gives round numbers.
    // Cancellations after the release add up to 14 + 7 + 7 + 7 = 35, or 5 a day.
    return {
        event("2025-03-04", "Start Introductory Offer", 7, "", "Free Trial"),
        event("2025-03-05", "Start Introductory Offer", 7, "", "Free Trial"),
        event("2025-03-12", "Start Introductory Offer", 21, "", "Free Trial"),
        // A trial of the week before that paid after the week after had ended still counts for it.
        event("2025-03-25", "Paid Subscription from Introductory Offer", 7, "", "Free Trial", "2025-03-04"),
        event("2025-03-14", "Paid Subscription from Introductory Offer", 3, "", "Free Trial", "2025-03-12"),
        event("2025-03-06", "Subscribe", 14),
        event("2025-03-11", "Subscribe", 7),
        event("2025-03-05", "Cancel", 7, "Price increase"),
        event("2025-03-11", "Cancel", 14, "Price increase"),
        event("2025-03-12", "Cancel", 7, "Billing issue"),
        event("2025-03-13", "Cancel", 7, "another reason"),
        event("2025-03-13", "Cancel", 7),
        event("2025-02-01", "Cancel", 1, "Other"), // outside both windows: an all-zero row
        event("2025-03-13", "Grace Period from Paid Subscription", 7),
        event("2025-03-08", "Refund", 7),
        event("2025-03-08", "Crossgrade", 100),
    };
}

DayTable downloads()
{
    DayTable table;
    for (int d = 0; d < 7; ++d) {
        table.insert(shiftDay(kLive, -7 + d), 10);
        table.insert(shiftDay(kLive, d), 20);
    }
    // The first day past the after window. The value is large so that a window one day too long
    // would push the average far above 20.
    table.insert(shiftDay(kLive, 7), 1000);
    return table;
}

TEST(SubscriptionRowsTest, TableOfARelease)
{
    const FX::RateTable table = rates();
    const QList<SubscriptionRow> rows =
        buildSubscriptionRows(days(), events(), kLive, 7, 7, downloads(), &table);
    // Trial starts are 14 and 21, downloads 70 and 140, which gives 0.2 and 0.15 per download.
    // Trial to paid is 7 of 14 and 3 of 21, by the day the trial began. New paid subscriptions go
    // by the event's own day instead: 7 subscribed and 3 converted make 10 after the release. The
    // reasons add up to 4 of the 5 cancellations a day, since the one without a reason gets no
    // row. The crossgrade has no row either.
    const QList<SubscriptionRow> expected{
        {"Downloads a day", 10, 20, Format::number, false, Group::get, true},
        {"Trial starts a day", 2, 3, Format::number, false, Group::get, true},
        {"Trial starts per download", 0.2, 0.15, Format::percent, false, Group::get, true},
        {"Trial → paid", 0.5, 3.0 / 21, Format::percent, false, Group::get, true},
        {"New paid subscriptions a day", 2, 10.0 / 7, Format::number, false, Group::get, true},
        {"Cancellations a day", 1, 5, Format::number, false, Group::keep, false},
        {"Billing issue", 0, 1, Format::number, true, Group::keep, false},
        {"Price increase", 1, 2, Format::number, true, Group::keep, false},
        {"another reason", 0, 1, Format::number, true, Group::keep, false},
        // 30 × cancellations a day ÷ paying on the first day (120 on both sides).
        {"Monthly churn", 0.25, 1.25, Format::percent, false, Group::keep, false},
        {"Grace period entries a day", 0, 1, Format::number, false, Group::keep, false},
        {"Refunds a day", 1, 0, Format::number, false, Group::keep, false},
        {"Paying subscribers at the end", 116, 108, Format::number, false, Group::result, true},
        // 480 USD and 100 EUR at two dollars; 540 USD and 90 EUR.
        {"MRR at the end", 680, 720, Format::money, false, Group::result, true},
    };
    // Stops the test on a wrong count, because the loop indexes both lists together.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(rows[i].name, expected[i].name);
        // Averages and shares come from divisions such as 10 / 7, so doubles are compared with a
        // small tolerance.
        EXPECT_DOUBLE_EQ(rows[i].before, expected[i].before);
        EXPECT_DOUBLE_EQ(rows[i].after, expected[i].after);
        EXPECT_EQ(rows[i].format, expected[i].format);
        EXPECT_EQ(rows[i].indent, expected[i].indent);
        EXPECT_EQ(rows[i].group, expected[i].group);
        EXPECT_EQ(rows[i].goodWhenUp, expected[i].goodWhenUp);
    }
}

QStringList names(const QList<SubscriptionRow>& rows)
{
    QStringList result;
    for (const SubscriptionRow& row : rows)
        result.append(row.name);
    return result;
}

TEST(SubscriptionRowsTest, RowsThatNeedTheirData)
{
    const FX::RateTable table = rates();
    // Without an after day or without subscription rows in either window: no table.
    EXPECT_TRUE(buildSubscriptionRows(days(), events(), kLive, 7, 0, downloads(), &table).isEmpty());
    // The only event lies after both windows. Downloads alone do not bring up a table.
    EXPECT_TRUE(
        buildSubscriptionRows({}, {event("2025-04-01", "Subscribe", 1)}, kLive, 7, 7, downloads(), &table)
            .isEmpty());
    EXPECT_TRUE(buildSubscriptionRows(days(), events(), "not a day", 7, 7, downloads(), &table).isEmpty());

    // Trials without downloads: the share per download is missing, the conversion is not.
    const Rows<SubscriptionEvent> trials{
        event("2025-03-04", "Start Introductory Offer", 4, "", "Free Trial"),
        event("2025-03-20", "Paid Subscription from Introductory Offer", 1, "", "Free Trial", "2025-03-04")};
    // The conversion of 20 March is outside both windows, so there is no row for new paid
    // subscriptions. It still counts for the trial that started on 4 March.
    EXPECT_EQ(names(buildSubscriptionRows({}, trials, kLive, 7, 7, {}, &table)),
              (QStringList{"Trial starts a day", "Trial → paid"}));
    // Trials that are no free trials are no trial starts.
    const Rows<SubscriptionEvent> offers{
        event("2025-03-04", "Start Introductory Offer", 4, "", "Pay As You Go")};
    // The offer lies inside the window, and that is enough for a table with the downloads row,
    // though it adds no trial start.
    EXPECT_EQ(names(buildSubscriptionRows({}, offers, kLive, 7, 7, downloads(), &table)),
              QStringList{"Downloads a day"});

    // Paying subscribers only after the release: the churn before is 0; none on either first day: no churn.
    const Rows<SubscriptionEvent> cancel{event("2025-03-11", "Cancel", 7)};
    // 7 cancellations in 7 days are 1 a day, and 30 × 1 ÷ 60 paying gives a churn of 0.5. With
    // nobody paying before the release that side must read 0 and not the result of a division by
    // zero.
    const QList<SubscriptionRow> afterOnly = buildSubscriptionRows(
        {subscriptionDay("2025-03-10", "plus", "USD", 60, 0, 0)}, cancel, kLive, 7, 7, {}, &table);
    EXPECT_EQ(names(afterOnly),
              (QStringList{"Cancellations a day", "Monthly churn", "Paying subscribers at the end"}));
    EXPECT_EQ(afterOnly[1].before, 0.0);
    EXPECT_DOUBLE_EQ(afterOnly[1].after, 0.5);
    // Zero subscribers on both sides also drop the row for paying subscribers, not just the churn.
    EXPECT_EQ(names(buildSubscriptionRows({subscriptionDay("2025-03-10", "plus", "USD", 0, 0, 0)}, cancel,
                                          kLive, 7, 7, {}, &table)),
              QStringList{"Cancellations a day"});

    // A currency without rates adds nothing to MRR, and no table means no MRR row.
    const Rows<SubscriptionDay> yen{subscriptionDay("2025-03-05", "plus", "JPY", 3, 0, 900)};
    EXPECT_EQ(names(buildSubscriptionRows(yen, {}, kLive, 7, 7, {}, &table)),
              QStringList{"Paying subscribers at the end"});
    const Rows<SubscriptionDay> dollars{subscriptionDay("2025-03-05", "plus", "USD", 3, 0, 30)};
    EXPECT_EQ(names(buildSubscriptionRows(dollars, {}, kLive, 7, 7, {}, &table)),
              (QStringList{"Paying subscribers at the end", "MRR at the end"}));
    EXPECT_EQ(names(buildSubscriptionRows(dollars, {}, kLive, 7, 7, {}, nullptr)),
              QStringList{"Paying subscribers at the end"});
    // Beside dollars, yen without a rate leave MRR as the converted part, naming what it leaves out.
    const QList<SubscriptionRow> mixed =
        buildSubscriptionRows({dollars[0], subscriptionDay("2025-03-05", "plus", " jpy", 3, 0, 900)}, {}, kLive, 7, 7,
                              {}, &table);
    // An assertion that ends the test, as the next lines read index 1.
    ASSERT_EQ(names(mixed), (QStringList{"Paying subscribers at the end", "MRR at the end"}));
    EXPECT_EQ(mixed[1].before, 30.0);
    EXPECT_EQ(mixed[1].unconverted, QStringList{"JPY"});
    EXPECT_TRUE(buildSubscriptionRows(dollars, {}, kLive, 7, 7, {}, &table)[1].unconverted.isEmpty());
}

TEST(SubscriptionRowsTest, DailyTotalsByApp)
{
    Rows<SubscriptionDay> dayRows = days();
    // For app "2" the total must be 5, from 4 active and 1 paid offer. The 9 between them is not a
    // paying subscriber and must stay out.
    dayRows.push_back(
        std::make_shared<SubscriptionDay>("2", "2025-03-03", "x", "X", "DE", "EUR", 4, 9, 1, 0, 0, 0));
    // The same day without zero padding. It must be skipped, or its 5 would show up in the totals.
    dayRows.push_back(
        std::make_shared<SubscriptionDay>("2", "2025-3-3", "x", "X", "DE", "EUR", 4, 0, 1, 0, 0, 0));
    const QHash<QString, SubscriptionSeries> totals = subscriptionTotals(dayRows, events());
    ASSERT_EQ(totals.size(), 2);

    // Dereferences the parse result unchecked, so it may only be given valid day keys.
    const auto dateOf = [](const char* key) { return *dayFormatter().parse(QString::fromLatin1(key)); };
    // Indexing a const QHash returns a copy; binding it to a const reference keeps that copy alive
    // to the end of the test.
    const SubscriptionSeries& app = totals[kApp];
    EXPECT_EQ(app.value(dateOf("2025-03-03")), (SubscriptionTotals{120, 0}));
    EXPECT_EQ(app.value(dateOf("2025-03-10")), (SubscriptionTotals{120, 0}));
    // The two cancellations of that day, with and without a reason, add up to 14. No subscription
    // rows exist for it, so the paying count is 0.
    EXPECT_EQ(app.value(dateOf("2025-03-13")), (SubscriptionTotals{0, 14}));
    // Totals know no release window, so the February cancellation counts here although the table
    // leaves it out.
    EXPECT_EQ(app.value(dateOf("2025-02-01")), (SubscriptionTotals{0, 1}));
    // Only cancellations count: no entry for a day of trials or refunds alone.
    EXPECT_FALSE(app.contains(dateOf("2025-03-04")));
    EXPECT_FALSE(app.contains(dateOf("2025-03-08")));
    // A key that is not a day key is skipped.
    EXPECT_EQ(totals["2"], (SubscriptionSeries{{dateOf("2025-03-03"), SubscriptionTotals{5, 0}}}));
}

TEST(SubscriptionRowsTest, PriceIncreaseExplanation)
{
    const auto dollars = [](double amount) { return moneyText(amount, QStringLiteral("USD"), kUS); };
    const SubscriptionRow priceIncrease{"Price increase", 1, 2, Format::number, true, Group::keep, false};
    const SubscriptionRow mrrFell{"MRR at the end", 800, 600, Format::money, false, Group::result, true};
    const SubscriptionRow mrrRose{"MRR at the end", 600, 800, Format::money, false, Group::result, true};
    // From 10 to 12 is the 20% in both texts; 800 to 600 is the 25% in the longer one.
    const BeforeAfter<double> rose{10, 12};
    const QString shortText =
        QStringLiteral("Proceeds a day rose 20% while cancellations over the price went from 1 "
                       "to 2 a day: fewer subscribers now pay more.");

    EXPECT_EQ(priceIncreaseExplanation({priceIncrease, mrrFell}, rose, dollars, kUS),
              QStringLiteral(
                  "Proceeds a day rose 20%, but MRR fell 25% ($800.00 → $600.00) as cancellations over the "
                  "price went from 1 to 2 a day: today's cash hides a shrinking base."));
    // Without a money formatter the amounts cannot be written, so the text falls back to the short
    // form.
    EXPECT_EQ(priceIncreaseExplanation({priceIncrease, mrrFell}, rose, {}, kUS), shortText);
    EXPECT_EQ(priceIncreaseExplanation({priceIncrease, mrrRose}, rose, dollars, kUS), shortText);
    SubscriptionRow mrrFellLeavingOut = mrrFell;
    // With a currency left out, the MRR covers only part of the subscribers, and its fall is not
    // reported as a fall of the whole.
    mrrFellLeavingOut.unconverted = {QStringLiteral("JPY")};
    EXPECT_EQ(priceIncreaseExplanation({priceIncrease, mrrFellLeavingOut}, rose, dollars, kUS), shortText)
        << "no fall of a part";
    EXPECT_EQ(priceIncreaseExplanation({priceIncrease}, rose, dollars, kUS), shortText);

    // Each case takes away one condition, and each must give no explanation at all. A start of 0
    // has no percentage to state. The indent marks a cancellation reason, so a top-level row with
    // the same name does not count.
    const struct
    {
        const char* name;
        QList<SubscriptionRow> rows;
        std::optional<BeforeAfter<double>> proceeds;
    } nothing[] = {
        {"no proceeds", {priceIncrease}, std::nullopt},
        {"proceeds stayed", {priceIncrease}, BeforeAfter<double>{10, 10}},
        {"proceeds fell", {priceIncrease}, BeforeAfter<double>{10, 8}},
        {"no proceeds before", {priceIncrease}, BeforeAfter<double>{0, 8}},
        {"no reason row", {mrrFell}, rose},
        {"not indented", {{"Price increase", 1, 2, Format::number, false, Group::keep, false}}, rose},
        {"cancellations did not rise",
         {{"Price increase", 2, 2, Format::number, true, Group::keep, false}},
         rose},
    };
    for (const auto& c : nothing)
        EXPECT_EQ(priceIncreaseExplanation(c.rows, c.proceeds, dollars, kUS), std::nullopt) << c.name;
}

TEST(SubscriptionRowsTest, GroupRawValuesAndEventTests)
{
    QStringList raw;
    for (Group group : allSubscriptionGroups()) {
        raw.append(rawValue(group));
        // Converting to text and back must return the same group.
        EXPECT_EQ(subscriptionGroupFromRawValue(rawValue(group)), group);
    }
    EXPECT_EQ(raw, (QStringList{"Get them", "Keep them", "Result"}));
    // The lookup is case-sensitive, so a changed capital gives no group.
    EXPECT_EQ(subscriptionGroupFromRawValue(u"get them"), std::nullopt);

    EXPECT_TRUE(isNewPaidEvent(*event("2025-03-01", "Subscribe", 1)));
    // The name differs from the one used in events(), so more than one "Paid Subscription from"
    // event counts as new paid.
    EXPECT_TRUE(isNewPaidEvent(*event("2025-03-01", "Paid Subscription from Free Trial", 1)));
    EXPECT_FALSE(isNewPaidEvent(*event("2025-03-01", "subscribe", 1)));
    EXPECT_TRUE(isCancelEvent(*event("2025-03-01", "Cancel", 1)));
    // Event names are matched exactly. Unlike currency codes, they are not trimmed.
    EXPECT_FALSE(isCancelEvent(*event("2025-03-01", " Cancel", 1)));
    EXPECT_TRUE(isCancelForReason(*event("2025-03-01", "Cancel", 1, "Price increase"), "Price increase"));
    EXPECT_FALSE(isCancelForReason(*event("2025-03-01", "Cancel", 1, "price increase"), "Price increase"));
}

} // namespace
} // namespace qf
