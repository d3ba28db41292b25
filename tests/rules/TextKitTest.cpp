/*
 * Pins how text is counted, sorted into letters and numbers, trimmed and compared when a character
 * is what a reader sees and not a UTF-16 unit. The tests share no state and call the functions
 * directly. Several inputs spell é both as one code point and as e plus a combining mark, since
 * the two spellings must give the same result.
 */
#include "rules/TextKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace qf {
namespace {

TEST(TextKitTest, CountsCharactersAsTheUserSeesThem)
{
    // The count can be well below the UTF-16 length: the family is three surrogate pairs and two
    // joiners, 8 units but one character. CR LF counts once, so the fourth row gives 3.
    const struct {
        QString text;
        qsizetype count;
    } cases[] = {
        {"", 0},
        {"cafe\u0301", 4},
        {"caf\u00e9", 4},
        {"a\r\nb", 3},
        {"\U0001F44D\U0001F3FD", 1},                     // thumbs up with a skin tone
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, // a family joined by zero-width joiners
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},   // two flags
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterCount(c.text), c.count) << c.text.toStdString();
}

TEST(TextKitTest, CountsOnEveryThreadAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<qsizetype> counts(4);
    for (size_t i = 0; i < counts.size(); ++i) {
        // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
        // The six characters are é, t, é, space, the thumb and the line break.
        threads.emplace_back([&counts, i] {
            for (int round = 0; round < 200; ++round)
                counts[i] = characterCount(QStringLiteral("e\u0301t\u00e9 \U0001F44D\U0001F3FD\r\n"));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(std::all_of(counts.cbegin(), counts.cend(), [](qsizetype n) { return n == 6; }));
}

TEST(TextKitTest, LettersAndNumbersByFirstCodePoint)
{
    const QList<QStringView> word = characters(u"cafe\u0301");
    ASSERT_EQ(word.size(), 4);
    EXPECT_TRUE(std::all_of(word.cbegin(), word.cend(), isLetterCharacter));

    EXPECT_TRUE(isLetterCharacter(u"\u0915\u093F"));  // Devanagari syllable with a vowel sign
    EXPECT_TRUE(isLetterCharacter(u"\u2160"));        // Roman numeral one: alphabetic and a number
    EXPECT_TRUE(isNumberCharacter(u"\u2160"));
    EXPECT_TRUE(isNumberCharacter(u"\u0663"));        // Arabic-Indic three
    EXPECT_TRUE(isNumberCharacter(u"\u00BD"));
    EXPECT_FALSE(isLetterCharacter(u"7"));
    EXPECT_FALSE(isLetterCharacter(u"\U0001F44D"));
    EXPECT_FALSE(isNumberCharacter(u"x"));
    EXPECT_FALSE(isLetterCharacter(u""));
    EXPECT_FALSE(isNumberCharacter(u""));
}

TEST(TextKitTest, TheThreeTrimSets)
{
    const QString text = QStringLiteral("\u00a0\t \r\nword one\n\t \u3000");
    EXPECT_EQ(trimmedWhitespaceAndLineBreaks(text), QStringLiteral("word one"));
    EXPECT_EQ(trimmedSpacesAndTabs(QStringLiteral("\t word \n")), QStringLiteral("word \n"));
    // Nothing is trimmed here: the outermost characters are a no-break space and an ideographic
    // space, neither of them in this set.
    EXPECT_EQ(trimmedSpacesAndTabs(text), text);
    EXPECT_EQ(trimmedWhitespaceNotLineBreaks(text), QStringLiteral("\r\nword one\n"));
    EXPECT_EQ(trimmedWhitespaceAndLineBreaks(QStringLiteral(" \n ")), QString());
}

TEST(TextKitTest, CanonicalEqualityAndCaseKeys)
{
    EXPECT_TRUE(sameText(QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")));
    EXPECT_FALSE(sameText(QStringLiteral("cafe"), QStringLiteral("caf\u00e9")));
    // QString compares code units, so this also fixes the form of the key: lower case, with é as a
    // single code point.
    EXPECT_EQ(caseInsensitiveKey(QStringLiteral("CAFE\u0301")), QStringLiteral("caf\u00e9"));
}

} // namespace
} // namespace qf
