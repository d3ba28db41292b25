/*
 * Checks the suggestions about screenshots and preview videos on an app's store pages. Test data
 * flows through small helpers: shots() builds the counts of one page, run() passes the pages of
 * one app through the whole rule, and find() and names() cut the result down to what a test
 * compares. Other tests call the steps beneath the rule directly: choosing the primary page,
 * finding the page another one borrows from, and ordering the rows. Pages are keyed by locale and
 * downloads by region, so a page gets its downloads through the region of its locale.
 */
#include "rules/StoreAssetRules.h"
#include "rules/StoreLocales.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using Brain::AssetState;

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");

// Builds the counts of one page, with keys made of a kind, a colon and a device. A count of 0 adds
// no key, so shots(0) equals an empty page.
AssetCounts shots(qint64 iphone, qint64 ipad = 0, qint64 video = 0)
{
    AssetCounts counts;
    // Two iPhone sizes, so that the count is a sum over the prefix.
    if (iphone > 0) {
        // The larger half goes here and the rest below, so an odd count still adds up: 5 becomes 3
        // and 2, and 1 becomes 1 and 0.
        counts.insert(QStringLiteral("shot:APP_IPHONE_67"), iphone - iphone / 2);
        counts.insert(QStringLiteral("shot:APP_IPHONE_55"), iphone / 2);
    }
    if (ipad > 0)
        counts.insert(QStringLiteral("shot:APP_IPAD_PRO_3GEN_129"), ipad);
    if (video > 0)
        counts.insert(QStringLiteral("video:IPHONE_65"), video);
    return counts;
}

// Runs the rule for a single app. Without downloads every page counts as having none.
QList<Suggestion> run(const AssetPages& pages, const RegionCounts& downloads = {},
                      std::optional<double> ipadShare = std::nullopt)
{
    // A share that isn't given leaves no entry at all, which is a different input from a share of
    // 0.
    QMap<QString, double> shares;
    if (ipadShare)
        shares.insert(kApp, *ipadShare);
    // value() returns an empty list when the app has no entry, so callers can't tell that apart
    // from an entry without suggestions.
    return Brain::suggestStoreAssets({{kApp, pages}}, {{kApp, downloads}}, shares, {{kApp, "Skyline"}}, kUS)
        .value(kApp);
}

// Returns a copy, so it can be called on the temporary list that run() returns and the result
// stays valid afterwards.
std::optional<Suggestion> find(const QList<Suggestion>& suggestions, const char* key)
{
    for (const Suggestion& suggestion : suggestions) {
        if (suggestion.key == QLatin1String(key))
            return suggestion;
    }
    return std::nullopt;
}

// Keeps the order of the rows, because several tests check the order as well as the selection.
QStringList names(const QList<Brain::StoreAssets>& rows)
{
    QStringList result;
    for (const Brain::StoreAssets& row : rows)
        result.append(row.name);
    return result;
}

