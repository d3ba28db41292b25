/*
 * Tests the rules behind the releases list without building a widget: which reviews belong to a
 * release, how its daily averages and their change are worded, and what the cells of its row say.
 * releaseReviews hands each release the reviews written while it was live; releaseAverages and
 * releaseRow turn one event into text; releaseRows does so for a list and picks out the app's
 * reviews on the way. The builders here fill in just the fields these rules read, and the tests
 * set the rest.
 */
#include "dashboard/lifetime/ReleasesList.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("100");
const QString kDash = QStringLiteral("\u2013");

// The id doubles as the version, which is why the row for "2.1" has a tooltip that names 2.1.
ReleaseEvent release(const QString& id, const QString& liveDay, const QString& appleID = kApp)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = appleID;
    event.version = id;
    event.liveDay = liveDay;
    return event;
}

std::shared_ptr<CustomerReview> review(const QString& day, qint64 rating = 5, const QString& appleID = kApp)
{
    return std::make_shared<CustomerReview>(QStringLiteral("r-") + day, appleID, day, rating, QStringLiteral("USA"),
                                            QStringLiteral("Title"), QStringLiteral("Body"));
}

// Turns the question round: releaseReviews lists the reviews of a release, while this asks every
// release in turn and returns the ids of those that kept the given review, in the order of the
// events. The search compares pointers, so the review must be the same object that is in the list,
// not an equal copy.
QStringList ids(const QList<ReleaseEvent>& events, const Rows<CustomerReview>& reviews,
                const std::shared_ptr<CustomerReview>& one)
{
    QStringList owners;
    for (const ReleaseEvent& event : events) {
        const Rows<CustomerReview> kept = releaseReviews(event, events, reviews);
        if (std::find(kept.begin(), kept.end(), one) != kept.end())
            owners.append(event.id);
    }
    return owners;
}

TEST(ReleaseReviewsTest, EachReviewBelongsToTheReleasesLiveWhenItWasWritten)
{
    // Newest first, as the derived value lists them, with another app's later release between.
    const QList<ReleaseEvent> events{release(QStringLiteral("B"), QStringLiteral("2025-05-20")),
                                     release(QStringLiteral("other"), QStringLiteral("2025-05-10"), QStringLiteral("200")),
                                     release(QStringLiteral("C"), QStringLiteral("2025-05-20")),
                                     release(QStringLiteral("A"), QStringLiteral("2025-05-01"))};
    struct Case
    {
        const char* day;
        QStringList owners;
    };
    // A is live from May 1 through May 19, up to the day before the app's next release. B and C
    // went live on the same day and share what follows, with no end. The other app's release of
    // May 10 must not cut A short, or the May 19 review would lose its owner. A review from before
    // the first release belongs to none.
    const Case cases[] = {
        {"2025-05-01", {QStringLiteral("A")}},
        {"2025-05-19", {QStringLiteral("A")}},
        {"2025-05-20", {QStringLiteral("B"), QStringLiteral("C")}},
        {"2025-06-14", {QStringLiteral("B"), QStringLiteral("C")}},
        {"2025-04-30", {}},
    };
    Rows<CustomerReview> reviews;
    for (const Case& c : cases)
        reviews.push_back(review(QString::fromLatin1(c.day)));
    // Added after the loop so that reviews[i] still matches cases[i].
    reviews.push_back(review(QStringLiteral("2025-05-19"), 1, QStringLiteral("200")));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].day);
        EXPECT_EQ(ids(events, reviews, reviews[i]), cases[i].owners);
    }
    // The next live day is found among all the app's releases, not only those listed.
    const Rows<CustomerReview> newestAlone = releaseReviews(events.last(), events, reviews);
    // A keeps the reviews of May 1 and May 19; the other app's review of May 19 is not counted,
    // and those from May 20 on go to B and C.
    EXPECT_EQ(newestAlone.size(), 2u);
}

