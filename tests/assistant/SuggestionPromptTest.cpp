/*
 * Pins the exact wording and line order of the prompt built from a suggestion and an app name. A
 * helper makes a suggestion with fixed texts, so the key and the optional fields are what vary
 * between tests. The expected sentences are kept once as constants and compared with the prompt
 * split at line breaks. After the suggestion's own lines come a blank line, the tools line, the
 * drafting line and, for certain keys, one more closing line.
 */
#include "assistant/SuggestionPrompt.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Only the key is a parameter, since it alone picks the closing lines. The other texts are
// constant and reappear word for word in the expected prompts.
Suggestion suggestion(const QString& key)
{
    Suggestion s;
    s.key = key;
    s.title = "Use all 100 keyword characters";
    s.detail = "You use 62 of 100.";
    s.next = "Add words people search for.";
    return s;
}

const QString intro = "Help me act on a suggestion Quillfen made for my app Quill.";
const QString drafting =
    "Then draft the exact change for me (the new text per language where it applies) and say what you changed and "
    "why. Don't submit anything: I'll put it into App Store Connect myself, and Quillfen will compare the numbers after "
    "the version goes live.";
// The %1 takes either an empty text or " for these countries" with its leading space, so the
// sentence reads properly both ways. Every use has to fill it through arg().
const QString keywordTools = "If you have App Store keyword tools (search popularity, difficulty, ranks), check the "
                             "words you propose%1 with them, say which tool each number came from, and keep their "
                             "numbers apart from Quillfen's.";

// The app name and key are put between plain quotes with no escaping, which the test with a quoted
// app name relies on.
QString toolsLine(const QString& app, const QString& key)
{
    return "If you have Quillfen's tools, first call suggestions with app \"" + app + "\" and key \"" + key
           + "\" for the latest numbers, and use asc_get to read what the listing says now.";
}

TEST(SuggestionPromptTest, APlainSuggestionHasEightLines)
{
    const QString prompt = suggestionPrompt(suggestion("reviews.unanswered"), "Quill");
    // Comparing the whole list also fixes the two blank lines and the count, so an extra or lost
    // line fails here.
    EXPECT_EQ(prompt.split('\n'), (QStringList{intro, "", "Suggestion: Use all 100 keyword characters",
                                               "Why: You use 62 of 100.", "Next step: Add words people search for.", "",
                                               toolsLine("Quill", "reviews.unanswered"), drafting}));
    // The last line has no line break after it; a trailing one would show up as an extra empty
    // element in the split.
    EXPECT_FALSE(prompt.endsWith('\n'));
}

TEST(SuggestionPromptTest, OptionalLinesInTheirPlaces)
{
    Suggestion s = suggestion("money.price");
    s.bestPractice = true;
    s.steps = QStringList{"A step"}; // the next step is still written
    // The figure "12" and its caption "apps" appear nowhere in the expected prompt. An option's
    // last part is added in brackets when it is set, as with "(in steps)" for Higher.
    s.options = Brain::Options{"12", "apps", {{"a", "Lower", "for growth", std::nullopt}, {"b", "Higher", "for margin", "in steps"}}};
    s.alternative = "Leave it.";
    EXPECT_EQ(suggestionPrompt(s, "Quill").split('\n'),
              (QStringList{intro, "", "Suggestion: Use all 100 keyword characters", "Why: You use 62 of 100.",
                           "Note: this is best practice, not measured on my own numbers.", "Options:",
                           "- Lower: for growth", "- Higher: for margin (in steps)",
                           "Next step: Add words people search for.", "Or: Leave it.", "",
                           toolsLine("Quill", "money.price"), drafting}));
    // Options that are present but empty still write their heading, directly followed by the next
    // step.
    s.options->options.clear();
    EXPECT_TRUE(suggestionPrompt(s, "Quill").contains("\nOptions:\nNext step: "));
}

TEST(SuggestionPromptTest, CountriesByTheirEnglishNames)
{
    Suggestion s = suggestion("listing.change");
    // AA has no English name to show, so the code itself is written, and the order of the subject
    // is kept.
    s.subject = {"DE", "AA", "GB"};
    const QStringList lines = suggestionPrompt(s, "Quill").split('\n');
    EXPECT_TRUE(lines.contains("Countries: Germany, AA, United Kingdom"));
    EXPECT_EQ(lines.last(), keywordTools.arg(" for these countries"));
}

// Each case gives a key, whether the suggestion names countries, and the last line expected for
// it.
TEST(SuggestionPromptTest, ClosingLinesByRule)
{
    const struct
    {
        const char* key;
        bool countries;
        QString last;
    } cases[] = {
        {"listing.change", false, keywordTools.arg("")},
        {"listing.searchWords", true, keywordTools.arg(" for these countries")},
        {"localization.missing", false, keywordTools.arg("")},
        {"listing.secondaryCategory", false,
         "For the category: look up my closest competitors (the apps ranking for my main search words) and which "
         "primary and secondary categories they use, then recommend one secondary category with the reason, and say "
         "which tool or source the competitor data came from."},
        {"listing.Change", false, drafting}, // keys compare exactly
    };
    for (const auto& c : cases) {
        Suggestion s = suggestion(c.key);
        if (c.countries)
            s.subject = {"US"};
        const QStringList lines = suggestionPrompt(s, "Quill").split('\n');
        EXPECT_EQ(lines.last(), c.last) << c.key;
        // An extra closing line goes after the drafting line. Where there is none, drafting is
        // last and the tools line stands before it.
        EXPECT_EQ(lines[lines.size() - 2], lines.last() == drafting ? toolsLine("Quill", c.key) : drafting) << c.key;
    }
}

TEST(SuggestionPromptTest, AnAppNameWithQuotesGoesInUnchanged)
{
    const QStringList lines = suggestionPrompt(suggestion("reviews.unanswered"), "The \"Best\" App").split('\n');
    EXPECT_EQ(lines[0], "Help me act on a suggestion Quillfen made for my app The \"Best\" App.");
    // In a prompt without optional lines the tools line is the seventh, hence index 6.
    EXPECT_EQ(lines[6], toolsLine("The \"Best\" App", "reviews.unanswered"));
}

} // namespace
} // namespace qf
