/*
 * Checks the wording that a ReleaseEvent is turned into: the headline, the window label, the
 * explanation, the caveat, the next steps and the single lines beside them. The tests start from
 * one base event, change the fields a case is about and compare whole sentences, so a changed word
 * or rounding shows up as a failure. The text functions take the verdict, totals and averages from
 * the event as given, and the fixtures have to keep those fields in step themselves. Expected
 * strings are US English, apart from one French check of language names.
 */
#include "insight/ReleaseTexts.h"

#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "support/TestClock.h"

#include <functional>
#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
// Pacific noon of 10 March 2025: four weeks after a 3 March release are still ahead.
const QDateTime kMarch10 = QDateTime(QDate(2025, 3, 10), QTime(19, 0), Qt::UTC);
// Four weeks after 3 March end on 31 March, so at this instant no later check is left to suggest.
const QDateTime kApril30 = QDateTime(QDate(2025, 4, 30), QTime(19, 0), Qt::UTC);

// 2.1 went live on Monday 3 March 2025; 10 first-time downloads a day before, 20 after.
ReleaseEvent baseEvent()
{
    // The averages are stored beside the totals and not worked out from them: 70 / 7 = 10 and 140
    // / 7 = 20. A case that changes one may have to change the other, depending on which of them
    // its text quotes.
    ReleaseEvent e;
    e.id = QStringLiteral("v21");
    e.appleID = QStringLiteral("100");
    e.version = QStringLiteral("2.1");
    e.liveDay = QStringLiteral("2025-03-03");
    // Cases that keep this text expect "The listing did not change in this release" wherever the
    // explanation mentions the listing.
    e.change = QStringLiteral("No listing change");
    // windowDays is the length to be compared and afterDays the part already observed. Equal
    // values mean a finished window; a smaller afterDays leads to the wording for a release still
    // being watched.
    e.windowDays = 7;
    e.afterDays = 7;
    e.beforeTotal = 70;
    e.afterTotal = 140;
    e.beforePerDay = 10;
    e.afterPerDay = 20;
    e.verdict = Verdict::improved;
    // Too early for money adds no proceeds clause, so the base headline ends right after the
    // version number.
    e.money = Verdict::tooEarly;
    return e;
}

// Mirrors the two sides of the base event, so 140 → 70 reads as a 50% decrease. It leaves money
// and proceeds alone; a case that wants a proceeds clause sets money itself.
void makeWorse(ReleaseEvent& e)
{
    e.verdict = Verdict::worse;
    e.beforeTotal = 140;
    e.afterTotal = 70;
    e.beforePerDay = 20;
    e.afterPerDay = 10;
}

// A change bigger than 9 of 10 earlier ones, with two days that carried it. Both days lie inside
// the base after window, 3 to 9 March.
Swing spike()
{
    return Swing{9, 10, Swing::Shape::spike, {QStringLiteral("2025-03-04"), QStringLiteral("2025-03-06")}};
}

// One row of the big table. A null how or next skips that check, while headline and caveat are
// always compared, and a null there would count as empty text.
struct TextCase
{
    const char* name;
    // Runs on a fresh base event, so a row states just its differences from that event.
    std::function<void(ReleaseEvent&)> change;
    const char* headline;
    const char* windowLabel; // nullptr: the base event's label, not checked again
    const char* how;
    const char* caveat;
    const char* next;
    // Used by nextSteps alone. It decides whether a later check date still lies ahead; a row
    // overrides it by adding a last value.
    QDateTime now = kMarch10;
};

const char* const kTiming = "This shows timing, not proof.";