// French and German have no screenshots and no other page in their language, so both fall back to
// the primary page, en-US.
TEST(StoreAssetRulesTest, PagesShowingAnotherLanguagesScreenshots)
{
    const QList<Suggestion> suggestions =
        run({{"en-US", shots(6)}, {"fr-FR", shots(0)}, {"de-DE", shots(0)}}, {{"US", 100}, {"FR", 50}, {"DE", 40}});
    // No iPad share is given and no page has a video, so the two other suggestions can't appear.
    ASSERT_EQ(suggestions.size(), 1);
    const Suggestion& s = suggestions.first();
    EXPECT_EQ(s.key, QStringLiteral("listing.screenshotsLanguage"));
    EXPECT_EQ(s.kind, Suggestion::Kind::listing);
    EXPECT_TRUE(s.bestPractice);
    EXPECT_EQ(s.title, QStringLiteral("2 of your pages show your screenshots in English"));
    EXPECT_EQ(s.detail, QStringLiteral("When a language has no screenshots of its own, the App Store shows your English "
                                       "ones. Screenshots are what people look at first; text they can't read makes "
                                       "the app look like it isn't for them."));
    EXPECT_EQ(s.next, QStringLiteral("Add screenshots with French (France) text."));
    // The page with the most downloads gets the detailed steps; the others are gathered in a
    // single "Do the same" step.
    EXPECT_EQ(*s.steps, (QStringList{
                            "Open App Store Connect › Skyline › your next version › French (France) › App Previews "
                            "and Screenshots.",
                            "Add screenshots with French (France) text: the same pictures with translated captions are "
                            "enough.",
                            "Do the same for German (Germany), most downloads first.",
                            "Submit the version; they go live with it.",
                        }));
    EXPECT_DOUBLE_EQ(s.score, 1.0);
    // Only the regions of the borrowing pages are listed, with US left out as the source.
    EXPECT_EQ(s.subject, (QStringList{"FR", "DE"}));
    EXPECT_TRUE(s.parts.isEmpty());
    EXPECT_FALSE(s.facts);
    // The source page is a row too, ahead of the borrowers because it has the most downloads. The
    // flag of borrowedFrom() tells whether the source has the same language: false here, as
    // English stands in for French and German. No page has iPad screenshots or a video, so those
    // states are missing in each row.
    const QList<Brain::StoreAssets> expected{
        {"English (United States)", 100, AssetState::owned(), AssetState::missing(), AssetState::missing()},
        {"French (France)", 50, AssetState::borrowedFrom("English (United States)", false), AssetState::missing(),
         AssetState::missing()},
        {"German (Germany)", 40, AssetState::borrowedFrom("English (United States)", false), AssetState::missing(),
         AssetState::missing()},
    };
    EXPECT_EQ(*s.stores, expected);

    // A single page is named in the title, and the "Do the same" step falls away, leaving three
    // steps. No downloads are needed for this suggestion.
    const QList<Suggestion> one = run({{"en-US", shots(6)}, {"fr-FR", shots(0)}});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().title, QStringLiteral("Your French (France) page shows your screenshots in English"));
    EXPECT_EQ(one.first().steps->size(), 3);
}

// The cases follow the order of the search: a page's own screenshots, then the page of its
// language with the most, then the primary page. For example, fr-CA takes the 3 of fr-FR and not
// the 5 of en-US. Japanese screenshots are not lent to fr-FR, since ja is neither French nor the
// primary page.
TEST(StoreAssetRulesTest, WhereAPageWithoutScreenshotsBorrowsFrom)
{
    const struct {
        const char* name;
        AssetPages pages;
        const char* page;
        // The iPhone state expected for the locale in page; the other pages of the case are not
        // compared.
        AssetState state;
    } cases[] = {
        {"the home page of its language", {{"en-US", shots(5)}, {"en-GB", shots(0)}}, "en-GB",
         AssetState::borrowedFrom("English (United States)", true)},
        {"another page of its language before the primary page",
         {{"en-US", shots(5)}, {"fr-FR", shots(3)}, {"fr-CA", shots(0)}}, "fr-CA",
         AssetState::borrowedFrom("French (France)", true)},
        {"of two with as many, the smaller identifier",
         {{"en-US", shots(5)}, {"de-DE", shots(3)}, {"de-CH", shots(3)}, {"de-AT", shots(0)}}, "de-AT",
         AssetState::borrowedFrom("German (Switzerland)", true)},
        {"of two, the one with more", {{"en-US", shots(5)}, {"de-CH", shots(2)}, {"de-DE", shots(3)}, {"de-AT", {}}},
         "de-AT", AssetState::borrowedFrom("German (Germany)", true)},
        {"nothing in its language nor on the primary page", {{"en-US", shots(0)}, {"fr-FR", shots(0)}, {"ja", shots(4)}},
         "fr-FR", AssetState::missing()},
        {"its own", {{"en-US", shots(5)}, {"fr-FR", shots(1)}}, "fr-FR", AssetState::owned()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Brain::StoreAssets> rows = storeAssetRows(kApp, c.pages, {}, kUS);
        // Rows carry display names instead of identifiers, so the locale has to be named with the
        // same display locale before it can be looked up.
        const QString name = localeName(QString::fromLatin1(c.page), kUS);
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& r) { return r.name == name; });
        // Must stop the case here, because the next line dereferences the iterator.
        ASSERT_NE(row, rows.cend());
        EXPECT_EQ(row->iphone, c.state);
        // Borrowing within a language is no problem to report.
        EXPECT_FALSE(find(run(c.pages), "listing.screenshotsLanguage"));
    }
}

