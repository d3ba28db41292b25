/*
 * Starts the sync tool, and in the last tests the derive tool, as child processes and judges them
 * by exit code, printed text and the files in a temporary home folder. A test first sets up the
 * fake services, then calls run(), and reads the output or opens the child's store once the child
 * has ended. Expected days come from the fake account's report day, since nothing here fixes the
 * child's clock. The tests are compiled only where the build defines the paths of the tools.
 */
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/Query.h"
#include "support/FakeAccount.h"
#include "support/FakeRateService.h"
#include "support/TempHome.h"
#include "insight/Formatters.h"
#include "sync/SyncText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

#ifdef QF_SYNC_TOOL

// qf-sync as a new user would run it: its own home folder, the key in a file, the fakes'
// addresses in the environment it inherits.
class FullSyncHarnessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(childHome.isValid());
        const Credentials credentials = server.credentials();
        // The key lies outside the child's home folder, so the tool has to use the path it is
        // given. The file object is local: its destructor closes it and flushes the key before a
        // child starts.
        QFile key(keyFolder.filePath("AuthKey_" + credentials.keyID + ".p8"));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(credentials.p8.toUtf8());
        keyPath = key.fileName();
    }

    // Blocks until the child ends, so the fakes must be able to answer without this thread's event
    // loop. The default environment is read at each call; a service whose address the child should
    // inherit must therefore be started before run().
    QProcess& run(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        const Credentials credentials = server.credentials();
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QF_SYNC_TOOL),
                      {"--home", childHome.path(), "--key-file", keyPath, "--key-id", credentials.keyID,
                       "--issuer-id", credentials.issuerID, "--vendor", credentials.vendorNumber});
        // Waits up to five minutes. It is EXPECT because ASSERT can't be used in a function that
        // returns a value, so callers still check the exit code.
        EXPECT_TRUE(process.waitForFinished(300'000)) << "qf-sync did not finish";
        return process;
    }

    test::TempHome home; // this process's own, untouched by the child
    test::FakeAppStoreConnect server;
    test::FakeLookupService lookup;
    std::optional<test::FakeRateService> rates; // started by the tests of the exchange-rate steps
    QTemporaryDir childHome;
    QTemporaryDir keyFolder;
    QString keyPath;
    // Declared last and so destroyed first: a child that is still running is killed before its
    // folders and the fake servers go away.
    QProcess process;
};

TEST_F(FullSyncHarnessTest, FillsTheStoreOfItsHomeFolderAndPrintsTheSteps)
{
    // The child reads the system clock, so the account's report day follows it too.
    const test::FakeAccount account(server, lookup, currentTime());
    QProcess& child = run();
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // An exit code means something only after a normal exit, so this is checked first.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

    EXPECT_TRUE(output.contains("Apps · ratings in every App Store country\n"));
    EXPECT_TRUE(output.contains("Apps · Sketch Pad\n"));
    EXPECT_TRUE(output.contains("Apps and metadata · 2 published of 3 · ok\n"));
    EXPECT_TRUE(output.contains("Prices by country · 2 in-app purchases · ok\n"));
    EXPECT_TRUE(output.endsWith("Subscriptions · " + throughText(account.reportDay()) + " · ok\n")) << output.toStdString();
    // section() counts from 0, so this looks for the second line of the key text in the output.
    EXPECT_FALSE(output.contains(server.credentials().p8.section('\n', 1, 1))) << "no key text is printed";

    const auto container = ModelContainer::open(childHome.filePath("Quillfen.store"));
    const auto context = container->makeContext();
    // The account lists three apps, and only the two published ones are tracked.
    EXPECT_EQ(context->count(Query<TrackedApp>()), 2);
    EXPECT_TRUE(QFile::exists(childHome.filePath("settings.json")));
}

TEST_F(FullSyncHarnessTest, LeavesAHomeFolderARunningAppHoldsAlone)
{
    const test::FakeAccount account(server, lookup, currentTime());
    // This process plays the running app by holding the lock in the child's home. The lock has to
    // stay in scope until the child has ended.
    const auto appLock = InstanceLock::tryAcquire(childHome.filePath("running.lock"));
    ASSERT_TRUE(appLock);

    QProcess& child = run();
    EXPECT_EQ(child.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(child.readAllStandardError()).contains("running.lock"));
    // The child gives up before its first request and before it creates a store, so the folder
    // stays as the app left it.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(childHome.filePath("Quillfen.store")));
}

TEST_F(FullSyncHarnessTest, EndsWithTheUserMessageWhenTheSyncStops)
{
    // No route at all: the app list answers 404.
    QProcess& child = run();
    // A sync that stops ends with 1, which a caller can tell from the 2 for a folder in use.
    EXPECT_EQ(child.exitCode(), 1);
    EXPECT_FALSE(child.readAllStandardError().trimmed().isEmpty());
}