TEST(ReleaseTextsTest, TextsByVerdictAndBranch)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // Rows are grouped by verdict: improved, worse, no clear change, too early, not enough data,
    // overlapping. Within a group they differ in which advice wins when several could apply.
    const TextCase cases[] = {
        {"improved, keywords kept, search fell while downloads rose",
         [](ReleaseEvent& e) {
             // Money moving the same way as downloads is joined with "and"; the next row has them
             // moving apart and expects "but".
             e.money = Verdict::improved;
             e.change = QStringLiteral("keywords in 3 of 3 languages");
             e.locales = {"de-DE", "en-US", "fr-FR"};
             // The advice names languages in the order of this list, not of locales. Three out of
             // three are still named one by one; the short form "all 4 languages" appears further
             // down with four.
             e.keywordLocales = {"en-US", "fr-FR", "de-DE"};
             // 100 → 80 is the 20% fall in the text. Because downloads rose meanwhile, the
             // sentence ruling out search visibility as the cause is expected too.
             e.search = BeforeAfter<double>{100, 80};
             e.conversion = BeforeAfter<double>{0.02, 0.03};
             // Search gains 4 a day and browse none, so search is named. Its share drops from 0.5
             // (5 of 10) to 0.45 (9 of 20), which shows that the top source is picked by downloads
             // a day and not by share.
             e.sources = {{"App Store search", {5, 9}, {0.5, 0.45}},
                          {"App Store browse", {5, 5}, {0.5, 0.25}}};
         },
         "First-time downloads increased 100% after 2.1, and proceeds rose.",
         "7 days before (Feb 24 – Mar 2) → 7 days after (Mar 3 – Mar 9)",
         "The listing changed in this release (keywords in 3 of 3 languages). Search impressions fell 20% "
         "and "
         "product page conversion increased from 2% to 3%. Search visibility fell while downloads rose, so "
         "the rise "
         "did not come from more search visibility. App Store search added the most downloads (5 → 9 a day).",
         kTiming,
         "Keep the 2.1 keywords for English, French, and German. Check again on Mar 31, with 4 weeks to "
         "compare."},
        {"improved, new listings kept after the four weeks passed",
         [](ReleaseEvent& e) {
             e.money = Verdict::worse;
             e.change = QStringLiteral("1 new language");
             e.locales = {"en-US", "fr-FR"};
             // With no changed keywords, the added language is what the advice says to keep. Since
             // this row runs at kApril30, no "Check again" sentence follows.
             e.addedLocales = {"fr-FR"};
             // A rise of 0.4% is told as steady, without a percentage.
             e.search = BeforeAfter<double>{100, 100.4};
         },
         "First-time downloads increased 100% after 2.1, but proceeds fell.", nullptr,
         "The listing changed in this release (1 new language). Search impressions held steady.", kTiming,
         "Keep the new French listings.", kApril30},
        {"improved, nothing to keep and no source",
         [](ReleaseEvent& e) {
             // This source lost downloads while the total rose, so it can't explain the gain and
             // isn't named. Search and conversion figures are unset, which brings in the sentence
             // about store analytics even though a source is present.
             e.sources = {{"App Store search", {5, 4}, {0.5, 0.2}}};
         },
         "First-time downloads increased 100% after 2.1.", nullptr,
         "The listing did not change in this release. Without store analytics for these days, Quillfen can't "
         "see "
         "where the change came from.",
         kTiming,
         "Add a note on what else happened around Mar 3: a link, a post, featuring or a competitor."},
        {"improved, a spike without a top source",
         [](ReleaseEvent& e) {
             // For a gain, the spike comes first: the keywords set on the next line are not
             // mentioned in the expected advice.
             e.swing = spike();
             e.keywordLocales = {"en-US"};
         },
         "First-time downloads increased 100% after 2.1.", nullptr, nullptr, kTiming,
         "Find out what happened on Mar 4 and Mar 6 before changing anything: those two days carried most of "
         "the "
         "gain."},
        {"worse, keywords restored before any spike advice",
         [](ReleaseEvent& e) {
             // makeWorse sets the verdict and the numbers; money has to be set separately to get
             // "and proceeds fell".
             makeWorse(e);
             e.money = Verdict::worse;
             // A bare number would read oddly before "keywords", so the text says "the version 7
             // keywords". With a dotted version, as in "the 2.0 description" below, the word is
             // left out.
             e.previousVersion = QStringLiteral("7");
             e.locales = {"de-DE", "en-US", "fr-FR", "ja-JP"};
             e.keywordLocales = {"de-DE", "en-US", "fr-FR", "ja-JP"};
             e.change = QStringLiteral("keywords in 4 of 4 languages");
             // For a drop the order is the other way round: restoring the previous keywords is
             // advised although a spike and a losing source are both there.
             e.swing = spike();
             e.search = BeforeAfter<double>{100, 120};
             // Browse is flat at 4 while the referrer loses 4 a day, so the referrer is the one
             // named in the explanation.
             e.sources = {{"App Store browse", {4, 4}, {0.2, 0.4}}, {"Web referrer", {6, 2}, {0.3, 0.2}}};
         },
         "First-time downloads decreased 50% after 2.1, and proceeds fell.", nullptr,
         "The listing changed in this release (keywords in 4 of 4 languages). Search impressions rose 20%. "
         "Search "
         "visibility rose while downloads fell, so the drop did not come from lower search visibility. Web "
         "referrer "
         "lost the most downloads (6 → 2 a day).",
         kTiming, "Restore the version 7 keywords for all 4 languages, then compare the week after."},
        {"worse, a spike with a top source",
         [](ReleaseEvent& e) {
             makeWorse(e);
             e.swing = spike();
             // No listing field is set, so there is nothing to restore. The spike days and the
             // losing source are then merged into one sentence, which ends with the advice that
             // sourceAdvice gives for a fall of this source.
             e.sources = {{"Web referrer", {6, 2}, {0.3, 0.2}}};
         },
         "First-time downloads decreased 50% after 2.1.", nullptr, nullptr, kTiming,
         "Web referrer lost the most downloads, mostly on Mar 4 and Mar 6: check that the websites that "
         "linked to "
         "the app still do."},
        {"worse, description restored",
         [](ReleaseEvent& e) {
             makeWorse(e);
             // Restoring needs a version to go back to. The row after this one leaves it unset and
             // gets different advice.
             e.previousVersion = QStringLiteral("2.0");
             e.locales = {"de-DE", "en-US"};
             // Keywords are untouched, so the advice turns to the description, and just for the
             // language where it changed.
             e.descriptionLocales = {"de-DE"};
         },
         "First-time downloads decreased 50% after 2.1.", nullptr, nullptr, kTiming,
         "Restore the 2.0 description for German, then compare the week after."},
        {"worse, new listings without a previous version",
         [](ReleaseEvent& e) {
             makeWorse(e);
             e.locales = {"en-US", "fr-FR", "de-DE"};
             e.keywordLocales = {"en-US"}; // no previous version to restore from
             // The changed English keywords can't be restored here, so the advice moves on to the
             // added listings, named in the order given.
             e.addedLocales = {"fr-FR", "de-DE"};
         },
         "First-time downloads decreased 50% after 2.1.", nullptr, nullptr, kTiming,
         "Check the new French and German listings for mistakes in the name, subtitle and keywords."},
        {"worse, advice by the source that lost most",
         [](ReleaseEvent& e) {
             makeWorse(e);
             // The source that lost most stands second and the first one gained, so the position
             // in the list has no say in which is named: 9 → 3 is a loss of 6.
             e.sources = {{"Web referrer", {1, 2}, {0.1, 0.2}}, {"App Store search", {9, 3}, {0.9, 0.8}}};
         },
         "First-time downloads decreased 50% after 2.1.", nullptr,
         "The listing did not change in this release. App Store search lost the most downloads (9 → 3 a "
         "day). Without "
         "store analytics for these days, Quillfen can't see where the change came from.",
         kTiming,
         "App Store search lost the most downloads: compare the keywords, name and subtitle with the "
         "previous "
         "version and restore what was dropped."},
        {"no clear change, listing unchanged",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::noClearChange;
             e.money = Verdict::noClearChange;
             // One side needs a decimal, so both get one: 10.0 and 10.5. In the next row both
             // averages are whole and are written as 10 and 20.
             e.afterPerDay = 10.5;
         },
         "No clear change in downloads after 2.1, and neither did proceeds.", nullptr,
         "Downloads averaged 10.0 a day before and 10.5 after, within normal day-to-day variation.", kTiming,
         "Nothing to act on; the next release gets its own verdict."},
        {"no clear change, listing changed, money uncertain",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::noClearChange;
             // Proceeds are known but too thin to judge. The headline leaves them out, and the
             // caveat gets a second sentence saying that the change is uncertain.
             e.money = Verdict::notEnoughData;
             e.proceeds = BeforeAfter<double>{4, 5};
             e.change = QStringLiteral("name in 1 of 2 languages");
             // 3% and 3.1% are the same once rounded to whole percents, so the text says "stayed
             // at".
             e.conversion = BeforeAfter<double>{0.03, 0.031};
         },
         "No clear change in downloads after 2.1.", nullptr,
         "Downloads averaged 10 a day before and 20 after, within normal day-to-day variation. The listing "
         "changed "
         "(name in 1 of 2 languages) without moving downloads beyond that. Product page conversion stayed at "
         "3%.",
         "This shows timing, not proof. Few days had sales, so the change in proceeds is uncertain.",
         "Nothing to undo: the listing change (name in 1 of 2 languages) didn't move downloads, so keep it "
         "if it "
         "reads better."},
        {"too early, three of seven days",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::tooEarly;
             // Three days from 3 March end on 5 March, while the before side keeps its full seven
             // days. The verdict is due once seven days are in, on 3 + 7 = 10 March.
             e.afterDays = 3;
             e.afterTotal = 36;
             e.afterPerDay = 12;
             // Even a judged rise in money stays out of the headline while downloads are too early
             // to judge.
             e.money = Verdict::improved;
         },
         "Too early to judge 2.1: 3 of 7 days live.",
         "7 days before (Feb 24 – Mar 2) → 3 days after (Mar 3 – Mar 5)",
         "After 3 of 7 days, downloads average 12 a day, against 10 before.",
         "3 of 7 days observed; the verdict lands on Mar 10. This shows timing, not proof.",
         "Check again on Mar 10, when the first full week is in."},
        {"too early, too few downloads over two weeks",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::tooEarly;
             // Both windows are complete, so the delay comes from the low totals and not from
             // missing days. The before side starts 14 days ahead of 3 March, on 17 February, and
             // the next check comes after a third week: 3 March + 21 days = 24 March.
             e.windowDays = 14;
             e.afterDays = 14;
             e.beforeTotal = 10;
             e.afterTotal = 12;
         },
         "Too early to judge 2.1: too few downloads after 2 weeks.",
         "14 days before (Feb 17 – Mar 2) → 14 days after (Mar 3 – Mar 16)",
         "10 downloads before and 12 after; at least 30 on one side are needed to tell a change from noise.",
         kTiming, "Check again on Mar 24, with one more week of downloads."},
        {"too early, too few downloads over one week",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::tooEarly;
             // Same shortage after one week, with the next check after two: 3 March + 14 days = 17
             // March.
             e.beforeTotal = 10;
             e.afterTotal = 12;
         },
         "Too early to judge 2.1: too few downloads after 1 week.", nullptr, nullptr, kTiming,
         "Check again on Mar 17, with one more week of downloads."},
        {"not enough data, first version",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::notEnoughData;
             e.beforeTotal = 0;
             // This text, standing alone, selects the wording for a first version.
             e.change = QStringLiteral("First version in data");
         },
         "Not enough data to judge 2.1.", nullptr,
         "This is the first version in the data, so there is no earlier period to compare against.", kTiming,
         "Nothing to compare yet; the next release is judged against this one."},
        {"not enough data, nothing before but enough after",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::notEnoughData;
             e.beforeTotal = 0;
             e.afterTotal = 40;
             // Here the same words are just one part of the change text, and the release is not
             // treated as the first version. With 40 downloads after, volume isn't the problem
             // either, so the short sales history is given as the reason.
             e.change = QStringLiteral("name in 1 language · First version in data");
         },
         "Not enough data to judge 2.1.", nullptr,
         "Sales data starts less than a week before this release, so there is no full period to compare "
         "against.",
         kTiming, "Nothing to compare: sales data starts too close to this release."},
        {"not enough data, few downloads on both sides",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::notEnoughData;
             // Both totals are below 30, so the reason given is too few downloads and not the
             // start of the sales data.
             e.beforeTotal = 10;
             e.afterTotal = 12;
         },
         "Not enough data to judge 2.1.", nullptr,
         "10 downloads before and 12 after; at least 30 on one side are needed to tell a change from noise.",
         kTiming,
         "Too few downloads to judge one release; compare monthly totals across a few releases instead."},
        {"not enough data, enough before",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::notEnoughData;
             // One side reaches 30, which is enough volume. The explanation therefore falls back
             // to missing history, as it does with 0 before and 40 after.
             e.beforeTotal = 40;
             e.afterTotal = 5;
         },
         "Not enough data to judge 2.1.", nullptr,
         "Sales data starts less than a week before this release, so there is no full period to compare "
         "against.",
         kTiming, "Nothing to compare: sales data starts too close to this release."},
        {"overlapping",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::overlapping;
             // For an overlap the note carries the other version, which appears in both the
             // headline and the explanation.
             e.note = QStringLiteral("2.2");
         },
         "The effect of 2.1 can't be separated from 2.2.", nullptr,
         "2.2 went live within a week of this release, so their effects can't be told apart.", kTiming,
         "Keep releases at least a week apart, 4 for the clearest read."},
        {"one-day windows",
         [](ReleaseEvent& e) {
             e.verdict = Verdict::notEnoughData;
             // A window of one day takes the singular "day" and a single date instead of a range.
             e.windowDays = 1;
             e.afterDays = 1;
         },
         "Not enough data to judge 2.1.", "1 day before (Mar 2) → 1 day after (Mar 3)", nullptr, kTiming,
         nullptr},
    };

    for (const TextCase& c : cases) {
        // Adds the row's name to failure messages, since the rows share the same assertions.
        SCOPED_TRACE(c.name);
        ReleaseEvent e = baseEvent();
        c.change(e);
        // The expected texts contain characters such as → and –, so they are decoded as UTF-8.
        EXPECT_EQ(headline(e, kUS), QString::fromUtf8(c.headline));
        // A null windowLabel is still compared, against the label of the base event. A row that
        // changes the window lengths must therefore bring its own.
        EXPECT_EQ(windowLabel(e, kUS),
                  QString::fromUtf8(c.windowLabel
                                        ? c.windowLabel
                                        : "7 days before (Feb 24 – Mar 2) → 7 days after (Mar 3 – Mar 9)"));
        if (c.how) {
            EXPECT_EQ(howParagraph(e, kUS), QString::fromUtf8(c.how));
        }
        EXPECT_EQ(timingCaveat(e, kUS), QString::fromUtf8(c.caveat));
        if (c.next) {
            // The time is passed in here, so the row decides what counts as still ahead.
            EXPECT_EQ(nextSteps(e, c.now, kUS), QString::fromUtf8(c.next));
        }
    }
}

