/*
 * Checks the Marketing and Support URLs of each app's listing and turns what it finds into at most
 * two suggestions per app. The work runs in two passes: the first indexes normalized Support URLs
 * by the apps that use them, and the second runs both checks on one app at a time. The Support URL
 * check reads that index, so it has to cover all apps before the second pass starts. Both checks
 * begin with the same half-filled suggestion and add their own texts and steps to it.
 */
#include "rules/LinkRules.h"

#include "rules/TextKit.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qf {

namespace {

// Both callers go on to append through `steps->`, so `steps` must already hold a list when this
// returns.
Suggestion linkSuggestion(const QString& key, const QString& firstStep)
{
    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::listing;
    suggestion.key = key;
    suggestion.bestPractice = true;
    suggestion.score = 0.5;
    suggestion.steps = QStringList{firstStep};
    return suggestion;
}

// Collects the locales whose link is blank and suggests nothing when there are none, which is also
// the result for an app with no locales.
std::optional<Suggestion> marketingURL(const QMap<QString, std::pair<QString, QString>>& locales,
                                       const QString& firstStep)
{
    QStringList missing; // ascending, as the table is
    for (auto it = locales.cbegin(); it != locales.cend(); ++it) {
        // A link made of spaces alone counts as missing, just like an empty one.
        if (trimmedWhitespaceNotLineBreaks(it->first).isEmpty())
            missing.append(it.key());
    }
    if (missing.isEmpty())
        return std::nullopt;
    Suggestion suggestion = linkSuggestion(QStringLiteral("listing.marketingURL"), firstStep);
    suggestion.title = QStringLiteral("Your App Store page has no link to your website");
    suggestion.detail = QStringLiteral("The Marketing URL becomes the “App Website” link on your App Store page: a free "
                                       "link from Apple to your site, and a way in for people who find you on the web.");
    suggestion.next = QStringLiteral("Add this app's own web page as its Marketing URL.");
    suggestion.steps->append({QStringLiteral("Marketing URL: add the address of this app's own page on your website."),
                              QStringLiteral("Submit the version; the links go live with it.")});
    // With 2 of 5 languages blank this reads "missing in 2 of 5 languages"; with all 5 blank it
    // reads "none, in any language".
    const QString value = missing.size() == locales.size()
                              ? QStringLiteral("none, in any language")
                              : QStringLiteral("missing in ") + QString::number(missing.size()) + QStringLiteral(" of ")
                                    + QString::number(locales.size()) + QStringLiteral(" languages");
    suggestion.facts = QList<Brain::Fact>{{QStringLiteral("Website link (Marketing URL)"), value, false}};
    // These are locale identifiers, not display names, in the ascending order of the table.
    suggestion.parts = missing;
    return suggestion;
}

// `owners` has to be keyed by normalizedSupportURL, because the link is normalized here before it
// is looked up. One link stands for the whole app: the loop stops at the first usable one, and
// links of later locales are not compared.
std::optional<Suggestion> supportURL(const QMap<QString, std::pair<QString, QString>>& locales,
                                     const QHash<QString, QSet<QString>>& owners, const QString& firstStep)
{
    // The first one in ascending locale order that is still something once normalized: spaces or
    // a bare "https://" are no link.
    QString url;
    for (const auto& links : locales) {
        url = normalizedSupportURL(links.second);
        if (!url.isEmpty())
            break;
    }
    // The loop leaves `url` empty when it runs out of locales, since each round overwrites it.
    if (url.isEmpty())
        return std::nullopt;
    // The set holds apps, not languages, so one app using the same link in three languages counts
    // once. The app being checked is in the set itself, so 2 means one other app shares the link.
    const qsizetype count = owners.value(url).size();
    if (count < 2)
        return std::nullopt;
    Suggestion suggestion = linkSuggestion(QStringLiteral("listing.supportURL"), firstStep);
    suggestion.title = QStringLiteral("Your support link is the same for ") + QString::number(count)
                       + QStringLiteral(" apps");
    suggestion.detail = QStringLiteral("An app-specific support page looks more trustworthy to people deciding whether "
                                       "to download than one page for all your apps.");
    suggestion.next = QStringLiteral("Give this app its own support page.");
    suggestion.steps->append({QStringLiteral("Support URL: point it to a page about this app (a help or contact page "
                                             "for it), rather than one page for all apps."),
                              QStringLiteral("Submit the version; the links go live with it.")});
    // The fact shows the link in its normalized form: lower case and without scheme or outer
    // slashes.
    suggestion.facts = QList<Brain::Fact>{{QStringLiteral("Support link (Support URL)"),
                                           url + QStringLiteral(", the same for ") + QString::number(count)
                                               + QStringLiteral(" of your apps"),
                                           false}};
    return suggestion;
}

} // namespace

QString normalizedSupportURL(const QString& url)
{
    QString text = trimmedWhitespaceNotLineBreaks(url.toLower());
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    qsizetype start = 0;
    qsizetype end = text.size();
    // For a text of slashes alone the first loop moves `start` up to `end`, the second then stops
    // at once, and the result is empty. Slashes inside the text stay.
    while (start < end && text.at(start) == QLatin1Char('/'))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char('/'))
        --end;
    return text.mid(start, end - start);
}

namespace Brain {

SuggestionTable suggestLinks(const LinksByApp& listingLinksByApp, const QMap<QString, QString>& appNames)
{
    // Normalized Support URL → the apps using it in any language.
    QHash<QString, QSet<QString>> owners;
    // Gathers the links of all apps before any app is judged; otherwise the count for a shared
    // link would depend on the order of the apps.
    for (auto app = listingLinksByApp.cbegin(); app != listingLinksByApp.cend(); ++app) {
        for (const auto& links : app.value()) {
            // Blank links are kept out of the index, or apps without a link would appear to share
            // one.
            if (QString url = normalizedSupportURL(links.second); !url.isEmpty())
                owners[url].insert(app.key());
        }
    }

    SuggestionTable result;
    for (auto app = listingLinksByApp.cbegin(); app != listingLinksByApp.cend(); ++app) {
        if (app->isEmpty())
            continue;
        // This first step is worded once per app and shared by both suggestions; an app without a
        // known name is called "your app".
        const QString firstStep = QStringLiteral("Open App Store Connect › ")
                                  + appNames.value(app.key(), QStringLiteral("your app"))
                                  + QStringLiteral(" › your next version, in each language.");
        QList<Suggestion> suggestions;
        if (auto suggestion = marketingURL(app.value(), firstStep))
            suggestions.append(std::move(*suggestion));
        if (auto suggestion = supportURL(app.value(), owners, firstStep))
            suggestions.append(std::move(*suggestion));
        // An app gets an entry only when there is something to suggest, so the table holds no
        // empty lists.
        if (!suggestions.isEmpty())
            result.insert(app.key(), std::move(suggestions));
    }
    return result;
}

} // namespace Brain
} // namespace qf