TEST(StoreAssetRulesTest, WithoutAnEnglishUSPageTheFullestPageIsPrimary)
{
    // en-US is primary as soon as it is among the pages, even with 0 screenshots against 9.
    EXPECT_EQ(primaryLocale({{"en-US", shots(0)}, {"de-DE", shots(9)}}), QStringLiteral("en-US"));
    EXPECT_EQ(primaryLocale({{"fr-FR", shots(3)}, {"de-DE", shots(5)}, {"ja", shots(0)}}), QStringLiteral("de-DE"));
    // A tie goes to the smallest identifier.
    EXPECT_EQ(primaryLocale({{"fr-FR", shots(5)}, {"de-DE", shots(5)}}), QStringLiteral("de-DE"));
    EXPECT_EQ(primaryLocale({}), std::nullopt);

    // With de-DE as primary, the Japanese page borrows German screenshots, so the title names
    // German instead of English.
    const auto s = find(run({{"fr-FR", shots(3)}, {"de-DE", shots(5)}, {"ja", shots(0)}}), "listing.screenshotsLanguage");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("Your Japanese page shows your screenshots in German"));
    // fr-FR has its own screenshots and isn't the source, so it gets no row.
    EXPECT_EQ(names(*s->stores), (QStringList{"German (Germany)", "Japanese"}));
}

// Both functions count by key prefix, so the two iPhone sizes from shots() are added up: 4 for
// es-ES and es-MX, 2 for en-US.
TEST(StoreAssetRulesTest, MostFrequentAndAssetSource)
{
    const AssetPages pages{{"en-US", shots(2)}, {"es-ES", shots(4)}, {"es-MX", shots(4)}, {"es-US", {}}};
    const QString iphone = QStringLiteral("shot:APP_IPHONE");
    // The tie at 4 goes to the smaller identifier, whatever the order of the list passed in.
    EXPECT_EQ(mostFrequent({"es-MX", "es-ES"}, iphone, pages), QStringLiteral("es-ES"));
    EXPECT_EQ(mostFrequent({"en-US", "es-MX"}, iphone, pages), QStringLiteral("es-MX"));
    EXPECT_EQ(mostFrequent({}, iphone, pages), std::nullopt);
    // es-US has an entry without counts and takes the best page of its own language, even though
    // en-US is passed as primary.
    EXPECT_EQ(assetSource("es-US", iphone, pages, "en-US"), QStringLiteral("es-ES"));
    // fr-FR isn't among the pages at all; that is allowed, and the search goes on to the primary
    // page.
    EXPECT_EQ(assetSource("fr-FR", iphone, pages, "en-US"), QStringLiteral("en-US"));
    // The primary page is only a source if it has something under the prefix, and no page has iPad
    // screenshots.
    EXPECT_EQ(assetSource("fr-FR", QStringLiteral("shot:APP_IPAD"), pages, "en-US"), std::nullopt);
}

// The suggestion needs a share of at least 0.10 and fewer than 5 iPad screenshots on the primary
// page. The share is compared before rounding: 0.0999 would print as 10% but gives no suggestion.
TEST(StoreAssetRulesTest, IPad)
{
    const struct {
        const char* name;
        AssetPages pages;
        std::optional<double> share;
        const char* title; // nullptr: no suggestion
        // The value expected in the second fact, where a count of 0 is written as "none".
        const char* count;
    } cases[] = {
        {"exactly 10% and 4", {{"en-US", shots(5, 4)}}, 10.0 / 100,
         "10% of your downloads are on iPad, with only 4 iPad screenshots", "4"},
        {"one stays plural", {{"en-US", shots(5, 1)}}, 0.5,
         "50% of your downloads are on iPad, with only 1 iPad screenshots", "1"},
        {"none", {{"en-US", shots(5, 0)}}, 0.25, "25% of your downloads are on iPad, with no iPad screenshots",
         "none"},
        {"other pages' iPad screenshots don't count", {{"en-US", shots(5, 0)}, {"fr-FR", shots(5, 8)}}, 0.25,
         "25% of your downloads are on iPad, with no iPad screenshots", "none"},
        {"five", {{"en-US", shots(5, 5)}}, 0.9, nullptr, nullptr},
        {"under 10%", {{"en-US", shots(5, 0)}}, 0.0999, nullptr, nullptr},
        {"no share", {{"en-US", shots(5, 0)}}, std::nullopt, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = find(run(c.pages, {}, c.share), "listing.ipad");
        ASSERT_EQ(s.has_value(), c.title != nullptr);
        // Cases without a suggestion end here. This also protects the lines below, which
        // dereference the share and build a string from the title, both of which can be absent.
        if (!s)
            continue;
        EXPECT_EQ(s->title, QString::fromUtf8(c.title));
        // The score rises with the share and isn't capped at 1: a share of 0.1 gives 0.9, and 0.5
        // gives 1.3.
        EXPECT_DOUBLE_EQ(s->score, *c.share + 0.8);
        const QList<Brain::Fact> facts{
            {"Downloads on iPad (90 days)", s->title.section(QLatin1Char(' '), 0, 0), false},
            {"iPad screenshots in English (United States)", QString::fromLatin1(c.count), false},
        };
        EXPECT_EQ(*s->facts, facts);
        EXPECT_TRUE(s->subject.isEmpty());
        EXPECT_FALSE(s->stores);
    }
    const auto s = find(run({{"en-US", shots(5, 4)}}, {}, 0.1), "listing.ipad");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->detail, QStringLiteral("People on iPad see your iPad screenshots first. With none, the App Store "
                                        "shows iPhone ones; with a few, the page looks thin next to apps that show "
                                        "the iPad layout."));
    // The text names 5, the count at which the suggestion stops, even though this page already has
    // 4.
    EXPECT_EQ(s->next, QStringLiteral("Add at least 5 iPad screenshots."));
    EXPECT_EQ(*s->steps, (QStringList{
                             "Open App Store Connect › Skyline › your next version › English (United States) › App "
                             "Previews and Screenshots › iPad.",
                             "Add at least 5 screenshots that show the app on iPad.",
                             "Submit the version; they go live with it.",
                         }));
}