// Money that went the same way as downloads gets "and", any other judged pair gets "but". Money
// that is too early, short of data or overlapping gives an empty clause, whatever the downloads
// did.
TEST(ReleaseTextsTest, ProceedsClauseByMoneyAndVerdict)
{
    const struct
    {
        Verdict money;
        Verdict verdict;
        // The leading comma belongs to the clause, which lets the headline put it straight before
        // its full stop or leave it out without a gap.
        const char* clause;
    } cases[] = {
        {Verdict::improved, Verdict::improved, ", and proceeds rose"},
        {Verdict::improved, Verdict::worse, ", but proceeds rose"},
        {Verdict::worse, Verdict::worse, ", and proceeds fell"},
        {Verdict::worse, Verdict::noClearChange, ", but proceeds fell"},
        {Verdict::noClearChange, Verdict::noClearChange, ", and neither did proceeds"},
        {Verdict::noClearChange, Verdict::improved, ", but proceeds did not change"},
        {Verdict::tooEarly, Verdict::improved, ""},
        {Verdict::notEnoughData, Verdict::worse, ""},
        {Verdict::overlapping, Verdict::noClearChange, ""},
    };
    for (const auto& c : cases) {
        ReleaseEvent e = baseEvent();
        e.money = c.money;
        e.verdict = c.verdict;
        EXPECT_EQ(proceedsClause(e), QString::fromUtf8(c.clause))
            << rawValue(c.money).toStdString() << " / " << rawValue(c.verdict).toStdString();
    }
}

