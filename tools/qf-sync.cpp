// qf-sync: runs one full sync from the command line, for development, the way the app's
// controller does: exchange rates, the sync, exchange rates again.
//
//   qf-sync --home DIR --key-file PATH --key-id ID --issuer-id ID --vendor NUMBER
//
// The store and settings.json live in DIR; the key is kept in memory only. The service
// addresses come from QUILLFEN_ASC_URL, QUILLFEN_LOOKUP_URL and QUILLFEN_RATES_URL. With
// QUILLFEN_ASC_URL set and QUILLFEN_RATES_URL not, the rate steps are left out, so that a test
// account's currencies never go to the live rate service. Exit status: 0 when the sync
// finished, 1 when it stopped with an error, 2 when an app holds DIR, 64 for a bad command line.

#include "connect/ASCError.h"
#include "connect/Credentials.h"
#include "platform/InstanceLock.h"
#include "platform/SecretStore.h"
#include "store/ModelContainer.h"
#include "store/StoreFile.h"
#include "sync/SyncController.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace {

constexpr int kUsageError = 64;
constexpr qint64 kMaxKeyFileBytes = 64 * 1024;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

std::optional<QByteArray> readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.read(kMaxKeyFileBytes + 1);
    if (text.size() > kMaxKeyFileBytes) {
        qf::wipeSecret(text);
        return std::nullopt;
    }
    return text;
}

void printStep(const qf::SyncStep& step)
{
    out() << step.name << " · " << step.detail << " · " << (step.ok ? "ok" : "failed") << "\n";
}

// Runs the sequence, then sets `ran` and leaves the loop.
QCoro::Task<> runSequence(qf::SyncController& controller, bool withRates, bool& ran, QEventLoop& loop)
{
    if (withRates) {
        QCoro::Task<bool> sequence = controller.syncWithRates();
        ran = co_await sequence;
    } else {
        QCoro::Task<bool> sync = controller.trySync();
        ran = co_await sync;
    }
    // The recompute that follows a sync runs on a worker; the process ends only after it.
    for (std::shared_ptr<qf::TaskHandle> recompute = controller.recomputing(); recompute && !recompute->done();
         recompute = controller.recomputing())
        co_await recompute->wait();
    loop.quit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qf-sync"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs one full sync into the store of a home folder."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Home folder (store and settings)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption keyFile(QStringLiteral("key-file"), QStringLiteral("The API key's .p8 file."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption keyID(QStringLiteral("key-id"), QStringLiteral("The key ID."), QStringLiteral("ID"));
    const QCommandLineOption issuerID(QStringLiteral("issuer-id"), QStringLiteral("The issuer ID."),
                                      QStringLiteral("ID"));
    const QCommandLineOption vendor(QStringLiteral("vendor"), QStringLiteral("The vendor number."),
                                    QStringLiteral("NUMBER"));
    parser.addOptions({home, keyFile, keyID, issuerID, vendor});
    parser.process(app);

    for (const QCommandLineOption& option : {home, keyFile, keyID, issuerID, vendor}) {
        if (parser.value(option).isEmpty()) {
            err() << "qf-sync: --" << option.names().constFirst() << " is required\n\n" << parser.helpText();
            return kUsageError;
        }
    }

    // Before anything reads a path: the store, the settings and the lock all follow it.
    const QString homeFolder = QDir(parser.value(home)).absolutePath();
    if (!QDir().mkpath(homeFolder)) {
        err() << "qf-sync: can't create " << homeFolder << "\n";
        return 1;
    }
    qputenv("QUILLFEN_HOME", QFile::encodeName(homeFolder));

    std::optional<qf::InstanceLock> lock = qf::InstanceLock::tryAcquire();
    if (!lock) {
        if (qf::InstanceLock::isHeld()) {
            err() << "qf-sync: Quillfen is running with " << homeFolder
                  << " (running.lock is held); quit it and try again\n";
            return 2;
        }
        err() << "qf-sync: can't open " << qf::instanceLockPath() << "\n";
        return 1;
    }

    std::optional<QByteArray> key = readKeyFile(parser.value(keyFile));
    if (!key) {
        err() << "qf-sync: can't read the key file " << parser.value(keyFile) << "\n";
        return 1;
    }
    qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
    try {
        qf::Credentials credentials{parser.value(keyID), parser.value(issuerID), parser.value(vendor),
                                    QString::fromUtf8(*key)};
        credentials.save();
    } catch (const std::exception& error) {
        err() << "qf-sync: " << qf::userMessage(error) << "\n";
        return 1;
    }
    qf::wipeSecret(*key);

    const qf::OpenedStore opened = qf::openStore();
    if (!opened.container) {
        err() << "qf-sync: the store in " << homeFolder << " couldn't be opened\n";
        return 1;
    }

    // The controller lives on this thread, as in the app; the sync runs on a worker.
    qf::SyncController controller(opened.container);
    QObject::connect(&controller, &qf::SyncController::syncProgressChanged, [&controller] {
        if (const auto& progress = controller.syncProgress())
            out() << progress->text << Qt::endl;
    });
    QObject::connect(&controller, &qf::SyncController::ratesChanged, [&controller] {
        if (const auto& rates = controller.rates()) {
            printStep(*rates);
            out().flush();
        }
    });

    const bool withRates = !qEnvironmentVariableIsSet("QUILLFEN_ASC_URL")
                           || qEnvironmentVariableIsSet("QUILLFEN_RATES_URL");
    if (!withRates)
        out() << "Exchange rates · left out: QUILLFEN_ASC_URL is set and QUILLFEN_RATES_URL is not" << Qt::endl;

    bool ran = false;
    QEventLoop loop;
    QCoro::Task<> sequence = runSequence(controller, withRates, ran, loop);
    if (!sequence.isReady())
        loop.exec();

    // Workers end before the process does, so nothing of theirs is left half torn down.
    QThreadPool::globalInstance()->waitForDone();

    for (const qf::SyncStep& step : controller.steps())
        printStep(step);
    out().flush();

    if (!ran) {
        if (const std::optional<QString>& failure = controller.failure())
            err() << *failure << Qt::endl;
        else
            err() << "qf-sync: the sync didn't run" << Qt::endl;
        return 1;
    }
    return 0;
}