// A top store is one of the first three pages by downloads that also has at least 10. The
// suggestion needs a top store without a video and some page that has one to copy.
TEST(StoreAssetRulesTest, PreviewOnTheTopStores)
{
    // A store of exactly 10 downloads is a top store; 9 is not.
    const QList<Suggestion> one =
        run({{"en-US", shots(5, 0, 1)}, {"fr-FR", shots(5)}, {"de-DE", shots(5)}}, {{"US", 100}, {"FR", 10}, {"DE", 9}});
    const auto s = find(one, "listing.preview");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("No preview video on your French (France) page, one of your top stores"));
    EXPECT_EQ(s->detail, QStringLiteral("A preview video plays on its own in search results and on your page, so people "
                                        "see the app moving before they read anything. You already have one in English "
                                        "(United States)."));
    EXPECT_EQ(s->next, QStringLiteral("Add your English (United States) preview video to French (France)."));
    EXPECT_EQ(*s->steps, (QStringList{
                             "Open App Store Connect › Skyline › your next version › French (France) › App Previews "
                             "and Screenshots.",
                             "Add the preview video you use in English (United States), with translated captions if it "
                             "has text.",
                             "Submit the version; it goes live with it.",
                         }));
    EXPECT_DOUBLE_EQ(s->score, 0.9);
    EXPECT_EQ(s->subject, (QStringList{"FR"}));
    // Rows are the source page and the pages that lack a video; de-DE lacks one too but isn't a
    // top store.
    EXPECT_EQ(names(*s->stores), (QStringList{"English (United States)", "French (France)"}));
    EXPECT_EQ(s->stores->at(0).video, AssetState::owned());
    // Missing although en-US has a video: unlike screenshots, a video isn't borrowed from the
    // primary page.
    EXPECT_EQ(s->stores->at(1).video, AssetState::missing());

    // Only three pages are looked at: Italy, the fourth, is never named.
    const auto two = find(run({{"en-US", shots(5, 0, 1)}, {"fr-FR", shots(5)}, {"de-DE", shots(5)}, {"it-IT", shots(5)}},
                              {{"US", 100}, {"FR", 50}, {"DE", 40}, {"IT", 30}}),
                          "listing.preview");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->title, QStringLiteral("No preview video on 2 of your top store pages"));
    EXPECT_EQ(two->subject, (QStringList{"FR", "DE"}));
    EXPECT_EQ(two->steps->at(2), QStringLiteral("Do the same for German (Germany)."));
    // One more than for a single page, because of the "Do the same" step.
    EXPECT_EQ(two->steps->size(), 4);
    EXPECT_EQ(names(*two->stores), (QStringList{"English (United States)", "French (France)", "German (Germany)"}));

    // The source is the first page with a video, even outside the top stores.
    const auto outside = find(run({{"en-US", shots(5)}, {"ja", shots(5, 0, 2)}}, {{"US", 100}}), "listing.preview");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->next, QStringLiteral("Add your Japanese preview video to English (United States)."));
    // Rows stay in page order, so the source comes last here: ja has no downloads.
    EXPECT_EQ(names(*outside->stores), (QStringList{"English (United States)", "Japanese"}));
}

