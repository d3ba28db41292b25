/*
 * Starts a fake account server as a child process, reads its addresses and key from what it
 * prints, and has a second process sync it into a temporary home. The first call of shared() does
 * this, and later calls return the same object until end() destroys it. make() stops at the first
 * step that fails and leaves the reason in m_problem, so ready() has to be asked before the
 * account is used.
 */
#include "SyncedAccount.h"

#include "support/FakeAccountOutput.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace qf::test {

namespace {

std::unique_ptr<SyncedAccount>& instance()
{
    static std::unique_ptr<SyncedAccount> account;
    return account;
}

// Ends the fake account with the test program, while Qt is still up to wait for it.
class AccountEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { SyncedAccount::end(); }
};

// Registered during static initialization, before the tests run; GoogleTest takes ownership of the
// object and deletes it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new AccountEnvironment);

} // namespace

const SyncedAccount& SyncedAccount::shared()
{
    // The constructor is private, so std::make_unique can't be used here. A failed account is kept
    // too: later calls return it with its problem and start nothing again.
    if (!instance())
        instance().reset(new SyncedAccount);
    return *instance();
}

void SyncedAccount::end()
{
    instance().reset();
}

SyncedAccount::SyncedAccount()
{
    make();
}

SyncedAccount::~SyncedAccount()
{
    // SIGTERM lets the child end by itself; only after 10 seconds without an exit is it killed,
    // and the last wait collects it before the QProcess is destroyed.
    if (m_fake.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_fake.processId()), SIGTERM);
        if (!m_fake.waitForFinished(10000))
            m_fake.kill();
        m_fake.waitForFinished(5000);
    }
}

void SyncedAccount::make()
{
    if (!m_home.isValid()) {
        m_problem = QStringLiteral("can't make a temporary home");
        return;
    }
    // Only stderr passes through, so stdout stays readable for readFakeAccount().
    m_fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fake.start(QStringLiteral(QF_FAKE_ACCOUNT), {QStringLiteral("--every-route")});
    if (!m_fake.waitForStarted()) {
        m_problem = QStringLiteral("can't start qf-fake-account");
        return;
    }
    const QHash<QString, QString> values = readFakeAccount(m_fake, 30000);
    QFile keyFile(values.value(QStringLiteral("Key file")));
    // Without a "Key file" value the file name is empty and open() fails, so a missing key ends
    // here as well.
    if (!values.contains(QStringLiteral("Reports for")) || !values.contains(QStringLiteral("Rates")) ||
        !keyFile.open(QIODevice::ReadOnly)) {
        m_problem = QStringLiteral("qf-fake-account printed no account");
        return;
    }
    m_ascUrl = values.value(QStringLiteral("App Store Connect"));
    m_lookupUrl = values.value(QStringLiteral("Lookup"));
    m_credentials = Credentials{values.value(QStringLiteral("Key ID")), values.value(QStringLiteral("Issuer ID")),
                                values.value(QStringLiteral("Vendor number")), QString::fromUtf8(keyFile.readAll())};

    // The base the test's application converts into.
    QFile settings(QDir(m_home.path()).filePath(QStringLiteral("settings.json")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(R"({"baseCurrency": "USD"})") < 0) {
        m_problem = QStringLiteral("can't write the account's settings");
        return;
    }
    // Closing flushes the buffered text to disk before qf-sync starts on the home.
    settings.close();

    QProcess sync;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLFEN_ASC_URL"), m_ascUrl);
    environment.insert(QStringLiteral("QUILLFEN_LOOKUP_URL"), m_lookupUrl);
    // The account's rates are in the store before the test's application starts on a copy.
    environment.insert(QStringLiteral("QUILLFEN_RATES_URL"), values.value(QStringLiteral("Rates")));
    // A value inherited from the calling shell must not compete with --home.
    environment.remove(QStringLiteral("QUILLFEN_HOME"));
    sync.setProcessEnvironment(environment);
    sync.setProcessChannelMode(QProcess::ForwardedChannels);
    sync.start(QStringLiteral(QF_SYNC),
               {QStringLiteral("--home"), m_home.path(), QStringLiteral("--key-file"), keyFile.fileName(),
                QStringLiteral("--key-id"), m_credentials.keyID, QStringLiteral("--issuer-id"), m_credentials.issuerID,
                QStringLiteral("--vendor"), m_credentials.vendorNumber});
    if (!sync.waitForFinished(120000) || sync.exitStatus() != QProcess::NormalExit || sync.exitCode() != 0)
        m_problem = QStringLiteral("qf-sync did not finish with status 0 (%1)").arg(sync.exitCode());
}

bool SyncedAccount::copyHomeTo(const QString& home) const
{
    const QDir from(m_home.path());
    for (const QString& name : from.entryList(QDir::Files)) {
        // The lock and the socket belong to the run that made them.
        if (name == QLatin1String("running.lock") || name == QLatin1String("mcp.sock"))
            continue;
        // QFile::copy() refuses to overwrite, so a file of that name has to go first.
        QFile::remove(QDir(home).filePath(name));
        if (!QFile::copy(from.filePath(name), QDir(home).filePath(name)))
            return false;
    }
    return true;
}

} // namespace qf::test
