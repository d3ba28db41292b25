// Whatever ends the real program, every value it handed to the settings write queue is in the
// file: a large account's settings (100,000 seen review ids), a disk slowed down, an app opened
// with a click and the program ended at once by Ctrl+Q, by SIGTERM, or by a newer copy.
// A newer copy waits ten seconds for the older one to end. On a busy machine a sanitized build
// takes longer than that to rewrite a large account's file at its end, and the newer copy then
// carries on beside it untested, so the homes of that ending hold a smaller account.

#include "connect/Credentials.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/FakeAppStoreConnect.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf {
namespace {

enum class Ending { ctrlQ, sigterm, newerCopy };

// Two homes for each ending, ten rounds in each: twenty rounds of each ending.
constexpr int kHomesPerEnding = 2;
constexpr int kRounds = 10;
constexpr int kSeenReviews = 100000;
constexpr int kSeenReviewsBeforeANewerCopy = 10000;
// Longer than the start's own writes take, so that a quit right after a click comes before the
// click's write lands unless the program waits for it.
constexpr int kSlowWritesMs = 100;
const QString kOpened = QStringLiteral("Quill Notes");
const QString kOpenedID = QStringLiteral("1400000001");
const QDateTime kLongAgo = QDateTime::fromString(QStringLiteral("2020-01-01T00:00:00Z"), Qt::ISODate);

const char* name(Ending ending)
{
    switch (ending) {
    case Ending::ctrlQ:
        return "Ctrl+Q";
    case Ending::sigterm:
        return "SIGTERM";
    case Ending::newerCopy:
        return "a newer copy";
    }
    return "";
}

// One home and the rounds run in it, on a thread of their own: the endings run side by side.
class Rounds
{
public:
    Rounds(Ending ending, const QString& store, const QByteArray& settings, int seenReviews)
        : m_ending(ending), m_seenReviews(seenReviews)
    {
        m_ready = m_home.isValid() && QFile::copy(store, m_home.filePath(QStringLiteral("Quillfen.store")));
        m_settings = settings;
    }

    void run()
    {
        if (!m_ready) {
            failure(0, "no home");
            return;
        }
        for (int round = 1; round <= kRounds; ++round) {
            if (!runRound(round))
                return; // one failure tells; the rest would repeat it
        }
        if (m_carriedOn == kRounds)
            failure(kRounds, "the newer copy never waited for the older one to end");
    }

    std::vector<std::string> failures;

private:
    QProcessEnvironment environment(bool open) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLFEN_HOME"), m_home.path());
        // Nothing reaches a service: every check fails at once.
        for (const char* url : {"QUILLFEN_ASC_URL", "QUILLFEN_LOOKUP_URL", "QUILLFEN_RATES_URL"})
            env.insert(QLatin1String(url), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("QF_PROBE_SLOW_WRITES_MS"), QString::number(kSlowWritesMs));
        if (open) {
            env.insert(QStringLiteral("QF_PROBE_OPEN"), kOpened);
            if (m_ending == Ending::ctrlQ)
                env.insert(QStringLiteral("QF_PROBE_QUIT"), QStringLiteral("ctrl-q"));
        }
        return env;
    }