TEST(ReleaseTextsTest, ShortSummaryOnlyWhenProceedsMovedWithDownloads)
{
    ReleaseEvent e = baseEvent();
    // The summary is for money that moved but was not judged. This value stays in force for the
    // rest of the test, as makeWorse does not touch it.
    e.money = Verdict::notEnoughData;
    e.proceeds = BeforeAfter<double>{4, 5};
    EXPECT_EQ(shortSummary(e, "USD", kUS),
              QStringLiteral("Downloads rose 100%, while daily proceeds increased to $5.00."));

    makeWorse(e);
    e.proceeds = BeforeAfter<double>{4, 2.5};
    EXPECT_EQ(shortSummary(e, "USD", kUS),
              QStringLiteral("Downloads fell 50%, while daily proceeds decreased to $2.50."));
    // A fall to nothing is put in words and not as $0.00.
    e.proceeds = BeforeAfter<double>{4, 0};
    EXPECT_EQ(shortSummary(e, "USD", kUS),
              QStringLiteral("Downloads fell 50%, while daily proceeds fell to zero."));

    // Each change breaks one condition for the summary, and one broken condition is enough to get
    // no text.
    const std::function<void(ReleaseEvent&)> absent[] = {
        [](ReleaseEvent& x) {
            x.proceeds = BeforeAfter<double>{4, 4};
        }, // equal proceeds
        [](ReleaseEvent& x) {
            x.proceeds = BeforeAfter<double>{4, 6};
        },                                                           // against downloads
        [](ReleaseEvent& x) { x.proceeds.reset(); },                 // no proceeds
        [](ReleaseEvent& x) { x.money = Verdict::worse; },           // money was judged
        [](ReleaseEvent& x) { x.unconverted = {"JPY"}; },            // part unconverted
        [](ReleaseEvent& x) { x.verdict = Verdict::noClearChange; }, // downloads not judged
    };
    for (const auto& change : absent) {
        ReleaseEvent x = e;
        // 4 → 2 falls together with downloads, like the 4 → 2.5 that gave a summary above. A
        // missing text is thus down to the change applied next.
        x.proceeds = BeforeAfter<double>{4, 2};
        change(x);
        EXPECT_EQ(shortSummary(x, "USD", kUS), std::nullopt);
    }
}

