/*
 * Answers which reviews a set of filter choices lets through and builds the menus for those
 * filters. The constructor works out everything that doesn't depend on a choice: counts per
 * country, the version matched to each review, and counts per version. The menu methods read these
 * or count over all reviews, so their numbers stay the same while the user filters. Results are
 * indexes into m_reviews, and m_versions and the two search key vectors run parallel to it.
 */
#include "dashboard/sheets/ReviewFilter.h"

#include "dashboard/sheets/SheetParts.h"
#include "insight/AnalyticsBreakdowns.h"
#include "insight/Formatters.h"
#include "insight/SortOrders.h"
#include "rules/TextSearch.h"

#include <algorithm>
#include <utility>

namespace qf {

ReviewFilter::ReviewFilter(Reviews reviews, QList<Release> releases, const icu::Locale& locale)
    : m_reviews(std::move(reviews)), m_releases(std::move(releases)), m_locale(locale)
{
    const QHash<QString, Rows<CustomerReview>> groups = groupReviewsByTerritory(m_reviews);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        m_countryCounts.insert(group.key(), qint64(group->size()));

    m_versions.reserve(m_reviews.size());
    for (const auto& review : m_reviews) {
        // The lookup runs once per review id; a later review with the same id takes the stored
        // version even if its day differs. It still gets its own entry in m_versions and is
        // counted again.
        auto known = m_versionOf.constFind(review->reviewID);
        if (known == m_versionOf.cend())
            known = m_versionOf.insert(review->reviewID, latestOnOrBefore(review->day, m_releases));
        m_versions.push_back(*known);
        // A review without a matching version stays out of the version counts, so these can add up
        // to less than the number of reviews.
        if (*known)
            ++m_versionCounts[**known];
    }

    std::vector<std::pair<QString, QString>> days;
    for (const Release& release : m_releases)
        days.emplace_back(release.first, release.second);
    // Releases are pairs of day and version. Sorting them here and then dropping versions without
    // reviews gives the menu order, which the hash of counts could not supply.
    sortReleaseDaysNewestFirst(days);
    for (const auto& day : days) {
        if (m_versionCounts.contains(day.second))
            m_versionChoices.append(day.second);
    }
}

// With a search set, the title and body keys must exist already; shown makes them before it calls
// this.
bool ReviewFilter::passes(int index, const ReviewChoice& choice, const QString& searchKey) const
{
    const CustomerReview& review = *m_reviews[size_t(index)];
    if (choice.stars && review.rating != *choice.stars)
        return false;
    if (choice.country && review.territory != *choice.country)
        return false;
    // A review without a version fails for every chosen version, as an empty optional differs from
    // one holding a value.
    if (choice.version && m_versions[size_t(index)] != choice.version)
        return false;
    if (choice.answer == ReviewSheet::Answer::answered && !review.answered)
        return false;
    if (choice.answer == ReviewSheet::Answer::unanswered && review.answered)
        return false;
    if (choice.search.isEmpty())
        return true;
    return m_titleKeys[size_t(index)].contains(searchKey) || m_bodyKeys[size_t(index)].contains(searchKey);
}

std::vector<int> ReviewFilter::shown(const ReviewChoice& choice) const
{
    // The keys are made on the first search and kept, so a caller who never searches doesn't pay
    // for them. This const method writes members here, so calls from several threads need a lock.
    if (!choice.search.isEmpty() && m_titleKeys.size() != m_reviews.size()) {
        m_titleKeys.reserve(m_reviews.size());
        m_bodyKeys.reserve(m_reviews.size());
        for (const auto& review : m_reviews) {
            m_titleKeys.push_back(qf::searchKey(review->title, m_locale));
            m_bodyKeys.push_back(qf::searchKey(review->body, m_locale));
        }
    }
    const QString key = choice.search.isEmpty() ? QString() : qf::searchKey(choice.search, m_locale);
    std::vector<int> result;
    for (int index = 0; index < int(m_reviews.size()); ++index) {
        if (passes(index, choice, key))
            result.push_back(index);
    }
    return result;
}

QString ReviewFilter::counted(const QString& text, qint64 count) const
{
    return text + QStringLiteral(" (") + groupedWholeNumber(count, m_locale) + QLatin1Char(')');
}

QList<FilterOption<int>> ReviewFilter::starOptions() const
{
    QList<FilterOption<int>> options{{QStringLiteral("All stars"), std::nullopt}};
    for (int stars = 5; stars >= 1; --stars) {
        // A rating outside 1 to 5 is counted under "All stars" but under none of the numbered
        // entries.
        const auto count = std::count_if(m_reviews.cbegin(), m_reviews.cend(),
                                         [stars](const auto& review) { return review->rating == stars; });
        options.append({counted(QString::number(stars) + QStringLiteral("\u2605"), count), stars});
    }
    return options;
}

QList<FilterOption<QString>> ReviewFilter::countryOptions() const
{
    std::vector<std::pair<QString, qint64>> countries;
    for (auto country = m_countryCounts.cbegin(); country != m_countryCounts.cend(); ++country)
        countries.emplace_back(country.key(), country.value());
    // The hash has no fixed order, so the tie on code keeps the menu stable: counts of FR 3, US 9
    // and DE 3 give US, DE, FR.
    std::sort(countries.begin(), countries.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<FilterOption<QString>> options{{QStringLiteral("All countries"), std::nullopt}};
    for (const auto& [code, count] : countries)
        options.append({counted(territoryText(code, m_locale), count), code});
    return options;
}

QList<FilterOption<QString>> ReviewFilter::versionOptions() const
{
    QList<FilterOption<QString>> options{{QStringLiteral("All versions"), std::nullopt}};
    for (const QString& version : m_versionChoices)
        options.append({counted(QLatin1Char('v') + version, m_versionCounts.value(version)), version});
    return options;
}

QList<FilterOption<ReviewSheet::Answer>> ReviewFilter::answerOptions() const
{
    QList<FilterOption<ReviewSheet::Answer>> options;
    for (const ReviewSheet::Answer answer : ReviewSheet::kAnswers) {
        const auto count = std::count_if(m_reviews.cbegin(), m_reviews.cend(), [answer](const auto& review) {
            // For answered the right side is true, for unanswered false, so one comparison serves
            // both; all skips it and counts every review.
            return answer == ReviewSheet::Answer::all || review->answered == (answer == ReviewSheet::Answer::answered);
        });
        options.append({counted(ReviewSheet::rawValue(answer), count), answer});
    }
    return options;
}

} // namespace qf
