// qf-sync: runs one full sync from the command line, for development.
//
//   qf-sync --home DIR --key-file PATH --key-id ID --issuer-id ID --vendor NUMBER
//
// The store and settings.json live in DIR; the key is kept in memory only. The service
// addresses come from QUILLFEN_ASC_URL and QUILLFEN_LOOKUP_URL. Exit status: 0 when the sync
// finished, 1 when it stopped with an error, 2 when an app holds DIR, 64 for a bad command line.

#include "connect/ASCError.h"
#include "connect/Credentials.h"
#include "platform/InstanceLock.h"
#include "platform/SecretStore.h"
#include "store/ModelContainer.h"
#include "store/StoreFile.h"
#include "sync/FullSync.h"
#include "sync/SyncController.h"
#include "sync/SyncReporter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <exception>
#include <memory>
#include <optional>
#include <thread>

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
    qf::SyncController controller;
    QObject::connect(&controller, &qf::SyncController::syncProgressChanged, [&controller] {
        if (const auto& progress = controller.syncProgress())
            out() << progress->text << Qt::endl;
    });
    qf::SyncReporter reporter(&controller);

    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            qf::runFullSync(opened.container, reporter);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    for (const qf::SyncStep& step : controller.steps()) {
        out() << step.name << " · " << step.detail << " · " << (step.ok ? "ok" : "failed") << "\n";
    }
    out().flush();

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            err() << qf::userMessage(error) << Qt::endl;
        } catch (...) {
            err() << "qf-sync: the sync stopped with an unknown error" << Qt::endl;
        }
        return 1;
    }
    return 0;
}
