/*
 * Runs FX::sync against a fake rate service and a store in a temporary home, with the clock held
 * at kNow. The saved sales decide which currencies are asked for and, with the cached rates, from
 * which day. Most tests add rows, set the service's answers, call runSync() and then compare the
 * requests the service recorded and the rows a fresh context reads back. SetUp answers only the
 * currency list, so a test that expects rates must set the answer for /v2/rates itself.
 */
#include "fx/RateSync.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "support/FakeRateService.h"
#include "support/TempHome.h"

#include <QCoro/QCoroTask>
#include <sqlite3.h>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <exception>
#include <map>

namespace qf {
namespace {

using test::FakeRateService;

// Noon in California on 2024-06-12, so yesterday is 2024-06-11.
const QDateTime kNow(QDate(2024, 6, 12), QTime(19, 0), QTimeZone::utc());
// A currency whose latest cached rate is from this day or later counts as current; an older one is
// stale and sets off a request for rates.
const QString kYesterday = QStringLiteral("2024-06-11");

// The target is taken by value so that the coroutine keeps its own copy across suspensions. The
// context and the error are references and must outlive the task.
QCoro::Task<> runCatching(ModelContext& context, QString target, std::exception_ptr& error)
{
    try {
        co_await FX::sync(context, std::move(target));
    } catch (...) {
        // Stays null when the sync succeeds, which is what ASSERT_FALSE(runSync()) relies on.
        error = std::current_exception();
    }
}

class RateSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setClockForTesting([] { return kNow; });
        container = ModelContainer::open(home.file(QStringLiteral("Quillfen.store")));
        context = container->makeContext();
        // A test changes this answer by calling on() for the same path again. XTS is not in the
        // list, so it serves as the currency the service does not offer.
        service.on(QStringLiteral("/v2/currencies"))
            .reply(200, FakeRateService::currencies({"EUR", "JPY", "GBP", "USD"}));
    }

    // An empty function takes the fixed clock away again, so that it does not reach into tests
    // that run later in the same process.
    void TearDown() override { setClockForTesting({}); }

    // Only the currency and the day vary. Saving at once leaves the context without pending
    // changes before the sync, so hasChanges() afterwards speaks of the sync alone.
    void addSale(const QString& currency, const QString& day)
    {
        context->insert(std::make_shared<SalesRow>(QStringLiteral("1"), day, QStringLiteral("1.0"),
                                                   QStringLiteral("1"), currency, 1, 1.0));
        context->save();
    }

    void addRate(const QString& base, const QString& quote, const QString& day, double rate)
    {
        context->insert(std::make_shared<FXRate>(base, quote, day, rate));
        context->save();
    }

    // QCoro's own waitFor never returns when the awaited task throws, so failures are caught
    // inside the awaited coroutine and handed back.
    std::exception_ptr runSync(const QString& target = QStringLiteral("USD"))
    {
        std::exception_ptr error;
        QCoro::waitFor(runCatching(*context, target, error));
        return error;
    }

    // "base quote day" -> rate, read through a fresh context so that only saved rows count.
    std::map<QString, double> cached()
    {
        // Rows with equal base, quote and day share a key and the last one read wins, so the size
        // of this map would not reveal a duplicate row.
        std::map<QString, double> rows;
        for (const auto& rate : container->makeContext()->fetch(Query<FXRate>()))
            rows[rate->base + u' ' + rate->quote + u' ' + rate->day] = rate->rate;
        return rows;
    }

    // Whole targets with their queries, so that one string fixes the base, the quotes, their order
    // and the first day.
    QStringList rateTargets() const
    {
        QStringList targets;
        for (const test::RecordedRequest& request : service.requests(QStringLiteral("/v2/rates")))
            targets.append(request.target);
        return targets;
    }

    // Members are destroyed in reverse order: the context goes before its container, and the home
    // that holds the store file goes last.
    test::TempHome home;
    FakeRateService service;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
};