TEST(ReleaseTextsTest, SwingExplanationAndLabel)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    ReleaseEvent e = baseEvent();
    // Without a swing there is nothing to explain, and the result is no value instead of an empty
    // string.
    EXPECT_EQ(swingExplanation(e, kUS), std::nullopt);

    // The two numbers are the earlier changes this one exceeds and how many there were: bigger
    // than 7 of 12.
    e.swing = Swing{7, 12, Swing::Shape::sustained, {}};
    EXPECT_EQ(swingExplanation(e, kUS),
              QStringLiteral(
                  "This change is bigger than 7 of the app's 12 earlier week-to-week changes, and the latest "
                  "week still held at least half the gain."));
    // Changing the shape alone moves the second half of the sentence from "at least half" to "less
    // than half" of the gain.
    e.swing->shape = Swing::Shape::fading;
    EXPECT_EQ(swingExplanation(e, kUS),
              QStringLiteral(
                  "This change is bigger than 7 of the app's 12 earlier week-to-week changes, and the latest "
                  "week held less than half the gain."));
    // The verdict picks the last word, "drop" here and "gain" above. The 14-day window also
    // replaces "week-to-week" with "back-to-back 14-day periods".
    makeWorse(e);
    e.windowDays = 14;
    e.swing = spike();
    EXPECT_EQ(swingExplanation(e, kUS),
              QStringLiteral(
                  "This change is bigger than 9 of the app's 10 earlier changes between back-to-back 14-day "
                  "periods, and Mar 4 and Mar 6 carried most of the drop."));

    // Beating 20 of 20 counts as unusual, while 19 of 20, or 95%, does not. With no earlier
    // changes to compare against, 0 of 0 stays within normal swings.
    EXPECT_EQ(swingLabel(20, 20, Swing::Shape::spike), QStringLiteral("Unusual · spike"));
    EXPECT_EQ(swingLabel(19, 20, Swing::Shape::fading), QStringLiteral("Within normal swings · fading"));
    EXPECT_EQ(swingLabel(0, 0, Swing::Shape::sustained), QStringLiteral("Within normal swings · sustained"));
}

