/*
 * Checks the texts that the acquisition tab shows, without building a widget. Most tests take a
 * fixture release, change the one field under study, pass it with derived data and a fixed US
 * English locale to acquisitionTabModel, and compare the resulting strings and optionals. Split
 * rows, territory labels and journey steps are also checked through their own functions, the first
 * and last with tables of cases. Optionals matter here: an unset one means that the part is left
 * out, which differs from an empty text.
 */
#include "AcquisitionFixtures.h"

#include "dashboard/release/AcquisitionModel.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::kAcquisitionLocale;
using test::split;

// The regional indicator symbols for F and R, which together draw as one flag.
const QString kFrenchFlag = QStringLiteral("\U0001F1EB\U0001F1F7");

TEST(AcquisitionModelTest, ReleaseWithoutAnalyticsKeepsTheComparisonLineAndTheTwoCards)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const ReleaseEvent event = test::bareRelease();
    const AcquisitionTabModel model = acquisitionTabModel(event, Derived{}, kAcquisitionLocale);

    // The earlier window is the 28 days that end the day before the release went live, so Mar 3 to
    // Mar 30. The later one counts the live day itself: 12 days from Mar 31 end on Apr 11.
    EXPECT_EQ(model.comparison,
              QStringLiteral("2.4 \u00b7 Compared: 28 days before (Mar 3 \u2013 Mar 30) \u2192 12 days after "
                             "(Mar 31 \u2013 Apr 11)"));
    EXPECT_TRUE(model.journey.isEmpty());
    // A missing search value shows as an en dash with a reason, so it can't be mistaken for a
    // measured 0.
    EXPECT_EQ(model.search.figure, QStringLiteral("\u2013"));
    EXPECT_EQ(model.search.reason, QStringLiteral("No analytics for these days"));
    EXPECT_FALSE(model.search.info);
    EXPECT_FALSE(model.summary);
    EXPECT_TRUE(model.sources.isEmpty());
    EXPECT_TRUE(model.countries.isEmpty());
    EXPECT_FALSE(model.hasDeviceOrReferrerCards());

    // On sale where the stored sales begin: no earlier window is claimed.
    ReleaseEvent start = event;
    start.dataStart = true;
    EXPECT_EQ(acquisitionTabModel(start, Derived{}, kAcquisitionLocale).comparison,
              QStringLiteral("2.4 \u00b7 Sales data starts on Mar 31, so there is no earlier period to compare against."));
}

TEST(AcquisitionModelTest, SummarySentenceOnlyWhenDownloadsAndUnjudgedProceedsMoveTogether)
{
    ReleaseEvent event = test::bareRelease();
    // Downloads have improved and proceeds have doubled without enough data to judge them, which
    // is the state the sentence is written for.
    event.verdict = Verdict::improved;
    event.proceeds = BeforeAfter<double>{1.0, 2.0};
    event.money = Verdict::notEnoughData;
    Derived d;
    d.base = QStringLiteral("EUR");

    const std::optional<QString> summary = acquisitionTabModel(event, d, kAcquisitionLocale).summary;
    ASSERT_TRUE(summary);
    // The published value's currency, whatever the setting says now.
    EXPECT_TRUE(summary->contains(QStringLiteral("\u20ac2.00"))) << summary->toStdString();

    // One unconverted currency is enough to drop the sentence, although the verdicts and amounts
    // are unchanged.
    event.unconverted = {QStringLiteral("JPY")};
    EXPECT_FALSE(acquisitionTabModel(event, d, kAcquisitionLocale).summary);
}

TEST(AcquisitionModelTest, DeviceAndReferrerEntriesDecideTheLastGrid)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const ReleaseEvent event = test::acquisitionRelease();
    Derived d = test::acquisitionDerived(event);
    // With the referrers gone, the device entry alone still fills the last grid and gives it its
    // period text.
    d.referrers.clear();
    AcquisitionTabModel model = acquisitionTabModel(event, d, kAcquisitionLocale);
    EXPECT_TRUE(model.devices);
    EXPECT_FALSE(model.referrers);
    EXPECT_EQ(model.period, QStringLiteral("since 2.4 \u00b7 Mar 31"));

    d.deviceMix.clear();
    model = acquisitionTabModel(event, d, kAcquisitionLocale);
    EXPECT_FALSE(model.hasDeviceOrReferrerCards());

    // Another release's entries are not this one's.
    d = test::acquisitionDerived(event);
    // Apart from its id the copy equals the release that d was built for, so a match on anything
    // but the id would show the cards here.
    ReleaseEvent other = event;
    other.id = QStringLiteral("100|2.5");
    EXPECT_FALSE(acquisitionTabModel(other, d, kAcquisitionLocale).hasDeviceOrReferrerCards());
}

