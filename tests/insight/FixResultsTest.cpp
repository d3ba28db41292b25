/*
 * These tests check how resolved records become fix results: which release, price change or
 * resolved day is taken as the fix day, which whole weeks on either side of it are compared, and
 * which verdict and sentence follow. Tests of the whole path fill an Inputs and call run(), which
 * hands the fields to buildFixResults. The tests of window and rate edges call fixCountComparison
 * and fixRateComparison directly, passing in a FixResult for the call to fill. Days are mostly
 * written as offsets from kFix, so negative offsets lie before the fix and day 0 belongs to the
 * time after it. Expected sentences take percentages, short dates and country names from the
 * formatters instead of spelling them out.
 */
#include "insight/FixResults.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf::Brain {
namespace {

const QString kApp = QStringLiteral("100");
const QString kFix = QStringLiteral("2025-03-01");
// Expected at the end of a sentence that reports a clear rise or fall, whether or not the fix gets
// the credit. The leading blank belongs to it, because it is appended straight after a full stop.
const QString kSameTime = QStringLiteral(" That's at the same time; it may also be other things.");

// Goes through shiftDay, so offsets cross month ends: day(-1) is 2025-02-28 and day(30) is
// 2025-03-31.
QString day(int offset)
{
    return shiftDay(kFix, offset);
}

// `perDay` on every day from `from` through `to` (offsets from kFix).
DayTable flat(int from, int to, qint64 perDay)
{
    DayTable table;
    // Both ends are included: flat(-7, 8, 1) holds 16 days, seven before the fix and nine from the
    // fix day on.
    for (int i = from; i <= to; ++i)
        table.insert(day(i), perDay);
    return table;
}

// Product type, currency and country are fixed. Units exclude the refunded ones: 960 units with 40
// refunds stand for 1000 purchases, which is how the refund test reaches its 4%.
std::shared_ptr<SalesRow> sale(const QString& dayKey, qint64 units, qint64 refunds, double proceeds)
{
    auto row = std::make_shared<SalesRow>(kApp, dayKey, QStringLiteral("1.0"), QStringLiteral("IA1"),
                                          QStringLiteral("USD"), units, proceeds);
    row->refundUnits = refunds;
    row->country = QStringLiteral("US");
    return row;
}

// Holds the arguments of one buildFixResults call. What a test leaves out stays empty, so it sets
// just the data its rule reads, and a copy can be changed to try a variant.
struct Inputs {
    QList<ResolvedRecord> resolved;
    // The key is the app, a "|" and the record's key including its "#" part; the values are
    // country codes.
    QMap<QString, QStringList> subjects;
    QHash<QString, QList<FixRelease>> releases;
    // Downloads by app, then country, then day.
    CountryDaily countryDaily;
    // Thirty days after the fix, so four whole weeks fit on the later side.
    QString today = day(30);
    Rows<SalesRow> sales;
    Rows<SubscriptionEvent> events;
    Rows<RatingSnapshot> ratings;
    Rows<CustomerReview> reviews;
    QSet<QString> monetized;
    Rows<DailyBreakdown> breakdowns;
    PriceChanges priceChanges;

