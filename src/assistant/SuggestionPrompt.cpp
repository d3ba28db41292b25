/*
 * Turns one suggestion into a text request, built as a list of lines and joined at the end. The
 * fixed parts come first: what is suggested, why, and the next step, with optional lines added
 * where the suggestion has them. Instructions for the assistant follow, and certain suggestion
 * keys add a closing paragraph of their own.
 */
#include "assistant/SuggestionPrompt.h"

#include "platform/Locale.h"

#include <QSet>
#include <QStringList>

#include <unicode/locid.h>

namespace qf {

namespace {

// Keys whose prompt also asks for a check with keyword tools. Whole keys are compared, so
// "localization.missing" matches and "localization.DE" does not.
const QSet<QString>& keywordToolKeys()
{
    static const QSet<QString> keys{QStringLiteral("listing.searchWords"), QStringLiteral("listing.sharedKeywords"),
                                    QStringLiteral("listing.change"), QStringLiteral("listing.textLanguage"),
                                    QStringLiteral("localization.missing")};
    return keys;
}

// Keeps the order of the codes. The locale is fixed to English because the rest of the prompt is
// English too.
QString countryNames(const QStringList& codes)
{
    static const icu::Locale english("en_US");
    QStringList names;
    for (const QString& code : codes)
        names << regionName(code, english);
    return names.join(QStringLiteral(", "));
}

} // namespace

QString suggestionPrompt(const Suggestion& suggestion, const QString& appName)
{
    QStringList lines;
    lines << QStringLiteral("Help me act on a suggestion Quillfen made for my app ") + appName + QLatin1Char('.');
    // An empty entry becomes a blank line once the list is joined.
    lines << QString();
    lines << QStringLiteral("Suggestion: ") + suggestion.title;
    lines << QStringLiteral("Why: ") + suggestion.detail;
    if (suggestion.bestPractice)
        lines << QStringLiteral("Note: this is best practice, not measured on my own numbers.");
    if (suggestion.options) {
        lines << QStringLiteral("Options:");
        // One line per option, such as "- Title: when it fits (how)"; the brackets are left out
        // when there is no how.
        for (const Brain::Options::Option& option : suggestion.options->options) {
            QString line = QStringLiteral("- ") + option.title + QStringLiteral(": ") + option.fits;
            if (option.how)
                line += QStringLiteral(" (") + *option.how + QLatin1Char(')');
            lines << line;
        }
    }
    lines << QStringLiteral("Next step: ") + suggestion.next;
    if (suggestion.alternative)
        lines << QStringLiteral("Or: ") + *suggestion.alternative;
    if (!suggestion.subject.isEmpty())
        lines << QStringLiteral("Countries: ") + countryNames(suggestion.subject);
    lines << QString();
    // Passes the app's name and the suggestion's key, the two arguments that narrow the
    // suggestions tool to this one entry.
    lines << QStringLiteral("If you have Quillfen's tools, first call suggestions with app \"") + appName
                 + QStringLiteral("\" and key \"") + suggestion.key
                 + QStringLiteral("\" for the latest numbers, and use asc_get to read what the listing says now.");
    lines << QStringLiteral("Then draft the exact change for me (the new text per language where it applies) and say "
                            "what you changed and why. Don't submit anything: I'll put it into App Store Connect "
                            "myself, and Quillfen will compare the numbers after the version goes live.");
    if (keywordToolKeys().contains(suggestion.key)) {
        // "These countries" points back to the Countries line, so the phrase appears under the
        // same condition as that line.
        lines << QStringLiteral("If you have App Store keyword tools (search popularity, difficulty, ranks), check the "
                                "words you propose")
                     + (suggestion.subject.isEmpty() ? QString() : QStringLiteral(" for these countries"))
                     + QStringLiteral(" with them, say which tool each number came from, and keep their numbers apart "
                                      "from Quillfen's.");
    }
    // This key is not in keywordToolKeys, so a prompt gets at most one of the two closing
    // paragraphs.
    if (suggestion.key == QLatin1String("listing.secondaryCategory")) {
        lines << QStringLiteral("For the category: look up my closest competitors (the apps ranking for my main search "
                                "words) and which primary and secondary categories they use, then recommend one "
                                "secondary category with the reason, and say which tool or source the competitor data "
                                "came from.");
    }
    // Joining, rather than ending each line, leaves no line feed after the last one.
    return lines.join(QLatin1Char('\n'));
}

} // namespace qf
