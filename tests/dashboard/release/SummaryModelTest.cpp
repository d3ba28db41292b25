/*
 * Checks the functions that turn a release and its reviews, fixes, store page diff and suggestions
 * into the texts and choices of the Summary tab, without building a widget. Tests that need a
 * release take one from appRelease() and change just the fields in question. A part with nothing
 * to say comes back as an empty optional, an empty list or a "none" block, and much of the
 * checking is about when that happens. Dates in the texts depend on the current year, so the test
 * that compares them whole pins the clock.
 */
#include "ReleaseFixtures.h"
#include "dashboard/release/SummaryModel.h"
#include "insight/ReleaseTexts.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

using test::appRelease;

const icu::Locale kUS("en_US");

// The first value is derived from the day, so two reviews of the same day would share it. Use
// different days within one list.
std::shared_ptr<CustomerReview> review(const QString& day, qint64 rating)
{
    return std::make_shared<CustomerReview>(day + QStringLiteral("-r"), QStringLiteral("101"), day, rating,
                                            QStringLiteral("USA"), QStringLiteral("t"), QStringLiteral("b"));
}

// Results from here have the same day and differ in title and version only. std::nullopt stands
// for a fix that belongs to no version.
Brain::FixResult result(const QString& title, std::optional<QString> version)
{
    Brain::FixResult r;
    r.title = title;
    r.day = QStringLiteral("2025-05-01");
    r.version = std::move(version);
    return r;
}

// The live day itself counts: a review of March 30 is left out, one of March 31 is in, which makes
// 2 together with that of April 2.
TEST(SummaryModelTest, ReviewsSinceTheLiveDayOnly)
{
    const ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-03-31"));
    const ReleaseEvent older = appRelease(QStringLiteral("e0"), QStringLiteral("2.3"), QStringLiteral("2025-02-01"));
    const QList<ReleaseEvent> all{older, event};
    EXPECT_EQ(reviewsSinceLine(event, all, {review(QStringLiteral("2025-03-30"), 5)}, kUS),
              QStringLiteral("No written reviews since 2.4"));
    // Only both ends of the line are checked, so the wording between the count and the version can
    // change freely.
    const QString line =
        reviewsSinceLine(event, all, {review(QStringLiteral("2025-03-31"), 4), review(QStringLiteral("2025-04-02"), 5)}, kUS);
    EXPECT_TRUE(line.endsWith(QStringLiteral(" since 2.4"))) << line.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("2 "))) << line.toStdString();
}

TEST(SummaryModelTest, NotePromptAndCompared)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-03-31"));
    EXPECT_EQ(notePrompt(event, kUS), QStringLiteral("What else happened around Mar 31?"));
    EXPECT_TRUE(comparedText(event, kUS).startsWith(QStringLiteral("Compared: ")));
    // Already on sale where the stored sales begin: no window of days before is claimed.
    ReleaseEvent start = event;
    // The window lengths are filled in as for a normal comparison, to show that dataStart wins
    // over them.
    start.dataStart = true;
    start.windowDays = 28;
    start.afterDays = 14;
    EXPECT_EQ(comparedText(start, kUS),
              QStringLiteral("Sales data starts on Mar 31, so there is no earlier period to compare against."));
    const QString info = headlineInfoText(event, kUS);
    // This has to be checked before the order. A missing paragraph gives -1, and then the
    // comparison below would pass wherever the limits stand.
    EXPECT_NE(info.indexOf(QStringLiteral("\n\nWhat it might mean: ")), -1);
    EXPECT_GT(info.indexOf(QStringLiteral("\n\nLimits: ")), info.indexOf(QStringLiteral("\n\nWhat it might mean: ")));
}

// Results are matched by version. The day is the same in all of them, so it can't be what picks
// "mine", and a result without a version belongs to no release.
TEST(SummaryModelTest, AddressedKeepsOnlyThisVersionsResults)
{
    const ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-03-31"));
    const AddressedResults some = addressedResults(
        event, {result(QStringLiteral("mine"), QStringLiteral("2.4")), result(QStringLiteral("other"), QStringLiteral("2.3")),
                result(QStringLiteral("none"), std::nullopt)});
    EXPECT_EQ(some.heading, QStringLiteral("WHAT 2.4 ADDRESSED"));
    ASSERT_EQ(some.results.size(), 1);
    EXPECT_EQ(some.results[0].title, QStringLiteral("mine"));
    EXPECT_TRUE(addressedResults(event, {result(QStringLiteral("other"), QStringLiteral("2.3"))}).results.isEmpty());
}