    // An app without results gives an empty list here, which lets tests check for size 0 or take
    // value(0) without a lookup of their own.
    QList<FixResult> run() const
    {
        return buildFixResults(resolved, subjects, releases, countryDaily, today, sales, events, ratings, reviews,
                               monetized, breakdowns, priceChanges)
            .value(kApp);
    }
};

// The title is derived from the key so that a test can tell that a result carries the title of its
// own record.
ResolvedRecord record(const QString& key, const QString& firstSeen, const QString& resolvedAt)
{
    return {kApp, key, QStringLiteral("Title of ") + key, firstSeen, resolvedAt};
}

TEST(FixResultsTest, OnlyRecordsOfTheLast120DaysAreMeasured)
{
    const struct {
        int age;
        bool kept;
    } cases[] = {{0, true}, {120, true}, {121, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        Inputs in;
        // The age runs from today back to the resolved day. First seen lies at day -200 in each
        // case, so the expected cut between 120 and 121 days can't come from that date.
        in.resolved = {record(QStringLiteral("reviews.unanswered"), day(-200), shiftDay(in.today, -c.age))};
        EXPECT_EQ(in.run().size(), c.kept ? 1 : 0);
    }
    Inputs bad;
    // A resolved day that can't be read drops the record, although its first seen day is fine.
    bad.resolved = {record(QStringLiteral("reviews.unanswered"), day(-10), QStringLiteral("not a day"))};
    EXPECT_TRUE(bad.run().isEmpty());
}

// Candidates lie between first seen (day -20) and resolved (day 10), which rules out 0.9 at day
// -40. Listing rules then take the release that touched the listing, 1.0, even though 1.1 is
// later; the other rules here take the latest, 1.1.
TEST(FixResultsTest, TheReleaseThatGetsTheCredit)
{
    // The earlier release touched the listing, the later one did not.
    const QList<FixRelease> releases{{QStringLiteral("1.0"), day(0), true},
                                     {QStringLiteral("1.1"), day(5), false},
                                     {QStringLiteral("0.9"), day(-40), true}}; // before first seen
    // The expected pairs show that version and credit are separate decisions: money.refunds and
    // reviews.unanswered both get 1.1, but just the second counts as addressed. The "#de" part
    // doesn't change which rule applies.
    const struct {
        const char* key;
        QString version;
        Resolution how;
    } cases[] = {
        {"listing.searchWords", QStringLiteral("1.0"), Resolution::addressed},
        {"listing.change#de", QStringLiteral("1.0"), Resolution::addressed},
        {"money.refunds", QStringLiteral("1.1"), Resolution::afterRelease},
        {"reviews.unanswered", QStringLiteral("1.1"), Resolution::addressed},
        {"monetize.free", QStringLiteral("1.1"), Resolution::afterRelease},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Inputs in;
        in.releases[kApp] = releases;
        in.resolved = {record(QString::fromLatin1(c.key), day(-20), day(10))};
        const QList<FixResult> results = in.run();
        // Must stop the test on a wrong size, since the next lines index into the list.
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].version, c.version);
        EXPECT_EQ(results[0].how, c.how);
        EXPECT_EQ(results[0].title, QStringLiteral("Title of ") + QString::fromLatin1(c.key));
    }

    // A listing release that isn't there: a plain release is used and gets no credit.
    Inputs plain;
    plain.releases[kApp] = {{QStringLiteral("2.0"), day(0), false}};
    plain.resolved = {record(QStringLiteral("localization.missing"), day(-20), day(10))};
    EXPECT_EQ(plain.run().value(0).how, Resolution::afterRelease);

    // No release at all: the resolved day is the fix day; monetize.free counts as fixed once monetized.
    Inputs none;
    none.monetized = {kApp};
    none.resolved = {record(QStringLiteral("listing.change"), day(-20), day(10)),
                     record(QStringLiteral("monetize.free"), day(-20), day(9))};
    const QList<FixResult> results = none.run();
    // Results come with the newest fix day first, so the record resolved on day 10 stands before
    // the one of day 9.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].how, Resolution::onItsOwn);
    EXPECT_EQ(results[0].day, day(10));
    EXPECT_FALSE(results[0].version);
    EXPECT_EQ(results[1].how, Resolution::addressed);
}

// The fix day is that of 1.0, day 0, so the comparison sets 100 a day against 200 a day. Had the
// later 1.1 been credited, the days 0 to 4 would fall on the earlier side and lift its average
// above 100.
TEST(FixResultsTest, ListingCountMeasuredAfterTheCreditedRelease)
{
    Inputs in;
    in.releases[kApp] = {{QStringLiteral("1.0"), day(0), true}, {QStringLiteral("1.1"), day(5), false}};
    in.resolved = {record(QStringLiteral("listing.searchWords"), day(-20), day(10))};
    in.subjects.insert(kApp + QStringLiteral("|listing.searchWords"), {QStringLiteral("DE")});
    in.countryDaily[kApp][QStringLiteral("DE")] = flat(-60, -1, 100);
    // Merges a second table into the first. The ranges meet at day 0 without overlapping, so no
    // day is overwritten.
    in.countryDaily[kApp][QStringLiteral("DE")].insert(flat(0, 29, 200));
    // Counting France as well would give 1100 and 1200 a day in place of 100 and 200.
    in.countryDaily[kApp][QStringLiteral("FR")] = flat(-60, 29, 1000); // not a subject

    const FixResult result = in.run().value(0);
    const QString label = countriesLabel({QStringLiteral("DE")});
    EXPECT_EQ(result.verdict, Verdict::improved);
    // The comparison is optional and is dereferenced below, so a missing one has to end the test
    // here.
    ASSERT_TRUE(result.comparison);
    EXPECT_EQ(result.comparison->beforeLabel, QStringLiteral("4 weeks before"));
    EXPECT_EQ(result.comparison->afterLabel, QStringLiteral("4 weeks after"));
    ASSERT_EQ(result.comparison->metrics.size(), 1);
    EXPECT_EQ(result.comparison->metrics[0].label, label + QStringLiteral(", a day"));
    EXPECT_DOUBLE_EQ(result.comparison->metrics[0].before, 100);
    EXPECT_DOUBLE_EQ(result.comparison->metrics[0].after, 200);
    EXPECT_EQ(result.line, label + QStringLiteral(" went up after 1.0, from 100 a day to 200 a day: the way the change aimed.")
                               + kSameTime);
    // The short text starts with a small letter, hence the "d" in place of the label's first
    // character. The change is (200 − 100) / 100 = +100%.
    EXPECT_EQ(result.shortText, QStringLiteral("d") + label.mid(1) + QStringLiteral(" +100%"));
    // A due day is given while a first comparison is still awaited; this one is already there.
    EXPECT_FALSE(result.lands);
}