TEST(ReleaseTextsTest, DownloadsParagraphCaptionAndMetricLines)
{
    ReleaseEvent e = baseEvent();
    // Equal totals read "stayed at 70", although the event still carries an improved verdict: this
    // paragraph goes by the numbers.
    e.afterTotal = 70;
    EXPECT_EQ(downloadsParagraph(e, kUS),
              QStringLiteral("Downloads stayed at 70 in the seven days following the "
                             "release, compared with the previous seven days."));
    // Seven is spelled out in these texts, while 14 and 3 are written as digits.
    e.windowDays = e.afterDays = 14;
    e.afterTotal = 84;
    EXPECT_EQ(downloadsParagraph(e, kUS),
              QStringLiteral("Downloads increased from 70 to 84 in the 14 days following "
                             "the release, compared with the previous 14 days."));
    EXPECT_EQ(chartCaption(e),
              QStringLiteral("The chart compares daily downloads during the 14 days before and after "
                             "the release."));
    e.windowDays = 7;
    // With fewer days after than before, totals can't be compared fairly, so the paragraph
    // switches to daily averages and the caption describes the two sides separately.
    e.afterDays = 3;
    // afterTotal is still 84, which would be 28 a day over three days. The expected 12.4 shows
    // that the average field is what gets printed.
    e.afterPerDay = 12.4;
    EXPECT_EQ(downloadsParagraph(e, kUS),
              QStringLiteral("In the 3 days since the release, downloads averaged 12.4 a "
                             "day, compared with 10.0 a day in the seven days before."));
    EXPECT_EQ(chartCaption(e),
              QStringLiteral("The chart compares daily downloads during the seven days before the "
                             "release and the 3 days since."));

    EXPECT_EQ(downloadsLine(e, kUS), QStringLiteral("Average daily downloads increased from 10.0 to 12.4."));
    // No search figures means no line at all, so that unknown isn't shown as zero.
    EXPECT_EQ(searchLine(e, kUS), std::nullopt);
    e.search = BeforeAfter<double>{120.5, 98};
    EXPECT_EQ(searchLine(e, kUS),
              QStringLiteral("The number of times a day the app appeared in App Store search "
                             "results decreased from 120.5 to 98.0."));
    // 2.5 and 3.4 per hundred round to 3 and 3.
    EXPECT_EQ(conversionLine(BeforeAfter<double>{0.025, 0.034}, kUS),
              QStringLiteral(
                  "Out of every 100 people who opened the app's store page, the number who downloaded it "
                  "stayed at 3."));
}

