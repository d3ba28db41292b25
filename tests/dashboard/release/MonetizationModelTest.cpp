/*
 * Checks how a release and its derived data become the content of the monetization tab, without
 * building a widget. The tests go from the narrowest decision to the widest: whether the free-app
 * state applies, what one card says, which cards appear, and which sections the whole model holds.
 * Most start from the fixture release, change one thing in a copy and look at what that change
 * shows or hides. Expected amounts rest on the fixture's numbers, so editing those numbers breaks
 * the texts here.
 */
#include "MonetizationFixtures.h"

#include "dashboard/release/MonetizationModel.h"
#include "insight/Formatters.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace qf {
namespace {

using test::kMoneyLocale;
using test::moneyDerived;
using test::moneyRelease;

const QString kDash = QStringLiteral("\u2013");
// The same app id as moneyRelease() uses.
const QString kApp = QStringLiteral("101");

// A release with only the two inputs that vary in the free-app cases. The app's own money flag
// comes from the stored rows, not from here.
ReleaseEvent freeRelease(std::optional<BeforeAfter<double>> proceeds, const QStringList& unconverted = {})
{
    ReleaseEvent event;
    event.id = QStringLiteral("r1");
    event.appleID = kApp;
    event.proceeds = proceeds;
    event.unconverted = unconverted;
    return event;
}

// Keeps the order of the cards, so comparing the result checks order and count as well as wording.
QStringList titles(const QList<ReleaseCard>& cards)
{
    QStringList out;
    for (const ReleaseCard& card : cards)
        out.append(card.title);
    return out;
}

// The state needs three things at once: a stored row for this very app with its flag set to false,
// no proceeds or zero on both sides, and no currency left unconverted. Each false case breaks one
// of them.
TEST(MonetizationModelTest, FreeAppStateOnlyForAKnownFreeAppThatEarnedNothing)
{
    // NaN stands for a side without a number. It doesn't equal 0, so "no number before, 0 after"
    // must not pass as having earned nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        Rows<TrackedApp> apps;
        ReleaseEvent event;
        bool free;
    };
    // The last two cases store app "202" as free. They fail if the lookup takes any free row
    // instead of the one whose id matches the release.
    const Case cases[] = {
        {"free, no proceeds", {test::trackedApp(kApp, false)}, freeRelease(std::nullopt), true},
        {"free, zero on both sides", {test::trackedApp(kApp, false)}, freeRelease(BeforeAfter<double>{0, 0}), true},
        {"free, money after", {test::trackedApp(kApp, false)}, freeRelease(BeforeAfter<double>{0, 5}), false},
        {"free, no number before", {test::trackedApp(kApp, false)}, freeRelease(BeforeAfter<double>{nan, 0}), false},
        {"free, a currency without a rate", {test::trackedApp(kApp, false)}, freeRelease(std::nullopt, {QStringLiteral("JPY")}),
         false},
        {"never learned", {test::trackedApp(kApp, std::nullopt)}, freeRelease(std::nullopt), false},
        {"not stored, another app free", {test::trackedApp(QStringLiteral("202"), false)}, freeRelease(std::nullopt), false},
        {"monetized", {test::trackedApp(QStringLiteral("202"), false), test::trackedApp(kApp, true)}, freeRelease(std::nullopt), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showsFreeAppState(c.apps, c.event), c.free);
    }
}