TEST(FixResultsTest, PriceCountryQualifiedKeyUsesThePriceChange)
{
    Inputs in;
    const QString key = QStringLiteral("monetize.priceCountry#tier2");
    in.resolved = {record(key, day(-20), day(10))};
    in.releases[kApp] = {{QStringLiteral("3.0"), day(2), true}};
    in.subjects.insert(kApp + QStringLiteral("|") + key, {QStringLiteral("US")});
    // Only the change inside first seen … resolved counts; the greatest wins.
    in.priceChanges[kApp][QStringLiteral("US")] = {day(-30), day(-2), day(0), day(11)};
    const FixResult result = in.run().value(0);
    EXPECT_EQ(result.how, Resolution::addressed);
    EXPECT_EQ(result.day, day(0));
    // The fix is a price change, so no version is named, although release 3.0 at day 2 lies in the
    // same span.
    EXPECT_FALSE(result.version);

    // Subjects stored under the rule key alone don't count for a qualified key.
    Inputs bare = in;
    bare.subjects.clear();
    bare.subjects.insert(kApp + QStringLiteral("|monetize.priceCountry"), {QStringLiteral("US")});
    const FixResult fallback = bare.run().value(0);
    // Without subjects no price change is found and the release at day 2 becomes the fix. It gets
    // no credit, although its flag says it touched the listing.
    EXPECT_EQ(fallback.how, Resolution::afterRelease);
    EXPECT_EQ(fallback.version, QStringLiteral("3.0"));
}