TEST(ReleaseTextsTest, ProceedsLines)
{
    ReleaseEvent e = baseEvent();
    // No proceeds and no unconverted currencies leave nothing to say.
    EXPECT_EQ(proceedsLine(e, "USD", kUS), std::nullopt);
    // Currencies without an exchange rate and no proceeds figure give "unknown". Once there is a
    // figure, as in 4 → 5.5 below, the same currencies move into brackets at the end.
    e.unconverted = {"JPY", "KRW"};
    EXPECT_EQ(
        proceedsLine(e, "USD", kUS),
        QStringLiteral("Leaves out sales in JPY, KRW: no exchange rate, so proceeds are unknown."));
    e.proceeds = BeforeAfter<double>{0, 0};
    EXPECT_EQ(proceedsLine(e, "USD", kUS),
              QStringLiteral("No sales with proceeds in either period, so proceeds are a confirmed zero."));
    e.proceeds = BeforeAfter<double>{4, 5.5};
    EXPECT_EQ(
        proceedsLine(e, "USD", kUS),
        QStringLiteral("Average daily proceeds increased from $4.00 to $5.50 (leaves out JPY, KRW)."));
    e.unconverted.clear();
    // The usual sentence is kept but follows a colon in lower case, behind the warning that too
    // few days had sales.
    e.money = Verdict::notEnoughData;
    EXPECT_EQ(proceedsLine(e, "USD", kUS),
              QStringLiteral("There were too few days with sales to tell if money "
                             "changed: average daily proceeds increased from $4.00 to "
                             "$5.50."));
    e.money = Verdict::improved;
    EXPECT_EQ(proceedsLine(e, "USD", kUS),
              QStringLiteral("Average daily proceeds increased from $4.00 to $5.50."));

    // 7 × 4 / 70 = 0.40 and 7 × 5.5 / 140 = 0.275.
    EXPECT_EQ(proceedsPerNewDownloadLine(e, "USD", kUS),
              QStringLiteral("Money earned for each new download decreased from $0.40 to $0.28."));
    EXPECT_EQ(proceedsPerDownloadLine(e, "USD", kUS), std::nullopt); // no installs counted
    // The same proceeds are divided by all installs: 28 / 140 = 0.20 and 38.5 / 140 = 0.275, shown
    // as $0.28. This line rises while the one for new downloads falls, because first-time
    // downloads doubled and installs stayed level.
    e.installs = BeforeAfter<qint64>{140, 140};
    EXPECT_EQ(
        proceedsPerDownloadLine(e, "USD", kUS),
        QStringLiteral("Money earned for each download, new or repeat, increased from $0.20 to $0.28."));
    // A ratio per download has no meaning with nothing to divide by, so the line is dropped.
    e.beforeTotal = 0;
    EXPECT_EQ(proceedsPerNewDownloadLine(e, "USD", kUS), std::nullopt);
}

