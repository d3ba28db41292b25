/*
 * Checks the suggestion made when a store page's description or promotional text is in another
 * language than the page. A test first gives a fake recogniser its answers, keyed by exact text,
 * then a helper wraps the pages into one app and returns that app's suggestion or nothing. The
 * page must carry the very string that was given an answer, because a text without one counts as
 * unrecognised. Some tests also read back which texts were asked about, which shows what was left
 * out before detection.
 */
#include "rules/TextLanguage.h"

#include <gtest/gtest.h>

#include <mutex>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");

// Answers from a table of texts, and remembers what it was asked.
class FakeRecognizer final : public LanguageRecognizer
{
public:
    void answer(const QString& text, const QString& language, double probability)
    {
        m_answers.insert(text, {language, probability});
    }

    // Records the question before the lookup, so asked() also lists texts that have no answer. The
    // method is const, hence the mutable list, and the mutex keeps appends apart if calls come
    // from more than one thread.
    std::optional<LanguageHypothesis> dominantLanguage(QStringView text) const override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.append(text.toString());
        const auto it = m_answers.constFind(text.toString());
        if (it == m_answers.cend())
            return std::nullopt;
        return *it;
    }

    QStringList asked() const { return m_asked; }

private:
    QHash<QString, LanguageHypothesis> m_answers;
    mutable std::mutex m_mutex;
    mutable QStringList m_asked;
};

// A text of exactly `length` characters, told apart by its first word.
QString text(const char* word, qsizetype length)
{
    // Pads with x up to the length: "short" with 99 is 6 characters plus 93 x. The cut at the end
    // acts only when the word and its space are already too long.
    QString result = QString::fromLatin1(word) + QLatin1Char(' ');
    while (result.size() < length)
        result.append(QLatin1Char('x'));
    return result.left(length);
}

// Both are long enough to be looked at: the tests below show a description of 99 characters
// skipped and a promotional text of 60 accepted.
const QString kEnglish = text("english", 150);
const QString kEnglishPromo = text("englishpromo", 80);

std::optional<Suggestion> run(const QMap<QString, std::pair<QString, QString>>& pages, const FakeRecognizer& recognizer,
                              const RegionCounts& downloads = {}, bool draft = false)
{
    // A page is a pair of description and promotional text, in that order. An app without a
    // finding has no entry in the result, which becomes nullopt here.
    const QMap<QString, Suggestion> result =
        Brain::suggestTextLanguage({{kApp, pages}}, {{kApp, downloads}}, {{kApp, "Skyline"}}, draft, recognizer, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

TEST(TextLanguageTest, AnEnglishDescriptionOnAGermanPage)
{
    FakeRecognizer sure;
    sure.answer(kEnglish, "en", 0.95);
    const auto s = run({{"de-DE", {kEnglish, ""}}}, sure);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->key, QStringLiteral("listing.textLanguage"));
    EXPECT_EQ(s->kind, Suggestion::Kind::localization);
    EXPECT_TRUE(s->bestPractice);
    EXPECT_EQ(s->title, QStringLiteral("Your German (Germany) page's description is in English"));
    EXPECT_EQ(s->detail, QStringLiteral("People who open that page read text in a language that isn't theirs, which "
                                        "makes the app look like it isn't meant for them, even if the screenshots and "
                                        "name are."));
    EXPECT_EQ(s->next, QStringLiteral("Translate the description of your German (Germany) page."));
    EXPECT_EQ(*s->steps, (QStringList{
                             "Open App Store Connect › Skyline › your next version › German (Germany).",
                             "Replace the description with a German (Germany) one.",
                             "Promotional text can be changed any time; the description goes live with the version.",
                         }));
    // The score follows the number of pages, not of findings: two findings on one page still give
    // 1.1, and four findings on three pages give 1.3.
    EXPECT_DOUBLE_EQ(s->score, 1.1);
    EXPECT_EQ(*s->facts, (QList<Brain::Fact>{{"German (Germany)", "description in English", false}}));
    EXPECT_EQ(s->subject, (QStringList{"DE"}));
    EXPECT_TRUE(s->parts.isEmpty());

    FakeRecognizer unsure;
    // Just under the least probability accepted, 0.8, which RecognisedLanguage pins from both
    // sides.
    unsure.answer(kEnglish, "en", 0.79);
    EXPECT_FALSE(run({{"de-DE", {kEnglish, ""}}}, unsure));
    EXPECT_FALSE(run({{"de-DE", {kEnglish, ""}}}, FakeRecognizer()));
}

TEST(TextLanguageTest, MinimumLengths)
{
    FakeRecognizer recognizer;
    const QString description = text("short", 99);
    const QString promo = text("promo", 60);
    recognizer.answer(description, "en", 1);
    recognizer.answer(promo, "en", 1);
    // The German promotional text is the one finding. The description beside it has an answer too,
    // but is too short at 99 characters, and the French texts have no answer.
    const auto s = run({{"de-DE", {description, promo}}, {"fr-FR", {text("d", 100), text("p", 59)}}}, recognizer);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("Your German (Germany) page's promotional text is in English"));
    EXPECT_EQ(s->steps->at(1), QStringLiteral("Replace the promotional text with a German (Germany) one."));
    // Lengths count characters as seen: an accent typed as a combining mark is one with its letter.
    const auto accented = [](qsizetype characters) {
        // The mark adds a UTF-16 unit but no character: accented(99) is 100 units long and
        // accented(60) is 61, so a limit that counted units would see 100 in the first.
        return QStringLiteral("e") + QChar(0x0301) + QString(characters - 1, QLatin1Char('x'));
    };
    FakeRecognizer counting;
    run({{"de-DE", {accented(99), accented(60)}}}, counting);
    EXPECT_EQ(counting.asked(), (QStringList{accented(60)}));
}

