/*
 * Checks the portfolio roll-up against the generated demo account. The suite builds one store for
 * all its tests; each test then fetches rows through its own context and feeds them to
 * PortfolioOverview. The first test recomputes downloads, proceeds and refunds with plain SQL on
 * the same database, so the two results share no summing code. The second looks for days on which
 * refunds outweigh sales and checks the percentage in the headline.
 */
#include "DemoDump.h"

#include "demo/DemoData.h"
#include "insight/PortfolioOverview.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>

#include <cmath>

namespace qf {
namespace {

// The roll-up over the generated account, against sums taken from the store with SQL.
class DemoPortfolioTest : public ::testing::Test
{
protected:
    // Generation runs once for the suite, so the tests must only read from the shared store. The
    // clock is released straight afterwards, and later code takes its reference day as an
    // argument.
    static void SetUpTestSuite()
    {
        const QDateTime now = test::demoReferenceMoment();
        setClockForTesting([now] { return now; });
        s_container = ModelContainer::inMemory();
        auto context = s_container->makeContext();
        generateDemoData(*context);
        setClockForTesting({});
    }

    // Drops the store when the suite ends instead of leaving it to static destruction.
    static void TearDownTestSuite() { s_container.reset(); }

    // Refunds are held as positive amounts: the query flips the sign of refundProceeds.
    struct Sums {
        qint64 downloads = 0;
        double proceeds = 0;
        double refunds = 0;
    };

    // EUR at exactly 2.0 per dollar: the SQL divides EUR amounts by 2.
    static Sums sqlSums(const QString& app, const QString& from, const QString& to)
    {
        // A container from inMemory() still has a file path, which lets a second connection read
        // the same rows without going through ModelContext.
        sqlite3* db = nullptr;
        sqlite3_open(s_container->filePath().toUtf8().constData(), &db);
        // COALESCE turns the NULL that SUM gives for no rows into 0, and BETWEEN includes both end
        // days. Any currency but EUR is taken as dollars. A EUR row with proceeds 5 and
        // refundProceeds -3 adds 2.5 to proceeds and 1.5 to refunds.
        const char* sql =
            "SELECT "
            " COALESCE(SUM(CASE WHEN productType LIKE '1%' OR productType = 'F1' THEN units + refundUnits END), 0),"
            " COALESCE(SUM(CASE currency WHEN 'EUR' THEN proceeds / 2.0 ELSE proceeds END), 0),"
            " COALESCE(SUM(CASE currency WHEN 'EUR' THEN -refundProceeds / 2.0 ELSE -refundProceeds END), 0)"
            " FROM SalesRow WHERE appleID = ?1 AND day BETWEEN ?2 AND ?3";
        sqlite3_stmt* statement = nullptr;
        Sums sums;
        // If the statement can't be prepared the sums stay at zero, and the comparison then fails
        // for any app with sales in the period.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray a = app.toUtf8(), f = from.toUtf8(), t = to.toUtf8();
            sqlite3_bind_text(statement, 1, a.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, f.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 3, t.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                sums.downloads = sqlite3_column_int64(statement, 0);
                sums.proceeds = sqlite3_column_double(statement, 1);
                sums.refunds = sqlite3_column_double(statement, 2);
            }
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return sums;
    }

    // Fills in a rate for every day from ten days before the first through the last: for a first
    // day of 2025-03-11 it starts at 2025-03-01. The loop compares days as text, which works
    // because year-month-day keys sort by date. Halving is exact in binary, so the rate itself
    // adds no rounding error.
    static FX::RateTable eurTable(const QString& first, const QString& last)
    {
        FX::RateTable table{QStringLiteral("USD"), {}};
        for (QString day = shiftDay(first, -10); day <= last; day = shiftDay(day, 1))
            table.rates[QStringLiteral("EUR")].insert(day, 2.0);
        return table;
    }

    // The roll-up and SQLite may add in a different order, so the last bits can differ. The
    // tolerance is relative above 1 and absolute below it: an expected 2500 allows 0.0000025.
    static bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

