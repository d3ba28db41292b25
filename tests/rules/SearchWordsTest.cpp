/*
 * Checks how the App Store keyword field and subtitle of each language are measured for unused and
 * wasted characters, and how that becomes advice. Some tests call the helpers or
 * Brain::searchLanguage directly for one language; others run Brain::suggestSearchWords and check
 * the order of languages, the steps and the score. The figures rest on a keyword field of 100
 * characters and a subtitle of 30, so test strings are built to fill these exactly or to leave a
 * known rest.
 */
#include "rules/SearchWords.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");
using StoreInfo = QMap<QString, std::pair<QString, QString>>;

// Gives nullopt when the language has nothing to improve. StoreInfo maps a locale to its name and
// subtitle, in that order; leaving it out means they are unknown, which is not the same as empty.
std::optional<Brain::SearchLanguage> language(const QString& keywords, const StoreInfo& info = {},
                                              const QString& locale = QStringLiteral("en-US"),
                                              const RegionCounts& downloads = {})
{
    return Brain::searchLanguage(locale, keywords, info, kApp, {{kApp, downloads}}, kUS);
}

// "abcdefgh1,abcdefgh2,…": distinct entries of 9 characters (10 from the tenth on).
QString distinctEntries(int count)
{
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries.append(QStringLiteral("abcdefgh") + QString::number(i));
    return entries.join(QLatin1Char(','));
}

const QString kFullSubtitle(30, QLatin1Char('x'));

// Words are lowercased and split at punctuation, and an accent typed as a separate mark is joined
// to its letter. The word length is the average entry plus 1 for the separator.
TEST(SearchWordsTest, WordsAndWordLength)
{
    EXPECT_EQ(searchTextWords(QStringLiteral("Photo-Editor 2")), (QStringList{"photo", "editor", "2"}));
    EXPECT_EQ(searchTextWords(QStringLiteral("Cafe\u0301 — ½ price!")), (QStringList{"caf\u00e9", "½", "price"}));
    EXPECT_DOUBLE_EQ(charactersPerWord(QString(), QString()), 7.0);
    // Entries are trimmed and empty ones skipped: lengths 2 and 4 average 3, plus 1 gives 4. The
    // second text is not used once there are keywords.
    EXPECT_DOUBLE_EQ(charactersPerWord(QStringLiteral(" ab ,\tcdef,,"), QStringLiteral("ignored words")), 4.0);
    // Without keywords the second text sets the length: 4 and 6 average 5, plus 1 gives 6. With
    // neither text, 7 is assumed.
    EXPECT_DOUBLE_EQ(charactersPerWord(QString(), QStringLiteral("Edit  photos")), 6.0);
    EXPECT_DOUBLE_EQ(charactersPerWord(QStringLiteral("a"), QString()), 2.0);
    // Capped at 12, so one very long entry cannot make the free space look smaller than a few
    // words.
    EXPECT_DOUBLE_EQ(charactersPerWord(QString(40, QLatin1Char('a')), QString()), 12.0);
}

TEST(SearchWordsTest, KeywordFieldOfALanguage)
{
    const auto photo = language(QStringLiteral("photo, photo,editor,,Photo"));
    ASSERT_TRUE(photo);
    // The first "photo" is kept and later ones count as doubled whatever their case, each in its
    // own spelling.
    EXPECT_EQ(photo->keywords.doubled, (QStringList{"photo", "Photo"}));
    // One is the space after the first comma, the other the empty entry between two commas.
    EXPECT_EQ(photo->keywords.junk, 2);
    // Each of the two doubled entries costs its 5 letters and a comma, 12 in all, and the 2 junk
    // characters bring it to 14.
    EXPECT_EQ(wastedCharacters(photo->keywords), 14);

    const auto empty = language(QString(), {{"en-US", {"", ""}}});
    ASSERT_TRUE(empty);
    EXPECT_DOUBLE_EQ(empty->perWord, 7.0);
    // 30 free characters at 7 a word make 4 whole words, and the 100 of the keyword field make 14,
    // hence 18 below.
    EXPECT_EQ(spareSubtitleWords(*empty), 4);
    EXPECT_EQ(spareWords(*empty), 18);
    EXPECT_EQ(empty->country, QStringLiteral("United States"));

    const auto noInfo = language(QString());
    ASSERT_TRUE(noInfo);
    EXPECT_FALSE(noInfo->subtitle);
    // An unknown subtitle adds no room, so only the 14 words of the keyword field remain.
    EXPECT_EQ(spareWords(*noInfo), 14);

    // Full fields and clean keywords leave nothing to fix, whatever the downloads.
    EXPECT_FALSE(language(distinctEntries(10), {{"en-US", {"Zq", kFullSubtitle}}}, "en-US",
                          {{"US", 100000}}));
}

TEST(SearchWordsTest, StepsForEmptyFields)
{
    // Keywords stay empty in both runs; only the store info changes, so a difference in the steps
    // comes from the subtitle being known or not.
    const auto stepsWith = [](const StoreInfoByApp& info) {
        return Brain::suggestSearchWords({}, {{kApp, {{"en-US", ""}}}}, info, {}, kUS).value(kApp).steps.value();
    };
    const QString addWords =
        QStringLiteral("Add words people would type to find your app, separated by commas, until Keywords is nearly full.");
    const QString subtitle = QStringLiteral("Use the subtitle's empty space for a few words that say what the app does.");
    const QStringList withInfo = stepsWith({{kApp, {{"en-US", {"", ""}}}}});
    EXPECT_TRUE(withInfo.contains(addWords));
    EXPECT_TRUE(withInfo.contains(subtitle));
    const QStringList withoutInfo = stepsWith({});
    EXPECT_TRUE(withoutInfo.contains(addWords));
    EXPECT_FALSE(withoutInfo.contains(subtitle));
}

