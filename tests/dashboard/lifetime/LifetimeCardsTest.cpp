/*
 * Checks the figures at the head of an app's lifetime page and the milestones section below them.
 * Small builders make the inputs, the model functions turn them into ready text, and the tests
 * mostly compare that text, building widgets only where height or visible labels matter. Two
 * themes run through the cases: a figure that can't be worked out shows a dash instead of a false
 * zero, and a section with nothing to show is absent instead of empty.
 */
#include "dashboard/lifetime/LifetimeCards.h"
#include "dashboard/lifetime/MilestonesSection.h"
#include "support/ControllerHarness.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
// Uses kUS, so it has to stay below it: constants of one source file are initialised in the order
// they are written.
const MoneyFormat kDollars = moneyFormatter(QStringLiteral("USD"), kUS);

Lifetime lifetime(qint64 downloads, qint64 installs, double proceeds, QSet<QString> unconverted = {})
{
    Lifetime value;
    value.firstDay = QStringLiteral("2025-01-01");
    value.downloads = downloads;
    value.installs = installs;
    value.proceeds = proceeds;
    value.unconverted = std::move(unconverted);
    return value;
}

// Reduces the cards to their value texts, so that number, order and content are checked in one
// comparison.
QStringList values(const QList<LifetimeCard>& cards)
{
    QStringList texts;
    for (const LifetimeCard& card : cards)
        texts.append(card.value);
    return texts;
}

