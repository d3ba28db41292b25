/*
 * Checks what the ratings tool reports from stored rating snapshots and breakdowns by country. The
 * helpers add rows, then ratings runs the tool and returns its object, and onlyApp narrows that to
 * app "100". The reported period ends on the newest snapshot's day and not on today's date. Within
 * it, "start" is the standing on the first day, "changes" lists later days that moved, and "now"
 * is the newest snapshot.
 */
#include "StoreToolHarness.h"

namespace qf {
namespace {

using namespace test;

class RatingsToolTest : public StoreToolFixture
{
protected:
    void snapshot(const QString& day, double average, qint64 count, const QString& appleID = "100")
    {
        add<RatingSnapshot>(appleID, day, average, count);
    }
    // The count and the sum of stars are two separate rows, and the tool's average is one divided
    // by the other. Passing no stars leaves the second row out.
    void country(const QString& day, const QString& code, qint64 count, std::optional<qint64> stars,
                 const QString& appleID = "100")
    {
        add<DailyBreakdown>(appleID, day, "ratings.territory", code, count);
        if (stars)
            add<DailyBreakdown>(appleID, day, "ratingStars.territory", code, *stars);
    }
    // Without an app the tool reports on all that have snapshots.
    QJsonObject ratings(const QJsonObject& arguments = {}, const std::optional<QString>& app = std::nullopt)
    {
        return run(MCP::ratingsTool, arguments, app).object;
    }
    // The size check is an EXPECT because gtest's ASSERT macros need a function that returns void.
    QJsonObject onlyApp(const QJsonObject& arguments = {})
    {
        const QJsonArray apps = ratings(arguments, "100").value("apps").toArray();
        EXPECT_EQ(apps.size(), 1);
        return apps.first().toObject();
    }
};

TEST_F(RatingsToolTest, OneSnapshotIsBothNowAndStart)
{
    snapshot("2024-06-10", 4.256, 12);
    const QJsonObject result = ratings({}, "100");
    // The default period is 90 days with both ends counted: 19 in March, 30 in April, 31 in May
    // and 10 in June.
    EXPECT_EQ(result.value("period").toObject(), (QJsonObject{{"from", "2024-03-13"}, {"to", "2024-06-10"}}));
    EXPECT_EQ(result.value("note").toString(),
              "Averages include star-only ratings. Apple keeps no history: it starts with Quillfen's first sync.");
    const QJsonObject app = result.value("apps").toArray().first().toObject();
    EXPECT_EQ(app.value("now").toObject(), (QJsonObject{{"day", "2024-06-10"}, {"average", 4.26}, {"count", 12}}));
    EXPECT_EQ(app.value("start"), app.value("now"));
    EXPECT_EQ(app.value("changes").toArray(), QJsonArray());
    EXPECT_EQ(app.value("by_country").toArray(), QJsonArray());
    // No app record was added, so the ID stands in for the name.
    EXPECT_EQ(app.value("name"), "100");
}

TEST_F(RatingsToolTest, TheStartIsTheSnapshotStandingOnTheFirstDay)
{
    // The count grows by one a day, so each day after the start is a change. The day is padded to
    // two digits to keep the date format.
    for (int day = 1; day <= 10; ++day)
        snapshot(QString("2024-06-%1").arg(day, 2, 10, QChar('0')), 4.0, 100 + day);
    // Five days ending on June 10 begin on June 6. That day is the start and so isn't listed as a
    // change as well.
    QJsonObject app = onlyApp({{"days", 5}});
    EXPECT_EQ(app.value("start").toObject().value("day"), "2024-06-06");
    EXPECT_EQ(fieldsOf(app.value("changes"), "day"), QStringList({"2024-06-07", "2024-06-08", "2024-06-09", "2024-06-10"}));
    EXPECT_EQ(app.value("now").toObject().value("day"), "2024-06-10");

    // Without a snapshot on the first day, the last one before it stands.
    context->deleteAll(Query<RatingSnapshot>().where(&RatingSnapshot::day, "2024-06-06"));
    // The start may lie before the period, but the changes still cover just the days inside it
    // after the first, June 7 to 10.
    app = onlyApp({{"days", 5}});
    EXPECT_EQ(app.value("start").toObject().value("day"), "2024-06-05");
    EXPECT_EQ(app.value("changes").toArray().size(), 4);
}

TEST_F(RatingsToolTest, AHistoryStartingInsideThePeriodStartsAtItsOldest)
{
    snapshot("2024-06-08", 4.0, 10);
    snapshot("2024-06-09", 4.0, 11);
    // The default period reaches back to March, long before the oldest snapshot, so that snapshot
    // becomes the start.
    const QJsonObject app = onlyApp();
    EXPECT_EQ(app.value("start").toObject().value("day"), "2024-06-08");
    EXPECT_EQ(fieldsOf(app.value("changes"), "day"), QStringList({"2024-06-09"}));
}

TEST_F(RatingsToolTest, ChangesNeedACountOrAMoveOfAtLeastHalfACent)
{
    // Moves are not measured from the day before: 4.503 is 0.002 from 4.501 and is skipped, then
    // 4.506 is 0.005 from 4.501 and counts, though it is just 0.003 from its neighbour. The exact
    // cases matter because such differences can land slightly off 0.005 in floating point.
    const struct
    {
        const char* name;
        std::vector<std::pair<double, qint64>> days;
        QStringList changes;
    } cases[] = {
        {"small moves add up", {{4.501, 7}, {4.503, 7}, {4.506, 7}}, {"2024-06-03"}},
        {"a count", {{4.5, 100}, {4.5, 100}, {4.5, 101}}, {"2024-06-03"}},
        {"exactly 0.005 up", {{4.0, 5}, {4.005, 5}}, {"2024-06-02"}},
        {"exactly 0.005 down", {{4.7, 5}, {4.695, 5}}, {"2024-06-02"}},
        {"just under", {{4.0, 5}, {4.0049, 5}}, {}},
    };
    for (const auto& c : cases) {
        // The cases share one store, so the snapshots of the last case must go first.
        context->deleteAll(Query<RatingSnapshot>());
        for (size_t i = 0; i < c.days.size(); ++i)
            snapshot(dayAfter("2024-06-01", qint64(i)), c.days[i].first, c.days[i].second);
        EXPECT_EQ(fieldsOf(onlyApp().value("changes"), "day"), c.changes) << c.name;
    }
}

TEST_F(RatingsToolTest, KeepsTheNewestSixtyChanges)
{
    // The first of the 75 days is the start, which leaves 74 changes. The newest 60 of them are
    // those at offsets 15 to 74.
    for (int i = 0; i < 75; ++i)
        snapshot(dayAfter("2024-01-01", i), 4.0, 100 + i);
    const QStringList changes = fieldsOf(onlyApp().value("changes"), "day");
    ASSERT_EQ(changes.size(), 60);
    EXPECT_EQ(changes.first(), dayAfter("2024-01-01", 15));
    EXPECT_EQ(changes.last(), dayAfter("2024-01-01", 74));
}

TEST_F(RatingsToolTest, CountriesComeFromTheNewestBreakdownDay)
{
    snapshot("2024-06-10", 4.5, 1000);
    country("2024-06-01", "JP", 999, 4995); // an older day: not read
    // The codes run from AA to AZ and on to BN, with counts from 100 to 139 and four stars for
    // each rating.
    for (int i = 0; i < 40; ++i) {
        const QString code = QString(QChar('A' + i / 26)) + QChar('A' + i % 26);
        country("2024-06-05", code, 100 + i, (100 + i) * 4);
    }
    country("2024-06-05", "ZZ", 0, 0);
    country("2024-06-05", "ZY", 139, std::nullopt); // ties with BN, sorts after it
    const QJsonArray countries = onlyApp().value("by_country").toArray();
    // With ZY there are 41 countries that have ratings, cut to 30 by falling count. BN and ZY
    // share 139, so place 29 holds offset 11, which is AL. ZZ has a count of 0 and is left out.
    ASSERT_EQ(countries.size(), 30);
    EXPECT_EQ(countries[0].toObject(), (QJsonObject{{"country", "BN"}, {"count", 139}, {"average", 4}}));
    // A country without a row of stars is still listed, with an average of 0.
    EXPECT_EQ(countries[1].toObject(), (QJsonObject{{"country", "ZY"}, {"count", 139}, {"average", 0}}));
    EXPECT_EQ(countries[29].toObject().value("country"), "AL");
    EXPECT_FALSE(fieldsOf(countries, "country").contains("JP"));
    EXPECT_FALSE(fieldsOf(countries, "country").contains("ZZ"));
}

TEST_F(RatingsToolTest, AllAppsShareOneWindowAndSortByName)
{
    addApp("300", "Beta");
    addApp("200", "alpha");
    snapshot("2024-06-10", 4.0, 10, "300");
    snapshot("2024-05-01", 3.0, 10, "200");
    snapshot("2024-06-20", 5.0, 10, "100"); // no name: listed by its ID
    // The newest snapshot of any app sets the shared end, June 20, and 30 days back from there
    // start on May 22.
    const QJsonObject result = ratings({{"days", 30}});
    EXPECT_EQ(result.value("period").toObject(), (QJsonObject{{"from", "2024-05-22"}, {"to", "2024-06-20"}}));
    // Names sort by character code: digits, then capitals, then small letters, so Beta comes
    // before alpha.
    EXPECT_EQ(fieldsOf(result.value("apps"), "name"), QStringList({"100", "Beta", "alpha"}));
    EXPECT_EQ(fieldsOf(result.value("apps"), "app_id"), QStringList({"100", "300", "200"}));
    const QJsonObject alpha = result.value("apps").toArray()[2].toObject();
    EXPECT_EQ(alpha.value("start").toObject().value("day"), "2024-05-01");

    // An app without snapshots has none to show, whatever the others have.
    addApp("400", "Empty");
    EXPECT_EQ(ratings({}, "400"), (QJsonObject{{"note", "No ratings saved yet: Quillfen reads them on each sync."}}));
}

} // namespace
} // namespace qf
