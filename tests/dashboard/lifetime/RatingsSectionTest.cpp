/*
 * Tests how one app's written reviews, rating snapshots and per-country breakdowns combine into
 * the lifetime page's ratings section. Small builders make the rows, and the model helper passes
 * them to ratingsModel with the same app and locale, so a test names just the inputs it varies. An
 * unset result means there is no section. The last test puts the same kinds of rows into the
 * dashboard state, builds the widget from it and checks which review sheet its buttons ask for.
 */
#include "dashboard/lifetime/RatingsSection.h"

#include "LifetimeFixtures.h"
#include "dashboard/DashboardState.h"
#include "dashboard/sheets/ReviewRow.h"
#include "dashboard/support/PageFixture.h"
#include "rules/FreeAndRatings.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "support/TestClock.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
// The builders use this app unless told otherwise, and model() asks for it, so rows made with
// another id stand for a different app.
const QString kApp = QStringLiteral("100");

std::shared_ptr<CustomerReview> review(const QString& id, const QString& day, qint64 rating,
                                       const QString& territory = QStringLiteral("US"),
                                       const QString& appleID = kApp)
{
    return std::make_shared<CustomerReview>(id, appleID, day, rating, territory,
                                            QStringLiteral("Title ") + id, QStringLiteral("Body"));
}

// The rows run newest first from June 14 back by a day each: six of them end on June 9. From the
// fifteenth row on the text is no real day, so a larger n suits checks of counts alone.
Rows<CustomerReview> reviews(int n, const QString& territory = QStringLiteral("US"))
{
    Rows<CustomerReview> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(review(QString::number(i),
                              QStringLiteral("2025-06-%1").arg(14 - i, 2, 10, QLatin1Char('0')), 5,
                              territory));
    return rows;
}

std::shared_ptr<RatingSnapshot> snapshot(const QString& day, double average, qint64 count,
                                         const QString& appleID = kApp)
{
    return std::make_shared<RatingSnapshot>(appleID, day, average, count);
}

// Two kinds of row share one type: by default the number of ratings in a territory, with stars set
// the sum of their stars. A country's average needs both: 45 stars over 10 ratings is 4.5.
std::shared_ptr<DailyBreakdown> rating(const QString& day, const QString& key, qint64 count,
                                       bool stars = false)
{
    return std::make_shared<DailyBreakdown>(
        kApp, day, stars ? QStringLiteral("ratingStars.territory") : QStringLiteral("ratings.territory"), key,
        count);
}

std::optional<RatingsModel> model(const Rows<CustomerReview>& reviewRows,
                                  const Rows<RatingSnapshot>& snapshots,
                                  const Rows<DailyBreakdown>& countries = {},
                                  const QList<QPair<QString, QString>>& releases = {})
{
    return ratingsModel(kApp, reviewRows, snapshots, countries, releases, kUS);
}

TEST(RatingsModelTest, TheSectionShowsWithReviewsOrCountedRatings)
{
    EXPECT_FALSE(model({}, {}));
    // A snapshot that counts zero ratings is the same as having none.
    EXPECT_FALSE(model({}, {snapshot("2025-06-01", 0, 0)}));
    // Another app's rows count for nothing here.
    EXPECT_FALSE(model({review("x", "2025-06-01", 5, "US", "999")}, {snapshot("2025-06-01", 4, 10, "999")}));

    const Rows<CustomerReview> three{review("a", "2025-06-03", 5), review("b", "2025-06-02", 3),
                                     review("c", "2025-06-01", 4)};
    const auto summary = model(three, {});
    ASSERT_TRUE(summary);
    // With no snapshot to give an average, the line falls back to a summary of the written
    // reviews, taken in the order of the rows.
    EXPECT_EQ(summary->line, reviewSummaryLine({5, 3, 4}, kUS));
    EXPECT_FALSE(summary->growth);
    EXPECT_FALSE(summary->countries);
}