TEST_F(RateSyncTest, FirstSyncAsksForListedSalesCurrenciesBackToBeforeTheFirstSale)
{
    addSale(QStringLiteral(" eur\n"), QStringLiteral("2023-06-14")); // 364 days before today
    addSale(QStringLiteral("JPY"), QStringLiteral("2024-06-01"));
    addSale(QStringLiteral("USD"), QStringLiteral("2020-01-01"));   // the base itself
    addSale(QStringLiteral("XTS"), QStringLiteral("2019-01-01"));   // not offered by the service
    addSale(QStringLiteral("  "), QStringLiteral("2018-01-01"));
    service.on(QStringLiteral("/v2/rates"))
        .reply(200, FakeRateService::rates({{"2024-06-10", "EUR", 0.92}, {"2024-06-11", "JPY", 157.0}}));

    ASSERT_FALSE(runSync());

    EXPECT_EQ(service.requests(QStringLiteral("/v2/currencies")).size(), 1);
    // The first day is nine days before the oldest sale that counts: 2023-06-14 gives 2023-06-05,
    // which is earlier than a year back, 2023-06-12. Conversion looks back at most nine days, so
    // that first sale can still find a rate. The older USD, XTS and blank sales do not move the
    // day, and " eur\n" is asked for as EUR.
    EXPECT_EQ(rateTargets(), QStringList{"/v2/rates?base=USD&quotes=EUR,JPY&from=2023-06-05"});
    const std::map<QString, double> expected{{"USD EUR 2024-06-10", 0.92}, {"USD JPY 2024-06-11", 157.0}};
    EXPECT_EQ(cached(), expected);
}

TEST_F(RateSyncTest, RecentSalesOnlyReachBackAYear)
{
    addSale(QStringLiteral("GBP"), QStringLiteral("2024-06-01"));
    service.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({}));

    ASSERT_FALSE(runSync());

    // Nine days before the sale would be 2024-05-23. The earlier of that day and a year back is
    // taken, hence 2023-06-12.
    EXPECT_EQ(rateTargets(), QStringList{"/v2/rates?base=USD&quotes=GBP&from=2023-06-12"});
}

TEST_F(RateSyncTest, ASecondSyncTheSameDayAsksOnlyForTheCurrencyList)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    service.on(QStringLiteral("/v2/rates"))
        .reply(200, FakeRateService::rates({{"2024-06-10", "EUR", 0.92}, {"2024-06-11", "EUR", 0.93}}));

    ASSERT_FALSE(runSync());
    ASSERT_FALSE(runSync());

    // The first sync stores a rate for yesterday, so the second finds EUR current and stops after
    // the currency list.
    EXPECT_EQ(service.requests(QStringLiteral("/v2/currencies")).size(), 2);
    EXPECT_EQ(service.requests(QStringLiteral("/v2/rates")).size(), 1);
}

TEST_F(RateSyncTest, AStaleCurrencyAsksFromTheDayAfterItsLatestRate)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-01-02"));
    addSale(QStringLiteral("JPY"), QStringLiteral("2024-01-02"));
    addRate(QStringLiteral("USD"), QStringLiteral("EUR"), kYesterday, 0.90);
    addRate(QStringLiteral("USD"), QStringLiteral("JPY"), QStringLiteral("2024-06-07"), 150.0);
    addRate(QStringLiteral("USD"), QStringLiteral("JPY"), QStringLiteral("2024-06-08"), 151.0);
    addRate(QStringLiteral("EUR"), QStringLiteral("JPY"), kYesterday, 170.0); // another base
    service.on(QStringLiteral("/v2/rates"))
        .reply(200, FakeRateService::rates({{"2024-06-10", "JPY", 156.0}, {kYesterday, "EUR", 0.95}}));

    ASSERT_FALSE(runSync());

    // JPY is stale with its latest USD rate on 2024-06-08, so the request starts on 2024-06-09.
    // EUR is current but is asked for along with it. The EUR to JPY rate of yesterday does not
    // make JPY current, as its base is not USD.
    EXPECT_EQ(rateTargets(), QStringList{"/v2/rates?base=USD&quotes=EUR,JPY&from=2024-06-09"});
    const std::map<QString, double> cache = cached();
    EXPECT_EQ(cache.at("USD EUR 2024-06-11"), 0.95); // fetched again and replaced
    EXPECT_EQ(cache.at("USD JPY 2024-06-10"), 156.0);
    // Four rows were there before; the answer adds JPY for 2024-06-10 and replaces EUR for
    // 2024-06-11, which makes five and not six.
    EXPECT_EQ(cache.size(), 5u);
}

