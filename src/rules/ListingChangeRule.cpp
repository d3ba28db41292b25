/*
 * Finds apps whose latest release changed keywords and then lost search showings or downloads, and
 * words a suggestion to undo the change. Releases are grouped by app and localizations by version;
 * the latest release is then compared with the one before it, language by language. The resulting
 * suggestion carries the removed and added entries with it. narrowListingChange takes such a
 * suggestion together with a keyword table and keeps the locales where the change still stands.
 * Entries are matched by caseInsensitiveKey throughout, so a difference in case alone is not a
 * change.
 */
#include "rules/ListingChangeRule.h"

#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "insight/RowGroups.h"
#include "rules/ComparisonMetrics.h"
#include "rules/SharedKeywords.h"
#include "rules/StoreLocales.h"
#include "rules/TextKit.h"
#include "store/DayKey.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// Builds the form that the membership tests in this code expect: keys, not the entries as written.
// Repeated entries collapse into one.
QSet<QString> lowerSet(const QStringList& entries)
{
    QSet<QString> keys;
    for (const QString& entry : entries)
        keys.insert(caseInsensitiveKey(entry));
    return keys;
}

// Returns the entries as they were written and in their own order, since they end up in the
// advice. `others` must come from lowerSet; raw entries in it would fail to match the keys looked
// up here.
QStringList entriesNotIn(const QStringList& entries, const QSet<QString>& others)
{
    QStringList result;
    for (const QString& entry : entries) {
        if (!others.contains(caseInsensitiveKey(entry)))
            result.append(entry);
    }
    return result;
}

} // namespace

bool keywordsStillContain(const Brain::ListingChange::Language& language, const QMap<QString, QString>& keywords)
{
    const QSet<QString> now = lowerSet(keywordEntries(keywords.value(language.locale)));
    // Removed entries decide alone when there are any. If "timer" and "clock" were removed and the
    // table has "timer" again, "clock" is still missing and the change stands, whatever became of
    // the added entries.
    if (!language.removed.isEmpty()) {
        return std::any_of(language.removed.cbegin(), language.removed.cend(),
                           [&now](const QString& entry) { return !now.contains(caseInsensitiveKey(entry)); });
    }
    // With nothing removed, one surviving added entry is enough. A language with neither kind of
    // entry gives false.
    return std::any_of(language.added.cbegin(), language.added.cend(),
                       [&now](const QString& entry) { return now.contains(caseInsensitiveKey(entry)); });
}

std::optional<Suggestion> narrowListingChange(const Suggestion& suggestion, const QMap<QString, QString>& keywords)
{
    if (!suggestion.change)
        return std::nullopt;
    QStringList standing;
    for (const Brain::ListingChange::Language& language : suggestion.change->languages) {
        if (keywordsStillContain(language, keywords))
            standing.append(language.locale);
    }
    if (standing.isEmpty())
        return std::nullopt;
    // The change itself stays complete in the copy; only `parts` is narrowed, and the suggestion
    // passed in is left as it was.
    Suggestion narrowed = suggestion;
    narrowed.parts = standing;
    return narrowed;
}

