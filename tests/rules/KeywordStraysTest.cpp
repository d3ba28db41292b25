/*
 * Checks how stray characters in listing texts are found and put into words. splitKeywordList
 * takes one comma-separated list apart, whitespacePhrase names a run of whitespace, and
 * Brain::strays reports such findings for whole listings, merging languages that share one.
 * Stray::sentence then turns a finding into the line a reader sees. The expected lists are
 * compared as a whole, so the order of findings and of the languages inside them is checked too.
 */
#include "rules/KeywordStrays.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

using Brain::Stray;

QList<Stray> straysOf(const Brain::LabelledTexts& texts, const QMap<QString, QString>& keywords = {})
{
    return Brain::strays(texts, keywords, kUS);
}

TEST(KeywordStraysTest, SplitsKeywordLists)
{
    const QString accented = QStringLiteral("caf\u00e9,Cafe\u0301");
    // Words are compared without regard to case, and the first spelling is the one kept in unique.
    // Junk counts characters that carry nothing: in the first case the space after a comma and the
    // surplus comma make 2, and in ",photo,\n" the two commas and the line break make 3. "\r\n"
    // counts once.
    const struct {
        QString keywords;
        QStringList unique;
        QStringList repeated;
        qsizetype junk;
    } cases[] = {
        {"photo, photo,editor,,Photo", {"photo", "editor"}, {"photo", "Photo"}, 2},
        {",photo,\n", {"photo"}, {}, 3},
        {"a,b,a,A", {"a", "b"}, {"a", "A"}, 0},
        {"Photo, photo", {"Photo"}, {"photo"}, 1},
        // One word, precomposed and then with a combining accent.
        {accented, {"caf\u00e9"}, {"Cafe\u0301"}, 0},
        {"a,\r\nb", {"a", "b"}, {}, 1},
        {"", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords.toStdString());
        const KeywordList list = splitKeywordList(c.keywords);
        EXPECT_EQ(list.unique, c.unique);
        EXPECT_EQ(list.repeated, c.repeated);
        EXPECT_EQ(list.junk, c.junk);
    }
}

TEST(KeywordStraysTest, DescribesWhitespace)
{
    // "\r\n" is one line break, but "\n\r" is two, since only the first order forms a pair. The
    // line separator U+2028 counts as a line break and the no-break space U+00A0 as a space.
    const struct {
        QString run;
        const char* phrase;
    } cases[] = {
        {"\t\r\n\r\n  ", "a tab, 2 line breaks, and 2 spaces"},
        {"\r\n", "a line break"},
        {"\n\r", "2 line breaks"},
        {"\u2028\u00a0", "a line break and a space"},
        {"\t\t", "2 tabs"},
        {" ", "a space"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whitespacePhrase(c.run, kUS), QString::fromUtf8(c.phrase)) << c.phrase;
}

TEST(KeywordStraysTest, OneStrayPerFindingWithEveryLanguageThatHasIt)
{
    const auto subtitle = [](const QString& text) {
        return QList<std::pair<QString, QString>>{{"Name", "App"}, {"Subtitle", text}};
    };
    const QList<Stray> found = straysOf({{"it", subtitle("Foto ")},
                                         {"fr", subtitle("Photo ")},
                                         {"es", subtitle("Foto  ")},
                                         {"de", subtitle("Foto ")}});
    // Findings merge when label, end and phrase agree, whatever the text itself says: "Foto " and
    // "Photo " share one. Spanish ends with two spaces, so its phrase differs and it stands apart.
    // German leads although it was passed last.
    const QList<Stray> expected{{{"German", "French", "Italian"}, "Subtitle", false, "a space"},
                                {{"Spanish"}, "Subtitle", false, "2 spaces"}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found[0].sentence(kUS), QStringLiteral("Subtitle in German, French, and Italian ends with a space."));
}

TEST(KeywordStraysTest, BothEndsAndWhitespaceOnlyTexts)
{
    const QList<Stray> found = straysOf({{"de",
                                          {{"Name", " App\t"},
                                           {"Subtitle", "   "},
                                           {"Promotional text", "\n\n"},
                                           {"Description", "\r\nText"},
                                           {"What's New", ""}}}});
    // Texts that are empty or nothing but whitespace yield no finding. The third field is true for
    // the start of a text and false for its end, so Name appears twice, start first.
    const QList<Stray> expected{{{"German"}, "Name", true, "a space"},
                                {{"German"}, "Name", false, "a tab"},
                                {{"German"}, "Description", true, "a line break"}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found[2].sentence(kUS), QStringLiteral("Description in German starts with a line break."));
}

TEST(KeywordStraysTest, KeywordStrays)
{
    const QList<Stray> found = straysOf({{"de", {{"Name", "App"}}}},
                                        {{"en-US", "a, b, c, d, e"},
                                         {"es", "foto,Foto"},
                                         {"fr", "a,,b"},
                                         {"it", "x,y,x,X"},
                                         {"ja", ""}});
    // No value in the third field means the finding concerns the whole keyword list. The order
    // follows the locale codes, not the language names: Spanish (es) precedes French (fr). The
    // faultless name in German and the empty Japanese list add nothing.
    const QList<Stray> expected{{{"English (United States)"}, "Keywords", std::nullopt, "4 extra spaces or commas"},
                                {{"Spanish"}, "Keywords", std::nullopt, "“Foto” listed twice"},
                                {{"French"}, "Keywords", std::nullopt, "an extra space or comma"},
                                {{"Italian"}, "Keywords", std::nullopt, "“x” and “X” listed twice"}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found[1].sentence(kUS), QStringLiteral("Keywords in Spanish has “Foto” listed twice."));
}

TEST(KeywordStraysTest, SentenceShapes)
{
    // Two languages are joined without a comma, unlike the three in the earlier test.
    EXPECT_EQ((Stray{{"German", "French"}, "Subtitle", false, "a space"}.sentence(kUS)),
              QStringLiteral("Subtitle in German and French ends with a space."));
    EXPECT_EQ((Stray{{"Spanish"}, "Keywords", std::nullopt, "“foto” listed twice"}.sentence(kUS)),
              QStringLiteral("Keywords in Spanish has “foto” listed twice."));
}

} // namespace
} // namespace qf
