/*
 * Checks the suggestion made when search or downloads fell after a release that changed the
 * keywords. The helpers build two releases and the keywords stored for each, and run passes both
 * to Brain::suggestListingChange for the single app kApp. The rule finds the words added and
 * removed between the versions, and the tests vary the numbers or the words to see when it speaks
 * and what it advises. narrowListingChange then takes a finished suggestion and the current
 * keywords and keeps the locales whose change still stands.
 */
#include "rules/ListingChangeRule.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");

ReleaseEvent release(const QString& id, const QString& version, const QString& liveDay)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = kApp;
    event.version = version;
    event.liveDay = liveDay;
    // A full window: all 28 days after the release are in. Downloads fall from 50 to 45 a day, a
    // tenth, with a verdict of no clear change, so by default it is the search numbers that
    // trigger the suggestion.
    event.windowDays = 28;
    event.afterDays = 28;
    event.beforePerDay = 50;
    event.afterPerDay = 45;
    event.verdict = Verdict::noClearChange;
    return event;
}

// 1.0, then 2.0 with new keywords in en-US and de-DE and search down from 10 to 7 a day.
QList<ReleaseEvent> releases()
{
    // The newest release comes first, and tests change it through index 0. Its id and that of the
    // older one must match the version ids used in keywords(), which tie the rows to the releases.
    ReleaseEvent latest = release("v2", "2.0", "2025-03-01");
    latest.keywordLocales = {"en-US", "de-DE"};
    latest.search = BeforeAfter<double>{10, 7};
    return {latest, release("v1", "1.0", "2025-01-01")};
}

Rows<VersionLocalization> keywords(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    Rows<VersionLocalization> rows;
    // The first table becomes the rows of v1 and the second those of v2, one row for each locale.
    for (const auto& [version, table] : {std::pair{QStringLiteral("v1"), before}, std::pair{QStringLiteral("v2"), after}}) {
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            rows.push_back(std::make_shared<VersionLocalization>(QStringLiteral("l"), version, it.key(), it.value(),
                                                                 QString(), QString(), QString()));
    }
    return rows;
}

// In en-US editor and camera go and filters comes. In de-DE "Foto" and " foto " are the same word
// once case and spaces are ignored, so nothing really changes there.
const Rows<VersionLocalization> kChanged =
    keywords({{"en-US", "photo,editor,camera"}, {"de-DE", "Foto"}}, {{"en-US", "photo, filters"}, {"de-DE", " foto "}});

std::optional<Suggestion> run(const QList<ReleaseEvent>& events, const Rows<VersionLocalization>& rows = kChanged)
{
    const QMap<QString, Suggestion> result = Brain::suggestListingChange(events, rows, {{kApp, "Skyline"}}, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

TEST(ListingChangeRuleTest, SearchFellAfterAKeywordChange)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const auto suggestion = run(releases());
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->kind, Suggestion::Kind::listingChange);
    EXPECT_EQ(suggestion->title, QStringLiteral("Your app shows up in search less since the keyword change in 2.0"));
    // Three times the fall plus 2: search drops from 10 to 7, so 3 * 0.3 + 2 = 2.9.
    EXPECT_NEAR(suggestion->score, 2.9, 1e-9);
    EXPECT_EQ(suggestion->detail,
              QStringLiteral("In 2.0 you changed the hidden keywords for English (United States). Since it went live on "
                             "Mar 1, your app showed up in search 30% less (10 → 7 times a day), and downloads went from "
                             "50 to 45 a day. That can be the words you changed, or something else that happened at the "
                             "same time."));
    EXPECT_EQ(suggestion->next, QStringLiteral("In Keywords, put back editor and camera. If there isn't room, take out "
                                               "some of the words you added: filters."));
    EXPECT_EQ(suggestion->steps->size(), 3);
    EXPECT_EQ(suggestion->alternative, QStringLiteral("Or keep the new words, if you'd rather be found for them."));
    // Every changed locale, also the one whose change was only case and spacing.
    EXPECT_EQ(suggestion->subject, (QStringList{"US", "DE"}));
    ASSERT_TRUE(suggestion->change);
    EXPECT_EQ(suggestion->change->previous, QStringLiteral("1.0"));
    // Only languages whose words differ are compared, so German is left out here although it is in
    // subject.
    ASSERT_EQ(suggestion->change->languages.size(), 1);
    EXPECT_EQ(suggestion->change->languages[0].title, QStringLiteral("English (United States) keywords, 1.0 → 2.0"));
    QStringList labels;
    for (const auto& metric : suggestion->change->comparison.metrics)
        labels.append(metric.label);
    EXPECT_EQ(labels, (QStringList{"Shown in search, a day", "Downloads, a day"}));
}