namespace Brain {

namespace {

// A version without a row for the locale counts as having no entries, so for a language that is
// new in the latest version all entries come out as added.
QStringList versionEntries(const Rows<VersionLocalization>& localizations, const QString& locale)
{
    const auto found = std::find_if(localizations.cbegin(), localizations.cend(),
                                    [&locale](const auto& row) { return row->locale == locale; });
    return found == localizations.cend() ? QStringList() : keywordEntries((*found)->keywords);
}

// Gives the share of daily search showings lost since the release, or 0 when there is no figure,
// the loss is below a fifth, or it could well be chance. Callers can therefore read any value
// above 0 as a real drop.
double searchDrop(const ReleaseEvent& event)
{
    // The negated comparison also turns away a value that is not a number, and it keeps zero out
    // of the division below.
    if (!event.search || !(event.search->before > 0))
        return 0;
    const double before = event.search->before;
    const double after = event.search->after;
    const double drop = 1 - after / before;
    if (!(drop >= 0.2))
        return 0;
    // Treats the showings as random counts, where a daily average over n days has a variance of
    // average / n. Going from 100 a day over 28 days to 70 over 7 gives v = 70/7 + 100/28 ≈ 13.6,
    // and 30 / √13.6 ≈ 8.1 passes. Going from 2 to 1.5 is a 25% drop too, but gives about 0.9 and
    // is dropped as noise. The caller has already required at least 7 days after the release, so
    // `afterDays` is not zero here.
    const double v = after / event.afterDays + before / event.windowDays;
    if (v > 0 && (before - after) / std::sqrt(v) > 2)
        return drop;
    return 0;
}

// Takes the events by value because it sorts them. Two releases are needed, as the change is the
// difference between the last two.
std::optional<Suggestion> listingChange(QList<ReleaseEvent> events,
                                        const QHash<QString, Rows<VersionLocalization>>& localizations,
                                        const QString& appName, const icu::Locale& locale)
{
    if (events.size() < 2)
        return std::nullopt;
    // The sort has to come before the references below, which point into the list. Releases with
    // the same day keep the order they came in.
    std::stable_sort(events.begin(), events.end(),
                     [](const ReleaseEvent& a, const ReleaseEvent& b) { return a.liveDay < b.liveDay; });
    const ReleaseEvent& latest = events.constLast();
    const ReleaseEvent& previous = events.at(events.size() - 2);
    // Less than a week of days after the release is too little to judge by.
    if (latest.keywordLocales.isEmpty() || latest.afterDays < 7)
        return std::nullopt;
    // Either sign is enough: a verdict of worse, or a measured drop in search. `drop` later
    // decides whether search is mentioned at all.
    const double drop = searchDrop(latest);
    const bool worse = latest.verdict == Verdict::worse;
    if (!worse && !(drop > 0))
        return std::nullopt;

    const QString& version = latest.version;
    const Rows<VersionLocalization> latestRows = localizations.value(latest.id);
    const Rows<VersionLocalization> previousRows = localizations.value(previous.id);
    QList<ListingChange::Language> languages;
    for (const QString& code : latest.keywordLocales) {
        const QStringList before = versionEntries(previousRows, code);
        const QStringList now = versionEntries(latestRows, code);
        const QStringList removed = entriesNotIn(before, lowerSet(now));
        const QStringList added = entriesNotIn(now, lowerSet(before));
        // A language can be listed as changed although its entries only differ in case or order;
        // there is nothing to put back then.
        if (removed.isEmpty() && added.isEmpty())
            continue;
        const QString name = localeName(code, locale);
        // The locale identifier is kept next to the display name because keywordsStillContain
        // looks the language up by it.
        languages.append({name + QStringLiteral(" keywords, ") + previous.version + QStringLiteral(" → ") + version, name,
                          removed, added, code});
    }
    if (languages.isEmpty())
        return std::nullopt;
    // The advice quotes words for this language only; the others are named in a later step. The
    // reference points into `languages`, which no longer changes from here on.
    const ListingChange::Language& first = languages.first();

    Comparison comparison{QStringLiteral("Before ") + version, QStringLiteral("Since ") + version, {}};
    // searchDrop returns 0 when there are no search figures, so a drop above 0 is what allows
    // `latest.search` to be dereferenced here and below.
    if (drop > 0)
        comparison.metrics.append(countMetric(QStringLiteral("Shown in search, a day"), latest.search->before,
                                              latest.search->after, true, locale));
    comparison.metrics.append(
        countMetric(QStringLiteral("Downloads, a day"), latest.beforePerDay, latest.afterPerDay, true, locale));

    QStringList pieces;
    if (drop > 0)
        pieces.append(QStringLiteral("your app showed up in search ") + wholePercent(drop, locale)
                      + QStringLiteral(" less (") + compactDecimal(latest.search->before, locale) + QStringLiteral(" → ")
                      + compactDecimal(latest.search->after, locale) + QStringLiteral(" times a day)"));
    pieces.append(QStringLiteral("downloads went from ") + compactDecimal(latest.beforePerDay, locale)
                  + QStringLiteral(" to ") + compactDecimal(latest.afterPerDay, locale) + QStringLiteral(" a day"));

    // Putting words back comes first, and taking words out is offered only to make room. In the
    // other branch nothing was removed, so something must have been added: languages with neither
    // were skipped above.
    QString second;
    if (!first.removed.isEmpty()) {
        second = QStringLiteral("In Keywords, put back ") + andListText(first.removed, locale) + QLatin1Char('.');
        if (!first.added.isEmpty())
            second += QStringLiteral(" If there isn't room, take out some of the words you added: ")
                      + andListText(first.added, locale) + QLatin1Char('.');
    } else {
        second = QStringLiteral("In Keywords, take out the words you added in ") + version + QStringLiteral(": ")
                 + andListText(first.added, locale) + QLatin1Char('.');
    }
    QStringList steps{QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › your next version › ")
                          + first.name + QLatin1Char('.'),
                      second};
    if (languages.size() >= 2) {
        QStringList others;
        for (qsizetype i = 1; i < languages.size(); ++i)
            others.append(languages.at(i).name);
        steps.append(QStringLiteral("Do the same for ") + andListText(others, locale) + QLatin1Char('.'));
    }
    steps.append(QStringLiteral("Submit the version. Quillfen compares downloads before and after it goes live."));

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::listingChange;
    suggestion.key = QStringLiteral("listing.change");
    suggestion.title = worse ? QStringLiteral("Downloads fell after you changed keywords in ") + version
                             : QStringLiteral("Your app shows up in search less since the keyword change in ") + version;
    suggestion.detail = QStringLiteral("In ") + version + QStringLiteral(" you changed the hidden keywords for ")
                        + (languages.size() == 1 ? first.name
                                                 : QString::number(languages.size()) + QStringLiteral(" languages"))
                        + QStringLiteral(". Since it went live on ") + screenDate(latest.liveDay, currentTime(), locale)
                        + QStringLiteral(", ") + pieces.join(QStringLiteral(", and "))
                        + QStringLiteral(". That can be the words you changed, or something else that happened at the "
                                         "same time.");
    suggestion.next = second;
    suggestion.steps = steps;
    // The result is worded as final only once a full window of at least 28 days has passed. With a
    // window of 28 days and 14 days gone, the text names day 28 after the release as the next
    // check.
    suggestion.alternative =
        latest.afterDays >= latest.windowDays && latest.windowDays > 27
            ? QStringLiteral("Or keep the new words, if you'd rather be found for them.")
            : QStringLiteral("Or keep the new words for now: the picture gets clearer with more days, and Quillfen "
                             "checks again on ")
                  + screenDate(shiftDay(latest.liveDay, 28), currentTime(), locale) + QLatin1Char('.');
    // When downloads got worse, the larger of the two losses counts. Downloads falling from 10 to
    // 6 a day with a search drop of 0.25 give a weight of 0.4 and a score of 3.2. The floor of
    // 0.001 avoids a division by zero when there were no downloads before, and `drop` keeps the
    // weight from going negative.
    double weight = drop;
    if (worse)
        weight = std::max(1 - latest.afterPerDay / std::max(0.001, latest.beforePerDay), drop);
    suggestion.score = 3 * weight + 2;
    suggestion.change = ListingChange{version, previous.version, comparison, languages};
    suggestion.subject = regionsOfLocales(latest.keywordLocales);
    return suggestion;
}

} // namespace

// Both lookups are built once and shared by all apps. An app with nothing to suggest has no entry
// in the result.
QMap<QString, Suggestion> suggestListingChange(const QList<ReleaseEvent>& events,
                                               const Rows<VersionLocalization>& localizations,
                                               const QMap<QString, QString>& appNames, const icu::Locale& locale)
{
    const QHash<QString, QList<ReleaseEvent>> byApp = eventsByApp(events);
    const QHash<QString, Rows<VersionLocalization>> byVersion = localizationsByVersion(localizations);
    QMap<QString, Suggestion> result;
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        if (auto suggestion =
                listingChange(*app, byVersion, appNames.value(app.key(), QStringLiteral("your app")), locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

} // namespace Brain
} // namespace qf
