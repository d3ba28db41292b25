/*
 * Checks how tab-separated subscription reports become stored rows, in two layers. The first tests
 * call the parsing functions directly on text built by table() and the row helpers, and compare
 * groups, sums and conversions. The later ones run fetchSubscriptionReports against a scripted
 * server that serves the same kind of text gzipped, then look at which days were asked for and
 * what a fresh context can read back. There the clock and any stored rows must be set before the
 * fetch, because they decide which days it requests.
 */
#include "sync/SubscriptionReports.h"

#include "ReportTestSupport.h"
#include "connect/ASCError.h"
#include "store/ReportEntities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qf {
namespace {

// Cells are joined as they are, without quoting, so a tab or newline inside a cell would shift the
// columns or split the row.
QString table(const QStringList& header, const QList<QStringList>& rows)
{
    QString text = header.join('\t') + '\n';
    for (const QStringList& row : rows)
        text += row.join('\t') + '\n';
    return text;
}

TEST(SlashDateToDayKeyTest, MakesDayKeysOfSlashDates)
{
    // Empty parts are dropped before counting, so "1//5/2024/" still has three. With any other
    // count the text comes back unchanged. Nothing validates the parts: "1" is padded to "01", but
    // "a" passes through as it is.
    const std::pair<QString, QString> cases[] = {
        {"1/5/2024", "2024-01-05"},
        {"12/31/2023", "2023-12-31"},
        {"1//5/2024/", "2024-01-05"},
        {"a/b/2024", "2024-a-b"},
        {"1/5", "1/5"},
        {"1/2/3/4", "1/2/3/4"},
        {"2024-01-05", "2024-01-05"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(slashDateToDayKey(text), expected) << text.toStdString();
}

TEST(DurationInMonthsTest, ConvertsDurationsToMonths)
{
    // A missing or unreadable number counts as 1 and an unknown unit as months, so "x Months"
    // gives 1 and "3 Fortnights" gives 3. Weeks and days are shares of a year: 7 days is 7 * 12 /
    // 365 = 84 / 365.
    const std::pair<QString, double> cases[] = {
        {"1 Month", 1},      {"6 Months", 6},      {"1 Year", 12},    {"1 Week", 12.0 / 52},
        {"7 Days", 84.0 / 365}, {"Month", 1},      {"", 1},           {"2  Years", 24},
        {"x Months", 1},     {"3 Fortnights", 3},  {"0.5 year", 6},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(durationInMonths(text), expected) << text.toStdString();
}

const QStringList kEventHeader = {"Event Date", "Event", "App Apple ID", "Subscription Name", "Subscription Apple ID",
                                  "Subscription Offer Type", "Cancellation Reason", "Original Start Date", "Country",
                                  "Quantity"};

// The values must stay in the order of kEventHeader, since the parser finds a cell by its column's
// position in the header. App, subscription, country and event date are fixed, so rows differ only
// in what a test passes.
QStringList eventRow(const QString& event, const QString& reason, const QString& offer, const QString& start,
                     const QString& quantity, const QString& name = "Quill Plus")
{
    return {"01/10/2025", event, "100", name, "700", offer, reason, start, "US", quantity};
}

TEST(ParseSubscriptionEventsTest, GroupsEventsInCanonicalWords)
{
    // Six rows make five groups. The first two differ in letter case, spacing, date padding and
    // subscription name, and still merge into 2 + 3 = 5. The last two share an event but not a
    // reason, so they stay apart.
    const auto rows = parseSubscriptionEvents(
        table(kEventHeader,
              {
                  eventRow("Start Introductory Price", "", "Free Trial", "1/5/2024", "2"),
                  eventRow("  START  Introductory   Price", "", "free  trial", "01/05/2024", "3", "Other Name"),
                  eventRow("Renewal from Billing Retry", "", "", "12/31/2023", "1"),
                  eventRow("paid subscription from introductory price", "", "", "12/31/2023", "1"),
                  eventRow("Cancel", "billing  issue", "", "12/31/2023", "4"),
                  eventRow("Cancel", "Customer Decision", "", "12/31/2023", "x"),
              }),
        "2025-01-10");
    ASSERT_EQ(rows.size(), 5u);

    const SubscriptionEvent& start = *rows[0];
    EXPECT_EQ(start.event, "Start Introductory Price");
    EXPECT_EQ(start.offerType, "Free Trial");
    EXPECT_EQ(start.originalStart, "2024-01-05");
    EXPECT_EQ(start.quantity, 5);
    EXPECT_EQ(start.subscriptionName, "Quill Plus"); // the group's first row
    EXPECT_EQ(start.day, "2025-01-10");
    EXPECT_EQ(std::tie(start.appleID, start.subscription, start.country),
              std::make_tuple(QString("100"), QString("700"), QString("US")));

    EXPECT_EQ(rows[1]->event, "Renewal from Billing Retry");
    EXPECT_EQ(rows[1]->originalStart, "2023-12-31");
    // The lower-case "price" is the canonical spelling here, unlike in "Start Introductory Price":
    // the expected words come from a fixed list, not from capitalising each word.
    EXPECT_EQ(rows[2]->event, "Paid Subscription from Introductory price");
    EXPECT_EQ(rows[3]->reason, "Billing issue");
    EXPECT_EQ(rows[3]->quantity, 4);
    EXPECT_EQ(rows[4]->reason, "Customer Decision");
    // A quantity that isn't a number counts as 0, but its row still makes a group.
    EXPECT_EQ(rows[4]->quantity, 0);
    EXPECT_EQ(rows[0]->reason, "");
}

TEST(ParseSubscriptionEventsTest, NeedsItsRequiredColumns)
{
    for (const QString& column : QStringList{"App Apple ID", "Subscription Apple ID", "Event", "Quantity"}) {
        QStringList header = kEventHeader;
        const qsizetype at = header.indexOf(column);
        // Renaming the column instead of removing it keeps the header as long as the row, so the
        // missing name is the one thing wrong. The parser answers with no rows at all.
        header[at] = "Something Else";
        EXPECT_TRUE(parseSubscriptionEvents(table(header, {eventRow("Start", "", "", "1/5/2024", "1")}), "2025-01-10")
                        .empty())
            << column.toStdString();
    }
}

QStringList subscriberHeader(bool withGracePeriod = true)
{
    QStringList header = {"App Apple ID", "Subscription Name", "Subscription Apple ID", "Standard Subscription Duration",
                          "Developer Proceeds", "Proceeds Currency", "Country"};
    header += standardColumns();
    header += freeTrialColumns();
    header += paidOfferColumns();
    header += billingRetryColumns();
    if (withGracePeriod)
        header += gracePeriodColumns();
    return header;
}

// A row of the subscriber report: counts by column name, the rest zero.
QStringList subscriberRow(const QStringList& header, const QHash<QString, QString>& values)
{
    QStringList row;
    for (const QString& column : header) {
        // Count columns default to "0" and text columns to an empty cell. A key in values that
        // matches no header column is ignored silently, so a misspelled column name shows up only
        // as a zero count.
        const bool count = standardColumns().contains(column) || freeTrialColumns().contains(column)
                           || paidOfferColumns().contains(column) || column == "Billing Retry"
                           || column == "Grace Period";
        row.append(values.value(column, count ? "0" : ""));
    }
    return row;
}

TEST(ParseSubscriptionDaysTest, SumsCountsAndMonthlyProceedsPerGroup)
{
    const QStringList header = subscriberHeader();
    const QHash<QString, QString> base = {{"App Apple ID", "100"},     {"Subscription Apple ID", "700"},
                                          {"Subscription Name", "Quill Plus"},
                                          {"Standard Subscription Duration", "1 Month"},
                                          {"Developer Proceeds", "4.2"}, {"Proceeds Currency", "USD"},
                                          {"Country", "US"}};
    // Works on a copy of base, and an inserted key replaces the base value, so each row states
    // just what differs from a monthly US subscription at 4.2 USD.
    auto with = [&](QHash<QString, QString> extra) {
        QHash<QString, QString> values = base;
        values.insert(extra);
        return subscriberRow(header, values);
    };
    // The first two rows form one group although the second writes its currency as " usd " and has
    // another name: currency is trimmed and upper-cased, and the name isn't part of the key. The
    // FR row differs from them in country and counts, and country alone splits it off.
    const auto rows = parseSubscriptionDays(
        table(header,
              {
                  with({{"Active Standard Price Subscriptions", "3"}, {"Free Trial Offer Code Subscriptions", "2"}}),
                  with({{"Active Standard Price Subscriptions", "2"},
                        {"Active Pay Up Front Introductory Offer Subscriptions", "1"},
                        {"Billing Retry", "4"},
                        {"Grace Period", "5"},
                        {"Proceeds Currency", " usd "},
                        {"Subscription Name", "Renamed"}}),
                  with({{"Active Standard Price Subscriptions", "2"},
                        {"Standard Subscription Duration", "1 Year"},
                        {"Developer Proceeds", "50"},
                        {"Country", "DE"}}),
                  // The one paid-offer column written with a lower-case "as".
                  with({{"Active Pay as You Go Introductory Offer Subscriptions", "1"},
                        {"Pay As You Go Promotional Offer Subscriptions", "1"},
                        {"Country", "FR"}}),
              }),
        "2025-01-10");
    ASSERT_EQ(rows.size(), 3u);

    const SubscriptionDay& us = *rows[0];
    EXPECT_EQ(std::tie(us.country, us.currency, us.subscriptionName, us.day),
              std::make_tuple(QString("US"), QString("USD"), QString("Quill Plus"), QString("2025-01-10")));
    EXPECT_EQ(us.active, 5);
    EXPECT_EQ(us.trials, 2);
    EXPECT_EQ(us.paidOffers, 1);
    EXPECT_EQ(us.billingRetry, 4);
    EXPECT_EQ(us.gracePeriod, 5);
    // Active and paid-offer subscriptions earn, while trials, billing retry and grace period add
    // nothing: (5 + 1) * 4.2 = 25.2.
    EXPECT_NEAR(us.monthlyProceeds, 25.2, 1e-9);

    EXPECT_EQ(rows[1]->country, "DE");
    // A yearly price is spread over its 12 months: 2 subscriptions at 50 make 100 / 12, about 8.33
    // a month.
    EXPECT_NEAR(rows[1]->monthlyProceeds, 50.0 * 2 / 12, 1e-9);
    EXPECT_EQ(rows[2]->paidOffers, 2);
    EXPECT_NEAR(rows[2]->monthlyProceeds, 4.2 * 2, 1e-9);
}

TEST(ParseSubscriptionDaysTest, MissingCountColumnsCountZeroAndIdsAreRequired)
{
    const QStringList header = subscriberHeader(false);
    const QStringList row = subscriberRow(header, {{"App Apple ID", "100"}, {"Subscription Apple ID", "700"},
                                                   {"Active Standard Price Subscriptions", "1"}});
    const auto rows = parseSubscriptionDays(table(header, {row}), "2025-01-10");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->gracePeriod, 0);
    EXPECT_EQ(rows[0]->active, 1);
    EXPECT_EQ(rows[0]->monthlyProceeds, 0); // no proceeds column value

    QStringList noIDs = header;
    noIDs[noIDs.indexOf("Subscription Apple ID")] = "Subscription ID";
    EXPECT_TRUE(parseSubscriptionDays(table(noIDs, {row}), "2025-01-10").empty());
}

class FetchSubscriptionReportsTest : public test::ReportTest
{
protected:
    QString eventsTarget(const QString& day) const
    {
        return test::reportTarget("SUBSCRIPTION_EVENT", QString("1_3"), vendor(), day);
    }
    QString subscribersTarget(const QString& day) const
    {
        return test::reportTarget("SUBSCRIPTION", QString("1_3"), vendor(), day);
    }
    // Each report gets a single row, so a day that was saved whole counts 2 in savedOn.
    void replyWithReports(const QString& day)
    {
        server.on(eventsTarget(day))
            .reply(test::Reply::gzip(test::gzip(
                table(kEventHeader, {eventRow("Subscribe", "", "", "1/5/2024", "1")}).toUtf8())));
        const QStringList header = subscriberHeader();
        server.on(subscribersTarget(day))
            .reply(test::Reply::gzip(test::gzip(
                table(header, {subscriberRow(header, {{"App Apple ID", "100"}, {"Subscription Apple ID", "700"},
                                                      {"Active Standard Price Subscriptions", "1"}})})
                    .toUtf8())));
    }
    // The message matters as much as the status: this wording ends the fetch quietly with false,
    // while another message under the same status and code makes it throw.
    void refuse(const QString& target)
    {
        server.on(target).reply(400, test::FakeAppStoreConnect::errorDocument(
                                         400, "PARAMETER_ERROR.INVALID",
                                         "There were no sales for the vendor number for this date."));
    }
    // Counts through a new context, which sees what was saved but not rows still pending in the
    // sync's own context.
    qint64 savedOn(const QString& day) const
    {
        const auto other = container->makeContext();
        return other->count(Query<SubscriptionEvent>().where(&SubscriptionEvent::day, day))
               + other->count(Query<SubscriptionDay>().where(&SubscriptionDay::day, day));
    }
};

TEST_F(FetchSubscriptionReportsTest, AFirstSyncReadsTheFirstWindowBothReportsADay)
{
    // The window ends yesterday and begins 364 days before today, both by Pacific date. At this
    // hour it is already 16 January in UTC, so a UTC date would move the window by a day.
    setNow(test::pacificTime(2025, 1, 15, 23, 30));
    EXPECT_TRUE(fetchSubscriptionReports(client(), *context, {}));
    const QStringList days = test::consecutiveDays("2024-01-17", "2025-01-14");
    EXPECT_EQ(requestedDays("SUBSCRIPTION_EVENT"), days);
    EXPECT_EQ(requestedDays("SUBSCRIPTION"), days);
    // Pacific clocks went forward on this day, leaving it 23 hours long. Adding 24 hours to 23:30
    // on 9 March lands at 00:30 on 11 March and would skip it, so days must be stepped by calendar
    // date.
    EXPECT_TRUE(days.contains("2024-03-10"));
}

TEST_F(FetchSubscriptionReportsTest, ALaterSyncStartsThreeDaysBeforeTheLaterStoredDay)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    context->insert(std::make_shared<SubscriptionEvent>("100", "2025-06-10", "700", "", "Subscribe", "", "", "", "US", 1));
    context->insert(std::make_shared<SubscriptionDay>("100", "2025-06-09", "700", "", "US", "USD", 1, 0, 0, 0, 0, 0.0));
    context->save();
    replyWithReports("2025-06-12");

    EXPECT_TRUE(fetchSubscriptionReports(client(), *context, {}));
    // The later stored day is 10 June, from the events, though the other report reaches only 9
    // June. Three days back from it is 7 June, so days already stored are read again.
    EXPECT_EQ(requestedDays("SUBSCRIPTION_EVENT"), test::consecutiveDays("2025-06-07", "2025-06-14"));
    EXPECT_EQ(savedOn("2025-06-12"), 2);
}

TEST_F(FetchSubscriptionReportsTest, ARefusalOnTheFirstDayMeansNoneSold)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    refuse(eventsTarget("2024-06-16"));
    EXPECT_FALSE(fetchSubscriptionReports(client(), *context, {}));
    // The refusal of the event report stops everything: neither that day's subscriber report nor a
    // later day is asked for.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(container->makeContext()->count(Query<SubscriptionEvent>()), 0);
}

TEST_F(FetchSubscriptionReportsTest, ARefusalOnALaterDayKeepsTheDaysBeforeAndLeavesThatDayUnsaved)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    context->insert(std::make_shared<SubscriptionEvent>("100", "2025-06-10", "700", "", "Start", "", "", "", "US", 1));
    context->save();
    replyWithReports("2025-06-08");
    replyWithReports("2025-06-09");
    // This must come after replyWithReports for the same day, as it has to override the good reply
    // set there. The event report still succeeds, so the day fails halfway.
    refuse(subscribersTarget("2025-06-09"));

