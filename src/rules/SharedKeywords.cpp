/*
 * Finds stores of one language that use nearly the same keywords, and words one suggestion per app
 * about them. suggestSharedKeywords hands each app to sharedKeywords, which splits the keyword
 * texts, groups the locales by language and has overlapOf compare the stores within each group.
 * Stores are compared in store order, each with the ones ranked above it, so a pair is looked at
 * once and the lower store is the one asked to change. sortedByStoreOrder and keywordEntries are
 * also open to other code.
 */
#include "rules/SharedKeywords.h"

#include "insight/LanguageTexts.h"
#include "rules/StoreLocales.h"
#include "rules/TextKit.h"

#include <QSet>

#include <algorithm>
#include <tuple>
#include <vector>

namespace qf {

QStringList keywordEntries(const QString& keywords)
{
    QStringList entries;
    for (const QString& piece : keywords.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Skipping empty parts handles two commas in a row; a piece of spaces alone becomes empty
        // only after trimming, hence the second test.
        QString entry = trimmedSpacesAndTabs(piece);
        if (!entry.isEmpty())
            entries.append(std::move(entry));
    }
    return entries;
}

QStringList sortedByStoreOrder(const QStringList& locales, const RegionCountsByApp& downloadsByApp,
                               const QString& appleID)
{
    // A locale with its sort keys, read once up front rather than in every comparison.
    struct Keyed {
        qint64 downloads;
        bool home;
        QString locale;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(locales.size()));
    for (const QString& locale : locales)
        keyed.push_back({storeDownloads(locale, downloadsByApp, appleID), isHomeRegionLocale(locale), locale});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Ascending tuples with the downloads negated and home inverted put the larger count and
        // the home store first: (-50, false, "en-US") comes before (-50, true, "en-GB").
        return std::tuple(-a.downloads, !a.home, a.locale) < std::tuple(-b.downloads, !b.home, b.locale);
    });
    QStringList sorted;
    for (const Keyed& entry : keyed)
        sorted.append(entry.locale);
    return sorted;
}