TEST(AcquisitionModelTest, SearchCardShowsTheAfterValueAndItsBadge)
{
    ReleaseEvent event = test::bareRelease();
    // A rise from 2.0 to 3.0 is 1.0 / 2.0, hence +50%, and the starting value goes into the
    // badge's second text.
    event.search = BeforeAfter<double>{2.0, 3.0};
    const SearchCardTexts search = acquisitionTabModel(event, Derived{}, kAcquisitionLocale).search;
    EXPECT_EQ(search.figure, QStringLiteral("3.0"));
    EXPECT_FALSE(search.reason);
    EXPECT_EQ(search.badge.badge, QStringLiteral("+50%"));
    EXPECT_EQ(search.badge.from, QStringLiteral("from 2.0"));
    EXPECT_TRUE(search.badge.good);
    EXPECT_TRUE(search.info);

    // A start of 0 allows no percentage, so the badge says New and there is no starting value to
    // quote.
    event.search = BeforeAfter<double>{0, 1.5};
    const SearchCardTexts fromZero = acquisitionTabModel(event, Derived{}, kAcquisitionLocale).search;
    EXPECT_EQ(fromZero.badge.badge, QStringLiteral("New"));
    EXPECT_FALSE(fromZero.badge.from);
}

TEST(AcquisitionModelTest, ListingCardShowsTheChangeTextOrOneLinePerChangedPart)
{
    ReleaseEvent event = test::bareRelease();
    ListingCardTexts listing = acquisitionTabModel(event, Derived{}, kAcquisitionLocale).listing;
    EXPECT_EQ(listing.title, QStringLiteral("Listing changes in 2.4"));
    EXPECT_EQ(listing.unchanged, QStringLiteral("No listing change"));
    EXPECT_TRUE(listing.lines.isEmpty());

    // Two of the five locales have new keywords, giving the count in the text. The names are the
    // plain languages, so en-US reads as English and de-DE as German.
    listing = acquisitionTabModel(test::acquisitionRelease(), Derived{}, kAcquisitionLocale).listing;
    EXPECT_FALSE(listing.unchanged);
    ASSERT_EQ(listing.lines.size(), 1);
    EXPECT_EQ(listing.lines[0].label, QStringLiteral("Keywords"));
    EXPECT_EQ(listing.lines[0].text, QStringLiteral("2 of 5 languages"));
    EXPECT_EQ(listing.lines[0].names, QStringLiteral("English, German"));
}

TEST(AcquisitionModelTest, SplitRowsWriteBeforeAfterChangeAndShares)
{
    // One split with the row texts expected for it. An unset change means that the row shows no
    // change at all.
    struct Case
    {
        Split split;
        QString perDay;
        std::optional<QString> change;
        bool good;
        QString shares;
    };
    // The change follows the daily averages and not the shares: browse stays at 3.0 a day and
    // reads +0% although its share grows from 25% to 40%. A start of 0 gives New, an end of 0
    // gives -100%, and 0 on both sides gives no text but still counts as good.
    const Case cases[] = {
        {split(QStringLiteral("App referrer"), 0, 1.5, 0, 0.1), QStringLiteral("0.0 \u2192 1.5"), QStringLiteral("New"),
         true, QStringLiteral("0% \u2192 10% of downloads")},
        {split(QStringLiteral("Web referrer"), 2.0, 0, 0.2, 0), QStringLiteral("2.0 \u2192 0.0"), QStringLiteral("-100%"),
         false, QStringLiteral("20% \u2192 0% of downloads")},
        {split(QStringLiteral("App Store browse"), 3.0, 3.0, 0.25, 0.4), QStringLiteral("3.0 \u2192 3.0"),
         QStringLiteral("+0%"), true, QStringLiteral("25% \u2192 40% of downloads")},
        {split(QStringLiteral("Other"), 0, 0), QStringLiteral("0.0 \u2192 0.0"), std::nullopt, true,
         QStringLiteral("0% \u2192 0% of downloads")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split.key.toStdString());
        // The label function returns the key unchanged, so label and key must come out equal here.
        // The countries panel is where the two differ.
        const SplitRowTexts row =
            splitRowTexts(c.split, [](const QString& key) { return key; }, kAcquisitionLocale);
        EXPECT_EQ(row.key, c.split.key);
        EXPECT_EQ(row.label, c.split.key);
        EXPECT_EQ(row.perDay, c.perDay);
        EXPECT_EQ(row.change.text, c.change);
        EXPECT_EQ(row.change.good, c.good);
        EXPECT_EQ(row.shares, c.shares);
    }
}

