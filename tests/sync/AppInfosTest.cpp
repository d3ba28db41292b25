/*
 * Runs whole listing reads against canned server replies and checks what the app-info phase leaves
 * behind: categories, category history and draft titles in the settings, title snapshots in the
 * store. A test sets replies and, where dates matter, the clock, then calls run() and reads the
 * results back through fresh Settings objects or the shared context. A reply holds for its path
 * until another replaces it, so a second run() with nothing new served means the server's answer
 * is unchanged.
 */
#include "sync/AppInfos.h"

#include "ListingTestSupport.h"

#include "connect/ASCError.h"
#include "platform/Clock.h"
#include "store/Entities.h"
#include "sync/Listings.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::appInfo;
using test::appInfoLocalization;

const QString kApp = QStringLiteral("1001");

// Noon UTC is the default because it falls on the same date in the Pacific day: 12:00 UTC on May 1
// is 05:00 there, so history rows carry the day passed in.
QDateTime at(int day, int hour = 12)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0), Qt::UTC);
}

class AppInfosTest : public test::PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        setTime(at(1));
    }
    void TearDown() override
    {
        // The installed clock captures this fixture, so it must be removed before the fixture is
        // destroyed.
        setClockForTesting({});
        PipelineTest::TearDown();
    }

    void setTime(const QDateTime& now)
    {
        m_now = now;
        setClockForTesting([this] { return m_now; });
    }

    // The app-info phase as every listing read ends: after the versions, caches written.
    void run() { fetchListings(kApp, {}, client(), *context, settings, true, false); }

    // One live app info with the given categories and titles.
    void serveLive(const QString& primary, const QString& secondary, const QJsonArray& titles = {})
    {
        // The id "info-live" ties the two replies together: the localizations path is built from
        // the id in the app-info answer. With the default empty titles, a run adds no snapshots.
        reply(test::appInfosPath(kApp), {appInfo("info-live", "READY_FOR_DISTRIBUTION", primary, secondary)});
        reply(test::appInfoLocalizationsPath("info-live"), titles);
    }

    // Rows are oldest first, each holding the Pacific day, the primary and the secondary category,
    // with an empty string for no secondary.
    QList<QStringList> history() { return readCategoryHistory(Settings()).value(kApp); }

    std::vector<std::shared_ptr<AppInfoSnapshot>> snapshots()
    {
        // Sorting by locale fixes the indexes: with de-DE and en-US present, [0] is German and [1]
        // is English.
        return context->fetch(Query<AppInfoSnapshot>().orderBy(&AppInfoSnapshot::locale));
    }

    QDateTime m_now;
};

TEST_F(AppInfosTest, CategoryHistoryGrowsOnlyOnAChange)
{
    serveLive("PHOTO_AND_VIDEO", "");
    run();
    EXPECT_EQ(readAppCategories(Settings()).value(kApp), (QStringList{"PHOTO_AND_VIDEO", ""}));
    EXPECT_EQ(history(), (QList<QStringList>{{"2024-05-01", "PHOTO_AND_VIDEO", ""}}));

    setTime(at(2));
    run(); // unchanged
    EXPECT_EQ(history().size(), 1);

    // Midnight UTC on the 4th is still the 3rd in the Pacific day.
    setTime(at(4, 0));
    serveLive("PHOTO_AND_VIDEO", "LIFESTYLE");
    run(); // changed
    // One hour later is 18:00 on the 3rd in the Pacific day, so both changes share a date. The
    // third row still appears although it repeats the first row's pair: a pair is compared with
    // the latest one, and neither the day nor older rows suppress it.
    setTime(at(4, 1));
    serveLive("PHOTO_AND_VIDEO", "");
    run(); // changed back, the same day
    EXPECT_EQ(history(), (QList<QStringList>{{"2024-05-01", "PHOTO_AND_VIDEO", ""},
                                             {"2024-05-03", "PHOTO_AND_VIDEO", "LIFESTYLE"},
                                             {"2024-05-03", "PHOTO_AND_VIDEO", ""}}));
    EXPECT_EQ(readAppCategories(Settings()).value(kApp), (QStringList{"PHOTO_AND_VIDEO", ""}));
}

