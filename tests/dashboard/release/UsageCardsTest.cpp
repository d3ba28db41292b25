/*
 * Checks how the analytics before and after a release become four dashboard cards, and how a card
 * becomes a widget. The tests build windows with usage(), turn them into models through cards(),
 * and compare the resulting texts exactly. The two windows feed cards 0, 1 and 3, while card 2
 * comes from the first-week entry alone, so either input can be missing without affecting the
 * other's cards. The last test passes models made the same way to usageCardView() and looks up the
 * labels by object name.
 */
#include "dashboard/release/UsageCards.h"

#include "support/ControllerHarness.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kNote = QStringLiteral("Only from people who share analytics with developers.");
const QString kNoAnalytics = QStringLiteral("No analytics for these days");
const QString kDash = QStringLiteral("\u2013");

// Seconds and crashes default to zero so that a test names just the totals its card divides:
// sessions over days for card 0, seconds over sessions for card 1, crashes over sessions for card
// 3.
Brain::Usage usage(qint64 sessions, qint64 days, qint64 seconds = 0, qint64 crashes = 0)
{
    Brain::Usage u;
    u.sessions = sessions;
    u.days = days;
    u.seconds = seconds;
    u.crashes = crashes;
    return u;
}

QList<UsageCard> cards(const std::optional<Brain::Usage>& before, const std::optional<Brain::Usage>& after,
                       const std::optional<FirstWeek>& week = std::nullopt)
{
    // The 28 is the length of the before window in days and surfaces in reasons such as "No
    // sessions in the 28 days before".
    return usageCardModels(before, after, week, 28, kNote, kUS);
}

// An unavailable card normally carries a reason and nothing else. A first-week card still waiting
// for its result also has an explanation, so it is checked field by field instead.
void expectUnavailable(const UsageCard& card, const QString& reason)
{
    // Adds the card's title to a failure, since the checks below report the same lines for every
    // caller.
    SCOPED_TRACE(card.title.toStdString());
    EXPECT_EQ(card.value, std::nullopt);
    EXPECT_EQ(card.explanation, std::nullopt);
    EXPECT_EQ(card.reason, reason);
}

TEST(UsageCardsTest, TitlesInOrder)
{
    QStringList titles;
    for (const UsageCard& card : cards(std::nullopt, std::nullopt))
        titles.append(card.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Sessions a day"), QStringLiteral("Time per session"),
                                   QStringLiteral("Deleted in first week"), QStringLiteral("Crash rate")}));
}

TEST(UsageCardsTest, MissingWindowsLeaveCardsUnavailable)
{
    // No comparison at all: card 3 follows the first-week entry alone.
    FirstWeek week;
    // The second number is the one shown: 0.12 reads 12%, and 0.1 is what it is compared with.
    week.pair = BeforeAfter<double>{0.1, 0.12};
    QList<UsageCard> none = cards(std::nullopt, std::nullopt, week);
    expectUnavailable(none[0], kNoAnalytics);
    expectUnavailable(none[1], kNoAnalytics);
    expectUnavailable(none[3], kNoAnalytics);
    EXPECT_EQ(none[2].value, QStringLiteral("12%"));

    // A before window but no after days.
    QList<UsageCard> noAfter = cards(usage(40, 10, 4000, 1), std::nullopt);
    expectUnavailable(noAfter[0], kNoAnalytics);
    expectUnavailable(noAfter[1], kNoAnalytics);
    expectUnavailable(noAfter[3], kNoAnalytics);
}