TEST_F(RateSyncTest, ARateNewerThanYesterdayCountsAsCurrent)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    addRate(QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("2024-06-12"), 0.9);

    ASSERT_FALSE(runSync());

    // The comparison has to be "yesterday or later": tested for equality, a rate dated today would
    // look stale and cause a request.
    EXPECT_TRUE(service.requests(QStringLiteral("/v2/rates")).isEmpty());
}

TEST_F(RateSyncTest, NothingToConvertMakesNoRequest)
{
    ASSERT_FALSE(runSync());
    addSale(QStringLiteral("usd "), QStringLiteral("2024-06-01"));
    ASSERT_FALSE(runSync());

    // Without any sale, or with sales in the base currency only, not even the currency list is
    // fetched. "usd " counts as the base once trimmed and upper-cased.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(RateSyncTest, OnlyUnlistedCurrenciesEndQuietlyAfterTheList)
{
    addSale(QStringLiteral("XTS"), QStringLiteral("2024-06-01"));

    ASSERT_FALSE(runSync());

    EXPECT_EQ(service.requests(QStringLiteral("/v2/currencies")).size(), 1);
    EXPECT_TRUE(service.requests(QStringLiteral("/v2/rates")).isEmpty());
}

TEST_F(RateSyncTest, AFailingStatusThrowsTheServiceErrorAndKeepsTheCache)
{
    struct Case
    {
        const char* name;
        const char* path;
        int status;
        int expectedRateRequests;
    };
    const Case cases[] = {
        {"currency list", "/v2/currencies", 503, 0},
        {"rates", "/v2/rates", 503, 1},
        {"rates not found", "/v2/rates", 404, 1},
    };
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    // Older than yesterday, so EUR is stale and the sync gets as far as asking for rates.
    addRate(QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("2024-06-05"), 0.9);
    const std::map<QString, double> before = cached();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // Both paths get good answers first, since the failing one of the round before would
        // otherwise remain. The failing answer must come after them to take the place of one.
        service.on(QStringLiteral("/v2/currencies"))
            .reply(200, FakeRateService::currencies({"EUR"}));
        service.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({{kYesterday, "EUR", 0.95}}));
        service.on(QString::fromLatin1(c.path)).reply(c.status, R"({"message":"unavailable"})");

        const std::exception_ptr error = runSync();

        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const FX::RateServiceError& e) {
            EXPECT_EQ(e.code(), c.status);
            EXPECT_EQ(FX::RateServiceError::domain(), "FX");
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Frankfurter returned HTTP %1").arg(c.status));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected error: " << e.what();
        }
        // One request at most: a failing status is not tried again, and a failing currency list
        // ends the sync before rates are asked for.
        EXPECT_EQ(service.requests(QStringLiteral("/v2/rates")).size(), c.expectedRateRequests);
        EXPECT_EQ(cached(), before);
        EXPECT_FALSE(context->hasChanges());
    }
}

TEST_F(RateSyncTest, AChangedBaseFetchesBackToTheFirstSale)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2022-03-01"));
    addSale(QStringLiteral("USD"), QStringLiteral("2022-02-20"));
    addSale(QStringLiteral("GBP"), QStringLiteral("2024-06-01"));
    addRate(QStringLiteral("USD"), QStringLiteral("EUR"), kYesterday, 0.9);
    addRate(QStringLiteral("USD"), QStringLiteral("GBP"), kYesterday, 0.8);
    service.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({}, QStringLiteral("GBP")));

    ASSERT_FALSE(runSync(QStringLiteral("USD")));
    ASSERT_FALSE(runSync(QStringLiteral("GBP")));

    // Only the sync to GBP asks for rates, as both currencies are current against USD. Against GBP
    // nothing is cached, so the cached USD rates do not count and USD itself becomes a quote. Its
    // sale of 2022-02-20 is then the oldest, and nine days before it is 2022-02-11.
    EXPECT_EQ(rateTargets(), QStringList{"/v2/rates?base=GBP&quotes=EUR,USD&from=2022-02-11"});
}