TEST(ListingChangeRuleTest, WhenNothingIsSuggested)
{
    // A lone release has no earlier version whose keywords could be compared.
    EXPECT_FALSE(run({releases().first()}));
    QList<ReleaseEvent> tooNew = releases();
    // Six days are too few, even with search down from 100 to 1; the ten days used in the next
    // test are enough.
    tooNew[0].afterDays = 6;
    tooNew[0].search = BeforeAfter<double>{100, 1};
    EXPECT_FALSE(run(tooNew));
    QList<ReleaseEvent> smallDrop = releases();
    // A fall of a tenth in search is not enough by itself while the verdict on downloads is
    // noClearChange.
    smallDrop[0].search = BeforeAfter<double>{10, 9};
    EXPECT_FALSE(run(smallDrop));
    // The same words with other case and spacing are no change, even though search did fall by
    // 30%.
    EXPECT_FALSE(run(releases(), keywords({{"en-US", "Photo,editor"}}, {{"en-US", "photo , editor"}})));
}

TEST(ListingChangeRuleTest, DownloadsFellWithoutASearchDrop)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    QList<ReleaseEvent> events = releases();
    // Search stays below its threshold, so the verdict set on the next line is what brings the
    // suggestion about.
    events[0].search = BeforeAfter<double>{10, 9};
    events[0].verdict = Verdict::worse;
    // Ten of the 28 days have passed, so the advice is provisional and names the day the window is
    // full: Mar 1 plus 28 days is Mar 29.
    events[0].afterDays = 10;
    const auto suggestion = run(events);
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->title, QStringLiteral("Downloads fell after you changed keywords in 2.0"));
    EXPECT_NEAR(suggestion->score, 3 * 0.1 + 2, 1e-9);
    // Search is not the reason here, so the comparison shows downloads alone.
    EXPECT_EQ(suggestion->change->comparison.metrics.size(), 1);
    EXPECT_TRUE(suggestion->detail.contains(QStringLiteral("Mar 1, downloads went from 50 to 45 a day.")));
    EXPECT_EQ(suggestion->alternative, QStringLiteral("Or keep the new words for now: the picture gets clearer with more "
                                                      "days, and Quillfen checks again on Mar 29."));
}

TEST(ListingChangeRuleTest, TheFirstLanguageDecidesTheStep)
{
    // English leads as it does in keywordLocales, though de-DE sorts first in the maps. The steps
    // spell out its words only, and German gets a short "do the same".
    const auto added = run(releases(), keywords({{"de-DE", "foto"}, {"en-US", "photo"}},
                                                {{"de-DE", "foto,kamera"}, {"en-US", "editor"}}));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->steps->at(0), QStringLiteral("Open App Store Connect › Skyline › your next version › English (United States)."));
    EXPECT_EQ(added->steps->at(1), QStringLiteral("In Keywords, put back photo. If there isn't room, take out some of "
                                                  "the words you added: editor."));
    EXPECT_EQ(added->steps->at(2), QStringLiteral("Do the same for German (Germany)."));
    // 54 characters end right after "languages", before the live date, whose form depends on the
    // current year; this test sets no clock.
    EXPECT_EQ(added->detail.left(54), QStringLiteral("In 2.0 you changed the hidden keywords for 2 languages"));

    // With nothing removed there is nothing to put back, so the advice is just to take words out;
    // the next case is the reverse.
    const auto onlyAdded = run(releases(), keywords({{"en-US", "photo"}}, {{"en-US", "photo,editor,camera"}}));
    ASSERT_TRUE(onlyAdded);
    EXPECT_EQ(onlyAdded->next, QStringLiteral("In Keywords, take out the words you added in 2.0: editor and camera."));
    const auto onlyRemoved = run(releases(), keywords({{"en-US", "photo,editor"}}, {{"en-US", "photo"}}));
    ASSERT_TRUE(onlyRemoved);
    EXPECT_EQ(onlyRemoved->next, QStringLiteral("In Keywords, put back editor."));
}

TEST(ListingChangeRuleTest, NarrowingToTheChangesThatStillStand)
{
    // One change of each kind: en-US loses editor and de-DE gains kamera.
    const auto suggestion = run(releases(), keywords({{"en-US", "photo,editor"}, {"de-DE", "foto"}},
                                                     {{"en-US", "photo"}, {"de-DE", "foto,kamera"}}));
    ASSERT_TRUE(suggestion);
    ASSERT_EQ(suggestion->change->languages.size(), 2);

    // Everything put back and nothing added left.
    EXPECT_FALSE(narrowListingChange(*suggestion, {{"en-US", "photo, Editor"}, {"de-DE", "foto"}}));
    // A missing locale: the removed words are still gone, the added ones are too.
    const auto narrowed = narrowListingChange(*suggestion, {});
    ASSERT_TRUE(narrowed);
    EXPECT_EQ(narrowed->parts, (QStringList{"en-US"}));
    // Narrowing shortens parts only; the comparison and the title still describe the whole change.
    EXPECT_EQ(narrowed->change->languages.size(), 2);
    EXPECT_EQ(narrowed->title, suggestion->title);
    EXPECT_EQ(narrowListingChange(*suggestion, {{"en-US", "photo"}, {"de-DE", "KAMERA"}})->parts,
              (QStringList{"en-US", "de-DE"}));

    // The right key is not enough: without a change to compare against, narrowing gives nothing.
    Suggestion other;
    other.key = QStringLiteral("listing.change");
    EXPECT_FALSE(narrowListingChange(other, {}));
}

} // namespace
} // namespace qf