TEST(RatingsModelTest, TheRatingLineAndItsGrowth)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    struct Case
    {
        Rows<RatingSnapshot> snapshots;
        QString line;
        std::optional<QString> growth;
    };
    // The line takes average and count from the later snapshot, and the growth is the difference
    // from the earlier one: 1,234 - 1,200 = 34, dated by the earlier day. A single snapshot has
    // nothing to compare with, and a fall such as 50 to 48 is left out, not shown as a negative
    // growth.
    const QList<Case> cases{
        {{snapshot("2025-06-01", 4.4, 1200), snapshot("2025-06-14", 4.46, 1234)},
         "4.5\u2605 from 1,234 ratings, 3 written",
         "\u00b7 +34 since Jun 1"},
        // Counts of a thousand and more are grouped, as on the rest of the page.
        {{snapshot("2025-05-01", 4.2, 1), snapshot("2025-06-14", 4.2, 2049)},
         "4.2\u2605 from 2,049 ratings, 3 written",
         "\u00b7 +2,048 since May 1"},
        {{snapshot("2025-06-14", 5, 1)}, "5.0\u2605 from 1 rating, 3 written", std::nullopt},
        {{snapshot("2025-06-01", 4, 50), snapshot("2025-06-14", 4, 48)},
         "4.0\u2605 from 48 ratings, 3 written",
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = model(reviews(3), c.snapshots);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->line, c.line);
        EXPECT_EQ(value->growth, c.growth);
    }
}

TEST(RatingsModelTest, CountriesOfTheLatestDayByCountThenCode)
{
    // June 14 is the latest day, so JP drops out although its count is the largest. FR has a count
    // of zero and drops out too. DE and US tie at 10 and are put in order by code.
    const Rows<DailyBreakdown> rows{
        rating("2025-06-14", "US", 10), rating("2025-06-14", "US", 45, true),  rating("2025-06-14", "DE", 10),
        rating("2025-06-14", "GB", 5),  rating("2025-06-14", "GB", 20, true),  rating("2025-06-14", "FR", 0),
        rating("2025-06-10", "JP", 90), rating("2025-06-10", "JP", 400, true),
    };
    Rows<CustomerReview> written = reviews(2, QStringLiteral("US"));
    const auto value = model(written, {}, rows);
    ASSERT_TRUE(value && value->countries);
    QStringList keys;
    QStringList averages;
    for (const CountryRating& row : *value->countries) {
        keys.append(row.key);
        averages.append(row.average);
    }
    EXPECT_EQ(keys, (QStringList{"DE", "US", "GB"}));
    // DE has ratings but no star row and so averages 0.0; GB comes to 20 / 5 = 4.0.
    EXPECT_EQ(averages, (QStringList{"0.0\u2605", "4.5\u2605", "4.0\u2605"}));
    EXPECT_EQ(value->countries->at(0).written, 0);
    EXPECT_EQ(value->countries->at(1).written, 2);
    EXPECT_TRUE(value->countries->at(1).country.endsWith(QStringLiteral(" United States")));

    // Countries with written reviews and no ratings that day follow, most reviews first, so
    // that the Written column adds up to the reviews the rating line counts.
    for (const QString& territory : {QStringLiteral("SE"), QStringLiteral("NO"), QStringLiteral("NO")})
        written.push_back(review(QStringLiteral("w") + QString::number(written.size()), "2025-06-02", 4, territory));
    const auto all = model(written, {}, rows);
    ASSERT_TRUE(all && all->countries);
    keys.clear();
    qint64 sum = 0;
    for (const CountryRating& row : *all->countries) {
        keys.append(row.key);
        sum += row.written;
    }
    EXPECT_EQ(keys, (QStringList{"DE", "US", "GB", "NO", "SE"}));
    // The written column adds up as 0 + 2 + 0 + 2 + 1 = 5, the two US reviews and the three added
    // here.
    EXPECT_EQ(sum, all->reviewCount);
    EXPECT_EQ(all->countries->at(3).written, 2);
    EXPECT_EQ(all->countries->at(3).count, QStringLiteral("\u2013"));
    EXPECT_EQ(all->countries->at(3).average, QStringLiteral("\u2013"));

    // A latest day of star rows alone leaves the header row by itself, with the countries of
    // written reviews under it when there are any.
    const Rows<DailyBreakdown> starsOnly{rating("2025-06-15", "US", 45, true), rating("2025-06-14", "US", 10)};
    // The snapshot is there because, without written reviews or counted ratings, there would be no
    // model to look into. The list is set but empty, which differs from the unset one when there
    // is no breakdown at all.
    const auto header = model({}, {snapshot("2025-06-14", 4, 10)}, starsOnly);
    ASSERT_TRUE(header && header->countries);
    EXPECT_TRUE(header->countries->isEmpty());
    const auto writtenOnly = model(written, {}, starsOnly);
    ASSERT_TRUE(writtenOnly && writtenOnly->countries);
    keys.clear();
    for (const CountryRating& row : *writtenOnly->countries)
        keys.append(row.key);
    // NO and US both have two written reviews and are ordered by code; SE follows with one.
    EXPECT_EQ(keys, (QStringList{"NO", "US", "SE"}));
}

