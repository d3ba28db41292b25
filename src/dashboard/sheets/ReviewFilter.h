#pragma once

#include "dashboard/sheets/ReviewSheet.h"
#include "platform/Locale.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include <unicode/locid.h>

namespace qf {

// What the review sheet's filters hold; nothing set means everything passes.
struct ReviewChoice
{
    std::optional<int> stars;
    std::optional<QString> country; // as stored
    std::optional<QString> version;
    ReviewSheet::Answer answer = ReviewSheet::Answer::all;
    QString search; // empty passes; spaces are a search
};

// One entry of a filter menu: its text and the value it picks (nothing for "All …").
template <class Value>
struct FilterOption
{
    QString text;
    std::optional<Value> value;

    friend bool operator==(const FilterOption&, const FilterOption&) = default;
};

// An app's reviews with what the sheet's filters need: counts and menus always over every
// review, and the reviews a choice lets through, in the given order.
class ReviewFilter
{
public:
    using Reviews = ReviewSheet::Reviews;
    using Release = ReviewSheet::Release;

    ReviewFilter(Reviews reviews, QList<Release> releases, const icu::Locale& locale = userLocale());

    const Reviews& reviews() const { return m_reviews; }
    const QList<Release>& releases() const { return m_releases; }

    const QHash<QString, qint64>& countryCounts() const { return m_countryCounts; }
    // The version newest on the App Store on the review's day; the first review with the id decides.
    std::optional<QString> versionOf(const QString& reviewID) const { return m_versionOf.value(reviewID); }
    // The version of the review at an index of reviews().
    const std::optional<QString>& versionAt(int index) const { return m_versions[size_t(index)]; }
    const QHash<QString, qint64>& versionCounts() const { return m_versionCounts; }
    // Versions with reviews, newest release day first, the releases' order kept within a day.
    const QStringList& versionChoices() const { return m_versionChoices; }

    // Indexes into reviews() of those passing every check.
    std::vector<int> shown(const ReviewChoice& choice) const;

    // "All stars", then "<n>★ (<count>)" from 5 down to 1.
    QList<FilterOption<int>> starOptions() const;
    // "All countries", then "<flag> <name> (<count>)", most reviews first, ties by code.
    QList<FilterOption<QString>> countryOptions() const;
    // "All versions", then "v<version> (<count>)".
    QList<FilterOption<QString>> versionOptions() const;
    // "<raw> (<count>)" for each answer.
    QList<FilterOption<ReviewSheet::Answer>> answerOptions() const;

private:
    bool passes(int index, const ReviewChoice& choice, const QString& searchKey) const;
    QString counted(const QString& text, qint64 count) const;

    Reviews m_reviews;
    QList<Release> m_releases;
    icu::Locale m_locale;
    QHash<QString, qint64> m_countryCounts;
    QHash<QString, std::optional<QString>> m_versionOf;
    std::vector<std::optional<QString>> m_versions;
    QHash<QString, qint64> m_versionCounts;
    QStringList m_versionChoices;
    // Titles' and texts' search keys, made once so a keystroke only compares.
    mutable std::vector<QString> m_titleKeys;
    mutable std::vector<QString> m_bodyKeys;
};

} // namespace qf
