/*
 * Checks which moments versionMoments tells about an app's versions, with their wording and
 * whether they wait on the developer. The fixture's members are the inputs: a test fills them,
 * then calls moments(), which adds a fixed day and locale so that dates and sentences don't depend
 * on when or where it runs. Each moment's ID is a version or event ID, a bar and a suffix: the
 * state, "live" or "week".
 */
#include "derived/VersionMoments.h"

#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const QString kToday = QStringLiteral("2025-03-05");
const icu::Locale kEnglish("en_US");

// `left` is the status's third value: the sentences below count a suggestion with 0 as addressed
// and one with 1 as not. Without it the suggestion has no draft status.
Suggestion listing(const char* key, std::optional<int> left)
{
    Suggestion suggestion;
    suggestion.key = QString::fromLatin1(key);
    if (left)
        suggestion.draft = Brain::DraftStatus{"2.0", "waiting for review", *left, 2, {}};
    return suggestion;
}

class VersionMomentsTest : public ::testing::Test
{
protected:
    // The same row goes into the draft table and into `all`. App "1" gives the version ID "d1",
    // which the moment's ID starts with.
    void prepare(const QString& appleID, const char* state)
    {
        auto version = std::make_shared<AppVersion>("d" + appleID, appleID, "2.0", QString::fromLatin1(state));
        versions.draftVersions.insert(appleID, version);
        all.push_back(version);
    }

    QList<VersionMoment> moments()
    {
        return versionMoments(VersionMomentInputs{versions, appNames, findings, liveSeen, all, events, kToday},
                              kEnglish);
    }

    VersionTables versions;
    QMap<QString, QString> appNames{{"1", "Ledger"}};
    QList<Finding> findings;
    QMap<QString, QString> liveSeen;
    Rows<AppVersion> all;
    QList<ReleaseEvent> events;
};

TEST_F(VersionMomentsTest, VersionsInPreparationByState)
{
    // Two of the three are listing suggestions and one of those has 0 left, hence "1 of 2" below;
    // the review problem isn't counted.
    findings = {Finding{"1", {listing("listing.searchWords", 0), listing("listing.preview", 1),
                              listing("reviews.problem", std::nullopt)}}};
    const struct {
        const char* state;
        std::optional<QString> text;
        bool waitsOnYou;
    } cases[] = {
        {"PREPARE_FOR_SUBMISSION", std::nullopt, false},
        {"WAITING_FOR_REVIEW",
         "Ledger 2.0 was submitted for review. It addresses 1 of 2 of Quillfen's listing suggestions.", false},
        {"IN_REVIEW", "Ledger 2.0 is in review. It addresses 1 of 2 of Quillfen's listing suggestions.", false},
        {"PENDING_DEVELOPER_RELEASE",
         "Ledger 2.0 was approved and is waiting for you to release it. It addresses 1 of 2 of Quillfen's listing "
         "suggestions.",
         true},
        {"REJECTED", "Ledger 2.0 was rejected. App Store Connect has Apple's reasons.", true},
        {"METADATA_REJECTED", "Ledger 2.0 was rejected. App Store Connect has Apple's reasons.", true},
    };
    for (const auto& c : cases) {
        // The fixture lasts for the whole test, so rows of earlier states would otherwise pile up
        // in `all`.
        versions = {};
        all.clear();
        prepare("1", c.state);
        const QList<VersionMoment> list = moments();
        if (!c.text) {
            EXPECT_TRUE(list.isEmpty()) << c.state;
            continue;
        }
        ASSERT_EQ(list.size(), 1) << c.state;
        EXPECT_EQ(list[0].id, "d1|" + QString::fromLatin1(c.state));
        EXPECT_EQ(list[0].text, *c.text);
        EXPECT_EQ(list[0].waitsOnYou, c.waitsOnYou) << c.state;
    }
}

TEST_F(VersionMomentsTest, WithoutListingSuggestionsOrANameTheSentenceIsShorter)
{
    findings = {Finding{"2", {listing("reviews.problem", std::nullopt)}}};
    prepare("2", "WAITING_FOR_REVIEW");
    EXPECT_EQ(moments()[0].text, "An app 2.0 was submitted for review.");
}

TEST_F(VersionMomentsTest, VersionsLiveInTheLast30Days)
{
    // 30 days before March 5 is Feb 3, the last day that counts; 31 days gives Feb 2 and no
    // moment. "gone" has a live day but no version row, so it is left out. An age of -1 is March
    // 6, which is kept.
    for (const auto& [id, age] : std::initializer_list<std::pair<const char*, int>>{
             {"thirty", 30}, {"thirtyOne", 31}, {"gone", 3}, {"tomorrow", -1}}) {
        liveSeen.insert(QString::fromLatin1(id), shiftDay(kToday, -age));
        if (QLatin1String(id) != QLatin1String("gone"))
            all.push_back(std::make_shared<AppVersion>(QString::fromLatin1(id), "1", "1.9", "READY_FOR_SALE"));
    }
    const QList<VersionMoment> list = moments();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, "thirty|live");
    EXPECT_EQ(list[0].text, "Ledger 1.9 went live on Feb 3. Quillfen compares its first week from Feb 10.");
    EXPECT_FALSE(list[0].waitsOnYou);
    EXPECT_EQ(list[1].id, "tomorrow|live");
}

TEST_F(VersionMomentsTest, FirstWeeksAreToldFromTheSeventhDayThroughTheFourteenth)
{
    const auto release = [](const QString& id, int daysLive, int afterDays, Verdict verdict) {
        ReleaseEvent event;
        event.id = id;
        event.appleID = "1";
        event.appName = "Ledger";
        event.version = "1.9";
        event.liveDay = shiftDay(kToday, -daysLive);
        event.afterDays = afterDays;
        event.verdict = verdict;
        event.beforePerDay = 12.4;
        event.afterPerDay = 8.26;
        return event;
    };
    // Already on sale where the data starts: no first week to tell.
    ReleaseEvent dataStart = release("start", 10, 10, Verdict::notEnoughData);
    dataStart.dataStart = true;
    // The upper bound is on days since going live: 14 is told, 15 isn't. The lower one is on
    // afterDays: "six" and "seven" both went live 7 days ago, but only "seven" has 7 days
    // measured.
    events = {release("fourteen", 14, 13, Verdict::overlapping), release("fifteen", 15, 14, Verdict::improved),
              release("six", 7, 6, Verdict::improved), release("seven", 7, 7, Verdict::tooEarly), dataStart};
    const QList<VersionMoment> list = moments();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, "fourteen|week");
    // 12.4 a day is written as 12, while 8.26 keeps one decimal as 8.3.
    EXPECT_EQ(list[0].text, "Ledger 1.9: first week in, another release is too close to tell them apart (12 → 8.3 a day).");
    EXPECT_EQ(list[1].text, "Ledger 1.9: first week in, too few downloads to judge yet (12 → 8.3 a day).");
}

} // namespace
} // namespace qf