TEST_F(RateSyncTest, UnusableRowsAreSkippedAndTheirNeighboursStored)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    service.on(QStringLiteral("/v2/rates"))
        .reply(200, FakeRateService::rates({
                        {"2024-06-03", "EUR", 0.91},
                        {"2024-06-04", "eur", 0.92},
                        {"2024-02-30", "EUR", 0.93},
                        {"2024-6-5", "EUR", 0.93},
                        {"2024-06-06", "EUR", 0.0},
                        {"2024-06-07", "EUR", -1.0},
                        {"2024-06-10", "EURO", 0.94},
                        {"2024-06-11", "EUR", 0.95},
                    }));

    ASSERT_FALSE(runSync());

    // Quotes in an answer are not tidied as sale currencies are: "eur" is skipped. So are a day
    // that does not exist, a day without padding, a four-letter code, and rates of zero or below.
    const std::map<QString, double> expected{{"USD EUR 2024-06-03", 0.91}, {"USD EUR 2024-06-11", 0.95}};
    EXPECT_EQ(cached(), expected);
}

TEST_F(RateSyncTest, AnAnswerThatDoesNotDecodeStoresNothing)
{
    // Here the shape is wrong and not just a value, so the whole answer fails. The first body
    // shows it: its good row for 2024-06-10 is not stored either, because the next one lacks a
    // rate.
    const QByteArray bodies[] = {
        R"([{"date":"2024-06-10","quote":"EUR","rate":0.9},{"date":"2024-06-11","quote":"EUR"}])",
        R"([{"date":"2024-06-10","quote":"EUR","rate":"0.9"}])",
        R"({"rates":[]})",
        "not json",
    };
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        service.on(QStringLiteral("/v2/rates")).reply(200, body);
        EXPECT_TRUE(runSync());
        EXPECT_TRUE(cached().empty());
    }
}

TEST_F(RateSyncTest, AFailedSaveLeavesNoRowsForALaterSave)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    service.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({{kYesterday, "EUR", 0.9}}));

    // Another program holds the write lock for the whole call.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(container->filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // With no waiting for the lock, the save fails at once.
    context->setBusyTimeout(0);

    const std::exception_ptr error = runSync();

    // The lock is released before the assertions, as a failing ASSERT_TRUE would leave the test
    // with it still held, and the save below needs it free.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), StoreError);
    EXPECT_FALSE(context->hasChanges());
    // Rates still pending in the context after the failed sync would be written by this save and
    // show up in cached().
    context->save();
    EXPECT_TRUE(cached().empty());
}

TEST_F(RateSyncTest, TheCallerKeepsRunningEventsWhileARequestIsOut)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    test::Reply slow(200, FakeRateService::currencies({"EUR"}));
    slow.delay = std::chrono::milliseconds(200);
    service.on(QStringLiteral("/v2/currencies")).reply(slow);
    service.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({{kYesterday, "EUR", 0.9}}));

    std::exception_ptr error;
    // The coroutine starts at the call and runs until it first has to wait. The delayed currency
    // list keeps it there, so a sync that blocked the thread would come back with the task already
    // done.
    QCoro::Task<> task = runCatching(*context, QStringLiteral("USD"), error);

    // The request is out on another thread; this thread is already back.
    EXPECT_FALSE(task.isReady());
    QCoro::waitFor(task);
    EXPECT_FALSE(error);
    EXPECT_EQ(cached().size(), 1u);
}

TEST_F(RateSyncTest, AnUnreachableServiceThrowsTheTransportError)
{
    addSale(QStringLiteral("EUR"), QStringLiteral("2024-06-01"));
    qputenv("QUILLFEN_RATES_URL", "http://127.0.0.1:1");

    const std::exception_ptr error = runSync();

    // The fake service's address is put back before the assertions, which may end the test early.
    // The changed variable takes effect on a sync within a running test, so it must not be left as
    // it was.
    qputenv("QUILLFEN_RATES_URL", service.baseAddress().toLatin1());
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), TransportError);
}

} // namespace
} // namespace qf
