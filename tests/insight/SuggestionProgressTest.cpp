/*
 * Checks how current suggestions are compared with the scores first recorded for them, and when a
 * recorded one that is gone counts as resolved. suggestionProgress takes the first scores, the
 * current scores and four sets of app ids that say which data exists: engagement, reviews, sales
 * and listing. Identifiers have the form app, "|", key, and the part before the bar is looked up
 * in those sets. Current identifiers get a progress value, while recorded ones that are no longer
 * current can only end up in the resolved list.
 */
#include "insight/SuggestionProgress.h"
#include "insight/VersionStates.h"

#include <gtest/gtest.h>

#include <limits>

namespace qf {
namespace {

using Progress = Suggestion::Progress;

TEST(SuggestionProgressTest, ProgressAgainstTheFirstScore)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::optional<double> first;
        double current;
        Progress expected;
    } cases[] = {
        {"no open record", std::nullopt, 5, Progress::new_},
        {"exactly three quarters", 10, 7.5, Progress::open},
        {"below three quarters", 10, 7.4, Progress::improving},
        {"grew", 10, 12, Progress::open},
        {"both zero", 0, 0, Progress::open},
        {"current not a number", 10, nan, Progress::open},
        {"first not a number", nan, 1, Progress::open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, double> first;
        // An absent record and a recorded NaN are different inputs: the first gives new, the
        // second open.
        if (c.first)
            first.insert(QStringLiteral("1|money.refunds"), *c.first);
        const auto answer = suggestionProgress(first, {{QStringLiteral("1|money.refunds"), c.current}}, {}, {}, {}, {});
        EXPECT_EQ(answer.progress, (QHash<QString, Progress>{{QStringLiteral("1|money.refunds"), c.expected}}));
        EXPECT_TRUE(answer.resolved.isEmpty());
    }
}

TEST(SuggestionProgressTest, GoneSuggestionsResolveOnlyWithDataThatShowsThem)
{
    // E has engagement data alone; A has the other three kinds but no engagement. B appears in no
    // set.
    const QSet<QString> engagement{QStringLiteral("E")};
    const QSet<QString> reviews{QStringLiteral("A")};
    const QSet<QString> sales{QStringLiteral("A")};
    const QSet<QString> listing{QStringLiteral("A")};
    const struct {
        const char* identifier;
        bool resolved;
    } cases[] = {
        {"E|monetize.free", true},          // store analytics resolve anything
        {"E|conversion.country#DE", true},
        {"A|listing.change", true},
        {"A|money.refunds", true},
        {"A|reviews.problem", true},
        {"A|reviews.unanswered", true},
        {"A|monetize.free", false},         // "|money." does not occur in it
        {"A|reviews.ratings", false},
        {"A|localization.missing", false},
        {"B|listing.change", false},        // no data for this app at all
        {"E", true},                        // no "|": the whole identifier is the app
        {"A", false},
    };
    QHash<QString, double> first;
    QStringList expected;
    for (const auto& c : cases) {
        first.insert(QString::fromLatin1(c.identifier), 1);
        if (c.resolved)
            expected.append(QString::fromLatin1(c.identifier));
    }
    // The answer comes sorted by identifier, and the cases above are not in that order.
    std::sort(expected.begin(), expected.end());
    const auto answer = suggestionProgress(first, {}, engagement, reviews, sales, listing);
    EXPECT_EQ(answer.resolved, expected);
    // Nothing is current in this call, so no identifier may get a progress value.
    EXPECT_TRUE(answer.progress.isEmpty());
}

TEST(SuggestionProgressTest, ShownSuggestionsNeverResolveAndResolvedSortAsStrings)
{
    const QHash<QString, double> first{{QStringLiteral("9|money.billing"), 3},
                                       {QStringLiteral("10|money.billing"), 3},
                                       {QStringLiteral("11|money.billing"), 3}};
    const QSet<QString> engagement{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")};
    // 11 is still shown; a record that came back is no longer open, so it reads as new.
    const auto answer = suggestionProgress(first,
                                           {{QStringLiteral("11|money.billing"), 1},
                                            {QStringLiteral("11|reviews.problem"), 2}},
                                           engagement, {}, {}, {});
    // As text "10" comes before "9", because the first characters are compared first.
    EXPECT_EQ(answer.resolved, (QStringList{QStringLiteral("10|money.billing"), QStringLiteral("9|money.billing")}));
    // 1 is below three quarters of 3, which is 2.25. All three apps have engagement data, so being
    // current is what keeps 11 out of the resolved list.
    EXPECT_EQ(answer.progress.value(QStringLiteral("11|money.billing")), Progress::improving);
    EXPECT_EQ(answer.progress.value(QStringLiteral("11|reviews.problem")), Progress::new_);
}

TEST(SuggestionProgressTest, RawValues)
{
    for (const auto progress : {Progress::new_, Progress::open, Progress::improving})
        EXPECT_EQ(suggestionProgressFromRawValue(rawValue(progress)), progress);
    EXPECT_EQ(rawValue(Progress::open), QStringLiteral("Still open"));
    EXPECT_EQ(suggestionProgressFromRawValue(u"Still open"), Progress::open);
    // The raw value is the full label "Still open", so the bare enumerator name finds nothing.
    EXPECT_EQ(suggestionProgressFromRawValue(u"Open"), std::nullopt);
    EXPECT_EQ(suggestionProgressFromRawValue(u"new"), std::nullopt);
    // The hash of a value equals the hash of its raw text under the same seed, so changing a label
    // changes the hash too.
    EXPECT_EQ(qHash(Progress::new_, 7), qHash(QStringLiteral("New"), 7));
}

TEST(SuggestionProgressTest, KeySets)
{
    // The sizes are fixed on purpose of the check: adding or removing a key fails here until the
    // number is changed with it.
    EXPECT_EQ(listingSuggestionKeys().size(), 11);
    EXPECT_EQ(retiredSuggestionKeys().size(), 10);
    EXPECT_EQ(finishedVersionStates().size(), 7);
    for (const char* key : {"listing.searchWords", "localization.missing", "listing.change", "listing.secondaryCategory"})
        EXPECT_TRUE(listingSuggestionKeys().contains(QString::fromLatin1(key))) << key;
    for (const char* key : {"monetize.free", "listing.links", "reviews.problem"})
        EXPECT_FALSE(listingSuggestionKeys().contains(QString::fromLatin1(key))) << key;
    for (const char* key : {"conversion", "listing.links", "money.downgrades", "downloads.source"})
        EXPECT_TRUE(retiredSuggestionKeys().contains(QString::fromLatin1(key))) << key;
    // Keys are matched whole. "conversion" is retired, but that does not retire
    // "conversion.country".
    EXPECT_FALSE(retiredSuggestionKeys().contains(QStringLiteral("conversion.country")));
    // No key may be in both sets, or it would count as a listing suggestion and as a retired one
    // at once.
    EXPECT_FALSE(listingSuggestionKeys().intersects(retiredSuggestionKeys()));
}

} // namespace
} // namespace qf
