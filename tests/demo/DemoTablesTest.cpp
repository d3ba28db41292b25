/*
 * Checks the demo's built-in tables first on their own and then through a controller started from
 * them. The price builders take the day as a string, so their rows can be compared with
 * written-out dates. The accessors fix that day at their first call and keep it for the whole
 * process, so tests that use them depend on which call came first. The controller tests put rival
 * values in the user's settings and expect to meet only the demo tables' values.
 */
#include "demo/DemoData.h"
#include "demo/DemoTables.h"

#include "store/DayKey.h"
#include "support/ControllerHarness.h"
#include "sync/Recompute.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

namespace qf {
namespace {

TEST(DemoTablesTest, PricesCountFromToday)
{
    const QString today = QStringLiteral("2025-03-31");
    // The dates are offsets from the day passed in. With 2025-03-31 the two US rows lie 200 and 6
    // days back (2024-09-12, 2025-03-25) and the second Japanese row 20 days back (2025-03-11).
    const PriceHistory prices = buildDemoIAPPrices(today);
    ASSERT_EQ(prices.size(), 1);
    const auto& unlock = prices.value(QStringLiteral("910000003"));
    EXPECT_EQ(unlock.size(), 6);
    EXPECT_FALSE(unlock.contains(QStringLiteral("IT")));

    const QList<QStringList> us = unlock.value(QStringLiteral("US"));
    ASSERT_EQ(us.size(), 2);
    EXPECT_EQ(us[0], (QStringList{"2024-09-12", "4.99", "USD", "4.24"}));
    EXPECT_EQ(us[1], (QStringList{"2025-03-25", "3.49", "USD", "2.97"}));
    const QList<QStringList> japan = unlock.value(QStringLiteral("JP"));
    ASSERT_EQ(japan.size(), 2);
    EXPECT_EQ(japan[0][1], "800");
    EXPECT_EQ(japan[1], (QStringList{"2025-03-11", "600", "JPY", "435"}));
    // A territory whose price never changed has a single row, here dated on the day itself.
    EXPECT_EQ(unlock.value(QStringLiteral("BR")), (QList<QStringList>{{today, "29.90", "BRL", "21.24"}}));

    // The announced change lies three days ahead, 2025-04-03, and returns the US to the price it
    // had before the second row. No other territory has one.
    const NextPrices next = buildDemoIAPPricesNext(today);
    EXPECT_EQ(next.value(QStringLiteral("910000003")).value(QStringLiteral("US")),
              (QStringList{"2025-04-03", "4.99", "USD", "4.24"}));
    EXPECT_EQ(next.value(QStringLiteral("910000003")).size(), 1);
}

TEST(DemoTablesTest, ListingFacts)
{
    // Keys join app id and version with a hyphen. The table is read through a const reference,
    // where [] gives an empty value for an unknown key and adds nothing, so the size check below
    // counts the table's own entries.
    const ListingURLs& urls = demoListingURLs();
    for (const char* locale : {"en-US", "it", "ja"}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(urls["900000002-2.1"][QLatin1String(locale)], (QStringList{"", "https://example.com/support"}));
        EXPECT_EQ(urls["900000002-2.2"][QLatin1String(locale)],
                  (QStringList{"https://example.com/photo-fix", "https://example.com/support"}));
    }
    EXPECT_EQ(urls["900000001-1.3"],
              (QMap<QString, QStringList>{{"en-US", {"https://example.com/habit-garden", "https://example.com/support"}}}));
    EXPECT_EQ(urls.size(), 3);

    const ListingAssets& assets = demoListingAssets();
    // An unknown locale would read as an empty map too, so the entry has to be shown to exist
    // before its emptiness means anything.
    ASSERT_TRUE(assets["900000002-2.1"].contains("it"));
    EXPECT_TRUE(assets["900000002-2.1"]["it"].isEmpty());
    EXPECT_EQ(assets["900000002-2.1"]["ja"], (QMap<QString, qint64>{{"shot:APP_IPHONE_67", 6}}));
    EXPECT_EQ(assets["900000002-2.2"]["de-DE"], (QMap<QString, qint64>{{"shot:APP_IPHONE_67", 6}}));
    EXPECT_EQ(assets["900000002-2.2"]["en-US"].value("video:IPHONE_65"), 1);
    EXPECT_EQ(assets["900000002-2.2"].size(), 4);

    EXPECT_FALSE(demoAppCategories().contains("900000003"));
    // The second place stays in the list as an empty string when there is no second category; the
    // draft below fills it.
    EXPECT_EQ(demoAppCategories()["900000002"], (QStringList{"PHOTO_AND_VIDEO", ""}));
    EXPECT_EQ(demoDraftCategories()["900000002"], (QStringList{"PHOTO_AND_VIDEO", "GRAPHICS_AND_DESIGN"}));
    EXPECT_EQ(demoDraftTitles()["900000002"]["it"], (QStringList{"Photo Fix: Sfondo", "Ritaglio e PNG trasparente"}));
    EXPECT_EQ(demoAnalyticsStates()["900000003"], "off");
    EXPECT_EQ(demoSuggestionRecords()["900000002|listing.searchWords#demo"], (QStringList{"JP", "DE"}));

    QStringList iapTerritories;
    double sum = 0;
    for (const TerritoryWeight& entry : demoIAPTerritories()) {
        iapTerritories << entry.territory;
        sum += entry.weight;
    }
    EXPECT_EQ(iapTerritories, (QStringList{"US", "DE", "GB", "JP", "FR"}));
    // The weights don't add up to 1, so they can't be used as a complete distribution. The
    // comparison allows for the rounding of the summation.
    EXPECT_DOUBLE_EQ(sum, 0.90);
}

// The price tables take the day of their first use and keep it; concurrent first calls from the
// main thread and a computation's worker get one and the same table.
TEST(DemoTablesTest, BuiltOnceFromTheClockAtFirstUse)
{
    // The clock must be in place before either thread asks for a table. It also needs these to be
    // the first calls in the process: an earlier one under another clock would have fixed another
    // day.
    test::TestClock clock(QDateTime(QDate(2025, 3, 31), QTime(19, 0), Qt::UTC));
    // Each thread writes only its own slot, and the slots are compared after the join, so they
    // need no lock.
    const PriceHistory* first[2] = {};
    const NextPrices* next[2] = {};
    std::thread other([&] {
        first[1] = &demoIAPPrices();
        next[1] = &demoIAPPricesNext();
    });
    first[0] = &demoIAPPrices();
    next[0] = &demoIAPPricesNext();
    other.join();
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(next[0], next[1]);
    // Equal addresses only prove there is one table; this shows that it was built for the test
    // clock's day.
    EXPECT_EQ(*first[0], buildDemoIAPPrices(QStringLiteral("2025-03-31")));

    // A later day changes nothing.
    clock.advance(3 * 86400);
    EXPECT_EQ(&demoIAPPrices(), first[0]);
    // Rebuilt on the new day, 2025-04-03, the row would say 2025-04-06.
    EXPECT_EQ(demoIAPPricesNext().value("910000003").value("US").first(), "2025-04-03");
}

class DemoControllerTest : public test::ControllerFixture
{
};

TEST_F(DemoControllerTest, StartsFromTheDemoTables)
{
    // App 100 is not in the demo tables, so these entries would stand out if the controller took
    // up the user's records.
    settings->setValue(QStringLiteral("suggestionSubjects"), QVariantMap{{"100|listing.ipad", QVariantList{"DE"}}});
    settings->setValue(QStringLiteral("analyticsState"), QVariantMap{{"100", "requested"}});
    settings->sync();
    const QByteArray before = [&] {
        QFile file(settings->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const SyncController& c = startDemo(DemoStart{demoSuggestionRecords(), false, demoAnalyticsStates()});
    EXPECT_EQ(c.d().subjects, demoSuggestionRecords());
    EXPECT_EQ(c.analyticsState(), demoAnalyticsStates());
    // The start data names no date for the app that is "off"; the controller enters the clock's
    // current day.
    EXPECT_EQ(c.analyticsOffSince(), (SyncController::StringMap{{"900000003", todayKey(clock.now())}}));

    QFile file(settings->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing bytes also catches a file that was rewritten with equal values.
    EXPECT_EQ(file.readAll(), before);
}

// The derived computation of a demo controller reads its listing caches from the demo tables, not
// from the user's settings: the price history's changes show up for the app that sells the unlock.
TEST_F(DemoControllerTest, TheComputationReadsTheDemoTables)
{
    // Italy is the giveaway: the demo table has no such territory. With two rows it would count as
    // a price change on 2025-02-01 if the user's cache were read.
    settings->setValue(QStringLiteral("iapPrices"),
                       QVariantMap{{"910000003", QVariantMap{{"IT", QVariantList{QVariantList{"2025-01-01", "1", "EUR", "1"},
                                                                                   QVariantList{"2025-02-01", "2", "EUR", "2"}}}}}});
    settings->sync();
    container = ModelContainer::inMemory();
    generateDemoData(*container->makeContext());

    computation = derivedComputation(demoListingCaches);
    const SyncController& c = startDemo(DemoStart{demoSuggestionRecords(), false, demoAnalyticsStates()});
    ASSERT_TRUE(c.loaded());

    // The dates are read from the shared table, not written out, because an earlier test may have
    // fixed its day.
    const auto& unlock = demoIAPPrices().value(QStringLiteral("910000003"));
    // A change is known by the date of the row that brought it, the second one; for a table built
    // on 2025-03-31 that is 2025-03-25 for the US. The result is filed under the app, 900000002,
    // not under the purchase's own id.
    const QHash<QString, QStringList> expected{{"US", {unlock.value("US").at(1).first()}},
                                               {"JP", {unlock.value("JP").at(1).first()}}};
    EXPECT_EQ(c.d().priceChanges.value(QStringLiteral("900000002")), expected);
}

} // namespace
} // namespace qf