    static inline std::shared_ptr<ModelContainer> s_container;
};

TEST_F(DemoPortfolioTest, RowsAgreeWithTheStore)
{
    auto context = s_container->makeContext();
    const auto apps = context->fetch<TrackedApp>();
    const auto sales = context->fetch<SalesRow>();
    ASSERT_FALSE(sales.empty());
    // The newest day found in the sales serves as the reference day, so the result does not depend
    // on the real clock.
    QString first = sales.front()->day, last = first;
    for (const auto& row : sales) {
        first = std::min(first, row->day.text());
        last = std::max(last, row->day.text());
    }
    const auto table = eurTable(first, last);
    const auto all = PortfolioOverview::computeAll(apps, sales, context->fetch<RatingSnapshot>(),
                                                   context->fetch<SubscriptionDay>(),
                                                   context->fetch<SubscriptionEvent>(),
                                                   context->fetch<DailyBreakdown>(), table, last);
    // Offsets count back from the last day with both ends included, so the windows span 1, 7, 30
    // and 365 days.
    const struct {
        Period period;
        qint64 offset;
    } periods[] = {{Period::days, 0}, {Period::weeks, -6}, {Period::months, -29}, {Period::years, -364}};
    for (const auto& p : periods) {
        const PortfolioOverview& overview = all.value(p.period);
        const QString start = std::max(shiftDay(last, p.offset), first);
        // The table holds only EUR beside the USD base, so a sale in a third currency would show
        // up here.
        EXPECT_TRUE(overview.unconverted.isEmpty());
        ASSERT_FALSE(overview.apps.isEmpty()) << rawValue(p.period).toStdString();
        for (const auto& row : overview.apps) {
            const Sums sums = sqlSums(row.id, start, last);
            EXPECT_EQ(row.downloads, sums.downloads) << row.id.toStdString() << " " << rawValue(p.period).toStdString();
            EXPECT_TRUE(near(row.proceeds, sums.proceeds)) << row.proceeds << " against " << sums.proceeds;
            EXPECT_TRUE(near(row.refunds, sums.refunds)) << row.refunds << " against " << sums.refunds;
        }
    }
}

TEST_F(DemoPortfolioTest, RefundedDayNeverClaimsMoreThanTheWhole)
{
    // A negative app shrinks the total the others are measured against: with one app at 80 and
    // another at -30 the total is 50, and a plain share would read 160%.
    auto context = s_container->makeContext();
    const auto apps = context->fetch<TrackedApp>();
    const auto sales = context->fetch<SalesRow>();
    QString photoFix;
    for (const auto& app : apps) {
        if (app->name == u"Photo Fix")
            photoFix = app->appleID;
    }
    ASSERT_FALSE(photoFix.isEmpty());
    // Days on which the app's sales add up below zero.
    QMap<QString, double> net;
    // This sum only picks the days to try, and adds the amounts as stored without converting
    // currencies.
    for (const auto& row : sales) {
        if (row->appleID == photoFix)
            net[row->day] += row->proceeds;
    }
    int checked = 0;
    for (auto it = net.cbegin(); it != net.cend(); ++it) {
        if (!(it.value() < 0))
            continue;
        // Later rows are dropped so that the day under test is the newest one the roll-up sees.
        Rows<SalesRow> upToDay;
        for (const auto& row : sales) {
            if (row->day <= it.key())
                upToDay.push_back(row);
        }
        const auto overview = PortfolioOverview::compute(Period::days, apps, upToDay, {}, {}, {}, {},
                                                         eurTable(QStringLiteral("2024-01-01"), it.key()), it.key());
        const QString headline = PortfolioOverview::headline(overview.apps);
        // Not every headline names a share. One without it passes, but its day still counts as
        // checked.
        const auto match = QRegularExpression(QStringLiteral("brings (\\d+)%")).match(headline);
        if (match.hasMatch()) {
            EXPECT_LE(match.captured(1).toInt(), 100) << headline.toStdString();
        }
        ++checked;
    }
    // Guards against an empty pass: the demo data must hold at least one day with a negative sum.
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace qf
