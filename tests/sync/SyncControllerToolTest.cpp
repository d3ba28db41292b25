/*
 * Runs the qf-sync program as a child process against fake App Store Connect, lookup and rate
 * services, and checks the order of the lines it prints and the requests it makes. SetUp() writes
 * the fake account's key to a file, run() passes it on the command line and returns the standard
 * output, and each test chooses the environment. The tests are built only if QF_SYNC_TOOL is
 * defined, as it gives the program's path.
 */
#include "insight/Formatters.h"
#include "platform/Clock.h"
#include "support/FakeAccount.h"
#include "support/FakeRateService.h"
#include "support/TempHome.h"
#include "sync/SyncText.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qf {
namespace {

#ifdef QF_SYNC_TOOL

// qf-sync drives the controller's sequence: exchange rates, the full sync, exchange rates.
class SyncControllerToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(childHome.isValid());
        const Credentials credentials = server.credentials();
        // The file closes itself at the end of SetUp(), so the key is fully written before run()
        // starts the child.
        QFile key(keyFolder.filePath("AuthKey_" + credentials.keyID + ".p8"));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(credentials.p8.toUtf8());
        keyPath = key.fileName();
    }

    QString run(const QProcessEnvironment& environment)
    {
        const Credentials credentials = server.credentials();
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QF_SYNC_TOOL),
                      {"--home", childHome.path(), "--key-file", keyPath, "--key-id", credentials.keyID,
                       "--issuer-id", credentials.issuerID, "--vendor", credentials.vendorNumber});
        // Five minutes at most. These checks don't stop the test, since gtest's ASSERT macros
        // can't be used in a function that returns a value.
        EXPECT_TRUE(process.waitForFinished(300'000)) << "qf-sync did not finish";
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    test::TempHome home;
    test::FakeAppStoreConnect server;
    test::FakeLookupService lookup;
    test::FakeRateService rates;
    // Passed as --home, so the child starts with an empty store of its own, apart from this
    // process's home.
    QTemporaryDir childHome;
    QTemporaryDir keyFolder;
    QString keyPath;
    QProcess process;
};

TEST_F(SyncControllerToolTest, RefreshesTheRatesBeforeAndAfterTheSync)
{
    // Built around the current time, because a clock set for testing in this process wouldn't
    // reach the child.
    const test::FakeAccount account(server, lookup, currentTime());
    rates.on("/v2/currencies").reply(200, test::FakeRateService::currencies({"EUR", "USD"}));
    rates.on("/v2/rates").reply(200, test::FakeRateService::rates({{account.reportDay(), "EUR", 0.93}}));

    const QString output = run(QProcessEnvironment::systemEnvironment());

    // The store is empty before the sync, so the first step needs no rates.
    EXPECT_TRUE(output.startsWith("Exchange rates · None needed yet · ok\n")) << output.toStdString();
    const QString after = "Exchange rates · As of " + shortDate(account.reportDay()) + " · ok\n";
    const qsizetype afterAt = output.indexOf(after);
    // If the second rates line is missing, its position is -1 and the check fails too.
    EXPECT_GT(afterAt, output.indexOf("Apps · Sketch Pad\n")) << output.toStdString();
    EXPECT_TRUE(output.endsWith("Subscriptions · " + throughText(account.reportDay()) + " · ok\n"));
    // The first refresh needed no rates, so the single request belongs to the one after the sync.
    EXPECT_EQ(rates.requests("/v2/rates").size(), 1);
}

// A test account's currencies don't go to the live rate service.
TEST_F(SyncControllerToolTest, LeavesTheRatesOutForATestAccountWithoutARateAddress)
{
    const test::FakeAccount account(server, lookup, currentTime());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed from the child's copy only; the environment of this process stays as it is.
    environment.remove("QUILLFEN_RATES_URL");

    const QString output = run(environment);

    EXPECT_TRUE(output.startsWith("Exchange rates · left out: QUILLFEN_ASC_URL is set and QUILLFEN_RATES_URL is not\n"))
        << output.toStdString();
    // One mention in all, so the refresh after the sync is left out as well, without a second
    // notice.
    EXPECT_EQ(output.count("Exchange rates"), 1);
    EXPECT_TRUE(rates.requests().isEmpty());
}

#endif

} // namespace
} // namespace qf