// Each case removes one condition: a video to copy, a page with enough downloads, or a top store
// without a video. In the last case de-DE lacks one, but its 9 downloads keep it out.
TEST(StoreAssetRulesTest, NoPreviewSuggestion)
{
    const struct {
        const char* name;
        AssetPages pages;
        RegionCounts downloads;
    } cases[] = {
        {"no video anywhere", {{"en-US", shots(5)}, {"fr-FR", shots(5)}}, {{"US", 9000}, {"FR", 9000}}},
        {"no downloads: no top stores", {{"en-US", shots(5, 0, 1)}, {"fr-FR", shots(5)}}, {}},
        {"every top store has one", {{"en-US", shots(5, 0, 1)}, {"fr-FR", shots(5, 0, 1)}, {"de-DE", shots(5)}},
         {{"US", 100}, {"FR", 100}, {"DE", 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(find(run(c.pages, c.downloads), "listing.preview"));
    }
}

// Pages are ordered by downloads, highest first, then by identifier and not by display name.
TEST(StoreAssetRulesTest, PageOrder)
{
    const AssetPages pages{{"fr-FR", shots(1)}, {"de-DE", shots(1)}, {"en-US", shots(1)}, {"zz", shots(1)}};
    // Without downloads the pages are in identifier order.
    EXPECT_EQ(names(storeAssetRows(kApp, pages, {}, kUS)),
              (QStringList{"German (Germany)", "English (United States)", "French (France)", "zz"}));
    // de-DE leads with 9, en-US and fr-FR tie at 7 and fall back to their identifiers, and zz has
    // no region that could have downloads.
    const QList<Brain::StoreAssets> rows = storeAssetRows(kApp, pages, {{kApp, {{"FR", 7}, {"US", 7}, {"DE", 9}}}}, kUS);
    EXPECT_EQ(names(rows), (QStringList{"German (Germany)", "English (United States)", "French (France)", "zz"}));
    EXPECT_EQ(rows.at(0).downloads, 9);
    EXPECT_EQ(rows.at(3).downloads, 0);
}

// A page whose locale has no region still borrows and still gets a row, with 0 downloads. It can't
// be listed in the subject, which holds regions.
TEST(StoreAssetRulesTest, ALocaleWithoutARegion)
{
    const auto s = find(run({{"en-US", shots(5)}, {"zz", {}}, {"fr-FR", {}}}, {{"US", 10}, {"FR", 5}}),
                        "listing.screenshotsLanguage");
    ASSERT_TRUE(s);
    EXPECT_EQ(names(*s->stores), (QStringList{"English (United States)", "French (France)", "zz"}));
    EXPECT_EQ(s->stores->at(2).downloads, 0);
    EXPECT_EQ(s->subject, (QStringList{"FR"}));
}

// The empty fr-FR page borrows English screenshots, half of the downloads are on iPad without any
// iPad screenshots, and fr-FR is a top store without the video that en-US has.
TEST(StoreAssetRulesTest, AllThreeInOrderAndNothingForNoPages)
{
    const QList<Suggestion> all =
        run({{"en-US", shots(5, 0, 1)}, {"fr-FR", {}}}, {{"US", 100}, {"FR", 100}}, 0.5);
    QStringList keys;
    for (const Suggestion& s : all)
        keys.append(s.key);
    EXPECT_EQ(keys, (QStringList{"listing.screenshotsLanguage", "listing.ipad", "listing.preview"}));
    // Without pages there is no primary page to judge, so even a full iPad share gives nothing.
    // The table itself is empty and doesn't hold the app with an empty list.
    EXPECT_TRUE(Brain::suggestStoreAssets({{kApp, {}}}, {}, {{kApp, 1.0}}, {}, kUS).isEmpty());
}

TEST(StoreAssetRulesTest, YourAppWithoutAName)
{
    // The names map is empty, so the step says "your app". Comparing only the start keeps this
    // test independent of the rest of the sentence.
    const SuggestionTable table = Brain::suggestStoreAssets({{kApp, {{"en-US", shots(5)}, {"fr-FR", {}}}}}, {}, {}, {}, kUS);
    EXPECT_TRUE(table.value(kApp).first().steps->first().startsWith(
        QStringLiteral("Open App Store Connect › your app › your next version › French (France)")));
}

} // namespace
} // namespace qf