TEST(UsageCardsTest, SessionsFromNothingReadNewAndTheRestNeedSessionsBefore)
{
    // 12 sessions over 3 days give 4.0. The before window was measured, with 5 days and 0
    // sessions, so the rise is real but has no percentage: the badge reads New and has no "from"
    // text. Cards 1 and 3 would have to divide by those 0 sessions, so they become unavailable.
    const QList<UsageCard> c = cards(usage(0, 5), usage(12, 3, 600, 1));
    EXPECT_EQ(c[0].value, QStringLiteral("4.0"));
    EXPECT_EQ(c[0].badge.badge, QStringLiteral("New"));
    EXPECT_TRUE(c[0].badge.good);
    EXPECT_EQ(c[0].badge.from, std::nullopt);
    EXPECT_EQ(c[0].explanation, QStringLiteral("Average daily sessions increased from 0 to 4. "
                                               "Only from people who share analytics with developers."));
    // The after window has sessions: the cards say which days have none.
    expectUnavailable(c[1], QStringLiteral("No sessions in the 28 days before"));
    expectUnavailable(c[3], QStringLiteral("No sessions in the 28 days before"));
}

TEST(UsageCardsTest, AReleaseWhoseAnalyticsStartAfterItsBeforeWindowNamesThatWindow)
{
    // The table under the cards shows this release's sessions; the cards must not say there are none.
    const QList<UsageCard> c = cards(std::nullopt, usage(6293, 14, 600000, 12));
    // A missing before window is worded differently from one with zero sessions: "No analytics"
    // against "No sessions". Card 2 is skipped because it does not read the windows.
    for (const int i : {0, 1, 3})
        expectUnavailable(c[i], QStringLiteral("No analytics for the 28 days before"));
    // A one-day window is worded without a number. This calls usageCardModels() directly because
    // cards() fixes the length at 28.
    expectUnavailable(usageCardModels(std::nullopt, usage(5, 1), std::nullopt, 1, kNote, kUS)[0],
                      QStringLiteral("No analytics for the day before"));
}

TEST(UsageCardsTest, ChangePhraseComparesTheFormattedTexts)
{
    struct Case
    {
        Brain::Usage before;
        Brain::Usage after;
        // Index into the list from cards(), in the order TitlesInOrder pins.
        int card;
        QString value;
        QString explanation;
    };
    // The direction is decided after rounding. 1.24 and 1.26 sessions a day read 1.2 and 1.3, so
    // they increased, while 1.21 and 1.24 lie further apart but both read 1.2, so they stayed.
    // Crash rates keep two decimals: 1.001% and 1.004% both read 1.00%. The last case divides 1200
    // and 900 seconds by 10 sessions, giving 2m and 1m 30s.
    const Case cases[] = {
        {usage(124, 100), usage(126, 100), 0, QStringLiteral("1.3"),
         QStringLiteral("Average daily sessions increased from 1.2 to 1.3. ") + kNote},
        {usage(121, 100), usage(124, 100), 0, QStringLiteral("1.2"),
         QStringLiteral("Average daily sessions stayed at 1.2. ") + kNote},
        {usage(10000, 1, 0, 100), usage(10000, 1, 0, 104), 3, QStringLiteral("1.04%"),
         QStringLiteral("Crashes \u00F7 sessions increased from 1.00% to 1.04%. ") + kNote},
        {usage(100000, 1, 0, 1001), usage(100000, 1, 0, 1004), 3, QStringLiteral("1.00%"),
         QStringLiteral("Crashes \u00F7 sessions stayed at 1.00%. ") + kNote},
        {usage(10, 1, 1200), usage(10, 1, 900), 1, QStringLiteral("1m 30s"),
         QStringLiteral("Average session length decreased from 2m to 1m 30s. ") + kNote},
    };
    for (const Case& c : cases) {
        const UsageCard card = cards(c.before, c.after)[c.card];
        EXPECT_EQ(card.value, c.value);
        EXPECT_EQ(card.explanation, c.explanation);
    }
}

