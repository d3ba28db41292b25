/*
 * Checks the texts and numbers of the search words list without any widget. Languages come from
 * the evidence fixtures, go into a SearchWordsModel together with a locale, and are read back
 * through shownRows(), buttonText() and the fields of a row. Tables of cases run in loops, where
 * SCOPED_TRACE or a streamed value names the case that failed. The last test leaves the model out
 * and asks fieldRoom() directly how a field's characters divide into the parts of its bar.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/SearchWordsModel.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// Two locales that group thousands differently, 1,234 and 1.234, so a count formatted with the
// wrong one fails.
const icu::Locale kUS("en_US");
const icu::Locale kDE("de_DE");

// Makes one language per gain, in the order given, so a test can compare row i with gains[i].
QList<Brain::SearchLanguage> languagesWithGains(const QList<int>& gains)
{
    QList<Brain::SearchLanguage> list;
    for (qsizetype i = 0; i < gains.size(); ++i)
        list.append(test::languageWithGain(QStringLiteral("l%1").arg(i), gains[i]));
    return list;
}

// Runs one language through a model of its own. The count is checked with EXPECT because gtest's
// ASSERT macros return without a value and don't compile in a function that returns one.
SearchWordsRow onlyRow(const Brain::SearchLanguage& language, const icu::Locale& locale = kUS)
{
    const QList<SearchWordsRow> rows = SearchWordsModel({language}, locale).shownRows();
    EXPECT_EQ(rows.size(), 1);
    // value(0) gives a default row for an empty list, where indexing would be out of range, so the
    // test goes on after a failed count.
    return rows.value(0);
}

TEST(SearchWordsModelTest, ShownLanguagesAndTheToggle)
{
    // A collapsed list holds six rows. Up to six there is nothing to unfold, so the button has no
    // text even when expanded; with seven it offers the full count or the way back.
    const struct
    {
        const char* name;
        int languages;
        bool expanded;
        int rows;
        std::optional<QString> button;
    } cases[] = {
        {"6 languages", 6, false, 6, std::nullopt},
        {"6 languages, expanded", 6, true, 6, std::nullopt},
        {"7 languages", 7, false, 6, QStringLiteral("Show all 7 languages")},
        {"7 expanded", 7, true, 7, QStringLiteral("Show fewer")},
        {"none", 0, false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parentheses matter: QList<int>(7, 3) is seven gains of 3, while braces would make
        // the two gains 7 and 3.
        SearchWordsModel model(languagesWithGains(QList<int>(c.languages, 3)), kUS);
        model.setExpanded(c.expanded);
        EXPECT_EQ(model.shownRows().size(), c.rows);
        EXPECT_EQ(model.buttonText(), c.button);
    }
    // setExpanded() isn't called here, so this also relies on a new model being collapsed.
    SearchWordsModel many(languagesWithGains(QList<int>(1200, 3)), kDE);
    EXPECT_EQ(many.buttonText(), QStringLiteral("Show all 1.200 languages"));
}

TEST(SearchWordsModelTest, SmallTopUpsHeadingMarksTheFirstSmallLanguage)
{
    // A gain below 2 is small. The heading stands once, above the first small row, even when
    // larger gains follow: 3, 1, 3, 0 puts it at row 1 and not again at row 3. Only shown rows
    // count, so a small seventh language brings no heading until the list is expanded.
    const struct
    {
        const char* name;
        QList<int> gains;
        bool expanded;
        int headingAt; // -1: none
    } cases[] = {
        {"first has gain 1", {1, 0, 0}, false, 0},
        {"gains 3, 2, 1, 0", {3, 2, 1, 0}, false, 2},
        {"all 2 or more", {5, 3, 2}, false, -1},
        {"only once", {3, 1, 3, 0}, false, 1},
        {"small one beyond the collapsed six", {5, 5, 5, 5, 5, 5, 1}, false, -1},
        {"and once expanded", {5, 5, 5, 5, 5, 5, 1}, true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchWordsModel model(languagesWithGains(c.gains), kUS);
        model.setExpanded(c.expanded);
        const QList<SearchWordsRow> rows = model.shownRows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The rows keep the order of the languages; the model doesn't sort by gain. The bounds
            // check keeps a surplus row from reading past the gains.
            EXPECT_EQ(rows[i].wordGain, i < c.gains.size() ? c.gains[i] : -1);
            EXPECT_EQ(rows[i].headingAbove, i == c.headingAt) << i;
            // Space is needed only where a row stands before the heading, so not at row 0.
            EXPECT_EQ(rows[i].spaceAboveHeading, i == c.headingAt && i > 0) << i;
        }
    }
    EXPECT_EQ(SearchWordsModel::headingText(), QStringLiteral("Small top-ups \u00B7 room for 1 word"));
}

TEST(SearchWordsModelTest, RoomTexts)
{
    // 86 of 100 characters are used, which leaves 14, room for two words of 7. Without a subtitle
    // the tooltip has the keyword line alone.
    Brain::SearchLanguage noSubtitle = test::languageWithGain(QStringLiteral("de-DE"), 0);
    noSubtitle.keywords = test::field(QString(86, QLatin1Char('k')));
    const SearchWordsRow keywordsOnly = onlyRow(noSubtitle);
    EXPECT_FALSE(keywordsOnly.subtitle);
    EXPECT_EQ(keywordsOnly.roomText, QStringLiteral("about 2 more words (14 characters)"));
    EXPECT_EQ(keywordsOnly.toolTip.split(QLatin1Char('\n')).size(), 1);

    // Words are rounded down per field before they are added, while characters are added across
    // fields. A subtitle of 20 in 30 and keywords of 93 in 100 leave 10 and 7: one word each, so
    // two words and 17 characters. With 25 and 95 used, 5 and 5 are left; pooled they would hold a
    // word of 7, but neither does alone, so there is no text.
    const struct
    {
        const char* name;
        int subtitleLength; // -1: no subtitle
        int keywordLength;
        double perWord;
        std::optional<QString> room;
    } cases[] = {
        {"no spare word, 5 free", -1, 95, 7, std::nullopt},
        {"one word, 7 free", -1, 93, 7, QStringLiteral("about 1 more word (7 characters)")},
        {"subtitle and keywords", 20, 93, 7, QStringLiteral("about 2 more words (17 characters)")},
        // Free characters that make no word alone count in the characters, not in the words.
        {"subtitle leftovers", 25, 95, 7, std::nullopt},
        {"plain numbers", -1, 0, 2, QStringLiteral("about 50 more words (100 characters)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Brain::SearchLanguage l = test::languageWithGain(QStringLiteral("fr"), 0);
        // The divisor for the free characters: 100 of them at 2 each are 50 words.
        l.perWord = c.perWord;
        if (c.subtitleLength >= 0)
            l.subtitle = test::field(QString(c.subtitleLength, QLatin1Char('s')), 30);
        l.keywords = test::field(QString(c.keywordLength, QLatin1Char('k')));
        // The language was made with gain 0, yet some cases expect a room text, so the text has to
        // follow the fields as they are set here.
        EXPECT_EQ(onlyRow(l, kDE).roomText, c.room);
    }

    // Written plainly, without the locale's grouping.
    Brain::SearchLanguage wide = test::languageWithGain(QStringLiteral("fr"), 0);
    // 2000 free characters at 2 each make 1000 words, a number German grouping would write as
    // 1.000.
    wide.perWord = 2;
    wide.keywords = test::field(QString(), 2000);
    EXPECT_EQ(onlyRow(wide, kDE).roomText, QStringLiteral("about 1000 more words (2000 characters)"));
}

TEST(SearchWordsModelTest, ProblemLines)
{
    // Each kind of problem gets a line if it has something to report, in a fixed order: repeated,
    // listed twice, spare characters. With nothing to report the text is absent rather than empty.
    const struct
    {
        const char* name;
        QStringList repeated;
        QStringList doubled;
        qint64 junk;
        std::optional<QString> problems;
    } cases[] = {
        {"junk 1", {}, {}, 1, QStringLiteral("1 character on extra spaces or commas")},
        {"junk 3", {}, {}, 3, QStringLiteral("3 characters on extra spaces or commas")},
        {"nothing", {}, {}, 0, std::nullopt},
        {"all three",
         {QStringLiteral("tip"), QStringLiteral("split")},
         {QStringLiteral("bill")},
         2,
         QStringLiteral("Repeated: tip, split\nListed twice: bill\n2 characters on extra spaces or commas")},
        {"doubles only", {}, {QStringLiteral("bill"), QStringLiteral("tip")}, 0,
         QStringLiteral("Listed twice: bill, tip")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Brain::SearchLanguage l = test::languageWithGain(QStringLiteral("en-US"), 0);
        l.name = QStringLiteral("English (U.S.)");
        l.keywords.repeated = c.repeated;
        l.keywords.doubled = c.doubled;
        l.keywords.junk = c.junk;
        const SearchWordsRow row = onlyRow(l);
        EXPECT_EQ(row.problemText, c.problems);
        // The label takes the problems as they stand, line breaks included. No room text comes in
        // between, because gain 0 leaves no word to add.
        EXPECT_EQ(row.accessibleLabel, c.problems ? QStringLiteral("English (U.S.), ") + *c.problems
                                                  : QStringLiteral("English (U.S.)"));
    }

    // With gain 1 the room text joins the label, between the name and the problems.
    Brain::SearchLanguage both = test::languageWithGain(QStringLiteral("en-US"), 1);
    both.name = QStringLiteral("English");
    both.keywords.junk = 1;
    EXPECT_EQ(onlyRow(both).accessibleLabel,
              QStringLiteral("English, about 1 more word (7 characters), 1 character on extra spaces or commas"));
}

TEST(SearchWordsModelTest, PlaceLine)
{
    // Zero and negative counts both read as no downloads, and the country is dropped then. Where
    // there are downloads but no country, the language identifier ja takes its place.
    const struct
    {
        qint64 downloads;
        std::optional<QString> country;
        const icu::Locale* locale;
        QString text;
    } cases[] = {
        {1, QStringLiteral("Japan"), &kUS, QStringLiteral("Japan \u00B7 1 download")},
        {0, QStringLiteral("Japan"), &kUS, QStringLiteral("No downloads in 90 days")},
        {-3, std::nullopt, &kUS, QStringLiteral("No downloads in 90 days")},
        {1234, std::nullopt, &kUS, QStringLiteral("ja \u00B7 1,234 downloads")},
        {1234, std::nullopt, &kDE, QStringLiteral("ja \u00B7 1.234 downloads")},
    };
    for (const auto& c : cases) {
        Brain::SearchLanguage l = test::languageWithGain(QStringLiteral("ja"), 0);
        l.downloads = c.downloads;
        l.country = c.country;
        EXPECT_EQ(onlyRow(l, *c.locale).placeText, c.text) << c.downloads;
    }
}

TEST(SearchWordsModelTest, ToolTipLines)
{
    Brain::SearchLanguage l = test::languageWithGain(QStringLiteral("en-US"), 0);
    // Tags and ampersand pass through the model unescaped, so whoever shows the tooltip has to
    // keep it from being read as markup.
    l.subtitle = test::field(QStringLiteral("<b>Split</b> & tip"), 30);
    l.keywords = test::field(QString());
    EXPECT_EQ(onlyRow(l).toolTip, QStringLiteral("Subtitle: <b>Split</b> & tip\nKeywords: (empty)"));
    // A subtitle that exists but is empty still gets its line, marked (empty); a language without
    // that field gets none.
    l.subtitle = test::field(QString(), 30);
    l.keywords = test::field(QStringLiteral("tip"));
    EXPECT_EQ(onlyRow(l).toolTip, QStringLiteral("Subtitle: (empty)\nKeywords: tip"));
}

TEST(SearchWordsModelTest, FieldRoomSplitsTheBar)
{
    // The numbers are the limit, the characters used, left and wasted, then the used, wasted and
    // empty parts of the bar. In tip,split,tip the second tip wastes 4 of 13 characters, its 3
    // letters and a comma, so the parts are 9, 4 and 87.
    const struct
    {
        const char* name;
        Brain::SearchField field;
        FieldRoom room;
    } cases[] = {
        {"empty text", test::field(QString()), {100, 0, 100, 0, 0, 0, 100}},
        {"some used, some wasted",
         test::field(QStringLiteral("tip,split,tip"), 100, {}, {QStringLiteral("tip")}, 0),
         {100, 13, 87, 4, 9, 4, 87}},
        {"longer than the limit, wasted beyond it",
         test::field(QString(101, QLatin1Char('x')), 100, {}, {}, 110),
         {100, 101, 0, 110, 0, 100, 0}},
        {"longer than the limit, little wasted", test::field(QString(120, QLatin1Char('x')), 100, {}, {}, 5),
         {100, 120, 0, 5, 95, 5, 0}},
        {"wasted beyond the text", test::field(QStringLiteral("ab"), 30, {}, {}, 9), {30, 2, 28, 9, 0, 2, 28}},
        // Grapheme clusters: each ideograph is one, and so is an accent typed as a combining mark.
        {"ideographs", test::field(QStringLiteral("背景,透明")), {100, 5, 95, 0, 5, 0, 95}},
        {"combining accent", test::field(QStringLiteral("cafe\u0301")), {100, 4, 96, 0, 4, 0, 96}},
        {"flag", test::field(QStringLiteral("\U0001F1EF\U0001F1F5")), {100, 1, 99, 0, 1, 0, 99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts come from capped numbers. 120 characters in a field of 100 fill it, so 5
        // wasted leave 95 used and nothing empty. Waste is capped by both limit and text: 110
        // becomes 100, and 9 in a text of 2 becomes 2.
        const FieldRoom room = fieldRoom(c.field);
        EXPECT_EQ(room, c.room);
        EXPECT_GE(room.usedPart, 0);
        EXPECT_GE(room.wastedPart, 0);
        EXPECT_GE(room.emptyPart, 0);
        // The parts must add up to the limit for long texts too; an uncapped 101 or 110 would
        // overrun the bar.
        EXPECT_EQ(room.usedPart + room.wastedPart + room.emptyPart, room.limit);
    }
}

} // namespace
} // namespace qf
