// qf-derive: computes the derived value of a home folder once, the way the app's controller does
// at launch, and prints it, for development.
//
//   qf-derive --home DIR [--now INSTANT] [--locale TAG]
//
// INSTANT is ISO 8601 with a zone ("2025-03-05T20:00:00Z"); without it the system clock counts.
// TAG is the user locale ("de-DE"). It writes what a recompute writes, so two runs on the same
// home at the same instant print the same text. No keyring is asked. Exit status: 0 when the
// value was printed, 1 when the store couldn't be opened, 2 when an app holds DIR, 64 for a bad
// command line.

#include "DerivedJson.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/SecretStore.h"
#include "store/StoreFile.h"
#include "sync/SyncController.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr int kUsageError = 64;

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The user locale follows the environment, which has to be set before the application object
// reads it.
void setLocaleFromArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--locale") == 0 && i + 1 < argc)
            value = argv[i + 1];
        else if (std::strncmp(argv[i], "--locale=", 9) == 0)
            value = argv[i] + 9;
        if (value && *value) {
            const QByteArray tag = QByteArray(value).replace('-', '_');
            qputenv("LC_ALL", tag);
            qputenv("LANG", tag);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    setLocaleFromArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qf-derive"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the derived value of the store of a home folder."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Home folder (store and settings)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption now(QStringLiteral("now"), QStringLiteral("The instant to compute at (ISO 8601 with a zone)."),
                                 QStringLiteral("INSTANT"));
    const QCommandLineOption locale(QStringLiteral("locale"), QStringLiteral("The user locale (de-DE)."),
                                    QStringLiteral("TAG"));
    parser.addOptions({home, now, locale});
    parser.process(app);

    if (parser.value(home).isEmpty()) {
        err() << "qf-derive: --home is required\n\n" << parser.helpText();
        return kUsageError;
    }
    std::optional<QDateTime> fixedNow;
    if (parser.isSet(now)) {
        const QDateTime at = QDateTime::fromString(parser.value(now), Qt::ISODateWithMs);
        if (!at.isValid() || at.timeSpec() == Qt::LocalTime) {
            err() << "qf-derive: --now needs an ISO 8601 instant with a zone, such as 2025-03-05T20:00:00Z\n";
            return kUsageError;
        }
        fixedNow = at.toUTC();
    }

    const QString homeFolder = QDir(parser.value(home)).absolutePath();
    if (!QDir(homeFolder).exists()) {
        err() << "qf-derive: " << homeFolder << " doesn't exist\n";
        return 1;
    }
    qputenv("QUILLFEN_HOME", QFile::encodeName(homeFolder));

    std::optional<qf::InstanceLock> lock = qf::InstanceLock::tryAcquire();
    if (!lock) {
        if (qf::InstanceLock::isHeld()) {
            err() << "qf-derive: Quillfen is running with " << homeFolder
                  << " (running.lock is held); quit it and try again\n";
            return 2;
        }
        err() << "qf-derive: can't open " << qf::instanceLockPath() << "\n";
        return 1;
    }
    qf::setSecretStoreForTesting(std::make_shared<qf::MemorySecretStore>());
    if (fixedNow)
        qf::setClockForTesting([at = *fixedNow] { return at; });

    const qf::OpenedStore opened = qf::openStore();
    if (!opened.container) {
        err() << "qf-derive: the store in " << homeFolder << " couldn't be opened\n";
        return 1;
    }

    int status = 0;
    {
        qf::SyncController controller(opened.container);
        QEventLoop loop;
        QObject::connect(&controller, &qf::SyncController::loadedChanged, &loop, &QEventLoop::quit);
        if (!controller.loaded())
            loop.exec();
        QThreadPool::globalInstance()->waitForDone();

        QTextStream out(stdout);
        out << QJsonDocument(qf::derivedToJson(controller.d())).toJson(QJsonDocument::Indented);
        out.flush();
        if (out.status() != QTextStream::Ok)
            status = 1;
    }
    return status;
}