// The controller's sequence: exchange rates, the full sync, exchange rates.
TEST_F(FullSyncHarnessTest, RefreshesTheRatesBeforeAndAfterTheSync)
{
    // Started before run() so that the child's environment already has its address.
    rates.emplace();
    const test::FakeAccount account(server, lookup, currentTime());
    rates->on("/v2/currencies").reply(200, test::FakeRateService::currencies({"EUR", "USD"}));
    rates->on("/v2/rates").reply(200, test::FakeRateService::rates({{account.reportDay(), "EUR", 0.93}}));

    QProcess& child = run();
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(child.readAllStandardOutput());

    // The store is empty before the sync, so the first step needs no rates.
    EXPECT_TRUE(output.startsWith("Exchange rates · None needed yet · ok\n")) << output.toStdString();
    const QString after = "Exchange rates · As of " + shortDate(account.reportDay()) + " · ok\n";
    // indexOf() gives -1 for a missing line, so this also fails if the second refresh printed
    // nothing.
    EXPECT_GT(output.indexOf(after), output.indexOf("Apps · Sketch Pad\n")) << output.toStdString();
    EXPECT_TRUE(output.endsWith("Subscriptions · " + throughText(account.reportDay()) + " · ok\n"));
    // The refresh before the sync asks for no rates, which leaves one request for the one after
    // it.
    EXPECT_EQ(rates->requests("/v2/rates").size(), 1);
}

// A test account's currencies don't go to the live rate service.
TEST_F(FullSyncHarnessTest, LeavesTheRatesOutForATestAccountWithoutARateAddress)
{
    rates.emplace();
    const test::FakeAccount account(server, lookup, currentTime());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed only from the copy passed to the child. The fake service keeps running, so a request
    // that reached it would be recorded.
    environment.remove("QUILLFEN_RATES_URL");

    QProcess& child = run(environment);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(child.readAllStandardOutput());

    EXPECT_TRUE(output.startsWith("Exchange rates · left out: QUILLFEN_ASC_URL is set and QUILLFEN_RATES_URL is not\n"))
        << output.toStdString();
    // The note appears once, although the rates would normally be refreshed both before and after
    // the sync.
    EXPECT_EQ(output.count("Exchange rates"), 1);
    EXPECT_TRUE(rates->requests().isEmpty());
}

#ifdef QF_DERIVE_TOOL

// qf-derive on a home qf-sync filled: the fake account's apps show, and the text is the same
// on a second run at the same instant.
TEST_F(FullSyncHarnessTest, DerivesTheValueOfTheHomeQfSyncFilled)
{
    // Taken once, so the account and both derive runs share the same instant.
    const QDateTime now = currentTime();
    const test::FakeAccount account(server, lookup, now);
    QProcess& sync = run();
    ASSERT_EQ(sync.exitCode(), 0) << sync.readAllStandardError().toStdString();

    // Each call starts a process of its own with the same arguments, so two outputs can differ
    // only through the tool itself.
    const auto derive = [&] {
        QProcess child;
        child.start(QStringLiteral(QF_DERIVE_TOOL),
                    {"--home", childHome.path(), "--now", now.toString(Qt::ISODate), "--locale", "en-US"});
        EXPECT_TRUE(child.waitForFinished(300'000)) << "qf-derive did not finish";
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        return child.readAllStandardOutput();
    };
    const QByteArray first = derive();
    QJsonParseError error;
    const QJsonObject value = QJsonDocument::fromJson(first, &error).object();
    // A failed parse leaves an empty object, so the error is checked before the values are.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << first.toStdString();

    const QJsonObject downloads = value.value("downloads").toObject();
    EXPECT_TRUE(downloads.contains(test::FakeAccount::ledgerID)) << first.toStdString();
    // toInt() gives 0 for a missing app or day, so "more than 0" also proves that both keys are
    // there.
    EXPECT_GT(downloads.value(test::FakeAccount::ledgerID).toObject().value(account.reportDay()).toInt(), 0);
    QStringList eventApps;
    for (const QJsonValue& event : value.value("events").toArray())
        eventApps << event.toObject().value("appleID").toString();
    EXPECT_TRUE(eventApps.contains(test::FakeAccount::ledgerID)) << first.toStdString();
    EXPECT_EQ(value.value("overviews").toObject().size(), 4);

    // Compares the bytes, so a change in key order or number format between runs would fail too.
    EXPECT_EQ(derive(), first);
}

TEST_F(FullSyncHarnessTest, DeriveRefusesAnInstantWithoutAZone)
{
    QProcess child;
    // The time has neither Z nor an offset, so it names no single instant. The tool must refuse it
    // rather than assume a zone.
    child.start(QStringLiteral(QF_DERIVE_TOOL), {"--home", childHome.path(), "--now", "2025-03-05T20:00:00"});
    ASSERT_TRUE(child.waitForFinished(60'000));
    EXPECT_EQ(child.exitCode(), 64);
}

#endif // QF_DERIVE_TOOL

#endif

} // namespace
} // namespace qf