TEST_F(AppInfosTest, ASnapshotIsAddedOnlyWhenANameOrSubtitleChanges)
{
    serveLive("GAMES", "", {appInfoLocalization("l1", "en-US", "Tally", "Count things"),
                            appInfoLocalization("l2", "de-DE", "Tally", "Dinge zählen")});
    run();
    context->save();
    ASSERT_EQ(snapshots().size(), 2u);
    EXPECT_EQ(snapshots()[1]->firstSeen, at(1));

    setTime(at(2));
    run();
    EXPECT_EQ(snapshots().size(), 2u);

    setTime(at(3));
    // Only the English subtitle differs, so one locale gets a new row and the German one does not.
    serveLive("GAMES", "", {appInfoLocalization("l1", "en-US", "Tally", "Count anything"),
                            appInfoLocalization("l2", "de-DE", "Tally", "Dinge zählen")});
    run();
    // A change adds a row and leaves the old one in place, so ordering by firstSeen puts day 1 at
    // [0] and day 3 at [1].
    const auto rows = context->fetch(Query<AppInfoSnapshot>()
                                         .where(&AppInfoSnapshot::locale, QStringLiteral("en-US"))
                                         .orderBy(&AppInfoSnapshot::firstSeen));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->subtitle, "Count anything");
    EXPECT_EQ(rows[1]->appleID, kApp);
    EXPECT_EQ(rows[1]->firstSeen, at(3));
    EXPECT_EQ(snapshots().size(), 3u);
}

TEST_F(AppInfosTest, TwoLiveAppInfosWithTheSameTitleGiveOneSnapshot)
{
    // Both states count as live, so each info goes through the category and snapshot steps.
    reply(test::appInfosPath(kApp), {appInfo("info-a", "READY_FOR_SALE", "GAMES", ""),
                                     appInfo("info-b", "READY_FOR_DISTRIBUTION", "GAMES", "PUZZLE")});
    reply(test::appInfoLocalizationsPath("info-a"), {appInfoLocalization("la", "en-US", "Tally", "Count")});
    reply(test::appInfoLocalizationsPath("info-b"), {appInfoLocalization("lb", "en-US", "Tally", "Count")});

    run();

    // The second info has to be matched against the row added earlier in the same run, before the
    // test saves the context.
    EXPECT_EQ(snapshots().size(), 1u);
    // Both were processed in order: the later pair is the app's, and each one changed the history.
    EXPECT_EQ(readAppCategories(Settings()).value(kApp), (QStringList{"GAMES", "PUZZLE"}));
    EXPECT_EQ(history().size(), 2);
}

TEST_F(AppInfosTest, DraftsFollowTheAppInfoInPreparation)
{
    reply(test::appInfosPath(kApp), {appInfo("info-live", "READY_FOR_SALE", "GAMES", ""),
                                     appInfo("info-next", "PREPARE_FOR_SUBMISSION", "GAMES", "PUZZLE")});
    // The live info has no titles, so a snapshot found below could come only from the draft.
    reply(test::appInfoLocalizationsPath("info-live"), {});
    reply(test::appInfoLocalizationsPath("info-next"),
          {appInfoLocalization("n1", "en-US", "Tally 2", "Count more"), appInfoLocalization("n2", "fr-FR", "Tally", "")});
    // Seeds another app's entry, shaped as app, then locale, then name and subtitle. It must
    // survive each run, which shows that only this app's entry is replaced or removed.
    settings.setValue(kDraftTitlesKey, QVariantMap{{"other", QVariantMap{{"en-US", QVariantList{"Other", ""}}}}});
    run();
    EXPECT_EQ(readDraftCategories(Settings()).value(kApp), (QStringList{"GAMES", "PUZZLE"}));
    const DraftTitles titles = readDraftTitles(Settings());
    EXPECT_EQ(titles.value(kApp).value("en-US"), (QStringList{"Tally 2", "Count more"}));
    EXPECT_EQ(titles.value(kApp).value("fr-FR"), (QStringList{"Tally", ""}));
    EXPECT_TRUE(titles.contains("other"));
    // Titles in preparation are no history.
    EXPECT_TRUE(snapshots().empty());

    // In preparation but without localizations: the titles go, the categories stay.
    reply(test::appInfoLocalizationsPath("info-next"), {});
    run();
    EXPECT_FALSE(readDraftTitles(Settings()).contains(kApp));
    EXPECT_EQ(readDraftCategories(Settings()).value(kApp), (QStringList{"GAMES", "PUZZLE"}));

    // Nothing in preparation any more: both go, other apps' entries stay.
    serveLive("GAMES", "");
    run();
    EXPECT_FALSE(readDraftTitles(Settings()).contains(kApp));
    EXPECT_FALSE(readDraftCategories(Settings()).contains(kApp));
    EXPECT_TRUE(readDraftTitles(Settings()).contains("other"));
}