TEST(RatingsModelTest, TheNewestFiveWithTheVersionLiveOnTheirDay)
{
    // Newest first. A review takes the latest version whose day is not after its own.
    const QList<QPair<QString, QString>> releases{{"2025-06-12", "2.0"}, {"2025-06-01", "1.0"}};
    for (const int n : {5, 6}) {
        const auto value = model(reviews(n), {}, {}, releases);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->newest.size(), 5u);
        // The button text comes with the sixth review; at exactly five the list already shows them
        // all.
        EXPECT_EQ(value->allReviews, n == 6 ? std::optional<QString>("All 6 reviews\u2026") : std::nullopt);
    }
    EXPECT_EQ(model(reviews(1200), {})->allReviews, QStringLiteral("All 1,200 reviews\u2026"));
    const auto value = model({review("a", "2025-06-12", 4), review("b", "2025-05-30", 2)}, {}, {}, releases);
    ASSERT_TRUE(value);
    // The first review was written on the very day 2.0 went live and counts for it; the second is
    // older than 1.0 and gets no version, though it keeps its place in the list.
    EXPECT_EQ(value->versions, (QList<std::optional<QString>>{QStringLiteral("2.0"), std::nullopt}));
}

// Adds nothing to the page fixture; it gives the widget tests their own suite name.
class RatingsSectionTest : public test::PageFixture
{
};

TEST_F(RatingsSectionTest, ButtonsOpenTheReviewSheetOnACountryOrOnAll)
{
    makeDashboard();
    Rows<CustomerReview> rows = reviews(6, QStringLiteral("US"));
    // The rows are shared pointers, so the title can be changed in place before the state receives
    // them.
    rows.front()->title = QStringLiteral("<b>Great</b>");
    state().setReviews(rows);
    state().setCountryRatings({rating("2025-06-14", "US", 10), rating("2025-06-14", "DE", 4)});
    // The section is built without a parent, so the test owns it and its children go with it.
    std::unique_ptr<QWidget> section(ratingsSection(state(), kApp, kUS));
    ASSERT_NE(section, nullptr);

    EXPECT_EQ(section->findChildren<ReviewRow*>().size(), 5);
    const ReviewRow* first = section->findChildren<ReviewRow*>().front();
    EXPECT_EQ(first->titleLabel()->text(), QStringLiteral("<b>Great</b>"));
    EXPECT_EQ(first->titleLabel()->textFormat(), Qt::PlainText);

    // DE has four ratings and no written review, so its figure is a plain label, while US gets a
    // button that leads to its six reviews.
    const auto none = section->findChildren<QLabel*>(QStringLiteral("countryWrittenNone"));
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.front()->text(), QStringLiteral("0"));
    // The "0" sits on the row's line like the other figures: their font, only in secondary ink.
    const auto* figure = section->findChild<QLabel*>(QStringLiteral("countryRatingCell"));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(none.front()->font(), figure->font());
    EXPECT_EQ(none.front()->palette().color(QPalette::WindowText).rgb(), Palette::inkSecondary().rgb());
    auto* country = section->findChild<HoverButton*>(QStringLiteral("countryWritten"));
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->text(), QStringLiteral("6"));
    country->click();
    ASSERT_TRUE(state().reviewSheet());
    EXPECT_EQ(state().reviewSheet()->appleID, kApp);
    EXPECT_EQ(state().reviewSheet()->country, QStringLiteral("US"));

    // Cleared so that the check after the next click cannot pass on the sheet that the country
    // button opened.
    state().setReviewSheet(std::nullopt);
    auto* all = section->findChild<HoverButton*>(QStringLiteral("allReviews"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), QStringLiteral("All 6 reviews\u2026"));
    all->click();
    ASSERT_TRUE(state().reviewSheet());
    // An unset country asks for the reviews of all countries.
    EXPECT_EQ(state().reviewSheet()->country, std::nullopt);
    state().setReviewSheet(std::nullopt);
}

} // namespace
} // namespace qf