// The header line and the block follow different rules. The header needs changes only, while the
// block also needs a previous version to compare with, so changes without one give a header and no
// block. A diff without changes gives the "unchanged" sentence, but no diff entry gives nothing,
// because then it isn't known whether the page changed.
TEST(SummaryModelTest, StorePageLineAndBlock)
{
    Brain::VersionDiff changed;
    changed.added = {QStringLiteral("French"), QStringLiteral("German"), QStringLiteral("Italian")};
    // The cases rest on this: three added languages count as three changes, and a default diff as
    // none.
    ASSERT_EQ(changed.changeCount(), 3);
    const Brain::VersionDiff unchanged;
    struct Case
    {
        const char* name;
        std::optional<Brain::VersionDiff> diff;
        std::optional<QString> previous;
        bool header;
        StorePageModel::Block block;
    };
    const Case cases[] = {
        {"changes against 1.4", changed, QStringLiteral("1.4"), true, StorePageModel::Block::diffView},
        {"no change against 1.4", unchanged, QStringLiteral("1.4"), false, StorePageModel::Block::unchanged},
        {"changes, no previous version", changed, std::nullopt, true, StorePageModel::Block::none},
        {"no diff entry", std::nullopt, QStringLiteral("1.4"), false, StorePageModel::Block::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-03-31"));
        event.previousVersion = c.previous;
        const StorePageModel model = storePageModel(event, c.diff);
        EXPECT_EQ(model.headerLine.has_value(), c.header);
        if (model.headerLine) {
            EXPECT_TRUE(model.headerLine->startsWith(QStringLiteral("Store page changes in 2.4: ")));
        }
        EXPECT_EQ(model.block, c.block);
        if (c.block == StorePageModel::Block::unchanged) {
            EXPECT_EQ(model.unchangedText, QStringLiteral("No change on the store page against 1.4."));
        }
    }
}

TEST(SummaryModelTest, SwingChipOnlyWithTheEnginesExplanation)
{
    ReleaseEvent event = appRelease(QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-03-31"));
    EXPECT_FALSE(swingChip(event, kUS).has_value());
    Swing swing;
    swing.beaten = 39;
    swing.of = 40;
    swing.shape = Swing::Shape::spike;
    event.swing = swing;
    const std::optional<SwingChip> chip = swingChip(event, kUS);
    ASSERT_TRUE(chip.has_value());
    EXPECT_EQ(chip->label, QStringLiteral("Unusual \u00B7 spike"));
    // Compared with swingExplanation() and not with a literal, so the chip can't drift away from
    // the text used elsewhere.
    EXPECT_EQ(std::optional<QString>(chip->explanation), swingExplanation(event, kUS));
}

// The first suggestion in the list is the top one, with no sorting by kind. "See all 3" counts it
// too, so the number is the size of the list and not what remains.
TEST(SummaryModelTest, TopSuggestionIsTheFindingsFirst)
{
    Finding finding;
    finding.appleID = QStringLiteral("101");
    for (const char* title : {"first", "second", "third"}) {
        Suggestion s;
        s.kind = Suggestion::Kind::reviews;
        s.title = QString::fromLatin1(title);
        s.next = QStringLiteral("next ") + s.title;
        finding.suggestions.append(s);
    }
    const std::optional<TopSuggestion> top = topSuggestion(finding);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->title, QStringLiteral("first"));
    EXPECT_EQ(top->next, QStringLiteral("next first"));
    EXPECT_EQ(top->seeAll, QStringLiteral("See all 3"));
    EXPECT_EQ(top->kind, Suggestion::Kind::reviews);

    // No finding and a finding without suggestions are treated alike, so callers need to check for
    // one case only.
    EXPECT_FALSE(topSuggestion(std::nullopt).has_value());
    finding.suggestions.clear();
    EXPECT_FALSE(topSuggestion(finding).has_value());
}

} // namespace
} // namespace qf