    EXPECT_FALSE(fetchSubscriptionReports(client(), *context, {}));
    EXPECT_EQ(requestedDays("SUBSCRIPTION_EVENT").last(), "2025-06-09");
    EXPECT_EQ(savedOn("2025-06-08"), 2);
    EXPECT_EQ(savedOn("2025-06-09"), 0);
    // The refused day's event rows wait in the sync's context.
    EXPECT_EQ(context->count(Query<SubscriptionEvent>().where(&SubscriptionEvent::day, QString("2025-06-09"))), 1);
}

TEST_F(FetchSubscriptionReportsTest, OtherFailuresEndTheStepWithTheirError)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    // Same status and error code as in refuse(), with only the message changed, so the fetch can't
    // treat every such error as a day without sales.
    server.on(subscribersTarget("2024-06-16"))
        .reply(400, test::FakeAppStoreConnect::errorDocument(400, "PARAMETER_ERROR.INVALID", "Invalid Vendor Number"));
    EXPECT_THROW(fetchSubscriptionReports(client(), *context, {}), ASCError);
}

TEST_F(FetchSubscriptionReportsTest, ReportsOneProgressValuePerDay)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    context->insert(std::make_shared<SubscriptionDay>("100", "2025-06-12", "700", "", "US", "USD", 1, 0, 0, 0, 0, 0.0));
    context->save();

    QList<std::pair<int, double>> seen;
    QStringList texts;
    fetchSubscriptionReports(client(), *context, [&](int phase, const QString& text, double fraction) {
        seen.append({phase, fraction});
        texts.append(text);
    });
    // From midnight on 9 June to noon on 14 June is 5.5 days.
    const QList<std::pair<int, double>> expected = {{3, 0}, {3, 1 / 6.5}, {3, 2 / 6.5},
                                                    {3, 3 / 6.5}, {3, 4 / 6.5}, {3, 5 / 6.5}};
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Subscriptions · "); }));
}

} // namespace
} // namespace qf