    static bool start(QProcess& process, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(QF_QUIT_PROBE), {});
        return process.waitForStarted(30000);
    }

    // The next line on stdout, or empty when the process ends or stays silent.
    static QByteArray line(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(120000))
                return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
        }
        return process.readLine().trimmed();
    }

    static bool end(QProcess& process)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(120000);
    }

    bool runRound(int round)
    {
        QFile file(m_home.filePath(QStringLiteral("settings.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(m_settings) != m_settings.size()) {
            failure(round, "couldn't write the settings");
            return false;
        }
        file.close();
        const QDateTime started = QDateTime::currentDateTimeUtc().addMSecs(-1);

        QProcess probe;
        if (!start(probe, environment(true))) {
            failure(round, "the probe didn't start");
            return false;
        }
        const QByteArray handed = line(probe);
        const QList<QByteArray> words = handed.split(' ');
        if (words.size() != 3 || words[0] != "handed") {
            probe.kill();
            probe.waitForFinished(10000);
            failure(round, "no app opened: \"" + handed.toStdString() + "\"\n" + probe.readAllStandardError().toStdString());
            return false;
        }
        const QDateTime before = QDateTime::fromString(QString::fromLatin1(words[1]), Qt::ISODateWithMs);
        const QDateTime after = QDateTime::fromString(QString::fromLatin1(words[2]), Qt::ISODateWithMs);

        QProcess newer;
        if (m_ending == Ending::sigterm)
            ::kill(pid_t(probe.processId()), SIGTERM);
        if (m_ending == Ending::newerCopy && !start(newer, environment(false))) {
            failure(round, "the newer copy didn't start");
            return false;
        }
        if (!end(probe)) {
            probe.kill();
            probe.waitForFinished(10000);
            failure(round, "the probe didn't end");
            return false;
        }
        const QByteArray said = probe.readAllStandardError();
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            failure(round, "the probe ended with " + std::to_string(probe.exitCode()) + "\n" + said.toStdString());
            return false;
        }
        if (said.contains("Settings:"))
            failure(round, "the probe said: " + said.toStdString());
        bool carriedOn = false;
        if (m_ending == Ending::newerCopy) {
            // It takes over once the older copy is gone (or carries on after a while, saying so),
            // and its own writes land before its end.
            QByteArray shown = line(newer);
            while (shown.startsWith("SingleInstance:")) {
                carriedOn = true;
                shown = line(newer);
            }
            ::kill(pid_t(newer.processId()), SIGTERM);
            if (shown != "shown" || !end(newer)) {
                newer.kill();
                newer.waitForFinished(10000);
                failure(round, "the newer copy didn't take over: \"" + shown.toStdString() + "\"\n" +
                                   newer.readAllStandardError().toStdString());
                return false;
            }
        }
        // When the newer copy gave up waiting, two copies worked on the file at once, the newer
        // one from what it read before the older one's last write: which marker stays is theirs
        // to race for. A machine that slow hands over in another round.
        if (carriedOn) {
            ++m_carriedOn;
            std::printf("%s, round %d: the newer copy carried on beside the older one\n", name(m_ending), round);
            std::fflush(stdout);
        }
        return check(round, started, before, after, !carriedOn);
    }

    bool check(int round, const QDateTime& started, const QDateTime& before, const QDateTime& after, bool handedOver)
    {
        const Settings settings(m_home.filePath(QStringLiteral("settings.json")));
        bool whole = true;
        const auto expect = [&](bool holds, const std::string& what) {
            if (!holds) {
                failure(round, what);
                whole = false;
            }
        };
        // The click's seen marker waits for a pause before it goes to the queue.
        const QVariantMap seenAt = settings.dictionary(QStringLiteral("appSeenAt")).value_or(QVariantMap());
        const QDateTime opened = seenAt.value(kOpenedID).toDateTime();
        expect(!handedOver || (opened >= before && opened <= after),
               "the opened app's seen marker is " + opened.toString(Qt::ISODateWithMs).toStdString() + ", not between " +
                   before.toString(Qt::ISODateWithMs).toStdString() + " and " +
                   after.toString(Qt::ISODateWithMs).toStdString());
        expect(settings.list(QStringLiteral("appSeenReviews")).value_or(QVariantList()).size() >= m_seenReviews,
               "the seen review ids are gone");
        // The portfolio's visit marker, handed over as the window showed; a newer copy writes its own.
        if (m_ending != Ending::newerCopy) {
            const QDateTime visit = settings.date(QStringLiteral("portfolioSeenAt")).value_or(kLongAgo);
            expect(visit >= started, "the portfolio's visit marker is " + visit.toString(Qt::ISODate).toStdString());
        }
        return whole;
    }

    void failure(int round, const std::string& what)
    {
        failures.push_back(std::string(name(m_ending)) + ", round " + std::to_string(round) + " in " +
                           m_home.path().toStdString() + ": " + what);
    }

    Ending m_ending;
    int m_seenReviews;
    int m_carriedOn = 0; // rounds whose newer copy gave up waiting for the older one
    QTemporaryDir m_home;
    QByteArray m_settings;
    bool m_ready = false;
};

class QuitKeepsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected() || qEnvironmentVariableIsEmpty("QUILLFEN_PRIVATE_KEYRING"))
            GTEST_SKIP() << "needs the private keyring of run-with-keyring.sh";
        // The key makes the program show its dashboard; it never reaches a server.
        setSecretStoreForTesting(nullptr);
        asc.credentials().save();
        setSecretStoreForTesting(std::make_shared<MemorySecretStore>());
    }

    // A store with two apps.
    void makeStore()
    {
        const std::shared_ptr<ModelContainer> container = ModelContainer::open(storeFile());
        ASSERT_TRUE(container);
        const std::unique_ptr<ModelContext> context = container->makeContext();
        context->insert(std::make_shared<TrackedApp>(kOpenedID, "com.example.quill", kOpened));
        context->insert(std::make_shared<TrackedApp>("1400000002", "com.example.ledger", "Pocket Ledger"));
        context->save();
    }

    // The text of the settings of an account that has seen both apps and that many reviews.
    QByteArray settingsOf(int seenReviews)
    {
        QStringList reviews;
        reviews.reserve(seenReviews);
        for (int i = 0; i < seenReviews; ++i)
            reviews.append(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        Settings settings;
        settings.setValue(QStringLiteral("dataIssuerID"), asc.credentials().issuerID);
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        // Synced just now: the start runs no sync.
        settings.setValue(QStringLiteral("lastSyncedAt"), QDateTime::currentDateTimeUtc());
        settings.setValue(QStringLiteral("lastQuickSyncAt"), QDateTime::currentDateTimeUtc());
        settings.setValue(QStringLiteral("appSeenReviews"), reviews);
        settings.setValue(QStringLiteral("appSeenAt"),
                          QVariantMap{{kOpenedID, kLongAgo}, {QStringLiteral("1400000002"), kLongAgo}});
        settings.setValue(QStringLiteral("portfolioSeenAt"), kLongAgo);
        if (!settings.sync())
            return {};
        QFile file(home.file(QStringLiteral("settings.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString storeFile() const { return home.file(QStringLiteral("Quillfen.store")); }

    test::TempHome home;
    test::FakeAppStoreConnect asc;
};

TEST_F(QuitKeepsSettingsTest, EveryValueHandedOverIsInTheFileWhateverEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(makeStore());
    const QByteArray smaller = settingsOf(kSeenReviewsBeforeANewerCopy);
    ASSERT_GT(smaller.size(), 400'000);
    const QByteArray large = settingsOf(kSeenReviews);
    ASSERT_GT(large.size(), 4'000'000);

    std::vector<std::unique_ptr<Rounds>> endings;
    for (const Ending ending : {Ending::ctrlQ, Ending::sigterm, Ending::newerCopy}) {
        const bool newer = ending == Ending::newerCopy;
        for (int home = 0; home < kHomesPerEnding; ++home)
            endings.push_back(std::make_unique<Rounds>(ending, storeFile(), newer ? smaller : large,
                                                       newer ? kSeenReviewsBeforeANewerCopy : kSeenReviews));
    }
    std::vector<std::thread> threads;
    for (const std::unique_ptr<Rounds>& rounds : endings)
        threads.emplace_back([&rounds] { rounds->run(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::unique_ptr<Rounds>& rounds : endings) {
        for (const std::string& failure : rounds->failures)
            ADD_FAILURE() << failure;
    }
}

} // namespace
} // namespace qf