// The daily proceeds are turned back into window totals before the division: 2.00 × 28 / 100 =
// 0.56 before and 3.00 × 14 / 50 = 0.84 after, a rise of 50%. The windows differ in length, so
// dividing the daily amounts directly would give another change.
TEST(MonetizationModelTest, RevenuePerInstallSharesEachWindowsMoneyAmongItsInstalls)
{
    const ReleaseEvent event = moneyRelease(); // 2.00 → 3.00 a day, 28 and 14 days, 100 and 50 installs
    const std::optional<ReleaseCard> card = revenuePerInstallCard(event, QStringLiteral("USD"), kMoneyLocale);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Revenue per install"));
    EXPECT_EQ(card->value, QStringLiteral("$0.84"));
    EXPECT_EQ(card->badge.badge, QStringLiteral("+50%"));
    EXPECT_TRUE(card->badge.good);
    EXPECT_EQ(card->badge.from, QStringLiteral("from $0.56"));
    EXPECT_TRUE(card->explanation && card->explanation->startsWith(QStringLiteral("Money earned for each download")));

    // From nothing before, the change reads as new revenue.
    ReleaseEvent fromZero = event;
    // 0 × 28 / 100 is 0, and a percentage can't be taken from a base of 0, so the badge uses
    // words.
    fromZero.proceeds = BeforeAfter<double>{0, 3};
    EXPECT_EQ(revenuePerInstallCard(fromZero, QStringLiteral("USD"), kMoneyLocale)->badge.badge,
              QStringLiteral("New revenue"));

    // In the base currency of the derived value.
    EXPECT_EQ(revenuePerInstallCard(event, QStringLiteral("EUR"), kMoneyLocale)->value, QStringLiteral("\u20ac0.84"));

    // Part of the money over all the installs names what it leaves out.
    EXPECT_FALSE(card->note);
    // A missing rate doesn't alter the division: the value stays $0.84 and only the note is added,
    // naming the currencies in the order given.
    ReleaseEvent partial = event;
    partial.unconverted = {QStringLiteral("EUR"), QStringLiteral("TWD")};
    const std::optional<ReleaseCard> marked = revenuePerInstallCard(partial, QStringLiteral("USD"), kMoneyLocale);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->value, QStringLiteral("$0.84"));
    EXPECT_EQ(marked->note, QStringLiteral("Leaves out sales in EUR, TWD: no exchange rate"));

    // One pair has no installs before, which would divide by zero, and the other has a negative
    // count after. A bad count on either side is enough to drop the value for the whole card.
    for (const BeforeAfter<qint64> installs : {BeforeAfter<qint64>{0, 50}, BeforeAfter<qint64>{100, -1}}) {
        ReleaseEvent without = event;
        without.installs = installs;
        const std::optional<ReleaseCard> dash = revenuePerInstallCard(without, QStringLiteral("USD"), kMoneyLocale);
        // The card itself stays, with a reason in place of the amount.
        ASSERT_TRUE(dash);
        EXPECT_FALSE(dash->value);
        EXPECT_EQ(dash->reason, QStringLiteral("No analytics for these days"));
        EXPECT_FALSE(dash->explanation); // no info button without the sentence
    }
}

// Covers three states: no money at all gives no cards, money that couldn't be converted gives one
// card that names the currency, and converted money gives all three in a fixed order.
TEST(MonetizationModelTest, CardsFollowTheMoneyTheReleaseHas)
{
    ReleaseEvent none = moneyRelease();
    none.proceeds.reset();
    EXPECT_TRUE(monetizationCardModels(none, QStringLiteral("USD"), kMoneyLocale).isEmpty());

    // Copied from the release without proceeds, so the currency is the only difference between an
    // empty list and one card.
    ReleaseEvent unconverted = none;
    unconverted.unconverted = {QStringLiteral("BRL")};
    const QList<ReleaseCard> named = monetizationCardModels(unconverted, QStringLiteral("USD"), kMoneyLocale);
    EXPECT_EQ(titles(named), QStringList{QStringLiteral("Proceeds a day")});
    EXPECT_TRUE(named[0].reason.contains(QStringLiteral("BRL")));

    EXPECT_EQ(titles(monetizationCardModels(moneyRelease(), QStringLiteral("USD"), kMoneyLocale)),
              (QStringList{QStringLiteral("Proceeds a day"), QStringLiteral("Revenue per download"),
                           QStringLiteral("Revenue per install")}));
}

