/*
 * Merges per-app suggestion tables into one list of findings and ranks it on two levels: the
 * suggestions within an app by score, then the apps by the sum of those scores. Both sorts are
 * stable, so ties fall back on merge order and app identifier order. That makes the order of the
 * append calls part of the result.
 */
#include "rules/Findings.h"

#include <algorithm>
#include <vector>

namespace qf {

namespace {

double summedScore(const Finding& finding)
{
    double sum = 0;
    for (const Suggestion& suggestion : finding.suggestions)
        sum += suggestion.score;
    return sum;
}

void appendTable(SuggestionTable& into, const SuggestionTable& from)
{
    // Indexing creates an empty list for an app not seen before, so an app found in only one table
    // still gets a finding.
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        into[it.key()].append(it.value());
}

} // namespace

QList<Finding> findingsFromSuggestions(const SuggestionTable& table)
{
    QList<Finding> result;
    result.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        Finding finding{it.key(), it.value()};
        std::stable_sort(finding.suggestions.begin(), finding.suggestions.end(),
                         [](const Suggestion& a, const Suggestion& b) { return a.score > b.score; });
        result.append(std::move(finding));
    }
    return result;
}

void sortFindingsBySummedScore(QList<Finding>& findings)
{
    // Each sum is computed once and sorted with its index, so comparisons don't add up scores
    // again and no finding moves during the sort.
    struct Ranked {
        double sum;
        qsizetype index;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(findings.size()));
    for (qsizetype i = 0; i < findings.size(); ++i)
        ranked.push_back({summedScore(findings.at(i)), i});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.sum > b.sum; });
    QList<Finding> sorted;
    sorted.reserve(findings.size());
    // Each index occurs once in the ranking, so no finding is read after it has been moved from.
    for (const Ranked& entry : ranked)
        sorted.append(std::move(findings[entry.index]));
    findings = std::move(sorted);
}

namespace Brain {

QList<Finding> findings(const QList<CustomerReview>& reviews,
                        const QMap<QString, LatestRelease>& latestReleases,
                        const QMap<QString, QString>& appNames,
                        const SuggestionTable& moneySuggestions,
                        const SuggestionTable& ruleSuggestions,
                        const icu::Locale& locale)
{
    SuggestionTable merged = suggestReviews(reviews, latestReleases, appNames, locale);
    appendTable(merged, moneySuggestions);
    appendTable(merged, ruleSuggestions);
    QList<Finding> result = findingsFromSuggestions(merged);
    sortFindingsBySummedScore(result);
    return result;
}

} // namespace Brain
} // namespace qf
