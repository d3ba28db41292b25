/*
 * Checks that entity values start with their declared defaults and survive a trip through the
 * store unchanged. The first two tests work on plain objects; the others insert through the
 * fixture's context, save, and read back through a second context of the same container. The
 * second context matters: the first one may still hold the inserted objects, so a fetch there
 * could hand back the values just set instead of what was stored.
 */
#include "StoreTestSupport.h"

#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <cmath>
#include <limits>

namespace qf::test {
namespace {

TEST(EntityDefaultsTest, NewObjectsHoldTheDeclaredDefaults)
{
    const TrackedApp app("1", "com.a", "Alpha");
    EXPECT_EQ(app.iconURL, std::nullopt);
    EXPECT_EQ(app.iconData, std::nullopt);
    EXPECT_EQ(app.monetized, std::nullopt);
    EXPECT_TRUE(app.catalog.isEmpty());

    const CustomerReview review("r1", "1", "2024-01-01", 5, "US", "Title", "Body");
    EXPECT_FALSE(review.answered);
    EXPECT_EQ(review.reply, std::nullopt);
    EXPECT_EQ(review.replyDay, std::nullopt);
    EXPECT_FALSE(review.replyPending);

    const SalesRow row("1", "2024-01-01", "1.0", "1", "USD", 3, 2.1);
    EXPECT_TRUE(row.product.isEmpty() && row.productName.isEmpty() && row.country.isEmpty());
    EXPECT_EQ(row.refundUnits, 0);
    EXPECT_EQ(row.refundProceeds, 0.0);
}

TEST(EntityDefaultsTest, GrossUnitsAddsRefundsBack)
{
    SalesRow row("1", "2024-01-01", "1.0", "1", "USD", 3, 2.1); // lines of 5 and -2 units
    row.refundUnits = 2;
    EXPECT_EQ(row.grossUnits(), 5);
}

using StoredValuesTest = StoreTest;

TEST_F(StoredValuesTest, NonFiniteDoublesRoundTrip)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {inf, -inf, nan, -0.5, 1e-300};
    for (int i = 0; i < 5; ++i) {
        // The day is the row's index as text, "0" to "4", which keeps the keys distinct and lets
        // the ordered fetch line up with values[i].
        auto row = std::make_shared<SalesRow>("1", QString::number(i), "1.0", "1", "USD", 0, values[i]);
        // Pairing i with 4 - i puts different values in the two columns, except in row 2, which
        // holds NaN twice: row 0 gets infinity and 1e-300. Columns mixed up on the way would show.
        row->refundProceeds = values[4 - i];
        context->insert(row);
        context->insert(std::make_shared<RatingSnapshot>("1", QString::number(i), values[i], 1));
    }
    context->save();

    auto other = container->makeContext();
    const auto rows = other->fetch(Query<SalesRow>().orderBy(&SalesRow::day));
    const auto ratings = other->fetch(Query<RatingSnapshot>().orderBy(&RatingSnapshot::day));
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(ratings.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        for (auto [stored, wanted] : {std::pair{rows[i]->proceeds, values[i]}, std::pair{rows[i]->refundProceeds, values[4 - i]},
                                      std::pair{ratings[i]->average, values[i]}}) {
            // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct round trip.
            if (std::isnan(wanted))
                EXPECT_TRUE(std::isnan(stored)) << i;
            else
                EXPECT_EQ(stored, wanted) << i;
        }
    }
    EXPECT_FALSE(other->hasChanges()); // an unchanged NaN is not an edit
    // Of the five values just positive infinity is above 1e308; the NaN row must not match either.
    EXPECT_EQ(other->count(Query<SalesRow>().where(&SalesRow::proceeds, Compare::Greater, 1e308)), 1);
}

TEST_F(StoredValuesTest, OptionalsBlobsDatesAndCatalogRoundTrip)
{
    auto app = std::make_shared<TrackedApp>("1", "com.a", "Ålpha ✓");
    QByteArray icon(300'000, '\0');
    // 7 shares no factor with 256, so the bytes run through all 256 values, zero included, and
    // then repeat. A blob cut at a zero byte or converted as text would come back different.
    for (int i = 0; i < icon.size(); ++i)
        icon[i] = static_cast<char>(i * 7);
    app->iconData = icon;
    app->monetized = false;
    app->catalog = {{"p1", "Pro", true}, {"p2", "Coins \"100\"", false}};
    auto empty = std::make_shared<TrackedApp>("2", "", "");
    empty->iconURL = QString(); // present but empty is not absent
    auto version = std::make_shared<AppVersion>("v1", "1", "1.0", "READY_FOR_SALE");
    // One day and one millisecond before the epoch, 1969-12-30 23:59:59.999 UTC: a negative time
    // whose milliseconds have to survive.
    version->createdDate = QDateTime::fromMSecsSinceEpoch(-86'400'001, Qt::UTC);
    for (const auto& object : {app, empty})
        context->insert(object);
    context->insert(version);
    context->save();

    auto other = container->makeContext();
    auto storedApp = other->fetchFirst(Query<TrackedApp>().where(&TrackedApp::appleID, "1"));
    EXPECT_EQ(storedApp->name, "Ålpha ✓");
    EXPECT_EQ(storedApp->iconData, icon);
    EXPECT_EQ(storedApp->monetized, false);
    EXPECT_EQ(storedApp->iconURL, std::nullopt);
    EXPECT_EQ(storedApp->catalog, app->catalog);
    auto storedEmpty = other->fetchFirst(Query<TrackedApp>().where(&TrackedApp::appleID, "2"));
    // A null and an empty QString compare equal, so this accepts either one, but not nullopt.
    EXPECT_EQ(storedEmpty->iconURL, QString(""));
    EXPECT_EQ(storedEmpty->monetized, std::nullopt);
    EXPECT_EQ(other->fetchFirst<AppVersion>()->createdDate, version->createdDate);
}

TEST_F(StoredValuesTest, TextsStartingWithAByteOrderMarkKeepIt)
{
    // Unicode's byte-order mark is an ordinary character inside a stored text; as a key it tells
    // rows apart.
    const QString bom(QChar(0xFEFF));
    // If the mark were dropped, the first currency would turn into the empty one, and the two
    // rows, alike in all else, would share a key and end up as one row.
    const QString currencies[] = {bom, bom + bom + "USD", "", "USD"};
    for (const QString& currency : currencies)
        context->insert(std::make_shared<SalesRow>("1", "2024-01-01", "1.0", "1", currency, 1, 0.0));
    auto app = std::make_shared<TrackedApp>("1", bom + "com.a", bom + "Alpha");
    app->iconURL = bom;
    context->insert(app);
    context->save();

    auto other = container->makeContext();
    QStringList stored;
    for (const auto& row : other->fetch(Query<SalesRow>()))
        stored.append(row->currency);
    stored.sort();
    QStringList wanted(std::begin(currencies), std::end(currencies));
    wanted.sort();
    EXPECT_EQ(stored, wanted);
    EXPECT_EQ(other->count(Query<SalesRow>().where(&SalesRow::currency, bom)), 1);
    const auto storedApp = other->fetchFirst<TrackedApp>();
    EXPECT_EQ(storedApp->bundleID, bom + "com.a");
    EXPECT_EQ(storedApp->name, bom + "Alpha");
    EXPECT_EQ(storedApp->iconURL, bom);
}

} // namespace
} // namespace qf::test