TEST(AcquisitionModelTest, TerritoryLabelIsFlagSpaceAndRegionNameOrCode)
{
    EXPECT_EQ(territoryLabel(QStringLiteral("FR"), kAcquisitionLocale), kFrenchFlag + QStringLiteral(" France"));
    // XZ has no region name to show, so the code itself follows the flag, which is still built
    // from its two letters.
    EXPECT_EQ(territoryLabel(QStringLiteral("XZ"), kAcquisitionLocale),
              QStringLiteral("\U0001F1FD\U0001F1FF XZ"));

    // The countries panel labels its rows this way and keeps the code as the row's key.
    const AcquisitionTabModel model =
        acquisitionTabModel(test::acquisitionRelease(), Derived{}, kAcquisitionLocale);
    // The rows keep the fixture's order of US, FR, DE, which puts France at index 1.
    ASSERT_EQ(model.countries.size(), 3);
    EXPECT_EQ(model.countries[1].key, QStringLiteral("FR"));
    EXPECT_EQ(model.countries[1].label, kFrenchFlag + QStringLiteral(" France"));
}

TEST(AcquisitionModelTest, JourneyStepsNameTheirStageAndChange)
{
    // One funnel step with its expected title, which joins the stage and the step's name, and its
    // expected numbers and change.
    struct Case
    {
        FunnelStep step;
        QString title;
        QString numbers;
        std::optional<QString> change;
        bool good;
    };
    // From 40 to 30 is a loss of 10 / 40, hence -25% and not good. A step that starts at 0 names
    // itself in lower case, as in "New purchases". Refunds belongs to no known stage, so its own
    // name fills the stage's place too, and its rise counts as good like that of other steps.
    const Case cases[] = {
        {{QStringLiteral("Downloads"), {40, 30}}, QStringLiteral("Acquisition \u00b7 Downloads"),
         QStringLiteral("40.0 \u2192 30.0"), QStringLiteral("-25%"), false},
        {{QStringLiteral("Purchases"), {0, 2.5}}, QStringLiteral("Monetization \u00b7 Purchases"),
         QStringLiteral("0.0 \u2192 2.5"), QStringLiteral("New purchases"), true},
        {{QStringLiteral("Subscription payments"), {0, 1}},
         QStringLiteral("Monetization \u00b7 Subscription payments"), QStringLiteral("0.0 \u2192 1.0"),
         QStringLiteral("New subscription payments"), true},
        {{QStringLiteral("Page views"), {12, 12}}, QStringLiteral("Interest \u00b7 Page views"),
         QStringLiteral("12.0 \u2192 12.0"), QStringLiteral("+0%"), true},
        {{QStringLiteral("Impressions"), {0, 0}}, QStringLiteral("Discovery \u00b7 Impressions"),
         QStringLiteral("0.0 \u2192 0.0"), std::nullopt, true},
        {{QStringLiteral("Refunds"), {2, 3}}, QStringLiteral("Refunds \u00b7 Refunds"), QStringLiteral("2.0 \u2192 3.0"),
         QStringLiteral("+50%"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.name.toStdString());
        // The stage names are passed in rather than looked up inside, so this call needs no model
        // or release.
        const JourneyStepTexts step = journeyStepTexts(c.step, journeyStageNames(), kAcquisitionLocale);
        EXPECT_EQ(step.title(), c.title);
        EXPECT_EQ(step.numbers, c.numbers);
        EXPECT_EQ(step.change.text, c.change);
        EXPECT_EQ(step.change.good, c.good);
    }
}

} // namespace
} // namespace qf