TEST(ReleaseTextsTest, LanguageTexts)
{
    const QStringList three{"en-US", "fr-FR", "de-DE"};
    // The second list is the full set of languages. "All" replaces the names when the whole set is
    // meant and has four languages; three are still named, and so are four out of five.
    EXPECT_EQ(languageListText(three, three, kUS), QStringLiteral("English, French, and German"));
    const QStringList four{"en-US", "fr-FR", "de-DE", "ja"};
    EXPECT_EQ(languageListText(four, four, kUS), QStringLiteral("all 4 languages"));
    EXPECT_EQ(languageListText(four, four + QStringList{"it"}, kUS),
              QStringLiteral("English, French, German, and Japanese"));
    EXPECT_EQ(languageListText({"fr-FR", "de-DE"}, three, kUS), QStringLiteral("French and German"));
    EXPECT_EQ(languageListText({}, three, kUS), QString());
    // Names are joined by plain commas here, without "and". The region is dropped, so en-GB is
    // just English, and a code without a known name is shown as it is.
    EXPECT_EQ(languageNamesText({"de-DE", "en-GB", "qaa"}, kUS), QStringLiteral("German, English, qaa"));
    EXPECT_EQ(languageNamesText({"de-DE", "en-US"}, icu::Locale("fr_FR")),
              QStringLiteral("allemand, anglais"));

    // A share of a single language tells the reader nothing, so there is none.
    EXPECT_EQ(languageShareText(1, 1), std::nullopt);
    EXPECT_EQ(languageShareText(2, 5), QStringLiteral("2 of 5 languages"));
}

TEST(ReleaseTextsTest, ListingChangeRows)
{
    ReleaseEvent e = baseEvent();
    EXPECT_TRUE(listingChangeRows(e, kUS).isEmpty());

    e.locales = {"de-DE", "en-US", "fr-FR"};
    // Names and subtitles come as counts without their languages, so their rows have a share but
    // no list of names.
    e.nameChanges = 1;
    e.subtitleChanges = 2;
    e.keywordLocales = {"en-US", "de-DE"};
    e.descriptionLocales = {"de-DE"};
    e.addedLocales = {"fr-FR"};
    // The order of the rows is part of the check. Added languages show a plain count, not a share,
    // since they aren't a change to existing texts.
    const QList<ListingChangeRow> expected{
        {"Name", QStringLiteral("1 of 3 languages"), std::nullopt},
        {"Subtitle", QStringLiteral("2 of 3 languages"), std::nullopt},
        {"Keywords", QStringLiteral("2 of 3 languages"), QStringLiteral("English, German")},
        {"Description", QStringLiteral("1 of 3 languages"), QStringLiteral("German")},
        {"New languages", QStringLiteral("1"), QStringLiteral("French")},
    };
    EXPECT_EQ(listingChangeRows(e, kUS), expected);

    // One locale: no shares to tell.
    ReleaseEvent single = baseEvent();
    single.locales = {"en-US"};
    single.nameChanges = 1;
    single.keywordLocales = {"en-US"};
    const QList<ListingChangeRow> singleRows{{"Name", std::nullopt, std::nullopt},
                                             {"Keywords", std::nullopt, QStringLiteral("English")}};
    EXPECT_EQ(listingChangeRows(single, kUS), singleRows);
}

// The flag is true for a source that rose. The texts start in lower case and have no full stop
// because nextSteps places them after a colon, as in the advice for the source that lost most. The
// last row shows that names match by exact case: "app store search" gets the general advice.
TEST(ReleaseTextsTest, SourceAdvice)
{
    const struct
    {
        const char* source;
        const char* rose;
        const char* fell;
    } cases[] = {
        {"App Store search", "leave the keywords, name and subtitle as they are while search grows",
         "compare the keywords, name and subtitle with the previous version and restore what was dropped"},
        {"App Store browse",
         "that's usually featuring or a chart placement, so expect it to fade and don't credit the listing",
         "check whether a feature or chart placement ended"},
        {"Web referrer",
         "find the website linking to the app (Named referrers shows the ones Apple names) and keep that "
         "link alive",
         "check that the websites that linked to the app still do"},
        {"App referrer",
         "find the app sending users (Named referrers shows the ones Apple names) and keep that placement",
         "check that the apps that sent users still link to it"},
        {"app store search", "watch whether it lasts", "watch whether it comes back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(sourceAdvice(c.source, true), QString::fromUtf8(c.rose));
        EXPECT_EQ(sourceAdvice(c.source, false), QString::fromUtf8(c.fell));
    }
}

} // namespace
} // namespace qf