TEST(LifetimeCardsTest, FreeAppsShowDownloadsAloneAndMoneyAppsTheirRevenuePerUnit)
{
    const QString dash = QStringLiteral("\u2013");
    struct Case
    {
        const char* name;
        Lifetime lifetime;
        bool showsMoney;
        QStringList expected;
    };
    // Without money there is a single card, even though the free app has 900 installs. With money
    // there are four, and a figure per unit turns into a dash when its unit is zero: 10 dollars
    // over 5 downloads is $2.00, over 0 installs a dash.
    const Case cases[] = {
        {"free", lifetime(1240, 900, 0), false, {QStringLiteral("1,240")}},
        {"no downloads yet", lifetime(0, 0, 12), true, {QStringLiteral("0"), QStringLiteral("$12.00"), dash, dash}},
        {"no installs", lifetime(5, 0, 10), true,
         {QStringLiteral("5"), QStringLiteral("$10.00"), QStringLiteral("$2.00"), dash}},
        // The divisions use the unrounded proceeds: 100.004 / 3 rounds once, at the end.
        {"thirds", lifetime(3, 8, 100.004), true,
         {QStringLiteral("3"), QStringLiteral("$100.00"), QStringLiteral("$33.33"), QStringLiteral("$12.50")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LifetimeCard> cards = lifetimeCards(c.lifetime, c.showsMoney, kDollars, kUS);
        EXPECT_EQ(values(cards), c.expected);
        EXPECT_EQ(cards.first().title, QStringLiteral("First-time downloads"));
        // No currency was left out in these cases, so no card may carry a footnote.
        for (const LifetimeCard& card : cards)
            EXPECT_FALSE(card.footnote) << card.title.toStdString();
    }
}

TEST(LifetimeCardsTest, MoneyFiguresNameTheLeftOutCurrenciesInOrder)
{
    // A set has no order of its own, yet the footnote must read "EUR, JPY", so the model has to
    // sort the codes.
    const QSet<QString> leftOut{QStringLiteral("JPY"), QStringLiteral("EUR")};
    // With 100 dollars converted, 10 downloads give $10.00 each and 20 installs $5.00. With
    // nothing converted the zero doesn't mean that nothing was earned, so all three money figures
    // are dashes and not $0.00.
    const struct {
        const char* name;
        Lifetime lifetime;
        QStringList values;
    } cases[] = {
        // The converted part, also per unit, with what it leaves out.
        {"part converted", lifetime(10, 20, 100, leftOut), {"10", "$100.00", "$10.00", "$5.00"}},
        {"nothing converted", lifetime(10, 20, 0, leftOut), {"10", "\u2013", "\u2013", "\u2013"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LifetimeCard> cards = lifetimeCards(c.lifetime, true, kDollars, kUS);
        // Stops the test here if cards are missing, because the lines below read them by index.
        ASSERT_EQ(cards.size(), 4);
        EXPECT_EQ(cards[1].title, QStringLiteral("Proceeds"));
        EXPECT_EQ(cards[2].title, QStringLiteral("Revenue per download"));
        EXPECT_EQ(cards[3].title, QStringLiteral("Revenue per install"));
        EXPECT_EQ(values(cards), c.values);
        // Downloads are counted without any exchange rate, so their card stays free of the
        // footnote.
        EXPECT_FALSE(cards[0].footnote);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(cards[i].footnote, QStringLiteral("Leaves out sales in EUR, JPY: no exchange rate")) << i;
    }
}

TEST(LifetimeCardsTest, CardsOfOneRowAreEquallyHigh)
{
    // A left-out currency puts a footnote on the three money cards but not on the downloads card.
    // Their contents therefore differ in height, and equal cards have to come from the grid.
    QWidget* grid =
        lifetimeCardsGrid(lifetimeCards(lifetime(10, 10, 100, {QStringLiteral("JPY")}), true, kDollars, kUS));
    grid->resize(1000, 400);
    grid->show();
    // Layout requests travel as posted events; handling them now settles the sizes before they are
    // measured.
    QCoreApplication::sendPostedEvents();
    const QList<QWidget*> cards = grid->findChildren<QWidget*>(QStringLiteral("lifetimeCard"));
    ASSERT_EQ(cards.size(), 4);
    for (QWidget* card : cards) {
        EXPECT_EQ(card->height(), cards.first()->height());
        EXPECT_GE(card->width(), 200);
    }
    delete grid;
}

// Reached on 2025-06-03 unless told otherwise; passing {} makes a goal that is still open.
Milestone milestone(const QString& id, std::optional<QString> reached = QStringLiteral("2025-06-03"))
{
    Milestone value;
    value.id = id;
    value.title = QStringLiteral("Goal ") + id;
    value.reached = std::move(reached);
    return value;
}

TEST(MilestonesModelTest, MoneyGoalsLeaveWithMoneyAndAnEmptySectionIsAbsent)
{
    // The first list holds the reached goals, the second the next ones; both ids start with
    // "money.".
    const Goals moneyOnly{{milestone(QStringLiteral("money.100"))}, {milestone(QStringLiteral("money.1000"), {})}};
    EXPECT_FALSE(milestonesModel(std::nullopt, true, kUS));
    EXPECT_FALSE(milestonesModel(Goals{}, true, kUS));
    EXPECT_FALSE(milestonesModel(moneyOnly, false, kUS));
    // The same goals that were absent a line above are present once money is shown, so it is the
    // flag that removes them.
    ASSERT_TRUE(milestonesModel(moneyOnly, true, kUS));

    Goals withRatings = moneyOnly;
    // One goal that isn't about money is enough to keep the section, while the two money goals
    // beside it still drop out.
    withRatings.next.append(milestone(QStringLiteral("trust.ratings.50"), {}));
    const std::optional<MilestonesModel> model = milestonesModel(withRatings, false, kUS);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->next.size(), 1);
    EXPECT_EQ(model->next.first().id, QStringLiteral("trust.ratings.50"));
    EXPECT_TRUE(model->reached.isEmpty());
}

TEST(MilestonesModelTest, ShowsTheFirstEightReachedAndCountsTheRest)
{
    // 11 goes over the limit of eight and leaves 3 uncounted in the list; 8 meets it exactly and
    // must leave 0.
    for (const int count : {11, 8}) {
        SCOPED_TRACE(count);
        Goals goals;
        for (int i = 0; i < count; ++i)
            goals.reached.append(milestone(QStringLiteral("trust.reviews.%1").arg(i)));
        const std::optional<MilestonesModel> model = milestonesModel(goals, true, kUS);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->reached.size(), 8);
        // The eight shown are the first of the list in the order given; the model doesn't reorder
        // them.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(model->reached[i].id, QStringLiteral("trust.reviews.%1").arg(i));
        EXPECT_EQ(model->earlier, count - 8);
    }
    EXPECT_EQ(earlierText(3), QStringLiteral("and 3 earlier"));
}

TEST(MilestonesModelTest, ReachedDatesSayByWhenItMayHaveBeenEarlier)
{
    // Puts today in the year of the default reached day, so the dates below read without a year.
    const test::TestClock clock(QDateTime(QDate(2025, 6, 20), QTime(12, 0), Qt::UTC));
    Goals goals;
    goals.reached = {milestone(QStringLiteral("a.1")), milestone(QStringLiteral("b.2")), milestone(QStringLiteral("c.3"), {})};
    // The flag means the day is only an upper bound, which turns "Jun 3" into "by Jun 3".
    goals.reached[0].since = true;
    const std::optional<MilestonesModel> model = milestonesModel(goals, true, kUS);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->reached[0].date, QStringLiteral("by Jun 3"));
    EXPECT_EQ(model->reached[1].date, QStringLiteral("Jun 3"));
    // A reached goal without a day stays in the list and has an empty date.
    EXPECT_EQ(model->reached[2].date, QString());
}

TEST(MilestonesModelTest, ReachedDatesOfTwoYearsEachSayTheirYear)
{
    // The first goal was reached on this very day, and still shows 2026 because the other one is
    // of 2025.
    const test::TestClock clock(QDateTime(QDate(2026, 12, 17), QTime(20, 0), Qt::UTC));
    Goals goals;
    goals.reached = {milestone(QStringLiteral("a.1"), QStringLiteral("2026-12-17")),
                     milestone(QStringLiteral("b.2"), QStringLiteral("2025-12-17"))};
    goals.reached[0].since = true;
    goals.reached[1].since = true;
    const std::optional<MilestonesModel> model = milestonesModel(goals, true, kUS);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->reached[0].date, QStringLiteral("by Dec 17, 2026"));
    EXPECT_EQ(model->reached[1].date, QStringLiteral("by Dec 17, 2025"));
}