TEST(UsageCardsTest, LowerIsBetterOnDeletionsAndCrashes)
{
    FirstWeek week;
    // The badge shows relative change: 0.04 more on 0.10 is +40%, not 4 points. It is not good,
    // because here a rise is the bad direction.
    week.pair = BeforeAfter<double>{0.10, 0.14};
    const QList<UsageCard> c = cards(usage(1000, 10, 0, 20), usage(1000, 10, 0, 10), week);
    EXPECT_EQ(c[2].value, QStringLiteral("14%"));
    EXPECT_EQ(c[2].badge.badge, QStringLiteral("+40%"));
    EXPECT_FALSE(c[2].badge.good);
    EXPECT_EQ(c[2].badge.from, QStringLiteral("from 10%"));
    EXPECT_EQ(c[2].explanation, QStringLiteral("The share of new installs deleted within a week increased from 10% "
                                               "to 14%. Installs under a week old aren't counted yet. ") +
                                    kNote);
    // 20 crashes in 1000 sessions fall to 10, so 2% becomes 1%: a change of -50% that counts as
    // good.
    EXPECT_EQ(c[3].badge.badge, QStringLiteral("-50%"));
    EXPECT_TRUE(c[3].badge.good);
}

TEST(UsageCardsTest, FirstWeekWaitingOrMissing)
{
    // The clock has to be pinned before the card is built, because the date leaves out its year
    // only while that is the current year.
    test::TestClock clock(QDateTime(QDate(2025, 6, 8), QTime(12, 0), Qt::UTC));
    FirstWeek waiting;
    waiting.firstResult = QStringLiteral("2025-06-12");
    const UsageCard early = cards(std::nullopt, std::nullopt, waiting)[2];
    EXPECT_EQ(early.value, std::nullopt);
    EXPECT_EQ(early.reason, QStringLiteral("Too early"));
    EXPECT_EQ(early.explanation,
              QStringLiteral("First result after Jun 12, when this release's first installs are a week old."));
    // Read in the next year, the day says which year it was.
    clock.set(QDateTime(QDate(2026, 1, 2), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(cards(std::nullopt, std::nullopt, waiting)[2].explanation,
              QStringLiteral("First result after Jun 12, 2025, when this release's first installs are a week old."));

    // An entry with neither a pair nor a first-result date reads the same as no entry at all.
    expectUnavailable(cards(std::nullopt, std::nullopt, FirstWeek{})[2], kNoAnalytics);
    expectUnavailable(cards(std::nullopt, std::nullopt)[2], kNoAnalytics);
}

TEST(UsageCardsTest, CardViewShowsTheDashAndNoInfoButtonWhenUnavailable)
{
    FirstWeek waiting;
    waiting.firstResult = QStringLiteral("2025-06-12");
    const QList<UsageCard> c = cards(usage(0, 5), usage(12, 3), waiting);

    // The view is created without a parent, so the test owns it and frees it at the end of the
    // scope.
    const std::unique_ptr<QWidget> sessions(usageCardView(c[0]));
    EXPECT_EQ(sessions->findChild<PlainLabel*>(QStringLiteral("usageCardValue"))->text(), QStringLiteral("4.0"));
    EXPECT_EQ(sessions->findChild<PlainLabel*>(QStringLiteral("usageCardBadge"))->text(), QStringLiteral("New"));
    ASSERT_NE(sessions->findChild<InfoButton*>(), nullptr);

    // The dash exists only in the view; the model's value is nullopt. With no explanation to show,
    // the card gets no info button.
    const std::unique_ptr<QWidget> time(usageCardView(c[1]));
    EXPECT_EQ(time->findChild<PlainLabel*>(QStringLiteral("usageCardValue"))->text(), kDash);
    EXPECT_EQ(time->findChild<PlainLabel*>(QStringLiteral("usageCardReason"))->text(),
              QStringLiteral("No sessions in the 28 days before"));
    EXPECT_EQ(time->findChild<InfoButton*>(), nullptr);

    // Too early still explains when the result is due.
    const std::unique_ptr<QWidget> deleted(usageCardView(c[2]));
    EXPECT_EQ(deleted->findChild<PlainLabel*>(QStringLiteral("usageCardReason"))->text(), QStringLiteral("Too early"));
    ASSERT_NE(deleted->findChild<InfoButton*>(), nullptr);
}

} // namespace
} // namespace qf
