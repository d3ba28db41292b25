/*
 * Checks the suggestion to translate an app's page for countries that download it but can't read
 * it in their own language. Two lookups come first: the likely language of a region, and the store
 * language that stands for it. The rule uses them to match downloads by region against the
 * languages the page already has. run feeds it the numbers of a single app, and the tests move
 * these around the thresholds and check which countries are listed, in what order and with what
 * share.
 */
#include "rules/MissingLocalization.h"
#include "rules/StoreLocales.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");

std::optional<Suggestion> run(const RegionCounts& downloads, const QSet<QString>& pages)
{
    const QMap<QString, Suggestion> result =
        Brain::suggestMissingLocalization({{kApp, downloads}}, {{kApp, pages}}, {{kApp, "Skyline"}}, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

QStringList countries(const Suggestion& suggestion)
{
    QStringList names;
    for (const Brain::Market& market : suggestion.markets.value())
        names.append(market.country);
    return names;
}

TEST(MissingLocalizationTest, StoreLanguageOfACountry)
{
    // The two lookups differ where the store has another code for the language, as with nb and no,
    // or lacks it, as with Swahili. An unknown, empty or malformed region gives no language from
    // either.
    const struct {
        const char* region;
        std::optional<QString> likely;
        std::optional<QString> store;
    } cases[] = {
        {"CH", "de", "de"}, {"IN", "hi", "hi"}, {"TW", "zh", "zh"}, {"NO", "nb", "no"},
        // Swahili has no listings: such a country reads English.
        {"KE", "sw", "en"}, {"AQ", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"de-x", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        EXPECT_EQ(languageOfRegion(QString::fromLatin1(c.region)), c.likely);
        EXPECT_EQ(storeLanguageOfRegion(QString::fromLatin1(c.region)), c.store);
    }
}

TEST(MissingLocalizationTest, NothingWithoutPagesOrDownloads)
{
    // An app with no known page languages gets no suggestion, rather than having every language
    // reported as missing.
    EXPECT_FALSE(run({{"DE", 500}, {"US", 500}}, {}));
    // With a total of 0 there is no share to work out.
    EXPECT_FALSE(run({{"DE", 0}, {"US", 0}}, {"en"}));
}

TEST(MissingLocalizationTest, AtLeastThirtyDownloadsAndFivePercent)
{
    // Both limits are inclusive and both must be met. 30 of 600 is exactly 5%; 29 of 580 is also
    // 5% but too few downloads; 30 of 613 is about 4.9%.
    const struct {
        const char* name;
        qint64 germany;
        qint64 rest;
        bool missing;
    } cases[] = {
        {"30 and exactly 5%", 30, 570, true},
        {"29 and 5%", 29, 551, false},
        {"30 and 4.9%", 30, 583, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto suggestion = run({{"DE", c.germany}, {"US", c.rest}}, {"en"});
        ASSERT_EQ(suggestion.has_value(), c.missing);
        if (!suggestion)
            continue;
        EXPECT_EQ(suggestion->title, QStringLiteral("People in Germany download your app, but your page isn't in German"));
        EXPECT_EQ(suggestion->detail, QStringLiteral("Germany brought 5% of your downloads in the last 90 days (30), yet "
                                                     "people there see your page in another language. A page in their "
                                                     "own language is easier to find in search and to trust."));
        EXPECT_EQ(suggestion->alternative, QStringLiteral("If the app isn't meant for Germany, choose Not for this app."));
        EXPECT_DOUBLE_EQ(suggestion->score, 3 * 0.05);
        EXPECT_EQ(suggestion->subject, (QStringList{"DE"}));
    }
}

TEST(MissingLocalizationTest, CoveredLanguages)
{
    // Kenya reads English; Norway's nb is the store's "no"; Antarctica has no language and no row.
    EXPECT_FALSE(run({{"KE", 500}, {"NO", 500}, {"AQ", 100}}, {"en", "no"}));
    // Without an English page Kenya becomes the missing market, while Norway is still covered.
    const auto suggestion = run({{"KE", 500}, {"NO", 400}, {"AQ", 300}}, {"no"});
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(countries(*suggestion), (QStringList{"Kenya", "Norway"}));
    EXPECT_EQ(suggestion->markets->first().language, QStringLiteral("English"));
    EXPECT_FALSE(suggestion->markets->first().covered);
    EXPECT_TRUE(suggestion->markets->last().covered);
    // Antarctica has no row, yet its 300 downloads stay in the total of 1200.
    EXPECT_NEAR(suggestion->markets->first().share, 500.0 / 1200, 1e-12);
}

TEST(MissingLocalizationTest, MarketsAreTheTopEightAndEveryMissingCountry)
{
    // Germany ranks tenth, with 110 of 1740 downloads or about 6%, and is added after the top
    // eight because its language is missing. The Philippines rank ninth, ahead of it, but are
    // covered by English and stay out.
    const auto suggestion = run({{"US", 200}, {"GB", 190}, {"AU", 180}, {"CA", 170}, {"IE", 160}, {"NZ", 150},
                                 {"SG", 140}, {"ZA", 130}, {"PH", 120}, {"DE", 110}, {"KE", 100}, {"NG", 90}},
                                {"en"});
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(countries(*suggestion), (QStringList{"United States", "United Kingdom", "Australia", "Canada", "Ireland",
                                                   "New Zealand", "Singapore", "South Africa", "Germany"}));
}

TEST(MissingLocalizationTest, SeveralCountriesOfOneLanguage)
{
    const auto suggestion = run({{"US", 300}, {"CH", 200}, {"AT", 200}}, {"en"});
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->title, QStringLiteral("Your page isn't in the language of 2 countries that download your app"));
    // Austria and Switzerland tie at 200 downloads, and AT comes before CH. Both need German, so
    // the advice names the language once.
    EXPECT_EQ(suggestion->subject, (QStringList{"AT", "CH"}));
    EXPECT_EQ(suggestion->next, QStringLiteral("Add German to your listing."));
    EXPECT_EQ(suggestion->steps->at(1), QStringLiteral("Use the language menu at the top right of the page to add German."));
    // Only the first missing country is described.
    EXPECT_TRUE(suggestion->detail.startsWith(QStringLiteral("Austria brought 29% of your downloads in the last 90 days (200)")));
    EXPECT_EQ(suggestion->alternative, QStringLiteral("If the app isn't meant for these countries, choose Not for this app."));
    // The shares of all missing countries are added up before the factor of 3: 400 of 700
    // downloads here.
    EXPECT_DOUBLE_EQ(suggestion->score, 3 * (200.0 / 700 + 200.0 / 700));
}

} // namespace
} // namespace qf