TEST(MilestonesModelTest, ProgressFillsItsShareOfTheGoalAndNothingForNoGoal)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double value;
        double goal;
        double expected;
    };
    // The share is held between 0 and 1: 150 of 100 gives 1, and -5 of 100 gives 0 instead of
    // -0.05. A goal that is zero, negative, infinite or not a number gives 0, as does a value that
    // is not a number, so the bar never gets a width it can't draw.
    const Case cases[] = {
        {150, 100, 1}, {25, 100, 0.25}, {0, 0, 0}, {5, 0, 0}, {5, -10, 0},
        {5, inf, 0},   {5, nan, 0},     {-5, 100, 0}, {nan, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.goal);
        EXPECT_DOUBLE_EQ(progressFraction(c.value, c.goal), c.expected);
    }
}

TEST(MilestonesModelTest, EmptyColumnsSayWhy)
{
    Goals reachedOnly;
    reachedOnly.reached = {milestone(QStringLiteral("a.1"))};
    Goals nextOnly;
    nextOnly.next = {milestone(QStringLiteral("b.2"), {})};
    // The progress text is shown as it was given, even where the value is past the goal and the
    // bar is merely full.
    nextOnly.next[0].progress = Milestone::Progress{150, 100, QStringLiteral("150 of 100")};
    const auto texts = [](const MilestonesModel& model) {
        // The section is owned here and goes away with its labels when the lambda returns, so
        // their texts are copied out first.
        std::unique_ptr<QWidget> section(milestonesSection(model));
        QStringList shown;
        for (const QLabel* label : section->findChildren<QLabel*>())
            shown.append(label->text());
        return shown;
    };
    // Each set of goals has one entry, so the model is present and may be dereferenced.
    const QStringList reached = texts(*milestonesModel(reachedOnly, true, kUS));
    EXPECT_TRUE(reached.contains(QStringLiteral("Every step here is reached.")));
    // Each column has its own sentence for being empty: with a goal reached and none to come, only
    // the other column may explain itself.
    EXPECT_FALSE(reached.contains(QStringLiteral("Nothing yet.")));
    const QStringList next = texts(*milestonesModel(nextOnly, true, kUS));
    EXPECT_TRUE(next.contains(QStringLiteral("Nothing yet.")));
    EXPECT_TRUE(next.contains(QStringLiteral("150 of 100")));
    // The heading is compared as the label holds it, so the capitals are part of the text and not
    // of its style.
    EXPECT_TRUE(next.contains(QStringLiteral("MILESTONES")));
}

} // namespace
} // namespace qf