TEST_F(AppInfosTest, AnEmptyAnswerRemovesTheDraftsAndKeepsTheLiveCategories)
{
    reply(test::appInfosPath(kApp), {appInfo("info-live", "READY_FOR_SALE", "GAMES", ""),
                                     appInfo("info-next", "PREPARE_FOR_SUBMISSION", "BOOKS", "")});
    reply(test::appInfoLocalizationsPath("info-live"), {});
    reply(test::appInfoLocalizationsPath("info-next"), {appInfoLocalization("n1", "en-US", "Tally", "")});
    run();

    // An empty list is a successful answer, so it clears the drafts, unlike the failed page in the
    // next test. It is not taken as a change of the live categories, and the history keeps its
    // single GAMES row.
    reply(test::appInfosPath(kApp), {});
    run();

    EXPECT_FALSE(readDraftTitles(Settings()).contains(kApp));
    EXPECT_FALSE(readDraftCategories(Settings()).contains(kApp));
    EXPECT_EQ(readAppCategories(Settings()).value(kApp), (QStringList{"GAMES", ""}));
    EXPECT_EQ(history().size(), 1);
}

TEST_F(AppInfosTest, AFailedLocalizationsPageKeepsTheDraftsAndThrows)
{
    reply(test::appInfosPath(kApp), {appInfo("info-next", "PREPARE_FOR_SUBMISSION", "BOOKS", ""),
                                     appInfo("info-live", "READY_FOR_SALE", "GAMES", "")});
    reply(test::appInfoLocalizationsPath("info-next"), {appInfoLocalization("n1", "en-US", "Tally", "")});
    reply(test::appInfoLocalizationsPath("info-live"), {});
    run();

    // The live info now comes first, so the failure strikes before the draft is reached. Its new
    // category PUZZLE is written before its localizations are requested, which gives the second
    // history row after GAMES.
    reply(test::appInfosPath(kApp), {appInfo("info-live", "READY_FOR_SALE", "PUZZLE", ""),
                                     appInfo("info-next", "PREPARE_FOR_SUBMISSION", "BOOKS", "")});
    server.on(test::appInfoLocalizationsPath("info-live")).reply(404);
    EXPECT_THROW(run(), ASCError);

    // What was written for the live info before the failure stays; the drafts keep their values.
    EXPECT_EQ(readAppCategories(Settings()).value(kApp), (QStringList{"PUZZLE", ""}));
    EXPECT_EQ(history().size(), 2);
    // Clearing the old drafts at the start of the run would lose them here, since the exception
    // comes before info-next is read again.
    EXPECT_EQ(readDraftTitles(Settings()).value(kApp).value("en-US"), (QStringList{"Tally", ""}));
    EXPECT_EQ(readDraftCategories(Settings()).value(kApp), (QStringList{"BOOKS", ""}));
    // The listing caches are written on the error exit too.
    EXPECT_TRUE(Settings().contains(kListingURLsKey));
}

} // namespace
} // namespace qf