// First checks the full fixture, where every section shows, then a release at the start of the
// data, then a table of single changes that each add or remove a section.
TEST(MonetizationModelTest, SectionsShowUnderTheirConditions)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const ReleaseEvent full = moneyRelease();
    const Derived d = moneyDerived(full);
    const MonetizationModel all = monetizationModel(full, d, kMoneyLocale);
    EXPECT_TRUE(all.compared.startsWith(QStringLiteral("2.4 \u00b7 Compared: 28 days before (")));
    // On sale where the stored sales begin: no earlier window is claimed.
    ReleaseEvent start = full;
    // This flag alone changes the outcome: the proceeds, revenue and products of the copy are
    // still filled in.
    start.dataStart = true;
    const MonetizationModel fromStart = monetizationModel(start, d, kMoneyLocale);
    EXPECT_EQ(fromStart.compared,
              QStringLiteral("2.4 \u00b7 Sales data starts on ") + shortDate(full.liveDay, kMoneyLocale) +
                  QStringLiteral(", so there is no earlier period to compare against."));
    // Its before → after sections would set the money against days that aren't stored.
    EXPECT_FALSE(fromStart.revenueSources);
    EXPECT_FALSE(fromStart.releaseProducts);
    EXPECT_TRUE(fromStart.channels);
    EXPECT_TRUE(all.channels);
    EXPECT_TRUE(all.revenueSources);
    EXPECT_TRUE(all.releaseProducts);
    EXPECT_FALSE(all.noLiveDays);
    EXPECT_FALSE(all.productsPending);
    ASSERT_TRUE(all.allProducts);
    // Chart Pack counts among the three although it sold 0 units, so products without sales stay
    // in the list.
    EXPECT_EQ(all.allProducts->rows.size(), 3);

    // One change to a fresh release and its derived data, and the checks that belong to it.
    // Sections a case doesn't check are left open.
    struct Case
    {
        const char* name;
        std::function<void(ReleaseEvent&, Derived&)> change;
        std::function<void(const MonetizationModel&)> expect;
    };
    const Case cases[] = {
        {"no proceeds, nothing unconverted",
         [](ReleaseEvent& e, Derived&) { e.proceeds.reset(); },
         [](const MonetizationModel& m) {
             // Having no cards isn't enough to explain the tab, so noLiveDays is set too. The next
             // case shows that an unconverted currency turns it off.
             EXPECT_TRUE(m.cards.isEmpty());
             EXPECT_TRUE(m.noLiveDays);
         }},
        {"no proceeds, BRL without a rate",
         [](ReleaseEvent& e, Derived&) {
             e.proceeds.reset();
             e.unconverted = {QStringLiteral("BRL")};
         },
         [](const MonetizationModel& m) {
             EXPECT_FALSE(m.noLiveDays);
             EXPECT_EQ(titles(m.cards), QStringList{QStringLiteral("Proceeds a day")});
         }},
        {"no channel entry for the release",
         [](ReleaseEvent&, Derived& d) { d.channels.clear(); },
         [](const MonetizationModel& m) { EXPECT_FALSE(m.channels); }},
        {"one kind of sale",
         [](ReleaseEvent& e, Derived&) { e.revenue = {e.revenue[0]}; },
         [](const MonetizationModel& m) { EXPECT_FALSE(m.revenueSources); }},
        {"one kind of sale and EUR without a rate",
         [](ReleaseEvent& e, Derived&) {
             // A single kind of sale normally hides the section, as in the case above. With a
             // currency left out, the one row no longer tells the whole story, and the section
             // shows.
             e.revenue = {e.revenue[0]};
             e.unconverted = {QStringLiteral("EUR")};
         },
         [](const MonetizationModel& m) { EXPECT_TRUE(m.revenueSources); }},
        {"no kind of sale, EUR without a rate",
         [](ReleaseEvent& e, Derived&) {
             // The missing rate only helps when there is at least one row to show.
             e.revenue.clear();
             e.unconverted = {QStringLiteral("EUR")};
         },
         [](const MonetizationModel& m) { EXPECT_FALSE(m.revenueSources); }},
        {"one product pair",
         [](ReleaseEvent& e, Derived&) { e.products = {e.products[0]}; },
         [](const MonetizationModel& m) { EXPECT_FALSE(m.releaseProducts); }},
        {"two product pairs",
         [](ReleaseEvent& e, Derived&) { e.products = {e.products[0], e.products[1]}; },
         [](const MonetizationModel& m) {
             // A fatal assertion returns from this lambda only, which keeps the next line from
             // reading an absent section while the remaining cases still run.
             ASSERT_TRUE(m.releaseProducts);
             EXPECT_EQ(m.releaseProducts->rows.size(), 2);
         }},
        {"products pending with a twelve-month list",
         [](ReleaseEvent&, Derived& d) { d.productsPending = true; },
         [](const MonetizationModel& m) {
             // Pending wins over the data: the fixture's list is still filled, yet it isn't shown.
             EXPECT_TRUE(m.productsPending);
             EXPECT_FALSE(m.allProducts);
         }},
        {"not pending, the app's list empty",
         [](ReleaseEvent& e, Derived& d) { d.products[e.appleID].list.clear(); },
         [](const MonetizationModel& m) {
             // An empty list counts as no list, not as one still being loaded.
             EXPECT_FALSE(m.productsPending);
             EXPECT_FALSE(m.allProducts);
         }},
        {"not pending, no entry for the app",
         [](ReleaseEvent&, Derived& d) { d.products.clear(); },
         [](const MonetizationModel& m) { EXPECT_FALSE(m.allProducts); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case so that no change carries over. The derived data is made before
        // the change and holds its own copy of the release, so edits to the event reach the model
        // only through its first argument.
        ReleaseEvent event = moneyRelease();
        Derived changed = moneyDerived(event);
        c.change(event, changed);
        c.expect(monetizationModel(event, changed, kMoneyLocale));
    }
}

} // namespace
} // namespace qf