// A comparison needs a whole week on both sides. When just the later week is missing, the result
// says on which day it lands; when the earlier week is missing, waiting can't bring it, so nothing
// is set.
TEST(FixResultsTest, FixWindowEdges)
{
    // 140 days before the fix make twenty weeks of history, more than any case here compares.
    const DayTable counts = flat(-140, 8, 50);
    const struct {
        const char* name;
        DayTable counts;
        // The last day of data, passed apart from the table. It decides the number of weeks: day
        // 21 allows three of them, although the table ends at day 8.
        QString endDay;
        // Set to day 7 for both short cases, whether four or six days have passed, since the fix
        // day itself counts as the first day.
        std::optional<QString> lands;
        std::optional<QString> beforeLabel;
    } cases[] = {
        {"three days after", counts, day(3), day(7), std::nullopt},
        {"six days after", counts, day(5), day(7), std::nullopt},
        {"five days of history", flat(-5, 20, 50), day(20), std::nullopt, std::nullopt},
        {"no data at all", DayTable(), day(20), std::nullopt, std::nullopt},
        {"twenty weeks of history, nine days after", counts, day(8), std::nullopt, QStringLiteral("Week before")},
        {"three weeks after", counts, day(21), std::nullopt, QStringLiteral("3 weeks before")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixResult result;
        fixCountComparison(c.counts, QStringLiteral("Downloads"), c.endDay, true, kFix, result, QStringLiteral("after 1.0"));
        EXPECT_EQ(result.lands, c.lands);
        EXPECT_EQ(result.comparison.has_value(), c.beforeLabel.has_value());
        // Verdict and comparison come together: in these cases a result has both or neither.
        EXPECT_EQ(result.verdict.has_value(), c.beforeLabel.has_value());
        if (c.beforeLabel) {
            EXPECT_EQ(result.comparison->beforeLabel, *c.beforeLabel);
        } else {
            EXPECT_FALSE(result.line);
        }
    }
    // A single week is written without a number; from two on the number leads.
    EXPECT_EQ(weekLabels(1), qMakePair(QStringLiteral("Week before"), QStringLiteral("Week after")));
    EXPECT_EQ(weekLabels(2), qMakePair(QStringLiteral("2 weeks before"), QStringLiteral("2 weeks after")));
}

// The same small sample gets two answers. With four weeks compared the window has reached its full
// length, so the verdict is final; with two weeks it can still grow, so it is merely too early.
TEST(FixResultsTest, RateTestAndSmallDenominators)
{
    // Before: 29 purchases; after: 500. Four weeks of history; the end day decides the weeks.
    DayTable denominator;
    // The zero is needed: it sets the start of history at day -28. Without it history would start
    // at day -7 and allow one week of comparison.
    denominator.insert(day(-28), 0);
    denominator.insert(day(-7), 29);
    denominator.insert(day(0), 500);
    DayTable numerator;
    numerator.insert(day(-7), 3);
    numerator.insert(day(0), 10);
    const struct {
        const char* name;
        // Day 40 would leave room for five whole weeks, but four are compared; day 14 gives 15
        // days and so two weeks.
        QString endDay;
        Verdict verdict;
        QString line;
    } cases[] = {
        {"four weeks", day(40), Verdict::notEnoughData, QStringLiteral("Too little data to tell.")},
        {"two weeks", day(14), Verdict::tooEarly, QStringLiteral("Too little data yet; the comparison grows each week.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixResult result;
        fixRateComparison(numerator, denominator, QStringLiteral("Purchases refunded"), c.endDay, false, kFix, result,
                          QStringLiteral("after 2.3"));
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.line, c.line);
        ASSERT_TRUE(result.comparison);
        // The rates are filled in even though the verdict withholds judgement: 3 of 29 is about
        // 10%, 10 of 500 is 2%. Just the short text is left out.
        EXPECT_DOUBLE_EQ(result.comparison->metrics.value(0).before, 3.0 / 29);
        EXPECT_DOUBLE_EQ(result.comparison->metrics.value(0).after, 10.0 / 500);
        EXPECT_FALSE(result.shortText);
    }

    // An empty side: no comparison and no verdict.
    FixResult empty;
    DayTable afterOnly;
    // History again reaches back four weeks, but the purchases before the fix add up to 0, and a
    // share of nothing can't be worked out.
    afterOnly.insert(day(-28), 0);
    afterOnly.insert(day(0), 500);
    fixRateComparison(numerator, afterOnly, QStringLiteral("Purchases refunded"), day(40), false, kFix, empty,
                      QStringLiteral("after 2.3"));
    EXPECT_EQ(empty.line, QStringLiteral("Too little data to tell."));
    EXPECT_FALSE(empty.verdict);
    EXPECT_FALSE(empty.comparison);

    // 1000 purchases each side; refunds 40 → 20 is a clear fall (z ≈ −2.6), 40 → 30 is not (z ≈ −1.2).
    const struct {
        qint64 refundsAfter;
        // Verdict::worse names the direction of the number, not its merit; its raw text is
        // "Decrease observed". A fall in refunds therefore gets it together with "the way the
        // change aimed".
        Verdict verdict;
        QString line;
    } rates[] = {
        {20, Verdict::worse,
         QStringLiteral("Purchases refunded went down after 2.3, from ") + wholePercent(0.04) + QStringLiteral(" to ")
             + wholePercent(0.02) + QStringLiteral(": the way the change aimed.") + kSameTime},
        {30, Verdict::noClearChange, QStringLiteral("No clear change in purchases refunded yet.")},
    };
    for (const auto& c : rates) {
        SCOPED_TRACE(c.refundsAfter);
        // With 40 and 20 refunds the pooled share is 60 / 2000 = 0.03 and the standard error
        // √(0.03 × 0.97 × 2 / 1000) ≈ 0.0076, so the difference of 0.02 is about 2.6 errors wide.
        // With 30 refunds it is 0.01 / 0.0082 ≈ 1.2.
        DayTable refunds;
        refunds.insert(day(-7), 40);
        refunds.insert(day(0), c.refundsAfter);
        FixResult result;
        // Needed for the clause about the aim. The refund test below has the same fall after a
        // release without credit, and its sentence ends without that clause.
        result.how = Resolution::addressed;
        // End day 8 allows one week on each side. Day -7 is the first day of the earlier week and
        // day 0 the first of the later one, so both rows sit just inside their windows.
        fixRateComparison(refunds, DayTable{{day(-7), 1000}, {day(0), 1000}}, QStringLiteral("Purchases refunded"),
                          day(8), false, kFix, result, QStringLiteral("after 2.3"));
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.shortText.has_value(), c.verdict == Verdict::worse);
    }
}

// Follows the refund rate from sales rows to the sentence. Purchases are units plus refunds: 40 /
// (960 + 40) = 4% before and 20 / (980 + 20) = 2% after.
TEST(FixResultsTest, RefundRateFromSalesRowsAfterAnUnrelatedRelease)
{
    Inputs in;
    in.releases[kApp] = {{QStringLiteral("2.3"), kFix, false}};
    in.resolved = {record(QStringLiteral("money.refunds"), day(-20), day(3))};
    in.sales = {sale(day(-7), 960, 40, 500), sale(kFix, 980, 20, 500),
                sale(day(-30), 5000, 5000, 0)}; // no money either way: skipped
    // Changes the day -30 row, the last in the list. Its proceeds are already 0 through sale(),
    // which has no argument for the refunded money.
    in.sales.back()->refundProceeds = 0;
    // Gives downloads from day -7 through day 8: one whole week before the fix and nine days after
    // it, hence the label "Week before".
    in.countryDaily[kApp][QStringLiteral("US")] = flat(-7, 8, 1);
    const FixResult result = in.run().value(0);
    EXPECT_EQ(result.how, Resolution::afterRelease);
    EXPECT_EQ(result.verdict, Verdict::worse);
    EXPECT_EQ(result.comparison->beforeLabel, QStringLiteral("Week before"));
    EXPECT_EQ(result.line, QStringLiteral("Purchases refunded went down after 2.3, from ") + wholePercent(0.04)
                               + QStringLiteral(" to ") + wholePercent(0.02) + QStringLiteral(".") + kSameTime);
    // The verdict is clear, but the release gets no credit for it, so there is no short text.
    EXPECT_FALSE(result.shortText);
}

// At most three countries are named, in the order given, and the rest are counted: five codes give
// three names and "2 more". The locale is passed in because names and joining words depend on it.
TEST(FixResultsTest, CountriesLabel)
{
    const icu::Locale us("en_US");
    EXPECT_EQ(countriesLabel({QStringLiteral("DE"), QStringLiteral("FR"), QStringLiteral("JP")}, us),
              QStringLiteral("Downloads from Germany, France, and Japan"));
    EXPECT_EQ(countriesLabel({QStringLiteral("DE"), QStringLiteral("FR"), QStringLiteral("JP"), QStringLiteral("IT"),
                              QStringLiteral("ES")},
                             us),
              QStringLiteral("Downloads from Germany, France, and Japan and 2 more countries"));
    EXPECT_EQ(countriesLabel({QStringLiteral("DE"), QStringLiteral("FR"), QStringLiteral("JP"), QStringLiteral("IT")}, us),
              QStringLiteral("Downloads from Germany, France, and Japan and 1 more countries"));
    // A whole rating keeps its decimal, so that 4 and 4.2 are shown alike.
    EXPECT_EQ(ratingText(4, us), QStringLiteral("4.0★"));
}

// There is no release, so the resolved day, kFix, is the fix day. New ratings are the newest count
// minus the last count saved before the fix, 11 − 10 = 1; against 50 downloads that makes 2 per
// 100.
TEST(FixResultsTest, Ratings)
{
    const auto snapshot = [](const QString& dayKey, double average, qint64 count) {
        return std::make_shared<RatingSnapshot>(kApp, dayKey, average, count);
    };
    const QString since = QStringLiteral("since ") + shortDate(kFix);
    const struct {
        const char* name;
        const char* key;
        // The first case lists the later snapshot first, so the result must not depend on the
        // order of the rows.
        Rows<RatingSnapshot> ratings;
        std::optional<QString> line;
        // Set in the "too soon" case alone: its newest snapshot is from day 6, and a full week is
        // reached on day 7.
        std::optional<QString> lands;
    } cases[] = {
        {"one new rating", "reviews.ratings", {snapshot(day(12), 4.5, 11), snapshot(day(-3), 4.2, 10)},
         QStringLiteral("1 new rating from 50 downloads ") + since + QStringLiteral(" (2 per 100 downloads)."), std::nullopt},
        {"none new", "reviews.ratings", {snapshot(day(-3), 4.2, 10), snapshot(day(12), 4.5, 10)},
         QStringLiteral("0 new ratings from 50 downloads ") + since + QStringLiteral(" (0 per 100 downloads)."), std::nullopt},
        {"no baseline", "reviews.ratings", {snapshot(day(12), 4.5, 11)},
         QStringLiteral("No rating count was saved before, so the change can't be measured yet."), std::nullopt},
        {"too soon", "reviews.ratings", {snapshot(day(-3), 4.2, 10), snapshot(day(6), 4.5, 11)}, std::nullopt, day(7)},
        {"no snapshots", "reviews.problem", {}, std::nullopt, std::nullopt},
        {"problem without baseline", "reviews.problem", {snapshot(day(12), 4.5, 11)},
         QStringLiteral("Average rating now ") + ratingText(4.5)
             + QStringLiteral("; none was saved before. Low reviews written since: 2."),
         std::nullopt},
        {"problem", "reviews.problem", {snapshot(day(-3), 4.2, 10), snapshot(day(12), 4.5, 11)},
         QStringLiteral("Average rating ") + ratingText(4.2) + QStringLiteral(" → ") + ratingText(4.5) + QStringLiteral(" ")
             + since + QStringLiteral(". Low reviews written since: 2. Ratings move slowly, so there is no verdict."),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in;
        in.resolved = {record(QString::fromLatin1(c.key), day(-20), kFix)};
        in.ratings = c.ratings;
        in.countryDaily[kApp][QStringLiteral("US")] = flat(-10, 4, 5); // 25 since the fix, E = day 4 …
        in.countryDaily[kApp][QStringLiteral("DE")] = flat(0, 4, 5);   // … and 25 more
        // Two of these four count as low reviews since the fix: 3 stars on day 0 and 2 stars on
        // day 2. The 1-star review was written the day before the fix, and 4 stars is not low.
        for (const auto& [offset, stars] : {std::pair{-1, 1}, std::pair{0, 3}, std::pair{1, 4}, std::pair{2, 2}})
            in.reviews.push_back(std::make_shared<CustomerReview>(QString::number(offset), kApp, day(offset), stars,
                                                                  QStringLiteral("US"), QString(), QString()));
        const FixResult result = in.run().value(0);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.lands, c.lands);
        EXPECT_FALSE(result.verdict);
        // Just the "problem" case has an average on both sides to compare. Wrapping the name in
        // QByteArray compares the text; two char pointers would be compared by address.
        EXPECT_EQ(result.comparison.has_value(), QByteArray(c.name) == "problem");
    }
}

TEST(FixResultsTest, UnansweredAndOrder)
{
    Inputs in;
    // The older record is put first on purpose, so the expected order can only come from sorting.
    in.resolved = {record(QStringLiteral("reviews.unanswered"), QStringLiteral("2025-02-01"), QStringLiteral("2025-03-10")),
                   record(QStringLiteral("listing.ipad"), QStringLiteral("2025-04-01"), QStringLiteral("2025-05-02"))};
    in.today = QStringLiteral("2025-05-20");
    in.countryDaily[kApp][QStringLiteral("US")] = flat(-100, 60, 10);
    const QList<FixResult> results = in.run();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].day, QStringLiteral("2025-05-02"));
    EXPECT_EQ(results[1].day, QStringLiteral("2025-03-10"));
    for (const FixResult& result : results) {
        EXPECT_FALSE(result.comparison);
        // For the March record downloads exist on both sides of its fix day, so it is not missing
        // data that leaves these fields empty.
        EXPECT_FALSE(result.line);
        EXPECT_FALSE(result.lands);
    }
    // Neither record has a release. The rule decides the wording: unanswered reviews count as
    // addressed by themselves, the listing record as settled on its own.
    EXPECT_EQ(results[1].how, Resolution::addressed);
    EXPECT_EQ(results[0].how, Resolution::onItsOwn);
}

} // namespace
} // namespace qf::Brain