// An entry is repeated when all its words are in the name or subtitle, taken together, allowing
// for a plural in s or es. "editing" does not match "Edit", and one missing word keeps the whole
// entry.
TEST(SearchWordsTest, EntriesTheNameAlreadyCovers)
{
    const struct {
        const char* name;
        QString entry;
        StoreInfo info;
        bool repeated;
    } cases[] = {
        {"plurals both ways", "photo editor", {{"en-US", {"Photos", "Editors for you"}}}, true},
        {"only s and es", "editing", {{"en-US", {"Edit", ""}}}, false},
        {"es", "box", {{"en-US", {"Boxes", ""}}}, true},
        {"one word missing", "photo booth", {{"en-US", {"Photo", ""}}}, false},
        {"canonically equal", "caf\u00e9", {{"en-US", {"Cafe\u0301", ""}}}, true},
        {"no name words", "photo", {}, false},
        {"no words in the entry", "--", {{"en-US", {"Photo", ""}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra entry is covered by none of the names, so the list must hold the tested entry
        // alone. An entry without words, such as "--", is not reported as covered.
        const auto found = language(c.entry + QStringLiteral(",keep"), c.info);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->keywords.repeated, c.repeated ? QStringList{c.entry} : QStringList{});
    }
}

TEST(SearchWordsTest, LanguagesInListOrder)
{
    // en-US has 1 spare word (11 free characters at 10 a word) and fr-FR 3: only fr-FR reaches 2,
    // so it leads whatever the downloads.
    const KeywordsByApp keywords{{kApp, {{"en-US", distinctEntries(9)}, {"fr-FR", distinctEntries(7)}, {"xx", "photo,photo"}}}};
    const StoreInfoByApp info{{kApp, {{"en-US", {"Zq", kFullSubtitle}}, {"fr-FR", {"Zq", kFullSubtitle}}}}};
    const QMap<QString, Suggestion> result =
        Brain::suggestSearchWords({{kApp, "Skyline"}}, keywords, info, {{kApp, {{"US", 1000}, {"FR", 5}}}}, kUS);
    ASSERT_TRUE(result.contains(kApp));
    const Suggestion& suggestion = result[kApp];
    QStringList locales;
    for (const Brain::SearchLanguage& language : suggestion.search.value())
        locales.append(language.locale);
    // The xx field has 89 free characters at 6 a word, room for 14 words, so it stays ahead of
    // en-US with its 1 word and 1,000 downloads. It follows fr-FR, which has 5 downloads to its 0.
    EXPECT_EQ(locales, (QStringList{"fr-FR", "xx", "en-US"}));
    // No region: no country, no downloads, nothing in the subject.
    EXPECT_EQ(suggestion.search->at(1).country, std::nullopt);
    EXPECT_EQ(suggestion.search->at(1).downloads, 0);
    // Regions follow the order of the languages, not of their downloads.
    EXPECT_EQ(suggestion.subject, (QStringList{"FR", "US"}));
    EXPECT_EQ(suggestion.title, QStringLiteral("Room for more search words in 3 languages"));
    EXPECT_EQ(suggestion.steps.value(),
              (QStringList{"Open App Store Connect › Skyline › your next version › French (France).",
                           "Add words people would type to find your app, separated by commas, until Keywords is nearly full.",
                           "Do the same for the next languages, top to bottom, then submit the version. Quillfen compares "
                           "downloads before and after it goes live."}));
    EXPECT_EQ(suggestion.next, QStringLiteral("Start with French (France): add words people would type to find your app, "
                                              "separated by commas, until Keywords is nearly full."));
    // Free characters plus twice the wasted ones: 31, 89 + 2 × 6 and 11.
    EXPECT_DOUBLE_EQ(suggestion.score, (31 + 89 + 2 * 6 + 11) / 200.0);
}

// One field with every kind of waste: "Foto" is already in the name, "editor" repeats "Editor",
// and a space follows the first comma. The steps must come as removals first, then additions, then
// submitting.
TEST(SearchWordsTest, OneLanguage)
{
    const QMap<QString, Suggestion> result = Brain::suggestSearchWords(
        {}, {{kApp, {{"de-DE", "Foto, Editor,editor"}}}}, {{kApp, {{"de-DE", {"Foto", ""}}}}}, {}, kUS);
    ASSERT_TRUE(result.contains(kApp));
    const Suggestion& suggestion = result[kApp];
    EXPECT_EQ(suggestion.title, QStringLiteral("Room for more search words in German (Germany)"));
    EXPECT_EQ(suggestion.steps.value(),
              (QStringList{"Open App Store Connect › your app › your next version › German (Germany).",
                           "In Keywords, remove Foto: your name or subtitle already covers it.",
                           "In Keywords, remove the second “editor”: Apple counts each word once.",
                           "In Keywords, remove the spaces around commas and any empty entries (two commas in a row): "
                           "they take characters and match nothing.",
                           "Add words people would type to find your app, separated by commas, until Keywords is nearly full.",
                           "Use the subtitle's empty space for a few words that say what the app does.",
                           "Submit the version. Quillfen compares downloads before and after it goes live."}));
    EXPECT_EQ(suggestion.subject, (QStringList{"DE"}));
    // Store info alone gives no advice: a language is looked at only if it has an entry among the
    // keywords, even an empty one.
    EXPECT_TRUE(Brain::suggestSearchWords({}, {}, {{kApp, {{"de-DE", {"Foto", ""}}}}}, {}, kUS).isEmpty());
}

} // namespace
} // namespace qf