namespace Brain {

namespace {

// Keys for membership tests only: order is lost, and entries that differ in case alone become one.
QSet<QString> caseKeys(const QStringList& entries)
{
    QSet<QString> keys;
    for (const QString& entry : entries)
        keys.insert(caseInsensitiveKey(entry));
    return keys;
}

// For each store after the first, finds the store above it that shares the most entries, its twin,
// and records the pair when the share is high enough. The group must not be empty, because its
// first store is read without a test; the caller passes two or more.
std::optional<KeywordOverlap> overlapOf(const QStringList& group, const QMap<QString, QStringList>& entries,
                                        const RegionCountsByApp& downloadsByApp, const QString& appleID,
                                        const icu::Locale& locale)
{
    const QStringList ordered = sortedByStoreOrder(group, downloadsByApp, appleID);
    // Index e holds the keys of ordered.at(e). Each round adds its own store's keys at the end, so
    // round v finds exactly v sets.
    QList<QSet<QString>> keysAbove;
    keysAbove.append(caseKeys(entries.value(ordered.first())));
    KeywordOverlap overlap;
    for (qsizetype v = 1; v < ordered.size(); ++v) {
        const QStringList& own = entries.value(ordered.at(v));
        QStringList bestShared;
        qsizetype twin = -1;
        for (qsizetype e = 0; e < v; ++e) {
            QStringList shared;
            // Walks this store's own entries, so shared keeps its spelling and order, and an entry
            // listed twice counts twice.
            for (const QString& entry : own) {
                if (keysAbove.at(e).contains(caseInsensitiveKey(entry)))
                    shared.append(entry);
            }
            // The first store above is taken even with nothing shared, so twin is a valid index
            // afterwards. On a tie the higher-ranked store stays.
            if (twin < 0 || shared.size() > bestShared.size()) {
                twin = e;
                bestShared = shared;
            }
        }
        // Has to happen before the continue below: a store that is not reported can still be the
        // twin of a later one, and leaving it out would shift the indexes.
        keysAbove.append(caseKeys(own));
        QStringList ownOnly;
        for (const QString& entry : own) {
            // An exact comparison is enough, since bestShared was copied from these same entries.
            if (!bestShared.contains(entry))
                ownOnly.append(entry);
        }
        // The share is measured against this store's list, not the twin's. With 10 entries, 8
        // shared ones give 0.8 and are reported, 7 are not; 5 entries that all appear in a list of
        // 20 give 1. The max keeps the divisor above 0.
        const double share = double(bestShared.size()) / double(std::max<qsizetype>(1, bestShared.size() + ownOnly.size()));
        if (share < 0.8)
            continue;
        overlap.stores.append({localeName(ordered.at(v), locale), storeDownloads(ordered.at(v), downloadsByApp, appleID),
                               localeName(ordered.at(twin), locale), bestShared, ownOnly, ordered.at(v)});
    }
    if (overlap.stores.isEmpty())
        return std::nullopt;
    const QString first = ordered.first();
    const QString language = languageName(languageCodeOfLocale(first), locale);
    // When languageName gives back just the code, the first store's full identifier is used
    // instead.
    overlap.language = language == languageCodeOfLocale(first) ? first : language;
    return overlap;
}

// Builds the app's single suggestion from the overlaps of all its languages, or nothing when there
// are none.
std::optional<Suggestion> sharedKeywords(const QMap<QString, QString>& keywords, const RegionCountsByApp& downloadsByApp,
                                         const QString& appleID, const QString& appName, const icu::Locale& locale)
{
    QMap<QString, QStringList> entries;
    for (auto it = keywords.cbegin(); it != keywords.cend(); ++it) {
        QStringList list = keywordEntries(it.value());
        // Stores without any entries are left out here, so they don't enter a language group.
        if (!list.isEmpty())
            entries.insert(it.key(), std::move(list));
    }
    QList<KeywordOverlap> overlaps;
    const QMap<QString, QStringList> groups = groupByLanguage(entries);
    for (const QStringList& group : groups) {
        // A language with one store has nothing to be compared with.
        if (group.size() < 2)
            continue;
        if (auto overlap = overlapOf(group, entries, downloadsByApp, appleID, locale))
            overlaps.append(std::move(*overlap));
    }
    if (overlaps.isEmpty())
        return std::nullopt;
    // The language with the most repeating stores leads, and its first store is named in the title
    // and the steps.
    std::stable_sort(overlaps.begin(), overlaps.end(), [](const KeywordOverlap& a, const KeywordOverlap& b) {
        return a.stores.size() > b.stores.size();
    });

    qsizetype count = 0;
    bool anyOwn = false;
    double score = 0;
    QStringList subject;
    for (const KeywordOverlap& overlap : std::as_const(overlaps)) {
        for (const KeywordOverlap::Store& store : overlap.stores) {
            ++count;
            anyOwn = anyOwn || !store.own.isEmpty();
            // Measures the shared text with its commas: "photo,edit" adds 10 characters, and the
            // sum over all stores is divided by 300 for the score.
            score += double(characterCount(store.shared.join(QLatin1Char(','))));
            if (std::optional<QString> region = regionOfLocale(store.locale))
                subject.append(*region);
        }
    }
    // Both first() calls are valid: overlaps was tested above, and overlapOf returns nothing
    // rather than an overlap without stores.
    const KeywordOverlap::Store& first = overlaps.first().stores.first();

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::listing;
    suggestion.key = QStringLiteral("listing.sharedKeywords");
    suggestion.bestPractice = true;
    suggestion.title = count == 1 ? first.name + QStringLiteral(" repeats the keywords of ") + first.twin
                                  : QString::number(count)
                                        + QStringLiteral(" stores repeat the keywords of another store in their language");
    // One store with words of its own is enough to say "nearly the same list".
    suggestion.detail = QStringLiteral("Each country's App Store has its own hidden keyword list. When two countries use ")
                        + (anyOwn ? QStringLiteral("nearly the same list") : QStringLiteral("the same list"))
                        + QStringLiteral(", your app is found for the same searches in both, and misses words people in "
                                         "one of them may use instead: other spellings, local terms, other ways to say it.");
    suggestion.next = QStringLiteral("Give ") + first.name + QStringLiteral(" words of its own instead of the ones it shares with ")
                      + first.twin + QLatin1Char('.');
    QStringList steps{
        QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › your next version › ") + first.name
            + QLatin1Char('.'),
        QStringLiteral("In Keywords, keep the words that matter there, and replace the shared ones with words people in "
                       "that country might search for: local spellings, local names for the same thing."),
    };
    if (count >= 2)
        steps.append(QStringLiteral("Do the same for the other stores below, starting with the one with the most downloads."));
    steps.append(QStringLiteral("Submit the version. Quillfen compares downloads before and after it goes live."));
    suggestion.steps = steps;
    suggestion.alternative = QStringLiteral("If people in these countries really search with the same words, keep the "
                                            "lists as they are and choose Not for this app.");
    suggestion.score = score / 300;
    suggestion.overlaps = overlaps;
    suggestion.subject = subject;
    return suggestion;
}

} // namespace

QMap<QString, Suggestion> suggestSharedKeywords(const KeywordsByApp& keywordsByApp,
                                                const RegionCountsByApp& downloadsByApp,
                                                const QMap<QString, QString>& appNames, const icu::Locale& locale)
{
    QMap<QString, Suggestion> result;
    for (auto app = keywordsByApp.cbegin(); app != keywordsByApp.cend(); ++app) {
        const QString name = appNames.value(app.key(), QStringLiteral("your app"));
        if (auto suggestion = sharedKeywords(*app, downloadsByApp, app.key(), name, locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

} // namespace Brain
} // namespace qf