TEST(TextLanguageTest, SimilarLanguagesAreNoFinding)
{
    // Region and script don't make a language different, as zh-Hant with zh-Hans and en-GB with
    // en-US show, and Danish and Norwegian Bokmål pass for each other in both directions. Danish
    // recognised as Swedish is still a finding.
    const struct {
        const char* page;
        const char* recognised;
        bool finding;
    } cases[] = {
        {"ms", "id", false},   {"no", "da", false},      {"sr", "hr", false}, {"sk", "cs", false},
        {"da", "nb", false},   {"nb", "da", false},      {"zh-Hant", "zh-Hans", false},
        {"hr", "bs", false},   {"de-DE", "nl", true},    {"pt-BR", "es", true},
        {"da", "sv", true},    {"en-GB", "en-US", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.recognised);
        FakeRecognizer recognizer;
        recognizer.answer(kEnglish, QString::fromLatin1(c.recognised), 0.9);
        EXPECT_EQ(run({{QString::fromLatin1(c.page), {kEnglish, ""}}}, recognizer).has_value(), c.finding);
    }
}

TEST(TextLanguageTest, RecognisedLanguage)
{
    FakeRecognizer recognizer;
    // An answer is cut to its first non-empty part, so zh-Hant gives zh and -sr-ME gives sr, and
    // nn becomes no. The text "e" has no answer and ends as nullopt, like the answer below 0.8.
    recognizer.answer("a", "zh-Hant", 0.8);
    recognizer.answer("b", "nn", 0.99);
    recognizer.answer("c", "-sr-ME", 1);
    recognizer.answer("d", "fr", 0.7999);
    EXPECT_EQ(recognisedLanguage("a", recognizer), QStringLiteral("zh"));
    EXPECT_EQ(recognisedLanguage("b", recognizer), QStringLiteral("no"));
    EXPECT_EQ(recognisedLanguage("c", recognizer), QStringLiteral("sr"));
    EXPECT_EQ(recognisedLanguage("d", recognizer), std::nullopt);
    EXPECT_EQ(recognisedLanguage("e", recognizer), std::nullopt);
}

TEST(TextLanguageTest, BothFieldsOfOnePage)
{
    FakeRecognizer recognizer;
    recognizer.answer(kEnglish, "en", 0.9);
    // A second language, to show that the title speaks of the description alone while the facts
    // list both fields.
    recognizer.answer(kEnglishPromo, "es", 0.9);
    const auto s = run({{"de-DE", {kEnglish, kEnglishPromo}}}, recognizer);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("Your German (Germany) page's description is in English"));
    EXPECT_DOUBLE_EQ(s->score, 1.1);
    EXPECT_EQ(*s->facts, (QList<Brain::Fact>{{"German (Germany)", "description in English", false},
                                             {"German (Germany)", "promotional text in Spanish", false}}));
}

TEST(TextLanguageTest, SeveralPagesMostDownloadsFirst)
{
    FakeRecognizer recognizer;
    recognizer.answer(kEnglish, "en", 0.9);
    recognizer.answer(kEnglishPromo, "en", 0.9);
    // The en-US page has the same English texts but they match its own language, so three pages of
    // the four remain. The French page has its finding in the promotional text, which the steps
    // must name because France leads in downloads.
    const QMap<QString, std::pair<QString, QString>> pages{
        {"de-DE", {kEnglish, ""}}, {"fr-FR", {"", kEnglishPromo}}, {"ja", {kEnglish, kEnglishPromo}},
        {"en-US", {kEnglish, kEnglishPromo}}};
    const auto s = run(pages, recognizer, {{"FR", 50}, {"JP", 40}, {"DE", 40}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, QStringLiteral("3 of your pages have text in another language"));
    EXPECT_DOUBLE_EQ(s->score, 1.3);
    EXPECT_EQ(s->steps->at(0), QStringLiteral("Open App Store Connect › Skyline › your next version › French (France)."));
    EXPECT_EQ(s->steps->at(1), QStringLiteral("Replace the promotional text with a French (France) one, then do the same "
                                              "for the other pages below, most downloads first."));
    // Germany and Japan tie on downloads: identifier order.
    EXPECT_EQ(s->subject, (QStringList{"FR", "DE", "JP"}));
    EXPECT_EQ(*s->facts, (QList<Brain::Fact>{{"French (France)", "promotional text in English", false},
                                             {"German (Germany)", "description in English", false},
                                             {"Japanese", "description in English", false},
                                             {"Japanese", "promotional text in English", false}}));

    // Without downloads at all, identifier order.
    EXPECT_EQ(run(pages, recognizer)->subject, (QStringList{"DE", "FR", "JP"}));
}

TEST(TextLanguageTest, DraftMode)
{
    FakeRecognizer recognizer;
    recognizer.answer(kEnglish, "en", 0.9);
    // In draft mode a page with a description of 99 characters is a finding, with a single fact,
    // even though its promotional text is long enough to be looked at on a live page.
    const QString shortGerman = text("kurz", 99);
    const auto s = run({{"de-DE", {shortGerman, kEnglishPromo}}, {"en-US", {kEnglish, ""}}}, recognizer, {}, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->subject, (QStringList{"DE"}));
    EXPECT_EQ(s->facts->size(), 1);
    // The short page's texts are not looked at.
    EXPECT_EQ(recognizer.asked(), (QStringList{kEnglish}));
    // Live, the same page gives nothing.
    EXPECT_FALSE(run({{"de-DE", {shortGerman, ""}}, {"en-US", {kEnglish, ""}}}, recognizer));
}

} // namespace
} // namespace qf