TEST(ReleaseRowTest, AveragesShowTheChangeInItsColour)
{
    struct Case
    {
        double before;
        double after;
        const char* text;
        std::optional<QString> change;
        bool good;
        bool dataStart = false;
        bool neutral = false;
    };
    // A change needs something to start from: from zero it reads New, unless the data starts there
    // or nothing follows either. Otherwise it is the difference over the earlier figure: 4 to 3 is
    // -25%, and 213 to 212 is about -0.47%, which rounds to zero.
    const Case cases[] = {
        {0, 3.5, "0.0 \u2192 3.5 downloads", QStringLiteral("New"), true},
        // Already on sale where the data starts: nothing before, nothing new.
        {0, 7.7, "\u2013 \u2192 7.7 downloads", std::nullopt, true, true},
        {0, 0, "0.0 \u2192 0.0 downloads", std::nullopt, true},
        {4, 3, "4.0 \u2192 3.0 downloads", QStringLiteral("-25%"), false},
        {2, 2, "2.0 \u2192 2.0 downloads", QStringLiteral("+0%"), true, false, true},
        // A fall too small to show reads +0%, in neither colour.
        {213, 212, "213.0 \u2192 212.0 downloads", QStringLiteral("+0%"), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReleaseEvent event = release(QStringLiteral("e"), QStringLiteral("2025-05-01"));
        event.beforePerDay = c.before;
        event.afterPerDay = c.after;
        event.dataStart = c.dataStart;
        const ReleaseAverages averages = releaseAverages(event, kUS);
        // The expected texts are narrow literals with an arrow or dash in them, so they have to be
        // read as UTF-8.
        EXPECT_EQ(averages.text, QString::fromUtf8(c.text));
        EXPECT_EQ(averages.change, c.change);
        // The two colour flags matter only beside a change, so the rows without one are not held
        // to them.
        if (c.change) {
            EXPECT_EQ(averages.good, c.good);
            EXPECT_EQ(averages.neutral, c.neutral);
        }
    }
}

TEST(ReleaseRowTest, CellsFollowMoneyReviewsAndSwing)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const MoneyFormat dollars = moneyFormatter(QStringLiteral("USD"), kUS);
    // One event is altered step by step from here, so the order counts: later checks rely on the
    // swing, proceeds and start flag left by earlier ones.
    ReleaseEvent event = release(QStringLiteral("2.1"), QStringLiteral("2025-05-01"));
    event.verdict = Verdict::improved;

    // Without a money format the row has no proceeds at all and one cell fewer. With a format but
    // no proceeds in the event, as in the next row, the cell is there and shows a dash.
    const ReleaseRow free = releaseRow(event, std::nullopt, {}, kUS);
    EXPECT_EQ(free.cellCount(), 6);
    EXPECT_FALSE(free.proceeds);
    EXPECT_EQ(free.reviews, kDash);
    EXPECT_EQ(free.swing, QString());
    EXPECT_EQ(free.liveDate, QStringLiteral("May 1"));
    EXPECT_EQ(free.toolTip, QStringLiteral("Open 2.1 in Summary"));

    const ReleaseRow noProceeds = releaseRow(event, dollars, {}, kUS);
    EXPECT_EQ(noProceeds.cellCount(), 7);
    EXPECT_EQ(noProceeds.proceeds, kDash);

    event.proceeds = BeforeAfter<double>{1.5, 20};
    event.swing = Swing{30, 40, Swing::Shape::fading, {}};
    const ReleaseRow money =
        releaseRow(event, dollars, {review(QStringLiteral("2025-05-02"), 4), review(QStringLiteral("2025-05-03"), 4),
                                    review(QStringLiteral("2025-05-04"), 5)},
                   kUS);
    EXPECT_EQ(money.proceeds, QStringLiteral("$1.50 \u2192 $20.00"));
    // The average is (4 + 4 + 5) / 3, about 4.33, shown to one decimal.
    EXPECT_EQ(money.reviews, QStringLiteral("3 reviews, average 4.3\u2605"));
    EXPECT_EQ(money.swing, QStringLiteral("Within normal swings \u00b7 fading"));

    // Against the same 40, a 30 read as within normal swings and a 39 reads as unusual; the shape
    // supplies the word after the dot.
    event.swing = Swing{39, 40, Swing::Shape::spike, {}};
    EXPECT_EQ(releaseRow(event, dollars, {}, kUS).swing, QStringLiteral("Unusual \u00b7 spike"));

    // Where the data starts the money has no before, as the downloads have none.
    event.proceeds = BeforeAfter<double>{0, 17.31};
    event.dataStart = true;
    EXPECT_EQ(releaseRow(event, dollars, {}, kUS).proceeds, QStringLiteral("\u2013 \u2192 $17.31"));

    // The converted part of money that left sales out names them; so does "–" when nothing converted.
    event.dataStart = false;
    event.unconverted = {QStringLiteral("EUR"), QStringLiteral("TWD")};
    EXPECT_EQ(releaseRow(event, dollars, {}, kUS).proceeds,
              QStringLiteral("$0.00 \u2192 $17.31\nleaves out EUR, TWD"));
    event.proceeds.reset();
    EXPECT_EQ(releaseRow(event, dollars, {}, kUS).proceeds, kDash + QStringLiteral("\nleaves out EUR, TWD"));
}

TEST(ReleaseRowTest, RowsKeepTheEventsOrderAndOnlyTheAppsReviews)
{
    const QList<ReleaseEvent> events{release(QStringLiteral("2.0"), QStringLiteral("2025-05-20")),
                                     release(QStringLiteral("1.0"), QStringLiteral("2025-05-01"))};
    // The second review falls in the time of 2.0 but belongs to another app. Were it counted, that
    // row would speak of two reviews with an average of 2.
    const Rows<CustomerReview> reviews{review(QStringLiteral("2025-05-21"), 3),
                                       review(QStringLiteral("2025-05-21"), 1, QStringLiteral("200")),
                                       review(QStringLiteral("2025-05-02"), 5)};
    const QList<ReleaseRow> rows = releaseRows(kApp, events, std::nullopt, events, reviews, kUS);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, QStringLiteral("2.0"));
    // A single review shows its own rating as a whole number, without the word average.
    EXPECT_EQ(rows[0].reviews, QStringLiteral("1 review, 3\u2605"));
    EXPECT_EQ(rows[1].reviews, QStringLiteral("1 review, 5\u2605"));
}

} // namespace
} // namespace qf
