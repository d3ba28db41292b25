/*
 * Builds the evidence views from sample data and passes each to test::shootEvidence under a name,
 * as a function that makes the widget for a given parent. The tests state no expectations of their
 * own; what they add is the choice of data, which puts the differing states of a view side by
 * side. Where several views belong in one picture, the function stacks them in a plain widget and
 * returns that.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/FixResultView.h"
#include "dashboard/suggestions/MarketsView.h"
#include "dashboard/suggestions/OptionsView.h"
#include "dashboard/suggestions/RatingGapView.h"
#include "dashboard/suggestions/ReviewsView.h"
#include "dashboard/suggestions/StoresView.h"

#include <QBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Numbers and dates in the views are written for this locale.
const icu::Locale kUS("en_US");

TEST(MoreEvidenceGalleryTest, OptionsReflow)
{
    Brain::Options options;
    options.number = QStringLiteral("2,480");
    options.caption = QStringLiteral("people used Tip Split last month without paying");
    // Two options end with a first move and two have none, so cards with and without that line
    // stand next to each other.
    options.options = {
        {QStringLiteral("unlock"), QStringLiteral("One-time unlock"),
         QStringLiteral("Fits when people come back for the same task every week."),
         QStringLiteral("Lock group splits behind a $4.99 unlock")},
        {QStringLiteral("subscription"), QStringLiteral("Subscription"),
         QStringLiteral("Fits when you add something new every month."), std::nullopt},
        {QStringLiteral("tip"), QStringLiteral("Tip jar"), QStringLiteral("Fits a small, loved utility."),
         QStringLiteral("Offer three tips after the tenth split")},
        {QStringLiteral("free"), QStringLiteral("Stay free"), QStringLiteral("Fits when reach matters more than money."),
         std::nullopt},
    };
    // The function holds the options by reference, so it may only run while this test is still on
    // the stack.
    test::shootEvidence(QStringLiteral("options"), [&](QWidget* parent) { return new OptionsView(options, parent); });
}

TEST(MoreEvidenceGalleryTest, RatingGap)
{
    test::shootEvidence(QStringLiteral("rating-gap"), [](QWidget* parent) {
        // The function returns a single widget, so the three views share a bare parent. With its
        // margins at zero, only the gaps of 24 are added to the views themselves.
        auto* both = new QWidget(parent);
        auto* column = new QVBoxLayout(both);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(24);
        // The fields are downloads, ratings and average. This is the sparse case, one rating for
        // 2,000 downloads.
        column->addWidget(new RatingGapView({2000, 1, 4.0}, kUS, both));
        // Without ratings there is no average to show, so this view has no row of stars.
        column->addWidget(new RatingGapView({5000, 0, 0}, kUS, both));
        // A well rated app with few ratings: 1,840 over 12 is about one person in 153.
        column->addWidget(new RatingGapView({1840, 12, 4.6}, kUS, both));
        return both;
    });
}

TEST(MoreEvidenceGalleryTest, StoresInEveryState)
{
    using A = Brain::AssetState;
    // Together the rows cover owned, missing and borrowed assets, the borrowed ones with the flag
    // both true and false, which changes their icon and colour. The last store also has no
    // downloads, which has a wording of its own.
    const QList<Brain::StoreAssets> stores = {
        {QStringLiteral("English (U.S.)"), 12840, A::owned(), A::owned(), A::owned()},
        {QStringLiteral("English (U.K.)"), 1234, A::borrowedFrom(QStringLiteral("English (U.S.)"), true), A::missing(),
         A::missing()},
        {QStringLiteral("German"), 0, A::borrowedFrom(QStringLiteral("English (U.S.)"), false),
         A::borrowedFrom(QStringLiteral("English (U.S.)"), false), A::missing()},
    };
    test::shootEvidence(QStringLiteral("stores"), [&](QWidget* parent) { return new StoresView(stores, kUS, parent); });
}

TEST(MoreEvidenceGalleryTest, Reviews)
{
    // The three bodies differ on purpose: one long enough to be cut, one empty and one that fits
    // on a line.
    const QList<Brain::ReviewLine> reviews = {
        {1, QStringLiteral("Totals are wrong since the update"),
         QStringLiteral("Since the last update the total is wrong whenever someone pays a different tip, and I had to "
                        "redo the sums by hand twice this week. Please fix it soon, it was my favourite app."),
         QStringLiteral("Germany"), QStringLiteral("2025-04-07")},
        {2, QStringLiteral("Crashes on share"), QString(), QStringLiteral("Japan"), QStringLiteral("2025-04-05")},
        {5, QStringLiteral("Does one thing well"), QStringLiteral("Quick and simple."), QStringLiteral("United States"),
         QStringLiteral("2025-04-02")},
    };
    test::shootEvidence(QStringLiteral("reviews"), [&](QWidget* parent) { return new ReviewsView(reviews, kUS, parent); });
}

TEST(MoreEvidenceGalleryTest, Markets)
{
    // Covered and uncovered markets alternate. The last has 12 downloads against 9,120, so a bar
    // drawn to scale would be under one point wide at a width of 700, and the least bar width
    // shows.
    const QList<Brain::Market> markets = {
        {QStringLiteral("United States"), 9120, 0.62, QStringLiteral("English"), true, QStringLiteral("US")},
        {QStringLiteral("Japan"), 2410, 0.16, QStringLiteral("Japanese"), false, QStringLiteral("JP")},
        {QStringLiteral("Germany"), 1380, 0.09, QStringLiteral("German"), true, QStringLiteral("DE")},
        {QStringLiteral("Brazil"), 12, 0.001, QStringLiteral("Portuguese"), false, QStringLiteral("BR")},
    };
    test::shootEvidence(QStringLiteral("markets"), [&](QWidget* parent) { return new MarketsView(markets, kUS, parent); });
}

TEST(MoreEvidenceGalleryTest, FixResultOfEachKind)
{
    // Title and day are the same for all results, so the pictures differ only in what the
    // arguments change.
    auto make = [](Brain::Resolution how, std::optional<QString> version, bool measured, std::optional<QString> lands,
                   std::optional<QString> line) {
        Brain::FixResult r;
        r.title = QStringLiteral("Fill the keyword field in German");
        r.day = QStringLiteral("2025-03-31");
        r.how = how;
        r.version = std::move(version);
        if (measured) {
            r.comparison = test::threeMetrics();
            // The sample has several metrics; only the first is kept, so the comparison stays
            // short. An unmeasured result has no comparison at all, which is not the same as an
            // empty one.
            r.comparison->metrics.resize(1);
        }
        r.lands = std::move(lands);
        r.line = std::move(line);
        return r;
    };
    // From the fullest to the barest: version, comparison and line; then version and landing day;
    // then a release with neither; then one resolved on its own.
    const QList<Brain::FixResult> results = {
        make(Brain::Resolution::addressed, QStringLiteral("2.1"), true, std::nullopt,
             QStringLiteral("Search impressions rose by a quarter in the four weeks after 2.1.")),
        make(Brain::Resolution::afterRelease, QStringLiteral("1.4"), false, QStringLiteral("2025-04-07"), std::nullopt),
        make(Brain::Resolution::afterRelease, std::nullopt, false, std::nullopt, std::nullopt),
        make(Brain::Resolution::onItsOwn, std::nullopt, false, std::nullopt, std::nullopt),
    };
    test::shootEvidence(QStringLiteral("fix-results"), [&](QWidget* parent) {
        auto* all = new QWidget(parent);
        auto* column = new QVBoxLayout(all);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // The results are read by reference here too, and each view is a child of the stacking
        // widget, which destroys it.
        for (const Brain::FixResult& r : results)
            column->addWidget(new FixResultView(r, kUS, all));
        return all;
    });
}

} // namespace
} // namespace qf
